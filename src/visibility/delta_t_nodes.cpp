/*
 * Holds validated ΔT nodes and answers each query by linear interpolation, held at the end values
 * outside the nodes.
 */
#include "visibility/delta_t_nodes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

DeltaTNodes::DeltaTNodes(std::vector<double> jd_ut, std::vector<double> seconds)
    : jd_ut_(std::move(jd_ut)), seconds_(std::move(seconds)) {
    if (jd_ut_.empty() || jd_ut_.size() != seconds_.size()) {
        throw std::invalid_argument("delta_t nodes: the Julian days and the values must be two sequences of the "
                                    "same nonzero length");
    }
    for (std::size_t i = 0; i < jd_ut_.size(); ++i) {
        if (!std::isfinite(jd_ut_[i]) || !std::isfinite(seconds_[i])) {
            throw std::invalid_argument("delta_t nodes must be finite");
        }
        // The negated comparison also rejects equal days, which would make the interpolation
        // denominator zero.
        if (i > 0 && !(jd_ut_[i] > jd_ut_[i - 1])) {
            throw std::invalid_argument("delta_t nodes: the Julian days must strictly increase");
        }
    }
}

double DeltaTNodes::at(double jd_ut) const {
    // The negated comparisons send a NaN day to the first value, since every comparison with NaN
    // is false.
    if (!(jd_ut > jd_ut_.front())) {
        return seconds_.front();
    }
    if (!(jd_ut < jd_ut_.back())) {
        return seconds_.back();
    }
    // Because jd_ut lies strictly between the end nodes, upper_bound yields an index from 1 to
    // size - 1, so lower is valid.
    const std::size_t upper =
        static_cast<std::size_t>(std::upper_bound(jd_ut_.begin(), jd_ut_.end(), jd_ut) - jd_ut_.begin());
    const std::size_t lower = upper - 1;
    // Example: nodes at days 10 and 20 with 60 s and 70 s give fraction 0.25 and 62.5 s at day
    // 12.5.
    const double fraction = (jd_ut - jd_ut_[lower]) / (jd_ut_[upper] - jd_ut_[lower]);
    return seconds_[lower] + fraction * (seconds_[upper] - seconds_[lower]);
}

}  // namespace tavrin::native

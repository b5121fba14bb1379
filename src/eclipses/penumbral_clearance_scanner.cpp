/*
 * Holds a penumbral cone sampled at paired epochs and reduces it to a clearance series for a site.
 * The constructor checks the epochs and rows once. scan computes penumbral_clearance at each
 * stored epoch and slots the witness sample in at its place in time. It then reports the largest
 * value and a bracket around every interior sample that is not below its neighbours.
 */
#include "eclipses/penumbral_clearance_scanner.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

PenumbralClearanceScanner::PenumbralClearanceScanner(std::vector<double> epochs, std::vector<ShadowRow> shadow_rows)
    : epochs_(std::move(epochs)), rows_(std::move(shadow_rows)) {
    // Three samples are the fewest that have an interior one that can be bracketed.
    if (epochs_.size() < 3 || rows_.size() != epochs_.size()) {
        throw std::invalid_argument("penumbral clearance scanner requires at least three paired epochs and shadows");
    }
    for (std::size_t i = 0; i < epochs_.size(); ++i) {
        if (!std::isfinite(epochs_[i])) {
            throw std::invalid_argument("penumbral clearance epochs must be finite");
        }
        if (i > 0 && !(epochs_[i] > epochs_[i - 1])) {
            throw std::invalid_argument("penumbral clearance epochs must be strictly increasing");
        }
        // Rows are checked in the same pass, so the first bad epoch or row stops construction.
        validate_shadow_row(rows_[i]);
    }
}

PenumbralClearanceScan PenumbralClearanceScanner::scan(const std::array<double, 3>& site_xyz_itrf_km,
                                                       double witness_epoch,
                                                       const ShadowRow& witness_shadow_row) const {
    for (const double c : site_xyz_itrf_km) {
        if (!std::isfinite(c)) {
            throw std::invalid_argument("penumbral clearance site must be finite");
        }
    }
    if (!std::isfinite(witness_epoch)) {
        throw std::invalid_argument("penumbral clearance witness epoch must be finite");
    }
    // Keeping the witness within the span means lower_bound below never returns end, so *at is
    // valid.
    if (witness_epoch < epochs_.front() || witness_epoch > epochs_.back()) {
        throw std::invalid_argument("penumbral clearance witness epoch must lie inside the scanner interval");
    }
    validate_shadow_row(witness_shadow_row);

    const Vec3 site{site_xyz_itrf_km[0], site_xyz_itrf_km[1], site_xyz_itrf_km[2]};
    std::vector<std::pair<double, double>> samples;
    samples.reserve(epochs_.size() + 1);
    for (std::size_t i = 0; i < epochs_.size(); ++i) {
        samples.emplace_back(epochs_[i], penumbral_clearance(rows_[i], site));
    }
    // The witness joins the samples at its place in time unless a stored
    // epoch already stands there.
    const auto at = std::lower_bound(epochs_.begin(), epochs_.end(), witness_epoch);
    // samples mirrors epochs_ until now, so the same index places the witness in time order.
    if (*at != witness_epoch) {
        samples.insert(samples.begin() + (at - epochs_.begin()),
                       {witness_epoch, penumbral_clearance(witness_shadow_row, site)});
    }

    PenumbralClearanceScan result;
    // Starting at minus infinity lets the first sample always set the maximum.
    result.sampled_maximum = -std::numeric_limits<double>::infinity();
    for (const auto& sample : samples) {
        if (sample.second > result.sampled_maximum) {
            result.sampled_maximum = sample.second;
        }
    }
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const double c = samples[i].second;
        // Ties count as maxima, so a plateau gives one bracket per flat sample. For example,
        // clearances 1, 2, 2, 1 give brackets peaking at both 2s.
        if (c >= samples[i - 1].second && c >= samples[i + 1].second) {
            result.local_maximum_brackets.push_back({samples[i - 1].first, samples[i].first, samples[i + 1].first});
        }
    }
    return result;
}

}  // namespace tavrin::native

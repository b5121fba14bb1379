#include "core/scan_drivers.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tavrin::native {

void require_advancing_step(const char* name, double a, double b, double dt, bool scan_runs) {
    bool advances = dt > 0.0;
    if (advances && scan_runs) {
        // Adding dt moves every abscissa between a and b once it is at least the
        // spacing of doubles just above the bound of largest magnitude; the
        // exact sum then reaches the next double, whatever the rounding.
        const double largest = std::max(std::abs(a), std::abs(b));
        const double spacing = std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
        advances = std::isfinite(a) && std::isfinite(b) && dt >= spacing;
    }
    if (!advances) {
        throw std::invalid_argument(std::string(name) +
                                    ": scan step dt must be positive and large enough to advance the scan from a to b");
    }
}

template std::vector<double> find_roots<ScalarFunction>(ScalarFunction, double, double, double, double);
template std::vector<double> find_extrema<ScalarFunction>(ScalarFunction, double, double, double, double);

}  // namespace tavrin::native

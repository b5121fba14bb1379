#include "visibility/arcus_visionis.hpp"

#include <array>
#include <utility>

namespace tavrin::native {

namespace {

// (upper magnitude bound, base arcus visionis in degrees); fainter stars
// (and a NaN magnitude) take the last base.
constexpr std::array<std::pair<double, double>, 8> kBaseByMagnitude{{
    {-4.0, 5.0}, {-2.0, 6.5}, {-1.0, 7.5}, {0.0, 9.0}, {1.0, 10.0}, {2.0, 11.0}, {3.0, 12.0}, {4.0, 13.0},
}};
constexpr double kFaintBase = 14.5;
constexpr double kMinimum = 3.0;

}  // namespace

double arcus_visionis(double mag, double limiting_mag, double extinction_k) {
    double base = kFaintBase;
    for (const auto& [bound, value] : kBaseByMagnitude) {
        if (mag <= bound) {
            base = value;
            break;
        }
    }
    const double value = base + 0.8 * (6.5 - limiting_mag) + 4.0 * (extinction_k - 0.25);
    // A NaN value fails the comparison and yields the minimum.
    return value > kMinimum ? value : kMinimum;
}

}  // namespace tavrin::native

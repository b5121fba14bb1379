/*
 * Computes ayanamsas from a fixed table of definitions: a name is matched to its kind, the kind to
 * its table row, and the row either turns a caller-given reference longitude into an offset or
 * carries a fixed-epoch value to the date by long-term precession plus nutation in longitude. The
 * precession axes of every row's epoch are built together, on first use, into a static array
 * indexed by the row's position in the table. So a Definition passed to reference_axes must be an
 * element of kDefinitions itself, not a copy.
 */
#include "astrology/ayanamsa.hpp"

#include <array>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "astrology/degree_reduction.hpp"
#include "core/mat3.hpp"
#include "core/vec3.hpp"
#include "time/long_term_precession.hpp"
#include "time/nutation_registry.hpp"

namespace tavrin::native {

namespace {

// The precession functions take Julian centuries of TT from this epoch.
constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;

struct Definition {
    std::string_view name;
    AyanamsaKind kind;
    double t0;           // reference epoch, TT Julian day
    double value;        // mean ayanamsa at t0, degrees
    double origin;       // sidereal longitude of the reference body (star-based ones)
    bool star_based;
};

// Lookups search by kind or by name, so row order need not follow the enum. Star-based rows leave
// t0 and value at zero; their axes are still built, at t0 = 0, but are never read.
constexpr Definition kDefinitions[] = {
    {"lahiri", AyanamsaKind::lahiri, 2435553.5, 23.250182778 - 0.004660222, 0.0, false},
    {"fagan_bradley", AyanamsaKind::fagan_bradley, 2433282.42346, 24.042044444, 0.0, false},
    {"raman", AyanamsaKind::raman, 2415020.0, 21.01444, 0.0, false},
    {"krishnamurti", AyanamsaKind::krishnamurti, 2415020.0, 22.363889, 0.0, false},
    {"yukteshwar", AyanamsaKind::yukteshwar, 2415020.0, 21.082222, 0.0, false},
    {"true_chitra", AyanamsaKind::true_chitra, 0.0, 0.0, 180.0, true},
    {"galactic_center_0sag", AyanamsaKind::galactic_center_0sag, 0.0, 0.0, 240.0, true},
};

// Every named enum value has a row, so the throw is reached only for a value cast from outside the
// named members.
const Definition& definition_of(AyanamsaKind kind) {
    for (const Definition& d : kDefinitions) {
        if (d.kind == kind) {
            return d;
        }
    }
    throw std::invalid_argument("Unknown ayanamsa");
}

// The mean equinox of t0 and the ecliptic point 90 degrees east of it, in
// the J2000 mean equator frame of the long-term precession.
struct ReferenceAxes {
    Vec3 equinox;
    Vec3 ninety;
};

ReferenceAxes reference_axes_of(double t0) {
    const double t = (t0 - kJ2000) / kDaysPerCentury;
    const Mat3 reference = long_term_precession_matrix(t);
    const Vec3 equinox{reference.m[0], reference.m[1], reference.m[2]};
    // The ecliptic pole crossed with the equinox gives the ecliptic point 90 degrees east, the
    // second axis for the atan2 below.
    return {equinox, cross(long_term_ecliptic_pole(t), equinox)};
}

// The axes of each definition's reference epoch, computed once.
const ReferenceAxes& reference_axes(const Definition& d) {
    // Built once, on the first call, for all rows at once, under the language's rule for
    // function-local statics.
    static const auto axes = [] {
        std::array<ReferenceAxes, std::size(kDefinitions)> out{};
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k] = reference_axes_of(kDefinitions[k].t0);
        }
        return out;
    }();
    // The pointer difference is the row index; it holds only because definition_of returns
    // references into kDefinitions.
    return axes[static_cast<std::size_t>(&d - kDefinitions)];
}

// Longitude (degrees) of the mean equinox of jd_tt in the mean equator and
// ecliptic of the definition's t0, both from the long-term precession.
double equinox_longitude_in_reference_frame(const Definition& d, double jd_tt) {
    const Mat3 date = long_term_precession_matrix((jd_tt - kJ2000) / kDaysPerCentury);
    const Vec3 equinox{date.m[0], date.m[1], date.m[2]};
    const ReferenceAxes& axes = reference_axes(d);
    // The result lies in (-180, 180]. After t0 precession makes it negative, so subtracting it in
    // ayanamsa_of_date makes the ayanamsa grow.
    return std::atan2(dot(axes.ninety, equinox), dot(axes.equinox, equinox)) * kRadToDeg;
}

}  // namespace

// Exact, case-sensitive match; the error message lists every accepted name.
AyanamsaKind ayanamsa_kind(std::string_view name) {
    for (const Definition& d : kDefinitions) {
        if (d.name == name) {
            return d.kind;
        }
    }
    std::string message = "Unknown ayanamsa '" + std::string(name) + "': expected one of";
    const char* separator = " ";
    for (const Definition& d : kDefinitions) {
        message += separator;
        message += d.name;
        separator = ", ";
    }
    throw std::invalid_argument(message);
}

bool ayanamsa_needs_reference(AyanamsaKind kind) { return definition_of(kind).star_based; }

double ayanamsa_of_date(AyanamsaKind kind, double jd_tt, double reference_longitude) {
    const Definition& d = definition_of(kind);
    // Checked after definition_of, so an unknown kind is reported before a bad day.
    if (!std::isfinite(jd_tt)) {
        throw std::invalid_argument("Ayanamsa requires a finite Julian day");
    }
    if (d.star_based) {
        if (!std::isfinite(reference_longitude)) {
            throw std::invalid_argument("Ayanamsa " + std::string(d.name) +
                                        " requires the finite apparent longitude of its reference body");
        }
        // Reduces into [-180, 180). For example, a Spica longitude of 203.8 gives 203.8 - 180 +
        // 180 = 203.8, so 23.8. A longitude of 10 gives 10 - 180 + 180 = 10, so -170. The day is
        // only checked, not used.
        return wrap_degrees(reference_longitude - d.origin + 180.0) - 180.0;
    }
    // Adding the nutation in longitude turns the precessed mean value into the true ayanamsa of
    // date.
    const double dpsi = nutation_iers2000(jd_tt).dpsi * kRadToDeg;
    return d.value - equinox_longitude_in_reference_frame(d, jd_tt) + dpsi;
}

}  // namespace tavrin::native

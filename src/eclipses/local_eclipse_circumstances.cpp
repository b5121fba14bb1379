/*
 * Computes what a site sees of a solar or lunar eclipse. Both routines build one
 * TopocentricSunMoon and evaluate it through lambdas at offsets in days from the given epoch, so
 * every solver works on small numbers. Solar: the topocentric disc separation is sampled, its
 * minimum is refined, and contacts are Brent roots between a sampled instant outside the overlap
 * and the maximum. Lunar: the geocentric distance from the shadow's axis is compared with three
 * reaches, with the window ends as outside brackets. Visibility comes from seen_within, applied to
 * the limb clearance between the outermost contacts.
 */
#include "eclipses/local_eclipse_circumstances.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/coordinate_conversions.hpp"
#include "core/root_finders.hpp"
#include "eclipses/disc_overlap.hpp"

namespace tavrin::native {

namespace {

// A site sees a solar eclipse at most a few hours from the geocentric
// conjunction; the window is wider than the longest local eclipse.
constexpr double kSolarWindowDays = 0.3;
// Samples locate the least separation's basin; the separation changes
// smoothly over hours, so one sample every 36 minutes is ample.
constexpr double kSolarSampleStepDays = 0.025;
// The longest penumbral half-duration is about 3.3 hours.
constexpr double kLunarWindowDays = 0.25;
// Both tolerances are in days of offset; 1e-12 day is about 0.1 microsecond.
constexpr double kMinimiserTolerance = 1e-10;
constexpr double kRootTolerance = 1e-12;
constexpr int kMaxIterations = 100;

// The latitude test is written negated so that NaN fails it too. The Earth radii are required only
// for lunar eclipses.
void check_inputs(const EclipseBodies& bodies, const GeodeticSite& site, double epoch_jd_tt, double delta_t_seconds,
                  const EclipseRadii& radii, double horizon_deg, bool lunar) {
    if (bodies.earth == nullptr || bodies.sun == nullptr || bodies.moon == nullptr) {
        throw std::invalid_argument("local eclipse circumstances require Earth, Sun and Moon evaluators");
    }
    if (!(site.latitude_deg >= -90.0 && site.latitude_deg <= 90.0)) {
        throw std::invalid_argument("local eclipse latitude must be in [-90, 90] degrees");
    }
    if (!std::isfinite(site.longitude_deg) || !std::isfinite(site.height_m)) {
        throw std::invalid_argument("local eclipse longitude and height must be finite");
    }
    if (!std::isfinite(epoch_jd_tt) || !std::isfinite(delta_t_seconds) || !std::isfinite(horizon_deg)) {
        throw std::invalid_argument("local eclipse epoch, delta T and horizon must be finite");
    }
    const bool positive = radii.sun_km > 0.0 && radii.moon_km > 0.0 && std::isfinite(radii.sun_km) &&
                          std::isfinite(radii.moon_km) &&
                          (!lunar || (radii.earth_km > 0.0 && radii.shadow_earth_km > 0.0 &&
                                      std::isfinite(radii.earth_km) && std::isfinite(radii.shadow_earth_km)));
    if (!positive) {
        throw std::invalid_argument("local eclipse radii must be positive and finite");
    }
}

double apparent_radius_rad(double radius_km, const Vec3& position) {
    return std::asin(std::min(radius_km / norm(position), 1.0));
}

// Whether the body's upper limb clears the horizon at some instant of
// [lo, hi] (offsets in days), `clearance` giving its height above it in
// degrees; `known` holds clearances already found inside the span.
template <class Clearance>
bool seen_within(Clearance clearance, double lo, double hi, std::initializer_list<double> known) {
    // Any clearance already known to be positive settles visibility without a search.
    if (std::any_of(known.begin(), known.end(), [](double c) { return c > 0.0; })) {
        return true;
    }
    // An empty or reversed span has nothing to search. This happens in the lunar case without a
    // penumbral phase, where first = last = 0 and only the known clearances decide.
    if (!(hi > lo)) {
        return false;
    }
    // Minimising the negated clearance finds the instant the limb stands highest.
    const double highest = brent_minimize([&](double dt) { return -clearance(dt); }, lo, hi, kMinimiserTolerance,
                                          kMaxIterations);
    return clearance(highest) > 0.0;
}

// The root of f between the offsets `outside` (f > 0) and `inside` (f < 0).
template <class F>
double contact_between(F f, double outside, double inside) {
    // brent_root needs f to take opposite signs at the two offsets; every caller passes one offset
    // outside the overlap and one inside.
    return brent_root(f, outside, inside, kRootTolerance, kMaxIterations);
}

// outer is negative while the discs overlap, and inner is negative while one disc lies wholly
// inside the other. inner - outer = 2·min(sun, moon) > 0, so inner is positive wherever outer is
// zero.
struct Discs {
    double separation = 0.0;  // radians
    double sun = 0.0;         // apparent radii, radians
    double moon = 0.0;
    double altitude = 0.0;    // the Sun's centre, degrees
    double outer() const { return separation - (sun + moon); }
    double inner() const { return separation - std::abs(moon - sun); }
};

}  // namespace

std::optional<LocalSolarEclipse> local_solar_eclipse(const EclipseBodies& bodies, const GeodeticSite& site,
                                                     double epoch_jd_tt, double delta_t_seconds,
                                                     const EclipseRadii& radii, double horizon_deg) {
    check_inputs(bodies, site, epoch_jd_tt, delta_t_seconds, radii, horizon_deg, false);
    const TopocentricSunMoon sky(*bodies.earth, *bodies.sun, *bodies.moon, site, epoch_jd_tt, delta_t_seconds);
    const auto discs = [&](double dt) {
        const ApparentSunMoon p = sky.topocentric(epoch_jd_tt + dt);
        return Discs{separation_rad(p.sun, p.moon), apparent_radius_rad(radii.sun_km, p.sun),
                     apparent_radius_rad(radii.moon_km, p.moon), altitude_deg(p.sun, p.zenith)};
    };

    // Sample count: 2 × 0.3 / 0.025 = 24 steps plus the end gives 25 samples, from -0.3 to +0.3
    // day. lround stops the division from rounding down to 23.
    const int count = static_cast<int>(std::lround(2.0 * kSolarWindowDays / kSolarSampleStepDays)) + 1;
    std::vector<double> offsets(count);
    std::vector<Discs> samples(count);
    int least = 0;
    for (int i = 0; i < count; ++i) {
        offsets[i] = -kSolarWindowDays + i * kSolarSampleStepDays;
        samples[i] = discs(offsets[i]);
        // The strict comparison keeps the earliest of equal minima.
        if (samples[i].separation < samples[least].separation) {
            least = i;
        }
    }
    // The minimiser is bracketed by the neighbouring samples, clamped at the window's ends.
    const double lo = offsets[std::max(least - 1, 0)];
    const double hi = offsets[std::min(least + 1, count - 1)];
    const double t_max = brent_minimize([&](double dt) { return discs(dt).separation; }, lo, hi,
                                        kMinimiserTolerance, kMaxIterations);
    const Discs at_max = discs(t_max);
    // An outer value of zero or more at the refined minimum means the discs never overlap, so
    // there is no eclipse here.
    if (at_max.outer() >= 0.0) {
        return std::nullopt;
    }

    // The nearest samples outside the discs' overlap, before and after the maximum.
    int before = -1;
    // Scanning backwards finds the latest outside sample before the maximum; the forward scan
    // below finds the earliest outside sample after it.
    for (int i = count - 1; i >= 0; --i) {
        if (offsets[i] < t_max && samples[i].outer() > 0.0) {
            before = i;
            break;
        }
    }
    int after = -1;
    for (int i = 0; i < count; ++i) {
        if (offsets[i] > t_max && samples[i].outer() > 0.0) {
            after = i;
            break;
        }
    }
    // Without an outside sample on each side, the external contacts cannot be bracketed.
    if (before < 0 || after < 0) {
        throw std::runtime_error("local solar eclipse contact lies beyond the search window");
    }
    const auto outer = [&](double dt) { return discs(dt).outer(); };
    const double c1 = contact_between(outer, offsets[before], t_max);
    const double c4 = contact_between(outer, offsets[after], t_max);

    LocalSolarEclipse eclipse;
    const auto phase = [&](double dt) { return LocalPhase{epoch_jd_tt + dt, discs(dt).altitude}; };
    eclipse.maximum = LocalPhase{epoch_jd_tt + t_max, at_max.altitude};
    eclipse.magnitude = solar_magnitude(at_max.sun, at_max.moon, at_max.separation);
    eclipse.obscuration = solar_obscuration(at_max.sun, at_max.moon, at_max.separation);
    eclipse.contacts[0] = phase(c1);
    eclipse.contacts[3] = phase(c4);
    // The internal contacts are bracketed by c1 or c4, where inner is positive, and by the
    // maximum, where it is negative.
    if (at_max.inner() < 0.0) {
        const auto inner = [&](double dt) { return discs(dt).inner(); };
        eclipse.contacts[1] = phase(contact_between(inner, c1, t_max));
        eclipse.contacts[2] = phase(contact_between(inner, c4, t_max));
        // A larger lunar radius at the maximum means the Moon covers the Sun.
        eclipse.type = at_max.moon > at_max.sun ? "total" : "annular";
    } else {
        eclipse.type = "partial";
    }

    // Clearance is worked in radians, so the altitude, the Sun's radius and the horizon share one
    // unit.
    const double horizon = horizon_deg * kDegToRad;
    const auto clearance = [&](double dt) {
        const Discs d = discs(dt);
        return d.altitude * kDegToRad + d.sun - horizon;
    };
    // The disc values already computed at the maximum and at both contacts are passed in, which
    // usually avoids the minimiser.
    eclipse.visible = seen_within(clearance, c1, c4,
                                  {at_max.altitude * kDegToRad + at_max.sun - horizon, clearance(c1), clearance(c4)});
    return eclipse;
}

LocalLunarEclipse local_lunar_eclipse(const EclipseBodies& bodies, const GeodeticSite& site, double greatest_jd_tt,
                                      double delta_t_seconds, const EclipseRadii& radii, double horizon_deg) {
    check_inputs(bodies, site, greatest_jd_tt, delta_t_seconds, radii, horizon_deg, true);
    const TopocentricSunMoon sky(*bodies.earth, *bodies.sun, *bodies.moon, site, greatest_jd_tt, delta_t_seconds);

    // The Moon's distance from the shadow's axis less the reach of each of
    // the three contacts (radians); negative inside.
    struct Shadow {
        double penumbral = 0.0;  // p1, p4
        double umbral = 0.0;     // u1, u4
        double total = 0.0;      // u2, u3
    };
    // Uses geocentric positions. The shadow's axis points away from the Sun, hence -p.sun. All
    // three reaches use the same parallax, solar radius and lunar radius at that instant.
    const auto shadow = [&](double dt) {
        const ApparentSunMoon p = sky.geocentric(greatest_jd_tt + dt);
        const double distance = separation_rad(-p.sun, p.moon);
        const double parallax = apparent_radius_rad(radii.shadow_earth_km, p.moon);
        const double sun_parallax = apparent_radius_rad(radii.earth_km, p.sun);
        const double sun = apparent_radius_rad(radii.sun_km, p.sun);
        const double moon = apparent_radius_rad(radii.moon_km, p.moon);
        const double umbra = parallax - sun + sun_parallax;
        const double penumbra = parallax + sun + sun_parallax;
        return Shadow{distance - (penumbra + moon), distance - (umbra + moon), distance - (umbra - moon)};
    };
    const double horizon = horizon_deg * kDegToRad;
    const auto clearance = [&](double dt) {
        const ApparentSunMoon p = sky.topocentric(greatest_jd_tt + dt);
        return altitude_deg(p.moon, p.zenith) * kDegToRad + apparent_radius_rad(radii.moon_km, p.moon) - horizon;
    };
    const auto altitude = [&](double dt) {
        const ApparentSunMoon p = sky.topocentric(greatest_jd_tt + dt);
        return altitude_deg(p.moon, p.zenith);
    };

    LocalLunarEclipse eclipse;
    // The maximum is the given instant itself, at offset 0.
    eclipse.maximum = LocalPhase{greatest_jd_tt, altitude(0.0)};
    const Shadow at_max = shadow(0.0);
    const Shadow early = shadow(-kLunarWindowDays);
    const Shadow late = shadow(kLunarWindowDays);
    double first = 0.0;
    double last = 0.0;
    // Pairs of contacts, outermost first: the member of Shadow and the
    // indices of its entering and leaving contact.
    const std::array<std::pair<double Shadow::*, std::array<int, 2>>, 3> pairs{
        {{&Shadow::penumbral, {0, 5}}, {&Shadow::umbral, {1, 4}}, {&Shadow::total, {2, 3}}}};
    // Contacts not reached at the maximum (a value of zero, positive or NaN) stay empty. The same
    // loop handles each pair through the member pointer.
    for (const auto& [member, index] : pairs) {
        if (!(at_max.*member < 0.0)) {
            continue;
        }
        // Both window ends must be outside, so each root has a bracket on its side of the maximum.
        if (!(early.*member > 0.0 && late.*member > 0.0)) {
            throw std::runtime_error("lunar eclipse contact lies beyond the search window");
        }
        // member is copied into an init-capture because a structured binding cannot be captured
        // directly before C++20.
        const auto f = [&, member = member](double dt) { return shadow(dt).*member; };
        const double enter = contact_between(f, -kLunarWindowDays, 0.0);
        const double leave = contact_between(f, kLunarWindowDays, 0.0);
        eclipse.contacts[index[0]] = LocalPhase{greatest_jd_tt + enter, altitude(enter)};
        eclipse.contacts[index[1]] = LocalPhase{greatest_jd_tt + leave, altitude(leave)};
        // Only the penumbral contacts bound the visibility span; the umbral ones lie inside it.
        if (member == &Shadow::penumbral) {
            first = enter;
            last = leave;
        }
    }
    eclipse.visible = seen_within(clearance, first, last, {clearance(0.0), clearance(first), clearance(last)});
    return eclipse;
}

}  // namespace tavrin::native

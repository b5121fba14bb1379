#include "observer/horizon_events.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/coordinate_conversions.hpp"
#include "core/root_finders.hpp"

namespace tavrin::native {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The hour angle advances by about 90° per quarter day (87° for the Moon):
// never half a turn, so each culmination lies alone between two samples.
constexpr double kSampleStepDays = 0.25;
// Samples reach this far beyond the span so that the culminations on
// either side of every event of the span are found (the Moon culminates
// every 0.52 days at most).
constexpr double kSpanMarginDays = 0.75;
// Brent's tolerance on the offset within a bracket (days) and on residuals
// (radians); 1e-9 day is 0.1 ms, coarser than a Julian day's resolution.
constexpr double kRootTolerance = 1e-9;
constexpr int kRootMaxIter = 100;
// An altitude within this of a culmination's (radians) may be touched only
// near the true extremum, which is then searched within kExtremumWindowDays.
constexpr double kGrazingRadians = kDegToRad;
constexpr double kExtremumWindowDays = 0.1;
constexpr double kExtremumTolerance = 1e-7;

// The body's place at one epoch, as the search needs it.
struct Probe {
    double t = 0.0;
    double jd_ut1 = 0.0;
    double hour_angle = 0.0;
    double altitude = 0.0;
    double azimuth = 0.0;
    double distance_km = 0.0;
};

class BodySky {
public:
    BodySky(const HorizonSearch& search, const HorizonBody& body) : search_(search), body_(body) {}

    Probe at(double t) {
        const OrientedEpoch epoch = search_.table->at(t);
        const ObserverState observer = observer_at(*search_.earth, epoch.jd_tdb, &search_.site, epoch.orientation);
        const ObservedPlace place = observe_place(*body_.body, observer, epoch.jd_tdb, epoch.orientation,
                                                  &search_.site, nullptr, light_time_);
        light_time_ = place.light_time;
        return {t, epoch.jd_ut1, place.hour_angle, place.altitude, place.azimuth, place.distance_km};
    }

private:
    const HorizonSearch& search_;
    const HorizonBody& body_;
    double light_time_ = 0.0;
};

// The altitude a crossing is sought for: the horizon for the limb (index
// -1) or one of the levels of the centre.
struct Target {
    int level = -1;
    double altitude = 0.0;  // radians
    double radius_km = 0.0;

    double residual(const Probe& p) const {
        const double lift = radius_km > 0.0 ? std::asin(std::min(1.0, radius_km / p.distance_km)) : 0.0;
        return p.altitude + lift - altitude;
    }
};

struct Culmination {
    Probe probe;
    bool upper = false;
};

// The root of `residual` over the probes of [a, b] (values at both ends
// given, of opposite signs or zero); returns the probe at the root.
template <class Residual>
Probe refine_root(BodySky& sky, const Probe& a, double ra, const Probe& b, double rb, Residual residual) {
    Probe last = a;
    const auto f = [&](double x) {
        if (x == 0.0) {
            return ra;
        }
        if (x == b.t - a.t) {
            return rb;
        }
        last = sky.at(a.t + x);
        return residual(last);
    };
    const double x = brent_root(f, 0.0, b.t - a.t, kRootTolerance, kRootMaxIter);
    if (x == 0.0) {
        return a;
    }
    if (x == b.t - a.t) {
        return b;
    }
    return last.t == a.t + x ? last : sky.at(a.t + x);
}

double hour_angle_from(double hour_angle, bool upper) {
    return upper ? hour_angle : std::remainder(hour_angle - kPi, kTwoPi);
}

}  // namespace

std::vector<HorizonEvent> find_horizon_events(const HorizonSearch& search, const HorizonBody& body) {
    if (search.earth == nullptr || body.body == nullptr) {
        throw std::invalid_argument("find_horizon_events requires the body's and the Earth's evaluators");
    }
    if (search.table == nullptr) {
        throw std::invalid_argument("find_horizon_events requires an Earth orientation table");
    }
    if (!std::isfinite(search.start_tt) || !std::isfinite(search.end_tt) || !(search.end_tt > search.start_tt)) {
        throw std::invalid_argument("find_horizon_events: the span must be finite and end after its start");
    }
    const double first = search.start_tt - kSpanMarginDays;
    const double last = search.end_tt + kSpanMarginDays;
    if (first < search.table->first_tt() || last > search.table->last_tt()) {
        throw std::invalid_argument("find_horizon_events: the Earth orientation table must cover the span with "
                                    "0.75 day to spare");
    }

    BodySky sky(search, body);
    std::vector<Target> targets{{-1, search.horizon_deg * kDegToRad, body.radius_km}};
    for (std::size_t i = 0; i < body.levels_deg.size(); ++i) {
        targets.push_back({static_cast<int>(i), body.levels_deg[i] * kDegToRad, 0.0});
    }

    // Culminations between samples; every probe is kept, in time order, to
    // narrow the brackets of the altitude crossings.
    const auto steps = static_cast<std::size_t>(std::ceil((last - first) / kSampleStepDays));
    const double step = (last - first) / static_cast<double>(steps);
    std::vector<Culmination> culminations;
    std::vector<Probe> probes{sky.at(first)};
    probes.reserve(steps + steps / 2 + 2);
    for (std::size_t i = 1; i <= steps; ++i) {
        const Probe previous = probes.back();
        const Probe next = sky.at(i == steps ? last : first + step * static_cast<double>(i));
        // The hour angle only increases, by less than half a turn here.
        const bool upper = previous.hour_angle < 0.0 && next.hour_angle >= 0.0;
        const bool lower = previous.hour_angle > 0.0 && next.hour_angle <= 0.0;
        if (upper || lower) {
            const auto offset = [upper](const Probe& p) { return hour_angle_from(p.hour_angle, upper); };
            culminations.push_back(
                {refine_root(sky, previous, offset(previous), next, offset(next), offset), upper});
            probes.push_back(culminations.back().probe);
        }
        probes.push_back(next);
    }

    std::vector<HorizonEvent> events;
    const auto in_span = [&](double t) { return t >= search.start_tt && t < search.end_tt; };
    for (const Culmination& c : culminations) {
        if (c.upper && in_span(c.probe.t)) {
            events.push_back({c.probe.t, c.probe.jd_ut1, HorizonEventKind::transit, -1,
                              c.probe.azimuth * kRadToDeg, c.probe.altitude * kRadToDeg});
        }
    }

    for (const Target& target : targets) {
        const auto residual = [&target](const Probe& p) { return target.residual(p); };
        // The bracket ends: each culmination, or the extremum of the
        // residual near it when the altitude comes within a degree of it.
        std::vector<std::pair<Probe, double>> ends;
        ends.reserve(culminations.size());
        for (const Culmination& c : culminations) {
            const double r = residual(c.probe);
            if (std::abs(r) >= kGrazingRadians) {
                ends.emplace_back(c.probe, r);
                continue;
            }
            const double sign = c.upper ? -1.0 : 1.0;
            const double t = brent_minimize(
                [&](double x) { return sign * residual(sky.at(c.probe.t + x)); }, -kExtremumWindowDays,
                kExtremumWindowDays, kExtremumTolerance, kRootMaxIter);
            const Probe extremum = sky.at(c.probe.t + t);
            const double re = residual(extremum);
            // Keep whichever of the two is more extreme.
            if (sign * re < sign * r) {
                ends.emplace_back(extremum, re);
            } else {
                ends.emplace_back(c.probe, r);
            }
        }
        for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
            auto [a, ra] = ends[i];
            auto [b, rb] = ends[i + 1];
            const bool rising = ra < 0.0 && rb >= 0.0;
            const bool setting = ra >= 0.0 && rb < 0.0;
            if (!rising && !setting) {
                continue;
            }
            // The residual is monotonic between the ends: the crossing lies
            // between the last probe on a's side and the first on b's.
            auto p = std::upper_bound(probes.begin(), probes.end(), a.t,
                                      [](double t, const Probe& q) { return t < q.t; });
            for (; p != probes.end() && p->t < b.t; ++p) {
                const double rp = residual(*p);
                if ((rp >= 0.0) == (ra >= 0.0)) {
                    a = *p;
                    ra = rp;
                } else {
                    b = *p;
                    rb = rp;
                    break;
                }
            }
            const Probe root = refine_root(sky, a, ra, b, rb, residual);
            if (!in_span(root.t)) {
                continue;
            }
            HorizonEventKind kind;
            if (target.level < 0) {
                kind = rising ? HorizonEventKind::rise : HorizonEventKind::set;
            } else {
                kind = rising ? HorizonEventKind::level_up : HorizonEventKind::level_down;
            }
            events.push_back({root.t, root.jd_ut1, kind, target.level, root.azimuth * kRadToDeg,
                              root.altitude * kRadToDeg});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const HorizonEvent& x, const HorizonEvent& y) { return x.jd_tt < y.jd_tt; });
    return events;
}

std::vector<std::vector<HorizonEvent>> find_horizon_events(const HorizonSearch& search,
                                                           const std::vector<HorizonBody>& bodies) {
    std::vector<std::vector<HorizonEvent>> out(bodies.size());
    std::vector<std::exception_ptr> errors(bodies.size());
    const int count = static_cast<int>(bodies.size());
    const int threads = std::max(1, std::min(count, omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int i = 0; i < count; ++i) {
        try {
            out[static_cast<std::size_t>(i)] = find_horizon_events(search, bodies[static_cast<std::size_t>(i)]);
        } catch (...) {
            errors[static_cast<std::size_t>(i)] = std::current_exception();
        }
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    return out;
}

}  // namespace tavrin::native

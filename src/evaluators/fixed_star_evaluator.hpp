#pragma once

#include "core/vec3.hpp"
#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// A star moving linearly from its J2000 catalogue place: proper motion along
// the east and north directions, and, when it has a parallax, its distance and
// radial velocity. Without a parallax (<= 1e-9 mas) the star sits at a fixed
// remote distance of 9.4607e18 km. Position in km at a TDB Julian date;
// velocity 0.
class FixedStarEvaluator final : public IEvaluator {
public:
    // ra_deg, dec_deg: J2000 place (degrees); pmra_mas, pmdec_mas: proper
    // motions along east and north (mas per Julian year); parallax (mas);
    // rv: radial velocity (km/s).
    FixedStarEvaluator(double ra_deg, double dec_deg, double pmra_mas, double pmdec_mas, double parallax, double rv);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    double ra_ = 0.0;
    double dec_ = 0.0;
    double pm_east_ = 0.0;   // radians per Julian year
    double pm_north_ = 0.0;  // radians per Julian year
    double parallax_ = 0.0;  // mas
    double rv_ = 0.0;        // km/s
    Vec3 p_;                 // direction at J2000
    Vec3 e_ra_;              // east
    Vec3 e_dec_;             // north
};

}  // namespace tavrin::native

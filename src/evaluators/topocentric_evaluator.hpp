#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// A geocentric state seen from a site on the WGS-84 ellipsoid. The site turns
// with the Greenwich mean sidereal time of the evaluation epoch about the z
// axis only (no nutation, no polar motion). Position in km; velocity is the
// source's minus the site's rotation velocity, in km/day.
class TopocentricEvaluator final : public IEvaluator {
public:
    // latitude_deg: geodetic latitude; longitude_deg: east positive;
    // elevation_m: height above the ellipsoid in metres. Refuses a missing
    // source.
    TopocentricEvaluator(std::shared_ptr<IEvaluator> source, double latitude_deg, double longitude_deg,
                         double elevation_m);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::shared_ptr<IEvaluator> source_;
    // The Earth-fixed site, kept as its distance from the axis, its height
    // above the equator (km) and the longitude's cosine and sine.
    double axis_distance_ = 0.0;
    double z_ = 0.0;
    double cos_longitude_ = 1.0;
    double sin_longitude_ = 0.0;
};

}  // namespace tavrin::native

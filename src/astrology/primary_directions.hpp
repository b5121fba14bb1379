#pragma once

#include <string>
#include <utility>
#include <vector>

#include "astrology/selection_code.hpp"

namespace tavrin::native {

// The speculum of one chart point (degrees). name, lon and lat are carried
// only; no computation reads them.
struct SpeculumPoint {
    std::string name;
    double lon = 0.0;
    double lat = 0.0;
    double ra = 0.0;
    double dec = 0.0;
    double ha = 0.0;  // negative east of the meridian
    double dsa = 0.0;
    double nsa = 0.0;
    bool upper = true;  // above the horizon: its semi-arc is the diurnal one
    double f = 0.0;     // Placidian temporal fraction
    bool is_eastern = false;
};

// (direct, converse) arcs in degrees.
using ArcPair = std::pair<double, double>;

// Sine of the zenith distance of the Campanus-Regiomontanus house circle
// through a point, independent of which branch the circle is taken on.
double campanus_regio_sin_zenith_distance(double dec, double ha, double geo_lat);
// Pole height of the point's Regiomontanus circle of position.
double regiomontanus_pole_height(double dec, double ha, double geo_lat);
// Pole height under the Topocentric proportional semi-arc law.
double topocentric_pole_height(double ha, double dsa, double nsa, bool upper, double geo_lat);
// Oblique ascension (eastern) or descension (western) under a pole, [0, 360).
double under_pole_w(double ra, double dec, double pole_deg, bool is_eastern);
// Direct arc under the significator's pole; both oblique ascensions are
// taken on the significator's side.
double under_pole_arc_native(double sig_ra, double sig_dec, bool sig_is_eastern, double prom_ra, double prom_dec,
                             double pole_deg);
double regiomontanus_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, bool sig_is_eastern,
                                    double prom_ra, double prom_dec, double geo_lat);
double topocentric_under_pole_arc(double sig_ra, double sig_dec, double sig_ha, double sig_dsa, double sig_nsa,
                                  bool sig_upper, bool sig_is_eastern, double prom_ra, double prom_dec,
                                  double geo_lat);

// The under-pole method code of `method`; an empty string is refused.
SelectionCode under_pole_method_code(const std::string& method);
// Method C, M or R (Regiomontanus pole) or T (Topocentric pole); any other
// code is refused. The converse exchanges the two points' roles.
ArcPair under_pole_pair_arcs(const SpeculumPoint& sig, const SpeculumPoint& prom, double geo_lat,
                             const SelectionCode& method);

// Hour angle at temporal fraction f; beyond +-1 it runs on into the
// nocturnal semi-arc.
double placidian_required_ha(double f, double dsa, double nsa);
double placidian_mundane_arc(double sig_f, double prom_ha, double prom_dsa, double prom_nsa);
// First character of a Placidian converse mode, T for an empty mode.
char placidian_converse_code(const std::string& converse_mode);
// Converse N or n: 360 - direct; any other mode: the roles exchanged.
ArcPair placidian_pair_arcs(const SpeculumPoint& sig, const SpeculumPoint& prom, char converse_mode);

// N x N matrices, row-major: element [i * N + j] has point i as significator
// and point j as promissor; the diagonal is (0, 0). Rows are spread over
// OpenMP threads when N > 4; the results do not depend on the thread count.
std::vector<ArcPair> under_pole_arcs_matrix(const std::vector<SpeculumPoint>& points, double geo_lat,
                                            const SelectionCode& method);
std::vector<ArcPair> placidian_arcs_matrix(const std::vector<SpeculumPoint>& points, char converse_mode);

}  // namespace tavrin::native

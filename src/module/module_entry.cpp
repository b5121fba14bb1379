// Entry point of the _tavrin_native extension module.
//
// PYBIND11_MODULE provides the multi-phase definition: the entry point refuses
// any interpreter other than 3.12 with an ImportError, initialises the binding
// layer once, and its create step hands back the already completed module on a
// second import, whose execution step then registers nothing again.
//
// The body registers the families in a fixed order, each class before the
// functions that take or return it: vectors, root finding, interpolation,
// coordinate conversions, DAF catalogue, SPK payloads, Chebyshev records,
// type-13 records, SPK handle, PCK handle, evaluators, planetary evaluator,
// calendar and time scales, Earth orientation, then the searches, eclipses,
// astrology, visibility and lunar-limb families. The private interval
// enclosure function comes first, before the docstring is set.

#include <pybind11/pybind11.h>

#include "module/binders.hpp"

namespace py = pybind11;
namespace tn = tavrin::native::module;

PYBIND11_MODULE(_tavrin_native, m, py::multiple_interpreters::not_supported()) {
    tn::bind_interval_enclosure(m);
    m.doc() = "Tavrin Native Backend Forge";
    tn::bind_vectors(m);
    tn::bind_root_finding(m);
    tn::bind_interpolation(m);
    tn::bind_coordinate_conversions(m);
    tn::bind_daf_catalog(m);
    tn::bind_spk_payloads(m);
    tn::bind_chebyshev_records(m);
    tn::bind_type13_records(m);
    tn::bind_evaluators(m);
    tn::bind_spk_kernel_handle(m);
    tn::bind_pck_kernel_handle(m);
    tn::bind_planetary_evaluator(m);
    tn::bind_calendar_time_scales(m);
    tn::bind_earth_orientation(m);
    tn::bind_longitude_search(m);
    tn::bind_occultations_search_pool(m);
    tn::bind_eclipses(m);
    tn::bind_penumbral_clearance(m);
    tn::bind_penumbral_envelope(m);
    tn::bind_local_eclipses(m);
    tn::bind_angles_house_cusps(m);
    tn::bind_astrology_points(m);
    tn::bind_primary_directions(m);
    tn::bind_harmograms(m);
    tn::bind_heliacal_visibility(m);
    tn::bind_visibility_extinction(m);
    tn::bind_lola(m);
    tn::bind_observer(m);
}

/*
 * Exposes Earth rotation, sidereal time, obliquity, nutation, 3x3 rotation, aberration and
 * frame-bias routines to Python, converting Python numbers and sequences to native values and
 * returning floats and tuples. Nutation needs a series registered first through
 * set_nutation_2000a_tables, whose nested Python rows rows_to_terms checks and turns into
 * NutationTerm records for the process-wide registry. nutation_2000a asks the memo first and
 * computes with the interpreter lock released only on a miss, then converts both angles from
 * radians to degrees. NutationEpochCache is exposed as an opaque object with only a constructor
 * and size, so Python can create one and pass it into the heliacal searches.
 */
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/cpu_features.hpp"
#include "module/binders.hpp"
#include "module/result_builders.hpp"
#include "module/sequence_conversion.hpp"
#include "time/aberration.hpp"
#include "time/frame_bias.hpp"
#include "time/nutation_epoch_cache.hpp"
#include "time/nutation_registry.hpp"
#include "time/obliquity.hpp"
#include "time/rotation_matrices.hpp"
#include "time/sidereal_time.hpp"

namespace tavrin::native::module {

namespace {

// Degrees per radian (180 / pi). nutation_2000a multiplies both returned angles by it before
// handing them to Python.
constexpr double kRadToDeg = 57.29577951308232;

// Rows [sin amplitude, cos amplitude, m1, ..., mN] with 1 <= N <= 14; the
// amplitudes convert as floats, the multipliers only as ints.
std::vector<NutationTerm> rows_to_terms(py::handle rows) {
    // The row count is read once and the vector reserved to match, so push_back never reallocates.
    const std::size_t count = length_of(rows);
    std::vector<NutationTerm> terms;
    terms.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        const py::object row = item_at(rows, r);
        const std::size_t length = length_of(row);
        // A row needs both amplitudes plus at least one multiplier, so length 3 is the smallest
        // valid row.
        if (length < 3) {
            throw std::runtime_error("Nutation term rows must contain at least 3 entries");
        }
        // The upper bound is 2 + kNutationArgumentCount, which keeps the index k - 2 below
        // kNutationArgumentCount when the multipliers are written.
        if (length > 2 + kNutationArgumentCount) {
            throw std::runtime_error("Nutation term rows exceed the supported 14 arguments");
        }
        NutationTerm term;
        term.sin_coefficient = element_to_double(item_at(row, 0));
        term.cos_coefficient = element_to_double(item_at(row, 1));
        for (std::size_t k = 2; k < length; ++k) {
            // Multiplier k of the row lands at index k - 2. For example, entry 2 becomes
            // multipliers[0].
            term.multipliers[k - 2] = py::cast<std::int32_t>(item_at(row, k));
        }
        // Records how many multipliers were filled. A 7-entry row gives 5.
        term.argument_count = length - 2;
        terms.push_back(term);
    }
    return terms;
}


}  // namespace

// Each binding below registers one native routine on module m. Only the lambdas that release the
// interpreter lock do more than forward their arguments.
void bind_earth_orientation(py::module_& m) {
    py::class_<NutationEpochCache>(m, "NutationEpochCache")
        .def(py::init<>())
        .def("size", &NutationEpochCache::size);

    // These pure scalar functions forward the double and keep the lock, since each returns a
    // single float.
    m.def(
        "earth_rotation_angle", [](double jd_ut) { return earth_rotation_angle(jd_ut); }, py::arg("jd_ut"),
        "Earth rotation angle (IAU 2000) at a UT1 Julian day, degrees in [0, 360).");
    m.def(
        "greenwich_mean_sidereal_time", [](double jd_ut) { return greenwich_mean_sidereal_time(jd_ut); },
        py::arg("jd_ut"),
        "Greenwich mean sidereal time at a UT1 Julian day, degrees in [0, 360).");
    m.def(
        "apparent_sidereal_time",
        [](double jd_ut, double nutation_longitude, double obliquity) {
            return apparent_sidereal_time(jd_ut, nutation_longitude, obliquity);
        },
        py::arg("jd_ut"), py::arg("nutation_longitude"), py::arg("obliquity"),
        "Greenwich apparent sidereal time at a UT1 Julian day from the nutation in longitude and the obliquity "
        "(degrees).");
    m.def(
        "mean_obliquity_p03", [](double jd_tt) { return mean_obliquity_p03(jd_tt); }, py::arg("jd_tt"),
        "IAU 2006 Mean Obliquity (P03 model).");
    // Both tables are converted before the registry call, so a malformed row in either throws
    // before anything is registered.
    m.def(
        "set_nutation_2000a_tables",
        [](py::handle ls_terms, py::handle pl_terms, std::uint64_t ls_j0_count, std::uint64_t pl_j0_count) {
            std::vector<NutationTerm> longitude = rows_to_terms(ls_terms);
            std::vector<NutationTerm> obliquity = rows_to_terms(pl_terms);
            // The term vectors are moved into the registry. The two j0 counts are passed through
            // unchecked.
            set_nutation_2000a_tables(std::move(longitude), std::move(obliquity), ls_j0_count, pl_j0_count);
        },
        py::arg("ls_terms"), py::arg("pl_terms"), py::arg("ls_j0_count"), py::arg("pl_j0_count"),
        "Registers the IAU 2000A nutation series (rows in microarcseconds) as the process-wide series.");
    m.def(
        "nutation_2000a",
        [](double jd_tt) {
            // A memo hit takes nanoseconds: the lock is released only to compute.
            std::optional<NutationAngles> angles = memoised_nutation(jd_tt);
            if (!angles) {
                // The release lasts only for the computation. The memo lookup above and the tuple
                // built below both run with the lock held.
                py::gil_scoped_release release;
                angles = nutation_iers2000(jd_tt);
            }
            // Each angle is converted to degrees here. For example, dpsi = 1e-4 rad returns about
            // 0.00573 degrees.
            return py::make_tuple(angles->dpsi * kRadToDeg, angles->deps * kRadToDeg);
        },
        py::arg("jd_tt"),
        "(nutation in longitude, nutation in obliquity) in degrees at a TT Julian day, from the registered series.");
    // Reports the processor probe result as a Python bool.
    m.def("_runtime_avx2_available", [] { return probe_avx2(); },
          "Whether this processor runs the AVX2 paths.");
    m.def("nutation_2000r06_series_ready", [] { return nutation_2000r06_series_ready(); },
          "Whether a nutation series is registered.");
    m.def(
        "rotation_matrix_multiply",
        [](py::handle a, py::handle b) {
            // Both operands are converted with the lock held. sequence_to_mat3 raises if a
            // sequence cannot become a 3x3 matrix.
            const Mat3 lhs = sequence_to_mat3(a);
            const Mat3 rhs = sequence_to_mat3(b);
            const Mat3 product = rotation_matrix_multiply(lhs, rhs);
            // The product is returned as a tuple of three row tuples, so a[i][j] indexing works on
            // the result.
            return py::make_tuple(vec3_to_tuple(product.row(0)), vec3_to_tuple(product.row(1)),
                                  vec3_to_tuple(product.row(2)));
        },
        py::arg("a"), py::arg("b"),
        "Rows of the product a b of two 3x3 matrices.");
    m.def(
        "rotation_matrix_apply",
        [](py::handle matrix, py::handle vector) {
            // The matrix and the vector are converted separately, then their product is returned
            // as a 3-tuple.
            const Mat3 mat = sequence_to_mat3(matrix);
            const Vec3 vec = sequence_to_vec3(vector);
            return vec3_to_tuple(rotation_matrix_apply(mat, vec));
        },
        py::arg("matrix"), py::arg("vector"),
        "The product of a 3x3 matrix and a vector.");
    m.def(
        "apply_aberration_velocity",
        [](py::handle xyz, py::handle velocity) {
            // The position and velocity must each convert to three numbers. Units are km and
            // km/day, as the docstring gives.
            const Vec3 position = sequence_to_vec3(xyz);
            const Vec3 v = sequence_to_vec3(velocity);
            return vec3_to_tuple(apply_aberration_velocity(position, v));
        },
        py::arg("xyz"), py::arg("velocity"),
        "A position (km) aberrated by an observer's velocity (km/day).");
    m.def(
        "apply_frame_bias", [](py::handle xyz) { return vec3_to_tuple(apply_frame_bias(sequence_to_vec3(xyz))); },
        py::arg("xyz"),
        "A vector rotated by the frame bias from the ICRS to the J2000 dynamical frame.");
}

}  // namespace tavrin::native::module

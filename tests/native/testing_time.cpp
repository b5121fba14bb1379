// Precession-nutation functions that the product module does not register,
// and the two nutation kernels beside a plain row-by-row reference sum.
//
// This module carries its own copy of the native core, so its nutation
// registration is separate from the product module's.

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/cpu_features.hpp"
#include "module/result_builders.hpp"
#include "time/bias_precession.hpp"
#include "time/long_term_precession.hpp"
#include "time/nutation_epoch_cache.hpp"
#include "time/nutation_evaluation.hpp"
#include "time/nutation_registry.hpp"
#include "time/true_of_date.hpp"
#include "time/tt_tdb.hpp"
#include "testing_binders.hpp"

namespace tavrin::native::testing {

namespace binding = tavrin::native::module;

namespace {

using Rows = std::vector<std::vector<double>>;

// Each row is [sine coefficient, cosine coefficient, multiplier...]. For example, [1.5, -0.2, 1,
// 0, 2] gives a term with three arguments whose multipliers are 1, 0 and 2. A row shorter than two
// throws out_of_range at row.at before the argument count is taken.
std::vector<NutationTerm> to_terms(const Rows& rows) {
    std::vector<NutationTerm> terms;
    for (const auto& row : rows) {
        NutationTerm term;
        term.sin_coefficient = row.at(0);
        term.cos_coefficient = row.at(1);
        term.argument_count = row.size() - 2;
        for (std::size_t k = 2; k < row.size(); ++k) {
            // Multipliers arrive as doubles and are truncated toward zero into int32.
            term.multipliers.at(k - 2) = static_cast<std::int32_t>(row[k]);
        }
        terms.push_back(term);
    }
    return terms;
}

// Throws when this module has no series yet, so set_nutation_tables must run before either
// evaluation entry.
std::shared_ptr<const NutationSeries> registered_series() {
    auto series = current_nutation_series();
    if (!series) {
        throw std::runtime_error("no nutation series registered in the testing module");
    }
    return series;
}

// The series summed term by term in table order, each term multiplied by T
// on its own: the plain loop that the compiled kernels replace.
double plain_sum(const std::vector<NutationTerm>& terms, std::uint64_t j0_count,
                 const std::array<double, kNutationArgumentCount>& a, double t) {
    double sum = 0.0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const NutationTerm& term = terms[i];
        double arg = 0.0;
        for (std::size_t k = 0; k < term.argument_count; ++k) {
            arg += term.multipliers[k] * a[k];
        }
        double value = std::cos(arg) * term.cos_coefficient + std::sin(arg) * term.sin_coefficient;
        // Terms before j0_count are constant in time. With j0_count 2 and three terms, only the
        // third is scaled by t.
        if (i >= j0_count) {
            value *= t;
        }
        sum += value;
    }
    return sum;
}

py::tuple nutation_reference(double jd_tt) {
    const auto series = registered_series();
    // Julian centuries of TT since J2000.0.
    const double t = (jd_tt - 2451545.0) / 36525.0;
    const auto a = nutation_fundamental_arguments(t);
    // Longitude first, then obliquity, each computed from its own term list and constant-term
    // count.
    return py::make_tuple(plain_sum(series->longitude_terms(), series->longitude_j0_count(), a, t),
                          plain_sum(series->obliquity_terms(), series->obliquity_j0_count(), a, t));
}

// The compiled kernels, in microarcseconds like the reference.
py::tuple nutation_kernel(double jd_tt, const std::string& kernel) {
    // Accepts exactly "automatic", "scalar" and "avx2"; any other name throws before the series is
    // looked up.
    NutationKernel choice = NutationKernel::automatic;
    if (kernel == "scalar") {
        choice = NutationKernel::scalar;
    } else if (kernel == "avx2") {
        choice = NutationKernel::avx2;
    } else if (kernel != "automatic") {
        throw std::invalid_argument("unknown kernel");
    }
    const NutationAngles angles = evaluate_nutation_series(*registered_series(), jd_tt, choice);
    // One microarcsecond in radians, so the divisions express the radian angles in
    // microarcseconds.
    constexpr double uas = 4.84813681109536e-12;
    return py::make_tuple(angles.dpsi / uas, angles.deps / uas);
}

// A NutationEpochCache over this module's registration.
struct EpochCacheProbe {
    // Each probe owns its own cache, so probes do not share entries.
    NutationEpochCache cache;
};

py::list matrix_rows(const Mat3& m) { return binding::rows_to_lists(m.m.data(), 3, 3); }

py::tuple vec3_tuple(const Vec3& v) { return binding::triple_to_tuple(v.x, v.y, v.z); }

}  // namespace

// The matrix wrappers return three rows of three as nested lists.
void bind_time_testing(py::module_& m) {
    m.def("tt_to_tdb", &tt_to_tdb, py::arg("jd_tt"));
    m.def("bias_precession_matrix", [](double jd_tt) { return matrix_rows(bias_precession_matrix(jd_tt)); });
    m.def("true_of_date_matrix", [](double jd_tt, double dpsi, double deps) {
        const TrueOfDate tod = true_of_date_matrix(jd_tt, dpsi, deps);
        // The true obliquity is returned beside the matrix rows as the second item.
        return py::make_tuple(matrix_rows(tod.npb), tod.true_obliquity);
    });
    // A std::array<double, 3> parameter takes a sequence of exactly three numbers; any other
    // length fails to convert.
    m.def("true_ecliptic_longitude_of_date", [](std::array<double, 3> p, double jd_tt, double dpsi, double deps) {
        return true_ecliptic_longitude_of_date(Vec3{p[0], p[1], p[2]}, jd_tt, dpsi, deps);
    });
    m.def("ecliptic_longitude_of_date", [](std::array<double, 3> q, double true_obliquity) {
        return ecliptic_longitude_of_date(Vec3{q[0], q[1], q[2]}, true_obliquity);
    });
    m.def("long_term_ecliptic_pole", [](double t) { return vec3_tuple(long_term_ecliptic_pole(t)); });
    m.def("long_term_equator_pole", [](double t) { return vec3_tuple(long_term_equator_pole(t)); });

    m.def("set_nutation_tables", [](const Rows& ls, const Rows& pl, std::uint64_t ls_j0, std::uint64_t pl_j0) {
        // Both row lists are converted before the call, so a malformed row throws and nothing is
        // registered.
        set_nutation_2000a_tables(to_terms(ls), to_terms(pl), ls_j0, pl_j0);
    });
    m.def("nutation_reference", &nutation_reference, py::arg("jd_tt"));
    m.def("nutation_kernel", &nutation_kernel, py::arg("jd_tt"), py::arg("kernel"));
    m.def("avx2_available", [] { return avx2_available(); });

    // Lookups run without the interpreter lock, as in the searches that use
    // the cache.
    py::class_<EpochCacheProbe>(m, "EpochCacheProbe")
        .def(py::init<>())
        .def("lookup",
             [](EpochCacheProbe& probe, double jd_tt) {
                 NutationAngles angles;
                 {
                     // The lock is released only around the lookup. The tuple is built after the
                     // lock is taken back, since building Python objects needs it.
                     py::gil_scoped_release release;
                     angles = probe.cache.lookup(jd_tt);
                 }
                 return py::make_tuple(angles.dpsi, angles.deps);
             })
        .def("size", [](const EpochCacheProbe& probe) { return probe.cache.size(); });
}

}  // namespace tavrin::native::testing

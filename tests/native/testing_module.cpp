// Test-only extension module: reaches native pieces that the product module
// does not register on their own. Built only with -DTAVRIN_TESTING=ON and never
// shipped to users.

#include <pybind11/pybind11.h>

#include "testing_binders.hpp"

namespace testing = tavrin::native::testing;

PYBIND11_MODULE(_tavrin_native_testing, m) {
    testing::bind_frame_testing(m);
    testing::bind_evaluators_testing(m);
    testing::bind_kernels_testing(m);
    testing::bind_numerics_testing(m);
    testing::bind_time_testing(m);
}

/*
 * Compiles the ScalarFunction instantiations of the three solvers once, matching the header's
 * extern template declarations so other files do not instantiate them.
 */
#include "core/root_finders.hpp"

namespace tavrin::native {

template double brent_root<ScalarFunction>(ScalarFunction, double, double, double, int);
template double brent_minimize<ScalarFunction>(ScalarFunction, double, double, double, int);
template double newton_safe<ScalarFunction, ScalarFunction>(ScalarFunction, ScalarFunction, double, double, double,
                                                            int);

}  // namespace tavrin::native

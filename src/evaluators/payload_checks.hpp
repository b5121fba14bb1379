#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::native {

// Construction checks shared by the evaluators that own a payload. `owner` is
// the class name that prefixes every message ("<owner>: ...").

// A Chebyshev payload: finite init and positive finite intlen, at most six
// components, positive dimensions whose product fits, a coefficient list of
// exactly that product and only finite coefficients, checked in that order.
void check_chebyshev_payload(const std::string& owner, double init, double intlen, std::int64_t record_count,
                             std::int64_t component_count, std::int64_t coefficient_count,
                             const std::vector<double>& coefficients);

// Discrete type-13 states: a window in [1, N], 6N state values, finite and
// strictly increasing epochs and finite states, checked in that order.
void check_type13_states(const std::string& owner, const std::vector<double>& epochs,
                         const std::vector<double>& states, std::int64_t window);

}  // namespace tavrin::native

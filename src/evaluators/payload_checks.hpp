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

// The first three of those checks, for a payload whose records stay in the
// file until they are used.
void check_chebyshev_dimensions(const std::string& owner, double init, double intlen, std::int64_t record_count,
                                std::int64_t component_count, std::int64_t coefficient_count);

// The refusal of non-finite coefficients ("<owner>: coefficients must be
// finite"), for records checked one by one as they are read.
[[noreturn]] void refuse_non_finite_coefficients(const std::string& owner);

// Discrete type-13 states: a window in [1, N], 6N state values, finite and
// strictly increasing epochs and finite states, checked in that order.
void check_type13_states(const std::string& owner, const std::vector<double>& epochs,
                         const std::vector<double>& states, std::int64_t window);

}  // namespace tavrin::native

#pragma once

// The floating-point environment the interval enclosure relies on: rounding to
// nearest and gradual underflow. Both are probed at run time on every call,
// since the calling thread may have changed its environment at any moment.

namespace tavrin::native {

// Throws std::invalid_argument
// "marriage_arithmetic_model_requires_round_to_nearest" unless the thread
// rounds to nearest, and "marriage_arithmetic_model_requires_gradual_underflow"
// when flush-to-zero or denormals-are-zero is in effect.
void require_marriage_arithmetic_model();

}  // namespace tavrin::native

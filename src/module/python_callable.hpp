#pragma once

// Python callables handed to the native solvers.
//
// A callable becomes a native function object. When it is a stateless native
// function of this module with exactly the wanted signature, the function
// object calls that function directly. Otherwise each call takes the
// interpreter lock, builds a Python float from the argument, calls the object,
// converts the result and releases the lock again. A Python exception raised
// by the callable leaves as py::error_already_set (the same exception reaches
// the caller); a result of the wrong type raises the binding layer's cast
// error, "Unable to cast Python instance of type ...". Copies and destruction
// of the function object also take the lock, so native code may hold it
// anywhere.

#include <pybind11/pybind11.h>

#include "core/light_time.hpp"
#include "core/root_finders.hpp"

namespace tavrin::native::module {

namespace py = pybind11;

// A callable float -> float.
ScalarFunction scalar_function_from_python(const py::function& f);

// A callable float -> Vec3 (a Vec3 instance; nothing else converts).
EphemerisFunction ephemeris_function_from_python(const py::function& f);

}  // namespace tavrin::native::module

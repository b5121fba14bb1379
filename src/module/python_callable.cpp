#include "module/python_callable.hpp"

#include <functional>
#include <string>
#include <utility>

#include <pybind11/functional.h>

namespace tavrin::native::module {

namespace {

// A strong reference to a Python object that native code may copy or drop
// without holding the interpreter lock.
class PythonReference {
public:
    explicit PythonReference(py::object object) : object_(std::move(object)) {}
    PythonReference(const PythonReference& other) {
        py::gil_scoped_acquire lock;
        object_ = other.object_;
    }
    PythonReference(PythonReference&& other) noexcept = default;
    PythonReference& operator=(const PythonReference&) = delete;
    PythonReference& operator=(PythonReference&&) = delete;
    ~PythonReference() {
        if (object_) {
            py::gil_scoped_acquire lock;
            object_ = py::object();
        }
    }

    // Calls the object with one float; the lock must be held. Pending signals
    // are handled first, so that a long scan over a built-in callable (which
    // never enters the interpreter loop) still stops on KeyboardInterrupt.
    py::object call(double x) const {
        if (PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
        const py::float_ argument(x);
        PyObject* result = PyObject_CallOneArg(object_.ptr(), argument.ptr());
        if (result == nullptr) {
            throw py::error_already_set();
        }
        return py::reinterpret_steal<py::object>(result);
    }

private:
    py::object object_;
};

[[noreturn]] void cast_failure(py::handle result, const char* native_type) {
    throw py::cast_error("Unable to cast Python instance of type " +
                         py::str(py::type::handle_of(result)).cast<std::string>() + " to C++ type '" + native_type +
                         "'");
}

double result_to_double(const py::object& result) {
    if (PyFloat_CheckExact(result.ptr())) {
        return PyFloat_AS_DOUBLE(result.ptr());
    }
    py::detail::make_caster<double> caster;
    if (!caster.load(result, true)) {
        cast_failure(result, "double");
    }
    return static_cast<double>(caster);
}

Vec3 result_to_vec3(const py::object& result) {
    if (!py::isinstance<Vec3>(result)) {
        cast_failure(result, "Vec3");
    }
    return result.cast<const Vec3&>();
}

// The function pointer behind a stateless native function registered with
// pybind11 under exactly this signature, or null. pybind11's std::function
// caster recognises such functions and hands back the bare pointer.
template <class Signature>
Signature* stateless_native_function(const py::function& f) {
    py::detail::make_caster<std::function<Signature>> caster;
    if (!caster.load(f, false)) {
        return nullptr;
    }
    Signature* const* target = static_cast<std::function<Signature>&>(caster).template target<Signature*>();
    return target != nullptr ? *target : nullptr;
}

}  // namespace

ScalarFunction scalar_function_from_python(const py::function& f) {
    if (auto* native = stateless_native_function<double(double)>(f)) {
        return ScalarFunction(native);
    }
    return ScalarFunction([callable = PythonReference(f)](double x) {
        py::gil_scoped_acquire lock;
        return result_to_double(callable.call(x));
    });
}

EphemerisFunction ephemeris_function_from_python(const py::function& f) {
    if (auto* native = stateless_native_function<Vec3(double)>(f)) {
        return EphemerisFunction(native);
    }
    return EphemerisFunction([callable = PythonReference(f)](double x) {
        py::gil_scoped_acquire lock;
        return result_to_vec3(callable.call(x));
    });
}

}  // namespace tavrin::native::module

#include "module/sequence_conversion.hpp"

#include <stdexcept>
#include <string>

namespace tavrin::native::module {

namespace {

[[noreturn]] void fail(const char* label, const char* suffix) {
    throw std::runtime_error(std::string(label) + suffix);
}

}  // namespace

std::size_t length_of(py::handle seq) {
    const Py_ssize_t n = PyObject_Length(seq.ptr());
    if (n < 0) {
        throw py::error_already_set();
    }
    return static_cast<std::size_t>(n);
}

py::object item_at(py::handle seq, std::size_t i) {
    PyObject* item = PySequence_GetItem(seq.ptr(), static_cast<Py_ssize_t>(i));
    if (item == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(item);
}

double element_to_double(py::handle element) { return py::cast<double>(element); }

std::vector<double> sequence_to_doubles(py::handle seq, const char* label) {
    const std::size_t n = length_of(seq);
    std::vector<double> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(element_to_double(item_at(seq, i)));
    }
    if (out.empty()) {
        fail(label, " cannot be empty");
    }
    return out;
}

std::vector<std::int32_t> sequence_to_ints(py::handle seq, const char* label) {
    const std::size_t n = length_of(seq);
    std::vector<std::int32_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(py::cast<std::int32_t>(item_at(seq, i)));
    }
    if (out.empty()) {
        fail(label, " cannot be empty");
    }
    return out;
}

Matrix sequence_to_matrix(py::handle seq, const char* label) {
    Matrix m;
    m.rows = length_of(seq);
    if (m.rows == 0) {
        fail(label, " cannot be empty");
    }
    m.cols = length_of(item_at(seq, 0));
    if (m.cols == 0) {
        fail(label, " rows cannot be empty");
    }
    m.data.reserve(m.rows * m.cols);
    for (std::size_t r = 0; r < m.rows; ++r) {
        const py::object row = item_at(seq, r);
        if (length_of(row) != m.cols) {
            fail(label, " rows must have consistent length");
        }
        for (std::size_t c = 0; c < m.cols; ++c) {
            m.data.push_back(element_to_double(item_at(row, c)));
        }
    }
    return m;
}

Cube sequence_to_cube(py::handle seq, const char* label) {
    Cube cube;
    cube.outer = length_of(seq);
    if (cube.outer == 0) {
        fail(label, " cannot be empty");
    }
    const py::object first = item_at(seq, 0);
    cube.mid = length_of(first);
    if (cube.mid == 0) {
        fail(label, " inner dimensions cannot be empty");
    }
    cube.inner = length_of(item_at(first, 0));
    if (cube.inner == 0) {
        fail(label, " innermost dimension cannot be empty");
    }
    cube.data.reserve(cube.outer * cube.mid * cube.inner);
    for (std::size_t a = 0; a < cube.outer; ++a) {
        const py::object middle = item_at(seq, a);
        if (length_of(middle) != cube.mid) {
            fail(label, " mid dimensions must have consistent length");
        }
        for (std::size_t b = 0; b < cube.mid; ++b) {
            const py::object inner = item_at(middle, b);
            if (length_of(inner) != cube.inner) {
                fail(label, " inner dimensions must have consistent length");
            }
            for (std::size_t c = 0; c < cube.inner; ++c) {
                cube.data.push_back(element_to_double(item_at(inner, c)));
            }
        }
    }
    return cube;
}

Mat3 sequence_to_mat3(py::handle seq) {
    if (length_of(seq) != 3) {
        throw std::runtime_error("mat3 must have exactly 3 rows");
    }
    Mat3 m;
    for (std::size_t i = 0; i < 3; ++i) {
        const py::object row = item_at(seq, i);
        if (length_of(row) != 3) {
            throw std::runtime_error("mat3 rows must have exactly 3 columns");
        }
        for (std::size_t k = 0; k < 3; ++k) {
            m.m[3 * i + k] = element_to_double(item_at(row, k));
        }
    }
    return m;
}

Vec3 sequence_to_vec3(py::handle seq) {
    if (length_of(seq) != 3) {
        throw std::runtime_error("vec3 must have exactly 3 components");
    }
    return {element_to_double(item_at(seq, 0)), element_to_double(item_at(seq, 1)),
            element_to_double(item_at(seq, 2))};
}

}  // namespace tavrin::native::module

#pragma once

// Conversion of untyped Python sequences into native shapes. Each helper walks
// the sequence by index and reports empty or ragged input with a message that
// begins with the label naming the argument.
//
// Objects with the buffer protocol (numpy arrays of a real dtype, array.array,
// memoryview) whose dimensions match the helper take a fast path that reads
// the buffer directly, with the same shape checks and messages; any other
// buffer (another dimension count, a big-endian, boolean, complex or object
// dtype) takes the sequence path, so results and errors never depend on the
// path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/mat3.hpp"
#include "core/vec3.hpp"

namespace tavrin::native::module {

namespace py = pybind11;

struct Matrix {
    std::vector<double> data;  // row-major
    std::size_t rows = 0;
    std::size_t cols = 0;
};

struct Cube {
    std::vector<double> data;  // element (a, b, c) at (a * mid + b) * inner + c
    std::size_t outer = 0;
    std::size_t mid = 0;
    std::size_t inner = 0;
};

// A buffer exported by a Python object whose items are real numbers: signed
// or unsigned integers of 1, 2, 4 or 8 bytes, or floats of 2, 4 or 8 bytes,
// in the machine's byte order, in any strided layout. The export is released
// on destruction, which must happen with the interpreter lock held.
class NumericBuffer {
public:
    // The buffer of `obj` when it has exactly `ndim` dimensions, a supported
    // item type and a first extent equal to len(obj), else null (no Python
    // error is left set).
    static std::unique_ptr<NumericBuffer> view(py::handle obj, int ndim);

    NumericBuffer(const NumericBuffer&) = delete;
    NumericBuffer& operator=(const NumericBuffer&) = delete;
    ~NumericBuffer();

    std::size_t extent(int axis) const { return static_cast<std::size_t>(view_.shape[axis]); }
    std::size_t count() const;
    bool integral() const { return kind_ != Kind::floating; }
    // The items as doubles, in place: only for C-contiguous float64.
    const double* contiguous_doubles() const;
    // Every item converted to double, in row-major order.
    void copy_doubles(double* out) const;
    // Every item as a signed 32-bit integer, in row-major order; false when
    // the buffer holds floats or a value out of range.
    bool copy_int32(std::int32_t* out) const;

private:
    enum class Kind { signed_integer, unsigned_integer, floating };
    NumericBuffer() = default;
    template <typename Visit>
    void for_each_item(Visit visit) const;

    Py_buffer view_{};
    Kind kind_ = Kind::floating;
};

// Doubles read from a sequence or a buffer. A C-contiguous float64 buffer is
// borrowed in place, kept exported until this is destroyed (with the lock
// held); every other input is converted into owned storage.
class DoubleRun {
public:
    DoubleRun() = default;
    explicit DoubleRun(std::vector<double> owned);
    // Borrows a C-contiguous float64 buffer and copies any other.
    explicit DoubleRun(std::unique_ptr<NumericBuffer> buffer);

    const double* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const double> span() const { return {data_, size_}; }
    const double& operator[](std::size_t i) const { return data_[i]; }
    // The values as an owned vector (moved out when already owned).
    std::vector<double> take();

private:
    std::vector<double> owned_;
    std::unique_ptr<NumericBuffer> borrowed_;
    const double* data_ = nullptr;
    std::size_t size_ = 0;
};

// The length of any sized object and one element of a sequence; a Python
// error raised on the way propagates unchanged.
std::size_t length_of(py::handle seq);
py::object item_at(py::handle seq, std::size_t i);

// One element as a double: float, int, or anything with a float or index
// conversion; otherwise the binding layer's cast error.
double element_to_double(py::handle element);

std::vector<double> sequence_to_doubles(py::handle seq, const char* label);
// The same, reading a C-contiguous float64 buffer in place.
DoubleRun sequence_to_double_run(py::handle seq, const char* label);
std::vector<std::int32_t> sequence_to_ints(py::handle seq, const char* label);
Matrix sequence_to_matrix(py::handle seq, const char* label);
Cube sequence_to_cube(py::handle seq, const char* label);
Mat3 sequence_to_mat3(py::handle seq);
Vec3 sequence_to_vec3(py::handle seq);

// A typed argument declared as a sequence of floats: any sequence except str
// and bytes whose every element converts to float, else TypeError, as for
// the binding layer's own sequence caster. One-dimensional real buffers are
// read directly (C-contiguous float64 in place) and lists or tuples of plain
// floats in one pass; everything else goes through the binding layer.
struct FloatSequence {
    DoubleRun values;
};

}  // namespace tavrin::native::module

namespace pybind11::detail {

template <>
struct type_caster<tavrin::native::module::FloatSequence> {
    PYBIND11_TYPE_CASTER(tavrin::native::module::FloatSequence,
                         const_name("collections.abc.Sequence[float] | collections.abc.Buffer"));

    bool load(handle src, bool convert);
};

}  // namespace pybind11::detail

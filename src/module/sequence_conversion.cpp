/*
 * Each shape helper first asks NumericBuffer::view for a buffer with the dimension count it wants.
 * When it gets one, it converts the items in row-major order straight from memory. Otherwise it
 * walks the object with length_of and item_at and converts each element through the binding layer.
 * DoubleRun holds the one-dimensional result: it either borrows a C-contiguous float64 export or
 * owns a converted copy. The FloatSequence caster reuses the buffer path, reads lists and tuples
 * of exact floats in one pass, and falls back to the binding layer's list caster.
 */
#include "module/sequence_conversion.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin::native::module {

namespace {

// The suffix is appended to the argument's label, so a label "times" gives "times cannot be
// empty"; every shape error here is a std::runtime_error.
[[noreturn]] void fail(const char* label, const char* suffix) {
    throw std::runtime_error(std::string(label) + suffix);
}

// IEEE binary16 to double: sign, 5 exponent bits, 10 fraction bits.
double half_to_double(std::uint16_t bits) {
    // Worked values: 0x3C00 has exponent 15 and fraction 0, giving ldexp(1024, -10) = 1.0; 0x0001
    // gives ldexp(1, -24), the smallest subnormal; 0x7C00 gives infinity.
    const bool negative = (bits & 0x8000U) != 0;
    const int exponent = (bits >> 10) & 0x1F;
    const double fraction = static_cast<double>(bits & 0x3FFU);
    double magnitude = 0.0;
    // A zero exponent marks zero or a subnormal, which has no implicit leading bit, so 1024 is not
    // added.
    if (exponent == 0) {
        magnitude = std::ldexp(fraction, -24);
    } else if (exponent == 0x1F) {
        magnitude = fraction == 0.0 ? std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::quiet_NaN();
    } else {
        // The implicit leading bit is added as 1024, and the scale subtracts the bias of 15 and
        // the 10 fraction bits, hence exponent - 25.
        magnitude = std::ldexp(fraction + 1024.0, exponent - 25);
    }
    return negative ? -magnitude : magnitude;
}

template <typename T>
T load(const char* p) {
    T value;
    // memcpy reads an item at any address, because strided buffers need not align their items to
    // sizeof(T).
    std::memcpy(&value, p, sizeof(T));
    return value;
}

}  // namespace

// --- NumericBuffer ------------------------------------------------------------

std::unique_ptr<NumericBuffer> NumericBuffer::view(py::handle obj, int ndim) {
    // bytes and bytearray expose their bytes, but as arguments they are
    // sequences of small ints (or refused), which the sequence path handles.
    if (!PyObject_CheckBuffer(obj.ptr()) || PyBytes_Check(obj.ptr()) || PyByteArray_Check(obj.ptr())) {
        return nullptr;
    }
    std::unique_ptr<NumericBuffer> buffer(new NumericBuffer());
    if (PyObject_GetBuffer(obj.ptr(), &buffer->view_, PyBUF_RECORDS_RO) != 0) {
        // The failed export leaves a Python error set. It is cleared so that a null result only
        // means "use the sequence path". obj is nulled so the destructor releases nothing.
        PyErr_Clear();
        buffer->view_.obj = nullptr;
        return nullptr;
    }
    const Py_buffer& v = buffer->view_;
    const char* format = v.format != nullptr ? v.format : "B";
    // Native or standard little-endian order only; this machine is
    // little-endian, so both read as native items of v.itemsize bytes.
    if (*format == '@' || *format == '=' || *format == '<') {
        ++format;
    }
    // Only a single item code passes here. Repeat counts such as "2d", struct formats such as "dd"
    // and a big-endian prefix such as ">d" all leave more than one character.
    const bool single = format[0] != '\0' && format[1] == '\0';
    const char code = format[0];
    // The dimension count must match the caller's, so a 2-D array given where a vector is wanted
    // falls back to indexing.
    bool supported = single && v.ndim == ndim && v.shape != nullptr && v.strides != nullptr;
    if (supported) {
        const std::string_view signed_codes = "bhilqn";
        const std::string_view unsigned_codes = "BHILQN";
        const std::size_t size = static_cast<std::size_t>(v.itemsize);
        // Integer codes are accepted by item size rather than by letter, because 'l' and 'n'
        // differ in width between platforms.
        const bool integer_size = size == 1 || size == 2 || size == 4 || size == 8;
        if (signed_codes.find(code) != std::string_view::npos && integer_size) {
            buffer->kind_ = Kind::signed_integer;
        } else if (unsigned_codes.find(code) != std::string_view::npos && integer_size) {
            buffer->kind_ = Kind::unsigned_integer;
        } else if ((code == 'e' && size == 2) || (code == 'f' && size == 4) || (code == 'd' && size == 8)) {
            buffer->kind_ = Kind::floating;
        } else {
            supported = false;
        }
    }
    // An object whose buffer disagrees with its own length is read by index,
    // as a list of that length would be.
    if (supported) {
        // A failed len() is cleared and leaves -1, which never equals an extent, so the object is
        // refused with no error left set.
        const Py_ssize_t length = PyObject_Length(obj.ptr());
        if (length < 0) {
            PyErr_Clear();
        }
        supported = length == v.shape[0];
    }
    return supported ? std::move(buffer) : nullptr;
}

NumericBuffer::~NumericBuffer() {
    if (view_.obj != nullptr) {
        PyBuffer_Release(&view_);
    }
}

// For a zero-dimensional buffer this gives 1; any empty axis gives 0, e.g. shape (2, 0).
std::size_t NumericBuffer::count() const {
    std::size_t n = 1;
    for (int axis = 0; axis < view_.ndim; ++axis) {
        n *= extent(axis);
    }
    return n;
}

const double* NumericBuffer::contiguous_doubles() const {
    // kind_ is also floating for 'e' and 'f' items, so itemsize 8 is checked as well.
    if (kind_ != Kind::floating || view_.itemsize != 8 || !PyBuffer_IsContiguous(&view_, 'C')) {
        return nullptr;
    }
    return static_cast<const double*>(view_.buf);
}

// Calls visit(pointer to item) for every item in row-major order.
template <typename Visit>
void NumericBuffer::for_each_item(Visit visit) const {
    // This early return is needed because the loop below visits a row before it tests the indices,
    // so an empty outer axis would still read one row.
    if (count() == 0) {
        return;
    }
    const int ndim = view_.ndim;
    std::vector<Py_ssize_t> index(static_cast<std::size_t>(ndim), 0);
    const char* base = static_cast<const char*>(view_.buf);
    // The last axis is walked by the inner loop with its own stride. With ndim 0 a single item at
    // buf is visited once.
    const Py_ssize_t last_stride = ndim > 0 ? view_.strides[ndim - 1] : 0;
    const Py_ssize_t last_extent = ndim > 0 ? view_.shape[ndim - 1] : 1;
    while (true) {
        const char* row = base;
        for (int axis = 0; axis + 1 < ndim; ++axis) {
            row += index[static_cast<std::size_t>(axis)] * view_.strides[axis];
        }
        for (Py_ssize_t i = 0; i < last_extent; ++i) {
            visit(row + i * last_stride);
        }
        // The outer axes advance like an odometer: for shape (2, 3, 4) the index runs (0,0),
        // (0,1), (0,2), (1,0) and so on. When the first axis wraps, axis drops below zero and the
        // walk ends. With ndim 1, axis starts at -1, so the walk ends after one row.
        int axis = ndim - 2;
        while (axis >= 0 && ++index[static_cast<std::size_t>(axis)] == view_.shape[axis]) {
            index[static_cast<std::size_t>(axis)] = 0;
            --axis;
        }
        if (axis < 0) {
            return;
        }
    }
}

void NumericBuffer::copy_doubles(double* out) const {
    // An empty destination may be a null pointer, which memcpy must not see
    // even for zero bytes.
    if (count() == 0) {
        return;
    }
    if (const double* in = contiguous_doubles()) {
        std::memcpy(out, in, count() * sizeof(double));
        return;
    }
    // view accepted only floats of 2, 4 or 8 bytes and integers of 1, 2, 4 or 8 bytes, so the last
    // branch of each chain covers the remaining width.
    const auto size = view_.itemsize;
    switch (kind_) {
        case Kind::floating:
            for_each_item([&](const char* p) {
                *out++ = size == 8 ? load<double>(p)
                                   : size == 4 ? static_cast<double>(load<float>(p))
                                               : half_to_double(load<std::uint16_t>(p));
            });
            return;
        case Kind::signed_integer:
            // 64-bit values beyond 2^53 in magnitude are not all representable as doubles and are
            // converted to a nearby one.
            for_each_item([&](const char* p) {
                *out++ = size == 8   ? static_cast<double>(load<std::int64_t>(p))
                         : size == 4 ? static_cast<double>(load<std::int32_t>(p))
                         : size == 2 ? static_cast<double>(load<std::int16_t>(p))
                                     : static_cast<double>(load<std::int8_t>(p));
            });
            return;
        case Kind::unsigned_integer:
            for_each_item([&](const char* p) {
                *out++ = size == 8   ? static_cast<double>(load<std::uint64_t>(p))
                         : size == 4 ? static_cast<double>(load<std::uint32_t>(p))
                         : size == 2 ? static_cast<double>(load<std::uint16_t>(p))
                                     : static_cast<double>(load<std::uint8_t>(p));
            });
            return;
    }
}

bool NumericBuffer::copy_int32(std::int32_t* out) const {
    if (kind_ == Kind::floating) {
        return false;
    }
    const auto size = view_.itemsize;
    const bool is_signed = kind_ == Kind::signed_integer;
    bool in_range = true;
    for_each_item([&](const char* p) {
        std::int64_t value = 0;
        if (is_signed) {
            value = size == 8   ? load<std::int64_t>(p)
                    : size == 4 ? load<std::int32_t>(p)
                    : size == 2 ? load<std::int16_t>(p)
                                : load<std::int8_t>(p);
        } else {
            const std::uint64_t u = size == 8   ? load<std::uint64_t>(p)
                                    : size == 4 ? load<std::uint32_t>(p)
                                    : size == 2 ? load<std::uint16_t>(p)
                                                : load<std::uint8_t>(p);
            // An unsigned value above INT32_MAX becomes INT64_MAX, so the range test below rejects
            // it without a signed overflow; for example, 3000000000 read as uint32 ends up as 0
            // with in_range false.
            value = u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                        ? std::numeric_limits<std::int64_t>::max()
                        : static_cast<std::int64_t>(u);
        }
        // An out-of-range item is written as 0 and the walk continues, so out is always filled
        // completely; the false result tells the caller to discard it.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            in_range = false;
            value = 0;
        }
        *out++ = static_cast<std::int32_t>(value);
    });
    return in_range;
}

// --- DoubleRun ------------------------------------------------------------------

DoubleRun::DoubleRun(std::vector<double> owned) : owned_(std::move(owned)) {
    // Moving the vector keeps its heap block, so data_ stays valid when this run is moved later.
    data_ = owned_.data();
    size_ = owned_.size();
}

DoubleRun::DoubleRun(std::unique_ptr<NumericBuffer> buffer) {
    // The buffer is kept in borrowed_ so that the export, and the memory data_ points into, lives
    // as long as this run.
    if (const double* in = buffer->contiguous_doubles()) {
        data_ = in;
        size_ = buffer->count();
        borrowed_ = std::move(buffer);
        return;
    }
    owned_.resize(buffer->count());
    buffer->copy_doubles(owned_.data());
    data_ = owned_.data();
    size_ = owned_.size();
}

std::vector<double> DoubleRun::take() {
    // Borrowed values are copied, because resetting the run on the next line releases the export.
    // Owned values are moved out. In both cases the run is left empty.
    std::vector<double> out = borrowed_ ? std::vector<double>(data_, data_ + size_) : std::move(owned_);
    *this = DoubleRun();
    return out;
}

// --- Sequence helpers -------------------------------------------------------------

std::size_t length_of(py::handle seq) {
    const Py_ssize_t n = PyObject_Length(seq.ptr());
    if (n < 0) {
        throw py::error_already_set();
    }
    return static_cast<std::size_t>(n);
}

py::object item_at(py::handle seq, std::size_t i) {
    // The new reference is adopted with reinterpret_steal. An IndexError, or any error from the
    // object's __getitem__, propagates.
    PyObject* item = PySequence_GetItem(seq.ptr(), static_cast<Py_ssize_t>(i));
    if (item == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(item);
}

double element_to_double(py::handle element) { return py::cast<double>(element); }

namespace {

// Appends the converted elements 0 to length - 1 of a sequence, by index.
void append_by_index(py::handle seq, std::size_t length, std::vector<double>& out) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(element_to_double(item_at(seq, i)));
    }
}

// Appends the converted elements of a one-dimensional sequence of `length`
// elements. A buffer is read directly only when it holds exactly that many
// items, whatever the object's length says when asked again.
void append_doubles(py::handle seq, std::size_t length, std::vector<double>& out) {
    if (auto buffer = NumericBuffer::view(seq, 1); buffer && buffer->count() == length) {
        // out.data() is taken after the resize, which may reallocate; the conversion then writes
        // into the new tail.
        const std::size_t at = out.size();
        out.resize(at + length);
        buffer->copy_doubles(out.data() + at);
        return;
    }
    append_by_index(seq, length, out);
}

}  // namespace

DoubleRun sequence_to_double_run(py::handle seq, const char* label) {
    // Reading the length first lets both paths agree on n. A buffer whose item count differs from
    // n is ignored in favour of indexing.
    const std::size_t n = length_of(seq);
    DoubleRun run;
    if (auto buffer = NumericBuffer::view(seq, 1); buffer && buffer->count() == n) {
        run = DoubleRun(std::move(buffer));
    } else {
        std::vector<double> out;
        out.reserve(n);
        append_by_index(seq, n, out);
        run = DoubleRun(std::move(out));
    }
    // The check runs after either path, so an empty list and an empty array give the same message.
    if (run.empty()) {
        fail(label, " cannot be empty");
    }
    return run;
}

std::vector<double> sequence_to_doubles(py::handle seq, const char* label) {
    return sequence_to_double_run(seq, label).take();
}

std::vector<std::int32_t> sequence_to_ints(py::handle seq, const char* label) {
    const std::size_t n = length_of(seq);
    std::vector<std::int32_t> out;
    if (auto buffer = NumericBuffer::view(seq, 1); buffer && buffer->count() == n) {
        if (!buffer->integral() && n > 0) {
            // Refused as a list of floats is: with the cast error of a float
            // element, whose message names only the element's type.
            py::cast<std::int32_t>(py::float_(0.0));
        }
        // Out-of-range values take the sequence path, which refuses them
        // with the binding layer's cast error, as for a list.
        out.resize(n);
        // On failure out is cleared, so the size test below sends the object to the sequence path.
        if (!buffer->copy_int32(out.data())) {
            out.clear();
        }
    }
    // The sequence path runs when there is no usable buffer, when the buffer was refused, or when
    // n is zero; for zero it reads nothing and the empty check fails.
    if (out.size() != n || n == 0) {
        out.clear();
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(py::cast<std::int32_t>(item_at(seq, i)));
        }
    }
    if (out.empty()) {
        fail(label, " cannot be empty");
    }
    return out;
}

Matrix sequence_to_matrix(py::handle seq, const char* label) {
    Matrix m;
    // A 2-D buffer has equal row lengths by construction, so only emptiness is checked before
    // copying row-major.
    if (auto buffer = NumericBuffer::view(seq, 2)) {
        m.rows = buffer->extent(0);
        m.cols = buffer->extent(1);
        if (m.rows == 0) {
            fail(label, " cannot be empty");
        }
        if (m.cols == 0) {
            fail(label, " rows cannot be empty");
        }
        m.data.resize(m.rows * m.cols);
        buffer->copy_doubles(m.data.data());
        return m;
    }
    m.rows = length_of(seq);
    if (m.rows == 0) {
        fail(label, " cannot be empty");
    }
    // The first row fixes the column count, and every row, including the first, is checked against
    // it.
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
        // A row that is itself a 1-D buffer, such as a numpy vector inside a list, is read
        // straight from memory.
        append_doubles(row, m.cols, m.data);
    }
    return m;
}

Cube sequence_to_cube(py::handle seq, const char* label) {
    Cube cube;
    if (auto buffer = NumericBuffer::view(seq, 3)) {
        cube.outer = buffer->extent(0);
        cube.mid = buffer->extent(1);
        cube.inner = buffer->extent(2);
        if (cube.outer == 0) {
            fail(label, " cannot be empty");
        }
        if (cube.mid == 0) {
            fail(label, " inner dimensions cannot be empty");
        }
        if (cube.inner == 0) {
            fail(label, " innermost dimension cannot be empty");
        }
        cube.data.resize(cube.outer * cube.mid * cube.inner);
        buffer->copy_doubles(cube.data.data());
        return cube;
    }
    cube.outer = length_of(seq);
    if (cube.outer == 0) {
        fail(label, " cannot be empty");
    }
    const py::object first = item_at(seq, 0);
    cube.mid = length_of(first);
    if (cube.mid == 0) {
        fail(label, " inner dimensions cannot be empty");
    }
    // The innermost length comes from the first element of the first middle item; for
    // [[[1,2],[3,4]]] that gives outer 1, mid 2, inner 2.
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
            append_doubles(inner, cube.inner, cube.data);
        }
    }
    return cube;
}

Mat3 sequence_to_mat3(py::handle seq) {
    Mat3 m;
    // Each axis is checked on its own so that the buffer path raises the same two messages as the
    // sequence path.
    if (auto buffer = NumericBuffer::view(seq, 2)) {
        if (buffer->extent(0) != 3) {
            throw std::runtime_error("mat3 must have exactly 3 rows");
        }
        if (buffer->extent(1) != 3) {
            throw std::runtime_error("mat3 rows must have exactly 3 columns");
        }
        buffer->copy_doubles(m.m.data());
        return m;
    }
    if (length_of(seq) != 3) {
        throw std::runtime_error("mat3 must have exactly 3 rows");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const py::object row = item_at(seq, i);
        if (length_of(row) != 3) {
            throw std::runtime_error("mat3 rows must have exactly 3 columns");
        }
        for (std::size_t k = 0; k < 3; ++k) {
            // Row i, column k goes to 3 * i + k, the same row-major order that copy_doubles
            // writes.
            m.m[3 * i + k] = element_to_double(item_at(row, k));
        }
    }
    return m;
}

Vec3 sequence_to_vec3(py::handle seq) {
    if (auto buffer = NumericBuffer::view(seq, 1)) {
        if (buffer->extent(0) != 3) {
            throw std::runtime_error("vec3 must have exactly 3 components");
        }
        double v[3];
        buffer->copy_doubles(v);
        return {v[0], v[1], v[2]};
    }
    if (length_of(seq) != 3) {
        throw std::runtime_error("vec3 must have exactly 3 components");
    }
    return {element_to_double(item_at(seq, 0)), element_to_double(item_at(seq, 1)),
            element_to_double(item_at(seq, 2))};
}

}  // namespace tavrin::native::module

namespace pybind11::detail {

bool type_caster<tavrin::native::module::FloatSequence>::load(handle src, bool convert) {
    using tavrin::native::module::DoubleRun;
    using tavrin::native::module::NumericBuffer;
    // Without conversion only float64 items pass, as only floats pass the
    // binding layer's own caster then.
    if (auto buffer = NumericBuffer::view(src, 1); buffer && (convert || buffer->contiguous_doubles() != nullptr)) {
        // With convert true, any supported 1-D buffer passes; it is borrowed if it is C-contiguous
        // float64 and copied otherwise.
        value.values = DoubleRun(std::move(buffer));
        return true;
    }
    // A list or tuple of plain floats in one pass. No Python code runs while
    // the items are read, so the list cannot change.
    if (PyList_CheckExact(src.ptr()) || PyTuple_CheckExact(src.ptr())) {
        // The fast-sequence accessors are valid because only exact lists and tuples reach this
        // branch. The loop stops at the first item that is not an exact float, such as an int or a
        // float subclass.
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(src.ptr());
        PyObject** items = PySequence_Fast_ITEMS(src.ptr());
        std::vector<double> values(static_cast<std::size_t>(n));
        bool plain = true;
        for (Py_ssize_t i = 0; i < n && plain; ++i) {
            plain = PyFloat_CheckExact(items[i]);
            if (plain) {
                values[static_cast<std::size_t>(i)] = PyFloat_AS_DOUBLE(items[i]);
            }
        }
        if (plain) {
            value.values = DoubleRun(std::move(values));
            return true;
        }
    }
    // Mixed lists, other sequences and refused buffers go through the binding layer's vector
    // caster, which refuses str and bytes. A false return lets overload resolution try other
    // signatures.
    list_caster<std::vector<double>, double> generic;
    if (!generic.load(src, convert)) {
        return false;
    }
    value.values = DoubleRun(std::move(static_cast<std::vector<double>&>(generic)));
    return true;
}

}  // namespace pybind11::detail

/*
 * Each builder sizes its list or tuple up front and fills every slot with a new Python float, so
 * all of them need the interpreter lock; the Vec3 builders go through the general ones.
 */
#include "module/result_builders.hpp"

namespace tavrin::native::module {

py::list doubles_to_list(const std::vector<double>& values) {
    py::list out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        out[i] = py::float_(values[i]);
    }
    return out;
}

py::tuple doubles_to_tuple(const std::vector<double>& values) {
    py::tuple out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        out[i] = py::float_(values[i]);
    }
    return out;
}

// Element (r, c) is read at r * cols + c, so with rows 2 and cols 3 the second row starts at
// data[3].
py::list rows_to_lists(const double* data, std::size_t rows, std::size_t cols) {
    py::list out(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        py::list row(cols);
        for (std::size_t c = 0; c < cols; ++c) {
            row[c] = py::float_(data[r * cols + c]);
        }
        out[r] = std::move(row);
    }
    return out;
}

py::tuple triple_to_tuple(double a, double b, double c) {
    return py::make_tuple(py::float_(a), py::float_(b), py::float_(c));
}

py::list vec3_to_list(const Vec3& v) { return doubles_to_list({v.x, v.y, v.z}); }

py::tuple vec3_to_tuple(const Vec3& v) { return triple_to_tuple(v.x, v.y, v.z); }

}  // namespace tavrin::native::module

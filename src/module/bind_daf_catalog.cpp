/*
 * Reads a DAF file's record and segment summaries and exposes them to Python as a dictionary.
 * read_daf_catalog reads the file with the interpreter lock released. daf_catalog_to_dict then
 * copies each field under a fixed key, with one dictionary per summary. daf_catalog_to_dict lies
 * outside the anonymous namespace, so other translation units can call it.
 */
#include <string>

#include <pybind11/pybind11.h>

#include "kernels/daf_catalog.hpp"
#include "module/binders.hpp"
#include "module/daf_catalog_dict.hpp"

namespace tavrin::native::module {

py::dict daf_catalog_to_dict(const DafCatalog& catalog) {
    py::dict out;
    out["locidw"] = py::str(catalog.locidw);
    out["locfmt"] = py::str(catalog.locfmt);
    out["nd"] = py::int_(catalog.nd);
    out["ni"] = py::int_(catalog.ni);
    out["fward"] = py::int_(catalog.fward);
    out["bward"] = py::int_(catalog.bward);
    out["free"] = py::int_(catalog.free);
    out["little_endian"] = py::bool_(catalog.little_endian);
    py::list summaries(catalog.summaries.size());
    for (std::size_t i = 0; i < catalog.summaries.size(); ++i) {
        const DafSummary& s = catalog.summaries[i];
        // The descriptor puts the doubles first and the integers after them. For example, 2
        // doubles and 6 ints give an 8-element tuple with floats at positions 0 and 1 and ints at
        // positions 2 to 7.
        py::tuple descriptor(s.doubles.size() + s.ints.size());
        std::size_t k = 0;
        for (double d : s.doubles) {
            descriptor[k++] = py::float_(d);
        }
        for (std::int32_t v : s.ints) {
            descriptor[k++] = py::int_(v);
        }
        py::dict entry;
        // The name is stored as bytes, so no text decoding is applied.
        entry["name"] = py::bytes(s.name);
        entry["descriptor"] = std::move(descriptor);
        summaries[i] = std::move(entry);
    }
    out["summaries"] = std::move(summaries);
    return out;
}

void bind_daf_catalog(py::module_& m) {
    m.def(
        "read_daf_catalog",
        [](const std::string& path) {
            DafCatalog catalog;
            {
                py::gil_scoped_release release;
                catalog = read_daf_catalog_file(path);
            }
            return daf_catalog_to_dict(catalog);
        },
        py::arg("path"),
        "The file record and segment summaries of a DAF file, as a dictionary.");
}

}  // namespace tavrin::native::module

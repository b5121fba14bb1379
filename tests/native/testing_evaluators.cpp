// An evaluator that counts its computations, so tests can see which epochs
// the one-entry cache answered. It forwards to a source evaluator.

#include <atomic>
#include <memory>
#include <stdexcept>

#include <pybind11/pybind11.h>

#include "evaluators/evaluator.hpp"
#include "testing_binders.hpp"

namespace tavrin::native::testing {

namespace {

class CountingEvaluator final : public IEvaluator {
public:
    explicit CountingEvaluator(std::shared_ptr<IEvaluator> source) : source_(std::move(source)) {
        if (!source_) {
            throw std::invalid_argument("CountingEvaluator requires a source evaluator");
        }
    }
    long computations() const { return computations_.load(); }

protected:
    void compute_state(double epoch, double out[6]) override {
        ++computations_;
        source_->evaluate(epoch, out);
    }

private:
    std::shared_ptr<IEvaluator> source_;
    std::atomic<long> computations_{0};
};

}  // namespace

void bind_evaluators_testing(py::module_& m) {
    // The base class lives in the product module, which must be loaded first.
    py::module_::import("_tavrin_native");
    py::class_<CountingEvaluator, IEvaluator, std::shared_ptr<CountingEvaluator>>(m, "CountingEvaluator")
        .def(py::init<std::shared_ptr<IEvaluator>>(), py::arg("source"))
        .def("computations", &CountingEvaluator::computations);
}

}  // namespace tavrin::native::testing

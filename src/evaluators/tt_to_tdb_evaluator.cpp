/*
 * Wraps a TDB evaluator so that callers can pass TT Julian dates. Each evaluation converts the
 * epoch with tt_to_tdb and returns the wrapped evaluator's state at that date unchanged.
 */
#include "evaluators/tt_to_tdb_evaluator.hpp"

#include <stdexcept>
#include <utility>

#include "time/tt_tdb.hpp"

namespace tavrin::native {

TtToTdbEvaluator::TtToTdbEvaluator(std::shared_ptr<IEvaluator> raw_tdb_evaluator)
    : raw_(std::move(raw_tdb_evaluator)) {
    if (!raw_) {
        throw std::invalid_argument("TtToTdbEvaluator requires a raw evaluator");
    }
}

double TtToTdbEvaluator::convert(double jd_tt) { return tt_to_tdb(jd_tt); }

void TtToTdbEvaluator::compute_state(double epoch, double out[6]) { raw_->evaluate(tt_to_tdb(epoch), out); }

}  // namespace tavrin::native

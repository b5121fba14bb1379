#pragma once

#include <memory>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// Takes TT Julian dates and answers with the state of an evaluator of TDB at
// the corresponding TDB date.
class TtToTdbEvaluator final : public IEvaluator {
public:
    // Refuses a missing evaluator ("TtToTdbEvaluator requires a raw evaluator").
    explicit TtToTdbEvaluator(std::shared_ptr<IEvaluator> raw_tdb_evaluator);

    // TT Julian date to TDB Julian date (tt_to_tdb).
    static double convert(double jd_tt);

protected:
    void compute_state(double epoch, double out[6]) override;

private:
    std::shared_ptr<IEvaluator> raw_;
};

}  // namespace tavrin::native

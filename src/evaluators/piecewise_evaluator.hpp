#pragma once

#include <memory>
#include <vector>

#include "evaluators/evaluator.hpp"

namespace tavrin::native {

// A state served by several evaluators in turn, each over its own span of
// Julian dates: the first piece, in the order given, whose span [start, end]
// holds the epoch answers. This is how one link of a body's chain is read
// from kernels split in time (several files, or several segments of one
// file), with the segment of highest precedence first where spans overlap.
// Units are those of the pieces.
class PiecewiseEvaluator final : public IEvaluator {
public:
    struct Piece {
        double start = 0.0;  // Julian date, inclusive
        double end = 0.0;    // Julian date, inclusive
        std::shared_ptr<IEvaluator> evaluator;
    };

    // Refuses an empty list, a missing evaluator and a span that is not a
    // finite, ordered pair of dates.
    explicit PiecewiseEvaluator(std::vector<Piece> pieces);

protected:
    // Throws std::invalid_argument when no piece holds the epoch.
    void compute_state(double epoch, double out[6]) override;

private:
    std::vector<Piece> pieces_;
};

}  // namespace tavrin::native

/*
 * Sends each epoch to the first piece, in list order, whose inclusive span contains it. The
 * constructor has already checked that the list is non-empty, that every evaluator is present and
 * that every span is finite and ordered.
 */
#include "evaluators/piecewise_evaluator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

PiecewiseEvaluator::PiecewiseEvaluator(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {
    if (pieces_.empty()) {
        throw std::invalid_argument("PiecewiseEvaluator requires at least one piece");
    }
    for (const Piece& piece : pieces_) {
        if (!piece.evaluator) {
            throw std::invalid_argument("PiecewiseEvaluator requires an evaluator in every piece");
        }
        // Equal start and end are accepted, which gives a piece that answers a single instant.
        if (!std::isfinite(piece.start) || !std::isfinite(piece.end) || piece.start > piece.end) {
            throw std::invalid_argument("PiecewiseEvaluator: a piece's span must be finite with start <= end");
        }
    }
}

void PiecewiseEvaluator::compute_state(double epoch, double out[6]) {
    for (const Piece& piece : pieces_) {
        if (epoch >= piece.start && epoch <= piece.end) {
            piece.evaluator->evaluate(epoch, out);
            return;
        }
    }
    // A NaN epoch fails every span comparison and also ends here.
    throw std::invalid_argument("PiecewiseEvaluator: epoch is outside the span of every piece");
}

}  // namespace tavrin::native

#include "search/required_evaluator.hpp"

#include <stdexcept>
#include <string>

namespace tavrin::native {

void require_evaluator(const SharedEvaluator& evaluator, const char* function, const char* argument) {
    if (!evaluator) {
        throw std::invalid_argument(std::string(function) + ": " + argument + " evaluator must not be None");
    }
}

}  // namespace tavrin::native

#pragma once

namespace tavrin::native {

// Storage order of the K coefficients of one Chebyshev series component.
enum class CoefficientOrder {
    ascending,   // element k is the coefficient of T_k
    descending,  // element k is the coefficient of T_(K-1-k): highest degree first
};

}  // namespace tavrin::native

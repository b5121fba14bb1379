#!/usr/bin/env bash
# Builds bench/chebyshev_record_ns.cpp against the record kernel with the
# project's floating-point flags (no -mavx2: the AVX2 path is selected at run
# time) and runs it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
${CXX:-g++} -std=c++20 -O3 -Wall -Wextra -ffp-contract=off -fno-fast-math -I"$ROOT/src" \
    "$ROOT/bench/chebyshev_record_ns.cpp" "$ROOT/src/kernels/chebyshev_record.cpp" \
    "$ROOT/src/core/cpu_features.cpp" -o "$OUT/chebyshev_record_ns"
"$OUT/chebyshev_record_ns"

#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/fuzz_*.cpp) against the native core,
# with AddressSanitizer and UndefinedBehaviorSanitizer, into build/fuzz/bin.
# No Python is involved: the harnesses call the core functions directly.
#
# Needs clang with libFuzzer (Debian: apt-get install -y clang-19 libclang-rt-19-dev,
# or any version from 14 on); CLANGXX selects the compiler, JOBS the parallelism.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/build/fuzz"
JOBS="${JOBS:-2}"

find_clangxx() {
    if [ -n "${CLANGXX:-}" ]; then echo "$CLANGXX"; return 0; fi
    local candidate
    for candidate in clang++ clang++-22 clang++-21 clang++-20 clang++-19 clang++-18 clang++-17 clang++-16 \
                     clang++-15 clang++-14; do
        if command -v "$candidate" >/dev/null 2>&1; then command -v "$candidate"; return 0; fi
    done
    echo "error: clang++ not found (Debian: apt-get install -y clang-19 libclang-rt-19-dev)" >&2
    return 1
}

CXX="$(find_clangxx)"
SANITIZERS="address,undefined"
# libstdc++ 12 marks get_temporary_buffer (used by std::stable_sort) deprecated,
# which clang reports from the system header.
COMMON=(-std=c++20 -O1 -g -fno-omit-frame-pointer -Wall -Wextra -Wno-unknown-pragmas -Wno-deprecated-declarations
        -ffp-contract=off -fno-fast-math -fno-sanitize-recover=undefined -I"$ROOT/src" -I"$ROOT/fuzz")

mkdir -p "$OUT/obj" "$OUT/bin"

# The core sources the parsers, payload readers, kernel handles and
# evaluators live in; the linker takes only what each harness uses.
mapfile -t SOURCES < <(cd "$ROOT" && ls src/core/*.cpp src/kernels/*.cpp src/evaluators/*.cpp src/time/*.cpp)

object_of() { echo "$OUT/obj/$(echo "$1" | tr '/' '_' | sed 's/\.cpp$/.o/')"; }

# An object is rebuilt when its source or any core header is newer.
newest_header="$(find "$ROOT/src" -name '*.hpp' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2)"
stale=()
for src in "${SOURCES[@]}"; do
    obj="$(object_of "$src")"
    if [ ! -f "$obj" ] || [ "$ROOT/$src" -nt "$obj" ] || [ "$newest_header" -nt "$obj" ]; then
        stale+=("$src")
    fi
done
# Objects of sources that no longer exist are dropped.
for obj in "$OUT"/obj/*.o; do
    [ -e "$obj" ] || continue
    keep=0
    for src in "${SOURCES[@]}"; do [ "$(object_of "$src")" = "$obj" ] && keep=1; done
    [ "$keep" = 1 ] || rm -f "$obj"
done

compile_one() { "$CXX" "${COMMON[@]}" -fsanitize=fuzzer-no-link,$SANITIZERS -c "$ROOT/$1" -o "$(object_of "$1")"; }
if [ "${#stale[@]}" -gt 0 ]; then
    echo "compiling ${#stale[@]} core sources with $CXX"
    pids=()
    for src in "${stale[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
        compile_one "$src" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
fi
rm -f "$OUT/libtavrin_fuzz_core.a"
ar rcs "$OUT/libtavrin_fuzz_core.a" "$OUT"/obj/*.o

for harness in "$ROOT"/fuzz/fuzz_*.cpp; do
    name="$(basename "$harness" .cpp)"
    echo "linking $name"
    "$CXX" "${COMMON[@]}" -fsanitize=fuzzer,$SANITIZERS "$harness" "$OUT/libtavrin_fuzz_core.a" \
        -o "$OUT/bin/$name"
done

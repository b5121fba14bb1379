#pragma once

namespace tavrin::native {

// Runs the processor probe for AVX2: CPUID reports leaf 7, OSXSAVE and AVX;
// XGETBV(0) shows XMM and YMM state enabled; leaf 7 reports AVX2. Executes the
// instructions on every call.
bool probe_avx2();

// The probe's answer, computed once per process. CPUID is trapped by many
// hypervisors (about 14 us per probe was measured on a virtual machine), far
// more than the evaluations it guards, and its answer cannot change while the
// process runs.
bool avx2_available();

}  // namespace tavrin::native

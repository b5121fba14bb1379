/*
 * Detects AVX2 support at run time on x86 builds, while other targets always report false.
 * avx2_available caches probe_avx2 in a function-local static, which is initialised once, even
 * across threads.
 */
#include "core/cpu_features.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tavrin::native {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// XGETBV needs the xsave target attribute; it is reached only after CPUID reports OSXSAVE.
__attribute__((target("xsave"))) unsigned long long read_xcr0() { return __builtin_ia32_xgetbv(0); }

}  // namespace

bool probe_avx2() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    if (eax < 7) {
        return false;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    if (!osxsave || !avx) {
        return false;
    }
    if ((read_xcr0() & 0x6u) != 0x6u) {
        return false;
    }
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 5)) != 0;
}

#else

bool probe_avx2() { return false; }

#endif

bool avx2_available() {
    static const bool available = probe_avx2();
    return available;
}

}  // namespace tavrin::native

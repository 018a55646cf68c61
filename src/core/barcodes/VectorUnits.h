#pragma once

namespace TarelBarcode::Core {

// Loops built for SSE run two to three times slower while the upper halves of the AVX registers
// hold what a library's AVX code left there (Qt's and glibc's fills and copies pick AVX at run
// time); a vzeroupper before such a loop clears them, where the processor has AVX at all.
inline void ClearUpperVectorHalves()
{
#if defined(__x86_64__) && !defined(__AVX__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) asm volatile("vzeroupper");
#endif
}

}  // namespace TarelBarcode::Core

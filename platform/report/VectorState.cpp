/*
 * Clears the upper halves of the vector registers, only on x86 processors that report AVX;
 * otherwise it does nothing.
 */
#include "platform/report/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lumadex::report {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) static void zeroUpper()
{
    _mm256_zeroupper();
}

void clearUpperVectorState()
{
    // The processor is asked once, at the first call.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

} // namespace lumadex::report

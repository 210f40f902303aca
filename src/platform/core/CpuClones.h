#pragma once
// TETHLINE_HOT_CLONES before a hot function builds it twice on x86-64 Linux, for the baseline
// processor and for AVX2 with FMA, and the loader picks the one the machine runs. Elsewhere
// (phones, other compilers) it is nothing. The AVX2 build fuses multiply-adds, so its results
// may differ from the baseline's in the last bits.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define TETHLINE_HOT_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define TETHLINE_HOT_CLONES
#endif

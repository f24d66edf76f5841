// The AVX-512 copies of the simulation's hot kernels: the same source as their AVX and AVX2 forms, built
// for AVX-512 (F, VL, BW, DQ), where it keeps more of its lanes in registers (32 of them) and takes its
// compares and selects in mask registers. Each does the same operations lane by lane with no fused
// multiply-add (the build's -ffp-contract=off), so that every form gives the same bits.
#pragma once

namespace bcol {

/// Whether the kernels that have an AVX-512 copy run it (and their AVX or AVX2 form is asked for): set
/// where the CPU has AVX-512 F, VL, BW and DQ; a test may turn it off to run the narrower forms beside it.
extern bool wide512;

}  // namespace bcol

#if defined(__x86_64__) || defined(__i386__)
#define BCOL_WIDE512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
#endif

#pragma once
// The few vector routines of the signal-processing library that the waveform code calls,
// with the platform's arguments and strides. Plain loops written so the compiler can
// vectorise the unit-stride cases; sums run in index order, so results match a scalar
// loop exactly. Must not be built with -ffast-math: log10 of 0 gives −infinity.
#include <cstddef>

namespace platform {

using vDSP_Length = unsigned long;
using vDSP_Stride = long;

// C[n·IC] = A[n·IA] as float, for n < N.
void vDSP_vflt16(const short* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);

// C[n·IC] = |A[n·IA]|, for n < N. A and C may be the same array.
void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);

// C[n·IC] = α · log10(A[n·IA] ÷ *B), α = 20 when F is 1 (amplitude), 10 when F is 0 (power).
// A zero input gives −infinity. A and C may be the same array.
void vDSP_vdbcon(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N,
                 unsigned int F);

// D[n·ID] = A[n·IA] clipped to [*B, *C], for n < N. A and D may be the same array.
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N);

// Decimation with a filter: C[n] = Σ_{p<P} A[n·DF + p] · F[p], for n < N, summed in order
// of p. A must hold at least DF·(N − 1) + P values.
void vDSP_desamp(const float* A, vDSP_Stride DF, const float* F, float* C, vDSP_Length N, vDSP_Length P);

}  // namespace platform

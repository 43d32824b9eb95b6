/*
 * Converts, measures, clips and filters runs of float samples, with no state kept between calls.
 * Conversion, absolute value and clipping take a separate plain loop when both strides are 1;
 * otherwise each index is multiplied by its stride. A count of zero writes nothing.
 */
#include "Platform/Accelerate/vDSP.h"

#include <cmath>

namespace platform {

void vDSP_vflt16(const short* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) {
    if (IA == 1 && IC == 1) {
        for (vDSP_Length n = 0; n < N; ++n) C[n] = static_cast<float>(A[n]);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n) {
        // The cast keeps the index product signed, so a negative stride walks backwards from the
        // pointer passed in.
        C[static_cast<vDSP_Stride>(n) * IC] = static_cast<float>(A[static_cast<vDSP_Stride>(n) * IA]);
    }
}

void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) {
    if (IA == 1 && IC == 1) {
        for (vDSP_Length n = 0; n < N; ++n) C[n] = std::fabs(A[n]);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n) {
        C[static_cast<vDSP_Stride>(n) * IC] = std::fabs(A[static_cast<vDSP_Stride>(n) * IA]);
    }
}

void vDSP_vdbcon(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N,
                 unsigned int F) {
    const float alpha = F == 1 ? 20.0f : 10.0f;
    const float reference = *B;
    for (vDSP_Length n = 0; n < N; ++n) {
        const float value = A[static_cast<vDSP_Stride>(n) * IA];
        // With F = 1 and a reference of 1, an input of 0.1 gives 20 · −1 = −20. A negative ratio
        // gives NaN.
        C[static_cast<vDSP_Stride>(n) * IC] = alpha * std::log10(value / reference);
    }
}

void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N) {
    const float low = *B;
    const float high = *C;
    if (IA == 1 && ID == 1) {
        for (vDSP_Length n = 0; n < N; ++n) {
            const float value = A[n];
            // NaN fails both comparisons and passes through unchanged.
            D[n] = value < low ? low : (value > high ? high : value);
        }
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n) {
        const float value = A[static_cast<vDSP_Stride>(n) * IA];
        D[static_cast<vDSP_Stride>(n) * ID] = value < low ? low : (value > high ? high : value);
    }
}

void vDSP_desamp(const float* A, vDSP_Stride DF, const float* F, float* C, vDSP_Length N, vDSP_Length P) {
    // Four outputs at a time: each sum still runs in order of p, but the four chains are
    // independent, so the adds overlap instead of waiting on one another.
    vDSP_Length n = 0;
    // Adding to n avoids N − 4, which would wrap for N below 4 because the type is unsigned. For N
    // = 10, blocks start at 0 and 4, and the last loop does 8 and 9.
    for (; n + 4 <= N; n += 4) {
        // With DF = 100 and n = 4, the four windows start at 400, 500, 600 and 700.
        const float* b0 = A + static_cast<vDSP_Stride>(n) * DF;
        const float* b1 = b0 + DF;
        const float* b2 = b1 + DF;
        const float* b3 = b2 + DF;
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (vDSP_Length p = 0; p < P; ++p) {
            const float f = F[p];
            s0 += b0[p] * f;
            s1 += b1[p] * f;
            s2 += b2[p] * f;
            s3 += b3[p] * f;
        }
        C[n] = s0;
        C[n + 1] = s1;
        C[n + 2] = s2;
        C[n + 3] = s3;
    }
    for (; n < N; ++n) {
        const float* block = A + static_cast<vDSP_Stride>(n) * DF;
        float sum = 0.0f;
        for (vDSP_Length p = 0; p < P; ++p) sum += block[p] * F[p];
        C[n] = sum;
    }
}

}  // namespace platform

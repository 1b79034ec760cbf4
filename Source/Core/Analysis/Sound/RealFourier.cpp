#include "Core/Analysis/Sound/RealFourier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace sarnik
{
namespace
{
constexpr double pi = 3.14159265358979323846;
struct FftTables
{
    std::vector<std::uint32_t> reversed;      // the bit-reversal permutation: slot i takes value reversed[i]
    std::vector<double> twiddleRe, twiddleIm; // stage L uses entries [L/2 - 1, L - 1)
};

FftTables makeTables (std::size_t n)
{
    FftTables tables;
    tables.reversed.resize (n);
    for (std::size_t i = 0; i < n; ++i)
        tables.reversed[i] = (std::uint32_t) i;
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap (tables.reversed[i], tables.reversed[j]);
    }

    tables.twiddleRe.reserve (n);
    tables.twiddleIm.reserve (n);
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * pi / (double) length;
        const double stepRe = std::cos (angle);
        const double stepIm = std::sin (angle);
        double wRe = 1.0, wIm = 0.0;
        for (std::size_t k = 0; k < length / 2; ++k)
        {
            tables.twiddleRe.push_back (wRe);
            tables.twiddleIm.push_back (wIm);
            const double nextRe = wRe * stepRe - wIm * stepIm;
            const double nextIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
            wIm = nextIm;
        }
    }
    return tables;
}

// The butterflies of one block of a stage, on separate real and imaginary
// arrays. Where the compiler can, an AVX2 copy is chosen at run time; without
// fused multiply-add (nothing is contracted, even where an optimize attribute
// would reset the mode) every lane computes exactly what the plain loop
// computes.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3", "fp-contract=off")))
#endif
void butterflies (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                  const double* __restrict wRe, const double* __restrict wIm, std::size_t half)
{
    for (std::size_t k = 0; k < half; ++k)
    {
        const double tRe = wRe[k] * bRe[k] - wIm[k] * bIm[k];
        const double tIm = wRe[k] * bIm[k] + wIm[k] * bRe[k];
        bRe[k] = aRe[k] - tRe;
        bIm[k] = aIm[k] - tIm;
        aRe[k] = aRe[k] + tRe;
        aIm[k] = aIm[k] + tIm;
    }
}

// Two stages over one block of 4 h values: stage L = 2 h on both halves, then
// stage 2 L over the whole block, every butterfly the same arithmetic as in
// the stage by stage loop, with half the passes over memory.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3", "fp-contract=off")))
#endif
void butterflyPair (double* __restrict re0, double* __restrict re1, double* __restrict re2, double* __restrict re3,
                    double* __restrict im0, double* __restrict im1, double* __restrict im2, double* __restrict im3,
                    const double* __restrict w1Re, const double* __restrict w1Im, const double* __restrict w2Re,
                    const double* __restrict w2Im, std::size_t h)
{
    for (std::size_t k = 0; k < h; ++k)
    {
        double aRe = re0[k], aIm = im0[k], bRe = re1[k], bIm = im1[k];
        double cRe = re2[k], cIm = im2[k], dRe = re3[k], dIm = im3[k];

        double tRe = w1Re[k] * bRe - w1Im[k] * bIm;
        double tIm = w1Re[k] * bIm + w1Im[k] * bRe;
        bRe = aRe - tRe;
        bIm = aIm - tIm;
        aRe = aRe + tRe;
        aIm = aIm + tIm;

        tRe = w1Re[k] * dRe - w1Im[k] * dIm;
        tIm = w1Re[k] * dIm + w1Im[k] * dRe;
        dRe = cRe - tRe;
        dIm = cIm - tIm;
        cRe = cRe + tRe;
        cIm = cIm + tIm;

        tRe = w2Re[k] * cRe - w2Im[k] * cIm;
        tIm = w2Re[k] * cIm + w2Im[k] * cRe;
        re2[k] = aRe - tRe;
        im2[k] = aIm - tIm;
        re0[k] = aRe + tRe;
        im0[k] = aIm + tIm;

        tRe = w2Re[k + h] * dRe - w2Im[k + h] * dIm;
        tIm = w2Re[k + h] * dIm + w2Im[k + h] * dRe;
        re3[k] = bRe - tRe;
        im3[k] = bIm - tIm;
        re1[k] = bRe + tRe;
        im1[k] = bIm + tIm;
    }
}

// The permutation and stages 1 to 3 in one pass, block of 8 by block of 8 in
// registers; the arithmetic is that of the stages one by one, the imaginary
// parts of the permuted values being zero. n is a multiple of 8.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3", "fp-contract=off")))
#endif
void firstStages (const float* __restrict values, const std::uint32_t* __restrict reversed,
                  const double* __restrict twiddleRe, const double* __restrict twiddleIm, double* __restrict re,
                  double* __restrict im, std::size_t n)
{
    const double* w4Re = twiddleRe + 1;
    const double* w4Im = twiddleIm + 1;
    const double* w8Re = twiddleRe + 3;
    const double* w8Im = twiddleIm + 3;
    for (std::size_t start = 0; start < n; start += 8)
    {
        double xRe[8], xIm[8];
        for (std::size_t k = 0; k < 8; k += 2)
        {
            const double a = values[reversed[start + k]];
            const double b = values[reversed[start + k + 1]];
            xRe[k] = a + b;
            xRe[k + 1] = a - b;
            xIm[k] = 0.0;
            xIm[k + 1] = 0.0;
        }
        for (std::size_t block = 0; block < 8; block += 4)
            for (std::size_t k = 0; k < 2; ++k)
            {
                double& aRe = xRe[block + k];
                double& aIm = xIm[block + k];
                double& bRe = xRe[block + k + 2];
                double& bIm = xIm[block + k + 2];
                const double tRe = w4Re[k] * bRe - w4Im[k] * bIm;
                const double tIm = w4Re[k] * bIm + w4Im[k] * bRe;
                bRe = aRe - tRe;
                bIm = aIm - tIm;
                aRe = aRe + tRe;
                aIm = aIm + tIm;
            }
        for (std::size_t k = 0; k < 4; ++k)
        {
            const double tRe = w8Re[k] * xRe[k + 4] - w8Im[k] * xIm[k + 4];
            const double tIm = w8Re[k] * xIm[k + 4] + w8Im[k] * xRe[k + 4];
            re[start + k + 4] = xRe[k] - tRe;
            im[start + k + 4] = xIm[k] - tIm;
            re[start + k] = xRe[k] + tRe;
            im[start + k] = xIm[k] + tIm;
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__) && (defined(__clang__) || __GNUC__ >= 12)
// The same pass four blocks at a time, one block per lane. The slots of block
// b take the values at rev3(k) * n/8 + rev(b), so four blocks whose reversed
// numbers follow each other read four neighbouring values per slot; every
// lane does exactly the arithmetic of the pass above, and the results are
// turned back into rows to be stored. n is a multiple of 32.
typedef double Lanes __attribute__ ((vector_size (32)));
// The same for loads and stores at any double or float address.
typedef double UnalignedLanes __attribute__ ((vector_size (32), aligned (8), may_alias));
typedef float UnalignedFloatLanes __attribute__ ((vector_size (16), aligned (4), may_alias));

#if ! defined(__clang__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3", "fp-contract=off")))
#endif
void firstStagesByLanes (const float* __restrict values, const std::uint32_t* __restrict reversed,
                         const double* __restrict twiddleRe, const double* __restrict twiddleIm, double* __restrict re,
                         double* __restrict im, std::size_t n)
{
    const std::size_t eighth = n / 8;
    // rev3 (k) for the eight slots of a block.
    constexpr std::size_t part[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const Lanes zero = {0.0, 0.0, 0.0, 0.0};
    Lanes w4Re[2], w4Im[2], w8Re[4], w8Im[4];
    for (std::size_t k = 0; k < 2; ++k)
        for (int l = 0; l < 4; ++l)
        {
            w4Re[k][l] = twiddleRe[1 + k];
            w4Im[k][l] = twiddleIm[1 + k];
        }
    for (std::size_t k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l)
        {
            w8Re[k][l] = twiddleRe[3 + k];
            w8Im[k][l] = twiddleIm[3 + k];
        }

    for (std::size_t first = 0; first < eighth; first += 4)
    {
        Lanes xRe[8], xIm[8];
        for (std::size_t k = 0; k < 8; k += 2)
        {
            const auto fa = *(const UnalignedFloatLanes*) (values + part[k] * eighth + first);
            const auto fb = *(const UnalignedFloatLanes*) (values + part[k + 1] * eighth + first);
            const auto a = __builtin_convertvector (fa, Lanes);
            const auto b = __builtin_convertvector (fb, Lanes);
            xRe[k] = a + b;
            xRe[k + 1] = a - b;
            xIm[k] = zero;
            xIm[k + 1] = zero;
        }
        for (std::size_t block = 0; block < 8; block += 4)
            for (std::size_t k = 0; k < 2; ++k)
            {
                Lanes& aRe = xRe[block + k];
                Lanes& aIm = xIm[block + k];
                Lanes& bRe = xRe[block + k + 2];
                Lanes& bIm = xIm[block + k + 2];
                const Lanes tRe = w4Re[k] * bRe - w4Im[k] * bIm;
                const Lanes tIm = w4Re[k] * bIm + w4Im[k] * bRe;
                bRe = aRe - tRe;
                bIm = aIm - tIm;
                aRe = aRe + tRe;
                aIm = aIm + tIm;
            }
        Lanes yRe[8], yIm[8];
        for (std::size_t k = 0; k < 4; ++k)
        {
            const Lanes tRe = w8Re[k] * xRe[k + 4] - w8Im[k] * xIm[k + 4];
            const Lanes tIm = w8Re[k] * xIm[k + 4] + w8Im[k] * xRe[k + 4];
            yRe[k + 4] = xRe[k] - tRe;
            yIm[k + 4] = xIm[k] - tIm;
            yRe[k] = xRe[k] + tRe;
            yIm[k] = xIm[k] + tIm;
        }

        // Lane l is the block whose reversed number is first + l: row l of the
        // eight slots goes to that block.
        std::size_t rows[4];
        for (std::size_t l = 0; l < 4; ++l)
            rows[l] = 8 * (std::size_t) reversed[8 * (first + l)];
        for (std::size_t half = 0; half < 8; half += 4)
        {
            Lanes t0 = __builtin_shufflevector (yRe[half], yRe[half + 1], 0, 4, 2, 6);
            Lanes t1 = __builtin_shufflevector (yRe[half], yRe[half + 1], 1, 5, 3, 7);
            Lanes t2 = __builtin_shufflevector (yRe[half + 2], yRe[half + 3], 0, 4, 2, 6);
            Lanes t3 = __builtin_shufflevector (yRe[half + 2], yRe[half + 3], 1, 5, 3, 7);
            *(UnalignedLanes*) (re + rows[0] + half) = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
            *(UnalignedLanes*) (re + rows[1] + half) = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
            *(UnalignedLanes*) (re + rows[2] + half) = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
            *(UnalignedLanes*) (re + rows[3] + half) = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
            t0 = __builtin_shufflevector (yIm[half], yIm[half + 1], 0, 4, 2, 6);
            t1 = __builtin_shufflevector (yIm[half], yIm[half + 1], 1, 5, 3, 7);
            t2 = __builtin_shufflevector (yIm[half + 2], yIm[half + 3], 0, 4, 2, 6);
            t3 = __builtin_shufflevector (yIm[half + 2], yIm[half + 3], 1, 5, 3, 7);
            *(UnalignedLanes*) (im + rows[0] + half) = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
            *(UnalignedLanes*) (im + rows[1] + half) = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
            *(UnalignedLanes*) (im + rows[2] + half) = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
            *(UnalignedLanes*) (im + rows[3] + half) = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
        }
    }
}
#define SARNIK_FIRST_STAGES_BY_LANES 1
#endif

const FftTables& tablesFor (std::size_t n)
{
    thread_local std::map<std::size_t, std::unique_ptr<FftTables>> cache;
    auto& slot = cache[n];
    if (slot == nullptr)
        slot = std::make_unique<FftTables> (makeTables (n));
    return *slot;
}

// Values per block of the first stages: the block's doubles fill about
// 32 KiB, a first-level cache.
constexpr std::size_t cacheBlock = 2048;

/** The stages of lengths from ... to (powers of two, from at least 4) over
    the values [start, start + count); count is a multiple of to. Two stages
    go together wherever both fit. */
void stages (const FftTables& tables, double* re, double* im, std::size_t start, std::size_t count, std::size_t from,
             std::size_t to)
{
    const auto end = start + count;
    for (std::size_t length = from; length <= to; length <<= 1)
    {
        const auto half = length / 2;
        // Stage L uses table entries [L/2 - 1, L - 1).
        const double* wRe = tables.twiddleRe.data() + half - 1;
        const double* wIm = tables.twiddleIm.data() + half - 1;
        if (half >= 8 && 2 * length <= to)
        {
            const double* w2Re = tables.twiddleRe.data() + length - 1;
            const double* w2Im = tables.twiddleIm.data() + length - 1;
            for (std::size_t first = start; first < end; first += 2 * length)
            {
                double* r = re + first;
                double* i = im + first;
                butterflyPair (r, r + half, r + 2 * half, r + 3 * half, i, i + half, i + 2 * half, i + 3 * half, wRe,
                               wIm, w2Re, w2Im, half);
            }
            length <<= 1;
            continue;
        }
        if (half < 4)
        {
            // Short blocks: the same arithmetic, without a call per block.
            for (std::size_t first = start; first < end; first += length)
                for (std::size_t k = 0; k < half; ++k)
                {
                    double& aRe = re[first + k];
                    double& aIm = im[first + k];
                    double& bRe = re[first + k + half];
                    double& bIm = im[first + k + half];
                    const double tRe = wRe[k] * bRe - wIm[k] * bIm;
                    const double tIm = wRe[k] * bIm + wIm[k] * bRe;
                    bRe = aRe - tRe;
                    bIm = aIm - tIm;
                    aRe = aRe + tRe;
                    aIm = aIm + tIm;
                }
        }
        else
        {
            for (std::size_t first = start; first < end; first += length)
                butterflies (re + first, im + first, re + first + half, im + first + half, wRe, wIm, half);
        }
    }
}
} // namespace

void realSpectrum (const float* values, std::size_t n, std::vector<std::complex<float>>& bins)
{
    if (n < 2 || (n & (n - 1)) != 0)
    {
        bins.clear();
        return;
    }

    const auto& tables = tablesFor (n);
    thread_local std::vector<double> re, im;
    re.resize (n);
    im.resize (n);
    const auto* reversed = tables.reversed.data();

    if (n < 8)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            re[i] = values[reversed[i]];
            im[i] = 0.0;
        }
        // Stage 1 multiplies by the twiddle 1 + 0i; with imaginary parts that
        // are all zero its products are exactly the inputs, so it is sums.
        for (std::size_t start = 0; start < n; start += 2)
        {
            const double a = re[start];
            const double b = re[start + 1];
            re[start] = a + b;
            re[start + 1] = a - b;
        }
        stages (tables, re.data(), im.data(), 0, n, 4, n);
    }
#if defined(SARNIK_FIRST_STAGES_BY_LANES)
    else if (n >= 32 && n <= cacheBlock)
    {
        firstStagesByLanes (values, reversed, tables.twiddleRe.data(), tables.twiddleIm.data(), re.data(), im.data(),
                            n);
        stages (tables, re.data(), im.data(), 0, n, 16, n);
    }
#endif
    else
    {
        // The stages up to the block length stay within blocks, so each block
        // is taken through all of them while it sits in the nearest cache;
        // only the longer stages pass over the whole array.
        const auto block = std::min (n, cacheBlock);
        for (std::size_t start = 0; start < n; start += block)
        {
            firstStages (values, reversed + start, tables.twiddleRe.data(), tables.twiddleIm.data(), re.data() + start,
                         im.data() + start, block);
            stages (tables, re.data(), im.data(), start, block, 16, block);
        }
        stages (tables, re.data(), im.data(), 0, n, 2 * block, n);
    }

    bins.resize (n / 2 + 1);
    for (std::size_t j = 0; j <= n / 2; ++j)
        bins[j] = {(float) re[j], (float) im[j]};
}

std::vector<std::complex<float>> realSpectrum (const float* values, std::size_t n)
{
    std::vector<std::complex<float>> bins;
    realSpectrum (values, n, bins);
    return bins;
}

} // namespace sarnik

/*
 * Computes the spectrum of real samples with an iterative radix-2 Fourier transform in double
 * precision, returned as floats. Samples are first put into bit-reversed order, then stages of
 * doubling block length combine them in place. From 8 samples on, the first three stages share one
 * pass and later stages run in pairs where they can, to go over memory less often. The tables for
 * each size and the work buffers belong to the calling thread, so threads need no lock.
 */
#include "Core/Analysis/RealFourier.h"

#include <cmath>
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

// Needs a power of two. The stages have 1, 2, 4 and so on up to n / 2 factors, n - 1 in all,
// stored one after another.
FftTables makeTables (std::size_t n)
{
    FftTables tables;
    tables.reversed.resize (n);
    for (std::size_t i = 0; i < n; ++i)
        tables.reversed[i] = (std::uint32_t) i;
    // j counts along with i but carries from the top bit downwards, so it is i with its bits
    // reversed. For n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Swapping only when i is below j exchanges each pair once; a second swap would undo the
        // first.
        if (i < j)
            std::swap (tables.reversed[i], tables.reversed[j]);
    }

    tables.twiddleRe.reserve (n);
    tables.twiddleIm.reserve (n);
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        // The negative angle makes this the forward transform. Each factor is the previous one
        // turned by the same step, starting from exactly 1.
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
// fused multiply-add (ISO C++ mode contracts nothing) every lane computes
// exactly what the plain loop computes.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3")))
#endif
void butterflies (double* __restrict aRe, double* __restrict aIm, double* __restrict bRe, double* __restrict bIm,
                  const double* __restrict wRe, const double* __restrict wIm, std::size_t half)
{
    for (std::size_t k = 0; k < half; ++k)
    {
        // t is the lower value times its factor; the pair then becomes a + t and a - t.
        const double tRe = wRe[k] * bRe[k] - wIm[k] * bIm[k];
        const double tIm = wRe[k] * bIm[k] + wIm[k] * bRe[k];
        // The lower value is written first because it still needs the old a, which the next two
        // lines overwrite.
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
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3")))
#endif
void butterflyPair (double* __restrict re0, double* __restrict re1, double* __restrict re2, double* __restrict re3,
                    double* __restrict im0, double* __restrict im1, double* __restrict im2, double* __restrict im3,
                    const double* __restrict w1Re, const double* __restrict w1Im, const double* __restrict w2Re,
                    const double* __restrict w2Im, std::size_t h)
{
    for (std::size_t k = 0; k < h; ++k)
    {
        // All four values are loaded before anything is stored, so the two stages can work in
        // place.
        double aRe = re0[k], aIm = im0[k], bRe = re1[k], bIm = im1[k];
        double cRe = re2[k], cIm = im2[k], dRe = re3[k], dIm = im3[k];

        // The first stage pairs quarter 0 with 1, and below that quarter 2 with 3, both with the
        // same factors.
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

        // The second stage pairs quarter 0 with 2 here, and quarter 1 with 3 below. Its factor run
        // is twice as long, so the latter pair takes its factors from h places further on.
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
__attribute__ ((target_clones ("avx2", "default"), optimize ("O3")))
#endif
void firstStages (const float* __restrict values, const std::uint32_t* __restrict reversed,
                  const double* __restrict twiddleRe, const double* __restrict twiddleIm, double* __restrict re,
                  double* __restrict im, std::size_t n)
{
    // Stage 4 begins at table entry 4 / 2 - 1 = 1 and stage 8 at 8 / 2 - 1 = 3.
    const double* w4Re = twiddleRe + 1;
    const double* w4Im = twiddleIm + 1;
    const double* w8Re = twiddleRe + 3;
    const double* w8Im = twiddleIm + 3;
    for (std::size_t start = 0; start < n; start += 8)
    {
        double xRe[8], xIm[8];
        for (std::size_t k = 0; k < 8; k += 2)
        {
            // Stage 1 needs no multiplication, as its only factor is 1. The samples are widened to
            // double here, before any sum.
            const double a = values[reversed[start + k]];
            const double b = values[reversed[start + k + 1]];
            xRe[k] = a + b;
            xRe[k + 1] = a - b;
            xIm[k] = 0.0;
            xIm[k + 1] = 0.0;
        }
        // Stage 2 works on the two groups of four inside the block, at 0 and at 4.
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
        // Stage 3 joins the two groups and is the first to write to the output arrays.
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

// Tables are built on a thread's first request for a size and kept until that thread ends, so the
// reference stays usable while other sizes are added.
const FftTables& tablesFor (std::size_t n)
{
    thread_local std::map<std::size_t, std::unique_ptr<FftTables>> cache;
    auto& slot = cache[n];
    if (slot == nullptr)
        slot = std::make_unique<FftTables> (makeTables (n));
    return *slot;
}
} // namespace

void realSpectrum (const float* values, std::size_t n, std::vector<std::complex<float>>& bins)
{
    // A power of two shares no bit with the number below it, whereas 12 & 11 is 8. Sizes that fail
    // give empty bins, and the samples are not read.
    if (n < 2 || (n & (n - 1)) != 0)
    {
        bins.clear();
        return;
    }

    const auto& tables = tablesFor (n);
    // The buffers keep old values between calls. That does no harm, because both branches below
    // write all n slots before a later stage reads them.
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
    }
    else
    {
        firstStages (values, reversed, tables.twiddleRe.data(), tables.twiddleIm.data(), re.data(), im.data(), n);
    }

    // Entry 0 belongs to stage 1, which is already done in both branches, so the loop starts at
    // the factors of length 4.
    std::size_t tableStart = 1;
    for (std::size_t length = 4; length <= n; length <<= 1)
    {
        const auto half = length / 2;
        const double* wRe = tables.twiddleRe.data() + tableStart;
        const double* wIm = tables.twiddleIm.data() + tableStart;
        // Must advance before the skip below, or the stages after it would read the wrong factors.
        tableStart += half;
        if (length <= 8 && n >= 8)
            continue; // done in the first pass
        // A pair needs a following stage within n. For n = 32, lengths 16 and 32 run together; for
        // n = 16, length 16 is the last stage and runs alone.
        if (half >= 8 && 2 * length <= n)
        {
            const double* w2Re = tables.twiddleRe.data() + tableStart;
            const double* w2Im = tables.twiddleIm.data() + tableStart;
            for (std::size_t start = 0; start < n; start += 2 * length)
            {
                double* r = re.data() + start;
                double* i = im.data() + start;
                butterflyPair (r, r + half, r + 2 * half, r + 3 * half, i, i + half, i + 2 * half, i + 3 * half, wRe, wIm,
                               w2Re, w2Im, half);
            }
            // Steps over the second stage's factors, of which there are as many as the first
            // stage's block length. Doubling length here, and again in the loop header, moves past
            // both stages.
            tableStart += length;
            length <<= 1;
            continue;
        }
        if (half < 4)
        {
            // Short blocks: the same arithmetic, without a call per block.
            for (std::size_t start = 0; start < n; start += length)
                for (std::size_t k = 0; k < half; ++k)
                {
                    double& aRe = re[start + k];
                    double& aIm = im[start + k];
                    double& bRe = re[start + k + half];
                    double& bIm = im[start + k + half];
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
            for (std::size_t start = 0; start < n; start += length)
                butterflies (re.data() + start, im.data() + start, re.data() + start + half, im.data() + start + half,
                             wRe, wIm, half);
        }
    }

    // For real input the upper half mirrors the lower one as complex conjugates, so n / 2 + 1 bins
    // hold everything; 8 samples give 5. The values are not scaled, and bin 0 is the plain sum of
    // the samples.
    bins.resize (n / 2 + 1);
    for (std::size_t j = 0; j <= n / 2; ++j)
        bins[j] = {(float) re[j], (float) im[j]};
}

// Allocates a new vector on each call; the overload above can reuse the caller's.
std::vector<std::complex<float>> realSpectrum (const float* values, std::size_t n)
{
    std::vector<std::complex<float>> bins;
    realSpectrum (values, n, bins);
    return bins;
}

} // namespace sarnik

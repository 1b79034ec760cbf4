#include "Core/Analysis/RealFourier.h"

#include <cmath>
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
    std::vector<std::size_t> swaps;           // pairs (i, j) with i < j of the bit-reversal permutation
    std::vector<double> twiddleRe, twiddleIm; // stage L uses entries [L/2 - 1, L - 1)
};

FftTables makeTables (std::size_t n)
{
    FftTables tables;
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
        {
            tables.swaps.push_back (i);
            tables.swaps.push_back (j);
        }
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
        const double tRe = wRe[k] * bRe[k] - wIm[k] * bIm[k];
        const double tIm = wRe[k] * bIm[k] + wIm[k] * bRe[k];
        bRe[k] = aRe[k] - tRe;
        bIm[k] = aIm[k] - tIm;
        aRe[k] = aRe[k] + tRe;
        aIm[k] = aIm[k] + tIm;
    }
}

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
    if (n < 2 || (n & (n - 1)) != 0)
    {
        bins.clear();
        return;
    }

    const auto& tables = tablesFor (n);
    thread_local std::vector<double> re, im;
    re.assign (values, values + n);
    im.assign (n, 0.0);

    for (std::size_t s = 0; s < tables.swaps.size(); s += 2)
    {
        std::swap (re[tables.swaps[s]], re[tables.swaps[s + 1]]);
    }

    // Stage 1 multiplies by the twiddle 1 + 0i; with imaginary parts that are
    // all zero its products are exactly the inputs, so it is written as sums.
    for (std::size_t start = 0; start < n; start += 2)
    {
        const double a = re[start];
        const double b = re[start + 1];
        re[start] = a + b;
        re[start + 1] = a - b;
    }

    std::size_t tableStart = 1;
    for (std::size_t length = 4; length <= n; length <<= 1)
    {
        const auto half = length / 2;
        const double* wRe = tables.twiddleRe.data() + tableStart;
        const double* wIm = tables.twiddleIm.data() + tableStart;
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
        tableStart += half;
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

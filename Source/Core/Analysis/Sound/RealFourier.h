#pragma once

// The spectrum of a frame of real values, shared by the sound features and the
// key from sound: an iterative radix-2 decimation-in-time FFT in double
// precision, unnormalised. Each stage's twiddles come from multiplying by
// exp(-2 pi i / L) butterfly after butterfly; they are the same for every block
// of a stage and are kept per size and thread, so repeated frames of one size
// cost no trigonometry.

#include <complex>
#include <cstddef>
#include <vector>

namespace sarnik
{

/** Bins 0 to n/2 of the discrete Fourier transform of the n values, as float
    pairs; empty when n < 2 or n is not a power of two. */
std::vector<std::complex<float>> realSpectrum (const float* values, std::size_t n);

/** The same into a caller's vector (resized to n/2 + 1, or emptied). */
void realSpectrum (const float* values, std::size_t n, std::vector<std::complex<float>>& bins);

} // namespace sarnik

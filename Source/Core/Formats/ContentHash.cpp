/*
 * Computes SHA-256 over one block of memory and returns the digest as hex text. digestOf carries
 * the whole run: it starts from initialHash, gives the full 64-byte blocks to a block function,
 * builds the padded tail on the stack, sends that through the same function and prints the eight
 * state words. Where the build has the SHA instructions there are two interchangeable block
 * functions, and fastestCompress picks one at run time by asking the processor. The array of eight
 * words is all that passes from one call of a block function to the next.
 */
#include "Core/Formats/ContentHash.h"

#include <array>
#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define SARNIK_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace sarnik
{

namespace
{
// Entry i belongs to round i, so the order is fixed. The instruction path loads four at a time,
// from index group * 4.
constexpr std::array<std::uint32_t, 64> roundConstants {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> initialHash {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must lie between 1 and 31: with 0 the left shift would be by the full 32 bits, which is
// undefined.
constexpr std::uint32_t rotateRight (std::uint32_t x, int n) noexcept
{
    return (x >> n) | (x << (32 - n));
}

void compress (std::array<std::uint32_t, 8>& hash, const std::uint8_t* block) noexcept
{
    std::uint32_t w[64];
    // The words are joined byte by byte, highest first, so neither the host's byte order nor the
    // alignment of block matters: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t) block[i * 4] << 24 | (std::uint32_t) block[i * 4 + 1] << 16 |
               (std::uint32_t) block[i * 4 + 2] << 8 | (std::uint32_t) block[i * 4 + 3];

    // Each word needs four earlier ones, so the loop must run upward: w[16] comes from w[0], w[1],
    // w[9] and w[14].
    for (int i = 16; i < 64; ++i)
    {
        const auto s0 = rotateRight (w[i - 15], 7) ^ rotateRight (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const auto s1 = rotateRight (w[i - 2], 17) ^ rotateRight (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    auto a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    auto e = hash[4], f = hash[5], g = hash[6], h = hash[7];

    for (int i = 0; i < 64; ++i)
    {
        const auto sum1 = rotateRight (e, 6) ^ rotateRight (e, 11) ^ rotateRight (e, 25);
        const auto choice = (e & f) ^ (~e & g);
        const auto t1 = h + sum1 + choice + roundConstants[(std::size_t) i] + w[i];
        const auto sum0 = rotateRight (a, 2) ^ rotateRight (a, 13) ^ rotateRight (a, 22);
        const auto majority = (a & b) ^ (a & c) ^ (b & c);
        const auto t2 = sum0 + majority;

        // Moved from h down to a, so that each value is read before it is overwritten: e takes the
        // old d before d takes c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }

    // Adding to the state from before the block chains the blocks together; the sums wrap at 32
    // bits.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}
void compressPortably (std::array<std::uint32_t, 8>& hash, const std::uint8_t* blocks, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        compress (hash, blocks + i * 64);
}

#if SARNIK_SHA_INSTRUCTIONS
/** The same rounds with the processor's SHA extensions, some ten times faster: the
    checksum of every imported file is taken on the scan thread. */
[[gnu::target ("sha,sse4.1")]] void compressWithShaInstructions (std::array<std::uint32_t, 8>& hash,
                                                                 const std::uint8_t* blocks,
                                                                 std::size_t count) noexcept
{
    // Reverses the bytes within each 32-bit lane, as the load is little-endian and the message
    // words are big-endian.
    const __m128i byteOrder = _mm_set_epi64x (0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

    // The instructions keep the state as ABEF and CDGH.
    __m128i low = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (&hash[0])), 0xB1);
    // Named from the lowest lane up, low now holds b a d c and high holds h g f e; the two joins
    // below make f e b a and h g d c of them.
    __m128i high = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (&hash[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8 (low, high, 8);
    __m128i cdgh = _mm_blend_epi16 (high, low, 0xF0);

    for (std::size_t block = 0; block < count; ++block)
    {
        const auto* bytes = blocks + block * 64;
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i words[4];

#pragma GCC unroll 16
        for (int group = 0; group < 16; ++group)
        {
            // words is a ring of four vectors with four schedule words each, so group 5 uses
            // words[1] again. From group 4 on, its content was prepared by earlier groups.
            auto& current = words[group % 4];
            if (group < 4)
                current = _mm_shuffle_epi8 (
                    _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes + group * 16)), byteOrder);

            __m128i message = _mm_add_epi32 (
                current, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (&roundConstants[(std::size_t) group * 4])));
            // Two rounds, fed by the lower two lanes of message. The old ABEF is the new CDGH
            // afterwards, so the variables swap roles here and the second pair of rounds below
            // swaps them back.
            cdgh = _mm_sha256rnds2_epu32 (cdgh, abef, message);
            // Groups 3 to 14 finish the words of groups 4 to 15. This must come before the msg1
            // step below, which overwrites the previous vector that is still read here.
            if (group >= 3 && group <= 14)
            {
                auto& next = words[(group + 1) % 4];
                next = _mm_add_epi32 (next, _mm_alignr_epi8 (current, words[(group + 3) % 4], 4));
                next = _mm_sha256msg2_epu32 (next, current);
            }
            message = _mm_shuffle_epi32 (message, 0x0E);
            abef = _mm_sha256rnds2_epu32 (abef, cdgh, message);
            if (group >= 1 && group <= 12)
            {
                auto& previous = words[(group + 3) % 4];
                previous = _mm_sha256msg1_epu32 (previous, current);
            }
        }

        abef = _mm_add_epi32 (abef, abefBefore);
        cdgh = _mm_add_epi32 (cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32 (abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32 (cdgh, 0xB1);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (&hash[0]), _mm_blend_epi16 (feba, dchg, 0xF0));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (&hash[4]), _mm_alignr_epi8 (dchg, feba, 8));
}

bool hasShaInstructions() noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid (1, &a, &b, &c, &d) == 0)
        return false;
    // Both flags are kept before the second query, which overwrites c.
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (__get_cpuid_count (7, 0, &a, &b, &c, &d) == 0)
        return false;
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
}
#endif

using CompressBlocks = void (*) (std::array<std::uint32_t, 8>&, const std::uint8_t*, std::size_t) noexcept;

CompressBlocks fastestCompress() noexcept
{
#if SARNIK_SHA_INSTRUCTIONS
    // The processor is asked on the first call only; initialising a local static is thread-safe.
    static const CompressBlocks chosen = hasShaInstructions() ? compressWithShaInstructions : compressPortably;
    return chosen;
#else
    return compressPortably;
#endif
}

std::string digestOf (const void* data, std::size_t size, CompressBlocks compressBlocks)
{
    auto hash = initialHash;
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    const auto wholeBlocks = size / 64;
    if (wholeBlocks > 0)
        compressBlocks (hash, bytes, wholeBlocks);

    // The tail, the 0x80 marker and the bit length fill one block when at most
    // 55 bytes remain, otherwise two.
    const auto remaining = size % 64;
    // The zeros are part of the padding between the marker and the length.
    std::uint8_t tail[128] = {};
    if (remaining > 0)
        std::memcpy (tail, bytes + wholeBlocks * 64, remaining);
    tail[remaining] = 0x80;

    const std::size_t tailSize = remaining <= 55 ? 64 : 128;
    const auto bitLength = (std::uint64_t) size * 8;
    // Stores the length big-endian in the last eight bytes: for 3 input bytes it is 24 bits, so
    // tail[63] is 0x18 and the seven before it are 0.
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - (std::size_t) i] = (std::uint8_t) (bitLength >> (8 * i));

    compressBlocks (hash, tail, tailSize / 64);

    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve (64);
    for (const auto word : hash)
        for (int shift = 28; shift >= 0; shift -= 4)
            text.push_back (hexDigits[(word >> shift) & 0xf]);

    return text;
}
} // namespace

std::string sha256Hex (const void* data, std::size_t size)
{
    return digestOf (data, size, fastestCompress());
}

std::string sha256HexPortable (const void* data, std::size_t size)
{
    return digestOf (data, size, compressPortably);
}

std::string sha256Hex (std::string_view bytes)
{
    return sha256Hex (bytes.data(), bytes.size());
}

} // namespace sarnik

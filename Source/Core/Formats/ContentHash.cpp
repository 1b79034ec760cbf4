#include "Core/Formats/ContentHash.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace sarnik
{

namespace
{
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

constexpr std::uint32_t rotateRight (std::uint32_t x, int n) noexcept
{
    return (x >> n) | (x << (32 - n));
}

void compress (std::array<std::uint32_t, 8>& hash, const std::uint8_t* block) noexcept
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t) block[i * 4] << 24 | (std::uint32_t) block[i * 4 + 1] << 16 |
               (std::uint32_t) block[i * 4 + 2] << 8 | (std::uint32_t) block[i * 4 + 3];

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

        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }

    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}
} // namespace

std::string sha256Hex (const void* data, std::size_t size)
{
    auto hash = initialHash;
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    const auto wholeBlocks = size / 64;
    for (std::size_t i = 0; i < wholeBlocks; ++i)
        compress (hash, bytes + i * 64);

    // The tail, the 0x80 marker and the bit length fill one block when at most
    // 55 bytes remain, otherwise two.
    const auto remaining = size % 64;
    std::uint8_t tail[128] = {};
    if (remaining > 0)
        std::memcpy (tail, bytes + wholeBlocks * 64, remaining);
    tail[remaining] = 0x80;

    const std::size_t tailSize = remaining <= 55 ? 64 : 128;
    const auto bitLength = (std::uint64_t) size * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - (std::size_t) i] = (std::uint8_t) (bitLength >> (8 * i));

    compress (hash, tail);
    if (tailSize == 128)
        compress (hash, tail + 64);

    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve (64);
    for (const auto word : hash)
        for (int shift = 28; shift >= 0; shift -= 4)
            text.push_back (hexDigits[(word >> shift) & 0xf]);

    return text;
}

std::string sha256Hex (std::string_view bytes)
{
    return sha256Hex (bytes.data(), bytes.size());
}

} // namespace sarnik

/*
 * Unpacks size-prefixed text in one pass: it checks the decimal count, checks that the number of
 * characters fits it, then sets the output bit by bit through a reverse alphabet table.
 */
#include "Core/Formats/SizedBase64.h"

#include <array>

namespace sarnik
{
namespace
{
std::array<int, 256> alphabetIndex()
{
    std::array<int, 256> index{};
    // -1 marks characters outside the alphabet.
    index.fill (-1);
    const std::string_view alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        index[(unsigned char)alphabet[i]] = (int)i;
    return index;
}
} // namespace

bool SizedBase64Decoder::decode (std::string_view text, std::vector<std::uint8_t>& out)
{
    static const auto index = alphabetIndex();
    const auto dot = text.find ('.');
    // At most ten digits, so the count below cannot overflow 64 bits.
    if (dot == std::string_view::npos || dot < 1 || dot > 10)
        return false;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < dot; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        count = count * 10 + (std::uint64_t) (text[i] - '0');
    }
    if (count < 1 || count > 33554432)
        return false;
    const auto characters = text.substr (dot + 1);
    if (characters.size() != (8 * count + 5) / 6)
        return false;

    // Zeroed first because the loop only sets bits. "1.A." has the values 1 and 0, which give the
    // single byte 1.
    out.assign ((std::size_t)count, 0);
    std::uint64_t bit = 0;
    const auto bits = 8 * count;
    for (const char c : characters)
    {
        const int value = index[(unsigned char)c];
        if (value < 0)
            return false;
        for (int k = 0; k < 6; ++k, ++bit)
        {
            if (((value >> k) & 1) == 0)
                continue;
            // Padding bits in the last character must be zero.
            if (bit >= bits)
                return false;
            out[(std::size_t) (bit / 8)] |= (std::uint8_t) (1u << (bit % 8));
        }
    }
    return true;
}

} // namespace sarnik

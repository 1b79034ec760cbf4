#include "Core/Readers/Common/BeatNumberText.h"

#include "Core/Formats/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace sarnik
{

std::string beatNumberText (double value)
{
    // Below a million beats a multiple of 1/256 has at most 7 + 8 significant
    // digits, which a double holds exactly: that decimal form is the shortest.
    const auto scaled = value * 256.0;
    if (! (std::fabs (value) < 1000000.0) || scaled != std::floor (scaled))
        return formatAttributeNumber (value);
    auto count = (std::int64_t) scaled;
    if (count == 0)
        return "0";
    char buffer[32];
    char* end = buffer;
    if (count < 0)
    {
        *end++ = '-';
        count = -count;
    }
    end = std::to_chars (end, buffer + sizeof buffer, count / 256).ptr;
    if (auto fraction = (count % 256) * 390625; fraction != 0)
    {
        // 10^8 / 256 = 390625: the fraction in eight decimal digits, trailing zeros dropped.
        char digits[8];
        for (int i = 7; i >= 0; --i, fraction /= 10)
            digits[i] = (char) ('0' + fraction % 10);
        int last = 7;
        while (digits[last] == '0')
            --last;
        *end++ = '.';
        for (int i = 0; i <= last; ++i)
            *end++ = digits[i];
    }
    return std::string (buffer, end);
}

} // namespace sarnik

#include "Core/Readers/Common/BeatNumberText.h"

#include "Core/Formats/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sarnik
{
namespace
{
/** ".5", ".00390625" and the rest: the 256 fractions of a beat, written once. */
struct FractionTexts
{
    FractionTexts()
    {
        for (int n = 1; n < 256; ++n)
        {
            // 10^8 / 256 = 390625: the fraction in eight decimal digits, trailing zeros dropped.
            char digits[8];
            auto fraction = n * 390625;
            for (int i = 7; i >= 0; --i, fraction /= 10)
                digits[i] = (char) ('0' + fraction % 10);
            int last = 7;
            while (digits[last] == '0')
                --last;
            texts[n] = "." + std::string (digits, (std::size_t) last + 1);
        }
    }

    std::string texts[256];
};

const FractionTexts& fractionTexts()
{
    static const FractionTexts made;
    return made;
}
} // namespace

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
    const auto& fraction = fractionTexts().texts[count % 256];
    std::memcpy (end, fraction.data(), fraction.size());
    end += fraction.size();
    return std::string (buffer, end);
}

} // namespace sarnik

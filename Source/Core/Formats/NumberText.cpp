#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace sarnik
{

namespace
{
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isSpecialText (std::string_view text) noexcept
{
    return text == "INF" || text == "-INF" || text == "NaN";
}

// std::from_chars reports underflow and overflow alike as out of range and
// leaves the value alone. Both happen only far from 1, so the decimal exponent
// of the leading non-zero digit tells them apart. The text is already known to
// be in the grammar and not zero.
bool magnitudeBelowOne (std::string_view text) noexcept
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    std::int64_t leadExponent = 0;
    bool found = false;
    std::int64_t integerDigits = 0;

    for (; i < text.size() && isDigit (text[i]); ++i)
    {
        if (! found && text[i] != '0')
            found = true;
        if (found)
            ++integerDigits;
    }

    if (found)
        leadExponent = integerDigits - 1;

    if (i < text.size() && text[i] == '.')
    {
        ++i;
        std::int64_t zeros = 0;
        for (; i < text.size() && isDigit (text[i]); ++i)
        {
            if (! found)
            {
                if (text[i] == '0')
                    ++zeros;
                else
                {
                    found = true;
                    leadExponent = -(zeros + 1);
                }
            }
        }
    }

    if (! found)
        return false;

    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';

        // Saturate: anything this far out is out of range whatever the mantissa says.
        constexpr std::int64_t cap = 1000000000000LL;
        for (; i < text.size() && isDigit (text[i]); ++i)
            if (exponent < cap)
                exponent = exponent * 10 + (text[i] - '0');

        if (negative)
            exponent = -exponent;
    }

    return leadExponent + exponent < 0;
}

/** Significant digits without point, at most 17 of them. */
struct Digits
{
    std::array<char, 24> text {};
    std::size_t size = 0;

    std::string_view view() const noexcept { return { text.data(), size }; }
};

// The shortest correctly rounded significand that reads back to the magnitude a
// (finite, above zero): digits D without point and the decimal exponent E of
// the first digit. The digits are those of printf's "%.*e" at the first
// precision that reads back, found with the locale-free std::to_chars.
bool shortestDigits (double a, Digits& digits, int& exponent)
{
    std::array<char, 64> buffer {};
    const auto first = buffer.data();
    const auto last = buffer.data() + buffer.size();

    // No precision below the shortest round-trip length can read back, so the
    // search may start there; it usually ends there too.
    auto shortest = std::to_chars (first, last, a, std::chars_format::scientific);
    if (shortest.ec != std::errc())
        return false;

    int startDigits = 0;
    for (auto p = first; p != shortest.ptr && *p != 'e'; ++p)
        if (isDigit (*p))
            ++startDigits;

    // Unless the significand is a power of two, the values that read back to a lie
    // evenly about it: the nearest text of the shortest length, which is the rounded
    // one, is then among them and is the shortest text itself. Only a power of two,
    // whose lower neighbour is nearer, needs the search.
    const bool evenNeighbours = (std::bit_cast<std::uint64_t> (a) & ((std::uint64_t (1) << 52) - 1)) != 0;

    for (int precision = std::max (startDigits, 1); precision <= 17; ++precision)
    {
        const auto written = evenNeighbours ? shortest
                                            : std::to_chars (first, last, a, std::chars_format::scientific, precision - 1);
        if (written.ec != std::errc())
            return false;

        if (! evenNeighbours)
        {
            double back = 0.0;
            const auto read = std::from_chars (first, written.ptr, back);
            if (read.ec != std::errc() || read.ptr != written.ptr || back != a)
                continue;
        }

        digits.size = 0;
        auto p = first;
        for (; p != written.ptr && *p != 'e'; ++p)
            if (isDigit (*p) && digits.size < digits.text.size())
                digits.text[digits.size++] = *p;

        if (p == written.ptr)
            return false;

        ++p;
        bool negative = false;
        if (p != written.ptr && (*p == '+' || *p == '-'))
            negative = *p++ == '-';

        int e = 0;
        for (; p != written.ptr && isDigit (*p); ++p)
            e = e * 10 + (*p - '0');

        exponent = negative ? -e : e;
        return digits.size > 0;
    }

    return false;
}

void appendPlainLayout (std::string& text, std::string_view digits, int exponent)
{
    const auto n = (int) digits.size();
    // Room for the whole text at once: a text past the short-string size would grow twice.
    const auto length = exponent >= n - 1 ? exponent + 1 : exponent < 0 ? n + 1 - exponent : n + 1;
    text.reserve (text.size() + (std::size_t) length);

    if (exponent >= n - 1)
    {
        text += digits;
        text.append ((std::size_t) (exponent - n + 1), '0');
    }
    else if (exponent < 0)
    {
        text += "0.";
        text.append ((std::size_t) (-exponent - 1), '0');
        text += digits;
    }
    else
    {
        text += digits.substr (0, (std::size_t) exponent + 1);
        text += '.';
        text += digits.substr ((std::size_t) exponent + 1);
    }
}

void appendExponentLayout (std::string& text, std::string_view digits, int exponent)
{
    text += digits[0];
    if (digits.size() >= 2)
    {
        text += '.';
        text += digits.substr (1);
    }

    text += 'e';
    if (exponent >= 0)
        text += '+';
    std::array<char, 16> buffer {};
    const auto end = std::to_chars (buffer.data(), buffer.data() + buffer.size(), exponent).ptr;
    text.append (buffer.data(), end);
}

// Shared by every writer: mode 0 exponent allowed, 1 exponent refused, 2 always plain.
// Appends to text, which is left alone when there is no text for the value.
bool appendNumber (std::string& text, double value, int mode)
{
    if (! std::isfinite (value))
        return false;

    if (value == 0.0)
    {
        text += '0';
        return true;
    }

    // Most numbers in one step: from 10^-5 to below 10^15 the text is plain in every
    // mode, and unless the significand is a power of two (see shortestDigits) the
    // shortest fixed text of to_chars is the same digits with the point in place.
    // Below 2^53 a whole number is exact, so no digits of the fixed form are made up.
    const double magnitude = std::fabs (value);
    if (magnitude >= 1e-5 && magnitude < 1e15 && (std::bit_cast<std::uint64_t> (value) & ((std::uint64_t (1) << 52) - 1)) != 0)
    {
        std::array<char, 48> buffer {};
        const auto written = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
        if (written.ec == std::errc())
        {
            text.append (buffer.data(), written.ptr);
            return true;
        }
    }

    Digits digits;
    int exponent = 0;
    if (! shortestDigits (magnitude, digits, exponent))
        return false;

    const bool plain = mode == 2 || (exponent >= -6 && exponent <= 20);
    if (! plain && mode != 0)
        return false;

    if (value < 0.0)
        text += '-';
    if (plain)
        appendPlainLayout (text, digits.view(), exponent);
    else
        appendExponentLayout (text, digits.view(), exponent);
    return true;
}

std::optional<std::string> formatNumber (double value, int mode)
{
    std::string text;
    if (! appendNumber (text, value, mode))
        return std::nullopt;
    return text;
}
} // namespace

bool isNumberText (std::string_view text) noexcept
{
    if (isSpecialText (text))
        return true;

    std::size_t i = 0;
    const auto size = text.size();

    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;

    std::size_t mantissaDigits = 0;
    for (; i < size && isDigit (text[i]); ++i)
        ++mantissaDigits;

    if (i < size && text[i] == '.')
    {
        ++i;
        for (; i < size && isDigit (text[i]); ++i)
            ++mantissaDigits;
    }

    if (mantissaDigits == 0)
        return false;

    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;

        std::size_t exponentDigits = 0;
        for (; i < size && isDigit (text[i]); ++i)
            ++exponentDigits;

        if (exponentDigits == 0)
            return false;
    }

    return i == size;
}

namespace
{
/** A plain decimal ("-12.375") of at most 15 digits as its digits read as one
    integer and the number of them after the point; none for any other form. */
struct PlainDecimal
{
    std::uint64_t mantissa = 0;
    int fractionDigits = 0;
    bool negative = false;
};

std::optional<PlainDecimal> plainDecimalParts (std::string_view text) noexcept
{
    PlainDecimal parts;
    std::size_t i = 0;
    parts.negative = ! text.empty() && text.front() == '-';
    if (parts.negative)
        ++i;

    int digits = 0;
    bool point = false;

    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '.' && ! point)
        {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 15)
            return std::nullopt;
        parts.mantissa = parts.mantissa * 10 + (std::uint64_t) (c - '0');
        if (point)
            ++parts.fractionDigits;
    }

    if (digits == 0)
        return std::nullopt;

    return parts;
}

/** The value of a plain decimal. Such a text is an integer below 2^53 divided
    by a power of ten that is itself exact, so the one correctly rounded division
    gives the same double as from_chars, without its general machinery. */
std::optional<double> plainDecimalValue (std::string_view text) noexcept
{
    static constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                              1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const auto parts = plainDecimalParts (text);
    if (! parts.has_value())
        return std::nullopt;

    const double value = (double) parts->mantissa / powersOfTen[parts->fractionDigits];
    return parts->negative ? -value : value;
}

/** The common case in one pass: plainDecimalValue of a text that may also
    begin with "+". Every text it accepts is in the grammar and no special
    text, and gets the value the full path below would give it. */
std::optional<double> signedPlainDecimalValue (std::string_view text) noexcept
{
    if (! text.empty() && text.front() == '+')
    {
        text.remove_prefix (1);

        // "+-1" is no number; plainDecimalValue would take the "-" as the sign.
        if (! text.empty() && text.front() == '-')
            return std::nullopt;
    }

    return plainDecimalValue (text);
}
} // namespace

std::optional<double> parseNumberText (std::string_view text) noexcept
{
    if (const auto plain = signedPlainDecimalValue (text))
        return plain;

    if (! isNumberText (text) || isSpecialText (text))
        return std::nullopt;

    // from_chars takes no "+" of its own. A plain decimal was taken above.
    if (text.front() == '+')
        text.remove_prefix (1);

    double value = 0.0;
    const auto end = text.data() + text.size();
    const auto result = std::from_chars (text.data(), end, value, std::chars_format::general);

    if (result.ptr != end)
        return std::nullopt;

    if (result.ec == std::errc::result_out_of_range)
    {
        if (! magnitudeBelowOne (text))
            return std::nullopt;
        return text.front() == '-' ? -0.0 : 0.0;
    }

    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<std::int64_t> wholePlainDecimalProduct (std::string_view text, std::uint32_t factor) noexcept
{
    static constexpr std::uint64_t powersOfTen[] = { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                                     1000000ull, 10000000ull, 100000000ull, 1000000000ull,
                                                     10000000000ull, 100000000000ull, 1000000000000ull,
                                                     10000000000000ull, 100000000000000ull, 1000000000000000ull };
    const auto parts = plainDecimalParts (text);
    if (! parts.has_value() || factor > maxWholePlainDecimalFactor)
        return std::nullopt;

    // Below 10^15 * 4096, far inside 64 bits.
    const auto scaled = parts->mantissa * factor;
    const auto power = powersOfTen[parts->fractionDigits];
    const auto whole = scaled / power;

    if (whole * power != scaled)
        return std::nullopt;

    return parts->negative ? -(std::int64_t) whole : (std::int64_t) whole;
}

std::optional<double> parsePointNumber (std::string_view text)
{
    // from_chars takes no "+"; a finite result over the whole text is in the number grammar.
    if (!text.empty() && text.front() != '+')
    {
        double value = 0.0;
        const auto end = text.data() + text.size();
        const auto [stop, error] = std::from_chars (text.data(), end, value);

        if (error == std::errc() && stop == end && std::isfinite (value))
            return value;
    }

    return parseNumberText (text);
}

std::optional<std::string> formatNumberText (double value, bool allowExponent)
{
    return formatNumber (value, allowExponent ? 0 : 1);
}

std::optional<std::string> formatNumberPlain (double value)
{
    return formatNumber (value, 2);
}

bool appendNumberPlain (std::string& text, double value)
{
    return appendNumber (text, value, 2);
}

std::string roundNumberText (std::string_view text)
{
    const auto value = parseNumberText (text);
    if (! value.has_value())
        return std::string (text);

    // std::round takes halves away from zero.
    const auto rounded = std::round (*value * 1000.0);
    if (auto written = formatNumberText (rounded / 1000.0, false))
        return std::move (*written);

    return trimNumberText (text);
}

std::string trimNumberText (std::string_view text)
{
    std::string result (text);

    if (! isNumberText (text) || isSpecialText (text))
        return result;

    const auto point = text.find ('.');
    if (point == std::string_view::npos || point == 0 || ! isDigit (text[point - 1]))
        return result;

    if (text.find_first_of ("eE") != std::string_view::npos)
        return result;

    while (result.size() > point + 1 && result.back() == '0')
        result.pop_back();

    if (result.size() == point + 1)
        result.pop_back();

    return result;
}

std::string formatAttributeNumber (double value)
{
    return formatNumberText (value, true).value_or (std::string());
}

std::string formatPlainAttributeNumber (double value)
{
    return formatNumberText (value, false).value_or (std::string());
}

int hexDigitValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace sarnik

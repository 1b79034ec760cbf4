/*
 * Turns numbers, sizes and dates into text in the form of the interface language. Number texts go
 * through localNumberForm or groupedDigits, which ask the current translation for its language
 * each time, so they follow a change of language at once. InterfaceDates instead takes its pattern
 * and month names when it is made and must be made anew after such a change. Numbers are first
 * written in a plain form with "." and only then converted.
 */
#include "App/Shell/InterfaceNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace sarnik
{
namespace
{
// Empty without a loaded translation, which leads to "." for decimals and "," for groups.
juce::String interfaceLanguageName()
{
    const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    return mappings == nullptr ? juce::String() : mappings->getLanguageName();
}

/** The digits with the language's separator every three places from the right. */
juce::String groupedDigits (const juce::String& digits)
{
    const auto language = interfaceLanguageName();
    // Spanish and Polish leave four digits ungrouped: 1234 stays as it is and 12345 becomes 12.345
    // in Spanish, while German already writes 1.234.
    const int shortest = language == "Spanish" || language == "Polish" ? 5 : 4;
    if (digits.length() < shortest || !digits.containsOnly ("0123456789"))
        return digits;
    const auto separator = interfaceGroupSeparator();
    juce::String out;
    // The first group takes what is left over from threes: 7 digits start with 1, 6 digits with a
    // full 3.
    const int first = digits.length() % 3 == 0 ? 3 : digits.length() % 3;
    out << digits.substring (0, first);
    for (int at = first; at < digits.length(); at += 3)
        out << separator << digits.substring (at, at + 3);
    return out;
}

/** A number text with "." before its decimals: the whole part grouped, the point the language's. */
juce::String localNumberForm (const juce::String& plain)
{
    // The sign is set aside, as groupedDigits returns anything but pure digits unchanged. In
    // German "-1234.5" becomes "-1.234,5".
    const bool negative = plain.startsWithChar ('-');
    const auto body = negative ? plain.substring (1) : plain;
    const int point = body.indexOfChar ('.');
    const auto whole = point < 0 ? body : body.substring (0, point);
    auto shown = juce::String (negative ? "-" : "") + groupedDigits (whole);
    if (point >= 0)
        shown << juce::String::charToString (interfaceDecimalSeparator()) << body.substring (point + 1);
    return shown;
}
} // namespace

juce::juce_wchar interfaceDecimalSeparator()
{
    static const juce::StringArray commaLanguages{"German", "Spanish", "French", "Italian", "Dutch", "Polish"};
    return commaLanguages.contains (interfaceLanguageName(), true) ? ',' : '.';
}

juce::String interfaceGroupSeparator()
{
    const auto language = interfaceLanguageName();
    // A no-break space, so that a number is not split at the end of a line.
    if (language == "French" || language == "Polish")
        return juce::String::charToString ((juce::juce_wchar)0x00a0);
    static const juce::StringArray pointLanguages{"German", "Spanish", "Italian", "Dutch"};
    return pointLanguages.contains (language, true) ? "." : ",";
}

juce::String interfaceCountText (std::int64_t count)
{
    // Through the unsigned value, so that the smallest count has a magnitude too.
    const auto magnitude = count < 0 ? 0 - (std::uint64_t)count : (std::uint64_t)count;
    return (count < 0 ? "-" : "") + groupedDigits (juce::String ((juce::uint64)magnitude));
}

juce::String interfaceCountedText (const juce::String& translated, std::int64_t count)
{
    auto text = translated;
    if (translated.containsChar ('|'))
    {
        const auto forms = juce::StringArray::fromTokens (translated, "|", "");
        // The last form is the default; only Polish with three forms chooses by the count.
        int form = forms.size() - 1;
        if (forms.size() == 3 && interfaceLanguageName() == "Polish")
        {
            const auto tens = count % 100, ones = count % 10;
            // 1 takes the first form; 2 to 4, 22 and 103 take the second; 5, 12, 21 and 112 take
            // the third, as endings 12 to 14 are excepted.
            form = count == 1 ? 0 : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? 1 : 2;
        }
        text = forms[form];
    }
    return text.replace ("COUNT", interfaceCountText (count));
}

juce::String interfaceSizeText (std::int64_t bytes)
{
    if (bytes == 1)
        return TRANS ("1 byte");
    if (bytes < 1024)
        return TRANS ("SIZE bytes").replace ("SIZE", interfaceCountText (bytes));
    double value = (double)bytes / 1024.0;
    int unit = 0;
    // Stops at unit 3, so sizes beyond that stay in TB. 1,536 bytes give 1.5 KB, and 1,048,576
    // bytes are divided once more to give 1.0 MB.
    for (; unit < 3 && value >= 1024.0; ++unit)
        value /= 1024.0;
    const auto pattern = unit == 0   ? TRANS ("SIZE KB")
                         : unit == 1 ? TRANS ("SIZE MB")
                         : unit == 2 ? TRANS ("SIZE GB")
                                     : TRANS ("SIZE TB");
    return pattern.replace ("SIZE", interfaceFixedText (value, 1));
}

juce::String interfaceFixedText (double value, int decimals)
{
    decimals = juce::jlimit (0, 12, decimals);
    if (!std::isfinite (value))
        return juce::String (value);
    const double scale = std::pow (10.0, decimals);
    // Rounds halves away from zero before printing: 0.125 with two decimals gives 0.13, where the
    // C library's own rounding may give 0.12.
    const double rounded = std::round (value * scale) / scale;
    char text[64];
    // Comparing with 0.0 also catches negative zero, so -0.04 with one decimal shows as "0.0" and
    // not "-0.0".
    std::snprintf (text, sizeof (text), "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    // The C library may write the process locale's separator; the text is made here.
    return localNumberForm (juce::String (text).replaceCharacter (',', '.'));
}

juce::String interfaceNumberText (double value, int maxDecimals)
{
    auto text = interfaceFixedText (value, maxDecimals);
    const auto separator = interfaceDecimalSeparator();
    // Zeros are cut only behind a decimal separator: 2.50 becomes 2.5 and 3.00 becomes 3, but 100
    // keeps its zeros.
    if (text.containsChar (separator))
    {
        text = text.trimCharactersAtEnd ("0");
        if (text.endsWithChar (separator))
            text = text.dropLastCharacters (1);
    }
    return text == "-0" ? juce::String ("0") : text;
}

juce::String interfaceNumberOf (const juce::String& plainNumber)
{
    const auto body = plainNumber.startsWithChar ('-') ? plainNumber.substring (1) : plainNumber;
    const int point = body.indexOfChar ('.');
    // Two different positions mean more than one point. Such a text, and others that are no plain
    // number, like "1e5" or a lone "-", come back unchanged.
    if (body.isEmpty() || !body.containsOnly ("0123456789.") || body.lastIndexOfChar ('.') != point)
        return plainNumber;
    return localNumberForm (plainNumber);
}

InterfaceDates::InterfaceDates() : pattern (TRANS ("DAY MONTH YEAR"))
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The order matches tm_mon, which counts months from 0.
    for (int i = 0; i < 12; ++i)
        months[i] = juce::translate (names[i]);
}

namespace
{
bool localTimeOf (std::int64_t millis, std::tm& local)
{
    // Rounds down before 1970 as well: -1 ms becomes second -1, where plain division would give 0,
    // and -1000 ms stays -1.
    const auto seconds = (std::time_t) (millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    return localtime_r (&seconds, &local) != nullptr;
}

/** The number's decimal digits behind the text. */
void appendNumber (std::string& out, int value)
{
    // Enough for any 32-bit int with its sign, which needs 11 characters.
    char digits[16];
    const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;
    out.append (digits, end);
}

/** The pattern filled in one pass, so that a translated month never has its letters taken
    for a placeholder; no text is cut from the pattern. The bytes are gathered first and
    made into the text once, as a table of many dates calls this once for each row. With
    a clock, the hour and minute end the text. */
juce::String filledDate (const juce::String& pattern, const juce::String (&months)[12], const std::tm& local,
                         bool clock = false)
{
    // The placeholders are ASCII, so the pattern is looked at as bytes.
    const std::string_view text (pattern.toRawUTF8(), pattern.getNumBytesAsUTF8());
    std::string out;
    out.reserve (text.size() + 24);
    // Tries the placeholders at each position and otherwise copies one byte. "DAY MONTH YEAR" for
    // 5 March 2024 gives "5 Mar 2024" with English names. Bytes of longer UTF-8 characters pass
    // through one by one and stay in order.
    for (std::size_t at = 0; at < text.size();)
    {
        const auto rest = text.substr (at);
        if (rest.starts_with ("MONTH"))
        {
            const auto& month = months[juce::jlimit (0, 11, local.tm_mon)];
            out.append (month.toRawUTF8(), month.getNumBytesAsUTF8());
            at += 5;
        }
        else if (rest.starts_with ("YEAR"))
        {
            // tm_year counts from 1900.
            appendNumber (out, local.tm_year + 1900);
            at += 4;
        }
        else if (rest.starts_with ("DAY"))
        {
            appendNumber (out, local.tm_mday);
            at += 3;
        }
        else
            out += text[at++];
    }
    if (clock)
    {
        const auto twoDigits = [&out] (int value)
        {
            // Pads with a zero, so that 7 is written as "07".
            out += (char) ('0' + value / 10 % 10);
            out += (char) ('0' + value % 10);
        };
        out += ' ';
        twoDigits (local.tm_hour);
        out += ':';
        twoDigits (local.tm_min);
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace

juce::String InterfaceDates::date (std::int64_t millis) const
{
    std::tm local{};
    // A time the C library cannot convert gives an empty text instead of a wrong date.
    if (!localTimeOf (millis, local))
        return {};
    return filledDate (pattern, months, local);
}

juce::String InterfaceDates::dateAndTime (std::int64_t millis) const
{
    std::tm local{};
    if (!localTimeOf (millis, local))
        return {};
    return filledDate (pattern, months, local, true);
}
} // namespace sarnik

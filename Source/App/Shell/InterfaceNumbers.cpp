#include "App/Shell/InterfaceNumbers.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace sarnik
{
juce::juce_wchar interfaceDecimalSeparator()
{
    const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    if (mappings == nullptr)
        return '.';
    static const juce::StringArray commaLanguages{"German", "Spanish", "French", "Italian", "Dutch", "Polish"};
    return commaLanguages.contains (mappings->getLanguageName(), true) ? ',' : '.';
}

juce::String interfaceFixedText (double value, int decimals)
{
    decimals = juce::jlimit (0, 12, decimals);
    if (!std::isfinite (value))
        return juce::String (value);
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    auto shown = juce::String (text);
    // The C library may write the process locale's separator; the text is made here.
    shown = shown.replaceCharacter (',', '.');
    return interfaceDecimalSeparator() == '.' ? shown : shown.replaceCharacter ('.', interfaceDecimalSeparator());
}

juce::String interfaceNumberText (double value, int maxDecimals)
{
    auto text = interfaceFixedText (value, maxDecimals);
    const auto separator = interfaceDecimalSeparator();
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
    const auto separator = interfaceDecimalSeparator();
    if (separator == '.')
        return plainNumber;
    const auto body = plainNumber.startsWithChar ('-') ? plainNumber.substring (1) : plainNumber;
    const int point = body.indexOfChar ('.');
    if (point < 0 || body.isEmpty() || !body.containsOnly ("0123456789.") || body.lastIndexOfChar ('.') != point)
        return plainNumber;
    return plainNumber.replaceCharacter ('.', separator);
}

InterfaceDates::InterfaceDates() : pattern (TRANS ("DAY MONTH YEAR"))
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        months[i] = juce::translate (names[i]);
}

namespace
{
bool localTimeOf (std::int64_t millis, std::tm& local)
{
    const auto seconds = (std::time_t) (millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
    return localtime_r (&seconds, &local) != nullptr;
}

bool placeholderAt (juce::CharPointer_UTF8 at, const char* name)
{
    for (; *name != 0; ++name, ++at)
        if (*at != (juce::juce_wchar) (unsigned char) *name)
            return false;
    return true;
}

/** The pattern filled in one pass, so that a translated month never has its letters taken
    for a placeholder; no text is cut from the pattern, as a table of many dates calls this
    once for each row. */
juce::String filledDate (const juce::String& pattern, const juce::String (&months)[12], const std::tm& local)
{
    juce::String out;
    out.preallocateBytes (pattern.getNumBytesAsUTF8() + 16);
    for (auto at = pattern.getCharPointer(); ! at.isEmpty();)
    {
        if (placeholderAt (at, "MONTH"))
        {
            out << months[juce::jlimit (0, 11, local.tm_mon)];
            at += 5;
        }
        else if (placeholderAt (at, "YEAR"))
        {
            out << juce::String (local.tm_year + 1900);
            at += 4;
        }
        else if (placeholderAt (at, "DAY"))
        {
            out << juce::String (local.tm_mday);
            at += 3;
        }
        else
            out << juce::String::charToString (at.getAndAdvance());
    }
    return out;
}
} // namespace

juce::String InterfaceDates::date (std::int64_t millis) const
{
    std::tm local{};
    if (!localTimeOf (millis, local))
        return {};
    return filledDate (pattern, months, local);
}

juce::String InterfaceDates::dateAndTime (std::int64_t millis) const
{
    std::tm local{};
    if (!localTimeOf (millis, local))
        return {};
    char clock[16];
    std::snprintf (clock, sizeof (clock), " %02d:%02d", local.tm_hour, local.tm_min);
    return filledDate (pattern, months, local) + juce::String (clock);
}
} // namespace sarnik

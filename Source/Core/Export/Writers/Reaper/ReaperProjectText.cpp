/*
 * Turns names and numbers into the tokens of a project line. A marker's name passes reaperSafeName
 * first and quoteReaperText second, so every changed character is reported before the quote is
 * chosen; quoteReaperText reports nothing and leaves line breaks in.
 */
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>

namespace sarnik
{

std::string reaperSafeName (const std::string& name, std::vector<std::string>& notices, const char* label)
{
    std::string text;
    text.reserve (name.size());
    bool lineBreak = false;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (c == '\r' || c == '\n')
        {
            lineBreak = true;
            // Skips the LF of a pair, so "a\r\nb" gives "a b" with one space.
            if (c == '\r' && i + 1 < name.size() && name[i + 1] == '\n')
                ++i;
            text += ' ';
        }
        else
            text += c;
    }
    // With only two kinds present, the third is still free to enclose the name unchanged.
    const bool allQuotes = text.find ('"') != std::string::npos && text.find ('\'') != std::string::npos &&
                           text.find ('`') != std::string::npos;
    if (allQuotes)
        std::replace (text.begin(), text.end(), '`', '\'');
    if (lineBreak || allQuotes)
    {
        // Whole sentences: the report translates what follows the label.
        const char* change = lineBreak && allQuotes ? "REAPER name changed (line break to space; backtick to apostrophe)"
                             : lineBreak            ? "REAPER name changed (line break to space)"
                                                    : "REAPER name changed (backtick to apostrophe)";
        notices.push_back (std::string (label) + ": " + change);
    }
    return text;
}

std::string quoteReaperText (const std::string& text)
{
    const bool doubleQuote = text.find ('"') != std::string::npos;
    const bool apostrophe = text.find ('\'') != std::string::npos;
    if (doubleQuote && apostrophe)
    {
        // Changes nothing after reaperSafeName, which leaves no backtick beside both other quotes.
        auto inner = text;
        std::replace (inner.begin(), inner.end(), '`', '\'');
        return "`" + inner + "`";
    }
    // Text without a double quote, even empty, gets double quotes; backticks inside stay.
    const char quote = doubleQuote ? '\'' : '"';
    return quote + text + quote;
}

std::string formatReaperNumber (double value)
{
    // An empty result would leave a gap in the line, so callers test for finite values first.
    return formatNumberPlain (value).value_or (std::string{});
}

} // namespace sarnik

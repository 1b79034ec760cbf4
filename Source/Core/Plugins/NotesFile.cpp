/*
 * Turns render notes into text lines and back, with the same limits on both ways. writeNotesFile
 * checks each note and builds the whole text before it touches the file. readNotesFile cuts the
 * bytes into lines, hands each to readNoteLine for four numbers and checks their ranges. One bad
 * line fails the whole file, as does a file without bytes.
 */
#include "Core/Plugins/NotesFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sarnik
{
namespace
{
bool isNumberCharacter (char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

/** Four decimal numbers separated by spaces; trailing spaces and a CR are fine. */
bool readNoteLine (std::string_view line, double (&values)[4])
{
    std::size_t at = 0;
    for (auto& value : values)
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const auto begin = at;
        while (at < line.size() && isNumberCharacter (line[at]))
            ++at;
        // Also ends the read at a character no number may hold: in "0x10" the first value is 0 and
        // the next finds only "x".
        if (at == begin)
            return false;
        // strtod needs a terminating zero, which a view into the file's bytes does not have.
        const std::string token (line.substr (begin, at - begin));
        char* end = nullptr;
        value = std::strtod (token.c_str(), &end);
        // The character test lets tokens such as "1e" or "1-2" through; strtod stops early in
        // them, so they are refused here.
        if (end != token.c_str() + token.size())
            return false;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\r'))
        ++at;
    return at == line.size();
}

bool isWholeIn (double value, double low, double high)
{
    return std::isfinite (value) && value == std::floor (value) && value >= low && value <= high;
}

std::string numberText (double value)
{
    // 17 significant digits bring back exactly the same double: 0.1 is written as
    // 0.10000000000000001.
    char text[40];
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}
} // namespace

bool writeNotesFile (const juce::File& file, const std::vector<RenderNote>& notes)
{
    if (notes.size() > maxRenderNotes)
        return false;
    std::string text;
    for (const auto& note : notes)
    {
        if (!std::isfinite (note.start) || !std::isfinite (note.length) || note.length < 0.0 || note.key < 0
            || note.key > 127 || note.velocity < 1 || note.velocity > 127)
            return false;
        text += numberText (note.start) + " " + numberText (note.length) + " " + std::to_string (note.key) + " "
                + std::to_string (note.velocity) + "\r\n";
    }
    return file.replaceWithText (juce::String (text), false, false, nullptr);
}

bool readNotesFile (const juce::File& file, std::vector<RenderNote>& notes)
{
    if (!file.existsAsFile())
        return false;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || bytes.getSize() == 0)
        return false;
    std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    std::vector<RenderNote> read;
    while (!text.empty())
    {
        // What follows the last line end is no line of its own.
        const auto end = text.find ('\n');
        const auto line = text.substr (0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr (end + 1);
        if (line.empty() || line == "\r")
            return false;
        double values[4] {};
        if (!readNoteLine (line, values))
            return false;
        // A number too large for a double, such as 1e999, comes out of strtod as infinity and is
        // refused here. Whole numbers in range keep the casts below exact.
        if (!std::isfinite (values[0]) || !std::isfinite (values[1]) || values[1] < 0.0
            || !isWholeIn (values[2], 0, 127) || !isWholeIn (values[3], 1, 127))
            return false;
        if (read.size() >= maxRenderNotes)
            return false;
        read.push_back ({values[0], values[1], static_cast<std::int32_t> (values[2]), static_cast<std::int32_t> (values[3])});
    }
    notes = std::move (read);
    return true;
}

} // namespace sarnik

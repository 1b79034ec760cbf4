/*
 * Holds three separate helpers for reading items: splitting an item's lines into takes, writing a
 * colour number as "#rrggbb", and listing the paths under which an audio file may be found. The
 * takes keep pointers to the item's lines, so the item must outlive them and stay unchanged. The
 * path helper works on text alone and does not look at the disk.
 */
#include "Core/Readers/Reaper/ReaperTakes.h"

#include "Core/Readers/Reaper/ReaperFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sarnik
{

std::vector<ReaperTake> splitReaperTakes (const ReaperNode& item)
{
    // Starts with one take, because the lines before the first TAKE line belong to it; an item
    // without lines still gives one.
    std::vector<ReaperTake> takes (1);
    for (const auto& line : item.children)
    {
        const auto name = line.name;
        if (name == "TAKE")
        {
            // An empty take that is also the active one is written "TAKE NULL SEL".
            auto& take = takes.emplace_back();
            for (const auto token : line.tokens)
            {
                // Joined with the old value, so the order of the tokens does not matter and a
                // later token cannot undo an earlier one.
                take.selected = take.selected || token == "SEL";
                take.empty = take.empty || token == "NULL";
            }
        }
        else if (name == "SOURCE")
            takes.back().source = &line;
        else if (name == "NAME")
            takes.back().name = std::string (reaperFirstToken (&line));
        else if (name == "SOFFS")
            takes.back().offsetLine = &line;
        else if (name == "PLAYRATE")
            takes.back().rateLine = &line;
        else if (name == "SM")
            takes.back().hasStretchMarkers = true;
    }
    return takes;
}

std::string reaperColourText (const ReaperNode* line, bool trackColour, bool savedOnLinux, std::string& error)
{
    if (line == nullptr)
        return {};
    if (trackColour ? savedOnLinux : (line->tokens.size() < 2 || line->tokens[1] != "B"))
        return {};

    // A local text, so the caller's error is written only when this number fails.
    std::string numberError;
    const double number = line->number (0, numberError);
    if (!numberError.empty())
    {
        error = std::move (numberError);
        return {};
    }
    // A colour beyond 64 bits is no colour REAPER writes.
    const auto value = truncatedInRange (number, INT64_MIN, INT64_MAX);
    if (!value)
        return {};
    const auto bits = (std::uint64_t)*value;
    // Bit 24 marks a colour as set: 0 gives no text, while 0x1000000 is black, "#000000".
    if ((bits & 0x1000000u) == 0)
        return {};

    const unsigned low = bits & 0xFF, middle = (bits >> 8) & 0xFF, high = (bits >> 16) & 0xFF;
    // The two kinds of line store red and blue in opposite order: 0x1FF8000 gives "#0080ff" for a
    // track and "#ff8000" otherwise.
    const unsigned red = trackColour ? low : high, green = middle, blue = trackColour ? high : low;
    static const char* digits = "0123456789abcdef";
    std::string text = "#";
    for (const unsigned part : {red, green, blue})
    {
        text += digits[part >> 4];
        text += digits[part & 15];
    }
    return text;
}

std::vector<std::string> reaperAudioCandidates (std::string_view pathText, std::string_view folder)
{
    std::string path (pathText);
    std::replace (path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return {};

    // Searches the whole path, so a dot in a folder name may be found: "a.b/c" gives "b/c", which
    // matches no audio type.
    const auto dot = path.rfind ('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr (dot + 1);
    std::transform (extension.begin(), extension.end(), extension.begin(),
                    [] (char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; });
    static const std::array<const char*, 9> audio{"wav", "wave", "bwf", "aif", "aiff", "aifc", "flac", "ogg", "mp3"};
    if (std::none_of (audio.begin(), audio.end(), [&] (const char* e) { return extension == e; }))
        return {};

    std::vector<std::string> candidates;
    std::string rest = path;
    bool absolute = false;
    // The path as written comes first, then the same path without its drive under the folder:
    // "C:/a/b.wav" with folder "F" gives "C:/a/b.wav" and "F/a/b.wav".
    if (path.size() > 1 && path[1] == ':')
    {
        candidates.push_back (path);
        rest = path.substr (2);
        absolute = true;
    }
    else if (path[0] == '/')
    {
        candidates.push_back (path);
        absolute = true;
    }
    rest.erase (0, rest.find_first_not_of ('/') == std::string::npos ? rest.size() : rest.find_first_not_of ('/'));

    // A relative path is tried under the folder alone, and as it stands only when there is no
    // folder.
    if (!folder.empty() && !rest.empty())
        candidates.push_back (std::string (folder) + "/" + rest);
    else if (!absolute)
        candidates.push_back (path);
    return candidates;
}

} // namespace sarnik

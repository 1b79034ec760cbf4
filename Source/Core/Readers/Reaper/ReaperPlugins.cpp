/*
 * Turns the plugin entries of a project into device records. collectReaperDevices finds the effect
 * blocks of tracks and master and passes them to readReaperPluginDevice, which numbers the
 * entries, splits the display text into name and maker, and then builds the id in the way the
 * entry's format needs. The name comes before the format because a JS entry without one falls back
 * on its path, and may give no device at all. An id that cannot be built does not hold the device
 * back.
 */
#include "Core/Readers/Reaper/ReaperPlugins.h"

#include <cstdint>

namespace sarnik
{
namespace
{
// The token test matters as much as the names: nameSource and the device code read token 0 without
// asking again.
bool isPluginEntry (const ReaperNode& node)
{
    return !node.tokens.empty() &&
           (node.name == "VST" || node.name == "AU" || node.name == "CLAP" || node.name == "JS");
}

/** Token 1 of a JS entry that has one, else token 0. */
std::string_view nameSource (const ReaperNode& entry)
{
    if (entry.name == "JS" && entry.tokens.size() >= 2)
        return entry.tokens[1];
    return entry.tokens[0];
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** "vst2:" and the digits before the first "<" of the first token that has them. */
std::string vst2Id (std::span<const std::string_view> tokens)
{
    for (const auto token : tokens)
    {
        // "1234<ab" gives "vst2:1234"; "Synth<1" fails at its first letter and the search moves on
        // to the next token. A token that starts with "<" has no digits to offer.
        const auto angle = token.find ('<');
        if (angle == std::string_view::npos || angle == 0)
            continue;
        bool digits = true;
        for (std::size_t i = 0; i < angle && digits; ++i)
            digits = isDigit (token[i]);
        if (digits)
            return "vst2:" + std::string (token.substr (0, angle));
    }
    return {};
}

/** "vst3:" and the 32 characters between the first "{" and a first "}" 33 places on, letters a-f raised. */
std::string vst3Id (std::span<const std::string_view> tokens)
{
    for (const auto token : tokens)
    {
        const auto open = token.find ('{');
        const auto close = token.find ('}');
        // A distance of 33 leaves exactly 32 characters between the braces, as with braces at 10
        // and 43. Any other token is passed over.
        if (open == std::string_view::npos || close == std::string_view::npos || close != open + 33)
            continue;
        std::string id = "vst3:";
        for (const char c : token.substr (open + 1, 32))
            id += (c >= 'a' && c <= 'f') ? (char)(c - 'a' + 'A') : c;
        return id;
    }
    return {};
}
/** A parenthesis REAPER adds to the name of a plugin with other than two channels: digits with
    "in", "out", "ch" and "->" between them ("64 out", "2 in 8 out", "2->8ch"), or "mono". */
bool isChannelNote (std::string_view text)
{
    if (text == "mono")
        return true;
    // A note begins with a digit, so a maker whose name starts with "in" or "out" is kept.
    if (text.empty() || !isDigit (text.front()))
        return false;
    // Set once a word has been read, so that digits alone, such as "2024", remain a maker.
    bool named = false;
    // Each turn removes at least one character or returns, so the loop ends.
    while (!text.empty())
    {
        if (isDigit (text.front()) || text.front() == ' ')
            text.remove_prefix (1);
        else if (text.starts_with ("->"))
            text.remove_prefix (2);
        else if (text.starts_with ("out") || text.starts_with ("in") || text.starts_with ("ch"))
        {
            text.remove_prefix (text.starts_with ("out") ? 3 : 2);
            named = true;
        }
        else
            return false;
    }
    return named;
}

/** The name and the maker in its last parentheses, the name whole when it has none. */
void splitMaker (std::string& name, std::string& maker)
{
    // Cleared first, because the second call in splitReaperPluginName passes in the channel note;
    // without a further parenthesis the maker must come out empty.
    maker.clear();
    if (name.size() <= 1 || name.back() != ')')
        return;
    if (const auto open = name.rfind (" ("); open != std::string::npos)
    {
        // Taken before the name is cut. The 3 stands for " (" and ")": in "Foo (Bar)" the size is
        // 9 and the opening 3, which leaves the 3 characters of "Bar".
        maker = name.substr (open + 2, name.size() - open - 3);
        name.resize (open);
    }
}
} // namespace

void splitReaperPluginName (std::string_view displayText, std::string& name, std::string& maker)
{
    const auto space = displayText.find (' ');
    name = std::string (space == std::string_view::npos ? displayText : displayText.substr (space + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (name.size() > 1 && name.front() == '"' && name.back() == '"')
        name = name.substr (1, name.size() - 2);
    splitMaker (name, maker);
    // "Kontakt 7 (Native Instruments) (64 out)": the maker stands before REAPER's note of the channels.
    if (isChannelNote (maker))
        splitMaker (name, maker);
}

bool isReaperInstrument (const ReaperNode& entry)
{
    if (entry.tokens.empty())
        return false;
    const auto text = nameSource (entry);
    const auto colon = text.find (':');
    const auto prefix = colon == std::string_view::npos ? text : text.substr (0, colon);
    return prefix.size() >= 2 && prefix.back() == 'i';
}

std::string fourCharCodeText (std::string_view text)
{
    if (text.empty())
        return {};
    // The C library's unsigned reading: optional blanks and sign are not part of
    // a plain decimal as the project writes it, so only digits are taken.
    std::uint64_t value = 0;
    for (const char c : text)
    {
        if (!isDigit (c))
            return {};
        value = value * 10 + (std::uint64_t) (c - '0');
        // Tested after each digit, so the value is below 2^32 before the next multiplication and
        // cannot overflow 64 bits, however long the text.
        if (value > 0xFFFFFFFFu)
            return {};
    }
    std::string code;
    // Takes the bytes from the top: 1635085685 is 0x61756D75 and gives "aumu". A small number such
    // as 5 has zero bytes at the top and gives an empty text.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto byte = (value >> shift) & 0xFF;
        if (byte < 32 || byte > 126)
            return {};
        code += (char)byte;
    }
    return code;
}

void readReaperPluginDevice (const ReaperNode& block, const std::string& trackId, const std::string& channel,
                             std::vector<ProjectDevice>& devices)
{
    // Starts at 0 in each block.
    std::int32_t slot = 0;
    for (const auto& entry : block.children)
    {
        if (!isPluginEntry (entry))
            continue;
        // Taken before anything can skip the entry, so positions stay those of the chain: if the
        // second of three entries gives no device, the others hold slots 0 and 2.
        const auto thisSlot = slot++;
        const auto& tokens = entry.tokens;
        const bool js = entry.name == "JS";

        std::string name, maker;
        splitReaperPluginName (nameSource (entry), name, maker);

        // A JS entry without a display name takes the last part of its path, with either slash:
        // "dir/eq" gives "eq". A path that ends in a slash leaves no name and gives no device.
        if (js && name.empty())
        {
            const auto path = tokens[0];
            const auto cut = path.find_last_of ("/\\");
            name = std::string (cut == std::string_view::npos ? path : path.substr (cut + 1));
            if (name.empty())
                continue;
            splitMaker (name, maker);
        }

        ProjectDevice device;
        device.vendor = std::move (maker);
        device.name = std::move (name);
        if (!trackId.empty())
            device.track = trackId;
        device.channel = channel;
        device.slot = thisSlot;
        device.role = isReaperInstrument (entry) ? "instrument" : "audioFX";

        if (js)
        {
            device.format = "builtin";
            device.fileName = std::string (tokens[0]);
            device.pluginId = "builtin:reaper:" + std::string (tokens[0]);
            // A maker split off the name above is not kept for JS entries.
            device.vendor.clear();
        }
        else if (entry.name == "CLAP")
        {
            device.format = "clap";
            if (tokens.size() >= 2)
                device.pluginId = "clap:" + std::string (tokens[1]);
        }
        else if (entry.name == "AU")
        {
            device.format = "au";
            // Tokens 3 to 5 are read as type, subtype and maker codes. The id is set only when all
            // three can be read, so there is no partial one.
            if (tokens.size() >= 6)
            {
                const auto type = fourCharCodeText (tokens[3]);
                const auto subtype = fourCharCodeText (tokens[4]);
                const auto maker = fourCharCodeText (tokens[5]);
                if (!type.empty() && !subtype.empty() && !maker.empty())
                    device.pluginId = "au:" + type + ":" + subtype + ":" + maker;
            }
        }
        else
        {
            // substr stops at the end of a shorter token, and "VST3i" matches as well.
            const bool vst3 = tokens[0].substr (0, 4) == "VST3";
            device.format = vst3 ? "vst3" : "vst2";
            if (tokens.size() >= 2)
                device.fileName = std::string (tokens[1]);
            device.pluginId = vst3 ? vst3Id (tokens) : vst2Id (tokens);
        }
        devices.push_back (std::move (device));
    }
}

void collectReaperDevices (const ReaperNode& root, std::vector<ProjectDevice>& devices)
{
    // Counts TRACK blocks whether or not they hold plugins, so the third track is "reaper_track_2"
    // even when the first two are empty.
    std::int64_t track = 0;
    for (const auto& child : root.children)
    {
        if (child.name == "TRACK")
        {
            const auto id = "reaper_track_" + std::to_string (track++);
            for (const auto& inner : child.children)
                if (inner.name == "FXCHAIN")
                    readReaperPluginDevice (inner, id, {}, devices);
        }
        else if (child.name == "MASTERFXLIST")
        {
            readReaperPluginDevice (child, {}, "Master", devices);
        }
    }
}

} // namespace sarnik

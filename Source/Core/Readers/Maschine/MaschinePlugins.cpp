/*
 * Recovers the plugins loaded in each sound by searching the sound's byte region for plugin
 * identity texts such as "Vendor:VST:FX:1234". The class number of the plugin host is first taken
 * from the place where the class name is spelled out, and later host objects are recognised by
 * that number alone. For each identity match, findPluginHostObject locates the owning object,
 * readPluginHostEntry decodes the texts and the saved state, and readPluginHostEnabled reads the
 * numbers before the object. A match that fails one of the first two steps is skipped, while an
 * unclear enabled state or a missing saved state still yields a plugin.
 */
#include "Core/Readers/Maschine/MaschinePlugins.h"

#include <algorithm>
#include <cstring>

namespace sarnik::maschine
{
namespace
{
const std::string_view hostClassName = "NI::MASCHINE::DATA::PluginHost";

// Does no bounds check: the caller must make sure that width bytes exist at offset.
std::uint64_t readLittle (ArchiveView view, std::uint64_t offset, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= (std::uint64_t)view.data[offset + (std::uint64_t)i] << (8 * i);
    return value;
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allDecimal (std::string_view text)
{
    return !text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

// header is the position of the object's class number, where the numbers read by
// readPluginHostEnabled end. first marks the object that spells out the class name and has a
// longer run before it.
struct HostObject
{
    bool found = false;
    std::optional<std::int64_t> objectNumber;
    std::uint64_t header = 0;
    bool first = false;
};

// Looks for the class number in the 128 bytes before the match at p, without leaving the region
// that begins at from. The first hit past the class name that is followed by a readable number
// wins.
HostObject findPluginHostObject (ArchiveView view, std::uint64_t p, std::int64_t classNumber, std::uint64_t classReference,
                                 std::uint64_t firstName, std::uint64_t from)
{
    HostObject host;
    const auto pattern = encodeArchiveNumber (classNumber);
    auto windowStart = from;
    if (p > 128 && p - 128 > windowStart)
        windowStart = p - 128;
    for (const auto e : findAllBytes (view, pattern, windowStart, p))
    {
        // Hits up to the class name belong to the first object, which is handled below.
        if (e <= firstName)
            continue;
        const auto number = tryNumberAt (view, e + pattern.size());
        if (number.ok)
            return { true, number.value, e, false };
    }
    // The fallback holds only when the class name itself lies in this region ahead of the match;
    // otherwise the match has no host.
    if (firstName < from || firstName >= p)
        return host;
    host.found = true;
    host.first = true;
    host.header = classReference;
    const auto a = tryNumberAt (view, firstName + hostClassName.size());
    const auto b = a.ok ? tryNumberAt (view, a.end) : NumberAt {};
    // After the name come 1, 1 and the object number. If they do not fit, the host still counts as
    // found but has no number.
    if (a.ok && b.ok && a.value == 1 && b.value == 1)
    {
        const auto object = tryNumberAt (view, b.end);
        if (object.ok)
            host.objectNumber = object.value;
    }
    return host;
}

std::optional<bool> readPluginHostEnabled (ArchiveView view, std::uint64_t header, bool first)
{
    const auto run = readNumberChainBefore (view, header, first ? 8 : 6);
    if (!run)
        return std::nullopt;
    auto numbers = *run;
    // The first host's chain has two more entries, which must be 0 and 1. Cutting them off leaves
    // the same six numbers as for later hosts.
    if (first)
    {
        if (numbers[6] != 0 || numbers[7] != 1)
            return std::nullopt;
        numbers.resize (6);
    }
    if (numbers == std::vector<std::int64_t> { 0, 1, 1, 0, 0, 0 })
        return true;
    if (numbers == std::vector<std::int64_t> { 0, 0, 0, 1, 0, 0 })
        return false;
    // Any other combination is reported as unknown rather than guessed.
    return std::nullopt;
}

// Leaves the plugin's state fields untouched unless a complete image fits before the limit.
void findVst3PresetImage (ArchiveView view, std::uint64_t from, std::uint64_t end, std::string_view id,
                          MaschinePlugin& plugin)
{
    // The search stops at the next identity prefix, so a plugin without an image does not pick up
    // that of its neighbour.
    auto limit = end;
    for (const std::string_view prefix : { ":VST3:", ":VST:", ":AU:" })
    {
        const auto found = findAllBytes (view, prefix, from, end);
        if (!found.empty())
            limit = std::min (limit, found.front());
    }
    // The explicit length 8 keeps the zero bytes, at which a plain C string would end. The id is
    // matched as written in the archive, before its digits are changed to upper case.
    std::string pattern ("VST3\x01\x00\x00\x00", 8);
    pattern.append (id);
    const auto found = findAllBytes (view, pattern, from, limit);
    if (found.empty())
        return;
    const auto o = found.front();
    if (o + 48 > limit)
        return;
    // The 8 bytes at offset 40 give the distance from the image start to the "List" chunk. The
    // comparisons run in this order so that limit - o - l cannot wrap.
    const auto l = readLittle (view, o + 40, 8);
    if (l < 48 || l > limit - o || limit - o - l < 8 || std::memcmp (view.data + o + l, "List", 4) != 0)
        return;
    const auto n = readLittle (view, o + l + 4, 4);
    // The size is the list offset, 8 bytes of list header and 20 per entry: an offset of 1000 with
    // 2 entries gives 1048.
    if (n > 64 || l + 8 + 20 * n > limit - o)
        return;
    plugin.stateOffset = o;
    plugin.stateSize = l + 8 + 20 * n;
}

void findVst2Chunk (ArchiveView view, std::uint64_t from, std::uint64_t end, MaschinePlugin& plugin)
{
    // The size number may start up to 8 bytes after the display name, so nine places are tried.
    for (auto q = from; q <= from + 8 && q < end; ++q)
    {
        const auto m = tryNumberAt (view, q);
        if (!m.ok || m.value < 13)
            continue;
        const auto r = m.end;
        if (r > end || end - r < 12 || std::memcmp (view.data + r, "\x01\x00\x00\x00\x01\x00\x00\x00", 8) != 0)
            continue;
        const auto s = readLittle (view, r + 8, 4);
        // The outer number counts the 12 header bytes too: a chunk of 100 bytes needs 112 here.
        // The minimum of 13 above therefore rules out an empty chunk.
        if ((std::uint64_t)m.value != s + 12 || s > end - r - 12)
            continue;
        plugin.stateOffset = r + 12;
        plugin.stateSize = s;
        return;
    }
}

std::optional<MaschinePlugin> readPluginHostEntry (ArchiveView view, std::uint64_t p, std::uint64_t end,
                                                   std::int64_t sound, std::optional<std::int64_t> objectNumber)
{
    // A text holds no byte below 0x20: the nearest such bytes around the match
    // bound every identity text that can contain it.
    const auto lowest = p > 128 ? p - 128 : 0;
    auto firstClean = p;
    while (firstClean > lowest && view.data[firstClean - 1] >= 0x20)
        --firstClean;
    auto control = p;
    while (control < view.size && control < p + 256 && view.data[control] >= 0x20)
        ++control;
    // Walks back from the match, trying each byte as the start of a length-prefixed text; the
    // nearest start that passes every test wins.
    for (auto d = p; d-- > lowest;)
    {
        // Decoding just the length first turns away most places before a text is read: the text
        // may neither start before firstClean nor run past control.
        const auto length = tryNumberAt (view, d);
        if (!length.ok || length.value < 0 || length.value > 256 || length.end < firstClean ||
            (std::uint64_t)length.value > control - std::min (control, length.end))
            continue;
        const auto identity = tryTextAt (view, d, 256);
        if (!identity.ok || identity.end <= p || identity.end > end)
            continue;
        std::vector<std::string_view> parts;
        std::string_view rest = identity.text;
        for (auto colon = rest.find (':'); colon != std::string_view::npos; colon = rest.find (':'))
        {
            parts.push_back (rest.substr (0, colon));
            rest.remove_prefix (colon + 1);
        }
        parts.push_back (rest);
        // Exactly four parts are needed: "Vendor:VST:FX:1234" gives the vendor, format, kind and
        // id. A further colon in the vendor or id makes a fifth part and fails.
        if (parts.size() != 4 || parts[0].empty())
            continue;
        const auto format = parts[1];
        const auto kind = parts[2];
        const auto id = parts[3];
        if (kind != "INSTR" && kind != "FX")
            continue;
        if (format == "VST3")
        {
            if (id.size() != 32 || !std::all_of (id.begin(), id.end(), isHexDigit))
                continue;
        }
        else if (format == "VST" || format == "AU")
        {
            if (!allDecimal (id))
                continue;
        }
        else
            continue;
        const auto display = tryTextAt (view, identity.end, 4096);
        if (!display.ok || display.text.empty() || display.end > end)
            continue;

        MaschinePlugin plugin;
        plugin.sound = sound;
        plugin.hostObject = objectNumber;
        auto& device = plugin.device;
        device.role = kind == "INSTR" ? "instrument" : "audioFX";
        device.name = maschineNameText (display.text);
        device.vendor = maschineNameText (parts[0]);
        if (format == "VST3")
        {
            device.format = "vst3";
            // Plugin ids are compared byte for byte, with the class id's digits in upper case.
            std::string digits (id);
            for (auto& c : digits)
                if (c >= 'a' && c <= 'f')
                    c = (char)(c - 'a' + 'A');
            device.pluginId = "vst3:" + digits;
            findVst3PresetImage (view, display.end, end, id, plugin);
        }
        else if (format == "VST")
        {
            device.format = "vst2";
            device.pluginId = "vst2:" + std::string (id);
            findVst2Chunk (view, display.end, end, plugin);
        }
        else
            device.format = "au";
        // An AU plugin leaves here with neither a pluginId nor a saved state.
        return plugin;
    }
    return std::nullopt;
}
} // namespace

std::vector<MaschinePlugin> readMaschinePluginHosts (ArchiveView view, const SoundTable& table)
{
    std::vector<MaschinePlugin> plugins;
    const auto names = findAllBytes (view, hostClassName, 0, view.size);
    if (names.empty())
        return plugins;
    const auto f = names.front();
    std::optional<std::int64_t> classNumber;
    std::uint64_t classReference = 0;
    // Steps back from the name to find where its length prefix starts, requiring the decoded text
    // to equal the name exactly.
    for (auto d = f; d-- > (f > 10 ? f - 10 : 0) && !classNumber;)
    {
        const auto text = tryTextAt (view, d, 128);
        if (!text.ok || text.text != hostClassName || text.end != f + hostClassName.size())
            continue;
        for (auto i = d; i-- > (d > 9 ? d - 9 : 0);)
        {
            const auto number = tryNumberAt (view, i);
            // The class number must end exactly where the text begins, or the bytes belong to
            // something else.
            if (number.ok && number.end == d)
            {
                classNumber = number.value;
                classReference = i;
                break;
            }
        }
    }
    if (!classNumber)
        return plugins;

    for (const auto& [sound, region] : table.regions)
        for (const std::string_view prefix : { ":VST3:", ":VST:", ":AU:" })
            for (const auto p : findAllBytes (view, prefix, region.from, region.to))
            {
                const auto host = findPluginHostObject (view, p, *classNumber, classReference, f, region.from);
                if (!host.found)
                    continue;
                auto entry = readPluginHostEntry (view, p, region.to, sound, host.objectNumber);
                if (!entry)
                    continue;
                entry->device.enabled = readPluginHostEnabled (view, host.header, host.first);
                plugins.push_back (std::move (*entry));
            }
    // The sort is stable, so plugins of one sound keep the order of discovery: within a region
    // VST3 matches come first, then VST, then AU, each by position.
    std::stable_sort (plugins.begin(), plugins.end(),
                      [] (const MaschinePlugin& a, const MaschinePlugin& b) { return a.sound < b.sound; });
    return plugins;
}

} // namespace sarnik::maschine

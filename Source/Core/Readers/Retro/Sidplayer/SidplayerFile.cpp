/*
 * Checks a file's three voice lengths, cuts out the three byte ranges and hands them to
 * transcribeSidplayerVoices, which does the playing. The other two functions stand apart from
 * parsing: one compares leading bytes with known prefixes, the other compares two voice lists that
 * have already been played.
 */
#include "Core/Readers/Retro/Sidplayer/SidplayerFile.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace sarnik
{

SidplayerParse parseSidplayerFile (const void* bytes, std::size_t length, bool lenient)
{
    SidplayerParse parse;
    ByteCursor cursor (bytes, length);
    cursor.skip (2);
    const std::size_t l1 = cursor.u16le(), l2 = cursor.u16le(), l3 = cursor.u16le();
    const auto invalid = [&] { return l1 == 0 || l2 == 0 || l3 == 0 || l1 % 2 != 0 || l2 % 2 != 0 || l3 % 2 != 0; };
    // The order of the tests matters: each subtraction can only wrap below zero if an earlier
    // length was too large, and that has been ruled out by then. Bytes left over after the third
    // voice are accepted.
    if (! cursor.ok() || invalid() || l1 > length - 8 || l2 > length - 8 - l1 || l3 > length - 8 - l1 - l2)
    {
        parse.error = "The Sidplayer file could not be read because its header or voice lengths are invalid";
        return parse;
    }
    const std::vector<std::span<const std::uint8_t>> voices { cursor.bytes (l1), cursor.bytes (l2), cursor.bytes (l3) };
    parse.voices = transcribeSidplayerVoices (voices, lenient);
    return parse;
}

bool isFinaleFile (const void* bytes, std::size_t length)
{
    static const std::string_view prefixes[] = {
        std::string_view ("Finale\xAA 1", 9), "Finale(TM) 1", "Finale(TM) PC 1", "Finale(TM) 2", "Finale(R) PC 2",
        "ENIGMA BINARY FILE",
    };
    const auto* data = static_cast<const char*> (bytes);
    for (const auto prefix : prefixes)
        if (data != nullptr && length >= prefix.size() && std::memcmp (data, prefix.data(), prefix.size()) == 0)
            return true;
    return false;
}

bool strVoicesCompatible (const std::vector<SidplayerVoice>& song, const std::vector<SidplayerVoice>& sidecar)
{
    const auto jiffyRate = [] (const std::vector<SidplayerVoice>& voices)
    { return std::any_of (voices.begin(), voices.end(), [] (const SidplayerVoice& v) { return v.jiffyCommand; }); };
    if (! jiffyRate (song) && ! jiffyRate (sidecar))
        return true;
    if (std::any_of (sidecar.begin(), sidecar.end(),
                     [] (const SidplayerVoice& v) { return v.utilityNotes || v.sixtyFourthNotes; }))
        return false;
    // Each file was played with its own tempo, so its beats agree with the other's only if both
    // lists do. The set ignores which voice set a tempo.
    const auto tempos = [] (const std::vector<SidplayerVoice>& voices)
    {
        std::set<std::pair<std::uint64_t, int>> pairs;
        for (const auto& voice : voices)
            for (const auto& event : voice.tempoEvents)
                pairs.insert ({ event.jiffy, event.tempoByte });
        return pairs;
    };
    return tempos (song) == tempos (sidecar);
}

} // namespace sarnik

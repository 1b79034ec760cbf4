/*
 * Builds small FL Studio projects in memory, to serve as templates for the export. templateEvents
 * lays down one project in a fixed order: settings, channels, the arrangement with its playlist
 * tracks, then the mixer inserts and their parameters. The Donor value decides which channel, if
 * any, joins the sampler on channel 0. templateBytes puts the file header in front, and
 * flTemplateSet keeps the five results for the life of the program.
 */
#include "Core/Export/FlStudio/FlTemplates.h"

#include "Core/Plugins/PresetFiles.h"

#include <string>
#include <utility>

namespace sarnik
{
namespace
{
constexpr std::uint32_t grey = 0x00565148;
constexpr int playlistTracks = 500;
constexpr int inserts = 18;
// The channel rack's filter groups (0xE7, in this order) and the group each
// kind of channel joins (0x91): FL files always name a channel's group.
constexpr const char* filterGroups[] = {"Audio", "Automation", "Unsorted"};
// These three are positions in filterGroups, so a change of order there has to be made here too.
constexpr std::uint32_t audioGroup = 0;
constexpr std::uint32_t automationGroup = 1;
constexpr std::uint32_t unsortedGroup = 2;

// One byte per character and a closing zero, unlike text16, which stores UTF-16.
FlEventEntry text8 (std::uint8_t id, const char* text)
{
    FlBytes payload (text, text + std::char_traits<char>::length (text));
    payload.push_back (0);
    return makeFlDataEvent (id, std::move (payload));
}

FlEventEntry text16 (std::uint8_t id, const char* text)
{
    return makeFlDataEvent (id, flUtf16Text (text));
}

FlEventEntry levels()
{
    FlBytes payload;
    appendU32LE (payload, 6400);
    appendU32LE (payload, 10000);
    payload.resize (24, 0);
    return makeFlDataEvent (0xDB, std::move (payload));
}

/** A plugin head longer than 16 bytes, with the flag bit at byte 16 set. */
FlEventEntry pluginHead()
{
    // With 20 bytes it is long enough for writeFlPluginWrapper, which changes byte 16 only in a
    // head of more than 16.
    FlBytes payload (20, 0);
    payload[16] = 1;
    return makeFlDataEvent (0xD4, std::move (payload));
}

// Each channel starts with 0x40 and its number, and the events up to the next 0x40 describe it.
// The 0x15 after it gives the kind: 0 here, 2 for the synth, 4 for audio and 5 for the tempo clip.
void samplerChannel (FlEventList& out, std::uint32_t number)
{
    out.push_back (makeFlValueEvent (0x40, number));
    out.push_back (makeFlValueEvent (0x15, 0));
    out.push_back (pluginHead());
    out.push_back (text16 (0xCB, "Sampler"));
    out.push_back (text16 (0xC4, ""));
    out.push_back (levels());
    out.push_back (makeFlValueEvent (0x68, 0));
    out.push_back (makeFlValueEvent (0x80, grey));
    out.push_back (makeFlValueEvent (0x91, unsortedGroup));
}

// Carries the events 0xC9, 0xD4 and 0xD5, which writeFlPluginWrapper rewrites to turn such a
// channel into a plugin wrapper.
void synthChannel (FlEventList& out, std::uint32_t number)
{
    out.push_back (makeFlValueEvent (0x40, number));
    out.push_back (makeFlValueEvent (0x15, 2));
    out.push_back (text16 (0xC9, "3x Osc"));
    out.push_back (pluginHead());
    out.push_back (text16 (0xCB, "3x Osc"));
    out.push_back (makeFlDataEvent (0xD5, FlBytes (8, 0)));
    out.push_back (levels());
    out.push_back (makeFlValueEvent (0x68, 0));
    out.push_back (makeFlValueEvent (0x80, grey));
    out.push_back (makeFlValueEvent (0x91, unsortedGroup));
}

// Has no plugin head and joins the Audio group, where the sampler and the synth go to Unsorted.
void audioChannel (FlEventList& out, std::uint32_t number)
{
    out.push_back (makeFlValueEvent (0x40, number));
    out.push_back (makeFlValueEvent (0x15, 4));
    out.push_back (text16 (0xCB, "Audio Clip"));
    out.push_back (text16 (0xC4, ""));
    out.push_back (levels());
    out.push_back (makeFlValueEvent (0x68, 0));
    out.push_back (makeFlValueEvent (0x80, grey));
    out.push_back (makeFlValueEvent (0x91, audioGroup));
}

void tempoChannel (FlEventList& out, std::uint32_t number)
{
    out.push_back (makeFlValueEvent (0x40, number));
    out.push_back (makeFlValueEvent (0x15, 5));
    out.push_back (text16 (0xCB, "Tempo"));
    // Settings, two points (the start and one bar on), four bytes after them.
    FlBytes data (17, 0);
    data[0] = 1;
    // The number of points sits at byte 17, right behind the settings, and must match the loop
    // below. The whole payload is 17 + 4 + 2 * 24 + 4 = 73 bytes.
    appendU32LE (data, 2);
    for (int point = 0; point < 2; ++point)
    {
        FlBytes record;
        appendU64LE (record, 0);
        record.resize (24, 0);
        record[20] = 2;
        // The two point records differ in this byte alone.
        record[23] = point == 0 ? 0 : 2;
        data.insert (data.end(), record.begin(), record.end());
    }
    data.resize (data.size() + 4, 0);
    out.push_back (makeFlDataEvent (0xEA, std::move (data)));
    out.push_back (makeFlValueEvent (0x80, grey));
    out.push_back (makeFlValueEvent (0x91, automationGroup));
}

/** The link of the tempo clip on channel 1 to the project tempo. */
FlEventEntry tempoLink()
{
    // The values are fixed, so the tempo clip has to keep channel number 1 in templateEvents.
    FlBytes payload (20, 0);
    payload[2] = 1;
    payload[8] = 5;
    payload[10] = 0x00;
    payload[11] = 0x40;
    return makeFlDataEvent (0xE3, std::move (payload));
}

// The extra channel a template offers. The value sampler adds none, because channel 0 is a sampler
// in every template; its events equal those of none.
enum class Donor
{
    none,
    audio,
    sampler,
    synth,
    tempo
};

FlEventList templateEvents (Donor donor)
{
    FlEventList out;
    out.push_back (text8 (0xC7, "25.0.0.4000"));
    out.push_back (makeFlValueEvent (0x09, 0));
    out.push_back (makeFlValueEvent (0x9C, 140000));
    out.push_back (makeFlValueEvent (0x11, 4));
    out.push_back (makeFlValueEvent (0x12, 4));
    out.push_back (makeFlDataEvent (0xED, FlBytes (16, 0)));
    for (const auto* group : filterGroups)
        out.push_back (text16 (0xE7, group));
    out.push_back (makeFlDataEvent (0xD8, {}));
    for (int i = 0; i < 3; ++i)
        out.push_back (makeFlDataEvent (0xE2, {}));
    // Written only together with the tempo channel, so that no link points at a channel the
    // template lacks.
    if (donor == Donor::tempo)
        out.push_back (tempoLink());

    // The sampler always takes number 0 and a donor number 1, so the numbers run without a gap.
    samplerChannel (out, 0);
    if (donor == Donor::audio)
        audioChannel (out, 1);
    else if (donor == Donor::synth)
        synthChannel (out, 1);
    else if (donor == Donor::tempo)
        tempoChannel (out, 1);

    out.push_back (makeFlValueEvent (0x63, 0));
    out.push_back (text16 (0xF1, "Arrangement"));
    out.push_back (makeFlValueEvent (0x24, 0));
    out.push_back (makeFlDataEvent (0xE9, {}));
    for (int track = 0; track < playlistTracks; ++track)
    {
        // The track's number from 1, its colour, its icon, and 1: switched on.
        FlBytes payload;
        appendU32LE (payload, (std::uint32_t) (track + 1));
        appendU32LE (payload, grey);
        appendU32LE (payload, 0);
        payload.push_back (1);
        payload.resize (70, 0);
        out.push_back (makeFlDataEvent (0xEE, std::move (payload)));
        out.push_back (makeFlValueEvent (0x2B, 0));
    }
    // The arrangement open in the playlist: the one of the 0x63 above.
    out.push_back (makeFlValueEvent (0x64, 0));

    // Gathers the parameters of all inserts during the loop; they go out afterwards as a single
    // 0xE1 event.
    FlBytes params;
    for (int insert = 0; insert < inserts; ++insert)
    {
        // An insert is one 0xEC, ten slot events and one 0xEB, in this order.
        out.push_back (makeFlDataEvent (0xEC, FlBytes (12, 0)));
        for (std::uint32_t slot = 0; slot < 10; ++slot)
            out.push_back (makeFlValueEvent (0x62, slot));
        // The master sends nowhere; every insert to the master.
        out.push_back (makeFlDataEvent (0xEB, FlBytes{(std::uint8_t) (insert == 0 ? 0 : 1)}));
        const std::pair<int, std::int32_t> defaults[] = {{192, 12800}, {193, 0}};
        for (const auto& [kind, value] : defaults)
        {
            // Each parameter takes 12 bytes (4 + 1 + 1 + 2 + 4), so 18 inserts with two each give
            // 432.
            appendU32LE (params, 0);
            params.push_back ((std::uint8_t)kind);
            params.push_back (31);
            // The insert's number sits above the low six bits: insert 1 gives 0x7040 and insert 17
            // gives 0x7440.
            appendU16LE (params, (std::uint16_t) (0x7000 + 64 * insert));
            appendU32LE (params, (std::uint32_t)value);
        }
    }
    out.push_back (makeFlDataEvent (0xE1, std::move (params)));
    return out;
}

// The caller states the number of channels, and it must agree with the donor: 1 for none and
// sampler, 2 for the others.
FlBytes templateBytes (Donor donor, std::uint32_t channels)
{
    FlBytes header{'F', 'L', 'h', 'd'};
    // The 6 is the size of the three 16-bit fields that follow.
    appendU32LE (header, 6);
    appendU16LE (header, 0);
    appendU16LE (header, (std::uint16_t)channels);
    appendU16LE (header, 96);
    header.insert (header.end(), {'F', 'L', 'd', 't'});
    appendU32LE (header, 0);
    return writeFlEventStream (header, templateEvents (donor), channels);
}
} // namespace

// Builds a fresh list on each call, unlike flTemplateSet, which builds once.
FlEventList flEmptyTemplateEvents()
{
    return templateEvents (Donor::none);
}

const FlTemplateSet& flTemplateSet()
{
    // Built on the first call, and C++ makes that initialisation safe across threads. The values
    // are passed by position, so their order must stay the one FlTemplateSet expects.
    static const FlTemplateSet set{templateBytes (Donor::none, 1), templateBytes (Donor::audio, 2),
                                   templateBytes (Donor::sampler, 1), templateBytes (Donor::synth, 2),
                                   templateBytes (Donor::tempo, 2)};
    return set;
}

} // namespace sarnik

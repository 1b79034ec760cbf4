/*
 * Builds the document from the parsed chunk tree in one pass over the tracks. The start tempo, the
 * tempo map and the bus numbers are read first because the track conversion takes them as input.
 * One MIDI pool and one set of limits go through all tracks, and the counts of each track are
 * added up and become findings at the end. Tracks, lanes and audio references are collected side
 * by side, and the lane position handed to each track is what ties them together.
 */
#include "Core/Readers/Acid/AcidConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Acid/AcidMixer.h"
#include "Core/Readers/Acid/AcidPlugins.h"
#include "Core/Readers/Acid/AcidTempo.h"

#include <cmath>
#include <algorithm>
#include <limits>

namespace sarnik
{
namespace
{
// These are compared as text with the ids made by chunkIdText, so they must stay 32 lowercase hex
// digits in file order.
const std::string tempoId = "be3967941a398443878538bda35f409a";
const std::string trackListId = "47076c4d1623d21186b000c04f8edb8a";
const std::string trackId = "48076c4d1623d21186b000c04f8edb8a";

struct TempoRecord
{
    std::uint32_t tempo = 0;
    std::uint16_t numerator = 0;
    std::uint16_t denominator = 0;
};

// The record sits in a chunk whose id equals that of the top-level chunk around it, hence the same
// test on both levels.
std::optional<TempoRecord> readTempoRecord (const AcidProject& project)
{
    for (const auto top : project.top)
    {
        if (project.chunks[top].id != tempoId)
            continue;
        for (const auto child : project.chunks[top].children)
        {
            const auto& chunk = project.chunks[child];
            if (chunk.id != tempoId)
                continue;
            // Only the first one counts, usable or not.
            if (chunk.dataLength < 24)
                return std::nullopt;
            const auto* data = project.data (chunk);
            // The reads reach up to byte 20 of the payload and do not check bounds; the length
            // test above covers them.
            TempoRecord record { readU32LE (data, 8), readU16LE (data, 16), readU16LE (data, 18) };
            // A tempo of 0 is refused here because the conversion to bpm divides by it.
            if (readU32LE (data, 4) != 24576 || record.tempo == 0)
                return std::nullopt;
            return record;
        }
    }
    return std::nullopt;
}

/** A metre the document keeps: 1 to 255 beats of a power of two up to 64. */
bool keptMetre (std::uint16_t numerator, std::uint16_t denominator)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0 and passes, 6 & 5 is 4 and
    // fails. Zero would pass that test too, so the lower bound is needed.
    return numerator >= 1 && numerator <= 255 && denominator >= 1 && denominator <= 64
           && (denominator & (denominator - 1)) == 0;
}

// Null when the track has neither audio nor notes; the caller then leaves the attribute out.
const char* contentTypeOf (const AcidTrackResult& track)
{
    if (track.hasAudio && track.hasNotes)
        return "notes audio";
    if (track.hasAudio)
        return "audio";
    return track.hasNotes ? "notes" : nullptr;
}
} // namespace

void addAcidCountFinding (std::vector<ImportFinding>& findings, const std::string& code, const std::string& label,
                          std::uint64_t count)
{
    if (count == 0)
        return;
    // The amount is signed, so a larger count is capped at its maximum; the text still shows the
    // full count.
    const auto stored = (std::int64_t) std::min<std::uint64_t> (count, (std::uint64_t) std::numeric_limits<std::int64_t>::max());
    findings.push_back ({ code, std::to_string (count) + " " + label, stored });
}

AcidConversion convertAcidProject (const AcidProject& project, std::size_t noteLimit, std::size_t clipLimit)
{
    AcidConversion result;
    // An unknown version only adds a finding; the conversion goes on as usual.
    const bool versionKnown = project.version == 1 || project.version == 7 || project.version == 11;

    std::vector<XmlNode> transport;
    std::uint64_t tempoUnknown = 0, metreUnknown = 0;
    const auto record = readTempoRecord (project);
    if (record)
    {
        // The stored tempo is microseconds per beat: 500000 gives 120 bpm. Rounding to three
        // decimals removes the error of the whole-number storage, so 461538 gives 130 and not
        // 130.00013.
        const double bpm = std::round (60000000.0 / record->tempo * 1000.0) / 1000.0;
        transport.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", formatAttributeNumber (bpm) } }, {}));
        // A metre that cannot be kept is left out and counted, while the tempo beside it stays.
        // Without a record only the tempo is reported.
        if (keptMetre (record->numerator, record->denominator))
            transport.push_back (makeXmlNode ("TimeSignature",
                                              { { "numerator", std::to_string (record->numerator) },
                                                { "denominator", std::to_string (record->denominator) } },
                                              {}));
        else
            metreUnknown = 1;
    }
    else
        tempoUnknown = 1;

    // The map starts from the stored tempo value, not from the rounded bpm above.
    const auto tempo = readAcidTempoMap (project, record ? std::optional<std::uint32_t> (record->tempo) : std::nullopt);
    const auto buses = readAcidBuses (project);
    const auto busNumbers = acidBusNumbers (buses);
    // Pool and limits live outside the loop so that the tracks share them; limits made anew per
    // track would let a project with many tracks pass its budget.
    AcidMidiPool pool (project);
    AcidPartLimits limits;
    limits.notes = noteLimit;
    limits.clips = clipLimit;

    std::vector<XmlNode> structure, lanes;
    AcidTrackResult sums;
    std::uint64_t pluginsUnreadable = 0;
    std::uint64_t trackNumber = 0;
    for (const auto top : project.top)
    {
        if (project.chunks[top].id != trackListId)
            continue;
        for (const auto track : project.chunks[top].children)
        {
            if (project.chunks[track].id != trackId)
                continue;
            // The current lane count is the index this track's lane will get if it has clips.
            // Tracks without clips add no lane: if only the second of three has none, the third
            // gets lane 1. The call must therefore come before the push into lanes.
            auto converted = convertAcidTrack (project, track, lanes.size(), tempo, pool, limits);
            // The result returned here has no document, so a caller must look at failure first.
            if (! limits.failure.empty())
            {
                result.failure = limits.failure;
                return result;
            }
            sums.clipsUnreadable += converted.clipsUnreadable;
            sums.headerUnreadable += converted.headerUnreadable;
            sums.clipsWithoutSource += converted.clipsWithoutSource;
            sums.midiClipsWithoutNotes += converted.midiClipsWithoutNotes;
            sums.notesUnreadable += converted.notesUnreadable;
            sums.eventsNotRead += converted.eventsNotRead;
            sums.pitchNotTakenOver += converted.pitchNotTakenOver;
            for (auto& reference : converted.audioReferences)
                result.audioReferences.push_back (std::move (reference));

            // The number counts every track, with or without clips, so it can differ from the lane
            // index. The same id links the Track, its Clips lane and its effects.
            const auto id = "acid_track_" + std::to_string (trackNumber++);
            readAcidTrackEffects (project, track, id, result.devices, pluginsUnreadable);

            std::vector<XmlNode> channel;
            if (converted.muted)
                channel.push_back (makeXmlNode ("Mute", { { "value", "true" } }, {}));
            for (auto& element : convertAcidTrackMixer (project, track))
                channel.push_back (std::move (element));
            XmlAttributes channelAttributes;
            if (auto destination = acidTrackDestination (project, track, busNumbers); ! destination.empty())
                channelAttributes.emplace_back ("destination", std::move (destination));

            XmlAttributes attributes { { "id", id }, { "name", converted.name } };
            if (const auto* type = contentTypeOf (converted))
                attributes.emplace_back ("contentType", type);
            std::vector<XmlNode> children;
            // A track with neither mixer elements nor a destination gets no Channel.
            if (! channel.empty() || ! channelAttributes.empty())
                children.push_back (makeXmlNode ("Channel", std::move (channelAttributes), std::move (channel)));
            structure.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
            if (! converted.clips.empty())
                lanes.push_back (makeXmlNode ("Clips", { { "track", id }, { "timeUnit", "beats" } },
                                              std::move (converted.clips)));
        }
    }
    readAcidInstruments (project, result.devices);
    // The bus channels follow the tracks in the same list.
    for (auto& channel : convertAcidBuses (buses))
        structure.push_back (std::move (channel));

    std::vector<XmlNode> arrangement;
    // No clips means no Lanes element; convertAcidAudio accepts that only when there are no audio
    // references either.
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    // The element is left empty: it tells that the tempo changes, not where or to what.
    if (acidTempoVaries (tempo))
        arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));

    auto& findings = result.findings;
    // A project without a version chunk has version 0 and is reported here as well.
    if (! versionKnown)
        findings.push_back ({ "acid_version_unbekannt", std::to_string (project.version), 1 });
    addAcidCountFinding (findings, "acid_tempo_unbekannt", "Anfangstempi", tempoUnknown);
    addAcidCountFinding (findings, "acid_taktart_unbekannt", "Taktarten", metreUnknown);
    addAcidCountFinding (findings, "acid_plugins_unlesbar", "Plugins", pluginsUnreadable);
    addAcidCountFinding (findings, "acid_clips_unlesbar", "Clips", sums.clipsUnreadable);
    addAcidCountFinding (findings, "acid_spurkopf_unlesbar", "Spuren", sums.headerUnreadable);
    addAcidCountFinding (findings, "acid_clipquelle_unbekannt", "Clips", sums.clipsWithoutSource);
    addAcidCountFinding (findings, "acid_clips_ohne_noten", "MIDI-Clips", sums.midiClipsWithoutNotes);
    addAcidCountFinding (findings, "acid_noten_unlesbar", "Noten", sums.notesUnreadable);
    addAcidCountFinding (findings, "acid_ereignisse_nicht_gelesen", "Ereignisse", sums.eventsNotRead);
    addAcidCountFinding (findings, "acid_tonhoehe_nicht_uebernommen", "Audioclips", sums.pitchNotTakenOver);

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "ACID" }, { "version", std::to_string (project.version) } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (! arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return result;
}

} // namespace sarnik

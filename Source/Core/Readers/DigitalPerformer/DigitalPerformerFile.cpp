// The Digital Performer parser: the signature, then the classic or the
// version-12 layout, each found structure by structure. Only a file that is no
// Digital Performer file at all fails; everything that does not read is
// skipped and counted.

#include "Core/Readers/DigitalPerformer/DpAudio.h"
#include "Core/Readers/DigitalPerformer/DpClassic.h"
#include "Core/Readers/DigitalPerformer/DpMixer.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"
#include "Core/Readers/DigitalPerformer/DpVersion12.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Orders the notes by start in place. Notes with the same start keep the order in which they were
// read.
void sortByStart (std::vector<DpNote>& notes)
{
    std::stable_sort (notes.begin(), notes.end(), [] (const DpNote& a, const DpNote& b) { return a.start < b.start; });
}

// Reads every layout other than the version-12 one. All searches draw on the same budget, so one
// that spends much leaves less for those after it, and changing the order of the calls can change
// what is found.
void readClassic (const DpBytes& bytes, DigitalPerformerProject& project, DpWorkBudget& budget)
{
    // Selects the note format and decides whether audio is decoded: 0xD4 is read in the older
    // form, 0xD5 and above in the extended one.
    const bool extended = project.versionByte >= 0xD5;
    project.tempoMap = findDpClassicTempoMap (bytes, budget);
    // The meter is looked for at exactly 0xD5; with any other version byte the classic path leaves
    // the meter map at its default.
    if (project.versionByte == 0xD5)
        project.meterMap = detectDpClassicMeter (bytes, budget);

    const auto lists = findDpChunkLists (bytes, budget);
    for (const auto& list : lists)
    {
        if (list.cutShort)
            ++project.unreadableSections;
        std::vector<DpNote> notes;
        for (const auto& entry : list.entries)
        {
            if (entry.type != 0)
                continue;
            auto section = readDpClassicNotes (bytes, entry.payloadOffset, entry.payloadLength, extended, budget);
            // A section that does not read costs only its own notes; the other entries of the list
            // are still used.
            if (! section.ok)
            {
                ++project.unreadableSections;
                continue;
            }
            project.notesWithoutDuration += section.dropped;
            notes.insert (notes.end(), section.notes.begin(), section.notes.end());
        }
        // One list can hold several note entries. They are appended one after another, so their
        // starts may interleave until this sort.
        sortByStart (notes);
        if (! notes.empty())
            project.sequences.push_back ({ list.id, list.name, std::move (notes) });
    }

    // Index of the first list named "Conductor". It stays 0 when there is none, so the audio
    // passes below then begin at the first list.
    std::size_t conductor = 0;
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (lists[i].name == "Conductor")
        {
            conductor = i;
            break;
        }

    const auto isAudioEntry = [] (const DpChunkEntry& e) { return e.type >= 11 && e.type <= 13; };
    // Below 0xD5 no audio is decoded; the entries of types 11 to 13 are only counted, so that the
    // project still reports them.
    if (! extended)
    {
        for (auto i = conductor; i < lists.size(); ++i)
            project.unreadableAudioSections
                += (std::uint64_t) std::count_if (lists[i].entries.begin(), lists[i].entries.end(), isAudioEntry);
        return;
    }

    // The order is fixed: soundbites name audio files by position, and events find soundbites by
    // id.
    const auto audioFiles = findDpAudioFiles (bytes, 6, true, budget);
    const auto soundbites = findDpSoundbites (bytes, audioFiles, 6, budget);
    addDpSoundbites (soundbites, audioFiles, project);
    for (auto i = conductor; i < lists.size(); ++i)
    {
        // A list is entered even if it holds no audio events, so the index taken after the push
        // belongs to this list.
        project.audioTrackNames.push_back (lists[i].name);
        const auto track = (std::uint64_t) project.audioTrackNames.size() - 1;
        for (const auto& entry : lists[i].entries)
            if (entry.type == 11)
                readDpAudioEvents (bytes, entry.payloadOffset, entry.payloadOffset + entry.payloadLength, track,
                                   soundbites, project, budget);
    }
}

void readVersion12 (const DpBytes& bytes, DigitalPerformerProject& project, DpWorkBudget& budget)
{
    const auto tracks = findDpTracks (bytes, budget);
    // One slot per track, empty for a track without notes, because track and sequence numbers
    // drift apart: if track 1 of tracks 0 to 2 has no notes, track 2 gets sequence 1. The mixer
    // reader receives this mapping.
    std::vector<std::optional<std::size_t>> sequences (tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        auto blocks = readDpNoteBlocks (bytes, tracks[i].contentStart, tracks[i].contentEnd, budget);
        project.unreadableSections += blocks.unreadableBlocks;
        project.notesWithoutDuration += blocks.dropped;
        if (blocks.notes.empty())
            continue;
        sortByStart (blocks.notes);
        sequences[i] = project.sequences.size();
        project.sequences.push_back ({ (std::uint32_t) project.sequences.size(), tracks[i].name, std::move (blocks.notes) });
    }

    readDpMixer (bytes, tracks, sequences, project, budget);
    readDpVersion12Audio (bytes, tracks, project, budget);

    // Tempo, meter and markers form a chain in which each part yields the offset of the next. The
    // first one that fails ends the reading, and what was stored before it remains.
    auto tempo = readDpTempo (bytes, budget);
    if (! tempo.ok)
        return;
    project.tempoMap = std::move (tempo.points);
    if (! tempo.meterUsable)
        return;
    auto meter = readDpMeterMap (bytes, tempo.meterOffset);
    if (! meter.ok)
        return;
    project.meterMap = std::move (meter.points);
    project.markers = readDpMarkers (bytes, meter.markerOffset);
}
} // namespace

DigitalPerformerParse parseDigitalPerformerFile (const void* data, std::size_t length)
{
    DigitalPerformerParse parse;
    if (! isDigitalPerformerFile (data, length))
    {
        parse.error = "Not a Digital Performer project";
        return parse;
    }
    if (length < 12)
    {
        parse.error = "Digital Performer file is too short";
        return parse;
    }

    const DpBytes bytes { static_cast<const std::uint8_t*> (data), length };
    DigitalPerformerProject project;
    project.versionByte = bytes.data[1];
    DpWorkBudget budget (length);
    // Only 0xDE selects the version-12 layout; all other bytes, higher ones included, go to the
    // classic reader.
    if (project.versionByte == 0xDE)
        readVersion12 (bytes, project, budget);
    else
        readClassic (bytes, project, budget);
    // What the spent budget left unsearched is counted as one unread part.
    if (budget.exhausted())
        ++project.unreadableSections;
    parse.project = std::move (project);
    return parse;
}

} // namespace sarnik

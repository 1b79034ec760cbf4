// A stored song whose reader gives its tempo course plays along it: the
// library records the course, so the arrangement request takes the tempo map
// and the programme sounds each note at its seconds on that map.

#include "App/Playback/ArrangementCommands.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Audio/ArrangementProgramme.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Readers/Renoise/RenoiseTestSongs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** A Renoise song at 120 BPM, 4 lines per beat, whose master track sets 140 BPM
    at beat 2 and 120 again at beat 4; a note at beat 0 and one at beat 8. */
juce::File writeRenoiseWithTempoCommands (const juce::File& folder)
{
    const auto master = [] (const std::string& lines)
    { return renoisePatternTrack (lines, std::nullopt, "PatternMasterTrack"); };
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4")
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })),
                                                         master (renoiseLine (8, {}, { { "ZT", "8C" } })) }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "OFF" } })),
                                                         master (renoiseLine (0, {}, { { "ZT", "78" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} }, { "0", "", {} } }));
    const auto file = folder.getChildFile ("Tempo.xrns");
    const auto archive = xrnsArchive (xml);
    EXPECT_TRUE (file.replaceWithData (archive.data(), archive.size()));
    return file;
}
} // namespace

TEST (ArrangementTempoCourse, aRenoiseSongPlaysAlongItsTempoCommands)
{
    StoreLibrary library;
    Project project;
    ProjectWriter::Result stored;
    ASSERT_EQ (readAndStore (library, writeRenoiseWithTempoCommands (library.temp.folder), project, stored),
               juce::String());
    ProjectDetailData data;
    ASSERT_TRUE (loadProjectDetailData (library.db, stored.projectId, data, projectViewNoteLimit).wasOk());
    ProjectDetails details;
    details.build (data);
    std::vector<TempoChangeRow> changes;
    bool current = false;
    ASSERT_EQ (readTempoChangesChecked (library.db, stored.projectId, changes, current), juce::String());
    EXPECT_TRUE (current);
    ArrangementPlayerInput input;
    arrangementPlayerInput (input, details, {}, data.tempo.value_or (std::string()), data.tempoAutomated, changes,
                            current);
    const auto request = completeArrangementRequest (std::move (input), {}, 0, details.laneTrackIds);
    const auto programme = buildArrangementProgramme (request);

    std::vector<double> noteOns;
    for (const auto& track : programme.tracks)
        for (const auto& event : track.programme.events)
            if ((event.status & 0xF0) == 0x90 && event.data2 > 0)
                noteOns.push_back (event.seconds);
    std::sort (noteOns.begin(), noteOns.end());
    // Two beats at 120, two at 140 and four at 120 before the second note.
    ASSERT_EQ (noteOns.size(), 2u);
    EXPECT_NEAR (noteOns[0], 0.0, 1e-9);
    EXPECT_NEAR (noteOns[1], 1.0 + 2.0 * 60.0 / 140.0 + 2.0, 1e-6);
}

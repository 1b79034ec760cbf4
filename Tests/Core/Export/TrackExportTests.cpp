// One stored track made ready for export: the project read back from the
// library, the starting values put in for tempo changes and time signatures
// that cannot be used (with their log lines), and the one track of the id.

#include "Core/Export/TrackExport.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Runs projects stored in a test library through prepareTrackExport and checks the timeline, track
// index, error and log lines that come out. storedSong builds the project, the library stores it,
// and prepare makes the call and gathers the results in a Prepared, so that a test can check them
// together. The tests also pin the order inside the call: read the project, run the hook, replace
// unusable timing, build the timeline. Unusable timing is logged and still succeeds, while an
// unreadable project or an unmatched track fails with an error text.
struct Prepared
{
    bool ok = false;
    ExportTimeline timeline;
    std::size_t trackIndex = 0;
    juce::String error;
    juce::StringArray log;
};

// The log is captured around this one call and copied into the result before the capture ends, so
// lines written while the project was being stored do not appear in it.
Prepared prepare (StoreLibrary& library, std::int64_t projectId, const std::string& trackId,
                  const TrackExportProjectHook& hook = {}, bool flatten = false)
{
    Prepared result;
    LogCapture log;
    result.ok = prepareTrackExport (library.db, projectId, trackId, result.timeline, result.trackIndex, result.error,
                                    hook, flatten);
    result.log = log.all();
    return result;
}

// Tempo and time signature are optional text, as in the project itself, so a test can store values
// that are no usable number, or std::nullopt for none at all.
Project storedSong (OptionalText tempo = std::string ("120"), OptionalText num = std::string ("4"),
                    OptionalText den = std::string ("4"))
{
    auto project = smallProject ("/music/song.dawproject");
    project.tempo = std::move (tempo);
    project.timeSigNum = std::move (num);
    project.timeSigDen = std::move (den);
    return project;
}

TEST (TrackExport, TheOneTrackOfTheIdIsFound)
{
    StoreLibrary library;
    const auto stored = library.store (storedSong());
    const auto prepared = prepare (library, stored.projectId, "t2");
    EXPECT_TRUE (prepared.ok);
    EXPECT_EQ (prepared.error, "");
    EXPECT_EQ (prepared.trackIndex, 1u);
    EXPECT_TRUE (prepared.timeline.ok);
    EXPECT_EQ (prepared.timeline.tempo, 120.0);
    EXPECT_EQ (prepared.timeline.tracks[1].id, "t2");
    EXPECT_TRUE (prepared.log.isEmpty()) << prepared.log.joinIntoString ("\n");
}

TEST (TrackExport, NoneOrTwoTracksOfTheIdAreNotMatched)
{
    StoreLibrary library;
    const auto stored = library.store (storedSong());
    const auto none = prepare (library, stored.projectId, "t9");
    EXPECT_FALSE (none.ok);
    EXPECT_EQ (none.error, "The track could not be matched");
    // The index is written on failure too: it is 2 here, not the 0 that Prepared starts with. It
    // says nothing about a usable track unless ok is true.
    EXPECT_EQ (none.trackIndex, 2u);
    EXPECT_TRUE (none.log.contains ("Track | MIDI file | 0 tracks match t9")) << none.log.joinIntoString ("\n");

    // The library keeps track ids unique, so the copy is made as the project is handed over.
    const auto twice = prepare (library, stored.projectId, "t1",
                                [] (Project& project) { project.tracks.push_back (project.tracks[0]); });
    EXPECT_FALSE (twice.ok);
    EXPECT_EQ (twice.error, "The track could not be matched");
    EXPECT_EQ (twice.trackIndex, 2u);
    EXPECT_TRUE (twice.log.contains ("Track | MIDI file | 2 tracks match t1")) << twice.log.joinIntoString ("\n");
}

TEST (TrackExport, UnusableTimingFallsBackToTheStartingValues)
{
    // tempoLine and metreLine say which fallback line the log must hold. The two fallbacks are
    // independent: the first case loses its tempo changes but keeps 3/4. One bad half of a time
    // signature replaces both halves, so 6 over an empty denominator becomes 4/4. 4294967296 is
    // 2^32, which would turn into 0 if it were cut down to 32 bits. A missing tempo gives 0
    // without a log line.
    struct Case
    {
        const char* name;
        OptionalText tempo, num, den;
        bool tempoAutomated;
        double tempoValue;
        bool tempoLine, metreLine;
    };
    const std::vector<Case> cases {
        {"tempo changes never computed", "128", "3", "4", true, 128, true, false},
        {"empty denominator", "120", "6", "", false, 120, false, true},
        {"fractional numerator", "120", "7.5", "8", false, 120, false, true},
        {"numerator beyond 32 bits", "120", "4294967296", "4", false, 120, false, true},
        {"no tempo", std::nullopt, "4", "4", false, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StoreLibrary library;
        auto song = storedSong (c.tempo, c.num, c.den);
        // Set without any computed tempo changes, which is what makes the first case fall back to
        // its start tempo of 128.
        song.tempoAutomated = c.tempoAutomated;
        const auto stored = library.store (song);
        const auto prepared = prepare (library, stored.projectId, "t1");
        const auto id = juce::String (stored.projectId);
        EXPECT_TRUE (prepared.ok) << prepared.error;
        EXPECT_FALSE (prepared.timeline.tempoAutomated);
        EXPECT_TRUE (prepared.timeline.tempoChanges.empty());
        EXPECT_EQ (prepared.timeline.tempo, c.tempoValue);
        // The stored text is converted only where no fallback is expected. std::stoi throws on the
        // empty text and on 2^32, so the condition has to stay in front of it.
        EXPECT_EQ (prepared.timeline.numerator, c.metreLine ? 4 : std::stoi (*c.num));
        EXPECT_EQ (prepared.timeline.denominator, c.metreLine ? 4 : std::stoi (*c.den));
        EXPECT_EQ (prepared.log.contains ("Track | tempo changes unknown | using start tempo and time signature | project "
                                          + id),
                   c.tempoLine);
        EXPECT_EQ (prepared.log.contains ("Track | time signature unknown | using 4/4 | project " + id), c.metreLine);
    }
}

TEST (TrackExport, AProjectThatCannotBeReadGivesTheReadError)
{
    StoreLibrary library;
    // Nothing was stored in this library, so no id can be found. The caller gets a general
    // sentence, while the store's own reason goes only to the log.
    const auto missing = prepare (library, 4711, "t1");
    EXPECT_FALSE (missing.ok);
    EXPECT_EQ (missing.error, "The arrangement data could not be read");
    EXPECT_TRUE (missing.log.contains ("Track | MIDI file | arrangement data not readable | Projekt nicht gefunden"))
        << missing.log.joinIntoString ("\n");
}

TEST (TrackExport, TheHookSeesTheProjectBeforeTheFallbacksAndTheBuild)
{
    StoreLibrary library;
    const auto stored = library.store (storedSong());
    const auto prepared = prepare (library, stored.projectId, "t1",
                                   [] (Project& project)
                                   {
                                       project.tracks[0].name = "Unpacked";
                                       // Marks the time signature as changing without supplying
                                       // the changes. That the timeline reports no changes and the
                                       // log holds one line shows that the fallback looked at the
                                       // project after the hook.
                                       project.timeSigAutomated = true;
                                   });
    ASSERT_TRUE (prepared.ok) << prepared.error;
    // The name set in the hook arrives in the timeline, so the build also comes after it.
    EXPECT_EQ (prepared.timeline.tracks[0].name, "Unpacked");
    EXPECT_FALSE (prepared.timeline.metreAutomated);
    EXPECT_EQ (prepared.log.size(), 1);
}

} // namespace

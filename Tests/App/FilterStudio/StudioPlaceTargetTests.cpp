// Opening a place of the dock, decided against a library file: an instrument
// place opens the samples, a clip that is still the one found opens its tab
// with the other occurrences of that tab beside it, every way the clip can
// have changed gives the notice and selects nothing, and a failed lookup only
// logs.

#include "App/FilterStudio/StudioPlaces.h"

#include "Core/Database/Queries/StudioTestRows.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The parameters run placement before hash so that a test can leave the hash at its default, while
// the key itself lists hash before placement. The ordinal is fixed at 1.
StudioOccurrenceKey occurrence (const char* useKey, const char* placement, const char* hash = "hash",
                                const char* scene = "")
{
    return {useKey, hash, placement, scene, 1};
}

// Builds a place whose defaults fit an unedited arrangement clip of project 1. The first test
// finds clips 10 and 11 with them, so "uid-1", "hash" and ordinal 1 have to agree with what
// StudioTestRows writes. The occurrences stay empty here; a test that needs them sets them
// afterwards.
StudioPlaceView place (const char* useKey, const char* placement, const char* hash = "hash", const char* scene = "")
{
    StudioPlaceView view;
    view.text = "Track";
    view.projectUid = "uid-1";
    view.useKey = useKey;
    view.contentHash = hash;
    view.placement = placement;
    view.sceneName = scene;
    view.useOrdinal = 1;
    return view;
}

/** Project 1: arrangement clips 10, 11 and 14 (edited since), scene clips 12 and 13 in the scene
    "Intro"; project 2: clip 20. */
struct PlaceLibrary
{
    // The tests hand out a pointer to the database in here, so the library has to outlive each
    // lookup.
    StudioTestRows rows;

    PlaceLibrary()
    {
        rows.project (1, "C:\\Music\\Groove.als", "Live");
        rows.project (2, "C:\\Music\\Other.als", "Live");
        // The scene's name is part of what is compared: a place in "Intro" finds clip 12, one in
        // "Verse" does not.
        rows.sql ("INSERT INTO scenes (id, project_id, daw_id, position, name) VALUES (1, 1, 's', 0, 'Intro')");
        for (const std::int64_t id : {10, 11})
            rows.clip (id, 1);
        rows.clip (12, 1, "scene");
        rows.clip (13, 1, "scene");
        // This clip exists under "use20" but in project 2, so a place of project 1 with that key
        // must fail because of the project, not because the key is unknown.
        rows.clip (20, 2);
        // Clips are never updated in place: the edited one is written so.
        rows.sql ("INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, "
                  "use_ordinal, content_hash) VALUES (14, 1, 1, 'arrangement', 14, 'use14', 1, 'edited')");
    }
};

// Keys of both tabs are mixed on purpose. "use14" carries the hash "hash" while clip 14 is stored
// with "edited", "use99" has no clip at all and "use20" lies in project 2, which leaves 10 and 11
// for the arrangement and 12 and 13 for the scenes.
const std::vector<StudioOccurrenceKey> allOccurrences{
    occurrence ("use10", "arrangement"), occurrence ("use12", "scene", "hash", "Intro"),
    occurrence ("use11", "arrangement"), occurrence ("use14", "arrangement"),
    occurrence ("use13", "scene", "hash", "Intro"), occurrence ("use99", "arrangement"),
    occurrence ("use20", "arrangement")};
} // namespace

TEST (StudioPlaceTarget, aClipStillAsFoundOpensItsTabWithTheOtherOccurrencesOfThatTab)
{
    PlaceLibrary library;
    struct Case
    {
        const char* name;
        StudioPlaceView place;
        std::vector<StudioOccurrenceKey> keys;
        int tab;
        std::int64_t clip;
        std::vector<std::int64_t> occurrences;
    };
    // Holds no scene key, so a scene place given this list still finds its own clip 13 but gets an
    // empty list: the opened clip is not added to the occurrences by itself.
    const std::vector<StudioOccurrenceKey> arrangementOnly{occurrence ("use10", "arrangement"),
                                                           occurrence ("use11", "arrangement")};
    // Tab 0 is expected for arrangement clips and tab 3 for scene clips. The opened clip is itself
    // among the occurrences when its key is in the list.
    const std::vector<Case> cases{
        // Of the arrangement keys: an edited clip, a vanished one and a key of another project
        // are left out; the scene keys belong to the other tab.
        {"arrangement", place ("use10", "arrangement"), allOccurrences, 0, 10, {10, 11}},
        {"later arrangement clip", place ("use11", "arrangement"), allOccurrences, 0, 11, {10, 11}},
        {"scene", place ("use12", "scene", "hash", "Intro"), allOccurrences, 3, 12, {12, 13}},
        {"scene place among arrangement keys", place ("use13", "scene", "hash", "Intro"), arrangementOnly, 3, 13, {}},
    };
    // Each case is copied because the keys are put into its place before the call.
    for (auto c : cases)
    {
        c.place.occurrences = c.keys;
        const auto target = studioPlaceTarget (&library.rows.db, c.place);
        EXPECT_EQ (target.tab, c.tab) << c.name;
        EXPECT_EQ (target.clipId, c.clip) << c.name;
        EXPECT_EQ (target.occurrenceIds, c.occurrences) << c.name;
        EXPECT_EQ (target.notice, "") << c.name;
        EXPECT_EQ (target.logLine, "") << c.name;
    }
}

// Each place differs in one respect from a clip that is stored, so a comparison dropped from the
// lookup would make its case find a clip.
TEST (StudioPlaceTarget, aClipThatChangedSinceItWasFoundGivesTheNoticeAndSelectsNothing)
{
    PlaceLibrary library;
    auto otherOrdinal = place ("use10", "arrangement");
    otherOrdinal.useOrdinal = 2;
    // The library holds projects 1 and 2, so this uid leads to no project at all.
    auto otherProject = place ("use20", "arrangement");
    otherProject.projectUid = "uid-3";
    const std::vector<std::pair<const char*, StudioPlaceView>> cases{
        {"content edited", place ("use10", "arrangement", "old")},
        {"moved from the arrangement into a scene", place ("use10", "scene")},
        {"moved into another scene", place ("use12", "scene", "hash", "Verse")},
        {"the scene clip is in the arrangement now", place ("use12", "arrangement")},
        {"no clip under the key in that project", place ("use20", "arrangement")},
        {"another ordinal", otherOrdinal},
        {"a project that is gone", otherProject},
    };
    for (auto [name, p] : cases)
    {
        // Clips 10 and 11 would still match these keys, so the empty list expected below shows
        // that the notice also holds back the other occurrences.
        p.occurrences = allOccurrences;
        const auto target = studioPlaceTarget (&library.rows.db, p);
        EXPECT_EQ (target.notice, "This clip has changed since it was found") << name;
        // Tab -1 stands for no change of tab and clip id 0 for no clip.
        EXPECT_EQ (target.tab, -1) << name;
        EXPECT_EQ (target.clipId, 0) << name;
        EXPECT_TRUE (target.occurrenceIds.empty()) << name;
        // A changed clip is an ordinary answer of the lookup, not a failure, so nothing is logged.
        EXPECT_EQ (target.logLine, "") << name;
    }
}

TEST (StudioPlaceTarget, anInstrumentPlaceOpensTheSamplesWithoutALookupAndAFailedLookupOnlyLogs)
{
    auto instrument = place ("", "instrument");
    instrument.occurrences = allOccurrences;
    // The null database proves that no lookup takes place: the same call with an arrangement
    // place, further down, logs that the database is not open.
    const auto samples = studioPlaceTarget (nullptr, instrument);
    EXPECT_EQ (samples.tab, 1);
    EXPECT_EQ (samples.clipId, 0);
    EXPECT_TRUE (samples.occurrenceIds.empty());
    EXPECT_EQ (samples.notice, "");
    EXPECT_EQ (samples.logLine, "");

    const auto closed = studioPlaceTarget (nullptr, place ("use10", "arrangement"));
    EXPECT_EQ (closed.logLine, "Filter studio | could not resolve occurrence | database not open");
    EXPECT_EQ (closed.tab, -1) << "the project stays where it was loaded";
    EXPECT_EQ (closed.notice, "");

    PlaceLibrary library;
    // The database stays open but a statement on clips now fails, which is a different failure
    // from the null database above.
    library.rows.sql ("ALTER TABLE clips RENAME TO clips_gone");
    const auto failed = studioPlaceTarget (&library.rows.db, place ("use10", "arrangement"));
    EXPECT_TRUE (failed.logLine.startsWith ("Filter studio | could not resolve occurrence | ")) << failed.logLine;
    // The wording after the prefix comes from the failure and is not fixed here; the test just
    // demands that some text follows.
    EXPECT_GT (failed.logLine.length(), juce::String ("Filter studio | could not resolve occurrence | ").length());
    EXPECT_EQ (failed.tab, -1);
    EXPECT_EQ (failed.clipId, 0);
    EXPECT_EQ (failed.notice, "");
}

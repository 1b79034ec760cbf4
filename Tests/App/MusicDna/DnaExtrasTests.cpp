/*
 * Follows the extra song figures from marker names and database rows up to the finished cards.
 * Marker names are reduced to keys and parts, the parts in time order form a song's structure, and
 * computeDnaExtras adds arrangement length, instrument types and track counts read from the
 * library. DnaExtrasJob delivers the same results through the message dispatcher, and the card
 * functions summarise them. The tests follow that order, so a failure in an early one can explain
 * failures further down.
 */
#include "App/MusicDna/DnaExtraCards.h"
#include "App/MusicDna/DnaSongParts.h"
#include "Core/Database/Queries/DnaExtraReads.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/DnaLibraryRows.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::DnaLibraryRows;

TEST (DnaSongParts, markerNamesGiveParts)
{
    // Each row holds the name, its key and its part. The key is lower case with digits, blanks and
    // punctuation taken off the ends only, so "  Chorus 2!" becomes "chorus" but "pre-chorus"
    // keeps its dash. A part needs the whole key to match: "chorus a" and "intro (short" give
    // none. Several keys can share a part, as "hook" and "chorus" do.
    const std::vector<std::tuple<std::string, std::string, std::string>> names {
        {"Build-Up", "build-up", "build"}, {"  Chorus 2!", "chorus", "chorus"}, {"2. Verse", "verse", "verse"},
        {"CHORUS", "chorus", "chorus"},    {"#Hook", "hook", "chorus"},         {"End", "end", "outro"},
        {"Pre-Chorus", "pre-chorus", ""},  {"Chorus A", "chorus a", ""},        {"Verse/Chorus", "verse/chorus", ""},
        {"Intro (short)", "intro (short", ""}, {"1.", "", ""},                  {"Strophe 1", "strophe", "verse"},
        {"\xc3\x9c" "bergang", "\xc3\xbc" "bergang", ""},
    };
    for (const auto& [name, key, part] : names)
    {
        // The one name that starts with a non-ASCII letter is left out here, because its key in
        // the table is lower case and songPartKey does not change such letters. Its key is checked
        // after the loop.
        if (name.rfind ("\xc3", 0) != 0)
        {
            EXPECT_EQ (songPartKey (name), key) << name;
        }
        EXPECT_EQ (songPartOfName (name), part) << name;
    }
    // The literal is in two pieces because a hex escape takes in every hex digit that follows, and
    // the "b" and "e" of the word would be read as part of it.
    EXPECT_EQ (songPartKey ("\xc3\x9c" "bergang"), "\xc3\x9c" "bergang"); // non-ASCII bytes stay as they are
}

TEST (DnaSongParts, structuresFollowTheMarkerTimes)
{
    using M = std::vector<TimedMarker>;
    struct Case
    {
        // Printed with a failure, as the loop gives no other hint which case broke.
        const char* what;
        M markers;
        // Sections means that at least one marker names a part. Conflicting means that two
        // different parts stand at the same time, so their order cannot be told and the list of
        // parts stays empty.
        bool sections, conflicting;
        std::vector<std::string> parts;
    };
    // Neighbours with the same part merge, so "Verse" and "Verse 2" give one verse, but a part
    // that returns after another is listed again. "Chorus" and "Hook" at 16 are the same part and
    // therefore no conflict. In the last case "Verse B" names no part, yet it still separates the
    // two verses, so both are kept.
    const std::vector<Case> cases {
        {"none", {}, false, false, {}},
        {"no parts", {{0, "Idea"}, {4, "Bass in"}}, false, false, {}},
        {"repeats merge", {{0, "Intro"}, {16, "Verse"}, {32, "Verse 2"}, {48, "Chorus"}, {64, "Chorus"}, {80, "Outro"}},
         true, false, {"intro", "verse", "chorus", "outro"}},
        {"a part comes back", {{0, "Intro"}, {16, "Drop"}, {32, "Break"}, {48, "Drop"}}, true, false, {"intro", "drop", "break", "drop"}},
        {"conflict", {{16, "Verse"}, {16, "Chorus"}}, true, true, {}},
        {"same part at one time", {{16, "Chorus"}, {16, "Hook"}}, true, false, {"chorus"}},
        {"out of order", {{32, "Chorus"}, {0, "Intro"}}, true, false, {"intro", "chorus"}},
        {"a non-part between equal parts", {{0, "Intro"}, {8, "Verse"}, {16, "Verse B"}, {24, "Verse"}}, true, false,
         {"intro", "verse", "verse"}},
    };
    for (const auto& c : cases)
    {
        const auto s = songStructureOf (c.markers);
        EXPECT_EQ (s.hasSections, c.sections) << c.what;
        EXPECT_EQ (s.conflicting, c.conflicting) << c.what;
        EXPECT_EQ (s.parts, c.parts) << c.what;
    }
}

TEST (DnaExtras, barsNeedBeatsAndASignature)
{
    // Beats are quarter notes, so a bar has numerator times 4 / denominator of them: 4 in 4/4, 3
    // in both 3/4 and 6/8, and 3.5 in 7/8. The 96 beats then give 24, 32, 32 and about 27.43 bars.
    EXPECT_EQ (barsFromBeats (96, "4/4"), std::optional<double> (24));
    EXPECT_EQ (barsFromBeats (96, "3/4"), std::optional<double> (32));
    EXPECT_EQ (barsFromBeats (96, "6/8"), std::optional<double> (32));
    EXPECT_NEAR (*barsFromBeats (96, "7/8"), 27.4286, 1e-4);
    EXPECT_FALSE (barsFromBeats (96, "").has_value());
    // A zero numerator would mean dividing by zero. Like an empty signature or one without a
    // slash, it gives no value rather than a made-up length.
    EXPECT_FALSE (barsFromBeats (96, "0/4").has_value());
    EXPECT_FALSE (barsFromBeats (96, "4").has_value());
    // The ids keep the order they were given in.
    EXPECT_EQ (idListText ({12, 7, 40}), "(12,7,40)");
}

TEST (DnaExtras, theQueriesReadClipsMarkersLabelsAndTracks)
{
    DnaLibraryRows rows;
    // Song 6 is stored but not asked for below, so the result must stay at five entries.
    for (int i = 1; i <= 6; ++i)
        rows.addSong (i, "/m/s" + juce::String (i) + ".rpp");
    // Adds a note track for each clip, which is why song 1 ends up with two note tracks. The time
    // and duration are passed as text, and the id is returned so that labels can be attached.
    const auto clip = [&rows] (int project, const juce::String& time, const juce::String& duration, const juce::String& unit)
    {
        rows.addTrack (project, "notes");
        const auto id = ++rows.lastClip;
        rows.sql ("INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                  "content_hash, time, duration, time_unit) VALUES (" + juce::String (id) + ", " + juce::String (project) + ", " +
                  juce::String (rows.lastTrack) + ", 'arrangement', 0, 'k" + juce::String (id) + "', 1, 'h', " +
                  rows.quoted (time) + ", " + rows.quoted (duration) + ", " + rows.quoted (unit) + ")");
        return id;
    };
    const auto marker = [&rows] (int project, int position, const juce::String& time, const juce::String& name)
    {
        rows.sql ("INSERT INTO markers (project_id, position, time, name) VALUES (" + juce::String (project) + ", " +
                  juce::String (position) + ", " + rows.quoted (time) + ", " + rows.quoted (name) + ")");
    };
    // 1: beats to 96; 2: one clip in seconds; 3: a negative duration; 4: no clips.
    clip (1, "0", "32", "beats");
    // This clip ends at 64 + 32 = 96 beats, the latest end in song 1, which gives 24 bars in 4/4.
    const auto labelled = clip (1, "64", "32", "beats");
    clip (2, "0", "32", "beats");
    clip (2, "32", "8", "seconds");
    clip (3, "0", "-4", "beats");
    // "bass" comes twice; OR IGNORE lets the repeat pass without a uniqueness error, and the
    // result holds each label once.
    for (const auto& label : {"bass", "drums", "bass"})
        rows.sql ("INSERT OR IGNORE INTO clip_labels (clip_id, label, source) VALUES (" + juce::String (labelled) + ", '" + label +
                  "', 'clip_name')");
    marker (1, 0, "0", "Intro");
    marker (1, 1, "16", "Verse");
    // "later" and "soon" are no numbers, so these markers have a name but no usable time.
    marker (1, 2, "later", "Idea");
    marker (2, 0, "soon", "Chorus 2");
    marker (3, 0, "0", "Bass in");
    // Of these four kinds one counts as an audio track and none as a note track, so "notes audio"
    // must not be taken for notes just because the word occurs in it.
    rows.addTrack (4, "audio");
    rows.addTrack (4, "notes audio");
    rows.addTrack (4, "automation");
    rows.addTrack (4, "tracks");

    std::vector<DnaSongRow> songRows;
    for (int i = 1; i <= 5; ++i)
        songRows.push_back ({i, "s", i == 3 ? "" : "4/4", false, false, 0});
    songRows[1].timeSignature = "4/4";
    std::vector<DnaSongExtras> extras;
    // An empty text means success. The entries come back in the order of the song rows, so index 0
    // belongs to song 1.
    ASSERT_EQ (computeDnaExtras (rows.db, songRows, extras, {}), "");
    ASSERT_EQ (extras.size(), 5u);
    EXPECT_EQ (extras[0].arrangementBars, std::optional<double> (24));
    // One clip in seconds is enough to leave the length of song 2 unknown, although its other clip
    // is in beats.
    EXPECT_FALSE (extras[1].arrangementBars.has_value());
    EXPECT_FALSE (extras[2].arrangementBars.has_value());
    EXPECT_FALSE (extras[3].arrangementBars.has_value());
    EXPECT_TRUE (extras[0].hasSections);
    EXPECT_TRUE (extras[0].orderUnknown); // the untimed Idea marker
    EXPECT_TRUE (extras[0].parts.empty());
    // The only marker of song 2 is a chorus without a time: the section is known, its place is
    // not.
    EXPECT_TRUE (extras[1].hasMarkers && extras[1].hasSections && extras[1].orderUnknown);
    EXPECT_TRUE (extras[2].hasMarkers);
    EXPECT_FALSE (extras[2].hasSections);
    EXPECT_EQ (extras[0].instrumentTypes, (std::set<std::string> {"bass", "drums"}));
    EXPECT_EQ (extras[0].noteTracks, 2);
    EXPECT_EQ (extras[3].audioTracks, 1);
    EXPECT_EQ (extras[3].noteTracks, 0);
    // Song 5 has neither clips nor markers and still gets an entry, which keeps rows and extras
    // lined up.
    EXPECT_FALSE (extras[4].hasMarkers);

    // Starts with a leftover entry to show that the output is cleared even when no song is asked
    // for.
    std::vector<DnaSongExtras> none {DnaSongExtras()};
    EXPECT_EQ (computeDnaExtras (rows.db, {}, none, {}), "");
    EXPECT_TRUE (none.empty());
}

TEST (DnaExtras, theJobDeliversOnceOrNotAtAll)
{
    // Results are queued here until the test drains them, so the test decides when a callback
    // runs. The dispatcher is global, so the previous one is put back at the end; otherwise later
    // tests would post into this queue.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    DnaLibraryRows rows;
    rows.addSong (1, "/m/a.rpp");
    int calls = 0;
    juce::String error;
    {
        DnaExtrasJob job (rows.file(), {{1, "a", "4/4", false, false, 0}},
                          [&] (std::vector<DnaSongExtras> extras, juce::String text)
                          {
                              ++calls;
                              error = text;
                              EXPECT_EQ (extras.size(), 1u);
                          });
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return calls > 0; }));
    }
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (error, "");

    {
        DnaExtrasJob job (rows.folder.file ("missing.db"), {{1, "a", "", false, false, 0}},
                          [&] (std::vector<DnaSongExtras>, juce::String text) { error = text; ++calls; });
        // A database that cannot be opened still leads to one callback, with the reason in its
        // text. Waiting for more than one call is right because the first job already counted one.
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return calls > 1; }));
    }
    EXPECT_TRUE (error.startsWith ("could not open | ")) << error;

    {
        // Destroyed before its result is delivered: the callback never runs.
        DnaExtrasJob job (rows.file(), {{1, "a", "", false, false, 0}}, [&] (std::vector<DnaSongExtras>, juce::String) { ++calls; });
        // Waits until the result is in the queue but does not drain it. The job is then destroyed
        // at the end of the block, and the drain after it handles a message whose job is gone, so
        // calls must stay at 2.
        ASSERT_TRUE (test::eventually ([&] { return dispatcher->pending() > 0; })) << "the job's result posted";
    }
    dispatcher->drain();
    EXPECT_EQ (calls, 2);
    platform::setMessageDispatcher (previous);
}

TEST (DnaExtraCards, cardsSummariseTheExtras)
{
    // No songs still give all four cards. The length card drops its rows, while the track card
    // keeps its three with "0 songs".
    const auto empty = buildExtraCards ({});
    ASSERT_EQ (empty.size(), 4u);
    EXPECT_EQ (empty[0].value, "Not known for any song");
    EXPECT_TRUE (empty[0].rows.empty());
    EXPECT_EQ (empty[1].value, "Section names in 0 songs, markers in 0 songs");
    EXPECT_EQ (empty[2].value, "Detected in 0 songs");
    EXPECT_EQ (empty[3].value, "Of 0 songs with note or audio tracks");
    ASSERT_EQ (empty[3].rows.size(), 3u);
    EXPECT_EQ (empty[3].rows[0].count, "0 songs");

    const auto withBars = [] (std::vector<double> bars)
    {
        std::vector<DnaSongExtras> extras;
        for (auto b : bars)
        {
            DnaSongExtras e;
            e.arrangementBars = b;
            extras.push_back (e);
        }
        return arrangementLengthCard (extras);
    };
    // With an even number of songs the median is the mean of the middle two, here 40 and 40. The
    // counts per row are 1, 2, 0 and 1, so a row without songs is still listed.
    const auto four = withBars ({16, 40, 40, 200});
    EXPECT_EQ (four.value, "Median 40 bars, of 4 songs with a known length");
    EXPECT_EQ (four.rows[0].count, "1 song");
    EXPECT_EQ (four.rows[1].count, "2 songs");
    EXPECT_EQ (four.rows[2].count, "0 songs");
    EXPECT_EQ (four.rows[3].count, "1 song");
    EXPECT_EQ (withBars ({33, 34}).value, "Median 33.5 bars, of 2 songs with a known length");
    // Checks the borders: 32 must still count in the first row and 64 in the second.
    const auto edges = withBars ({32, 64});
    EXPECT_EQ (edges.value, "Median 48 bars, of 2 songs with a known length");
    EXPECT_EQ (edges.rows[0].count, "1 song");
    EXPECT_EQ (edges.rows[1].count, "1 song");

    std::vector<DnaSongExtras> songs;
    // Only "g" occurs twice and so comes first; the other sequences tie at one song and follow by
    // name. Five sequences are listed, "g", "a", "b", "c" and "d", before the rows that start with
    // "has".
    const std::vector<std::vector<std::string>> forms {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"g"},
                                                       {"intro", "drop", "break", "drop"}};
    for (const auto& parts : forms)
    {
        DnaSongExtras e;
        e.hasMarkers = e.hasSections = true;
        e.parts = parts;
        songs.push_back (e);
    }
    // A song with sections in unknown order counts in the card's value, making 10 of the 9 forms
    // above plus this one, but adds no sequence.
    DnaSongExtras unknown;
    unknown.hasMarkers = unknown.hasSections = unknown.orderUnknown = true;
    songs.push_back (unknown);
    const auto structure = songStructureCard (songs);
    EXPECT_EQ (structure.value, "Section names in 10 songs, markers in 10 songs");
    ASSERT_GE (structure.rows.size(), 5u);
    EXPECT_EQ (structure.rows[0].label, "g");
    EXPECT_EQ (structure.rows[0].count, "2 songs");
    EXPECT_EQ (structure.rows[1].label, "a");
    EXPECT_EQ (structure.rows[4].label, "d");
    EXPECT_EQ (structure.rows[5].label, "has g"); // the sequences stop after five
    // The last form contains "drop" twice. The row counts songs and not occurrences, so it must
    // say one song.
    bool dropOnce = false;
    for (const auto& row : structure.rows)
        dropOnce = dropOnce || (row.label == "has drop" && row.count == "1 song");
    EXPECT_TRUE (dropOnce);

    std::vector<DnaSongExtras> labelled (2);
    // "bass" is in both songs and leads; "Arp" and "Pad" tie at one song each and are sorted by
    // name.
    labelled[0].instrumentTypes = {"bass", "Pad"};
    labelled[1].instrumentTypes = {"bass", "Arp"};
    const auto types = instrumentTypesCard (labelled);
    ASSERT_EQ (types.rows.size(), 3u);
    EXPECT_EQ (types.rows[0].label, "bass");
    EXPECT_EQ (types.rows[1].label, "Arp");
    EXPECT_EQ (types.rows[2].label, "Pad");
}

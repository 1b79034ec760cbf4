// The project list of one plugin: one entry per project with the places that
// hold the plugin, dated projects newest first, and a project that is gone
// kept without its name and places.

#include "App/PluginLists/PluginProjectList.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The path is built from the project id, so rows with one id agree on it: project 1 gives
// "/music/p1.als". The default track id puts repeated calls on the same track unless a test passes
// another.
TrackDeviceRow onTrack (std::int64_t project, const char* name, std::int64_t trackId = 1)
{
    TrackDeviceRow row;
    row.projectId = project;
    row.trackId = trackId;
    row.trackName = name;
    row.projectPath = "/music/p" + std::to_string (project) + ".als";
    row.sourceFormat = "ableton";
    return row;
}

// The track id is cleared, not set to zero: its absence is what sets a channel row apart from a
// track with an empty name.
TrackDeviceRow onChannel (std::int64_t project, const char* channel)
{
    auto row = onTrack (project, "");
    row.trackId.reset();
    row.channel = channel;
    return row;
}

ProjectInfoRow info (std::int64_t id, const char* name, std::optional<std::int64_t> year)
{
    ProjectInfoRow row;
    row.id = id;
    row.displayName = name;
    row.userYear = year;
    return row;
}

// Adds the year just where yearKnown is set, so an undated entry appears as its bare title and one
// comparison covers order, titles and years.
std::vector<juce::String> titlesOf (const std::vector<PluginProjectEntry>& entries)
{
    std::vector<juce::String> titles;
    for (const auto& e : entries)
        titles.push_back (e.title + (e.yearKnown ? " " + juce::String (e.year) : juce::String()));
    return titles;
}
} // namespace

// The input runs by id from 1 to 5 and the expected order is 3, 4, 2, 5, 1: the year 2021 first,
// the two projects of 2019 by title, then the undated ones by title.
TEST (PluginProjectList, newerYearsFirstThenUndatedAndTitlesIgnoringCase)
{
    const auto entries = pluginProjectEntries (
        {onTrack (1, "Lead"), onTrack (2, "Lead"), onTrack (3, "Lead"), onTrack (4, "Lead"), onTrack (5, "Lead")},
        {info (1, "undated", std::nullopt), info (2, "beta", 2019), info (3, "Zulu", 2021), info (4, "Alpha", 2019),
         info (5, "Ant", std::nullopt)});
    EXPECT_EQ (titlesOf (entries),
               (std::vector<juce::String>{"Zulu 2021", "Alpha 2019", "beta 2019", "Ant", "undated"}));
}

TEST (PluginProjectList, eachPlaceOnceInByteOrder)
{
    // Places are merged by their final text, so two tracks named "Pad" give one place. Byte order
    // puts "B" before "a", and "On a channel" before "On channel: Master".
    const struct
    {
        std::vector<TrackDeviceRow> rows;
        std::vector<juce::String> places;
    } cases[] = {
        {{onTrack (1, "Pad"), onTrack (1, "Pad")}, {"Pad"}},                  // two devices on one track
        {{onTrack (1, "Pad", 1), onTrack (1, "Pad", 2)}, {"Pad"}},            // two tracks of one name
        {{onTrack (1, ""), onChannel (1, "Master"), onChannel (1, "")},
         {"On a channel", "On channel: Master", "Unnamed track"}},
        {{onTrack (1, "b"), onTrack (1, "B"), onTrack (1, "a")}, {"B", "a", "b"}},
    };
    for (const auto& c : cases)
    {
        const auto entries = pluginProjectEntries (c.rows, {info (1, "Song", 2020)});
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].places, c.places);
        EXPECT_EQ (entries[0].path, "/music/p1.als");
        EXPECT_EQ (entries[0].format, "ableton");
    }
}

TEST (PluginProjectList, aProjectRemovedMeanwhileStaysWithoutNameYearOrPlaces)
{
    StoreLibrary library;
    auto kept = smallProject ("/music/kept.dawproject");
    auto gone = smallProject ("/music/gone.dawproject");
    // Both projects get the same three devices, two on t1 and one on t2. That makes six device
    // rows in all, but two places for each project.
    for (auto* project : {&kept, &gone})
    {
        ProjectDevice d;
        d.track = std::string ("t1");
        d.format = "vst3";
        d.name = "Diva";
        d.role = std::string ("instrument");
        project->devices = {d, d};
        d.track = std::string ("t2");
        project->devices.push_back (d);
    }
    library.store (kept);
    const auto removed = library.store (gone);
    // The removal is recorded beside the project, under its uid. Its device rows stay in the
    // store, which the count of six ids below confirms.
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + removed.uid
                  + "', 5, 5)");
    std::vector<std::int64_t> ids;
    // The ids arrive as one string parted by bars and are read as 64-bit numbers.
    for (const auto& id : juce::StringArray::fromTokens (
             juce::String (library.column ("SELECT id FROM project_devices ORDER BY id")), "|", ""))
        ids.push_back (id.getLargeIntValue());
    ASSERT_EQ (ids.size(), 6u);

    std::vector<PluginProjectEntry> entries;
    std::size_t rows = 0;
    // The return value is an error text, so an empty one means success. The results come back
    // through the last two arguments.
    ASSERT_EQ (readPluginProjectEntries (library.db, ids, entries, rows), "");
    // Counts the device rows read, including the three of the removed project, and not the entries
    // they are grouped into.
    EXPECT_EQ (rows, 6u);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].title, "Song");
    EXPECT_EQ (entries[0].places, (std::vector<juce::String>{"Track t1", "Track t2"}));
    EXPECT_EQ (entries[1].title, "") << "the removed project comes last, without its row";
    EXPECT_FALSE (entries[1].yearKnown);
    EXPECT_TRUE (entries[1].places.empty());
    EXPECT_EQ (entries[1].path, "/music/gone.dawproject");

    // Starts with one blank entry in the list, so the check proves that reading for no devices
    // clears what an earlier call left there.
    entries.assign (1, {});
    ASSERT_EQ (readPluginProjectEntries (library.db, {}, entries, rows), "");
    EXPECT_TRUE (entries.empty()) << "a plugin without devices lists no project";
}

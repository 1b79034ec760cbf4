/*
 * Pins how the most used instruments and effects are counted per song. The Devices helper builds
 * projects, songs and device rows in memory, and figures() hands them to goToFigures, whose first
 * figure is for instruments and second for effects. Device rows refer to their project by id while
 * songs refer to theirs by index, so a song has to be added before its devices. texts() flattens a
 * group into short strings for comparison.
 */
#include "App/MusicDna/DnaGoTo.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
struct Devices
{
    // Ids start at 1 and indexes at 0: the first song gets id 1 and returns 0. The returned
    // project index equals the song's index as long as projects holds nothing but one project per
    // song.
    std::size_t song (const std::string& format, std::optional<std::int32_t> year = 2020)
    {
        DnaProject p;
        p.id = (std::int64_t) projects.size() + 1;
        p.path = "/m/" + std::to_string (p.id);
        p.sourceFormat = format;
        p.userYear = year;
        projects.push_back (p);
        DnaSong s;
        s.versions = {projects.size() - 1};
        s.representative = projects.size() - 1;
        songs.push_back (s);
        return projects.size() - 1;
    }

    // Takes the project's index, not its id, and copies the id and source format into the row, so
    // the project must be in place already. A builtin device carries its plugin id in the fourth
    // field, where others carry their name.
    void device (std::size_t project, const std::string& role, const std::string& name, const std::string& format = "vst3",
                 const std::string& pluginId = {})
    {
        const auto& p = projects[project];
        rows.push_back ({p.id, role, pluginId, format == "builtin" ? pluginId : name, name, format, "", p.sourceFormat});
    }

    DnaGoToFigures figures (const std::vector<DnaPeriod>& periods = {}) const
    {
        return goToFigures (rows, projects, songs, std::nullopt, periods);
    }

    std::vector<DnaProject> projects;
    std::vector<DnaSong> songs;
    std::vector<DnaDeviceRow> rows;
};

std::vector<std::string> texts (const DnaGoToGroup& group)
{
    std::vector<std::string> result;
    for (const auto& e : group.entries)
        result.push_back (e.text + " " + std::to_string (e.songs));
    return result;
}
} // namespace

TEST (DnaGoTo, noSongsOrNoReadableFormatsGiveEmptyFigures)
{
    Devices none;
    const auto empty = none.figures();
    // Stops the test if a figure is absent, since the subscripts below do not check their range.
    ASSERT_EQ (empty.figures.size(), 2u);
    EXPECT_EQ (empty.figures[0].title, "Go-to instruments");
    EXPECT_EQ (empty.figures[1].title, "Go-to effects");
    for (const auto& f : empty.figures)
    {
        EXPECT_EQ (f.value, "-");
        EXPECT_EQ (f.topCount, 0);
        EXPECT_TRUE (f.groups.empty());
        EXPECT_EQ (f.readableSongs, 0);
    }
    EXPECT_EQ (empty.songsWithoutReadablePlugins, 0);

    Devices trackers;
    trackers.device (trackers.song ("it"), "instrument", "Sampler");
    trackers.song ("mod");
    const auto result = trackers.figures();
    // Both songs count, even the one with a device row: the project's format decides, not the
    // presence of rows.
    EXPECT_EQ (result.songsWithoutReadablePlugins, 2);
    EXPECT_EQ (result.figures[0].value, "-");
    EXPECT_EQ (result.figures[0].readableSongs, 0);
}

TEST (DnaGoTo, songsCountOncePerEntryAndPluginsWinTies)
{
    Devices d;
    const auto a = d.song ("ableton");
    const auto b = d.song ("bitwig");
    const auto c = d.song ("ableton");
    const auto e = d.song ("reaper");
    const auto f = d.song ("reaper");
    // The same plugin on three tracks of one song counts once; two songs share a plugin id.
    d.device (a, "instrument", "Serum", "vst3", "vst3:SERUM");
    d.device (a, "instrument", "Serum", "vst3", "vst3:SERUM");
    d.device (a, "instrument", "Serum", "vst3", "vst3:SERUM");
    d.device (b, "instrument", "Serum x64", "vst3", "vst3:SERUM");
    d.device (c, "instrument", "Serum", "vst3", "vst3:SERUM");
    d.device (e, "instrument", "Vital", "clap", "clap:vital");
    // Workstation devices with the same name stay apart per workstation.
    d.device (a, "audioFX", "Delay", "builtin", "Delay");
    d.device (b, "audioFX", "Delay", "builtin", "Delay");
    d.device (c, "audioFX", "Delay", "builtin", "Delay");
    d.device (e, "audioFX", "Pro-Q 3", "vst3", "vst3:PROQ");
    d.device (f, "audioFX", "Pro-Q 3", "vst3", "vst3:PROQ");
    // A noteFX row counts in neither figure. As an effect, its one song would tie with the second
    // delay, and as a plugin it would then come before it in runnersUp.
    d.device (a, "noteFX", "Arp", "vst3", "vst3:ARP");

    const auto result = d.figures();
    const auto& instruments = result.figures[0];
    // Song f has no instrument at all and is still among the 5.
    EXPECT_EQ (instruments.readableSongs, 5);
    EXPECT_EQ (instruments.value, "Serum");
    // Five rows give 3 songs: a's three rows count once, and b joins through its plugin id despite
    // the different name.
    EXPECT_EQ (instruments.topCount, 3);
    EXPECT_EQ (instruments.runnersUp, (std::vector<std::string> {"Vital"}));
    ASSERT_EQ (instruments.groups.size(), 1u);
    EXPECT_EQ (texts (instruments.groups[0]), (std::vector<std::string> {"Serum 3", "Vital 1"}));

    const auto& effects = result.figures[1];
    ASSERT_EQ (effects.groups.size(), 2u);
    EXPECT_EQ (effects.groups[0].name, "Third-party plugins");
    EXPECT_EQ (effects.groups[1].name, "DAW devices");
    EXPECT_EQ (texts (effects.groups[1]), (std::vector<std::string> {"Delay (Ableton Live) 2", "Delay (Bitwig Studio) 1"}));
    EXPECT_EQ (effects.value, "Pro-Q 3"); // 2 songs, as many as the Ableton delay: the plugin wins
    EXPECT_EQ (effects.runnersUp, (std::vector<std::string> {"Delay (Ableton Live)", "Delay (Bitwig Studio)"}));
}

TEST (DnaGoTo, onlyTheRepresentativeCountsAndPeriodsSplitTheSongs)
{
    Devices d;
    const auto first = d.song ("reaper", 2015);
    const auto second = d.song ("reaper", 2015);
    const auto third = d.song ("reaper", 2021);
    const auto undated = d.song ("reaper", std::nullopt);
    for (const auto s : {first, second, third, undated})
        d.device (s, "instrument", "Pigments", "vst3", "vst3:PIG");
    // An older version of the first song used another plugin, no longer there.
    DnaProject old = d.projects[first];
    // The copy needs its own id, because rows are matched by id and would otherwise belong to the
    // first song's representative.
    old.id = 99;
    d.projects.push_back (old);
    // Adds index 4 as a version and leaves the representative at 0, so the device added next must
    // not show up.
    d.songs[first].versions.push_back (d.projects.size() - 1);
    d.device (d.projects.size() - 1, "instrument", "Massive", "vst3", "vst3:MASSIVE");

    const auto result = d.figures ({{2015, 2016}, {2017, 2019}, {2020, 2022}});
    const auto& group = result.figures[0].groups.at (0);
    ASSERT_EQ (group.entries.size(), 1u);
    EXPECT_EQ (group.entries[0].text, "Pigments");
    EXPECT_EQ (group.entries[0].songs, 4);
    // Two songs of 2015, none from 2017 to 2019, one of 2021. The undated song is in the total of
    // 4 but in no period, so these add up to 3.
    EXPECT_EQ (group.entries[0].perPeriod, (std::vector<std::int64_t> {2, 0, 1}));
}

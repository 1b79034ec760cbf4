// MorningDAW project files written in the tests as JSON: the header, song
// texts, mixer values and colours, audio clips, devices, the pattern order
// and studio patterns with their timing entries, and what is counted instead
// of refused.

#include "Core/Readers/MorningDaw/MorningDawFile.h"

#include <gtest/gtest.h>

#include <string>

namespace sarnik
{
namespace
{
MorningDawParse parse (const std::string& text)
{
    return parseMorningDawProject (text.data(), text.size());
}

/** A project of one song with the given members (without braces). */
MorningDawSong song (const std::string& members, std::int64_t* version = nullptr)
{
    const auto result = parse (R"({"format":"mdproject","version":4,"songs":[{)" + members + "}]}");
    EXPECT_TRUE (result.project.has_value());
    if (version != nullptr)
        *version = result.project->version;
    return result.project ? result.project->songs.at (0) : MorningDawSong();
}

TEST (MorningDawProject, onlyAWrongHeaderRefusesTheFile)
{
    EXPECT_EQ (parse (R"({"format":"mdproject","version":4.0})").error, "Not a MorningDAW project");
    EXPECT_EQ (parse (R"({"format":"mdproject","format":"mdproject","version":4})").error, "Not a MorningDAW project");
    EXPECT_EQ (parse (R"([1,2])").error, "Not a MorningDAW project");
    // These faults past the header do not refuse the file: version 7 is kept, the negative
    // active_song becomes 0, and the entry 3, which is no object, still takes its place in songs
    // with one unreadable part.
    const auto seven = parse (R"({"format":"mdproject","version":7,"active_song":-2,"songs":[3]})");
    ASSERT_TRUE (seven.project.has_value());
    EXPECT_EQ (seven.project->version, 7);
    EXPECT_EQ (seven.project->activeSong, 0);
    ASSERT_EQ (seven.project->songs.size(), 1u);
    EXPECT_EQ (seven.project->songs[0].unreadableParts, 1);
    // The index 3 is kept although the project has no songs, so code that uses activeSong must
    // check it against the song list itself.
    EXPECT_EQ (parse (R"({"format":"mdproject","version":1,"active_song":3})").project->activeSong, 3);
}

TEST (MorningDawProject, songTextsAndTheLinesPerBeat)
{
    EXPECT_EQ (song (R"("title":"Untitled","lpb":4)").title, "");
    // The doubled backslash leaves a JSON escape that decodes to a real tab. In a title that tab
    // drops the whole text and counts one part; the description below keeps both tab and line
    // break.
    const auto tab = song ("\"title\":\"a\\tb\",\"lpb\":4");
    EXPECT_EQ (tab.title, "");
    EXPECT_EQ (tab.unreadableParts, 1);
    EXPECT_EQ (song ("\"description\":\"a\\tb\\nc\",\"lpb\":4").description, "a\tb\nc");
    EXPECT_EQ (song (R"("author":")" + std::string (1001, 'x') + R"(","lpb":4)").unreadableParts, 1);
    // Without lpb one part is counted, yet the rest of the song is still read, as the bpm shows.
    const auto noLpb = song (R"("bpm":120,"track_mix":[{}])");
    EXPECT_EQ (noLpb.unreadableParts, 1);
    EXPECT_EQ (noLpb.bpm, 120.0);
    EXPECT_EQ (song (R"("lpb":0.5)").unreadableParts, 1);
}

TEST (MorningDawProject, mixerValuesAndColours)
{
    // Puts the given members into the mixer entry of track 0 and returns the mix with the song's
    // count. The audio clip is complete, so it gives the track content without adding to the
    // count, and the second value tells about the mixer members alone.
    const auto mix = [] (const std::string& value)
    {
        const auto s = song (R"("lpb":4,"audio_assets":[{"path":"a.wav"}],"audio_clips":[{"t":0,"a":0,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false}],"track_mix":[{)"
                             + value + "}]");
        EXPECT_EQ (s.tracks.size(), 1u);
        return std::pair (s.tracks.empty() ? MorningDawTrackMix() : s.tracks[0].mix, s.unreadableParts);
    };
    // 4278190335 is 0xFF0000FF and gives pure red. 0 is accepted without a count, while 16777215,
    // which is 0x00FFFFFF with a zero top byte, is counted.
    EXPECT_EQ (mix (R"("color":4278190335)").first.color, "#ff0000");
    EXPECT_EQ (mix (R"("color":0)").second, 0);
    EXPECT_EQ (mix (R"("color":16777215)").second, 1);
    EXPECT_EQ (mix (R"("color":-1)").second, 1);
    // Mute is a number here: 2 is on, 0 is off, and -1 or a JSON true is counted. The audio clips
    // differ, their mute is true or false.
    EXPECT_EQ (mix (R"("mute":2)").first.mute, true);
    EXPECT_EQ (mix (R"("mute":0)").first.mute, false);
    EXPECT_EQ (mix (R"("mute":-1)").second, 1);
    EXPECT_EQ (mix (R"("mute":true)").second, 1);
    EXPECT_EQ (mix (R"("pan":1.5,"gain":-1)").second, 2);
    EXPECT_TRUE (mix (R"("audio_out_track":3)").first.routedToTrack);
}

TEST (MorningDawProject, audioClipsAndTheirChecks)
{
    const auto clips = [] (const std::string& clip, const std::string& extra = {})
    {
        const auto s = song (R"("lpb":4,"audio_assets":[{"path":"a.wav"},{"path":""},{"path":"c.wav"}],"audio_clips":[{)" + clip
                             + "}]" + extra);
        return s;
    };
    const std::string base = R"("t":0,"a":0,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false)";
    EXPECT_EQ (clips (base).audioClips.size(), 1u);
    // A warp_source equal to the clip's own asset is no warp, and the transpose of 3 reads as 0.
    // With source 2 below, the clip is warped and its asset becomes 2.
    const auto same = clips (base + R"(,"warp_source":0,"transpose":3,"warp_scale":2)");
    ASSERT_EQ (same.audioClips.size(), 1u);
    EXPECT_FALSE (same.audioClips[0].warped);
    EXPECT_EQ (same.audioClips[0].transpose, 0.0);
    const auto warped = clips (base + R"(,"warp_source":2,"warp_scale":2)");
    ASSERT_EQ (warped.audioClips.size(), 1u);
    EXPECT_TRUE (warped.audioClips[0].warped);
    EXPECT_EQ (warped.audioClips[0].asset, 2);
    EXPECT_EQ (clips (R"("t":0,"a":0,"start":0,"len":4,"off":0,"rate":1.5,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false,"warp_source":2)").unreadableParts, 1);
    EXPECT_EQ (clips (R"("t":0,"a":0,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"inv":false)").unreadableParts, 1);
    EXPECT_EQ (clips (R"("t":0,"a":1,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false)").unreadableParts, 1);
    const auto limited = clips (R"("t":2,"a":0,"start":0,"len":4,"off":0,"rate":1,"semis":0,"gain":1,"mute":false,"rev":false,"inv":false)",
                                R"(,"track_ids":[1,2])");
    EXPECT_TRUE (limited.audioClips.empty());
    EXPECT_EQ (limited.unreadableParts, 1);
}

TEST (MorningDawProject, devicesAndTheirPluginIds)
{
    // track_inst holds instrument numbers from 1, with 0 for none: track 0 gets Synth, track 1 the
    // entry without name or id, track 2 nothing. That second instrument is not among the five
    // devices, which come as instrument, track effects, master effects.
    const auto s = song (std::string (R"("lpb":4,"instruments":[{"name":"Synth","kind":3,"clap_id":"vst3:)") + std::string (32, 'A')
                         + R"("},{"kind":1}],"track_inst":[1,2,0],"track_instrument_dev":[{"on":0}],)"
                         + R"("track_dsp":[[{"name":"Verb","kind":12,"on":1},{"name":"AU","kind":1,"clap_id":"au:)"
                         + "61756678" "64656c79" "4170706c" + R"("}]],"master_dsp":[{"name":"Lim","kind":5,"clap_id":"vst3:abc"},{"name":"C","kind":1,"clap_id":"com.x","plugin_name":"Clapper","plugin_vendor":"V","clap_state":"s"}])");
    ASSERT_EQ (s.devices.size(), 5u);
    EXPECT_EQ (s.devices[0].pluginId, "vst3:" + std::string (32, 'A'));
    EXPECT_EQ (s.devices[0].role, "instrument");
    EXPECT_EQ (s.devices[0].enabled, false);
    EXPECT_EQ (s.devices[1].pluginId, "builtin:morningdaw:12");
    EXPECT_EQ (s.devices[1].slot, 0);
    // The 24 hex digits are three codes of four bytes: 61756678 is aufx, 64656c79 is dely,
    // 4170706c is Appl.
    EXPECT_EQ (s.devices[2].pluginId, "au:aufx:dely:Appl");
    // The text abc is not 32 digits like the id of the first device, so the id stays empty, but
    // the device is kept with its format. Track -1 stands for the master chain.
    EXPECT_EQ (s.devices[3].format, "vst3");
    EXPECT_EQ (s.devices[3].pluginId, "");
    EXPECT_EQ (s.devices[3].track, -1);
    EXPECT_EQ (s.devices[4].name, "Clapper");
    EXPECT_EQ (s.devices[4].pluginId, "clap:com.x");
    EXPECT_EQ (s.devices[4].state, "s");
    EXPECT_EQ (s.unreadableParts, 1);
}

TEST (MorningDawPatterns, theOrderPlaysPatternsIntoTimelineClips)
{
    // Positions and lengths are in rows, and the order plays pattern 0 at rows 0 and 16. A note
    // number is two above its pitch, so 62 gives 60. The second timing value counts 65536ths of a
    // row and the third 256ths: track 1 starts at 4 + 32768/65536 = 4.5, and 256 is one row long.
    const auto s = song (R"("lpb":4,"patterns":[{"rows":16,"cells":[{"t":0,"r":0,"note":62,"tm":[[0,0,256,100]]},
        {"t":0,"r":16,"note":62,"tm":[[0,0,256,100]]},{"t":1,"r":4,"note":50,"tm":[[0,32768,512,90]]}]},{"rows":0}],
        "order":[0,0,1,0],"arr_clips":[{"t":1,"start":20,"len":4,"mute":true}])");
    ASSERT_EQ (s.tracks.size(), 2u);
    const auto& first = s.tracks[0].clips.at (0);
    EXPECT_EQ (first.length, 0.0);
    ASSERT_EQ (first.notes.size(), 2u);
    EXPECT_EQ (first.notes[0].pitch, 60);
    EXPECT_EQ (first.notes[1].position, 16.0);
    EXPECT_EQ (first.notes[0].length, 1.0);
    // Track 1's second play at row 20 is silenced by the muted clip.
    ASSERT_EQ (s.tracks[1].clips.at (0).notes.size(), 1u);
    EXPECT_EQ (s.tracks[1].clips[0].notes[0].position, 4.5);
    // The cell at row 16 (twice) and the pattern of 0 rows, which ends the order.
    EXPECT_EQ (s.unreadableParts, 3);
}

TEST (MorningDawPatterns, timingEntriesBecomeNotesOrAreSkippedOrCounted)
{
    // Pairs an entry with the notes it yields and the invalid notes it counts. The first value
    // picks the note column: 0 is note, 1 is note2, which this cell lacks, so that entry is
    // skipped without a count, while 16 is out of range. A fifth value of 1 also skips, but 2 is
    // counted, as are length 0, velocity 128 and a list of two.
    const std::pair<std::string, std::pair<int, std::int64_t>> cases[] = {
        { R"([0,0,256,100])", { 1, 0 } },
        { R"([16,0,256,100])", { 0, 1 } },
        { R"([1,0,256,100])", { 0, 0 } },
        { R"([0,65535,256,100])", { 1, 0 } },
        { R"([0,0,256,100,1])", { 0, 0 } },
        { R"([0,0,256,100,2])", { 0, 1 } },
        { R"([0,0,0,100])", { 0, 1 } },
        { R"([0,0,256,128])", { 0, 1 } },
        { R"([0,0])", { 0, 1 } },
    };
    for (const auto& [entry, expected] : cases)
    {
        const auto s = song (R"("lpb":4,"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":2,"tm":[)" + entry + "]}]}],\"order\":[0]");
        // An entry without a note can leave the song without tracks, so that case must be caught
        // before at(0), which would throw.
        const int notes = s.tracks.empty() ? 0 : (int) s.tracks[0].clips.at (0).notes.size();
        EXPECT_EQ (notes, expected.first) << entry;
        EXPECT_EQ (s.invalidNotes, expected.second) << entry;
    }
    // Both columns lose two: 129 gives 127, the highest pitch, and 1 gives -1, an invalid note.
    const auto pitches = song (R"("lpb":4,"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":129,"note2":1,"tm":[[0,0,256,1],[1,0,256,1]]}]}],"order":[0])");
    EXPECT_EQ (pitches.tracks.at (0).clips.at (0).notes.at (0).pitch, 127);
    EXPECT_EQ (pitches.invalidNotes, 1);
    EXPECT_EQ (song (R"("lpb":4,"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"tm":5}]}],"order":[0])").invalidNotes, 1);
}

TEST (MorningDawPatterns, studioPatternsPlayedByArrangementClips)
{
    // Cells name a track by its place in the pattern's own track_ids: t 0 means id 9, which is at
    // index 1 of the song's track_ids. So the notes land on slot 1 although the clips name t 0.
    const std::string patterns = R"("track_ids":[7,9],"studio_patterns":[{"id":1,"rows":4,"track_ids":[9],"name":"P","cells":[{"t":0,"r":0,"note":62,"tm":[[0,0,256,100]]},{"t":0,"r":3,"note":62,"tm":[[0,0,256,100]]}]},
        {"id":2,"rows":4,"track_ids":[9],"cells":[]},{"id":2,"rows":4,"track_ids":[9],"cells":[]},{"id":3,"rows":4,"track_ids":[5],"cells":[]}])";
    const auto s = song (R"("lpb":4,)" + patterns + R"(,"arr_clips":[{"t":0,"start":8,"len":10,"pattern_id":1},{"t":0,"start":0,"len":4,"pattern_id":1,"pattern_offset":0.5},{"t":0,"start":0,"len":4,"pattern_id":2},{"t":0,"start":0,"len":4,"pattern_id":1,"mute":true}])");
    ASSERT_EQ (s.tracks.size(), 1u);
    EXPECT_EQ (s.tracks[0].slot, 1);
    const auto& clip = s.tracks[0].clips.at (0);
    EXPECT_EQ (clip.name, "P");
    // 10 rows of a 4-row pattern: plays at 0 and 4 whole, at 8 only row 0.
    ASSERT_EQ (clip.notes.size(), 5u);
    // The third repeat begins 8 rows into a clip that starts at row 8, so its note lies at 16:
    // positions count from the start of the song, not of the clip.
    EXPECT_EQ (clip.notes.back().position, 16.0);
    // Duplicate id 2 (once), track 5 not in the song, the offset clip, the clip of id 2.
    EXPECT_EQ (s.unreadableParts, 4);
}

TEST (MorningDawPatterns, playsPastTheSongsNoteBudgetAreLeftOutAndCounted)
{
    const std::string text = R"({"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":62,"tm":[[0,0,256,100],[0,1,256,100]]}]}],
        "order":[0,0,0,0,0],"studio_patterns":[{"id":1,"rows":4,"track_ids":[0],"cells":[{"t":0,"r":0,"note":62,"tm":[[0,0,256,100]]}]}],
        "track_ids":[0],"arr_clips":[{"t":0,"start":0,"len":8,"pattern_id":1}]})";
    const auto parsed = parseJson (text.data(), text.size());
    ASSERT_TRUE (parsed.value.has_value());
    std::int64_t unreadable = 0, invalid = 0, over = 0;
    // The state refers to the three counters, so they must outlive it and can be read directly
    // after a call. 7 is the number of notes the song may take, shared by both steps below.
    MorningDawSongState state { unreadable, invalid, over, 7 };
    const auto clips = readMorningDawArrangementClips (*parsed.value, unreadable);
    MorningDawClipMap map;
    readMorningDawPatternOrder (*parsed.value, clips, map, state);
    // Three plays of two notes fit, the fourth does not, and the order stops.
    EXPECT_EQ (map[0].at (0).notes.size(), 6u);
    EXPECT_EQ (over, 1);
    // Six of seven notes are used, and the studio clip needs two, one for each play of 4 rows. It
    // is left out whole: track 0 keeps the single clip from the order, and over grows by one for
    // the clip, not by its notes.
    applyMorningDawStudioPatterns (*parsed.value, clips, map, state);
    EXPECT_EQ (map[0].size(), 1u);
    EXPECT_EQ (over, 2);
    EXPECT_EQ (unreadable, 2);
}

} // namespace
} // namespace sarnik

// The tracks of the set: groups, audio and MIDI tracks from the prototypes,
// their ids, groups, outputs and mixer values, the main track and master
// channel, return tracks, and the plugin records no track took.

#include "AbletonWriterTestSupport.h"

namespace sarnik::test
{
namespace
{
/** The written tracks under `LiveSet/Tracks`, in order. */
std::vector<juce::XmlElement*> liveTracks (juce::XmlElement& liveSet)
{
    // The pointers belong to the set's XML tree and are valid only as long as that tree lives.
    std::vector<juce::XmlElement*> tracks;
    for (auto* t = liveSet.getChildByName ("Tracks")->getFirstChildElement(); t != nullptr; t = t->getNextElement())
        tracks.push_back (t);
    return tracks;
}

// Puts a track on one line, such as "MidiTrack 14 B group 13 -> AudioOut/GroupTrack/Group". A
// group of -1 means that the track is in none.
juce::String trackLine (juce::XmlElement* t)
{
    return t->getTagName() + " " + t->getStringAttribute ("Id") + " " + valueAt (t, "Name/EffectiveName") + " group "
           + valueAt (t, "TrackGroupId") + " -> " + valueAt (t, "DeviceChain/AudioOutputRouting/Target") + "/"
           + valueAt (t, "DeviceChain/AudioOutputRouting/UpperDisplayString");
}

// One text for the whole set, so a failed comparison shows all tracks with their order and ids at
// once.
juce::String linesOf (juce::XmlElement& liveSet)
{
    juce::StringArray lines;
    for (auto* t : liveTracks (liveSet))
        lines.add (trackLine (t));
    return lines.joinIntoString ("\n");
}

// Keeps the order of the reports but drops their location, so the expected lists in these tests
// also fix the order in which the writer reports.
std::vector<std::string> reasons (const ProjectWriteResult& result)
{
    std::vector<std::string> texts;
    for (const auto& o : result.omissions)
        texts.push_back (o.item + ": " + o.reason);
    return texts;
}

// Takes and returns the track by value, so that it can be nested with child inside the case
// tables.
ExportTrack withNotes (ExportTrack track, std::vector<ExportNote> notes)
{
    track.notes = std::move (notes);
    return track;
}

// The parent is given by its id, not its name: "a" and not "A".
ExportTrack child (ExportTrack track, const std::string& parent)
{
    track.parentId = parent;
    return track;
}
} // namespace

TEST (AbletonSetTracks, GroupsTakeTheFirstIdsAndTheirChildrenOutputIntoThem)
{
    struct Case
    {
        const char* what;
        std::vector<ExportTrack> tracks;
        const char* lines;
        std::vector<std::string> omissions;
    };
    // In the last case Lost stands before G but gets 14 while G gets 13, because groups are
    // numbered before the other tracks. In the second case C stands between B and D, which breaks
    // up group A. A is reported once, and its children lose their group without a report of their
    // own.
    const Case cases[] = {
        { "a group with two children and a track after it",
          { liveTrack ("A", "a", "tracks"), child (withNotes (liveTrack ("B", "b"), { liveNote (0, 1, 60) }), "a"),
            child (liveTrack ("C", "c"), "a"), liveTrack ("D", "d") },
          "GroupTrack 13 A group -1 -> AudioOut/Master/Master\n"
          "MidiTrack 14 B group 13 -> AudioOut/GroupTrack/Group\n"
          "MidiTrack 15 C group 13 -> AudioOut/GroupTrack/Group\n"
          "MidiTrack 16 D group -1 -> AudioOut/Master/Master",
          {} },
        { "a group whose children are apart is an empty MIDI track and its children stand alone",
          { liveTrack ("A", "a", "tracks"), child (liveTrack ("B", "b"), "a"), liveTrack ("C", "c"),
            child (liveTrack ("D", "d"), "a") },
          "MidiTrack 13 A group -1 -> AudioOut/Master/Master\n"
          "MidiTrack 14 B group -1 -> AudioOut/Master/Master\n"
          "MidiTrack 15 C group -1 -> AudioOut/Master/Master\n"
          "MidiTrack 16 D group -1 -> AudioOut/Master/Master",
          { "A: Group track was written without grouping because its children are not contiguous" } },
        { "a missing parent, a return track and content on a group",
          { child (liveTrack ("Lost", "l"), "nobody"), liveTrack ("Rev", "r", "tracks"),
            withNotes (liveTrack ("G", "g", "tracks"), { liveNote (0, 1, 60) }), child (liveTrack ("In", "i"), "g") },
          "MidiTrack 14 Lost group -1 -> AudioOut/Master/Master\n"
          "GroupTrack 13 G group -1 -> AudioOut/Master/Master\n"
          "MidiTrack 15 In group 13 -> AudioOut/GroupTrack/Group",
          { "Lost: Track was not grouped because its parent is missing or invalid", "Rev: Return track was not exported",
            "G: Group track content was not exported" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        timeline.tracks = c.tracks;
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        EXPECT_EQ (linesOf (*set.liveSet), c.lines);
        EXPECT_EQ (reasons (set.result), c.omissions);
        // Checked for every layout, as a broken group or a track left out must not leave ids that
        // clash or point nowhere.
        expectConsistentIds (*set.liveSet);
    }
}

TEST (AbletonSetTracks, ATrackWithAudioAndNotesBecomesAnAudioTrackAndThenAMidiTrack)
{
    TempFolder folder;
    writeTestWav (folder.file ("Kick.wav"), 2.0);
    auto timeline = plainExportTimeline();
    auto track = withNotes (liveTrack ("Both", "both", "notes audio"), { liveNote (0, 1, 60) });
    // Four beats over two seconds of sample, so the section is not stretched at 120 BPM.
    track.audioSections = { { 0.0, 4.0, 0.0, 2.0, folder.file ("Kick.wav").getFullPathName().toStdString(), {}, false } };
    // Above the limit of 1.99526238, so both Live tracks made from this one should be limited.
    track.volume = 3.0;
    track.pan = 0.75;
    PluginStateRecord synth;
    // A plugin record finds its track by the track's id, not by its name.
    synth.trackKey = "both";
    synth.format = "stock";
    synth.name = "Operator";
    timeline.pluginStates = { synth };
    timeline.tracks = { track };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    EXPECT_EQ (linesOf (*set.liveSet), "AudioTrack 13 Both group -1 -> AudioOut/Master/Master\n"
                                       "MidiTrack 14 Both group -1 -> AudioOut/Master/Master");
    for (auto* t : liveTracks (*set.liveSet))
    {
        EXPECT_EQ (valueAt (t, "DeviceChain/Mixer/Volume/Manual"), "1.99526238");
        // Live's pan runs from -1 to 1, so 0.75 becomes (0.75 - 0.5) * 2 = 0.5, on both tracks
        // alike.
        EXPECT_EQ (valueAt (t, "DeviceChain/Mixer/Pan/Manual"), "0.5");
    }
    // The volume is reported once per Live track. The instrument's refusal stands between the two,
    // as it comes up while the MIDI track is written and before that track's volume.
    EXPECT_EQ (reasons (set.result), (std::vector<std::string> { "Both: Volume above +6 dB was limited to +6 dB",
                                                                 "Operator: This instrument cannot be written to Ableton",
                                                                 "Both: Volume above +6 dB was limited to +6 dB" }));
    // The device chain is the MIDI track's alone: the record is refused once.
    EXPECT_EQ (set.result.pluginsOmitted, 1);
    EXPECT_EQ (set.result.notesWritten, 1);
    EXPECT_EQ (set.result.audioClipsWritten, 1);

    // Also when the MIDI track holds only empty sections.
    timeline.tracks[0].notes.clear();
    timeline.tracks[0].midiSections = { { 0, 4, "Empty", "", false } };
    timeline.tracks[0].volume.reset();
    // A file name of its own keeps this set apart from the first one in the same folder.
    const auto sectionsOnly = writeLiveSet (timeline, folder.folder, "Sections.als");
    ASSERT_EQ (sectionsOnly.result.error, "");
    EXPECT_EQ (linesOf (*sectionsOnly.liveSet), "AudioTrack 13 Both group -1 -> AudioOut/Master/Master\n"
                                                "MidiTrack 14 Both group -1 -> AudioOut/Master/Master");
    EXPECT_EQ (sectionsOnly.result.pluginsOmitted, 1);
}

TEST (AbletonSetTracks, TheMainTrackOrTheMasterChannelSetsTheMaster)
{
    struct Case
    {
        const char* what;
        std::vector<ExportTrack> tracks;
        std::vector<ProjectChannel> channels;
        const char* volume;
        const char* pan;
        std::vector<std::string> omissions;
    };
    // The id makes this the main track, while the name serves just for the report.
    ExportTrack main = liveTrack ("Main", "als_main_track", "tracks");
    main.volume = 2.5;
    ProjectChannel master;
    master.id = "m";
    master.role = "master";
    // Channel values are optional texts, unlike the numbers on a track, so the writer has to parse
    // them.
    master.volume = "0.5";
    master.pan = "0.25";
    // A copy of the master channel that keeps the id "m" and has no name. The report for it
    // therefore reads "m: Mixer channel was not exported".
    ProjectChannel bus = master;
    bus.role = "bus";
    bus.volume = "0.1";
    // One value that is no number and one that is missing. Both fall back to the defaults, volume
    // 1 and pan 0, without a report.
    ProjectChannel unreadable = master;
    unreadable.volume = "loud";
    unreadable.pan.reset();
    // The master channel's pan of 0.25 becomes (0.25 - 0.5) * 2 = -0.5. In the first case the main
    // track has no pan of its own, and the 0 shows that the channel's value is not mixed in.
    const Case cases[] = {
        { "the main track wins over a master channel", { main }, { master }, "1.99526238", "0",
          { "Main: Volume above +6 dB was limited to +6 dB" } },
        // A channel of another role has no place in the set: it is named, not lost.
        { "a master channel without a name", {}, { bus, master }, "0.5", "-0.5", { "m: Mixer channel was not exported" } },
        { "a master channel with texts that are no numbers", {}, { unreadable }, "1", "0", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        timeline.tracks = c.tracks;
        timeline.channels = c.channels;
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        EXPECT_EQ (valueAt (set.liveSet, "MasterTrack/DeviceChain/Mixer/Volume/Manual"), c.volume);
        EXPECT_EQ (valueAt (set.liveSet, "MasterTrack/DeviceChain/Mixer/Pan/Manual"), c.pan);
        EXPECT_EQ (reasons (set.result), c.omissions);
        // The main track sets the master and must not appear among the ordinary tracks as well.
        EXPECT_TRUE (liveTracks (*set.liveSet).empty());
    }
}

TEST (AbletonSetTracks, MixerValuesMuteAndVolumeLimits)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    auto centre = liveTrack ("Centre", "c");
    // An explicit centre gives 0. The volume is left unset on this track and should be written as
    // 1.
    centre.pan = 0.5;
    auto quiet = liveTrack ("Quiet", "q");
    // Silence lies below Live's lowest fader value, so it is raised to -70 dB and reported, while
    // a pan of 0 goes hard left to -1 without a report.
    quiet.volume = 0.0;
    quiet.pan = 0.0;
    // Needs a note so that the set has a clip in which the mute can be seen.
    auto muted = withNotes (liveTrack ("Muted", "m"), { liveNote (0, 1, 60) });
    muted.muted = true;
    muted.volume = 0.5;
    timeline.tracks = { centre, quiet, muted };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    const auto tracks = liveTracks (*set.liveSet);
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (valueAt (tracks[0], "DeviceChain/Mixer/Pan/Manual"), "0");
    EXPECT_EQ (valueAt (tracks[0], "DeviceChain/Mixer/Volume/Manual"), "1");
    EXPECT_EQ (valueAt (tracks[1], "DeviceChain/Mixer/Volume/Manual"), "0.0003162277571");
    EXPECT_EQ (valueAt (tracks[1], "DeviceChain/Mixer/Pan/Manual"), "-1");
    EXPECT_EQ (valueAt (tracks[2], "DeviceChain/Mixer/Volume/Manual"), "0.5");
    EXPECT_EQ (valueAt (tracks[0], "DeviceChain/Mixer/Speaker/Manual"), "true");
    // Speaker is the track's on switch, so a muted track has false here. Its clips are disabled
    // too, which the next check covers.
    EXPECT_EQ (valueAt (tracks[2], "DeviceChain/Mixer/Speaker/Manual"), "false");
    for (auto* clip : elementsNamed (*tracks[2], "MidiClip"))
        EXPECT_EQ (valueAt (clip, "Disabled"), "true");
    EXPECT_EQ (reasons (set.result), std::vector<std::string> { "Quiet: Volume below -70 dB was raised to -70 dB" });
}

TEST (AbletonSetTracks, PluginRecordsWithoutADeviceChainAreReportedOnce)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.tracks = { liveTrack ("Bus", "bus", "tracks"), child (liveTrack ("In", "in"), "bus"),
                        liveTrack ("Rev", "rev", "tracks"), liveTrack ("Main", "als_main_track", "tracks") };
    // Builds a record with the defaults of an audio effect without an omission text. A text given
    // there is expected back as the reported reason.
    const auto record = [] (const char* key, const char* name, const char* format, const char* omission = "",
                            const char* role = "audioFX")
    {
        PluginStateRecord r;
        r.trackKey = key;
        r.name = name;
        r.format = format;
        r.omission = omission;
        r.role = role;
        return r;
    };
    // The group and the main track take their effects like an audio track
    // (each refused here for a reason of its own); only the return track and
    // the record on no track find no chain.
    timeline.pluginStates = { record ("bus", "Glue", "vst3"), record ("bus", "Synth", "vst3", "", "instrument"),
                              record ("rev", "", "vst2"),
                              record ("als_main_track", "Limiter", "au", "The plugin's state could not be read"),
                              record ("", "Loose", "clap"), record ("in", "Arp", "clap"), record ("in", "Keys", "vst3", "Own note") };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    EXPECT_EQ (set.result.pluginsOmitted, 7);
    // Tracks under Tracks come first, in their order, and on Bus the instrument is reported before
    // the effect although its record comes later. Then follow the return track itself, the main
    // track's effect, and last the records that found no chain. The record without a name is
    // listed as "Plugin".
    const std::vector<ExportOmission> expected {
        { "Synth", "Instrument plugins cannot be placed on an audio track", "track Bus" },
        { "Glue", "Plugin settings are empty", "track Bus" },
        { "Arp", "CLAP plugins cannot be written to Ableton", "track In" },
        { "Keys", "Own note", "track In" },
        { "Rev", "Return track was not exported", "" },
        { "Limiter", "The plugin's state could not be read", "track Main" },
        { "Plugin", "Track was not exported", "" },
        { "Loose", "Track was not exported", "" },
    };
    // Stops on a different count, as the loop below reads both lists by the same index.
    ASSERT_EQ (set.result.omissions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (set.result.omissions[i].item, expected[i].item) << i;
        EXPECT_EQ (set.result.omissions[i].reason, expected[i].reason) << i;
        EXPECT_EQ (set.result.omissions[i].location, expected[i].location) << i;
    }
    // Plugins are counted apart from other items: of the eight reports seven are plugins, and the
    // one left is the return track Rev.
    EXPECT_EQ (set.result.itemsOmitted, 1);
}

} // namespace sarnik::test

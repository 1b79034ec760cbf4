// The FL conversion: the mixer routing with its levels, the playlist on the
// arrangement, the channel devices, and the whole document built from
// streams as the format gives them, with the failures of the conversion.

#include "Core/Readers/FlStudio/FlChannelDevices.h"
#include "Core/Readers/FlStudio/FlConversion.h"
#include "Core/Readers/FlStudio/FlMixerImport.h"
#include "Core/Readers/FlStudio/FlPlaylist.h"

#include "Core/Readers/FlStudio/FlNodeText.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

#include <functional>

namespace sarnik
{
namespace
{
using namespace fltest;

// Everything but the index is optional, so a case can tell a value the file never stored from a
// stored 0. Pan and volume stay unset unless given.
FlpChannel soundChannel (std::int32_t index, std::optional<std::int32_t> type, std::optional<std::int32_t> insert,
                         std::optional<std::int32_t> pan = std::nullopt,
                         std::optional<std::int32_t> volume = std::nullopt)
{
    FlpChannel channel;
    channel.index = index;
    channel.type = type;
    channel.insert = insert;
    channel.pan = pan;
    channel.volume = volume;
    return channel;
}

// Lets addFlChannelMix append to an empty Track and returns the text of the children alone, so a
// case sees just the Channel node and not the Track around it.
std::string mixOf (const FlpChannel& channel, const FlpProject& project)
{
    auto track = makeXmlNode ("Track", {}, {});
    addFlChannelMix (track, channel, project);
    return nodesText (track.children);
}

TEST (FlMixerImport, channelsSendToTheirInsertWithTheirOwnLevels)
{
    FlpProject project;
    // Three inserts make 0 to 2 the valid targets; the channel below that asks for insert 3 relies
    // on that count.
    project.inserts.resize (3);
    // Pan runs from 0 to 12800, so 6400 is the centre and becomes 0.5. Volume 12800 is unity gain
    // and becomes 1.
    const auto channel = soundChannel (0, 0, 1, 6400, 12800);
    EXPECT_EQ (mixOf (channel, project),
               "Channel(destination=fl_insert_1)[Pan(unit=normalized,value=0.5) Volume(unit=linear,value=1)]");
    // Without an insert the Channel has no destination, but its levels are still written. A stored
    // 0 counts as a value, not as a missing one.
    EXPECT_EQ (mixOf (soundChannel (0, 2, std::nullopt, 0, 0), project),
               "Channel[Pan(unit=normalized,value=0) Volume(unit=linear,value=0)]");
    // Two values out of range are dropped, each by itself: insert 3 is past the last index 2, so
    // there is no destination, and volume 16001 is above the top of 16000, so there is no Volume.
    // The pan of 12800 still comes through as 1.
    EXPECT_EQ (mixOf (soundChannel (0, 4, 3, 12800, 16001), project), "Channel[Pan(unit=normalized,value=1)]");
    EXPECT_EQ (mixOf (soundChannel (0, 5, 1, 6400, 12800), project), "");
    EXPECT_EQ (mixOf (soundChannel (0, std::nullopt, 1, 6400, 12800), project), "");

    // The set holds channel indexes. An automated channel loses its fixed pan and volume, while
    // its routing stays.
    project.automatedChannels = {0};
    EXPECT_EQ (mixOf (channel, project), "Channel(destination=fl_insert_1)");
    project.automatedChannels.clear();
    // A link missing for some clip leaves the channel's own levels as they are.
    project.automationLinksIncomplete = true;
    EXPECT_EQ (mixOf (channel, project),
               "Channel(destination=fl_insert_1)[Pan(unit=normalized,value=0.5) Volume(unit=linear,value=1)]");

    // The volume curve is not linear: half of 12800 gives about 0.23 and not 0.5, and the top
    // value 16000 gives about 1.9. Only 12800 has to come out as exactly 1, and a negative value
    // has no text at all.
    EXPECT_EQ (flVolumeText (6400).value().substr (0, 6), "0.2316");
    EXPECT_NEAR (std::stod (flVolumeText (16000).value()), 1.9033, 0.00005);
    EXPECT_EQ (flVolumeText (12800), "1");
    EXPECT_EQ (flVolumeText (-1), std::nullopt);
}

// Only inserts that a sounding channel reaches, directly or over the route of another insert, are
// written. They come in order of their index, whatever the order in which they were reached.
TEST (FlMixerImport, reachedInsertsBecomeMasterSubmixOrRegularChannels)
{
    FlpProject project;
    project.inserts.resize (7);
    // Insert 2 is reached by channel 0 and passes on to 5, which passes on to 0. So one channel
    // brings in three inserts, and 5 becomes a submix because another insert feeds it.
    project.inserts[2].routes = {5};
    // An insert's pan has another scale than a channel's: 6400 is fully right here and becomes 1,
    // where the same number on a channel is 0.5.
    project.inserts[2].pan = 6400;
    project.inserts[2].volume = 12800;
    // The automated flag removes the volume alone; the pan of the same insert is still written.
    project.inserts[2].volumeAutomated = true;
    project.inserts[5].routes = {0};
    project.inserts[5].name = "Bus";
    // A route of an insert to itself gives no destination.
    project.inserts[3].routes = {3};
    // With two routes there is no single destination, so none is written, and insert 1, which only
    // this insert names, is not brought in either.
    project.inserts[4].routes = {0, 1};
    project.inserts[0].volume = 16001;
    // Channels 0 to 2 reach inserts 2, 3 and 4. Insert 7 is past the last index 6, and the channel
    // of type 5 does not count as sounding, so its insert 6 stays out.
    project.channels = {soundChannel (0, 0, 2), soundChannel (1, 2, 3), soundChannel (2, 4, 4), soundChannel (3, 4, 7),
                        soundChannel (4, 5, 6)};
    EXPECT_EQ (
        nodesText (convertFlMixerInserts (project)),
        "Channel(id=fl_insert_0,name=Master,role=master) "
        "Channel(id=fl_insert_2,name=Insert 2,role=regular,destination=fl_insert_5)[Pan(unit=normalized,value=1)] "
        "Channel(id=fl_insert_3,name=Insert 3,role=regular) "
        "Channel(id=fl_insert_4,name=Insert 4,role=regular) "
        "Channel(id=fl_insert_5,name=Bus,role=submix,destination=fl_insert_0)");
    // For inserts the flag has the opposite effect from channels: as soon as links are incomplete,
    // the fixed pan goes too, although no automation is known for it.
    project.automationLinksIncomplete = true;
    EXPECT_EQ (nodesText (convertFlMixerInserts (project)).find ("Pan"), std::string::npos);
}

// A pattern placement is split by the channels of its notes, so one playlist entry gives a clip in
// the lane of each channel it plays. The lanes are sorted by channel.
TEST (FlPlaylist, patternPlacementsBecomeClipsPerChannelFollowedByTheAudioClips)
{
    FlpProject project;
    FlpPattern pattern;
    pattern.number = 3;
    pattern.name = "Hook";
    // The two notes play channels 4 and 1. At 96 ticks per quarter note the second starts at 48 /
    // 96 = 0.5 and lasts 0.5, and velocity 100 becomes 100 / 127 = 0.7874.
    pattern.notes = {{0, 96, 4, 60, 100, std::nullopt}, {48, 48, 1, 62, 100, std::nullopt}};
    // Pattern 8 exists but has no notes, while pattern 7, placed below, does not exist. The two
    // cases are reported apart.
    project.patterns = {pattern, {8, "", {}, {}}};
    const auto placed = [] (std::int32_t number, std::uint32_t position, bool muted = false) {
        return FlpPatternItem{position, 192, number, muted};
    };
    // The ids of the notes carry the position of the entry in this list, with skipped entries
    // counted: the last entry is number 5, hence fl_arr_notes_5_1. It starts at 384 / 96 = 4, and
    // being muted gives enable=false instead of dropping it.
    project.patternItems = {placed (3, 0), placed (7, 0), placed (8, 0),
                            placed (7, 0), placed (7, 0), placed (3, 384, true)};
    std::vector<FlAudioClip> audio;
    // Channel 9 is given before channel 1 to show that the lanes are sorted. Channel 1 also has
    // pattern clips, and its audio clip must follow them even though it is not in order of time.
    audio.emplace_back (9, makeXmlNode ("Clip", {{"time", "5"}}, {}));
    audio.emplace_back (1, makeXmlNode ("Clip", {{"time", "6"}}, {}));

    std::vector<ImportFinding> findings;
    std::string error;
    // The audio clips are moved in, so the list is spent after this call; the later calls pass an
    // empty one.
    const auto lanes = convertFlPlaylist (project, 96, std::move (audio), findings, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (
        nodesText (lanes),
        "Clips(track=fl_track_1)["
        "Clip(time=0,duration=2,name=Hook)[Notes(id=fl_arr_notes_0_1)[Note(time=0.5,duration=0.5,channel=0,key=62,"
        "vel=0.7874015748031497)]] "
        "Clip(time=4,duration=2,name=Hook,enable=false)[Notes(id=fl_arr_notes_5_1)[Note(time=0.5,duration=0.5,"
        "channel=0,key=62,vel=0.7874015748031497)]] Clip(time=6)] "
        "Clips(track=fl_track_4)["
        "Clip(time=0,duration=2,name=Hook)[Notes(id=fl_arr_notes_0_4)[Note(time=0,duration=1,channel=0,key=60,"
        "vel=0.7874015748031497)]] "
        "Clip(time=4,duration=2,name=Hook,enable=false)[Notes(id=fl_arr_notes_5_4)[Note(time=0,duration=1,"
        "channel=0,key=60,vel=0.7874015748031497)]]] "
        "Clips(track=fl_track_9)[Clip(time=5)]");
    // Entries with the same trouble are gathered into one finding with a count: the three
    // placements of pattern 7 give one finding of 3, and pattern 8 gives the other.
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "playlist_zeigt_ins_leere");
    EXPECT_EQ (findings[0].detail, "kein solches Muster: 3 Eintraege");
    EXPECT_EQ (findings[0].count, 3);
    EXPECT_EQ (findings[1].detail, "Muster ohne Noten: 1 Eintraege");

    findings.clear();
    // With 0 ticks per quarter note no time can be computed, so the first entry ends the
    // conversion with an error and no lanes come back.
    EXPECT_TRUE (convertFlPlaylist (project, 0, {}, findings, error).empty());
    EXPECT_EQ (error, "Playlist-Eintrag 0: Zeit oder Dauer nicht schreibbar");

    // Past the budget a placement is left out and counted.
    FlNoteBudget budget{3};
    // The text and the findings of the failed call above are still in these variables and must not
    // carry over.
    error.clear();
    findings.clear();
    // The first placement takes two of the three notes. The muted one needs two more, which would
    // make four, so it is left out whole and not cut short.
    const auto limited = convertFlPlaylist (project, 96, {}, findings, error, &budget);
    EXPECT_EQ (nodesText (limited).find ("fl_arr_notes_5"), std::string::npos);
    EXPECT_EQ (budget.itemsLeftOut, 1);
}

// Puts three bytes that are not text before each string, with no id and no length. The reader has
// to pick out the readable runs by itself, unlike with the blocks of wrapperRecords below.
Bytes wrapperData (const std::vector<std::string>& texts)
{
    Bytes data;
    for (const auto& text : texts)
    {
        data.insert (data.end(), {0, 1, 2});
        data.insert (data.end(), text.begin(), text.end());
    }
    return data;
}

// The insert and the slot take the first eight bytes, four each; the rest is filled with zeros up
// to 52 bytes.
Bytes slotPosition (std::uint32_t insert, std::uint32_t slot)
{
    Bytes data;
    putLe (data, insert, 4);
    putLe (data, slot, 4);
    data.resize (52, 0);
    return data;
}

// Generators are placed by track and mixer effects by the name of their insert. The order of the
// devices follows the stream.
TEST (FlChannelDevices, generatorsSamplersWrappedPluginsAndMixerEffects)
{
    FlpStream stream;
    stream.version ("20.8.4.2576");
    // 0x40 opens a channel with its index, and the 0xC9 and 0xD5 events after it belong to that
    // channel until the next 0x40.
    stream.word (0x40, 0).text16 (0xC9, u"");
    stream.word (0x40, 1).text16 (0xC9, u"3x Osc");
    stream.word (0x40, 2)
        .text16 (0xC9, u"Fruity Wrapper")
        .data (0xD5, wrapperData ({"Serum", "C:\\VST\\Serum_x64.dll", "Xfer Records"}));
    // No text in this block is a plugin path, so the format cannot be told and no device comes of
    // it.
    stream.word (0x40, 3).text16 (0xC9, u"Fruity Wrapper").data (0xD5, wrapperData ({"VstW", "no path here"}));
    stream.word (0x40, 4)
        .text16 (0xC9, u"Fruity Wrapper")
        .data (0xD5, wrapperData ({"/Library/Audio/Plug-Ins/VST3/Vital.vst3", "Vital Audio"}));
    // Each insert's name comes before its 0xEC; the master here has none.
    stream.data (0xEC, {}).text16 (0xCC, u"Drums").data (0xEC, {}).text16 (0xCC, u"Keys").data (0xEC, {});
    // For an effect, 0xC9 gives the plugin and the 0xD4 after it the place. The inserts are
    // counted by their 0xEC events from 0, which makes Drums 1 and Keys 2.
    stream.text16 (0xC9, u"Fruity Limiter").data (0xD4, slotPosition (0, 3));
    stream.text16 (0xC9, u"Fruity Reverb 2").data (0xD4, slotPosition (2, 0));
    // Insert 5 has no 0xEC of its own, so it is named by its number: Insert 5.
    stream.text16 (0xC9, u"Fruity Delay").data (0xD4, slotPosition (5, 1));
    // Insert 128 is out of range, so this effect gives no device.
    stream.text16 (0xC9, u"Far").data (0xD4, slotPosition (128, 1));
    const auto bytes = stream.file();
    const auto events = readFlpEventStream (bytes.data(), bytes.size());
    ASSERT_TRUE (events.events.has_value());
    std::vector<std::size_t> indexes;
    const auto devices = flChannelDevices (*events.events, bytes.data(), bytes.size(), &indexes);

    // Four channels and three effects are left after the unidentified wrapper and the effect on
    // insert 128 drop out. The count is asserted because the lines below index up to 6.
    ASSERT_EQ (devices.size(), 7u);
    EXPECT_EQ (indexes.size(), devices.size());
    EXPECT_EQ (devices[0].pluginId, "builtin:fl:Sampler");
    EXPECT_EQ (devices[0].track, "fl_track_0");
    EXPECT_EQ (devices[0].name, "Sampler");
    EXPECT_EQ (devices[1].pluginId, "builtin:fl:3x Osc");
    EXPECT_EQ (devices[1].vendor, "Image-Line");
    EXPECT_EQ (devices[1].role, "instrument");
    // The ending of the path decides the format: .dll is vst2 and .vst3 is vst3.
    EXPECT_EQ (devices[2].format, "vst2");
    EXPECT_EQ (devices[2].name, "Serum");
    EXPECT_EQ (devices[2].fileName, "C:\\VST\\Serum_x64.dll");
    EXPECT_EQ (devices[2].track, "fl_track_2");
    // The unidentified wrapper of channel 3 is left out.
    // A VST3 path keeps the "3" of its ending when its text is cleaned.
    EXPECT_EQ (devices[3].format, "vst3");
    EXPECT_EQ (devices[3].fileName, "/Library/Audio/Plug-Ins/VST3/Vital.vst3");
    // This block holds only a path and a maker, so the name is taken from the file name without
    // its ending.
    EXPECT_EQ (devices[3].name, "Vital");
    EXPECT_EQ (devices[3].vendor, "Vital Audio");
    EXPECT_EQ (devices[4].channel, "Master");
    EXPECT_EQ (devices[4].slot, 3);
    EXPECT_EQ (devices[4].role, "audioFX");
    // An effect sits on a mixer insert and not on a playlist track, so the track stays unset and
    // the channel text tells the place.
    EXPECT_FALSE (devices[4].track.has_value());
    EXPECT_EQ (devices[5].channel, "Keys");
    EXPECT_EQ (devices[6].channel, "Insert 5");
}

/** A wrapper's data block as records: a 4-byte version, then per record a
    32-bit id, a 64-bit size and the bytes (54 the name, 55 the path, 56 the maker). */
Bytes wrapperRecords (const std::vector<std::pair<std::uint32_t, std::string>>& records)
{
    Bytes data;
    putLe (data, 10, 4);
    for (const auto& [id, text] : records)
    {
        putLe (data, id, 4);
        putLe (data, text.size(), 8);
        data.insert (data.end(), text.begin(), text.end());
    }
    return data;
}

TEST (FlChannelDevices, devicesTakeTheirInsertNameMakerAndOnlySoundingChannelsGetAnInstrument)
{
    /** Each device as role, place and name, with the maker when there is one. */
    const auto devicesText = [] (const FlpStream& stream)
    {
        const auto bytes = stream.file();
        const auto events = readFlpEventStream (bytes.data(), bytes.size());
        std::vector<std::string> texts;
        for (const auto& device : flChannelDevices (*events.events, bytes.data(), bytes.size()))
            texts.push_back (device.role.value_or ("-") + " " + device.track.value_or (device.channel) + " " +
                             device.name + (device.vendor.empty() ? "" : " by " + device.vendor));
        return texts;
    };
    const struct
    {
        const char* name;
        std::function<void (FlpStream&)> build;
        std::vector<std::string> devices;
    } cases[] = {
        {"a named master starts the insert names",
         [] (FlpStream& s)
         {
             // A name directly before the first 0xEC belongs to the master, insert 0. Drums is
             // then insert 1 and Keys insert 2.
             s.text16 (0xCC, u"Main").data (0xEC, {}).text16 (0xCC, u"Drums").data (0xEC, {});
             s.text16 (0xCC, u"Keys").data (0xEC, {});
             s.text16 (0xC9, u"Fruity Limiter").data (0xD4, slotPosition (0, 9));
             s.text16 (0xC9, u"Fruity Reverb 2").data (0xD4, slotPosition (1, 0));
             s.text16 (0xC9, u"Fruity Delay").data (0xD4, slotPosition (2, 0));
         },
         {"audioFX Master Fruity Limiter by Image-Line", "audioFX Drums Fruity Reverb 2 by Image-Line",
          "audioFX Keys Fruity Delay by Image-Line"}},
        {"unnamed inserts between named ones keep their number",
         [] (FlpStream& s)
         {
             // The two nameless 0xEC events still count as inserts 0 and 1, so Bass names insert
             // 2. Counting only the names would put Bass on the wrong insert.
             s.data (0xEC, {}).data (0xEC, {}).text16 (0xCC, u"Bass").data (0xEC, {});
             s.text16 (0xC9, u"Fruity Delay").data (0xD4, slotPosition (1, 0));
             s.text16 (0xC9, u"Fruity Delay").data (0xD4, slotPosition (2, 0));
         },
         {"audioFX Insert 1 Fruity Delay by Image-Line", "audioFX Bass Fruity Delay by Image-Line"}},
        {"layers and automation clips are no instruments",
         [] (FlpStream& s)
         {
             // Types 3 and 5 give no device, types 0 and 4 do. The tracks keep the channel index,
             // so the two devices are on fl_track_2 and fl_track_3 and are not renumbered from 0.
             s.word (0x40, 0).byte (0x15, 3).text16 (0xC9, u"");
             s.word (0x40, 1).byte (0x15, 5).text16 (0xC9, u"");
             s.word (0x40, 2).byte (0x15, 0).text16 (0xC9, u"");
             s.word (0x40, 3).byte (0x15, 4).text16 (0xC9, u"");
         },
         {"instrument fl_track_2 Sampler by Image-Line", "instrument fl_track_3 Sampler by Image-Line"}},
        {"a wrapped plugin's maker comes from its data",
         [] (FlpStream& s)
         {
             s.word (0x40, 0).byte (0x15, 2).text16 (0xC9, u"Fruity Wrapper");
             s.data (0xD5, wrapperRecords ({{54, "Serum"}, {55, "C:\\VST\\Serum_x64.dll"}, {56, "Xfer Records"}}));
             s.word (0x40, 1).byte (0x15, 2).text16 (0xC9, u"Fruity Wrapper");
             // Without a record 54 the name falls back to the file name of the path, here Diva.
             s.data (0xD5, wrapperRecords ({{55, "/Library/Audio/Plug-Ins/VST3/Diva.vst3"}, {56, "u-he"}}));
         },
         {"instrument fl_track_0 Serum by Xfer Records", "instrument fl_track_1 Diva by u-he"}},
    };
    // Each case gets a fresh stream, since channel and insert numbers build up within one. The
    // version is needed for the sizes of the records.
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576");
        test.build (stream);
        EXPECT_EQ (devicesText (stream), test.devices) << test.name;
    }
}

/** The events and bytes of a stream, converted without a resolver. */
struct Converted
{
    Bytes bytes;
    FlConversionResult result;
};

// The tick resolution goes into the file header. At the default of 96, 384 ticks are 4 quarter
// notes.
Converted convert (const FlpStream& stream, std::uint16_t ppq = 96)
{
    Converted converted;
    converted.bytes = stream.file (ppq);
    const auto events = readFlpEventStream (converted.bytes.data(), converted.bytes.size());
    // ASSERT_TRUE returns without a value and so cannot stand in a function with a result. The
    // check below keeps unread events from being used, and the caller then gets an empty result.
    EXPECT_TRUE (events.events.has_value()) << events.error;
    if (events.events.has_value())
        converted.result = convertFlStudioProject (*events.events, converted.bytes.data(),
                                                   converted.bytes.data() + converted.bytes.size(), "/songs", {}, {});
    return converted;
}

TEST (FlConversion, aProjectBecomesADocumentInItsOrder)
{
    FlpStream stream;
    // The tempo is stored in thousandths, so 128500 is 128.5 bpm. The metre bytes 6 and 2 give
    // 6/8: the second is not the denominator itself, unlike in the markers tested further down.
    stream.version ("20.8.4.2576").dword (0x9C, 128500).byte (0x11, 6).byte (0x12, 2);
    // Byte 0x16 sends the channel to insert 1. The Loop channel has no such byte, and its track
    // therefore gets no Channel node.
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xCB, u"Drums").byte (0x16, 1);
    stream.word (0x40, 1).byte (0x15, 4).text16 (0xCB, u"Loop").text16 (0xC4, u"/x/loop.wav");
    // Each note names its channel in the third field, so one pattern feeds both tracks. Its length
    // of 96 at 960 ticks is 0.1, and release 64 becomes 64 / 127 = 0.5039.
    stream.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 0, 96, 36, 127, 64}, {0, 0x4000, 1, 96, 40, 127, 0}}));
    // Pattern 1 is placed and so arrangement only; pattern 2, never placed, is a scene.
    stream.word (0x41, 2).data (0xE0, noteList ({{0, 0x4000, 1, 96, 43, 127, 0}}));
    PlaylistItem pattern;
    // Indexes from 0x5000 up mean a pattern, so 0x5001 is pattern 1. A small index such as the 1
    // of the next item means a channel with its audio.
    pattern.index = 0x5001;
    PlaylistItem clip;
    clip.index = 1;
    stream.data (0xE9, playlist ({pattern, clip}));
    // The marker stands at 1920 / 960 = 2 quarter notes.
    stream.dword (0x94, 1920).text16 (0xCD, u"Chorus");
    // Each 0xEB holds the routes of the insert opened before it, one byte per target. The single 1
    // of the second insert stands at position 0, which sends insert 1 to the master.
    stream.data (0xEC, {}).data (0xEB, {}).data (0xEC, {}).data (0xEB, {1});

    const auto converted = convert (stream, 960);
    const auto& result = converted.result;
    ASSERT_EQ (result.error, "");
    ASSERT_TRUE (result.document.has_value());
    EXPECT_EQ (result.versionText, "20.8.4.2576");
    // The scene's only note ends at 0.1, but its clip lasts 3 quarter notes, a full bar of 6/8. In
    // the arrangement the audio clip follows the pattern clip of its lane and stays without a
    // source.
    EXPECT_EQ (
        nodeText (*result.document),
        "Project(version=1.0)[Application(name=FL Studio,version=20.8.4.2576) "
        "Transport[Tempo(unit=bpm,value=128.5) TimeSignature(numerator=6,denominator=8)] "
        "Structure[Track(id=fl_track_0,name=Drums,contentType=notes)[Channel(destination=fl_insert_1)] "
        "Track(id=fl_track_1,name=Loop,contentType=audio) "
        "Channel(id=fl_insert_0,name=Master,role=master) "
        "Channel(id=fl_insert_1,name=Insert 1,role=regular,destination=fl_insert_0)] "
        "Arrangement[Lanes["
        "Clips(track=fl_track_0)[Clip(time=0,duration=0.4)[Notes(id=fl_arr_notes_0_0)[Note(time=0,duration=0.1,"
        "channel=0,key=36,vel=1,rel=0.5039370078740157)]]] "
        "Clips(track=fl_track_1)[Clip(time=0,duration=0.4)[Notes(id=fl_arr_notes_0_1)[Note(time=0,duration=0.1,"
        "channel=0,key=40,vel=1,rel=0)]] Clip(time=0,duration=0.4,contentTimeUnit=seconds,name=Loop)]] "
        "Markers[Marker(time=2,name=Chorus)]] "
        "Scenes[Scene(id=fl_scene_2)[Lanes["
        "ClipSlot(id=fl_scene_2_1,track=fl_track_1)[Clip(time=0,duration=3,name=Pattern 2)[Notes(id=fl_notes_2_1)[Note(time=0,duration=0.1,"
        "channel=0,key=43,vel=1,rel=0)]]]]]]]");
    // Without a resolver the length and rate of loop.wav are unknown. The clip keeps its place and
    // the gap is reported once.
    ASSERT_EQ (result.findings.size(), 1u);
    EXPECT_EQ (result.findings[0].code, "fl_audio_ohne_tonquelle");
    EXPECT_EQ (result.channelDevices.size(), 0u);
}

// The top byte of the marker value is the action and the lower 24 bits are the time in ticks.
// Action 8 makes the marker a metre change, and then it no longer appears among the markers.
TEST (FlConversion, timeSignatureMarkersBecomeMetreChangesAndNotMarkers)
{
    const struct
    {
        const char* name;
        std::function<void (FlpStream&)> build;
        const char* arrangement;
    } cases[] = {
        {"two changes stored out of order",
         [] (FlpStream& s)
         {
             // The later change is stored first: 1536 / 96 = 16 comes before 384 / 96 = 4, and the
             // points must come out sorted. Intro also carries metre bytes but has action 0, so it
             // stays a plain marker.
             s.dword (0x94, 0x08000000 | 1536).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
             s.dword (0x94, 0).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"Intro");
             s.dword (0x94, 0x08000000 | 384).byte (0x21, 7).byte (0x22, 4);
         },
         "Arrangement[Markers[Marker(time=0,name=Intro)] "
         "TimeSignatureAutomation(timeUnit=beats)[TimeSignaturePoint(time=4,numerator=7,denominator=4) "
         "TimeSignaturePoint(time=16,numerator=4,denominator=4)]]"},
        {"the denominator is stored as it is",
         [] (FlpStream& s)
         {
             // Byte 0x22 holds the denominator directly, so 2 means halves and 16 means
             // sixteenths.
             s.dword (0x94, 0x08000000 | 384).byte (0x21, 3).byte (0x22, 2);
             s.dword (0x94, 0x08000000 | 768).byte (0x21, 6).byte (0x22, 8);
             s.dword (0x94, 0x08000000 | 1152).byte (0x21, 5).byte (0x22, 16);
         },
         "Arrangement[TimeSignatureAutomation(timeUnit=beats)[TimeSignaturePoint(time=4,numerator=3,denominator=2) "
         "TimeSignaturePoint(time=8,numerator=6,denominator=8) TimeSignaturePoint(time=12,numerator=5,denominator=16)]]"},
        {"a denominator that is no power of two",
         [] (FlpStream& s)
         {
             s.dword (0x94, 0x08000000 | 384).byte (0x21, 3).byte (0x22, 4);
             // One metre that cannot be written empties the whole automation, the valid 3/4 before
             // it included, so no half list of changes is handed on.
             s.dword (0x94, 0x08000000 | 768).byte (0x21, 6).byte (0x22, 3);
         },
         "Arrangement[TimeSignatureAutomation]"},
        {"marker actions keep their place, their name says the action",
         [] (FlpStream& s)
         {
             // Action 4 adds its word to the name of the marker, Chorus (Loop). The marker with
             // action 10 has no name, so the action alone becomes its name.
             s.dword (0x94, 4u << 24 | 384).text16 (0xCD, u"Chorus");
             s.dword (0x94, 10u << 24 | 768);
         },
         "Arrangement[Markers[Marker(time=4,name=Chorus (Loop)) Marker(time=8,name=Punch out)]]"},
        {"no numerator", [] (FlpStream& s) { s.dword (0x94, 0x08000000).byte (0x22, 4); },
         "Arrangement[TimeSignatureAutomation]"},
        {"two at one time",
         [] (FlpStream& s)
         {
             // Two changes at the same time contradict each other, and neither is chosen: the
             // automation stays empty.
             s.dword (0x94, 0x08000000).byte (0x21, 3).byte (0x22, 4);
             s.dword (0x94, 0x08000000).byte (0x21, 5).byte (0x22, 4);
         },
         "Arrangement[TimeSignatureAutomation]"},
        {"the metre of plain markers is no change",
         [] (FlpStream& s) { s.dword (0x94, 384).byte (0x21, 3).byte (0x22, 4); },
         "Arrangement[Markers[Marker(time=4)]]"},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.0.5.91");
        test.build (stream);
        const auto converted = convert (stream);
        ASSERT_TRUE (converted.result.document.has_value()) << test.name;
        // The streams hold no tempo, metre, channels or inserts, so everything around the
        // arrangement is the same in each case.
        EXPECT_EQ (nodeText (*converted.result.document),
                   std::string ("Project(version=1.0)[Application(name=FL Studio,version=20.0.5.91) Structure ") +
                       test.arrangement + "]")
            << test.name;
    }
}

TEST (FlConversion, partsOfTheDocumentAppearOnlyWithWhatTheyHold)
{
    FlpStream bare;
    bare.version ("20.0");
    EXPECT_EQ (nodeText (*convert (bare).result.document),
               "Project(version=1.0)[Application(name=FL Studio,version=20.0) Structure]");

    FlpStream halfMetre;
    // Only the numerator of the project's metre is there. Half a metre gives no TimeSignature and
    // no Transport, while the marker at 0 is still written.
    halfMetre.version ("20.0").byte (0x11, 3).dword (0x94, 0);
    EXPECT_EQ (nodeText (*convert (halfMetre).result.document),
               "Project(version=1.0)[Application(name=FL Studio,version=20.0) Structure "
               "Arrangement[Markers[Marker(time=0)]]]");

    FlpStream timeless;
    // The channel and the pattern are there so that the conversion has something to lose. With 0
    // ticks per quarter note it must hand on the error alone, without document, findings, devices
    // or even the version it could read.
    timeless.version ("20.0").word (0x40, 0).text16 (0xC9, u"").word (0x41, 1).data (0xE0, Bytes (25, 0));
    const auto failed = convert (timeless, 0).result;
    EXPECT_EQ (failed.error, "der Dateikopf nennt 0 Ticks je Viertelnote; damit ist keine Zeit zu rechnen");
    EXPECT_FALSE (failed.document.has_value());
    EXPECT_TRUE (failed.findings.empty());
    EXPECT_TRUE (failed.channelDevices.empty());
    EXPECT_EQ (failed.versionText, "");

    FlpStream noVersion;
    noVersion.word (0x40, 0);
    EXPECT_EQ (convert (noVersion).result.error,
               "die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen unbekannt");
}

/** Every field of the lists a conversion hands on, as one text per entry. */
std::vector<std::string> listsText (const FlConversionResult& result)
{
    std::vector<std::string> texts;
    for (const auto& finding : result.findings)
        texts.push_back ("finding " + finding.code + " | " + finding.detail + " | " +
                         (finding.count.has_value() ? std::to_string (*finding.count) : "-"));
    for (const auto& reference : result.sampleReferences)
        texts.push_back ("reference " + reference.path + " | " + reference.trackId + " | " + reference.time + " | " +
                         reference.slotId + " | " + reference.lookupPath);
    for (const auto& sample : result.instrumentSamples)
        texts.push_back ("sample " + sample.path + " | " + sample.track.value_or ("-") + " | " + sample.device + " | " +
                         sample.part);
    return texts;
}

// Runs a conversion with one resolver, repeats only the sample part with another, and expects the
// same as a whole conversion with the second resolver from the start.
TEST (FlConversion, theSamplesSecondConversionEqualsAWholeNewOne)
{
    // A sampler, and an audio channel that also plays notes of a pattern, so
    // that its lane holds pattern clips before its audio clips.
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xCB, u"Kick").text16 (0xC4, u"C:\\Gone\\kick.wav");
    stream.word (0x40, 1).byte (0x15, 4).text16 (0xCB, u"Loop").text16 (0xC4, u"D:\\Gone\\loop.wav");
    // This audio channel names no file, so neither resolver can find anything for its clip.
    stream.word (0x40, 2).byte (0x15, 4).text16 (0xCB, u"Empty");
    stream.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 0, 96, 36, 100, 64}, {0, 0x4000, 1, 96, 40, 100, 64}}));
    // Never placed: a scene, after the arrangement.
    stream.word (0x41, 2).data (0xE0, noteList ({{0, 0x4000, 0, 48, 38, 100, 64}}));
    std::vector<PlaylistItem> items (5);
    // The items alternate between pattern 1 and audio channel 1, so the sample clips that change
    // lie in a lane whose pattern clips must stay. The last item places channel 2, the one without
    // a file.
    items[0].index = 0x5001;
    items[1].index = 1;
    items[1].position = 384;
    items[1].length = 192;
    items[2].index = 0x5001;
    items[2].position = 768;
    items[3].index = 1;
    items[3].position = 1152;
    items[3].length = 96;
    items[4].index = 2;
    stream.data (0xE9, playlist (items));
    const auto bytes = stream.file (96);
    const auto read = readFlpEventStream (bytes.data(), bytes.size());
    ASSERT_TRUE (read.events.has_value()) << read.error;
    const auto& events = *read.events;
    const auto* end = bytes.data() + bytes.size();

    // A lookup left at its defaults stands for a file that was not found.
    const FlSampleResolver nothing = [] (const std::string&) { return AudioHeaderLookup{}; };
    // Answers by the end of the path, so it does not matter under which folder the conversion
    // looks for the file.
    const FlSampleResolver found = [] (const std::string& path)
    {
        AudioHeaderLookup lookup;
        if (path.ends_with ("loop.wav") || path.ends_with ("kick.wav"))
        {
            lookup.fileExists = true;
            AudioHeader header;
            // 88200 frames at 44100 per second are 2 seconds of sound, or 4 quarter notes at the
            // 120 bpm of this stream.
            header.frames = 88200;
            header.channels = 2;
            header.sampleRate = 44100;
            lookup.header = header;
        }
        return lookup;
    };

    // Both directions are needed: from missing to found the second pass must add sources, and from
    // found to missing it must take away all that the first pass left behind.
    for (const auto& [first, second] : {std::pair{&nothing, &found}, std::pair{&found, &nothing}})
    {
        auto again = convertFlStudioProject (events, bytes.data(), end, "/songs", *first, {});
        ASSERT_EQ (again.error, "");
        // The text is taken now because the next call changes the document in place. Comparing
        // with it later shows that the second pass changed something at all.
        const auto before = nodeText (*again.document);
        // The rest of the document stays where it is: its notes are not written again.
        const auto* scenes = &again.document->children.back();
        // The scenes must be the last child for the check of the address; the pattern that is
        // never placed sees to it that they exist.
        ASSERT_EQ (scenes->name, "Scenes");
        reconvertFlSamples (again, events, bytes.data(), end, "/songs", *second, {});
        // The same address shows that the list of the document's children was not built anew
        // around the samples.
        EXPECT_EQ (&again.document->children.back(), scenes);
        const auto whole = convertFlStudioProject (events, bytes.data(), end, "/songs", *second, {});
        ASSERT_EQ (whole.error, "");
        EXPECT_EQ (again.error, "");
        ASSERT_TRUE (again.document.has_value());
        EXPECT_NE (nodeText (*again.document), before);
        EXPECT_EQ (nodeText (*again.document), nodeText (*whole.document));
        EXPECT_EQ (listsText (again), listsText (whole));
        // These two bounds appear in neither of the texts compared above, so they are checked by
        // themselves.
        EXPECT_EQ (again.sampleFindingsBegin, whole.sampleFindingsBegin);
        EXPECT_EQ (again.sampleFindingsEnd, whole.sampleFindingsEnd);
    }
    // The answers of the search decide what the clips hold, the references and the samples.
    const auto missing = convertFlStudioProject (events, bytes.data(), end, "/songs", nothing, {});
    // With nothing found, the stored paths are still handed on as references, while no instrument
    // sample and no Audio node may appear.
    EXPECT_EQ (missing.sampleReferences.size(), 3u);
    EXPECT_TRUE (missing.instrumentSamples.empty());
    EXPECT_EQ (nodeText (*missing.document).find ("Audio("), std::string::npos);
}

} // namespace
} // namespace sarnik

// The chosen instrument of an export given to the note tracks without one, its
// stored state handed to those records, and the report lines for the devices
// the export carried nothing for.

#include "Core/Export/Runs/ExportPluginNotes.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Exactly 32 hex digits in mixed case. The cases below derive bad ids from it: substr (1) leaves
// 31 digits, and adding "g" restores the length but with a character that is no hex digit.
const std::string hexId = "0123456789abcdef0123456789ABCDEF";

// A single default note is enough, since these tests depend on whether a track has notes and not
// on what the notes hold. An empty parent puts the track at the top level.
ExportTrack track (const std::string& id, const std::string& name, bool withNotes, const std::string& parent = {})
{
    ExportTrack t;
    t.id = id;
    t.name = name;
    t.parentId = parent;
    if (withNotes)
        t.notes.push_back ({});
    return t;
}

// Stands for a plugin the source project brought along. The state stays empty and
// isExportInstrument keeps its default, which is how the tests tell these records from those made
// for the chosen instrument.
PluginStateRecord carried (const std::string& trackKey, const std::string& name, const std::string& role)
{
    PluginStateRecord record;
    record.trackKey = trackKey;
    record.name = name;
    record.role = role;
    record.format = "vst3";
    return record;
}

ExportTimeline oneNoteTrack()
{
    ExportTimeline timeline;
    timeline.tracks.push_back (track ("t1", "Lead", true));
    return timeline;
}

// A trackId of std::nullopt makes a device that belongs to no track, which differs from an id that
// no track of the timeline has.
ProjectDevice device (const std::string& name, const std::string& format, std::optional<std::string> trackId)
{
    ProjectDevice d;
    d.name = name;
    d.format = format;
    d.track = std::move (trackId);
    return d;
}
} // namespace

TEST (ChooseExportDevices, eachKindOfChoiceGivesItsRecordOrNone)
{
    struct Case
    {
        const char* label;
        // Filled in the order format, plugin id, name, vendor. The prefix of the id has to agree
        // with the format, so a "vst3:" id under "clap" gives nothing. The exception is "stock:",
        // which makes a stock record whatever format is given.
        ExportInstrumentChoice choice;
        const char* format; // nullptr: nothing added
        const char* stateKind;
        const char* name;
    };
    // clang-format off
    const Case cases[] {
        {"stock", {"vst3", "stock:reaper:reasynth", "ReaSynth", "Cockos"}, "stock", "", "ReaSynth"},
        {"stock of any format", {"whatever", "stock:logic:es2", "ES2", "Apple"}, "stock", "", "ES2"},
        {"vst3 loses its ending in capitals", {"vst3", "vst3:" + hexId, "Synth.VST3", "Acme"}, "vst3", "vstpreset", "Synth"},
        {"vst3 of only the ending keeps it", {"vst3", "vst3:" + hexId, ".vst3", ""}, "vst3", "vstpreset", ".vst3"},
        {"vst3 with 31 digits", {"vst3", "vst3:" + hexId.substr (1), "Synth", ""}, nullptr, "", ""},
        {"vst3 with a non-hex digit", {"vst3", "vst3:" + hexId.substr (1) + "g", "Synth", ""}, nullptr, "", ""},
        {"vst3 id under another format", {"clap", "vst3:" + hexId, "Synth", ""}, nullptr, "", ""},
        {"clap keeps its name whole", {"clap", "clap:com.acme.synth", "Synth.vst3", ""}, "clap", "clap-preset", "Synth.vst3"},
        {"clap with an empty id", {"clap", "clap:", "Synth", ""}, nullptr, "", ""},
        {"audio unit", {"au", "au:aumu:Bass:Acme", "Bass", "Acme"}, "au", "aupreset", "Bass"},
        {"audio unit of a long id", {"au", "au:aumu:Bass:Acmee", "Bass", ""}, nullptr, "", ""},
        {"no instrument", {}, nullptr, "", ""},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // Each case needs its own timeline, because chooseExportDevices adds to pluginStates and
        // records of earlier cases would spoil the count.
        auto timeline = oneNoteTrack();
        chooseExportDevices (timeline, c.choice);
        // This branch has to end with continue: the checks further down build a std::string from
        // c.format, which must not be null.
        if (c.format == nullptr)
        {
            EXPECT_TRUE (timeline.pluginStates.empty()) << c.label;
            continue;
        }
        // An ASSERT, since the next line reads the first element and an empty list has none.
        ASSERT_EQ (timeline.pluginStates.size(), 1u) << c.label;
        const auto& r = timeline.pluginStates[0];
        EXPECT_EQ (r.format, c.format) << c.label;
        EXPECT_EQ (r.stateKind, c.stateKind) << c.label;
        EXPECT_EQ (r.name, c.name) << c.label;
        EXPECT_EQ (r.pluginId, c.choice.pluginId) << c.label;
        EXPECT_EQ (r.vendor, c.choice.vendor) << c.label;
        EXPECT_EQ (r.trackKey, "t1") << c.label;
        EXPECT_EQ (r.role, "instrument") << c.label;
        EXPECT_EQ (r.enabled, std::optional<bool> (true)) << c.label;
        EXPECT_TRUE (r.isExportInstrument) << c.label;
        EXPECT_TRUE (r.omission.empty()) << c.label;
        // Only the audio unit starts out with state bytes. The vst3 and clap records start empty
        // and can be filled later by applyExportInstrumentState.
        EXPECT_EQ (r.state.empty(), std::string (c.format) != "au") << c.label;
    }
}

TEST (ChooseExportDevices, onlyNoteTracksWithoutAnInstrumentGetTheChoice)
{
    ExportTimeline timeline;
    // Each track tests one rule. "group" has notes but is the parent of another track, "audio" has
    // no notes, the track without an id offers no key to tie a record to, and "hasSynth" already
    // owns a record with the instrument role. "onlyEffects" does get the choice, because its
    // audioFX record is no instrument.
    timeline.tracks = {
        track ("group", "Group", true),
        track ("inGroup", "In group", true, "group"),
        track ("audio", "Audio only", false),
        track ("", "No key", true),
        track ("hasSynth", "Has synth", true),
        track ("onlyEffects", "Only effects", true),
    };
    timeline.pluginStates = {carried ("hasSynth", "Own synth", "instrument"), carried ("onlyEffects", "Echo", "audioFX")};
    chooseExportDevices (timeline, {"vst3", "vst3:" + hexId, "Synth", ""});

    std::vector<std::string> given;
    for (const auto& r : timeline.pluginStates)
        if (r.isExportInstrument)
            given.push_back (r.trackKey);
    // The order counts too: new records are added in the order of the tracks.
    EXPECT_EQ (given, (std::vector<std::string> {"inGroup", "onlyEffects"}));
}

TEST (ChooseExportDevices, anAudioUnitGetsItsIdentityAsAPropertyList)
{
    // Each four-letter code is read as a big-endian 32-bit number. "Acme" is the bytes 65, 99,
    // 109, 101, so 65 * 16777216 + 99 * 65536 + 109 * 256 + 101 = 1097035109.
    const auto plist = auIdentityPlist ("au:aumu:Bass:Acme");
    EXPECT_EQ (plist, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>manufacturer</key>"
                      "<integer>1097035109</integer><key>subtype</key><integer>1113682803</integer><key>type</key>"
                      "<integer>1635085685</integer></dict></plist>");
    // Codes are bytes: a high byte stays unsigned.
    EXPECT_NE (auIdentityPlist ("au:aumu:\xff" "ass:Acme").find ("<integer>4284576627</integer>"), std::string::npos);
    // Every id breaks one rule: a colon at each fixed place, the prefix in lower case, and exactly
    // four bytes per code. The answer to a malformed id is an empty string, not a partial list.
    for (const auto* bad : {"au:aumu;Bass:Acme", "au:aumu:Bass;Acme", "AU:aumu:Bass:Acme", "au:aumu:Bas:Acme", ""})
        EXPECT_EQ (auIdentityPlist (bad), "") << bad;
}

TEST (ChooseExportDevices, stripVst3SuffixTakesOnlyATrailingEnding)
{
    // Case does not matter, but the ending must be last and something must remain before it:
    // "A.vst3" becomes "A" while ".vst3" stays whole.
    const std::pair<const char*, const char*> cases[] {
        {"Synth.vst3", "Synth"}, {"Synth.Vst3", "Synth"}, {"A.vst3", "A"}, {".vst3", ".vst3"},
        {"Synth.vst3 x", "Synth.vst3 x"}, {"Synth", "Synth"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (stripVst3Suffix (text), expected) << text;
}

TEST (ApplyExportInstrumentState, fillsOnlyTheChosenPluginsEmptyStates)
{
    auto timeline = oneNoteTrack();
    timeline.tracks.push_back (track ("t2", "Bass", true));
    // Called before the other records are pushed, so the choice's records for t1 and t2 sit at
    // indexes 0 and 1, which the checks rely on.
    chooseExportDevices (timeline, {"clap", "clap:com.acme.synth", "Synth", ""});
    timeline.pluginStates[1].state = {9};
    timeline.pluginStates.push_back (carried ("t3", "Source synth", "instrument"));
    // Flagged as the export's instrument and left without a state, so its format is the only thing
    // that keeps bytes out of it.
    auto stock = carried ("t4", "ReaSynth", "instrument");
    stock.format = "stock";
    stock.isExportInstrument = true;
    timeline.pluginStates.push_back (stock);

    // Has to run before the call with real bytes, while record 0 is still empty. Afterwards the
    // check could not show that empty input changes nothing.
    applyExportInstrumentState (timeline, {});
    EXPECT_TRUE (timeline.pluginStates[0].state.empty()) << "empty bytes change nothing";

    applyExportInstrumentState (timeline, {1, 2, 3});
    EXPECT_EQ (timeline.pluginStates[0].state, (std::vector<std::uint8_t> {1, 2, 3}));
    EXPECT_EQ (timeline.pluginStates[1].state, (std::vector<std::uint8_t> {9})) << "a state already given stays";
    EXPECT_TRUE (timeline.pluginStates[2].state.empty()) << "the source's own plugin";
    EXPECT_TRUE (timeline.pluginStates[3].state.empty()) << "a stock device takes no state";
}

TEST (ExportPluginNotes, devicesWithoutACarriedRecordGetOneLineEach)
{
    ExportTimeline timeline;
    timeline.tracks = {track ("t1", "Lead", true), track ("t2", "", true)};
    timeline.pluginStates = {carried ("t1", "Echo", "audioFX")};
    // The chosen instrument stands for no device: a left-out plugin of its name still shows.
    chooseExportDevices (timeline, {"vst3", "vst3:" + hexId, "Synth", ""});

    Project project;
    project.sourceFormat = "reaper";
    // Six devices give five lines, because one record covers one device. The single Echo record on
    // t1 accounts for one of the two Echo devices, even though the record says vst3 and the
    // devices vst2. A nameless device is listed as "Plugin", and the location stays empty for a
    // nameless track, for no track and for an unknown track id.
    project.devices = {device ("Echo", "vst2", "t1"),    device ("Echo", "vst2", "t1"),
                       device ("Synth", "vst3", "t1"),   device ("EQ", "builtin", "t2"),
                       device ("", "vst3", std::nullopt), device ("Comp", "vst3", "gone")};
    const auto lines = exportPluginNotes (project, timeline);

    std::vector<std::string> shown;
    for (const auto& line : lines)
        shown.push_back (line.item + " | " + line.reason + " | " + line.location);
    // Lines follow the order of project.devices. The reason depends on the device format:
    // "builtin" gets its own wording.
    EXPECT_EQ (shown, (std::vector<std::string> {
                          "Echo | Plugin settings are missing | track Lead",
                          "Synth | Plugin settings are missing | track Lead",
                          "EQ | Built-in device of the source DAW cannot be written | ",
                          "Plugin | Plugin settings are missing | ",
                          "Comp | Plugin settings are missing | ",
                      }));

    // Same devices and timeline, so the five lines remain and only the wording changes with the
    // source format. Index 1 is the Synth line.
    project.sourceFormat = "mpc";
    const auto unreadable = exportPluginNotes (project, timeline);
    ASSERT_EQ (unreadable.size(), 5u);
    EXPECT_EQ (unreadable[1].reason, "Plugin settings cannot be read");

    // Everything else stays as it was, so this count alone turns five lines into none.
    timeline.pluginsLost = 6;
    EXPECT_TRUE (exportPluginNotes (project, timeline).empty()) << "a failed transfer is named once";
}

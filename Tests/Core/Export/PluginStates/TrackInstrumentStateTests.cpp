// The state of one track's instrument read again from a DAWproject written
// here and from changed copies of it, one table; the preset check of each
// format; and the chosen preset put into an export's instrument records.

#include "Core/Export/PluginStates/PluginStateFixtures.h"
#include "Core/Export/PluginStates/TrackInstrumentState.h"
#include "Core/Formats/ContentHash.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::test::states;

namespace
{
// Works on its own copy of the text, so the caller's id stays as it was. The tables use it to
// spell one VST3 class id in both cases.
std::string lower (std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for a negative value other than
    // EOF, and a plain char above 127 can be negative.
    for (auto& c : text)
        c = (char)std::tolower ((unsigned char)c);
    return text;
}

// Seven tracks with one situation each: t1 and t2 hold one instrument with a state, t3 two
// instruments of the same id, t4 an instrument without a state, t5 an external state, t6 a path
// with "..", and t7 a CLAP effect but no CLAP instrument. The rows of the first test name these
// tracks, so changing one here changes what its rows must expect.
std::string instrumentProject()
{
    const auto clap = [] (const std::string& state) { return device ("ClapPlugin", clapId, state); };
    const auto xml = projectXml (
        track ("t1", clap (statePath ("p/t1.clap-preset"))) +
        track ("t2", device ("Vst3Plugin", vst3Id, statePath ("p/t2.vstpreset"))) +
        track ("t3", clap (statePath ("p/t3a.clap-preset")) + clap (statePath ("p/t3b.clap-preset"))) +
        track ("t4", clap ("")) + track ("t5", clap ("external=\"true\" " + statePath ("/presets/t5.clap-preset"))) +
        track ("t6", clap (statePath ("p/../t6.clap-preset"))) +
        track ("t7", "<Equalizer/>" + device ("ClapPlugin", clapId, statePath ("p/t1.clap-preset"), "audioFX")));
    // The presets of t1, t3 and t6 carry different bytes, so a result shows which entry was read:
    // 3 is the first instrument of t3 and 4 the second. The t6 preset lies under the name its ".."
    // path would resolve to, so the refusal expected there cannot be put down to a missing entry.
    return dawprojectArchive (xml, {{"p/t1.clap-preset", clapPreset (clapId, {1})},
                                    {"p/t2.vstpreset", vstPreset (vst3Id)},
                                    {"p/t3a.clap-preset", clapPreset (clapId, {3})},
                                    {"p/t3b.clap-preset", clapPreset (clapId, {4})},
                                    {"t6.clap-preset", clapPreset (clapId, {6})}});
}

// The last two texts are the same for each choice; the tables vary only the format and the id.
ExportInstrumentChoice plugin (std::string format, std::string id)
{
    return {std::move (format), std::move (id), "Instrument", "Sarnik"};
}

// Writes the three codes as decimal integers under their keys, the form that the
// "au:type:subtype:manufacturer" reference is compared with. Each argument needs at least four
// characters, since the first four are read without a check.
std::vector<std::uint8_t> auPlist (const char* type, const char* subtype, const char* manufacturer)
{
    // The first character becomes the highest byte: "aumu" is 0x61756D75, written as 1635085685.
    const auto code = [] (const char* text)
    {
        // Going through unsigned char keeps a character above 127 from spreading its sign bit over
        // the other bytes, and the widening before the shift keeps the top byte out of the sign
        // bit of an int.
        return std::to_string (((std::uint32_t) (unsigned char)text[0] << 24) |
                               ((std::uint32_t) (unsigned char)text[1] << 16) |
                               ((std::uint32_t) (unsigned char)text[2] << 8) | (std::uint32_t) (unsigned char)text[3]);
    };
    const auto text = "<plist version=\"1.0\"><dict><key>type</key><integer>" + code (type) +
                      "</integer><key>subtype</key><integer>" + code (subtype) +
                      "</integer><key>manufacturer</key><integer>" + code (manufacturer) + "</integer></dict></plist>";
    return {text.begin(), text.end()};
}
} // namespace

// One archive on disk, and a copy with one changed byte, serve the whole table. The rows differ in
// the source facts, the track and slot, or the plugin asked for.
TEST (TrackInstrumentState, ReadsTheStateOfTheTracksOwnInstrument)
{
    TempFolder temp;
    const auto archive = instrumentProject();
    const auto file = temp.file ("song.dawproject");
    ASSERT_TRUE (writeBytes (file, archive));
    auto changed = archive;
    // Flipping a bit cannot leave the byte as it was, so the copy has the same length but other
    // content than the checksum stands for.
    changed[10] ^= 0x20;
    const auto changedFile = temp.file ("changed.dawproject");
    ASSERT_TRUE (writeBytes (changedFile, changed));
    // Taken from the bytes in memory that were written to the first file, and used for the changed
    // copy as well, where it must fail.
    const juce::String checksum (sha256Hex (archive));
    const juce::String path = file.getFullPathName();

    const auto clapChoice = plugin ("clap", "clap:" + clapId);
    // Each row expects either state bytes with an empty message or a message with no bytes. The
    // second value of the track is the slot, counted from 0, and empty braces mean that none is
    // known: on t3 slot 1 gives the preset with byte 4, slot 2 lies past both instruments, and no
    // slot leaves two equal candidates, which is refused.
    struct Case
    {
        const char* label;
        PluginSourceFacts source;
        PluginTrackReference track;
        ExportInstrumentChoice plugin;
        std::vector<std::uint8_t> state;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"clap preset", {path, "dawproject", checksum}, {"t1", {}}, clapChoice, clapPreset (clapId, {1}), ""},
        {"lower-case VST3 id against the upper-case class id", {path, "dawproject", checksum}, {"t2", 0},
         plugin ("vst3", "vst3:" + lower (vst3Id)), vstPreset (vst3Id), ""},
        {"a changed byte", {changedFile.getFullPathName(), "dawproject", checksum}, {"t1", {}}, clapChoice, {},
         "Source project changed or is unavailable"},
        {"no stored checksum", {path, "dawproject", ""}, {"t1", {}}, clapChoice, {},
         "Source project changed or is unavailable"},
        {"two same instruments without slot", {path, "dawproject", checksum}, {"t3", {}}, clapChoice, {},
         "Cannot be matched to the file"},
        {"two same instruments, the second by its slot", {path, "dawproject", checksum}, {"t3", 1}, clapChoice,
         clapPreset (clapId, {4}), ""},
        {"a slot where no instrument sits", {path, "dawproject", checksum}, {"t3", 2}, clapChoice, {},
         "No preset data was found for this track"},
        {"another plugin's state", {path, "dawproject", checksum}, {"t1", {}}, plugin ("clap", "clap:org.other.synth"), {},
         "The preset data belongs to a different plugin"},
        {"no State", {path, "dawproject", checksum}, {"t4", {}}, clapChoice, {}, "No preset data was stored for this track"},
        {"an external state", {path, "dawproject", checksum}, {"t5", {}}, clapChoice, {},
         "External plugin state is not supported"},
        {"a .. path", {path, "dawproject", checksum}, {"t6", {}}, clapChoice, {}, "Plugin state file name is invalid"},
        {"only an effect on the track", {path, "dawproject", checksum}, {"t7", {}}, clapChoice, {},
         "No preset data was found for this track"},
        {"another format than the track's", {path, "dawproject", checksum}, {"t1", {}}, plugin ("vst3", "vst3:" + vst3Id),
         {}, "No preset data was found for this track"},
        {"a track the file does not have", {path, "dawproject", checksum}, {"t9", {}}, clapChoice, {},
         "No preset data was found for this track"},
        {"a format without a reader", {path, "mpc", ""}, {"t1", {}}, clapChoice, {},
         "No preset data was found for this track"},
    };
    // clang-format on
    const std::atomic<bool> running{false};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.label);
        const auto result = readTrackInstrumentState (entry.source, entry.track, entry.plugin, running);
        // State and message are both compared, so a refusal that still hands out bytes fails here,
        // and so does a good state that comes with a message.
        EXPECT_EQ (result.state, entry.state);
        EXPECT_EQ (result.message, juce::String (entry.message));
    }

    // The same request as the first row, which succeeds, but with the flag set before the call. A
    // cancelled reading gives neither bytes nor a message, which keeps it apart from the failures
    // above.
    const std::atomic<bool> cancelled{true};
    const auto stopped = readTrackInstrumentState ({path, "dawproject", checksum}, {"t1", {}}, clapChoice, cancelled);
    EXPECT_TRUE (stopped.state.empty());
    EXPECT_TRUE (stopped.message.isEmpty());
}

// The check goes by what the bytes say about their plugin, set against the format and id of the
// choice. Rows that differ in one detail show which part decides.
TEST (TrackInstrumentState, StateMatchesOnlyItsOwnPlugin)
{
    // The prefix belongs to the reference: the row that passes the bare id is refused although the
    // preset holds that same id.
    const auto clap = "clap:" + clapId;
    // Five characters of prefix and 32 digits make 37, so the cut to 36 in the table leaves a
    // class id of 31 digits, which is refused.
    const auto vst3 = "vst3:" + vst3Id;
    // The three parts must be separated by colons; the row with hyphens names the same codes and
    // does not match.
    const std::string au = "au:aumu:Synt:Srnk";
    struct Case
    {
        const char* label;
        std::vector<std::uint8_t> state;
        ExportInstrumentChoice plugin;
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"clap preset", clapPreset (clapId), plugin ("clap", clap), true},
        {"clap head ending at the end of the bytes", clapHeadOnly (clapId), plugin ("clap", clap), false},
        {"clap preset of another id", clapPreset (clapId + "2"), plugin ("clap", clap), false},
        {"clap id without its prefix", clapPreset (clapId), plugin ("clap", clapId), false},
        {"vstpreset, reference id in lower case", vstPreset (vst3Id), plugin ("vst3", "vst3:" + lower (vst3Id)), true},
        {"vstpreset with a lower-case class id", vstPreset (lower (vst3Id)), plugin ("vst3", vst3), true},
        {"vstpreset of another class", vstPreset (otherVst3Id), plugin ("vst3", vst3), false},
        {"vst3 reference one digit short", vstPreset (vst3Id), plugin ("vst3", vst3.substr (0, 36)), false},
        {"clap bytes for a vst3 reference", clapPreset (clapId), plugin ("vst3", vst3), false},
        {"au property list", auPlist ("aumu", "Synt", "Srnk"), plugin ("au", au), true},
        {"au property list of another subtype", auPlist ("aumu", "Synx", "Srnk"), plugin ("au", au), false},
        {"au reference of the wrong form", auPlist ("aumu", "Synt", "Srnk"), plugin ("au", "au:aumu-Synt-Srnk"), false},
        {"vst2 reference", vstPreset (vst3Id), plugin ("vst2", "vst2:1234"), false},
        {"format in upper case", clapPreset (clapId), plugin ("CLAP", clap), false},
    };
    // clang-format on
    for (const auto& entry : cases)
        EXPECT_EQ (stateMatchesPlugin (entry.state, entry.plugin), entry.matches) << entry.label;

    // Hostable is a narrower question than matching: an AU property list can match its reference
    // above, yet AU is not a hostable format. The format name is compared with its case, so "VST3"
    // is refused too.
    EXPECT_TRUE (isHostableFormat (plugin ("vst3", vst3)));
    EXPECT_TRUE (isHostableFormat (plugin ("clap", clap)));
    EXPECT_FALSE (isHostableFormat (plugin ("au", au)));
    EXPECT_FALSE (isHostableFormat (plugin ("VST3", vst3)));
}

TEST (TrackInstrumentState, ChosenPresetGoesOnlyIntoTheExportInstrumentsOfItsPlugin)
{
    // The byte 0xEE stands for the state a record had before, so a record that was left alone can
    // be told from one that was replaced.
    const auto record = [] (std::string format, std::string id, std::string role, bool chosen)
    {
        PluginStateRecord made;
        made.format = std::move (format);
        made.pluginId = std::move (id);
        made.role = std::move (role);
        made.isExportInstrument = chosen;
        made.state = {0xEE};
        return made;
    };
    // No plugin is passed along with these bytes, so the records they belong to have to be found
    // from the class id inside the preset.
    const auto chosen = vstPreset (vst3Id, {5, 5});
    // clang-format off
    std::vector<PluginStateRecord> records{
        record ("vst3", "vst3:" + vst3Id, "instrument", true),
        record ("vst3", "vst3:" + lower (vst3Id), "instrument", true),
        record ("vst3", "vst3:" + otherVst3Id, "instrument", true),
        record ("vst3", "vst3:" + vst3Id, "instrument", false),
        record ("vst3", "vst3:" + vst3Id, "audioFX", true),
        record ("au", "au:" + vst3Id, "instrument", true),
    };
    // clang-format on
    applyChosenStateToRecords (records, chosen);
    // In record order: the first two name the class in upper and lower case and are replaced. The
    // others keep their bytes because of another class, no export instrument, an effect role and
    // another format.
    const std::vector<bool> replaced{true, true, false, false, false, false};
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ (records[i].state, replaced[i] ? chosen : std::vector<std::uint8_t>{0xEE}) << i;

    // An empty choice changes nothing: the first record still holds the preset from the call
    // before and is not emptied.
    applyChosenStateToRecords (records, {});
    EXPECT_EQ (records[0].state, chosen);
}

// The DAWproject unit over archives written here: one table of single devices
// (identities, state files, refusals and the forms a state must have), the
// positions of devices in a chain, the track walk, Cubase's own devices, the
// size limits and archives that cannot be read.

#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Export/PluginStates/PluginStateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::test::states;

namespace
{
// The archive travels in a std::string that may hold zero bytes, so its length is passed along
// with the pointer. A C-string call would cut the archive at the first zero.
std::vector<PluginStateRecord> statesOf (const std::string& archive)
{
    return dawprojectPluginStates ((const std::uint8_t*)archive.data(), archive.size());
}

// Puts the given device elements into one track with the id t1, which is why the table test below
// can expect t1 as the track key of its records. Without entries the plugin files are absent from
// the archive, which the cases about missing state rely on.
std::vector<PluginStateRecord> statesOfDevices (const std::string& devices,
                                                const std::vector<ArchiveEntry>& entries = {})
{
    return statesOf (dawprojectArchive (projectXml (track ("t1", devices)), entries));
}

// The cast to unsigned char matters because std::tolower is undefined for negative char values
// other than EOF.
std::string lower (std::string text)
{
    for (auto& c : text)
        c = (char)std::tolower ((unsigned char)c);
    return text;
}

// One row holds a single device, the files packed beside the project and the record expected from
// them. The rows share nothing, so a new one can be added anywhere in the table.
struct DeviceCase
{
    const char* label;
    std::string device;
    std::vector<ArchiveEntry> entries;
    // An empty text means the state was not refused. A refused device still gives a record, with
    // the reason here and no state bytes.
    std::string omission;
    // Set apart from the omission because a device that has no State element has lost nothing.
    // That row expects a notice and an empty omission.
    std::string notice;
    // The expected kind also shows how far the checks came. A refused identifier or an external
    // state leaves the plain format name such as vst3, while a refusal after the path was looked
    // at already carries the kind of the file, such as vstpreset.
    std::string stateKind;
    // An accepted identifier carries its format as a prefix, as in vst2:1234. A refused one stays
    // as the device wrote it, as in 1a2b.
    std::string pluginId;
    // When true, the record must hold the bytes of the first entry unchanged, so such a row needs
    // at least one entry: the test calls front() on the list.
    bool keepsState;
};

// Refusal rows are built so that one cause remains. The path with .. has a.vstpreset in the
// archive, the file it would resolve to, so the path itself must be refused. The 31-digit id has
// no file at all and still expects the identifier reason, which fixes the identifier check before
// the file lookup. The size 33554433 is 32 x 1048576 + 1, one byte over the limit, set on an entry
// whose real bytes are few.
std::vector<DeviceCase> deviceCases()
{
    const auto vst3 = [] (const std::string& id, const std::string& state) { return device ("Vst3Plugin", id, state); };
    // The identifier is fixed here; the row without one calls device directly with an empty text.
    const auto clap = [] (const std::string& state) { return device ("ClapPlugin", clapId, state); };
    // VST2 identifiers are read as decimal digits. The row with 1a2b packs a program for 0x1a2b,
    // the number a hex reading would give, so accepting hex letters would make that row match and
    // fail the test.
    const auto vst2 = [] (const std::string& id, const std::string& state) { return device ("Vst2Plugin", id, state); };
    // Shared by the rows whose file is present and readable but has the wrong plugin, the wrong
    // kind or a broken form. VST2 and AU are looser here: their rows with a .bin file and with a
    // few bytes of text keep the state.
    const std::string mismatch = "Plugin settings do not match the plugin";
    // The expected id uses the fixture's own spelling, though the first row writes the device id
    // in lower case. The record must therefore bring the letters to one form, and the AU row
    // expects the same.
    const std::string vst3Record = "vst3:" + vst3Id;
    const std::string clapRecord = "clap:" + clapId;

    // clang-format off
    return {
        {"vst3 preset, device id in lower case", vst3 (lower (vst3Id), statePath ("plugins/a.vstpreset")),
         {{"plugins/a.vstpreset", vstPreset (vst3Id)}}, "", "", "vstpreset", vst3Record, true},
        {"vst3 kind from the format when the only dot is in a folder", vst3 (vst3Id, statePath ("plugins.d/state")),
         {{"plugins.d/state", vstPreset (vst3Id)}}, "", "", "vstpreset", vst3Record, true},
        {"no State element", vst3 (vst3Id, ""), {}, "", "Plugin has no settings", "vst3", vst3Record, false},
        {"external state", vst3 (vst3Id, "external=\"true\" " + statePath ("/home/a.vstpreset")), {},
         "External plugin state is not supported", "", "vst3", vst3Record, false},
        {"path with ..", vst3 (vst3Id, statePath ("plugins/../a.vstpreset")), {{"a.vstpreset", vstPreset (vst3Id)}},
         "Plugin state file name is invalid", "", "vstpreset", vst3Record, false},
        {"state file not in the archive", vst3 (vst3Id, statePath ("plugins/a.vstpreset")), {},
         "Plugin state file is missing", "", "vstpreset", vst3Record, false},
        {"state file above 32 MiB", vst3 (vst3Id, statePath ("a.vstpreset")),
         {{"a.vstpreset", vstPreset (vst3Id), 33554433u}}, "Plugin settings exceed the size limit", "", "vstpreset",
         vst3Record, false},
        {"state file that does not unpack", vst3 (vst3Id, statePath ("a.vstpreset")),
         {{"a.vstpreset", vstPreset (vst3Id), (std::uint32_t) vstPreset (vst3Id).size() - 1}},
         "Plugin state file cannot be read", "", "vstpreset", vst3Record, false},
        {"vst3 id of 31 digits", vst3 (vst3Id.substr (1), statePath ("a.vstpreset")), {},
         "Plugin identifier is invalid", "", "vst3", vst3Id.substr (1), false},
        {"vst2 id in hex letters", vst2 ("1a2b", statePath ("a.fxp")), {{"a.fxp", fxProgram (0x1a2b)}},
         "Plugin identifier is invalid", "", "vst2", "1a2b", false},
        {"clap without id", device ("ClapPlugin", "", statePath ("a.clap-preset")), {},
         "Plugin identifier is invalid", "", "clap", "", false},
        {"fxp of the device", vst2 ("1234", statePath ("a.fxp")), {{"a.fxp", fxProgram (1234)}}, "", "", "fxp",
         "vst2:1234", true},
        {"vst2 kind from the format", vst2 ("1234", statePath ("presets/state")), {{"presets/state", fxProgram (1234)}},
         "", "", "fxb", "vst2:1234", true},
        {"fxp of another plugin", vst2 ("1234", statePath ("a.fxp")), {{"a.fxp", fxProgram (1235)}}, mismatch, "",
         "fxp", "vst2:1234", false},
        {"vst2 state of another kind", vst2 ("1234", statePath ("a.bin")), {{"a.bin", {1, 2}}}, "", "", "bin",
         "vst2:1234", true},
        {"vstpreset under 48 bytes", vst3 (vst3Id, statePath ("a.vstpreset")),
         {{"a.vstpreset", [] {
               auto bytes = vstPreset (vst3Id);
               // A VST3 preset starts with a 48-byte head: 4 for the magic, 4 for the version, 32
               // for the class id and 8 for the offset of the chunk list. At 47 bytes the class id
               // is still whole, so a check that looked at the id alone would accept it.
               bytes.resize (47);
               return bytes;
           }()}},
         mismatch, "", "vstpreset", vst3Record, false},
        // A state reaches the writers only in the form its kind names, and only as the device's own.
        {"vstpreset of another class id", vst3 (vst3Id, statePath ("a.vstpreset")),
         {{"a.vstpreset", vstPreset (otherVst3Id)}}, mismatch, "", "vstpreset", vst3Record, false},
        {"vst3 state of another kind", vst3 (vst3Id, statePath ("a.bin")), {{"a.bin", vstPreset (vst3Id)}}, mismatch,
         "", "bin", vst3Record, false},
        {"vstpreset head with the id but no chunks", vst3 (vst3Id, statePath ("a.vstpreset")),
         {{"a.vstpreset", [] {
               // The magic and a little-endian version 1 make the first 8 bytes, so the class id
               // that follows fills bytes 8 to 39.
               std::vector<std::uint8_t> bytes{'V', 'S', 'T', '3', 1, 0, 0, 0};
               bytes.insert (bytes.end(), vst3Id.begin(), vst3Id.end());
               // Filling up to 64 bytes passes the 48-byte minimum, but the chunk list offset at
               // bytes 40 to 47 is zero. The right id in a long enough file is thus not
               // sufficient.
               bytes.resize (64, 0);
               return bytes;
           }()}},
         mismatch, "", "vstpreset", vst3Record, false},
        {"clap preset of the device", clap (statePath ("a.clap-preset")), {{"a.clap-preset", clapPreset (clapId)}}, "",
         "", "clap-preset", clapRecord, true},
        {"clap kind from the format", clap (statePath ("presets/state")), {{"presets/state", clapPreset (clapId)}}, "",
         "", "clap-preset", clapRecord, true},
        {"clap preset of another plugin", clap (statePath ("a.clap-preset")),
         {{"a.clap-preset", clapPreset (clapId + ".other")}}, mismatch, "", "clap-preset", clapRecord, false},
        {"clap preset head without state", clap (statePath ("a.clap-preset")), {{"a.clap-preset", clapHeadOnly (clapId)}},
         mismatch, "", "clap-preset", clapRecord, false},
        {"clap state of another kind", clap (statePath ("a.fxp")), {{"a.fxp", clapPreset (clapId)}}, mismatch, "",
         "fxp", clapRecord, false},
        {"clap state that is raw bytes", clap (statePath ("a.clap-preset")), {{"a.clap-preset", {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
         mismatch, "", "clap-preset", clapRecord, false},
        {"au state", device ("AuPlugin", lower (vst3Id), statePath ("a.aupreset")), {{"a.aupreset", {'<', 'p', '/', '>'}}},
         "", "", "aupreset", "au:" + vst3Id, true},
    };
    // clang-format on
}
} // namespace

// Runs every row through the whole path from archive bytes to record. Refused rows are held to the
// same count of one record, so a refusal may not drop the device.
TEST (DawprojectPluginStates, EachDeviceGivesItsRecord)
{
    for (const auto& entry : deviceCases())
    {
        // Names the row in any failure below, since the checks are the same lines for all rows.
        SCOPED_TRACE (entry.label);
        const auto records = statesOfDevices (entry.device, entry.entries);
        // Stops the test here on a wrong count, because the next line takes the first record.
        ASSERT_EQ (records.size(), 1u);
        const auto& record = records[0];
        EXPECT_EQ (record.trackKey, "t1");
        EXPECT_EQ (record.position, 0);
        EXPECT_EQ (record.omission, entry.omission);
        EXPECT_EQ (record.notice, entry.notice);
        EXPECT_EQ (record.stateKind, entry.stateKind);
        EXPECT_EQ (record.pluginId, entry.pluginId);
        // The rows give device neither role nor vendor, so these two checks rest on the fixture's
        // defaults.
        EXPECT_EQ (record.role, "instrument");
        EXPECT_TRUE (record.vendor.empty());
        // A refused state must be empty and not partly filled, or a writer could take up bytes
        // that the omission says were left out.
        if (entry.keepsState)
            EXPECT_EQ (record.state, entry.entries.front().bytes);
        else
            EXPECT_TRUE (record.state.empty());
    }
}

TEST (DawprojectPluginStates, RecordKeepsNameRoleSwitchAndStateFile)
{
    struct Case
    {
        const char* role;
        // A null pointer leaves the Enabled element out, which differs from an element with an
        // unknown value.
        const char* enabled;
        // Only exact spellings are kept: analyzer and the capitalised Instrument both expect an
        // empty role.
        const char* keptRole;
        // Three results are possible. The values true and 1 give true, false and 0 give false, and
        // an unknown word such as yes or a missing element gives no value.
        std::optional<bool> keptEnabled;
    };
    // clang-format off
    const Case cases[] = {
        {"instrument", "true", "instrument", true}, {"audioFX", "1", "audioFX", true},
        {"noteFX", "false", "noteFX", false},       {"analyzer", "0", "", false},
        {"Instrument", "yes", "", std::nullopt},    {"instrument", nullptr, "instrument", std::nullopt},
    };
    // clang-format on
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.role);
        const auto inner = entry.enabled != nullptr ? std::string ("<Enabled value=\"") + entry.enabled + "\"/>" : "";
        const auto records =
            statesOfDevices (device ("ClapPlugin", clapId, statePath ("p/s.clap-preset"), entry.role, inner),
                             {{"p/s.clap-preset", clapPreset (clapId)}});
        ASSERT_EQ (records.size(), 1u);
        EXPECT_EQ (records[0].role, entry.keptRole);
        // Compares the optionals themselves, so a switch that is off is not mistaken for one that
        // is not known.
        EXPECT_EQ (records[0].enabled, entry.keptEnabled);
        EXPECT_EQ (records[0].name, "ClapPlugin device");
        EXPECT_EQ (records[0].format, "clap");
        EXPECT_EQ (records[0].stateFile, "p/s.clap-preset");
    }
}

TEST (DawprojectPluginStates, TheDeviceVendorIsTheRecordsVendor)
{
    auto element = device ("ClapPlugin", clapId, statePath ("p/s.clap-preset"));
    // The search text starts with a space, so the new attribute lands between two existing ones
    // and the element stays well formed. If the fixture stopped writing deviceName, insert would
    // throw on the position npos.
    element.insert (element.find (" deviceName"), " deviceVendor=\"Acme &amp; Co\"");
    const auto records = statesOfDevices (element, {{"p/s.clap-preset", clapPreset (clapId)}});
    ASSERT_EQ (records.size(), 1u);
    // The entity must come back decoded; a reader that copied the raw attribute would give Acme
    // &amp; Co.
    EXPECT_EQ (records[0].vendor, "Acme & Co");
}

// Counts along the chain: Equalizer 0, the VST3 plugin 1, Limiter 2, the CLAP plugin 3. Note is no
// device and takes no number; counting it would move the CLAP plugin to 4. The built-in devices
// use up positions without a record, so a position is not an index into the records.
TEST (DawprojectPluginStates, OnlyDeviceElementsTakePositionsAndBuiltinsGiveNoRecord)
{
    const auto records = statesOfDevices ("<Equalizer deviceName=\"EQ\"/>" + device ("Vst3Plugin", vst3Id, "") +
                                          "<Limiter deviceName=\"L\"/><Note/>" + device ("ClapPlugin", clapId, ""));
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].format, "vst3");
    EXPECT_EQ (records[0].position, 1);
    EXPECT_EQ (records[1].format, "clap");
    EXPECT_EQ (records[1].position, 3);
}

// Four plugins go in and three records come out. The VST3 device placed directly on the track with
// an empty id has no key to be filed under, yet the track inside it is still found.
TEST (DawprojectPluginStates, TracksWithoutIdOrChannelStillHaveTheirNestedTracksVisited)
{
    const auto nested = track ("inner", device ("ClapPlugin", clapId, ""));
    // Written by hand so that the track named bare holds another track and no channel. A walk that
    // gave up on a missing channel would lose deep.
    const auto withoutChannel = "<Track id=\"bare\">" + track ("deep", device ("Vst3Plugin", vst3Id, "")) + "</Track>";
    const auto records =
        statesOf (dawprojectArchive (projectXml (track ("", device ("Vst3Plugin", vst3Id, ""), nested) +
                                                 withoutChannel + track ("last", device ("Vst2Plugin", "9", "")))));
    ASSERT_EQ (records.size(), 3u);
    // The three keys also fix the order: records follow the document, with nested tracks before
    // the next sibling.
    EXPECT_EQ (records[0].trackKey, "inner");
    EXPECT_EQ (records[1].trackKey, "deep");
    EXPECT_EQ (records[2].trackKey, "last");
}

// The same two devices are read under three application names. The first device is left out for
// the two capitalised names and kept for the lower-case one, so the name is matched with its case
// and the class id alone does not decide.
TEST (DawprojectPluginStates, CubaseOwnDevicesTakeTheirPlaceButGiveNoRecord)
{
    const std::string cubaseOwn = "001dcd3345d14a13b59daecf75a37536";
    const auto devices = device ("Vst3Plugin", cubaseOwn, "") + device ("Vst3Plugin", vst3Id, "");
    for (const auto* application : {"Cubase Pro", "Nuendo 13", "cubase"})
    {
        SCOPED_TRACE (application);
        const auto records = statesOf (dawprojectArchive (projectXml (track ("t1", devices), application)));
        // The view compares the text; comparing the two char pointers would compare addresses.
        const bool cubaseFlavour = std::string_view (application) != "cubase";
        ASSERT_EQ (records.size(), cubaseFlavour ? 1u : 2u);
        // The ordinary plugin is the last record whether one or two come back, and it stays at
        // position 1 because the dropped device keeps position 0.
        EXPECT_EQ (records.back().pluginId, "vst3:" + vst3Id);
        EXPECT_EQ (records.back().position, 1);
    }
}

// The limit on a single state cannot be what refuses the ninth, as it is one byte long. By then 8
// x 33554432 = 268435456 bytes are taken, so only the running total can refuse it.
TEST (DawprojectPluginStates, StatesOfOneFileStayWithinTheirTotal)
{
    // Eight states of exactly 32 MiB fill the 256 MiB of one file; the ninth, of one byte, does not fit.
    ZipWriter zip;
    std::string devices;
    for (int i = 0; i < 9; ++i)
    {
        // AU states serve here because their content is not matched against the plugin, so plain
        // zeros are kept.
        const auto name = "s/" + std::to_string (i) + ".aupreset";
        devices += device ("AuPlugin", vst3Id, statePath (name));
        // Only the first name is added with 32 MiB of its own. The next seven go in through alias
        // without new bytes, and each must still count in full toward the total.
        if (i == 0)
            zip.add (name, std::string (33554432, '\0'));
        else if (i < 8)
            zip.alias (name);
    }
    zip.add ("s/8.aupreset", std::string ("x"));
    zip.add ("project.xml", projectXml (track ("t1", devices)));
    const auto records = statesOf (zip.bytes());
    ASSERT_EQ (records.size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (records[(std::size_t)i].state.size(), 33554432u) << i;
    // The device over the total keeps its record and its place in the order, with a reason in
    // place of the state.
    EXPECT_EQ (records[8].omission, "Plugin settings exceed the size limit");
    EXPECT_TRUE (records[8].state.empty());
}

TEST (DawprojectPluginStates, UnreadableFilesGiveNoRecords)
{
    const auto devices = device ("Vst3Plugin", vst3Id, "");
    // A well-formed archive whose document has the wrong name, so failing to find project.xml is
    // the one thing that can empty the result.
    ZipWriter withoutDocument;
    // The last two cases do have a project document: one is cut off before its closing tags, the
    // other is whole XML with the track outside a Structure element.
    withoutDocument.add ("other.xml", projectXml (track ("t1", devices)));
    // clang-format off
    const std::string cases[] = {
        "",
        "not an archive at all",
        withoutDocument.bytes(),
        dawprojectArchive ("<Project><Structure>" + track ("t1", devices)),
        dawprojectArchive ("<Project><Application name=\"x\"/>" + track ("t1", devices) + "</Project>"),
    };
    // clang-format on
    for (const auto& archive : cases)
        EXPECT_TRUE (statesOf (archive).empty()) << archive.size();
    // A null pointer with length zero must be taken as an empty file and not be read.
    EXPECT_TRUE (dawprojectPluginStates (nullptr, 0).empty());
}

// A path must be relative, use forward slashes and have no empty, . or .. segment. The kind is the
// text after the last dot of the last segment: a.b.fxp gives fxp even for a VST3 device. Where
// that text is missing, as in p.d/a or in a name ending in a dot, the format supplies it:
// vstpreset for vst3, fxb for vst2, clap-preset for clap and aupreset for au.
TEST (DawprojectPluginStates, ArchivePathsAndStateKinds)
{
    // clang-format off
    const std::pair<const char*, bool> paths[] = {
        {"plugins/a.vstpreset", true}, {"a", true},          {"a/b/c", true},     {"", false},
        {"/a.vstpreset", false},       {"\\a", false},       {"a\\b", false},     {"a//b", false},
        {"a/", false},                 {"./a", false},       {"a/../b", false},   {"..", false},
    };
    // clang-format on
    for (const auto& [path, safe] : paths)
        EXPECT_EQ (isSafeArchivePath (path), safe) << path;

    // clang-format off
    const std::tuple<const char*, const char*, const char*> kinds[] = {
        {"p/a.vstpreset", "vst2", "vstpreset"}, {"p.d/a", "vst3", "vstpreset"}, {"p.d/a", "vst2", "fxb"},
        {"a.", "au", "aupreset"},               {"a", "clap", "clap-preset"},   {"a.b.fxp", "vst3", "fxp"},
    };
    // clang-format on
    for (const auto& [path, format, kind] : kinds)
        EXPECT_EQ (stateKindOfPath (path, format), kind) << path << " " << format;
}

// A project's device rows and counts against a list of installed plugins, and
// the head's line of missing plugins that the detail model keeps from them.

#include "App/ProjectDetail/DeviceSummary.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::test::installedEntry;

// A middle dot in UTF-8 with a space on both sides, which separates the install state from what is
// added to it.
const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");

// The stored track key gets the prefix "t-" so that a test can tell it from the shown name. The
// track id is 1 for all devices made here, so a test that needs two different tracks has to change
// it.
DetailDevice onTrack (const char* name, const char* format, const char* track, const std::string& pluginId = {})
{
    DetailDevice d;
    d.device.name = name;
    d.device.format = format;
    d.device.pluginId = pluginId;
    d.device.track = std::string ("t-") + track;
    d.trackName = track;
    d.hasTrack = true;
    d.trackId = 1;
    return d;
}

// The index of similar names takes no argument and is built from the entries, so it has to come
// after they are in place. Passing no entries is a case of its own: the list is marked as scanned
// but counts as no scan.
InstalledPluginList scanned (std::vector<InstalledPlugin> entries)
{
    InstalledPluginList list;
    list.scanned = true;
    list.entries = std::move (entries);
    list.indexSimilarNames();
    return list;
}

/** The model's rows and summary after a load and a refresh with the list. */
ProjectDetails refreshed (const std::vector<DetailDevice>& devices, const InstalledPluginList& list,
                          const std::string& sourceFormat = "ableton")
{
    ProjectDetailData data;
    data.devices = devices;
    data.sourceFormat = sourceFormat;
    ProjectDetails details;
    details.setDevices (data);
    // Has to follow setDevices, because a load switches the line of missing plugins off again.
    details.setMissingSummaryShown (true);
    details.refreshDeviceRows (list);
    return details;
}

juce::StringArray installTexts (const ProjectDeviceRows& rows)
{
    juce::StringArray texts;
    for (const auto& row : rows.rows)
        texts.add (row.installState);
    return texts;
}
} // namespace

// Counts on two levels: missing devices are single uses, while a plugin counts as missing when
// none of its uses is installed. The line in the header names plugins, not uses.
TEST (DeviceSummary, countsAndTheMissingLineFollowThePluginGroups)
{
    // Holds one unrelated plugin, because an empty list would count as no scan and nothing could
    // then be reported as missing.
    const auto other = scanned ({installedEntry ("clap", "", "Other.clap", "", "/clap/Other.clap")});
    auto installedUnderOtherName = onTrack ("Pad", "vst3", "Keys", "vst3:0123456789ABCDEF0123456789ABCDEF");
    const auto padList = scanned ({installedEntry ("vst3", "vst3:0123456789ABCDEF0123456789ABCDEF", "PadMachine.vst3", "",
                                                   "/vst3/PadMachine.vst3")});
    // Limiter on three tracks makes three missing devices but one missing plugin. Of five missing
    // plugins the line names three and counts the other two. Pad has one missing use and one
    // installed use, so the plugin count and the line stay empty. EQ Eight adds a device row but
    // no plugin, as it belongs to the DAW.
    const struct
    {
        const char* what;
        std::vector<DetailDevice> devices;
        const InstalledPluginList* list;
        juce::StringArray texts;
        std::int32_t missingDevices, missingPlugins, plugins;
        const char* summary;
    } cases[] = {
        {"no devices", {}, &other, {}, 0, 0, 0, ""},
        {"one plugin missing on three tracks",
         {onTrack ("Limiter", "vst3", "A"), onTrack ("Limiter", "vst3", "B"), onTrack ("Limiter", "vst3", "C")},
         &other, {"Missing", "Missing", "Missing"}, 3, 1, 1, "1 plugin missing: Limiter"},
        {"five plugins missing",
         {onTrack ("A", "vst3", "1"), onTrack ("B", "vst3", "1"), onTrack ("C", "vst3", "1"), onTrack ("D", "vst3", "1"),
          onTrack ("E", "vst3", "1")},
         &other, {"Missing", "Missing", "Missing", "Missing", "Missing"}, 5, 5, 5, "5 plugins missing: A, B, C, + 2"},
        // One use is installed (by its id, under another file name), so the plugin is not missing.
        {"missing in one format, installed on another track",
         {installedUnderOtherName, onTrack ("Pad", "vst2", "Bass")}, &padList, {"Installed", "Missing"}, 1, 0, 1, ""},
        {"without a scan nothing is missing",
         {onTrack ("Limiter", "vst3", "A"), onTrack ("EQ Eight", "builtin", "A", "builtin:ableton:Eq8")}, nullptr,
         {"Unknown if installed", "DAW device"}, 0, 0, 1, ""},
    };
    for (const auto& c : cases)
    {
        // A null pointer stands for a list that was never scanned, which a default-built one is.
        const auto details = refreshed (c.devices, c.list != nullptr ? *c.list : InstalledPluginList());
        const auto& rows = details.plugins.deviceRows;
        EXPECT_EQ (installTexts (rows), c.texts) << c.what;
        // Built-in devices are included in this count, unlike in the number of distinct plugins.
        EXPECT_EQ (rows.deviceCount, (std::int32_t) c.devices.size()) << c.what;
        EXPECT_EQ (rows.missingCount, c.missingDevices) << c.what;
        EXPECT_EQ (rows.fullyMissingCount, c.missingPlugins) << c.what;
        EXPECT_EQ (rows.distinctPluginCount, c.plugins) << c.what;
        EXPECT_EQ (details.header.missingPluginsSummary, c.summary) << c.what;
    }
}

// The line needs both a usable scan and permission to show it, and the steps take one of them away
// in turn.
TEST (DeviceSummary, theMissingLineWaitsForAScanAndForLeave)
{
    ProjectDetailData data;
    data.devices = {onTrack ("Limiter", "vst3", "A")};
    data.sourceFormat = "ableton";
    ProjectDetails details;
    details.setDevices (data);
    details.setMissingSummaryShown (true);
    EXPECT_EQ (details.header.missingPluginsSummary, "") << "no list applied yet";
    // Reason 1 is given while no scan has been applied; the other reasons appear in the tests of
    // single rows.
    EXPECT_EQ (details.plugins.deviceRows.rows[0].unknownReason, 1);

    details.setMissingSummaryShown (false);
    details.refreshDeviceRows (scanned ({installedEntry ("clap", "", "Other.clap", "", "/clap/Other.clap")}));
    EXPECT_EQ (details.header.missingPluginsSummary, "") << "not allowed";
    // Allowing the line is enough to bring it up: it is made from the rows of the last refresh,
    // and no further refresh is needed.
    details.setMissingSummaryShown (true);
    EXPECT_EQ (details.header.missingPluginsSummary, "1 plugin missing: Limiter");

    // A scan that found nothing is no scan.
    details.refreshDeviceRows (scanned ({}));
    // A later empty scan takes back a line that is already shown, and the rows return from missing
    // to unknown.
    EXPECT_EQ (details.header.missingPluginsSummary, "");
    EXPECT_EQ (details.plugins.deviceRows.rows[0].installState, "Unknown if installed");

    // A new load starts without a summary.
    details.refreshDeviceRows (scanned ({installedEntry ("clap", "", "Other.clap", "", "/clap/Other.clap")}));
    // The refresh before this has brought the line back, so the load really has something to
    // clear. It removes both the text and the permission, which therefore must be given again
    // after a load.
    details.setDevices (data);
    EXPECT_EQ (details.header.missingPluginsSummary, "");
    EXPECT_FALSE (details.plugins.showMissingSummary);
}

// The devices are described one at a time, so that a row's text cannot depend on its neighbours.
TEST (DeviceSummary, eachRowsTextsFollowItsDeviceAndTheList)
{
    auto off = onTrack ("Comp", "vst3", "Drums");
    off.device.enabled = false;
    auto noName = onTrack ("Gate", "vst3", "");
    auto onBus = onTrack ("Verb", "vst3", "");
    // A device on no track is placed by its channel, and a container is added in parentheses, as
    // in "FX (Drums)".
    onBus.device.track.reset();
    onBus.hasTrack = false;
    onBus.device.channel = "FX";
    auto inRack = onBus;
    inRack.device.container = "Drums";
    auto vst2 = onTrack ("Lead", "vst2", "Keys");
    // No entry is called plainly Serum, so the plugin stays missing, but three similar names are
    // offered: two are written out and the third is counted as "+1", although it is a CLAP plugin.
    auto serum = onTrack ("Serum", "vst2", "Keys");
    // A shell file holds many plugins under one file name, so its presence leaves open whether
    // this one is installed. The row says unknown with reason 3 instead of missing.
    auto shell = onTrack ("SSL Comp", "vst3", "Keys");
    auto audioUnit = onTrack ("Alchemy", "au", "Keys", "au:aumu:Alch:Appl");
    // Without a known format the device cannot be matched to the list, although it has an id; this
    // gives reason 2.
    auto noFormat = onTrack ("Old", "unknown", "Keys", "vst2:77");
    auto instrument = onTrack ("Lead", "vst2", "Keys");
    instrument.device.role = std::string ("instrument");
    // The maker that the project itself names is shown even when the plugin is not installed.
    auto vendorOnly = onTrack ("Pluck", "vst2", "Keys");
    vendorOnly.device.vendor = "Pluck Co";

    const auto list = scanned ({installedEntry ("vst3", "", "Comp.vst3", "", "/vst3/Comp.vst3"),
                                installedEntry ("vst3", "", "Gate.vst3", "", "/vst3/Gate.vst3"),
                                installedEntry ("vst3", "", "Verb.vst3", "", "/vst3/Verb.vst3"),
                                installedEntry ("vst3", "", "Lead.vst3", "", "/vst3/Lead.vst3"),
                                installedEntry ("vst3", "", "Serum 2.vst3", "", "/vst3/Serum 2.vst3"),
                                installedEntry ("vst3", "", "Serum 3.vst3", "", "/vst3/Serum 3.vst3"),
                                installedEntry ("clap", "", "Serum v4.clap", "", "/clap/Serum v4.clap"),
                                installedEntry ("vst3", "", "WaveShell1-VST3 14.0.vst3", "Waves", "/vst3/WaveShell.vst3")});
    // The cases pair a device with the texts of its row. Lead is installed in another format,
    // which is reported as "Installed as VST3". A built-in device shows its workstation in the
    // format column, and without an id that names one it falls back to "DAW device".
    const struct
    {
        DetailDevice device;
        juce::String install, where, format, kind, maker;
        std::int32_t unknownReason;
        const char* sourceFormat;
    } cases[] = {
        {off, "Installed" + dot + "Off", "Drums", "VST3", "unknown", "unknown", 0, "ableton"},
        {noName, "Installed", "unknown", "VST3", "unknown", "unknown", 0, "ableton"},
        {onBus, "Installed", "FX", "VST3", "unknown", "unknown", 0, "ableton"},
        {inRack, "Installed", "FX (Drums)", "VST3", "unknown", "unknown", 0, "ableton"},
        {vst2, "Installed as VST3", "Keys", "VST2", "unknown", "unknown", 0, "ableton"},
        {instrument, "Installed as VST3", "Keys", "VST2", "Instrument", "unknown", 0, "ableton"},
        // The maker of a known plugin comes from the built-in list.
        {serum, "Missing" + dot + "Serum 2, Serum 3 +1 installed", "Keys", "VST2", "unknown", "Xfer Records", 0, "ableton"},
        {shell, "Unknown if installed", "Keys", "VST3", "unknown", "unknown", 3, "ableton"},
        {audioUnit, "Unknown if installed", "Keys", "AU", "unknown", "unknown", 0, "logic"},
        {noFormat, "Unknown if installed", "Keys", "unknown", "unknown", "unknown", 2, "cubase"},
        {vendorOnly, "Missing", "Keys", "VST2", "unknown", "Pluck Co", 0, "ableton"},
        {onTrack ("StudioEQ", "builtin", "Keys", "builtin:cubase:StudioEQ"), "DAW device", "Keys", "Nuendo", "unknown",
         "Steinberg", 0, "nuendo"},
        {onTrack ("StudioEQ", "builtin", "Keys", "builtin:cubase:StudioEQ"), "DAW device", "Keys", "Cubase", "unknown",
         "Steinberg", 0, "cubase"},
        {onTrack ("Thing", "builtin", "Keys", "builtin"), "DAW device", "Keys", "DAW device", "unknown", "unknown", 0, "ableton"},
        // The workstation as it writes its name, not its reader's key with a capital.
        {onTrack ("Fruity Limiter", "builtin", "Keys", "builtin:fl:Fruity Limiter"), "DAW device", "Keys", "FL Studio",
         "unknown", "Image-Line", 0, "flstudio"},
        {onTrack ("Pro EQ", "builtin", "Keys", "builtin:studioone:Pro EQ"), "DAW device", "Keys", "Studio One", "unknown",
         "PreSonus", 0, "studioone"},
        {onTrack ("ReaEQ", "builtin", "Keys", "builtin:reaper:ReaEQ"), "DAW device", "Keys", "REAPER", "unknown",
         "unknown", 0, "reaper"},
        {onTrack ("Reverb", "builtin", "Keys", "builtin:ableton:Reverb"), "DAW device", "Keys", "Ableton", "unknown",
         "Ableton", 0, "ableton"},
    };
    for (const auto& c : cases)
    {
        // The third argument is true for the Nuendo case alone. Its device id says cubase just as
        // in the Cubase case, so the id cannot tell the two programs apart.
        const auto rows = describeProjectDevices ({c.device}, list, std::string (c.sourceFormat) == "nuendo", c.sourceFormat);
        ASSERT_EQ (rows.rows.size(), 1u);
        const auto& row = rows.rows[0];
        const auto what = c.device.device.name + " " + c.device.device.format;
        EXPECT_EQ (row.installState, c.install) << what;
        EXPECT_EQ (row.track, c.where) << what;
        EXPECT_EQ (row.format, c.format) << what;
        EXPECT_EQ (row.role, c.kind) << what;
        EXPECT_EQ (row.maker, c.maker) << what;
        EXPECT_EQ (row.unknownReason, c.unknownReason) << what;
    }
}

// Covers the fields that the tests above leave out: the files found, the state of the sound
// settings, the slot, the source of the maker, and the keys that hold rows together.
TEST (DeviceSummary, rowsCarryFilesSettingsAndTheirPlace)
{
    auto vst2 = onTrack ("Lead", "vst2", "Keys");
    vst2.device.slot = 3;
    auto builtin = onTrack ("Utility", "builtin", "Keys", "builtin:ableton:Utility");
    // Both the flag and the stored track key are removed, while the track name stays, so the row
    // has just the name left to build its key from.
    builtin.hasTrack = false;
    builtin.device.track.reset();
    const auto list = scanned ({installedEntry ("vst3", "", "Lead.vst3", "", "/vst3/Lead.vst3")});
    const auto rows = describeProjectDevices ({vst2, builtin}, list, false, "studioone").rows;
    // The file listed is that of the installed VST3 version, although the project uses the VST2
    // one.
    EXPECT_EQ (rows[0].files, juce::StringArray ("/vst3/Lead.vst3"));
    EXPECT_EQ (rows[0].soundSettings, 2) << "Studio One keeps VST2 settings unreadably";
    EXPECT_EQ (rows[0].slot, 3);
    EXPECT_EQ (rows[0].trackKey, "t-Keys");
    EXPECT_EQ (rows[0].makerSource, "Neither the project nor this computer names the maker.");
    // A device without a slot gets 0.
    EXPECT_EQ (rows[1].slot, 0);
    EXPECT_EQ (rows[1].soundSettings, 0);
    EXPECT_FALSE (rows[1].onTrack);
    EXPECT_EQ (rows[1].trackKey, "Keys") << "without a track id, the track's name";

    // Two stored tracks of one name stay two lines.
    auto first = onTrack ("Lead", "vst2", "Keys"), second = onTrack ("Lead", "vst2", "Keys");
    first.device.track.reset();
    second.device.track.reset();
    // The helper gives both devices id 1 and the same name, and their stored keys have been
    // removed. The id is then the sole difference, and it must be enough to keep the tracks from
    // merging.
    second.trackId = 2;
    const auto twoTracks = describeProjectDevices ({first, second}, list, false, "ableton").rows;
    EXPECT_NE (twoTracks[0].trackKey, twoTracks[1].trackKey);
    EXPECT_EQ (rows[1].maker, "Ableton");
    EXPECT_EQ (rows[1].makerSource, "A device that comes with the DAW.");
    // The two devices must not share a group, or their install states and counts would be mixed.
    EXPECT_NE (rows[0].groupKey, rows[1].groupKey);
}

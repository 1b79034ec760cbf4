// The plugins tab's rows: status and format words, filter, grouping by
// plugin, sort, the clipboard text and the By track lines, in English and in
// another language.

#include "App/ProjectView/DeviceRows.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::test::installedEntry;

// The DAW flag is derived from the install code, so the two can't disagree in a test. The track
// name doubles as the track key, so two rows with the same name share one track. The group key
// alone decides which rows count as the same plugin. Each row starts on a track, with a known
// format and switched on, and a test changes just the field it is about.
ProjectDeviceRow device (const char* name, DeviceInstall install, const char* group, const char* track)
{
    ProjectDeviceRow row;
    row.name = name;
    row.maker = "Maker";
    row.role = "Effect";
    row.format = "VST3";
    row.formatKnown = true;
    row.install = install;
    row.isDawDevice = install == DeviceInstall::dawDevice;
    row.groupKey = group;
    row.track = track;
    row.trackKey = track;
    row.onTrack = true;
    return row;
}

// Keeps the order of the rows, so one comparison checks both which rows a filter kept and how they
// were sorted.
std::vector<juce::String> namesOf (const std::vector<ProjectDeviceRow>& rows)
{
    std::vector<juce::String> names;
    for (const auto& row : rows)
        names.push_back (row.name);
    return names;
}

using Names = std::vector<juce::String>;

/** A project's rows: a plugin used twice, one missing and switched off, one unknown, a DAW device. */
std::vector<ProjectDeviceRow> projectRows()
{
    // The state text is set by hand because these rows don't pass through describeProjectDevices,
    // which builds it from the install code and the switch.
    auto off = device ("Synth 10", DeviceInstall::missing, "2", "Lead");
    off.switchedOff = true;
    off.installState = "Missing · Off";
    return {device ("Comp", DeviceInstall::installed, "1", "Drums"),
            off,
            device ("Delay", DeviceInstall::unknown, "3", "Lead"),
            device ("EQ Eight", DeviceInstall::dawDevice, "4", "Bass"),
            device ("Comp", DeviceInstall::installedAsOther, "1", "Bass"),
            device ("Synth 2", DeviceInstall::missing, "5", "Pad")};
}

// JUCE's text mappings are global to the process. Whatever SetUp installs must be taken out again
// in TearDown, or tests that run later and expect English would read these words.
class GermanTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        // setCurrentMappings takes ownership of the new object, so nothing here deletes it. The
        // text needs fromUTF8 because it holds bytes beyond ASCII. The last argument keeps the
        // keys case-sensitive. NAME and COUNT are placeholders that must survive in the
        // translation, since the value is put in their place afterwards.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (juce::String::fromUTF8 (
            "language: Test\ncountries: xx\n\"Installed\" = \"Installiert\"\n\"Not installed\" = \"Nicht installiert\"\n"
            "\"Unknown\" = \"Unbekannt\"\n\"Built in\" = \"Eingebaut\"\n\"NAME device\" = \"NAME-Ger\xc3\xa4t\"\n"
            "\"DAW device\" = \"DAW-Ger\xc3\xa4t\"\n\"Plugin\" = \"Plug-in\"\n"
            "\"COUNT plugins and devices\" = \"COUNT Plugins und Ger\xc3\xa4te\"\n"
            "\"COUNT third-party\" = \"COUNT von Drittanbietern\"\n\"COUNT missing\" = \"Fehlend: COUNT\"\n"),
            false));
    }
    // Null deletes the test mapping, and after that a text that is looked up comes back unchanged.
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (DeviceRows, statusFormatAndColourFollowTheCodes)
{
    struct Case
    {
        DeviceInstall install;
        bool off;
        const char* status;
        juce::uint32 colour;
        // The rank that sorting by status uses: missing 0, unknown 1, installed 2, built in 3.
        // Ascending order therefore puts missing plugins at the top.
        int order;
    };
    // Being installed in another format reads and ranks like being installed. The off switch
    // changes neither word, colour nor rank, which the two missing cases show side by side.
    const Case cases[] = {
        {DeviceInstall::installed, false, "Installed", 0xff4caf50, 2},
        {DeviceInstall::installedAsOther, true, "Installed", 0xff4caf50, 2},
        {DeviceInstall::missing, false, "Not installed", 0xffe04040, 0},
        {DeviceInstall::missing, true, "Not installed", 0xffe04040, 0},
        {DeviceInstall::unknown, false, "Unknown", 0xffecd23c, 1},
        {DeviceInstall::dawDevice, false, "Built in", 0xff6a7078, 3},
    };
    for (const auto& c : cases)
    {
        auto row = device ("X", c.install, "1", "T");
        row.switchedOff = c.off;
        SCOPED_TRACE (c.status);
        EXPECT_EQ (deviceStatusText (row), c.status);
        EXPECT_EQ (statusColour (row), c.colour);
        EXPECT_EQ (statusOrder (row), c.order);
        // Column 3 is the status column, and its cell must say the same as the status function.
        EXPECT_EQ (deviceColumnText (row, 3), c.status);
    }

    auto plugin = device ("X", DeviceInstall::installed, "1", "T");
    EXPECT_EQ (deviceFormatText (plugin), "VST3");
    // For a plugin the flag decides, not the stored word: once the format is not known, the cell
    // shows a question mark instead of "unknown".
    plugin.formatKnown = false;
    plugin.format = "unknown";
    EXPECT_EQ (deviceFormatText (plugin), "?");
    auto builtIn = device ("X", DeviceInstall::dawDevice, "1", "T");
    // A DAW device has the workstation's name as its format, and the text adds "device" to it.
    builtIn.format = "Ableton Live";
    EXPECT_EQ (deviceFormatText (builtIn), "Ableton Live device");
    // Without a known workstation there is no name to put in front, and the stored "DAW device"
    // must not become "DAW device device".
    builtIn.formatKnown = false;
    builtIn.format = "DAW device";
    EXPECT_EQ (deviceFormatText (builtIn), "DAW device");
    // The columns run from 0 to 5, so 6 lies past the last one and gives an empty text.
    EXPECT_EQ (deviceColumnText (builtIn, 6), "");
}

TEST (DeviceRows, filtersGroupsAndSorts)
{
    const auto rows = projectRows();
    struct Case
    {
        const char* what;
        bool showDaw;
        bool onlyMissing;
        bool byPlugin;
        int column;
        // 0 leaves the project's order and ignores the column, 1 sorts ascending and 2 descending.
        int direction;
        Names names;
    };
    // Grouping turns six rows into five, because both Comp rows have group key "1" and the second
    // joins the first. The missing filter leaves out the unknown Delay, as not knowing is not the
    // same as missing. Descending status is not the ascending list read backwards: Synth 10 stays
    // before Synth 2 both ways, because rows of equal rank keep the project's order.
    const Case cases[] = {
        {"all in order", true, false, false, 0, 0, {"Comp", "Synth 10", "Delay", "EQ Eight", "Comp", "Synth 2"}},
        {"by plugin", true, false, true, 0, 0, {"Comp", "Synth 10", "Delay", "EQ Eight", "Synth 2"}},
        {"no DAW devices", false, false, true, 0, 0, {"Comp", "Synth 10", "Delay", "Synth 2"}},
        {"only missing", true, true, false, 0, 0, {"Synth 10", "Synth 2"}},
        {"name ascending, 2 before 10", true, false, true, 0, 1, {"Comp", "Delay", "EQ Eight", "Synth 2", "Synth 10"}},
        {"name descending", true, false, true, 0, 2, {"Synth 10", "Synth 2", "EQ Eight", "Delay", "Comp"}},
        {"status ascending keeps equal ones in order", true, false, false, 3, 1,
         {"Synth 10", "Synth 2", "Delay", "Comp", "Comp", "EQ Eight"}},
        {"status descending", true, false, false, 3, 2, {"EQ Eight", "Comp", "Comp", "Delay", "Synth 10", "Synth 2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The filters, the grouping and the sort go through this one call, so a case can combine
        // them, as "no DAW devices" does with grouping.
        EXPECT_EQ (namesOf (visibleDeviceRows (rows, c.showDaw, c.onlyMissing, c.byPlugin, c.column, c.direction)),
                   c.names);
    }

    // One row per plugin names every track it is on and keeps the first use's state.
    const auto grouped = visibleDeviceRows (rows, true, false, true, 0, 0);
    EXPECT_EQ (grouped[0].track, "Drums, Bass");
    EXPECT_EQ (grouped[0].install, DeviceInstall::installed);
}

TEST (DeviceRows, clipboardTextAndTrackLines)
{
    // With no rows the header still comes out, and no line break follows it.
    EXPECT_EQ (deviceRowsAsText ({}), "Plugin\tMaker\tFormat\tStatus\tRole\tTrack");
    auto unknownFormat = device ("Delay", DeviceInstall::unknown, "3", "Lead");
    // The copied text must show the same question mark as the table, not the stored word
    // "unknown".
    unknownFormat.formatKnown = false;
    unknownFormat.format = "unknown";
    EXPECT_EQ (deviceRowsAsText ({unknownFormat}),
               "Plugin\tMaker\tFormat\tStatus\tRole\tTrack\nDelay\tMaker\t?\tUnknown\tEffect\tLead");

    // The changes below give the Lead track an instrument late in its chain and take the last row
    // off its track.
    auto rows = projectRows();
    rows[1].isInstrument = true; // the synth leads its track though it comes after the delay in the chain
    rows[1].chainPosition = 5;
    rows[2].chainPosition = 1;
    rows[5].onTrack = false;
    std::vector<Names> lines;
    // Lines come in the order in which their tracks first appear: Drums, Lead, Bass. On Bass, EQ
    // Eight stays before Comp because both have the same chain position and neither is an
    // instrument. The row on no track gets a line of its own at the end.
    for (const auto& line : deviceTrackLines (rows))
        lines.push_back (namesOf (line));
    EXPECT_EQ (lines, (std::vector<Names> {{"Comp"}, {"Synth 10", "Delay"}, {"EQ Eight", "Comp"}, {"Synth 2"}}));
}

// Filter, order and colour must come from the install code and not from the shown words. Sorted by
// the German words, "Eingebaut" would come first and "Unbekannt" last, but the expected order is
// the same as in English.
TEST_F (GermanTexts, rulesHoldInAnotherLanguage)
{
    const auto rows = projectRows();
    // All three switches are on here: DAW devices hidden, only missing ones kept, one row per
    // plugin.
    EXPECT_EQ (namesOf (visibleDeviceRows (rows, false, true, true, 0, 0)), (Names {"Synth 10", "Synth 2"}));
    EXPECT_EQ (namesOf (visibleDeviceRows (rows, true, false, false, 3, 1)),
               (Names {"Synth 10", "Synth 2", "Delay", "Comp", "Comp", "EQ Eight"}));
    EXPECT_EQ (deviceStatusText (rows[0]), "Installiert");
    EXPECT_EQ (statusColour (rows[0]), 0xff4caf50u);
    EXPECT_EQ (deviceStatusText (rows[1]), "Nicht installiert");
    EXPECT_EQ (statusColour (rows[1]), 0xffe04040u);
    // The rows are const, so the format is changed on a copy.
    auto builtIn = rows[3];
    builtIn.format = "Ableton Live";
    EXPECT_EQ (deviceFormatText (builtIn), juce::String::fromUTF8 ("Ableton Live-Ger\xc3\xa4t"));
    // The header is translated too, while the tab between the columns stays.
    EXPECT_TRUE (deviceRowsAsText ({}).startsWith ("Plug-in\t"));

    // Each count sits where the translation puts it.
    ProjectDeviceRows counts;
    // The summary reads just these three counts, so no rows are needed.
    counts.deviceCount = 6;
    counts.distinctPluginCount = 4;
    counts.missingCount = 2;
    EXPECT_EQ (deviceSummaryText (counts),
               juce::String::fromUTF8 ("6 Plugins und Ger\xc3\xa4te \xc2\xb7 4 von Drittanbietern \xc2\xb7 Fehlend: 2"));
}

// Covers the words around the list: the summary, the empty state, the tooltips, the line count and
// the step of the sort direction.
TEST (DeviceRows, tabTextsAroundTheList)
{
    ProjectDeviceRows counts;
    // One device takes the singular "plugin or device". The other two parts read the same for any
    // number, so 0 needs no wording of its own.
    counts.deviceCount = 1;
    counts.distinctPluginCount = 0;
    counts.missingCount = 0;
    EXPECT_EQ (deviceSummaryText (counts), juce::String::fromUTF8 ("1 plugin or device \xc2\xb7 0 third-party \xc2\xb7 0 missing"));
    counts.deviceCount = 6;
    counts.distinctPluginCount = 4;
    counts.missingCount = 2;
    EXPECT_EQ (deviceSummaryText (counts), juce::String::fromUTF8 ("6 plugins and devices \xc2\xb7 4 third-party \xc2\xb7 2 missing"));

    const auto installed = device ("Comp", DeviceInstall::installed, "1", "Drums");
    const auto unknown = device ("Delay", DeviceInstall::unknown, "2", "Lead");
    const auto builtIn = device ("EQ", DeviceInstall::dawDevice, "3", "Bass");
    struct Case
    {
        const char* what;
        std::vector<ProjectDeviceRow> rows;
        // The number of rows left after filtering. The full rows are passed as well, because the
        // text depends on what was filtered away.
        std::size_t visible;
        bool onlyMissing;
        bool scanning;
        const char* text;
    };
    // The good news appears when the missing filter is on, no row is visible, no scan runs, at
    // least one plugin is installed and none has an unknown state. Each later case breaks one of
    // these conditions and must give an empty text, since a running scan or an unknown plugin
    // could still turn out to be missing.
    const Case cases[] = {
        {"nothing missing, a plugin installed", {installed, builtIn}, 0, true, false, "No missing plugins found"},
        {"while a scan runs", {installed}, 0, true, true, ""},
        {"a row of unknown state", {installed, unknown}, 0, true, false, ""},
        {"only workstation devices", {builtIn}, 0, true, false, ""},
        {"all rows shown", {installed}, 0, false, false, ""},
        {"rows visible", {installed}, 1, true, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (deviceEmptyStateText (c.rows, c.visible, c.onlyMissing, c.scanning), c.text) << c.what;

    auto why = unknown;
    // Reason 2 stands for a format the project leaves open. The tooltip then explains this instead
    // of listing name, format and state.
    why.unknownReason = 2;
    EXPECT_EQ (deviceChipTooltip (why),
               "The project does not say whether this is a VST2 or VST3 plugin, so Sarnik can't look for it.");
    auto withFiles = installed;
    withFiles.installState = "Installed";
    // A known file adds the second line of the tooltip, the hint that the folder can be shown.
    withFiles.files.add ("/plugins/Comp.vst3");
    EXPECT_EQ (deviceChipTooltip (withFiles), "Comp | VST3 | Installed\nShow in folder");

    auto rows = projectRows();
    rows[5].onTrack = false;
    // With true each row is a line of its own, so both uses of Comp count. With false the rows of
    // one track share a line.
    EXPECT_EQ (deviceLineCount (rows, true), 6);
    EXPECT_EQ (deviceLineCount (rows, false), 4); // Drums, Lead, Bass, and the row on no track

    // Without a time of a last check the tooltip stops after the explanation. With one, a second
    // line adds the time and the count, where 1 takes the singular.
    EXPECT_EQ (rescanTooltip ({}, 0), "Look again for the plugins installed on this computer, for example after you installed one.");
    EXPECT_TRUE (rescanTooltip ("14:05", 1).endsWith ("\nChecked 14:05, 1 plugin found on this computer"));
    EXPECT_TRUE (rescanTooltip ("14:05", 12).endsWith ("\nChecked 14:05, 12 plugins found on this computer"));
    // Repeated steps go round from unsorted to ascending to descending and back to unsorted.
    EXPECT_EQ (nextSortDirection (1), 2);
    EXPECT_EQ (nextSortDirection (2), 0);
    EXPECT_EQ (nextSortDirection (0), 1);
}

namespace
{
// An empty track name means the device is on no track, and then no track id is set. The name must
// not be null, since its first character is read. Leaving out the enabled value keeps it unset,
// which is not the same as off: such a device gets no "Off" in its state text.
DetailDevice detail (const char* name, const char* format, const char* track, std::optional<bool> enabled = {})
{
    DetailDevice d;
    d.device.name = name;
    d.device.format = format;
    d.device.role = std::string ("audioFX");
    d.device.enabled = enabled;
    d.trackName = track;
    d.hasTrack = *track != 0;
    if (d.hasTrack)
        d.device.track = std::string ("t-") + track;
    return d;
}
} // namespace

TEST (DeviceRows, aProjectsDevicesBecomeRowsWithCodesTextsAndCounts)
{
    // Its container shows up later in brackets behind the track, as "Drums (Rack)".
    auto inRack = detail ("Comp", "vst3", "Drums");
    inRack.device.container = "Rack";
    inRack.device.vendor = "Acme";
    auto free = detail ("Reverb", "vst2", "");
    // A channel takes the place of the missing track name in the Track column, but the device
    // still counts as being on no track.
    free.device.channel = "Return A";
    std::vector<DetailDevice> devices = {inRack,
                                               detail ("Comp", "vst2", "Bass", false),
                                               detail ("Lost", "vst3", "Bass"),
                                               free,
                                               detail ("Old", "unknown", ""),
                                               detail ("EQ Eight", "builtin", "Bass")};
    devices.back().device.pluginId = "builtin:ableton:Eq8";
    InstalledPluginList list;
    // Without a finished scan an absent plugin can't be called missing, so the list has to say
    // that it was scanned.
    list.scanned = true;
    // Both files are VST3. The VST3 Comp is therefore installed, while the VST2 uses of Comp and
    // Reverb are found only in another format, and Lost matches neither file.
    list.entries = {installedEntry ("vst3", "", "Comp.vst3", "Acme", "/plugins/Comp.vst3"),
                    installedEntry ("vst3", "", "Reverb.vst3", "Verb Co", "/plugins/Reverb.vst3")};

    // The same six devices are described twice, first without a scan and then with the list.
    // Without a scan each plugin is unknown and none counts as missing. With it, Old stays unknown
    // because its own format is unknown. The DAW device has the same state both times, as it does
    // not depend on installed files.
    const struct
    {
        const InstalledPluginList* installed;
        std::vector<DeviceInstall> installs;
        std::vector<const char*> states;
        std::int32_t missing, fullyMissing;
    } cases[] = {
        {nullptr,
         {DeviceInstall::unknown, DeviceInstall::unknown, DeviceInstall::unknown, DeviceInstall::unknown,
          DeviceInstall::unknown, DeviceInstall::dawDevice},
         {"Unknown if installed", "Unknown if installed \xc2\xb7 Off", "Unknown if installed", "Unknown if installed",
          "Unknown if installed", "DAW device"},
         0, 0},
        {&list,
         {DeviceInstall::installed, DeviceInstall::installedAsOther, DeviceInstall::missing, DeviceInstall::installedAsOther,
          DeviceInstall::unknown, DeviceInstall::dawDevice},
         {"Installed", "Installed as VST3 \xc2\xb7 Off", "Missing", "Installed as VST3", "Unknown if installed", "DAW device"},
         1, 1},
    };
    for (const auto& c : cases)
    {
        const auto out = describeProjectDevices (devices, c.installed != nullptr ? *c.installed : InstalledPluginList(), false, "ableton");
        // The loop below indexes the rows by device, so a wrong size has to end the test here.
        ASSERT_EQ (out.rows.size(), devices.size());
        for (size_t i = 0; i < devices.size(); ++i)
        {
            EXPECT_EQ (out.rows[i].install, c.installs[i]) << i;
            // The expected text holds a middle dot as UTF-8 bytes. "Off" follows the install state
            // whatever that state is.
            EXPECT_EQ (out.rows[i].installState, juce::String::fromUTF8 (c.states[i])) << i;
        }
        // Counts each use, the DAW device included. The distinct plugins are Comp, Lost, Reverb
        // and Old.
        EXPECT_EQ (out.deviceCount, 6);
        EXPECT_EQ (out.missingCount, c.missing);
        EXPECT_EQ (out.fullyMissingCount, c.fullyMissing);
        // Comp in two formats is one plugin; the DAW device is none.
        EXPECT_EQ (out.distinctPluginCount, 4);
        EXPECT_EQ (out.rows[0].groupKey, out.rows[1].groupKey);
    }

    const auto rows = describeProjectDevices (devices, list, false, "ableton").rows;
    EXPECT_EQ (rows[0].track, "Drums (Rack)");
    EXPECT_EQ (rows[0].maker, "Acme");
    EXPECT_EQ (rows[0].format, "VST3");
    EXPECT_EQ (rows[0].role, "Effect");
    EXPECT_TRUE (rows[1].switchedOff);
    EXPECT_EQ (rows[3].track, "Return A");
    // "Return A" is only a text to show, so grouping by track must not take it for a track.
    EXPECT_FALSE (rows[3].onTrack);
    EXPECT_EQ (rows[3].files, juce::StringArray ("/plugins/Reverb.vst3"));
    // Another format's file does not name the maker of the plugin the project uses.
    EXPECT_EQ (rows[3].maker, "unknown");
    // This device has neither a track nor a channel to name.
    EXPECT_EQ (rows[4].track, "Track not known");
    // The scan does not help here: the open format is the reason, as 2 says.
    EXPECT_EQ (rows[4].unknownReason, 2);
    EXPECT_EQ (deviceFormatText (rows[4]), "?");
    EXPECT_TRUE (rows[5].isDawDevice);
    EXPECT_EQ (deviceFormatText (rows[5]), "Ableton device");
    // The same Comp that was found above is unknown without a scan, and its reason is 1 because
    // its format is known.
    EXPECT_EQ (describeProjectDevices (devices, InstalledPluginList(), false, "ableton").rows[0].unknownReason, 1);
}

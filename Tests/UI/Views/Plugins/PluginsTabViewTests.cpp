// The plugins tab drawn and clicked: filters, status words and colours that
// hold in German, the By plugin table's cut cells whole in their tooltips, the
// header's sort cycle, the empty and "nothing missing" states, scrolling limits
// and the saved list's record.

#include "Tests/UI/InterfaceLanguage.h"
#include "App/Shell/UiLanguage.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Plugins/PluginsTabView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Position and press point are the same, so the view takes the event as a click without a drag. It
// also serves as the event for the wheel test, where just the position under the pointer matters.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

// What a user's click on the switch does.
void flip (SarnikToggle& toggle)
{
    // The state changes before the callback runs, so a handler that reads isOn() and one that uses
    // its argument see the same value.
    toggle.setOn (!toggle.isOn(), false);
    toggle.onToggle (toggle.isOn());
}

// Builds one row as the project reader would hand it over. The track name doubles as the track's
// key, and rows with the same group are uses of one plugin. The state text is decoded as UTF-8
// because callers pass umlauts and the middle dot as bytes.
ProjectDeviceRow device (const char* name, DeviceInstall install, const char* state, const char* track, const char* group)
{
    ProjectDeviceRow row;
    row.name = name;
    row.maker = "Maker";
    row.role = "Effect";
    row.format = "VST3";
    row.formatKnown = true;
    row.install = install;
    row.isDawDevice = install == DeviceInstall::dawDevice;
    row.installState = juce::String::fromUTF8 (state);
    row.track = track;
    row.trackKey = track;
    row.groupKey = group;
    row.onTrack = true;
    return row;
}

// Five devices in four groups, with one of each install state and two uses of Comp. The totals are
// set by hand and have to be kept in step with the rows: three distinct plugins are Comp, Lead
// Synth and Delay, without the DAW's own EQ.
ProjectDeviceRows someDevices()
{
    ProjectDeviceRows rows;
    // The stored state text is "Fehlt" with a suffix, while the fixture translates the status as
    // "Nicht installiert". A filter that compared words would therefore lose this row.
    auto off = device ("Lead Synth", DeviceInstall::missing, "Fehlt \xc2\xb7 Aus", "Lead", "2");
    off.switchedOff = true;
    rows.rows = {device ("Comp", DeviceInstall::installed, "Installiert", "Drums", "1"), off,
                 device ("Delay", DeviceInstall::unknown, "Unbekannt ob installiert", "Lead", "3"),
                 device ("EQ", DeviceInstall::dawDevice, "DAW-Ger\xc3\xa4t", "Bass", "4"),
                 device ("Comp", DeviceInstall::installed, "Installiert", "Bass", "1")};
    rows.deviceCount = 5;
    rows.missingCount = 1;
    rows.distinctPluginCount = 3;
    return rows;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the filter.
std::vector<juce::String> namesOf (const std::vector<ProjectDeviceRow>& rows)
{
    std::vector<juce::String> names;
    for (const auto& row : rows)
        names.push_back (row.name);
    return names;
}

// Whether a pixel of the colour lies in the area.
bool shows (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 colour)
{
    // Each channel may differ by less than 24, which lets antialiased text match its nominal
    // colour. One matching pixel is enough.
    const auto want = juce::Colour (colour);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - want.getRed()) < 24 && std::abs (c.getGreen() - want.getGreen()) < 24
                && std::abs (c.getBlue() - want.getBlue()) < 24)
                return true;
        }
    return false;
}

// Runs its tests with a small German word list in place of the application's translations. Texts
// that are not in the list come out in English.
class GermanPluginsTab : public testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE keeps these mappings globally and takes ownership of the object, so it is not
        // deleted here. TearDown() has to remove it, or later tests in the same process would see
        // German words.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (juce::String::fromUTF8 (
            "language: Test\ncountries: xx\n\"Installed\" = \"Installiert\"\n\"Not installed\" = \"Nicht installiert\"\n"
            "\"Unknown\" = \"Unbekannt\"\n\"Built in\" = \"Eingebaut\"\n\"Status\" = \"Zustand\"\n"
            "\"Only missing\" = \"Nur fehlende\"\n\"No missing plugins found\" = \"Keine fehlenden Plug-ins\"\n"),
            false));
    }
    void TearDown() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST_F (GermanPluginsTab, filtersStatusWordsAndColoursHoldInGerman)
{
    PluginsTabView view;
    view.setBounds (0, 0, 1100, 500);
    view.setPlugins (someDevices());
    // Calls the handler directly, as a click on the button would. The table starts out listed by
    // track, so the merged rows appear only after this.
    view.byPluginButton().onClick();
    ASSERT_TRUE (view.isByPlugin());

    // By plugin merges the two uses of Comp and sorts by status: missing, unknown, installed, built in.
    EXPECT_EQ (namesOf (view.visibleRows()), (std::vector<juce::String>{"Lead Synth", "Delay", "Comp", "EQ"}));
    const auto image = snapshotSaved (view, "plugins-by-plugin-german");
    const auto rowsArea = view.rowsBounds();
    // In the order of the rows expected above: missing red, unknown yellow, installed green, built
    // in grey.
    const struct
    {
        juce::uint32 colour;
    } statusColours[] = {{0xffe04040}, {0xffecd23c}, {0xff4caf50}, {0xff6a7078}};
    for (int i = 0; i < 4; ++i)
    {
        // Rows are 40 px high, so row i starts 40 * i below the top. Column 3 holds the status,
        // and trimming its cell by 8 and 12 px leaves the middle 16 px, away from the borders and
        // the neighbouring rows.
        const auto band = juce::Rectangle<int> (rowsArea.getX(), rowsArea.getY() + 40 * i, rowsArea.getWidth(), 40);
        EXPECT_TRUE (shows (image, tableColumnArea (band, 3).reduced (8, 12), statusColours[i].colour)) << "row " << i;
    }
    // The merged row lists the tracks of both uses, in the order in which the devices were given.
    EXPECT_EQ (view.visibleRows()[2].track, "Drums, Bass");
    EXPECT_EQ (deviceStatusText (view.visibleRows()[0]), "Nicht installiert");

    // Only missing keeps the missing row, whatever its words say; no unknown, no DAW device.
    flip (view.onlyMissingSwitch());
    ASSERT_TRUE (view.onlyMissingSwitch().isOn());
    EXPECT_EQ (namesOf (view.visibleRows()), (std::vector<juce::String>{"Lead Synth"}));

    const auto record = view.buildListExport();
    // The record holds the rows that the filter leaves, yet installedCount is 2 although the one
    // exported row is missing: that total is not taken from the exported rows. The sort note uses
    // the translated column title inside a sentence that the word list does not cover.
    EXPECT_EQ (record.rows.size(), 1u);
    EXPECT_EQ (record.rows[0].statusCode, 1);
    EXPECT_EQ (record.installedCount, 2);
    EXPECT_EQ (record.sortNote, "sorted by Zustand ascending");
}

// Cells too narrow for their text are cut when drawn. This runs in three languages because the
// words around the cells differ in length.
TEST (PluginsTabView, aCutCellOfTheByPluginTableIsWholeInItsTooltip)
{
    for (const auto* code : {"de", "ja", "pl"})
    {
        SCOPED_TRACE (code);
        // Declared before the rows and the view: TRANS below has to run in this language, and the
        // view is destroyed before the language is switched back.
        const InterfaceLanguage language (code);
        auto many = device ("Verb", DeviceInstall::installed, "Installiert", "Drums, Bass, Keys, Lead, Pads, Vocals", "1");
        many.maker = "Native Instruments GmbH Berlin";
        // Translated here with the same call as any interface text, so the expected tooltip is in
        // the language of the current round.
        many.makerSource = TRANS ("The project file names the maker.");
        auto fl = device ("Fruity Limiter", DeviceInstall::dawDevice, "DAW-Ger\xc3\xa4t", "Master", "2");
        fl.format = "FL Studio";
        ProjectDeviceRows rows;
        rows.rows = {many, fl};
        rows.deviceCount = 2;
        rows.distinctPluginCount = 2;
        PluginsTabView view;
        view.setBounds (0, 0, 900, 400);
        view.setPlugins (rows);
        // Asks the switch before flipping it, so the DAW device is shown whatever the switch
        // started with.
        if (!view.showDawSwitch().isOn())
            flip (view.showDawSwitch());
        view.byPluginButton().onClick();
        ASSERT_EQ (view.visibleRows().size(), 2u);
        snapshotSaved (view, juce::String ("plugins-by-plugin-cut-cells-") + code);
        const auto rowsArea = view.rowsBounds();
        // The centre of a cell in the view's coordinates, from the row's 40 px band and the
        // column's share of it.
        const auto cellOf = [&] (int row, int column)
        { return tableColumnArea ({rowsArea.getX(), rowsArea.getY() + 40 * row, rowsArea.getWidth(), 40}, column).getCentre(); };
        // Looks the row up instead of relying on the sort order. With two rows, 1 - verb is the
        // other one, whose short "Master" fits its cell.
        const int verb = view.visibleRows()[0].name == "Verb" ? 0 : 1;
        // The cut track list and maker whole; the maker's tooltip still says where it comes from.
        EXPECT_EQ (view.tooltipAt (cellOf (verb, 5)), many.track);
        EXPECT_EQ (view.tooltipAt (cellOf (verb, 1)), many.maker + "\n" + many.makerSource);
        // A cell that is whole has no tooltip of its own.
        EXPECT_EQ (view.tooltipAt (cellOf (1 - verb, 5)), "");
    }
}

TEST_F (GermanPluginsTab, nothingMissingIsSaidOnlyWhenEveryStateIsKnownAndNoScanRuns)
{
    auto known = someDevices();
    // Removes the rows at index 1 and 2, Lead Synth and Delay, and leaves both Comps and the EQ.
    // The totals are not adjusted, so missingCount still says 1: the message has to follow from
    // the rows.
    known.rows.erase (known.rows.begin() + 1, known.rows.begin() + 3); // no missing, no unknown
    // The first case is the one that may claim nothing is missing. During a scan the answer could
    // still change, and in the last case the list is not empty because Lead Synth is in it.
    const struct
    {
        const char* what;
        ProjectDeviceRows rows;
        bool scanning;
        juce::String text;
    } cases[] = {{"all known, none missing", known, false, "Keine fehlenden Plug-ins"},
                 {"while a scan runs", known, true, ""},
                 {"a missing row is shown", someDevices(), false, ""}};
    for (const auto& c : cases)
    {
        PluginsTabView view;
        view.setBounds (0, 0, 900, 400);
        view.setPlugins (c.rows);
        flip (view.onlyMissingSwitch());
        view.setScanState (c.scanning, 3);
        EXPECT_EQ (view.emptyStateText(), c.text) << c.what;
    }
}

TEST (PluginsTabView, headerClicksCycleTheSortAndTheWheelStaysWithinTheLines)
{
    PluginsTabView view;
    view.setBounds (0, 0, 1100, 300);
    auto many = someDevices();
    // Twenty more plugins make the list longer than the 300 px view. Their groups start at 10 so
    // that none merges with the groups 1 to 4. The raw pointers live until the end of the
    // statement, and the row stores its own strings.
    for (int i = 0; i < 20; ++i)
        many.rows.push_back (device (("Plugin " + juce::String (i)).toRawUTF8(), DeviceInstall::installed, "Installed",
                                     "Keys", juce::String (10 + i).toRawUTF8()));
    view.setPlugins (many);
    view.byPluginButton().onClick();

    // Directions are 1 ascending, 2 descending and 0 unsorted. The table starts ascending on
    // column 3, so three clicks there go to 2, 0 and back to 1; a click on another column starts
    // with ascending.
    const struct
    {
        int column, expectColumn, expectDirection;
    } clicks[] = {{3, 3, 2}, {3, 3, 0}, {3, 3, 1}, {0, 0, 1}, {0, 0, 2}};
    for (const auto& c : clicks)
    {
        view.mouseUp (mouseAt (view, view.headerCell (c.column).getCentre()));
        EXPECT_EQ (view.sortColumnShown(), c.expectColumn);
        EXPECT_EQ (view.sortDirectionShown(), c.expectDirection);
    }
    // Descending by plugin name in natural order: 19 before 2.
    const auto names = namesOf (view.visibleRows());
    // Natural order compares the numbers: 19 comes first and 2 is 17 places later. Compared as
    // plain text, "Plugin 9" would lead.
    EXPECT_EQ (names[0], "Plugin 19");
    EXPECT_EQ (names[17], "Plugin 2");

    // The first line shown when the list is scrolled to its end, and so the upper limit for the
    // wheel.
    const int last = view.lineCount() - view.visibleLineCount();
    ASSERT_GT (last, 0);
    // One notch moves three lines. The second upward notch stays at 0, and a huge downward one
    // stops at the last position instead of leaving empty space.
    const struct
    {
        float delta;
        int expect;
    } wheels[] = {{-1.0f, 3}, {1.0f, 0}, {1.0f, 0}, {-100.0f, last}};
    for (const auto& w : wheels)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = w.delta;
        view.mouseWheelMove (mouseAt (view, view.rowsBounds().getCentre()), wheel);
        EXPECT_EQ (view.firstShownLine(), w.expect) << w.delta;
    }
    // New rows reset the sort to status ascending and the scroll to the top.
    view.setPlugins (many);
    EXPECT_EQ (view.sortColumnShown(), 3);
    EXPECT_EQ (view.sortDirectionShown(), 1);
    EXPECT_EQ (view.firstShownLine(), 0);
}

// The same view goes from no devices to some, so this also checks that the buttons come back once
// there is something to list.
TEST (PluginsTabView, aProjectWithoutDevicesDisablesTheListButtonsAndHidesOpenAsByTrack)
{
    PluginsTabView view;
    view.setBounds (0, 0, 900, 400);
    view.setPlugins ({});
    snapshotSaved (view, "plugins-empty");
    EXPECT_EQ (view.summaryText(), juce::String::fromUTF8 ("0 plugins and devices \xc2\xb7 0 third-party \xc2\xb7 0 missing"));
    EXPECT_FALSE (view.copyButton().isEnabled());
    EXPECT_FALSE (view.webPageButton().isVisible());
    // Without devices there is no empty-state text either; the summary with its zeros says it.
    EXPECT_TRUE (view.emptyStateText().isEmpty());

    view.setPlugins (someDevices());
    snapshotSaved (view, "plugins-by-track");
    view.byPluginButton().onClick();
    EXPECT_TRUE (view.webPageButton().isVisible());
    EXPECT_TRUE (view.webPageButton().isEnabled());

    // Tooltips only inside the rows: the chip of an unknown plugin gives its whole name (the
    // chip may cut it) and says why.
    (void) view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto rows = view.rowsBounds();
    // By plugin, the missing row comes first and the unknown one second, so 40 + 20 px down is the
    // middle of Delay's row. Ten pixels above the rows is the header, which answers with no
    // tooltip.
    EXPECT_EQ (view.tooltipAt ({rows.getX() + 100, rows.getY() + 40 + 20}),
               "Delay\nSarnik can't tell whether this plugin is installed.");
    EXPECT_EQ (view.tooltipAt ({rows.getX() + 100, rows.getY() - 10}), "");

    // A finished scan with one result also checks the singular "1 plugin".
    view.setScanState (false, 1);
    EXPECT_TRUE (view.rescanButton().getTooltip().contains ("1 plugin found on this computer"));
}

} // namespace sarnik

// A new user's walk through the real program's Plugins tab, on a library of a REAPER project
// with two VST2 effects that are not installed and a DAWproject whose VST3 effect is in the
// test's plugin folder: the table and its footer against the model counted again from the
// program's library, the "Missing" chip, the notice of a missing effect with the project that
// uses it, and the layout, filters and recent searches kept over a restart; and a plugin that
// declares itself neither instrument nor effect, called so by its sheet and its type menu.
// The program's window is compared region by region with the same view built in this process
// over the same model, drawn with the program's fonts. Screenshots build/screenshots/plugins-*.png.

#include "Tests/Window/WindowTestSupport.h"
#include "Tests/Window/InProcessViews.h"

#include "App/ExportSound/PluginSoundListing.h"
#include "App/ExportSound/TrackSoundRows.h"
#include "App/PluginOverview/LibraryPluginCount.h"
#include "App/PluginOverview/PluginOverviewFilters.h"
#include "App/PluginOverview/PluginTypeFilter.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Export/ExportSoundRows.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"

namespace sarnik::test
{
namespace
{
constexpr int headerBand = 44;

/** The Plugins tab as the program should show it: the same view, size and model. */
struct Mirror
{
    /** Over the plugins found under the home folder, or over the list given. */
    Mirror (const juce::File& data, const juce::File& home, juce::Point<int> windowSize,
            std::optional<InstalledPluginList> given = std::nullopt)
    {
        const auto installed = given ? std::move (*given) : installedWithHome (home, data);
        auto counted = countLibraryPlugins (data.getChildFile ("sarnik.db"), &installed);
        error = counted.error;
        model = std::move (counted.model);
        view.setBounds (0, 0, windowSize.x, juce::jmax (0, windowSize.y - headerBand));
        view.setVisible (true);
        view.setOverview (model);
    }

    /** The view as drawn; the popups it launched here are only looked at, never shown over it. */
    juce::Image snapshot()
    {
        for (auto* child : view.getChildren())
            if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
                child->setVisible (false);
        return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    }

    /** An area of the view's child in the view's coordinates. */
    juce::Rectangle<int> areaOf (juce::Component& child, juce::Rectangle<int> inChild) const
    {
        return view.getLocalArea (&child, inChild);
    }

    int rowIndexOf (const std::function<bool (const PluginOverviewRow&)>& test)
    {
        const auto& rows = view.getTable().getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (test (rows[i]))
                return (int) i;
        return -1;
    }

    juce::Rectangle<int> rowArea (int row)
    {
        auto& list = view.getTable().getListBox();
        return areaOf (list, list.getRowPosition (row, true));
    }

    juce::String error;
    PluginOverviewModel model;
    PluginOverviewView view;
};

/** How many pixels of the area differ between the window (below its header) and the mirror. */
int differing (const juce::Image& shot, const juce::Image& mirror, juce::Rectangle<int> area)
{
    area = area.getIntersection (mirror.getBounds()).getIntersection (shot.getBounds().translated (0, -headerBand));
    int wrong = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            wrong += near (rgb (shot, x, y + headerBand), rgb (mirror, x, y)) ? 0 : 1;
    return wrong;
}

/** The area shows what the mirror shows: both are drawn by the same renderer, so only a few
    pixels may differ (a one-letter change of a line of text is far more). */
bool same (const juce::Image& shot, const juce::Image& mirror, juce::Rectangle<int> area)
{
    return !area.isEmpty() && differing (shot, mirror, area) <= 4 + area.getWidth() * area.getHeight() / 2000;
}

/** Where the picture stands in the shot, pixel for pixel within rounding. */
std::optional<juce::Point<int>> findPicture (const juce::Image& shot, const juce::Image& picture)
{
    const int w = picture.getWidth(), h = picture.getHeight();
    std::vector<juce::uint32> want ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            want[(size_t) (y * w + x)] = rgb (picture, x, y);
    const int allowed = w * h / 200;
    for (int top = 0; top + h <= shot.getHeight(); ++top)
        for (int left = 0; left + w <= shot.getWidth(); ++left)
        {
            int wrong = 0;
            for (int i = 0; i < w * h && wrong <= allowed; ++i)
                wrong += near (rgb (shot, left + i % w, top + i / w), want[(size_t) i]) ? 0 : 1;
            if (wrong <= allowed)
                return juce::Point<int> (left, top);
        }
    return std::nullopt;
}

/** The first picture the test holds for, or the last one when the time runs out; never waiting for
    the picture to hold still, which a playing row's moving head does not. */
juce::Image firstShotWhere (const X11Session& x11, const std::function<X11Session::Window()>& win,
                            const std::function<bool (const juce::Image&)>& test, int timeoutMs = 15000)
{
    juce::Image shot;
    waitUntil ([&] { shot = x11.capture (win()); return test (shot); }, timeoutMs);
    return shot;
}

/** How many pixels of the area differ between two pictures of the window. */
int changedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
    return n;
}

juce::Point<int> inWindow (juce::Point<int> viewPoint)
{
    return viewPoint.translated (0, headerBand);
}

/** Opens the type menu with a click on its button in the program's window and finds there the
    item of the filter as the mirror's menu draws it, the shot saved under the name: the item's
    centre on the screen, nothing when it is not drawn. */
std::optional<juce::Point<int>> typeMenuItemOnScreen (const X11Session& x11, const std::function<X11Session::Window()>& win,
                                                      Mirror& mirror, const juce::String& filter, const juce::String& shotName)
{
    auto& typeButton = mirror.view.getTypeButton();
    const auto typeArea = mirror.areaOf (typeButton, typeButton.getLocalBounds());
    mirror.view.showTypeMenu();
    auto* menu = mirror.view.openTypeMenu();
    if (menu == nullptr)
    {
        ADD_FAILURE() << "the mirror's type menu did not open";
        return std::nullopt;
    }
    const auto item = menu->itemBounds (filter);
    if (item.isEmpty())
    {
        ADD_FAILURE() << "the mirror's type menu has no item " << filter;
        return std::nullopt;
    }
    const auto picture = menu->createComponentSnapshot (item.reduced (2), true, 1.0f);
    x11.click (win(), inWindow (typeArea.getCentre()));
    std::optional<juce::Point<int>> at;
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return (at = findPicture (i, picture)).has_value(); });
    saveScreenshot (shot, shotName);
    if (! at.has_value())
        return std::nullopt;
    return at->translated (picture.getWidth() / 2, picture.getHeight() / 2);
}

/** Copies of the two fixture projects; no folder when the fixtures are not there. */
juce::File copyThePluginProjects (const juce::File& folder)
{
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    const auto reaper = fixtures.getChildFile ("reaper/test1.rpp");
    const auto dawproject = fixtures.getChildFile ("dawproject/test-complex.dawproject");
    if (!reaper.existsAsFile() || !dawproject.existsAsFile() || !folder.createDirectory())
        return {};
    if (!reaper.copyFileTo (folder.getChildFile (reaper.getFileName()))
        || !dawproject.copyFileTo (folder.getChildFile (dawproject.getFileName())))
        return {};
    return folder;
}

bool openThePluginsTab (const X11Session& x11, const std::function<X11Session::Window()>& win, Mirror& mirror)
{
    const auto footer = mirror.view.footerArea();
    auto snap = mirror.snapshot();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        x11.sendKey (win(), XK_2, true);
        const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, footer); });
        if (same (shot, snap, footer))
            return true;
    }
    return false;
}
/** A DAWproject of one note track that plays the test instrument (a CLAP sine): a note a beat over ten
    bars; with the sine's state, or without any state. */
juce::File writeSetWithTheTestInstrument (const juce::File& folder, bool withState = true)
{
    juce::String notes;
    for (int i = 0; i < 40; ++i)
        notes << "<Note time=\"" << i << "\" duration=\"0.5\" channel=\"0\" key=\"" << (60 + i % 12) << "\" vel=\"0.8\"/>";
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                             "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/>"
                             "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>"
                             "<Structure><Track id=\"lead\" name=\"Lead\" contentType=\"notes\"><Channel id=\"c\" role=\"regular\">"
                             "<Devices><ClapPlugin id=\"d1\" deviceID=\"org.sarnik.test.sine\" deviceRole=\"instrument\" "
                             "deviceName=\"SineSynth\" loaded=\"true\">"
                             + juce::String (withState ? "<State path=\"plugins/sine.clap-preset\"/>" : "") + "</ClapPlugin>"
                             "</Devices></Channel></Track></Structure>"
                             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"lead\"><Clips>"
                             "<Clip time=\"0\" duration=\"40\"><Notes>" + notes + "</Notes></Clip>"
                             "</Clips></Lanes></Lanes></Arrangement></Project>";
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    // The sine's state: its gain at full.
    std::vector<std::uint8_t> state{'G', 'A', 'I', 'N', 0, 0, 0, 0};
    const float gain = 1.0f;
    std::memcpy (state.data() + 4, &gain, sizeof (gain));
    std::vector<std::uint8_t> preset;
    if (!writeClapPreset ("org.sarnik.test.sine", state, preset))
        return {};
    if (withState)
        zip.addEntry (new juce::MemoryInputStream (preset.data(), preset.size(), true), 0, "plugins/sine.clap-preset", {});
    const auto file = folder.getChildFile ("Sine song.dawproject");
    if (!folder.createDirectory())
        return {};
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !zip.writeToStream (out, nullptr))
        return {};
    return file;
}

/** A DAWproject of two note tracks: "Lead" plays the test sine with its state, "Detect" the test
    note detector, which declares itself neither instrument nor effect, without one. */
juce::File writeSetWithTheDetector (const juce::File& folder)
{
    const auto lane = [] (const char* track, int lowest)
    {
        juce::String notes;
        for (int i = 0; i < 8; ++i)
            notes << "<Note time=\"" << i << "\" duration=\"0.5\" key=\"" << (lowest + i) << "\" vel=\"0.8\"/>";
        return juce::String ("<Lanes track=\"") + track + "\"><Clips><Clip time=\"0\" duration=\"8\"><Notes>" + notes
               + "</Notes></Clip></Clips></Lanes>";
    };
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                             "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/></Transport><Structure>"
                             "<Track id=\"lead\" name=\"Lead\" contentType=\"notes\"><Channel id=\"cl\" role=\"regular\"><Devices>"
                             "<ClapPlugin id=\"d1\" deviceID=\"org.sarnik.test.sine\" deviceRole=\"instrument\" deviceName=\"SineSynth\">"
                             "<State path=\"plugins/sine.clap-preset\"/></ClapPlugin></Devices></Channel></Track>"
                             "<Track id=\"detect\" name=\"Detect\" contentType=\"notes\"><Channel id=\"cd\" role=\"regular\"><Devices>"
                             "<ClapPlugin id=\"d2\" deviceID=\"org.sarnik.test.detector\" deviceRole=\"instrument\" "
                             "deviceName=\"Detector\"/></Devices></Channel></Track></Structure>"
                             "<Arrangement><Lanes timeUnit=\"beats\">" + lane ("lead", 60) + lane ("detect", 48)
                             + "</Lanes></Arrangement></Project>";
    std::vector<std::uint8_t> state{'G', 'A', 'I', 'N', 0, 0, 0x80, 0x3f}, preset;
    if (!folder.createDirectory() || !writeClapPreset ("org.sarnik.test.sine", state, preset))
        return {};
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    zip.addEntry (new juce::MemoryInputStream (preset.data(), preset.size(), true), 0, "plugins/sine.clap-preset", {});
    const auto file = folder.getChildFile ("Detected song.dawproject");
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !zip.writeToStream (out, nullptr))
        return {};
    return file;
}

/** The test instrument in the home folder's ".clap" folder, as a user installs it. */
bool installTheTestInstrument (const juce::File& home, const juce::File& module)
{
    const auto installed = home.getChildFile (".clap/SineSynth.clap");
    return installed.getParentDirectory().createDirectory() && module.copyFileTo (installed);
}

/** The program reads the songs' folder as the user's first choice, with that home and no sound device. */
juce::StringArray programEnvironment (const juce::File& songs, const juce::File& home)
{
    return {"SARNIK_CHOOSER_ANSWER=" + songs.getFullPathName(), "HOME=" + home.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"};
}

/** The sound list's rows as the program builds them, read here from the program's library. */
void fillTheSoundList (Mirror& mirror, const juce::File& data, const InstalledPluginList& installed, const juce::String& key)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    auto& list = mirror.view.getSheet().soundList;
    PluginSoundListing::Hooks hooks;
    connectSoundList (hooks, list);
    hooks.instrumentDeviceIds = [&mirror] (const juce::String& k) -> std::optional<std::vector<std::int64_t>>
    {
        const auto found = mirror.model.deviceIds.find (k.toStdString());
        return found != mirror.model.deviceIds.end() ? std::optional (found->second) : std::nullopt;
    };
    hooks.projectEntries = [&mirror] (const juce::String& k)
    {
        std::vector<SoundListProjectEntry> entries;
        for (const auto& row : mirror.model.rows)
            if (row.key == k.toStdString())
                for (const auto& use : row.uses)
                    entries.push_back ({use.projectId, use.name, use.format, use.applicationVersion});
        return entries;
    };
    hooks.installedPlugins = [&installed]() { return &installed; };
    hooks.runInBackground = [] (std::function<void()> job) { job(); };
    {
        PluginSoundListing listing (data.getChildFile ("sarnik.db"), std::move (hooks));
        listing.showPluginSounds (key);
        dispatcher->drain();
        // The rows' notes and labels, as the list asks for them when it shows a project.
        for (const auto& project : listing.readProjects())
            list.setTrackResult (project.projectId, prepareTrackPreviews (data.getChildFile ("sarnik.db"), project));
    }
    platform::setMessageDispatcher (previous);
}
} // namespace

/** Steps of a new user: the table with the footer's counts and the first row's sheet, the
    "Missing" chip with its fill, outline, active chip and red count, a missing VST2 effect's
    notice with the sound list's text, and after a restart the same layout and filters. */
TEST_F (WindowTest, ANewUserWalksThePluginsTabAndFindsItAgainAfterARestart)
{
    const auto music = copyThePluginProjects (folder.file ("music/Plugin songs"));
    if (music == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto home = folder.file ("home");
    ASSERT_TRUE (home.getChildFile (".vst3/Limiter.vst3").createDirectory());
    InProcessViews framework;
    const juce::StringArray environment{"SARNIK_CHOOSER_ANSWER=" + music.getFullPathName(),
                                        "HOME=" + home.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"};
    auto run = std::make_unique<ProgramRun> (x11, data, juce::StringArray{}, environment);
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 2 | read 2")) << logLines (data).joinIntoString ("\n");

    const auto size = [&] { const auto i = x11.capture (win()); return juce::Point<int> (i.getWidth(), i.getHeight()); }();
    auto mirror = std::make_unique<Mirror> (data, home, size);
    ASSERT_TRUE (mirror->error.isEmpty()) << mirror->error;
    ASSERT_GE (mirror->model.rows.size(), 3u);

    // 1. The tab: the table, the footer "COUNT plugins in COUNT2 projects" of the model, the
    // first row chosen and its sheet shown.
    EXPECT_EQ (mirror->view.summaryText(), juce::String (mirror->model.rows.size()) + " plugins in "
                                               + juce::String (mirror->model.projectCount) + " projects");
    ASSERT_TRUE (openThePluginsTab (x11, win, *mirror)) << logLines (data).joinIntoString ("\n");
    auto snap = mirror->snapshot();
    auto shot = x11.capture (win());
    saveScreenshot (shot, "plugins-table");
    auto& table = mirror->view.getTable();
    EXPECT_TRUE (same (shot, snap, mirror->areaOf (table, table.getLocalBounds()))) << "the table's rows and header";
    EXPECT_TRUE (same (shot, snap, mirror->view.summaryArea())) << "the footer's summary";
    auto& sheet = mirror->view.getSheet();
    ASSERT_TRUE (sheet.shownPlugin().has_value());
    EXPECT_EQ (sheet.shownPlugin()->key, table.keyAt (0)) << "the first row is chosen";
    EXPECT_TRUE (same (shot, snap, mirror->areaOf (sheet, sheet.headerBounds()))) << "the sheet's head names the first row";

    // 2. The "Missing" chip: only missing rows, the chip filled with its outline, the active chip,
    // the summary of shown rows and the red missing count.
    auto& chips = mirror->view.getChips();
    const auto missingChip = mirror->areaOf (chips, chips.chipBounds (2));
    ASSERT_FALSE (missingChip.isEmpty());
    PluginOverviewFilters missingOnly;
    missingOnly.statuses = {3};
    mirror->view.setFilterState (missingOnly.toText());
    snap = mirror->snapshot();
    x11.click (win(), inWindow (missingChip.getCentre()));
    const auto footer = mirror->view.footerArea();
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, footer); });
    saveScreenshot (shot, "plugins-missing");
    EXPECT_TRUE (same (shot, snap, mirror->view.summaryArea())) << mirror->view.summaryText() << ", "
                                                                << differing (shot, snap, mirror->view.summaryArea());
    EXPECT_TRUE (mirror->view.summaryText().endsWith ("plugins shown")) << mirror->view.summaryText();
    EXPECT_GT (countNear (shot, 0xffe04040u, footer.translated (0, headerBand)), 10) << "the red missing count";
    EXPECT_TRUE (near (rgb (shot, missingChip.getX() + 14, missingChip.getY() + headerBand + 2), 0xff2a1f10u)) << "the chip's fill";
    EXPECT_GT (countNear (shot, 0xffff8c00u, missingChip.translated (0, headerBand)), 20) << "the chip's outline";
    auto& active = mirror->view.getActiveFilters();
    const auto statusChip = mirror->areaOf (active, active.chipBounds (0));
    EXPECT_TRUE (same (shot, snap, statusChip)) << "the active chip \"Status: Missing\"";
    const int shownRows = (int) table.getRows().size();
    ASSERT_GT (shownRows, 0);
    for (const auto& row : table.getRows())
        EXPECT_TRUE (row.installState == 3) << row.name;
    EXPECT_TRUE (same (shot, snap, mirror->areaOf (table, table.getLocalBounds()))) << "only the missing rows";

    // 4. A missing VST2 effect of the REAPER project: the sheet's notice with its yellow bar, and
    // the sound list with the project that uses it, under the note that listening needs an instrument.
    const int effect = mirror->rowIndexOf ([] (const PluginOverviewRow& row)
    {
        return row.installState == 3 && row.usedAsEffect && !row.usedAsInstrument
               && std::find (row.formats.begin(), row.formats.end(), juce::String ("VST2")) != row.formats.end();
    });
    ASSERT_GE (effect, 0);
    const auto rowArea = mirror->rowArea (effect);
    table.setSelectedKey (table.keyAt (effect));
    mirror->view.getTable().onSelectionChanged (table.keyAt (effect));
    fillTheSoundList (*mirror, data, installedWithHome (home, data), table.keyAt (effect));
    ASSERT_EQ (sheet.soundList.projectRows().size(), 1u) << "the REAPER project uses the effect";
    EXPECT_EQ (sheet.soundList.projectRows()[0].title, "test1");
    EXPECT_TRUE (sheet.soundList.message().isEmpty()) << sheet.soundList.message();
    EXPECT_EQ (sheet.soundList.noteShown(), "Listening works with VST3 and CLAP instruments only.");
    snap = mirror->snapshot();
    const auto notice = mirror->areaOf (sheet, sheet.noticeBounds());
    ASSERT_FALSE (notice.isEmpty()) << "a missing plugin's sheet tells it";
    x11.click (win(), inWindow (rowArea.getCentre().withX (rowArea.getX() + 40)));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, notice); });
    saveScreenshot (shot, "plugins-missing-effect");
    EXPECT_TRUE (same (shot, snap, notice)) << "the notice";
    EXPECT_GT (countNear (shot, 0xffecd23cu, notice.translated (0, headerBand).withWidth (4)), 10) << "the notice's bar";
    const auto soundArea = mirror->areaOf (sheet.soundList, sheet.soundList.getLocalBounds().reduced (4));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, soundArea); });
    EXPECT_TRUE (same (shot, snap, soundArea)) << "the sound list: the project, and the note on listening";

    // 3. The Maker filter's popup: one maker picked gives the chip "Maker: NAME"; "Clear all"
    // brings every row back. Where the popup's first choice stands is found by its picture.
    auto& makerHeader = table.getHeader();
    const auto makerButton = mirror->areaOf (makerHeader, makerHeader.filterButtonBounds (PluginOverviewTable::makerColumn));
    ASSERT_FALSE (makerButton.isEmpty());
    mirror->view.showColumnFilter (PluginOverviewTable::makerColumn, {});
    auto* box = mirror->view.openColumnFilter();
    ASSERT_NE (box, nullptr);
    const auto makers = box->shownEntries();
    ASSERT_FALSE (makers.empty());
    const auto makerKey = makers[0]->key;
    auto& choiceRows = box->getRows();
    const auto choicePicture = choiceRows.createComponentSnapshot ({0, 0, juce::jmin (160, choiceRows.getWidth()), 18}, true, 1.0f);
    x11.click (win(), inWindow (makerButton.getCentre()));
    std::optional<juce::Point<int>> choiceAt;
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return (choiceAt = findPicture (i, choicePicture)).has_value(); });
    saveScreenshot (shot, "plugins-maker-popup");
    ASSERT_TRUE (choiceAt.has_value()) << "the Maker popup's first choice";
    mirror->view.pickColumnFilter (PluginOverviewTable::makerColumn, makerKey);
    snap = mirror->snapshot();
    const auto makerChip = mirror->areaOf (active, active.chipBounds (1));
    EXPECT_TRUE (pluginActiveFilterChips (mirror->view.getFilters()).size() == 2);
    x11.click (win(), choiceAt->translated (40, 9));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, makerChip); });
    saveScreenshot (shot, "plugins-maker-chip");
    EXPECT_TRUE (same (shot, snap, makerChip)) << "the chip \"Maker: " << makerKey << "\" " << differing (shot, snap, makerChip) << " " << makerChip.toString();
    // A click outside closes the popup; then "Clear all".
    x11.click (win(), inWindow (mirror->view.footerArea().getCentre().withX (mirror->view.footerArea().getX() + 300)));
    captureChanged (x11, win(), shot, "the Maker popup to close on a click outside");
    const auto clearAll = mirror->areaOf (active, active.clearAllBounds());
    mirror->view.clearFilter ("__all__");
    snap = mirror->snapshot();
    x11.click (win(), inWindow (clearAll.getCentre()));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, mirror->view.summaryArea()); });
    saveScreenshot (shot, "plugins-clear-all");
    EXPECT_EQ (table.getRows().size(), mirror->model.rows.size());
    EXPECT_TRUE (same (shot, snap, mirror->view.summaryArea())) << "every row is back";
    EXPECT_TRUE (same (shot, snap, mirror->areaOf (table, table.getLocalBounds()))) << "every row is back";

    // 3. The type menu's "All effects": the type button drawn active.
    const auto effectsAt = typeMenuItemOnScreen (x11, win, *mirror, "role:effect", "plugins-type-menu");
    ASSERT_TRUE (effectsAt.has_value()) << "\"All effects\" in the type menu";
    mirror->view.setTypeFilter ("role:effect");
    snap = mirror->snapshot();
    x11.click (win(), *effectsAt);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, mirror->view.summaryArea()); });
    saveScreenshot (shot, "plugins-all-effects");
    EXPECT_TRUE (same (shot, snap, mirror->view.summaryArea())) << mirror->view.summaryText();
    auto& typeButton = mirror->view.getTypeButton();
    const auto activeType = mirror->areaOf (typeButton, typeButton.getLocalBounds());
    EXPECT_TRUE (same (shot, snap, activeType)) << "the type button drawn active";
    EXPECT_GT (countNear (shot, 0xffff8c00u, activeType.translated (0, headerBand)), 10) << "its orange outline";

    // 7. Before quitting: a committed search, a narrower sheet and a column moved.
    const auto searchBox = mirror->areaOf (mirror->view.getSearchField(), mirror->view.getSearchField().getLocalBounds());
    // Typed only once the field has the focus: its accent frame is drawn.
    const auto framed = [&, unfocused = countNear (x11.capture (win()), 0xffff8c00u, searchBox.translated (0, headerBand))]
                        (const juce::Image& i) { return countNear (i, 0xffff8c00u, searchBox.translated (0, headerBand)) > unfocused + 40; };
    ASSERT_TRUE (framed (clickUntil (x11, win, inWindow (searchBox.getCentre().withX (searchBox.getX() + 40)), framed)))
        << "waited for the search field to take the focus";
    x11.typeText (win(), "rea");
    auto& mirrorSearch = mirror->view.getSearchField();
    mirrorSearch.setText ("rea");
    mirrorSearch.onTextChanged ("rea");
    snap = mirror->snapshot();
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, mirror->view.summaryArea()); });
    saveScreenshot (shot, "plugins-search");
    EXPECT_TRUE (same (shot, snap, mirror->view.summaryArea())) << "the footer counts what the search lists: "
                                                                << mirror->view.summaryText();
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForSetting (data, "plugin_recent_searches", "rea")) << "the committed search is kept";
    x11.click (win(), inWindow (searchBox.getCentre().withX (searchBox.getX() + 40)));
    for (int i = 0; i < 3; ++i)
        x11.sendKey (win(), XK_BackSpace, false);
    mirrorSearch.setText ({});
    mirrorSearch.onTextChanged ({});
    snap = mirror->snapshot();
    const auto tableArea = mirror->areaOf (table, table.getLocalBounds());
    const auto emptied = [&] (const juce::Image& i) { return same (i, snap, mirror->view.summaryArea()) && same (i, snap, tableArea); };
    ASSERT_TRUE (emptied (captureWhen (x11, win(), emptied))) << "waited for the emptied search to list every effect again";
    auto& resizer = mirror->view.getResizer();
    const auto handle = mirror->areaOf (resizer, resizer.getLocalBounds()).getCentre();
    x11.dragMouse (win(), inWindow (handle), inWindow (handle.translated (80, 0)), [] { juce::Thread::sleep (200); });
    const auto storedWidth = [&] { return Library (data).setting ("plugin_overview_sheet_width"); };
    waitUntil ([&] { return storedWidth().isNotEmpty(); });
    const int sheetWidth = storedWidth().getIntValue();
    EXPECT_NEAR (sheetWidth, sheet.getWidth() - 80, 4) << "the sheet's width";
    auto& header = table.getHeader();
    // The first column is dragged by its title past the second one.
    const auto first = mirror->areaOf (header, header.getColumnPosition (0));
    const auto second = mirror->areaOf (header, header.getColumnPosition (1));
    x11.dragMouse (win(), inWindow ({first.getX() + 12, first.getCentreY()}),
                   inWindow ({second.getRight() + 10, first.getCentreY()}), [] { juce::Thread::sleep (200); });
    const auto stored = [&] { return Library (data).setting ("plugin_overview_table_header"); };
    waitUntil ([&] { return stored().isNotEmpty(); });
    ASSERT_TRUE (stored().isNotEmpty()) << "the columns are kept";
    EXPECT_TRUE (waitForSetting (data, "plugin_overview_status_moved", "1"));
    const auto filtersStored = Library (data).setting ("plugin_overview_filters");
    PluginOverviewFilters kept;
    ASSERT_TRUE (kept.fromText (filtersStored)) << filtersStored;
    EXPECT_EQ (kept.type, "role:effect");
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");

    // 7. Started again: the columns, the sheet width, the filters and the recent searches come back.
    const auto columns = stored();
    run = std::make_unique<ProgramRun> (x11, data, juce::StringArray{}, environment);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value()) << logLines (data).joinIntoString ("\n");
    auto again = std::make_unique<Mirror> (data, home, size);
    again->view.setSideWidth (sheetWidth);
    again->view.getTable().restoreColumns (columns, false);
    again->view.setFilterState (filtersStored);
    again->view.setRecentSearches ({"rea"});
    auto restarted = again->snapshot();
    const auto restartedFooter = again->view.footerArea();
    ASSERT_TRUE (waitForLog (data, "Library | plugin counts", 20000));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, restarted, restartedFooter); }, 15000);
    // The installed plugins are read when the tab shows; the tab was the last one shown.
    saveScreenshot (shot, "plugins-restarted");
    EXPECT_TRUE (same (shot, restarted, again->view.summaryArea())) << "the filters after a restart";
    auto& againTable = again->view.getTable();
    EXPECT_TRUE (same (shot, restarted, again->areaOf (againTable, againTable.getLocalBounds())))
        << "the columns' order and widths after a restart";
    auto& againSheet = again->view.getSheet();
    EXPECT_EQ (again->areaOf (againSheet, againSheet.getLocalBounds()).getWidth(), sheetWidth);
    EXPECT_TRUE (same (shot, restarted, again->areaOf (againSheet, againSheet.headerBounds()))) << "the sheet's width";
    auto& search = again->view.getSearchField();
    EXPECT_TRUE (same (shot, restarted, again->areaOf (search, search.getLocalBounds()))) << "the recent searches' button";
    EXPECT_EQ (Library (data).setting ("plugin_recent_searches"), "rea");
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");
}

/** The test instrument on a note track of a DAWproject: the sheet lists the project and the
    track with its notes label, playing it prepares a preview and moves the play head, a render
    ends in "Ready to drag", and the head's link opens the project in the library. */
TEST_F (WindowTest, TheTestInstrumentsTrackIsListedPlayedRenderedAndOpened)
{
    const auto module = juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile ("SineSynth.clap");
    if (!module.existsAsFile())
        GTEST_SKIP() << "the test instrument is not built";
    const auto songs = folder.file ("music/Sine songs");
    ASSERT_NE (writeSetWithTheTestInstrument (songs), juce::File());
    const auto home = folder.file ("home");
    ASSERT_TRUE (installTheTestInstrument (home, module));
    InProcessViews framework;
    ProgramRun run (x11, data, {}, programEnvironment (songs, home));
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 1 | read 1")) << logLines (data).joinIntoString ("\n");
    const auto size = [&] { const auto i = x11.capture (win()); return juce::Point<int> (i.getWidth(), i.getHeight()); }();
    Mirror mirror (data, home, size);
    ASSERT_TRUE (mirror.error.isEmpty()) << mirror.error;
    ASSERT_EQ (mirror.model.rows.size(), 1u);
    ASSERT_EQ (mirror.model.rows[0].installState, 1) << "the test instrument is found installed";
    ASSERT_TRUE (openThePluginsTab (x11, win, mirror)) << logLines (data).joinIntoString ("\n");

    // The sheet's list: the project's head and the track's row with its notes label.
    const auto installed = installedWithHome (home, data);
    fillTheSoundList (mirror, data, installed, juce::String (mirror.model.rows[0].key));
    auto& list = mirror.view.getSheet().soundList;
    ASSERT_EQ (list.projectRows().size(), 1u) << list.message();
    ASSERT_EQ (list.projectRows()[0].tracks.size(), 1u);
    const auto trackId = list.projectRows()[0].tracks[0].trackId;
    auto* row = list.rowOf (trackId);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->presetText == "First 8 bars" || row->presetText == "Demo notes") << row->presetText;
    ASSERT_FALSE (list.headsComponent().heads.empty());
    auto snap = mirror.snapshot();
    auto& heads = list.headsComponent();
    const auto headArea = mirror.areaOf (heads, juce::Rectangle<int> (heads.heads[0].x, heads.heads[0].y, heads.heads[0].width,
                                                                      heads.heads[0].height));
    // Read once for the count after the list's load, once more for the count with the installed
    // plugins that the tab's first showing reads.
    ASSERT_TRUE (waitForLines (data, "Plugin sound list | read | projects 1", 2, 15000)) << logLines (data).joinIntoString ("\n");
    auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, headArea); });
    saveScreenshot (shot, "plugins-instrument-sheet");

    EXPECT_TRUE (same (shot, snap, headArea)) << "the project's head";
    EXPECT_TRUE (same (shot, snap, mirror.areaOf (*row, row->getLocalBounds()))) << "the track's row with \"" << row->presetText << "\"";

    // Playing: the preview is prepared, then its play head moves over the row.
    const auto playAt = mirror.areaOf (row->playButton(), row->playButton().getLocalBounds()).getCentre();
    const auto rowArea = mirror.areaOf (*row, row->getLocalBounds());
    const auto beforePlay = x11.capture (win());
    x11.click (win(), inWindow (playAt));
    // The row tells of the click at once, while the preview is prepared.
    saveScreenshot (firstShotWhere (x11, win, [&] (const juce::Image& i) { return changedPixels (i, beforePlay, rowArea.translated (0, headerBand)) > 20; }),
                    "plugins-instrument-preparing");
    ASSERT_TRUE (waitForLog (data, "Preview | play | cache hit or render done", 60000)) << logLines (data).joinIntoString ("\n");
    // The note strip of the row changes from one picture to the next: its play head moves.
    const auto strip = mirror.areaOf (*row, row->waveformArea()).translated (0, headerBand);
    const auto changed = [&] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                n += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
        return n;
    };
    const auto moved = [&] (const juce::Image& from)
    { return firstShotWhere (x11, win, [&] (const juce::Image& i) { return changed (from, i) > 3; }); };
    shot = x11.capture (win());
    saveScreenshot (shot, "plugins-instrument-playing");
    const auto later = moved (shot);
    EXPECT_GT (changed (shot, later), 3) << "the play head does not move";
    EXPECT_GT (changed (later, moved (later)), 3) << "the play head does not move";
    x11.click (win(), inWindow (playAt));
    // Stopped, the row holds still.
    captureChanged (x11, win(), later, "the stopped row to hold still");

    // A render of the whole track through the instrument ends in "Ready to drag".
    ASSERT_NE (row->audioDragCell(), nullptr);
    const auto audioAt = mirror.areaOf (*row->audioDragCell(), row->audioDragCell()->getLocalBounds()).getCentre();
    x11.click (win(), inWindow (audioAt));
    // Played, the track is the list's chosen one.
    list.selectTrack (list.projectRows()[0].projectId, trackId, false);
    row = list.rowOf (trackId);
    ASSERT_NE (row, nullptr);
    row->setReadyToDrag (true);
    snap = mirror.snapshot();
    // The status line under the track's name (the pointer rests on the sound's cell).
    const auto readyLine = mirror.areaOf (*row, {40, row->getHeight() / 2, 130, row->getHeight() / 2 - 4});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, readyLine); }, 60000);
    saveScreenshot (shot, "plugins-instrument-ready");
    EXPECT_TRUE (same (shot, snap, readyLine)) << "\"Ready to drag\" " << logLines (data).joinIntoString ("\n");

    // The head's link opens the project in the library tab.
    const auto link = mirror.areaOf (heads, PluginSoundHeads::linkArea (heads.heads[0])).getCentre();
    x11.click (win(), inWindow (link));
    EXPECT_TRUE (waitForLog (data, "Project view | loaded", 10000)) << logLines (data).joinIntoString ("\n");
    shot = x11.capture (win());
    saveScreenshot (shot, "plugins-instrument-opened");
    EXPECT_FALSE (same (shot, snap, mirror.view.summaryArea())) << "the plugins tab still shows";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

/** A track that kept no state for its instrument: its picture tile and its play button each
    start the plugin with its own defaults, never a click without an answer, and the row says
    so under the track's name while the track plays. */
TEST_F (WindowTest, TheTestInstrumentsTrackWithoutAStateIsPicturedAndPlayedWithItsDefaults)
{
    const auto module = juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile ("SineSynth.clap");
    if (!module.existsAsFile())
        GTEST_SKIP() << "the test instrument is not built";
    const auto songs = folder.file ("music/Sine songs");
    ASSERT_NE (writeSetWithTheTestInstrument (songs, false), juce::File());
    const auto home = folder.file ("home");
    ASSERT_TRUE (installTheTestInstrument (home, module));
    InProcessViews framework;
    ProgramRun run (x11, data, {}, programEnvironment (songs, home));
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 1 | read 1")) << logLines (data).joinIntoString ("\n");
    const auto size = [&] { const auto i = x11.capture (win()); return juce::Point<int> (i.getWidth(), i.getHeight()); }();
    Mirror mirror (data, home, size);
    ASSERT_TRUE (mirror.error.isEmpty()) << mirror.error;
    ASSERT_EQ (mirror.model.rows.size(), 1u);
    ASSERT_TRUE (openThePluginsTab (x11, win, mirror)) << logLines (data).joinIntoString ("\n");
    const auto installed = installedWithHome (home, data);
    fillTheSoundList (mirror, data, installed, juce::String (mirror.model.rows[0].key));
    auto& list = mirror.view.getSheet().soundList;
    ASSERT_EQ (list.projectRows().size(), 1u) << list.message();
    ASSERT_EQ (list.projectRows()[0].tracks.size(), 1u);
    const auto projectId = list.projectRows()[0].projectId;
    const auto trackId = list.projectRows()[0].tracks[0].trackId;
    auto* row = list.rowOf (trackId);
    ASSERT_NE (row, nullptr);
    ASSERT_NE (row->lookTileView(), nullptr) << "the tile offers a picture";
    ASSERT_TRUE (waitForLines (data, "Plugin sound list | read | projects 1", 2, 15000)) << logLines (data).joinIntoString ("\n");
    // The tile is clicked once the sheet shows the track's row.
    {
        const auto listed = mirror.snapshot();
        const auto rowArea = mirror.areaOf (*row, row->getLocalBounds());
        const auto shown = [&] (const juce::Image& i) { return same (i, listed, rowArea); };
        ASSERT_TRUE (shown (captureWhen (x11, win(), shown))) << "waited for the sheet to show the track's row";
    }
    // The tile: the picture program runs, with the plugin's defaults (this one has no editor to show).
    auto* tile = row->lookTileView();
    x11.click (win(), inWindow (mirror.areaOf (*tile, tile->getLocalBounds()).getCentre()));
    EXPECT_TRUE (waitForLog (data, "Look | SineSynth | outcome", 60000)) << logLines (data).joinIntoString ("\n");
    saveScreenshot (x11.capture (win()), "plugins-instrument-without-state-look");

    // Play: the plugin sounds with its defaults, and the row says so while it plays.
    x11.click (win(), inWindow (mirror.areaOf (row->playButton(), row->playButton().getLocalBounds()).getCentre()));
    EXPECT_TRUE (waitForLog (data, "Preview | play | cache hit or render done", 60000)) << logLines (data).joinIntoString ("\n");
    // The text under the track's name, as the mirror's playing row lays it out with the note.
    list.selectTrack (projectId, trackId, false);
    list.previewStatus (trackId, {}, true);
    list.previewNote (trackId, "No preset data was stored for this track. The plugin plays with its default settings.");
    row = list.rowOf (trackId);
    const auto snap = mirror.snapshot();
    const auto noteArea = mirror.areaOf (*row, row->noteArea());
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, noteArea); }, 20000);
    saveScreenshot (shot, "plugins-instrument-without-state-playing");
    EXPECT_TRUE (same (shot, snap, noteArea)) << "the playing row says the plugin plays with its defaults";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
/** A plugin that declares itself neither instrument nor effect, installed beside the test sine:
    once the tab has read the installed plugins, its sheet says "Neither instrument nor effect",
    the type menu counts the sine alone under "All instruments" and choosing it lists the sine
    alone. The counts are checked against what the plugin table in the data folder says. */
TEST_F (WindowTest, APluginThatIsNeitherInstrumentNorEffectIsCalledSoOnItsSheetAndInTheTypeMenu)
{
    const juce::File built (SARNIK_TEST_PLUGINS_DIR);
    const auto sine = built.getChildFile ("SineSynth.clap"), detector = built.getChildFile ("NoteDetector.clap");
    if (!sine.existsAsFile() || !detector.existsAsFile())
        GTEST_SKIP() << "the test plugins are not built";
    const auto songs = folder.file ("music/Detector songs");
    ASSERT_NE (writeSetWithTheDetector (songs), juce::File());
    const auto home = folder.file ("home");
    ASSERT_TRUE (installTheTestInstrument (home, sine));
    ASSERT_TRUE (detector.copyFileTo (home.getChildFile (".clap/NoteDetector.clap")));
    InProcessViews framework;
    ProgramRun run (x11, data, {}, programEnvironment (songs, home));
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 1 | read 1")) << logLines (data).joinIntoString ("\n");

    // The tab's first showing reads the installed plugins; their children describe both files.
    const auto table = data.getChildFile ("clap_descriptors.tsv");
    const auto bothDescribed = [&]
    {
        const auto text = table.loadFileAsString();
        return text.contains ("org.sarnik.test.detector") && text.contains ("org.sarnik.test.sine");
    };
    for (int attempt = 0; attempt < 3 && !bothDescribed(); ++attempt)
    {
        x11.sendKey (win(), XK_2, true);
        waitUntil (bothDescribed, 20000);
    }
    ASSERT_TRUE (bothDescribed()) << "the plugin table describes both plugins\n" << logLines (data).joinIntoString ("\n");
    const ClapDescriptorReader described (table);
    const auto detectorDescription = described.descriptorsFor (home.getChildFile (".clap/NoteDetector.clap"));
    ASSERT_EQ (detectorDescription.size(), 1u);
    EXPECT_FALSE (detectorDescription[0].isInstrument) << "the table's word: no instrument";

    auto installed = installedWithHome (home, data);
    fillClapEntriesFromTable (installed, data);
    fillDeclaredKindsFromTables (installed, data);
    const auto size = [&] { const auto i = x11.capture (win()); return juce::Point<int> (i.getWidth(), i.getHeight()); }();
    Mirror mirror (data, home, size, installed);
    ASSERT_TRUE (mirror.error.isEmpty()) << mirror.error;
    ASSERT_EQ (mirror.model.rows.size(), 2u);
    ASSERT_TRUE (openThePluginsTab (x11, win, mirror)) << logLines (data).joinIntoString ("\n");
    auto& tableView = mirror.view.getTable();
    const auto tableArea = mirror.areaOf (tableView, tableView.getLocalBounds());
    auto snap = mirror.snapshot();
    // Both rows read "Installed" once the count with the installed plugins has arrived.
    auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, tableArea); }, 20000);
    ASSERT_TRUE (same (shot, snap, tableArea)) << "the table with both plugins installed";

    // The detector's sheet.
    const int detectorRow = mirror.rowIndexOf ([] (const PluginOverviewRow& r) { return r.name == "Detector"; });
    ASSERT_GE (detectorRow, 0);
    tableView.getListBox().selectRow (detectorRow);
    auto& sheet = mirror.view.getSheet();
    ASSERT_TRUE (sheet.shownPlugin().has_value());
    EXPECT_EQ (PluginSheetView::typeText (*sheet.shownPlugin()), "Neither instrument nor effect");
    snap = mirror.snapshot();
    const auto head = mirror.areaOf (sheet, sheet.headerBounds());
    x11.click (win(), inWindow (mirror.rowArea (detectorRow).getCentre()));
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, head); });
    saveScreenshot (shot, "plugins-neither-sheet");
    EXPECT_TRUE (same (shot, snap, head)) << "the sheet's head: \"Neither instrument nor effect\"";

    // The type menu: "All instruments" counts the one plugin the table calls an instrument.
    int tableInstruments = 0;
    for (const auto& entry : installed.entries)
        tableInstruments += entry.declaredRole == "instrument" ? 1 : 0;
    EXPECT_EQ (tableInstruments, 1);
    EXPECT_EQ (countPluginTypes (mirror.model.rows).instruments, tableInstruments);
    // The item with its count, as the program must draw it.
    const auto instrumentsAt = typeMenuItemOnScreen (x11, win, mirror, "role:instrument", "plugins-neither-type-menu");
    ASSERT_TRUE (instrumentsAt.has_value()) << "\"All instruments\" with its count of 1";
    mirror.view.setTypeFilter ("role:instrument");
    ASSERT_EQ (mirror.view.shownPluginRows().size(), 1u);
    EXPECT_NE (mirror.view.shownPluginRows()[0].name, "Detector");
    snap = mirror.snapshot();
    // The rows under the header, which the pointer left on it may light; the chip of the chosen
    // type has moved them down.
    auto* rowsView = tableView.getListBox().getViewport();
    const auto filteredArea = mirror.areaOf (*rowsView, rowsView->getLocalBounds());
    x11.click (win(), *instrumentsAt);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return same (i, snap, filteredArea); });
    saveScreenshot (shot, "plugins-neither-all-instruments");
    EXPECT_TRUE (same (shot, snap, filteredArea)) << "the sine alone under \"All instruments\"";
    EXPECT_TRUE (same (shot, snap, mirror.view.summaryArea())) << mirror.view.summaryText();
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test

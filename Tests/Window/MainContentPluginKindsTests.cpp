// One plugin that declares itself neither instrument nor effect, on the user's road: a song
// read into the library whose "Detect" track plays the test note detector (installed, no
// state) beside a "Lead" track that plays the test sine with its state. The plugins tab's
// sheet, text list and type counts, the project's plugins page with its "Preset" badges, and
// its MIDI tab with what it offers each clip. Pictures: build/screenshots/view-kinds-*.png.

#include "App/PluginOverview/PluginListFormats.h"
#include "App/PluginOverview/PluginOverviewFilters.h"
#include "App/PluginOverview/PluginTypeFilter.h"
#include "Core/Plugins/PresetFiles.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"
#include "Window/LibraryCounts.h"
#include "Window/PluginOverview.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace sarnik
{
namespace
{
const juce::String neither = "Neither instrument nor effect";
const juce::String neitherReason = "The plugin says it is no instrument and no effect. It makes no sound on its own.";

/** "Lead" plays the sine with its gain as its state; "Detect" the note detector, with no state. */
bool writeTheSong (const juce::File& file)
{
    // Notes of their own on each track: clips of the same notes are listed once.
    const auto notesFrom = [] (int lowest)
    {
        juce::String notes;
        for (int i = 0; i < 8; ++i)
            notes << "<Note time=\"" << i << "\" duration=\"0.5\" key=\"" << (lowest + i) << "\" vel=\"0.8\"/>";
        return notes;
    };
    const auto track = [&] (const juce::String& id, const juce::String& name, const juce::String& plugin,
                            const juce::String& pluginName, bool withState)
    {
        return "<Track id=\"" + id + "\" name=\"" + name + "\" contentType=\"notes\"><Channel id=\"c" + id
               + "\" role=\"regular\"><Devices><ClapPlugin id=\"d" + id + "\" deviceID=\"" + plugin
               + "\" deviceRole=\"instrument\" deviceName=\"" + pluginName + "\" deviceVendor=\"Sarnik Tests\">"
               + (withState ? "<State path=\"plugins/" + id + ".clap-preset\"/>" : juce::String()) + "</ClapPlugin>"
               + "</Devices></Channel></Track>";
    };
    const auto lane = [&] (const juce::String& id, int lowest)
    {
        return "<Lanes track=\"" + id + "\"><Clips><Clip time=\"0\" duration=\"8\"><Notes>" + notesFrom (lowest)
               + "</Notes></Clip></Clips></Lanes>";
    };
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                             "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/></Transport><Structure>"
                             + track ("lead", "Lead", "org.sarnik.test.sine", "SineSynth", true)
                             + track ("detect", "Detect", "org.sarnik.test.detector", "Detector", false)
                             + "</Structure><Arrangement><Lanes timeUnit=\"beats\">" + lane ("lead", 60) + lane ("detect", 48)
                             + "</Lanes></Arrangement></Project>";
    std::vector<std::uint8_t> state { 'G', 'A', 'I', 'N', 0, 0, 0x80, 0x3f }, preset;
    if (! writeClapPreset ("org.sarnik.test.sine", state, preset))
        return false;
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    zip.addEntry (new juce::MemoryInputStream (preset.data(), preset.size(), true), 0, "plugins/lead.clap-preset", {});
    juce::FileOutputStream out (file);
    return out.openedOk() && zip.writeToStream (out, nullptr);
}

class DetectorSong : public test::ContentRig
{
public:
    DetectorSong()
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        const juce::File built (SARNIK_TEST_PLUGINS_DIR);
        for (const char* name : { "SineSynth.clap", "NoteDetector.clap" })
            if (! built.getChildFile (name).copyFileTo (plugins.file (name)))
                return;
        found = true;
        EXPECT_TRUE (writeTheSong (music.file ("Detected.dawproject")));
        folders->folders = { plugins.folder.getFullPathName().toStdString() };
        openContent();
        content->pluginOverview().setPluginFolders (folders);
        read = readFolders ({ music.folder }) && rowCount() == 1;
    }

    ~DetectorSong()
    {
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    /** The plugins tab shown, its installed plugins read (their descriptions learnt in children) and counted. */
    bool showThePluginsTab()
    {
        content->mainTabs().setCurrentTab (3);
        auto& counts = content->libraryCounts();
        return until ([&]
                      {
                          return ! content->pluginOverview().isPluginScanRunning() && counts.installStatesKnown()
                                 && counts.countedGeneration() == counts.pluginGeneration() && ! counts.pluginModel().busy;
                      });
    }

    test::TempFolder plugins;
    std::shared_ptr<test::ListedPluginFolders> folders = std::make_shared<test::ListedPluginFolders>();
    bool found = false, read = false;
};

/** The clip row whose track plays the instrument of that name. */
const ClipRow* clipPlayedBy (ClipsView& clips, const juce::String& instrument)
{
    for (const auto& row : clips.shownRows())
        if (row.instrumentName == instrument)
            return &row;
    return nullptr;
}
} // namespace

TEST (MainContentPluginKinds, APluginThatIsNeitherInstrumentNorEffectIsCalledSoInEveryView)
{
    DetectorSong song;
    if (! song.found)
        GTEST_SKIP() << "the test plugins are not built";
    ASSERT_TRUE (song.read) << song.log.all().joinIntoString ("\n");
    ASSERT_TRUE (song.showThePluginsTab()) << song.log.all().joinIntoString ("\n");
    auto& view = song.content->pluginsView();
    const auto rows = view.visiblePluginRows();
    ASSERT_EQ (rows.size(), 2u);
    const auto detector = std::find_if (rows.begin(), rows.end(), [] (const PluginOverviewRow& r) { return r.name == "Detector"; });
    ASSERT_NE (detector, rows.end());
    EXPECT_EQ (detector->installState, 1) << "the detector is installed";

    // The sheet.
    auto& table = view.getTable();
    for (int i = 0; i < table.rowCount(); ++i)
        if (table.rowAt (i).key == detector->key)
            table.getListBox().selectRow (i);
    ASSERT_TRUE (view.getSheet().shownPlugin().has_value());
    ASSERT_EQ (view.getSheet().shownPlugin()->key, detector->key);
    EXPECT_TRUE (PluginSheetView::typeText (*view.getSheet().shownPlugin()).startsWith (neither));
    snapshotSaved (view, "kinds-sheet");
    // The text list says what the sheet says.
    EXPECT_TRUE (pluginListCells (*detector, false)[2].startsWith (neither)) << pluginListCells (*detector, false)[2];
    // The type menu counts the sine alone as an instrument, and its filter keeps the sine alone.
    const auto counts = countPluginTypes (rows);
    EXPECT_EQ (counts.instruments, 1);
    EXPECT_EQ (counts.effects, 0);
    view.setTypeFilter ("role:instrument");
    const auto instruments = view.shownPluginRows();
    ASSERT_EQ (instruments.size(), 1u);
    EXPECT_EQ (instruments[0].name, "Test Sine");
    snapshotSaved (view, "kinds-instruments");
    view.setTypeFilter ({});

    // The project: its plugins page and its MIDI tab.
    song.content->showMainTab (0);
    song.content->project().showProject (song.content->libraryView().projectTable().rows()[0].key);
    ASSERT_TRUE (song.until ([&] { return song.content->project().isProjectLoaded(); }));
    auto& detail = song.content->projectDetailView();
    ASSERT_TRUE (detail.showTab (4));
    ASSERT_TRUE (song.until ([&] { return ! song.content->pluginOverview().isPluginScanRunning(); }));
    std::map<juce::String, int> badges;
    for (const auto& row : detail.pluginsPage().visibleRows())
        badges[row.track] = row.soundSettings;
    // The sine's state is in the file; the detector's track kept none.
    EXPECT_EQ (badges, (std::map<juce::String, int> { { "Detect", 2 }, { "Lead", 1 } }));
    snapshotSaved (detail.pluginsPage(), "kinds-project-plugins");

    ASSERT_TRUE (detail.showTab (2));
    auto& clips = detail.clipsPage();
    const auto* lead = clipPlayedBy (clips, "SineSynth");
    const auto* detect = clipPlayedBy (clips, "Detector");
    ASSERT_NE (lead, nullptr);
    ASSERT_NE (detect, nullptr);
    EXPECT_TRUE (lead->pluginPlayable);
    EXPECT_FALSE (detect->pluginPlayable) << "offered to play, it could only fail";
    EXPECT_EQ (detect->listenLabel, neither);
    EXPECT_EQ (detect->listenTooltip, neitherReason);
    snapshotSaved (clips, "kinds-midi-tab");
    // Asked all the same, its row says the true reason.
    const auto detectId = detect->clipId;
    ASSERT_TRUE (clips.onPluginPreview);
    clips.onPluginPreview (detectId);
    ASSERT_TRUE (song.until ([&]
                             {
                                 for (const auto& row : clips.shownRows())
                                     if (row.clipId == detectId)
                                         return ! row.busy && row.statusText.isNotEmpty();
                                 return false;
                             }));
    for (const auto& row : clips.shownRows())
        if (row.clipId == detectId)
            EXPECT_EQ (row.statusText, neitherReason);
}
} // namespace sarnik

// What the export panel, the settings window and the import window show in German, Polish and
// Japanese, drawn in this process from what the program read and wrote: labels in capitals
// with their accented capitals (the glyphs drawn are those of the capital letters), the report
// of an export that the program wrote, shown without an English header line and with the
// interface's date form while its file keeps its English labels, and the import details of a
// tracker module naming the program that saved it in the language. Screenshots go to
// build/screenshots/view-lang-<code>-<what>.png.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/Settings/SettingsTestSound.h"
#include "Tests/Window/LanguageViews.h"

#include "App/Export/ExportRunTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/PlatformShell.h"
#include "App/Shell/Workstations.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Export/Runs/ExportOptionTexts.h"
#include "Core/Platform/MessageDispatch.h"
#include "UI/Views/Export/ExportWindow.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "Window/MainContent.h"
#include "Window/MainWindow.h"

namespace sarnik::test
{
namespace
{
/** A renderer that keeps the glyphs it draws, with the font of each. */
class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        drawn.push_back ({glyph, getFont()});
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }

    /** The text's glyphs, but its spaces, drawn one after another in one font. */
    bool drew (const juce::String& text) const
    {
        for (std::size_t start = 0; start < drawn.size(); ++start)
        {
            const auto& font = drawn[start].second;
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (text, glyphs, offsets);
            std::vector<int> wanted;
            for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
                if (! juce::CharacterFunctions::isWhitespace (text[i]))
                    wanted.push_back (glyphs[i]);
            std::size_t matched = 0;
            while (matched < wanted.size() && start + matched < drawn.size()
                   && drawn[start + matched].first == wanted[matched] && drawn[start + matched].second == font)
                ++matched;
            if (! wanted.empty() && matched == wanted.size())
                return true;
        }
        return false;
    }

private:
    std::vector<std::pair<int, juce::Font>> drawn;
};

/** The view painted into a recorder. */
std::unique_ptr<GlyphRecorder> painted (juce::Component& view)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()), true);
    auto recorder = std::make_unique<GlyphRecorder> (image);
    juce::Graphics g (*recorder);
    view.paintEntireComponent (g, false);
    return recorder;
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A REAPER project of one MIDI track "Bass" with a VST effect: Logic loads Audio Units only, so
    its export leaves the plugin out at its place on the track. */
juce::String bassWithEffect()
{
    return reaperText ("TEMPO 120 4 4",
                       "<TRACK\nNAME Bass\n<FXCHAIN\nBYPASS 0 0 0\n<VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" "
                       "1919247213<5653547265636D726561636F6D700000> \"\"\n>\nWAK 0 0\n>\n"
                       "<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n>\n");
}

/** A main content over a fresh library, in this process, that reads folders as the user adds them. */
struct ReadingContent
{
    ReadingContent()
    {
        previous = platform::setMessageDispatcher (dispatcher);
        EXPECT_EQ (store.open(), "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (1100, 700);
    }
    ~ReadingContent()
    {
        content.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    bool read (const juce::File& folder)
    {
        content->addImportFolders ({folder});
        for (int waited = 0; waited < 30000; waited += 10)
        {
            dispatcher->drain();
            content->libraryTab().pollFolderScan();
            if (! content->logic().readingActive())
                return true;
            juce::Thread::sleep (10);
        }
        return false;
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
    RecordingPlatformShell shell{data.folder};
    std::unique_ptr<MainContent> content;
};
} // namespace

TEST (WindowLanguagesReport, LabelsInCapitalsDrawTheirAccentedCapitalsInTheExportPanelAndTheSettings)
{
    LanguageViews framework;
    const struct
    {
        const char* code;
        const char* levels[3];
        const char* recommended;
    } languages[] = {
        {"de", {"VOLLST\xc3\x84NDIG", "TEILWEISE", "NICHT ENTHALTEN"}, "EMPFOHLEN F\xc3\x9cR FEHLERBERICHTE"},
        {"pl", {"KOMPLETNE", "CZ\xc4\x98\xc5\x9a" "CIOWO", "NIEUWZGL\xc4\x98" "DNIONE"}, "ZALECANE DO ZG\xc5\x81OSZE\xc5\x83 B\xc5\x81\xc4\x98" "D\xc3\x93W"},
    };
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        framework.use (language.code);

        // The export panel with what an Ableton Live export of a Live set carries, partly or not.
        ExportWindow panel;
        panel.fitExportContentScale ({0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight});
        panel.tiles().selectTile (1);
        panel.setOptionRows (featuresFromOptionRows (exportOptionTexts (1, "ableton", 0, 0, true, false)));
        snapshotSaved (panel, juce::String ("lang-") + language.code + "-export-capitals");
        const auto panelGlyphs = painted (panel.featureBand());
        for (const auto* level : language.levels)
            EXPECT_TRUE (panelGlyphs->drew (utf8 (level))) << level;

        // The settings window's General page with its badge over the bug report switch.
        auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
        const auto previous = platform::setMessageDispatcher (dispatcher);
        {
            TempFolder data;
            LibraryStore store (data.folder);
            ASSERT_EQ (store.open(), "");
            {
                AppConfig settings (store);
                RecordingPlatformShell shell (data.folder);
                TestSound sound (settings);
                SettingsWindow::Body body ({settings, shell, sound.audio, *sound.target, *sound.player, data.folder, false, {}});
                body.setSize (700, 480);
                body.showPage (0);
                snapshotSaved (body, juce::String ("lang-") + language.code + "-settings-capitals");
                EXPECT_TRUE (painted (*body.pageAt (0))->drew (utf8 (language.recommended))) << language.recommended;
            }
            store.close();
            dispatcher->drain();
        }
        platform::setMessageDispatcher (previous);
    }
}

TEST (WindowLanguagesReport, TheReportViewSaysItsHeaderInTheLanguageAndItsFileKeepsEnglishLabels)
{
    LanguageViews framework;
    const char* const englishLabels[] = {"Project: ",      "Source format: ", "Source file: ", "Source checksum: ",
                                         "Target format: ", "Target folder: ", "Target file: ", "System: ",
                                         "Date: ",          "Options: ",       "Result: "};
    for (const auto* code : {"de", "ja"})
    {
        SCOPED_TRACE (code);
        framework.use (code);
        ExportLibrary library;
        const auto id = library.storeReaper ("Bass", bassWithEffect());
        ASSERT_NE (id, 0);
        const auto before = juce::Time::getCurrentTime();
        const auto result = library.run (library.request (id, "Bass", ExportFormat::logicProProject));
        const auto after = juce::Time::getCurrentTime();
        ASSERT_EQ (result.error, "");
        const auto file = juce::File (result.reportFile).loadFileAsString();

        ExportWindow panel;
        panel.fitExportContentScale ({0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight});
        panel.showReport (dawExportSummary (result, "Logic Pro", juce::String ("Bass"), 1));
        snapshotSaved (panel, juce::String ("lang-") + code + "-export-report");
        const auto shown = juce::StringArray::fromLines (panel.reportView().reportBox().getText());
        ASSERT_GT (shown.size(), 12) << panel.reportView().reportBox().getText();

        // The file keeps the labels its readers match; the panel shows none of them.
        for (const auto* label : englishLabels)
        {
            EXPECT_TRUE (file.contains (juce::String ("\n") + label)) << label;
            for (const auto& line : shown)
                EXPECT_FALSE (line.startsWith (label)) << line;
        }
        // Its date as the interface writes its other dates (to the minute of the export).
        const InterfaceDates dates;
        const auto dateLine = [&] (const juce::Time& time)
        { return TRANS ("Date: DATE").replace ("DATE", dates.dateAndTime (time.toMilliseconds())); };
        EXPECT_TRUE (shown.contains (dateLine (before)) || shown.contains (dateLine (after)))
            << shown.joinIntoString ("\n");
        // The plugin left out, at its place on the track, in the language's words.
        const auto place = TRANS ("track NAME").replace ("NAME", "Bass");
        EXPECT_TRUE (file.contains ("@ track Bass")) << file;
        EXPECT_TRUE (shown.joinIntoString ("\n").contains ("@ " + place)) << shown.joinIntoString ("\n");
        for (const auto& line : shown)
        {
            EXPECT_FALSE (line.contains ("@ track ")) << line;
            EXPECT_FALSE (line.contains ("(device ") || line.contains (", device ")) << line;
        }
    }
}

TEST (WindowLanguagesReport, TheImportDetailsOfATrackerModuleNameItsProgramInGerman)
{
    const auto module = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules/test.mod");
    if (! module.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    LanguageViews framework;
    framework.use ("de");
    ReadingContent reading;
    TempFolder music;
    ASSERT_TRUE (module.copyFileTo (music.file ("test.mod")));
    ASSERT_TRUE (reading.read (music.folder));

    auto& dialog = reading.content->libraryView().importDialog();
    reading.content->libraryView().showImportDialog (true);
    ASSERT_EQ (dialog.folders().size(), 1u);
    ASSERT_EQ (dialog.folders()[0].rows.size(), 1u);
    const auto& row = dialog.folders()[0].rows[0];
    EXPECT_EQ (row.status, ImportLogRow::read);
    // libopenmpt's words for the program that saved the module, as the German file says them.
    EXPECT_EQ (row.detail, translationsOf ("de").at ("Generic ProTracker or compatible"));
    snapshotSaved (*reading.content, "lang-de-import-details");

    // In every language the words are whole in the row, whose status text takes at most 200 px.
    for (const auto& code : translatedLanguages)
    {
        framework.use (code);
        for (const auto* name : {"Generic ProTracker or compatible", "FastTracker 2 or compatible",
                                 "Generic MOD-compatible Tracker", "Scream Tracker 3.20 or compatible"})
        {
            const auto shown = applicationNameText (name);
            EXPECT_NE (shown, name) << code;
            EXPECT_LE (std::ceil (uiFont (12.0f, false).getStringWidthFloat (shown)) + 2.0f, 200.0f)
                << code << " \"" << shown << "\"";
        }
    }
}
} // namespace sarnik::test

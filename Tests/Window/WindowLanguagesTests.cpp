// The real program in each of its seven languages on the Live sets of the fixtures: one
// start per language on a library read once, with screenshots of the library, a project's
// arrangement and import notes, the export panel, the filter studio, Music DNA, the Plugins
// tab and the settings window in build/screenshots/lang-<code>-<view>.png; the settings
// window carries the language's title. The texts themselves are checked in this process
// against the translation files, read through the views at the window's smallest size and
// measured in the fonts they are drawn in (Japanese in the typeface the window gives it):
// the main tabs, the project view's tabs and head, the library tab's bar, the column titles
// of the project table, the MIDI tab and the import notes, Music DNA and its describe dialog,
// the export panel, the Plugins tab, the settings window's pages and the shortcuts window,
// each within the room its view gives it.

#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/Settings/SettingsOnLibrary.h"
#include "Tests/Window/WindowTestSupport.h"
#include "Tests/Window/LanguageViews.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Platform/MessageDispatch.h"
#include "App/Tour/ProductTour.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Controls/TourOverlay.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"
#include "UI/MusicDna/MusicDnaDescribe.h"
#include "UI/MusicDna/MusicDnaTab.h"
#include "UI/Views/Export/ExportWindow.h"
#include "UI/Views/Library/ImportDialog.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/Library/ProjectTree.h"
#include "UI/Views/PluginLook/PluginLookTile.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "UI/Views/Settings/SamplesPage.h"
#include "UI/Views/PluginLook/PluginLookWindow.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "UI/Views/Settings/ShortcutsWindow.h"
#include "UI/Views/ProjectDetail/ClipsView.h"
#include "UI/Views/ProjectDetail/FindingsView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectTable.h"
#include "Window/MainWindow.h"

namespace sarnik::test
{
namespace
{
const auto& languages = translatedLanguages;

void storeSettings (const juce::File& dataFolder, const juce::StringArray& settings)
{
    Library library (dataFolder);
    for (const auto& pair : settings)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "INSERT OR REPLACE INTO app_config (key, value) VALUES (?1, ?2)", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, pair.upToFirstOccurrenceOf ("=", false, false).toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (stmt, 2, pair.fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_step (stmt);
        sqlite3_finalize (stmt);
    }
}

/** A text drawn with drawText in a box: it fits when its measured width does. A text drawn
    with drawFittedText may be squeezed down to the framework's smallest scale, and fits
    while it needs no more than that. */
void expectFits (const juce::String& what, const juce::String& text, const juce::Font& font, float room,
                 bool squeezable = false)
{
    const float width = font.getStringWidthFloat (text);
    const float allowed = squeezable ? room / juce::Font::getDefaultMinimumHorizontalScaleFactor() : room;
    EXPECT_LE (width, allowed) << what << " \"" << text << "\" (" << width << " px in " << room << " px)";
}

/** The tabs carry the file's texts for the keys, and each tab that shows its name (a tab
    with an icon may show only that when room is short) has room for it: the name is drawn
    from 35 px into the tab in the selected tab's bold font. */
void expectTabs (const juce::String& code, const SarnikTabBar& bar, const juce::StringArray& keys,
                 const std::function<juce::String (const juce::String&)>& expected)
{
    ASSERT_EQ (bar.getNumTabs(), keys.size()) << code;
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto name = bar.tabAt (i)->getName();
        EXPECT_EQ (name, expected (keys[i])) << code << " tab " << keys[i];
        if (bar.model().isCollapsed (i))
            continue;
        const float width = uiFont (13.0f, true).getStringWidthFloat (name);
        EXPECT_LE (width, (float) (bar.tabAt (i)->getWidth() - 35)) << code << " tab " << keys[i] << " \"" << name << "\"";
    }
}

/** The header has a column titled with the file's text for each key, and the title fits the
    room the look leaves it: 16 px of padding, the sort arrow on the sorted column and the
    filter mark on a filtered one. The look gives the title a box of its measured width and
    2 px more where there is room; within the measured width it is drawn whole. */
void expectColumns (const juce::String& code, SarnikTableHeader& header, const juce::StringArray& keys,
                    const std::function<juce::String (const juce::String&)>& expected)
{
    for (const auto& key : keys)
    {
        int id = 0;
        for (int i = 0; i < header.getNumColumns (false); ++i)
            if (header.getColumnName (header.getColumnIdOfIndex (i, false)) == expected (key))
                id = header.getColumnIdOfIndex (i, false);
        EXPECT_NE (id, 0) << code << ": no column titled " << expected (key) << " (" << key << ")";
        if (id == 0)
            continue;
        int room = header.getColumnWidth (id) - 16 - (header.getSortColumnId() == id ? 16 : 0);
        if (header.isFilterColumn (id))
            room -= 34;
        const int glyphs = (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (expected (key)));
        EXPECT_LE (glyphs, room) << code << " column " << key << " \"" << expected (key) << "\"";
    }
}
using Expected = std::function<juce::String (const juce::String&)>;

/** A button carries the file's text and is as wide as that text asks. */
void expectButton (const juce::String& what, const SarnikButton& button, const juce::String& text)
{
    EXPECT_EQ (button.getButtonText(), text) << what;
    if (button.isVisible())
    {
        EXPECT_GE (button.getWidth(), button.getIdealWidth()) << what << " \"" << text << "\"";
    }
}

/** The Music DNA tab at the window's smallest size with a library's choices: the filter
    column's title, "Clear", the sections, the switch, the words between the year fields and
    the notes, each in its font and box; a note's lines stay within the height kept for it. */
void expectMusicDna (const juce::String& code, const Expected& expected)
{
    MusicDnaTab tab;
    tab.setBounds (0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight - 44);
    auto overview = buildDnaOverview (DnaFigures{});
    overview.filterChoices.dawChoices = {{"ableton", 4, false}};
    overview.filterChoices.folderChoices = {{"/music/Live sets", "Live sets", 4, false}};
    overview.filterChoices.yearChoices = {{2019, 1}, {2023, 3}};
    overview.filterChoices.periodChoices = {{2019, 2023, "2019-2023", false}};
    tab.setFigures (overview);
    auto& bar = tab.filters();
    bar.setNotes ({expected ("All projects: SONGS songs from PROJECTS projects.").replace ("SONGS", "4").replace ("PROJECTS", "7"),
                   expected ("Songs that look like downloads, templates or tests: COUNT").replace ("COUNT", "1")});
    const int w = bar.getWidth();
    ASSERT_GT (w, 150) << code;

    const auto where = code + " Music DNA";
    expectFits (where + " filters", expected ("Filters").toUpperCase(), uiFont (13.0f, true), (float) (w - 112));
    expectFits (where + " clear", expected ("Clear"), uiFont (11.0f, false), (float) bar.clearBounds().getWidth());
    const char* sections[] = {"DAW", "Folder", "Years"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (MusicDnaFilterBar::sectionTitle (i), expected (sections[i])) << code;
        expectFits (where + " section", expected (sections[i]), uiFont (13.0f, true),
                    (float) bar.sectionTitleArea (i).getWidth(), true);
        expectFits (where + " section summary", bar.sectionSummary (i), uiFont (11.0f, false),
                    (float) bar.sectionSummaryArea (i).getWidth(), true);
        EXPECT_LE (bar.sectionTitleArea (i).getRight(), bar.sectionSummaryArea (i).getX()) << code;
    }
    EXPECT_EQ (bar.sectionSummary (2), expected ("Any")) << code;
    expectFits (where + " switch", expected ("Favorites only"), uiFont (13.0f, true), (float) (w - 42), true);

    auto& years = bar.years();
    ASSERT_GT (years.getHeight(), 0) << code;
    expectFits (where + " years from", expected ("From"), uiFont (10.0f, false), (float) years.fromLabelArea().getWidth());
    expectFits (where + " years to", expected ("to"), uiFont (10.0f, false), (float) years.toLabelArea().getWidth());
    EXPECT_LE (years.fromLabelArea().getRight(), years.fromEditor().getX()) << code;
    EXPECT_LE (years.toLabelArea().getRight(), years.untilEditor().getX()) << code;
    EXPECT_GE (years.fromEditor().getWidth(), 28) << code;
    EXPECT_LE (years.untilEditor().getRight(), years.getWidth()) << code;

    // Each note is drawn from its baseline in the notes' width; its last line ends within
    // the height the column measured for it, or it runs into the next note.
    const auto font = uiFont (11.0f, false);
    const auto width = bar.notesBounds().getWidth();
    for (const auto& note : {expected ("All projects: SONGS songs from PROJECTS projects.").replace ("SONGS", "4").replace ("PROJECTS", "7"),
                             juce::String ("One two three four five six seven eight nine ten eleven twelve")})
    {
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (font, note, 0.0f, font.getAscent(), (float) width, juce::Justification::left);
        EXPECT_LE (glyphs.getBoundingBox (0, -1, true).getBottom(), (float) MusicDnaFilterBar::noteHeight (note, width) + 0.5f)
            << where << " note \"" << note << "\"";
    }
    EXPECT_GE (bar.preferredHeight (w), bar.notesBounds().getY()) << code;

    // The headline beside the buttons, and the introduction in its two lines, squeezed no
    // further than the framework allows (its line breaks cost a little more: 5 %).
    expectFits (where + " headline", tab.shown().headline, uiFont (19.0f, true), (float) tab.titleBounds().getWidth());
    expectFits (where + " introduction", tab.shown().intro, uiFont (12.0f, false),
                (float) tab.subtitleBounds().getWidth() * 2.0f * 0.95f, true);

    // The title row's buttons and the cards' titles, each beside its trend word.
    expectButton (where + " describe", tab.describe(), expected ("Describe my music"));
    // The button says what it does: "Export report" as a command, not the name of the report.
    expectButton (where + " export", tab.exportReport(),
                  code == "en" ? expected ("Export report") : expected ("Export report (command)"));
    if (code != "en")
    {
        EXPECT_NE (tab.exportReport().getButtonText(), expected ("Export report")) << code;
    }
    snapshotSaved (tab, "lang-" + code + "-music-dna");
    EXPECT_LE (tab.describe().getRight(), tab.exportReport().getX()) << code;
    auto& cards = tab.cardView();
    const auto& shownCards = tab.shown().cards;
    juce::StringArray titles;
    for (const auto& card : shownCards)
        titles.add (card.title);
    for (const auto* key : {"Tempo", "Major or minor", "Most common keys", "Tracks per song", "Notes per beat"})
        EXPECT_TRUE (titles.contains (expected (key))) << where << " card " << key;
    const auto boxes = cards.layoutCards (cards.getWidth());
    ASSERT_EQ (boxes.size(), shownCards.size()) << code;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        if (boxes[i].isEmpty())
            continue;
        const auto& card = shownCards[i];
        const auto font = uiFont (11.0f, true);
        const float word = card.trendWord.isEmpty() ? 0.0f : std::ceil (font.getStringWidthFloat (card.trendWord)) + 2.0f;
        expectFits (where + " card", card.title, font, (float) boxes[i].reduced (10, 8).getWidth() - word);
    }
}

/** The export panel's target tiles in the window's smallest size: each name in its font
    within the box it is drawn in, and the tiles side by side without overlapping. */
void expectExportTiles (const juce::String& code, const Expected& expected)
{
    // The panel scales itself into the window; its tiles are measured in its own units.
    ExportWindow panel;
    panel.fitExportContentScale ({0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight});
    auto& tiles = panel.tiles();
    ASSERT_GT (tiles.getWidth(), 300) << code;
    const char* names[] = {"MIDI and audio", "Ableton Live", "REAPER", "Logic Pro", "FL Studio", "DAWproject"};
    for (int id = 0; id < 6; ++id)
    {
        const auto box = tiles.tileNameBox (id);
        expectFits (code + " export tile", expected (names[id]), ExportFormatTiles::tileNameFont (id), box.getWidth());
        EXPECT_TRUE (tiles.getLocalBounds().contains (tiles.tileBounds (id))) << code << " tile " << id;
        for (int other = 0; other < id; ++other)
            EXPECT_FALSE (tiles.tileBounds (id).intersects (tiles.tileBounds (other))) << code << " tiles " << id << " " << other;
    }

    // The steps' names, the title, the buttons and the option cards of the panel.
    const char* steps[] = {"What to export?", "Where to?", "Instrument", "Tempo", "Samples", "What goes in?", "Storage location"};
    ASSERT_FALSE (panel.listedSections().empty()) << code;
    for (const int step : panel.listedSections())
    {
        EXPECT_EQ (exportSectionTitle (step), expected (steps[step])) << code;
        expectFits (code + " export step", exportSectionTitle (step), uiFont (13.0f, false), 250.0f);
    }
    expectFits (code + " export title", ExportWindow::titleText(), uiFont (19.0f, true), 400.0f);
    expectButton (code + " export choose", panel.chooseButton(), expected ("Choose..."));
    expectButton (code + " export button", panel.exportButton(), expected ("Export"));
    expectButton (code + " export cancel", panel.cancelButton(), expected ("Cancel"));
    std::vector<ExportOptionCard*> cards{&panel.clipsCard(), &panel.tracksCard(), &panel.copyCard(), &panel.referCard(),
                                         &panel.folderCard (0), &panel.folderCard (1)};
    for (auto* card : cards)
        if (card->isVisible())
            expectFits (code + " export card", card->title, uiFont (13.0f, false), (float) (card->getWidth() - 38));
    std::vector<SarnikToggle*> toggles{&panel.midiSwitch(), &panel.audioSwitch(), &panel.samplesSwitch(),
                                       &panel.allInOneSwitch(), &panel.startTempoSwitch()};
    for (auto* toggle : toggles)
    {
        if (!toggle->isVisible())
            continue;
        const auto label = panel.toggleLabelBounds (*toggle);
        EXPECT_LE (label.getRight(), panel.cardBounds().getRight() - 24) << code << " \"" << panel.toggleLabel (*toggle) << "\"";
        for (auto* other : toggles)
            if (other != toggle && other->isVisible())
            {
                EXPECT_FALSE (label.intersects (other->getBounds())) << code << " \"" << panel.toggleLabel (*toggle) << "\"";
            }
    }
}
/** The library tab's bar at the window's smallest size: "Add projects" and "Export" (which
    gives up its text, then itself, when room is short), the plugin filter button's name and
    the search field's placeholder, each within its box. */
void expectLibraryBar (const juce::String& code, const Expected& expected)
{
    LibraryView view;
    view.setBounds (0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight - 44);
    auto& bar = view.libraryBar();
    ASSERT_GT (bar.getWidth(), 0) << code;
    expectButton (code + " library add", bar.addButton(), expected ("Add projects"));
    auto& exportButton = bar.exportButtonComponent();
    if (exportButton.getButtonText().isNotEmpty())
        expectButton (code + " library export", exportButton, expected ("Export"));
    if (exportButton.isVisible())
    {
        EXPECT_LE (bar.addButton().getRight(), exportButton.getX()) << code;
    }

    // The filter button draws its name between the funnel and the arrow: 48 px of its width.
    auto& plugins = bar.pluginFilterButton();
    expectFits (code + " library plugins", expected ("Plugins"), uiFont (11.0f, false), (float) plugins.getWidth() - 48.0f, true);
    EXPECT_LE (plugins.getRight(), bar.addButton().getX()) << code;

    // The side panel's headings in capitals, with their counts, in the font the tree gives
    // them, squeezed no further than the tree squeezes them (to 90 %).
    view.setHasProjects (true);
    auto& tree = view.projectTree();
    ProjectRow song;
    song.key = "uid-1";
    song.name = "Song";
    ProjectTreeFolder folder;
    folder.path = "/music/Live sets";
    folder.rows = {song};
    tree.setItems ({song}, {song}, {song}, {folder}, {song}, {song}, "all", 1234, {}, 1234);
    int headings = 0;
    for (const auto& item : tree.items())
    {
        if (!item.isGroup)
            continue;
        ++headings;
        const auto heading = item.label.toUpperCase();
        const auto room = tree.textBounds (item).getWidth();
        const auto font = ProjectTree::headingFont (heading, room);
        EXPECT_GE (font.getHeight(), 11.0f) << code;
        EXPECT_LE (font.getStringWidthFloat (heading) * 0.9f, (float) room) << code << " library heading \"" << heading << "\"";
    }
    EXPECT_GE (headings, 5) << code;

    // The placeholder is drawn in the editor's text area, from its left indent.
    auto& editor = bar.searchEditor();
    const auto border = editor.getBorder();
    expectFits (code + " library search", expected ("Search projects"), editor.getFont(),
                (float) (editor.getWidth() - border.getLeftAndRight() - editor.getLeftIndent()));
}

/** The add dialog in windows of 1100 x 700 and 1600 x 900: each workstation tile's support
    level ("Not read yet") and its name whole side by side. */
void expectImportTiles (const juce::String& code)
{
    for (const auto& [width, height] : {std::pair{1100, 700}, std::pair{1600, 900}})
    {
        ImportDialog dialog;
        dialog.setBounds (0, 0, width, height - 44);
        auto& tiles = dialog.tiles();
        ASSERT_GT (tiles.getWidth(), 300) << code;
        for (int i = 0; i < dawFormatCount; ++i)
            if (const auto tag = tiles.supportTag (i); tag.isNotEmpty())
            {
                // Both whole: the level, squeezed as far as the framework squeezes, and the
                // workstation's name beside it ("Studio O..." was cut in Polish).
                const auto where = code + " add dialog at " + juce::String (width);
                const auto area = tiles.supportTagBounds (i);
                expectFits (where + " support level", tag, uiFont (9.0f, false), (float) area.getWidth() - 4.0f, true);
                const auto name = dawTileName (dawFormatSupport()[(size_t) i]);
                const auto tile = tiles.tileBounds (i);
                expectFits (where + " name", name, uiFont (11.0f, false), (float) (area.getX() - tile.getX() - 26));
            }
        snapshotSaved (dialog, "lang-" + code + "-add-dialog-" + juce::String (width));
    }
}

/** A text wrapped at the width takes at most the lines it has room for, none wider than the box. */
void expectWrapsWithin (const juce::String& what, const juce::String& text, const juce::Font& font, int width,
                        int maxLines)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, fontForText (font, text), juce::Colours::white);
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) juce::jmax (1, width));
    float widest = 0.0f;
    for (int i = 0; i < layout.getNumLines(); ++i)
        widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getLength());
    EXPECT_LE (layout.getNumLines(), maxLines) << what << " \"" << text << "\" at " << width << " px";
    EXPECT_LE (widest, (float) width + 0.5f) << what << " \"" << text << "\"";
}

/** Every push button and titled row inside a component: each row's title in its box and
    each shown button as wide as its text asks. */
void expectRowsAndButtons (const juce::String& what, juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (auto* row = dynamic_cast<SettingRow*> (child); row != nullptr && row->getTitle().isNotEmpty())
        {
            expectFits (what + " row", row->getTitle(), uiFont (13.0f, false), (float) row->titleArea().getWidth());
            // The description takes two lines where one cannot hold it, within the row.
            if (row->getDescription().isNotEmpty())
            {
                expectWrapsWithin (what + " row description", row->getDescription(), uiFont (11.0f, false),
                                   row->descriptionArea().getWidth(), row->descriptionLines());
                EXPECT_LE (row->descriptionArea().getBottom(), row->getHeight()) << what << " " << row->getTitle();
            }
        }
        if (auto* button = dynamic_cast<SarnikButton*> (child); button != nullptr && button->getButtonText().isNotEmpty())
            expectButton (what + " button", *button, button->getButtonText());
        expectRowsAndButtons (what, *child);
    }
}

/** The settings window's body at its smallest size over a library of its own: the pages'
    names in the side list, each page's title beside its description, and its rows and buttons. */
void expectSettings (const juce::String& code, const Expected& expected)
{
    SettingsOnLibrary library;
    ASSERT_EQ (library.openError, "");
    // Cached pictures of 386.8 KB, whose size the General page's "Clear" names.
    const auto pictures = library.data.file ("look_cache/picture.png");
    ASSERT_TRUE (pictures.getParentDirectory().createDirectory());
    const juce::MemoryBlock bytes (396083, true);
    ASSERT_TRUE (pictures.replaceWithData (bytes.getData(), bytes.getSize()));
    SettingsWindow::Body body (library.services());
    body.setSize (700, 480);
    // In the language's number form: a decimal comma where it writes one.
    const auto size = expected ("SIZE KB").replace ("SIZE", juce::String ("386") + interfaceDecimalSeparator() + "8");
    EXPECT_EQ (body.general().clearButton().getButtonText(), expected ("Clear (SIZE)").replace ("SIZE", size)) << code;
    EXPECT_EQ (interfaceDecimalSeparator(), juce::String ("de es fr it nl pl").contains (code) ? ',' : '.') << code;

    const char* names[] = {"General", "Look and Feel", "Audio", "MIDI", "Samples", "Shortcuts"};
    const char* descriptions[] = {"Bug reports, files, privacy, help and reset.", "Language, tooltips, search and motion.",
                                  "Output device, volume and test tone.", "Where the notes go, and to which device.",
                                  "Where Sarnik looks for samples a project cannot find.",
                                  "Keys for every action and the arrow keys."};
    auto& side = body.sideList();
    ASSERT_EQ (side.getItems().size(), 6) << code;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (side.getItems()[i], expected (names[i])) << code;
        // The shown page's name is drawn bold, from 22 px in to 10 px before the edge.
        expectFits (code + " settings side list", side.getItems()[i], uiFont (13.0f, true), (float) (side.getWidth() - 32));

        body.showPage (i);
        auto* page = body.pageAt (i);
        ASSERT_NE (page, nullptr) << code << " page " << i;
        const auto area = pageContentArea (page->getLocalBounds());
        const float title = std::ceil (uiFont (19.0f, false).getStringWidthFloat (expected (names[i]))) + 1.0f;
        expectFits (code + " settings page header", expected (descriptions[i]), uiFont (11.0f, false),
                    (float) area.getWidth() - title - 12.0f);
        expectRowsAndButtons (code + " settings " + names[i], *page);
        if (auto* samples = dynamic_cast<SamplesPage*> (page))
        {
            // The explanation laid out as it is drawn stays in its box, and a count never
            // ends a line apart from its counter word.
            const auto area = samples->explanationArea();
            const auto font = uiFont (12.0f, false);
            juce::GlyphArrangement glyphs;
            glyphs.addJustifiedText (font, samples->explanationLines(), 0.0f, font.getAscent(),
                                     (float) area.getWidth(), juce::Justification::left);
            const auto bounds = glyphs.getBoundingBox (0, -1, false);
            EXPECT_LE (bounds.getRight(), (float) area.getWidth() + 0.5f) << code << " samples explanation";
            EXPECT_LE (bounds.getBottom(), (float) area.getHeight()) << code << " samples explanation";
            for (int g = 0; g + 1 < glyphs.getNumGlyphs(); ++g)
            {
                if (!juce::CharacterFunctions::isDigit (glyphs.getGlyph (g).getCharacter()))
                    continue;
                int next = g + 1;
                while (next < glyphs.getNumGlyphs() && glyphs.getGlyph (next).isWhitespace())
                    ++next;
                if (next < glyphs.getNumGlyphs() && !juce::CharacterFunctions::isDigit (glyphs.getGlyph (next).getCharacter()))
                {
                    EXPECT_EQ (glyphs.getGlyph (g).getBaselineY(), glyphs.getGlyph (next).getBaselineY())
                        << code << " a count apart from its word in the samples explanation";
                }
            }
        }
        snapshotSaved (body, "lang-" + code + "-settings-" + juce::String (i));
    }
    expectButton (code + " settings close", body.closeButton(), expected ("Close"));
}

/** Music DNA's describe dialog with its note in the language: each line of the note but the
    last runs on to near the box's right edge (Japanese breaks between its letters, not only at
    its spaces), and the closed sections' markers are drawn as triangles pointing right, not as
    the empty boxes of a glyph the typeface lacks. */
void expectDescribe (const juce::String& code, const Expected& expected)
{
    MusicDnaDescribeView panel ({}, 520);
    panel.setPayload ({});
    panel.setSize (560, 520);
    panel.setNote (expected ("The cards go to the Sarnik server, which has Google Gemini (paid access, not used for "
                             "training) write the text. Only where you switch them on, it also gets what you write about "
                             "yourself, sample names and project names (the folder or file name of each song). Never "
                             "plugins, files, paths or the imported folders."));
    const auto shot = snapshotSaved (panel.content(), "lang-" + code + "-describe");
    const auto inked = [&] (int x, int y) { return shot.getPixelAt (x, y).getAlpha() > 90; };

    if (code == "ja")
    {
        const auto box = panel.noteBounds();
        // The rightmost ink of each run of inked rows, one run a line.
        std::vector<int> rights;
        bool inLine = false;
        for (int y = box.getY(); y < juce::jmin (box.getBottom(), shot.getHeight()); ++y)
        {
            int right = -1;
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (inked (x, y))
                    right = x;
            if (right >= 0 && !inLine)
                rights.push_back (right);
            else if (right >= 0)
                rights.back() = juce::jmax (rights.back(), right);
            inLine = right >= 0;
        }
        EXPECT_GE (rights.size(), 3u) << code << " describe note lines";
        for (size_t i = 0; i + 1 < rights.size(); ++i)
            EXPECT_GE (rights[i], box.getRight() - 3 * 12) << code << " describe note line " << i + 1 << " ends short";
    }

    for (const auto& header : {panel.aboutHeader(), panel.sendHeader()})
    {
        // The marker's ink: a triangle's left edge is tall, its right edge a point.
        const int markWidth = (int) std::ceil (uiFont (13.0f, false).getStringWidthFloat ("M"));
        juce::Rectangle<int> ink;
        for (int y = header.getY() + 2; y < header.getBottom() - 1; ++y)
            for (int x = header.getX(); x < header.getX() + markWidth; ++x)
                if (inked (x, y))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
        ASSERT_FALSE (ink.isEmpty()) << code << " describe marker";
        int left = 0, right = 0;
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
        {
            left += inked (ink.getX(), y) ? 1 : 0;
            right += inked (ink.getRight() - 1, y) ? 1 : 0;
        }
        EXPECT_LT (right * 2, left) << code << " describe marker is no triangle (" << left << " / " << right << ")";
    }
}

/** The shortcuts window at the size it opens with: every command's name whole beside its
    keys, and every key cap as wide as its text asks. */
void expectShortcuts (const juce::String& code)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        ShortcutMap map;
        ShortcutsWindow::Body body (map, [] {});
        body.setSize (760, 620);
        auto& list = body.list();
        int named = 0;
        for (int i = 0; i < list.rowCount(); ++i)
        {
            auto* row = list.row (i);
            if (row->record().isHeader())
                continue;
            ++named;
            expectFits (code + " shortcut name", row->record().name, uiFont (13.0f, false), (float) row->nameArea().getWidth());
            for (int column = 0; column < 2; ++column)
            {
                if (auto* cap = row->cap (column))
                {
                    EXPECT_GE (cap->getWidth(), cap->idealWidth()) << code << " key cap \"" << cap->getTitle() << "\"";
                }
            }
        }
        EXPECT_GT (named, 30) << code;
        snapshotSaved (body, "lang-" + code + "-shortcuts");
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}

/** The Plugins tab at the window's smallest size: its column titles, the status chips with
    their counts within the row, the footer's summary and its buttons. */
void expectPlugins (const juce::String& code, const Expected& expected)
{
    PluginOverviewView view;
    view.setBounds (0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight - 44);
    PluginOverviewModel model;
    model.projectCount = 12;
    view.setOverview (std::move (model));
    expectColumns (code + " plugins", view.getTable().getHeader(),
                   {"Plugin", "Maker", "Format", "Projects", "Status", "Newest project", "Installed on"}, expected);

    // The status words whole in their column, drawn 6 px in from each side.
    const int statusRoom = view.getTable().getHeader().getColumnWidth (PluginOverviewTable::statusColumn) - 12;
    for (const auto* status : {"Installed", "Missing", "Partly installed", "Unknown"})
        expectFits (code + " plugins status", expected (status), uiFont (12.0f, false), (float) statusRoom);

    auto& chips = view.getChips();
    const char* labels[] = {"All", "Installed", "Missing", "Partly installed", "Other format", "Unknown"};
    const auto font = uiFont (11.0f, true);
    for (int i = 0; i < 6; ++i)
    {
        // A chip shows only with plugins of its status (All always).
        const auto chip = chips.chipBounds (i);
        if (chip.isEmpty())
            continue;
        EXPECT_LE (chip.getRight(), chips.getWidth()) << code << " chip " << labels[i];
        EXPECT_LE (chip.getBottom(), chips.getHeight()) << code << " chip " << labels[i];
        // The label from 9 px in, then its count ("0") after 7 px, and 9 px to the edge.
        expectFits (code + " plugins chip", expected (labels[i]), font,
                    (float) chip.getWidth() - 25.0f - font.getStringWidthFloat ("0"));
    }
    expectFits (code + " plugins summary", view.summaryText(), uiFont (11.0f, false), (float) view.summaryArea().getWidth());
    EXPECT_EQ (view.summaryText(), expected ("COUNT plugins in COUNT2 projects").replace ("COUNT2", "12").replace ("COUNT", "0"));
    // A track's "Look" tile holds its word, left of the drag cells.
    {
        const auto previousMaker = ExportSoundTrackRow::lookTileMaker;
        ExportSoundTrackRow::lookTileMaker = [] { return std::make_unique<PluginLookTile>(); };
        ExportSoundTrackRow track ("Lead", 1, {}, {}, true, false, {}, {});
        track.setSize (600, 60);
        track.build();
        track.attachLookTile (true);
        ASSERT_NE (track.lookTileView(), nullptr) << code;
        const auto tile = track.lookTileView()->getBounds();
        expectFits (code + " plugins look tile", expected ("Look"), uiFont (10.0f, true), (float) tile.getWidth());
        EXPECT_LE (tile.getRight(), 600 - 94) << code;
        EXPECT_LE (track.waveformArea().getRight(), tile.getX()) << code;
        snapshotSaved (track, "lang-" + code + "-look-tile");
        ExportSoundTrackRow::lookTileMaker = previousMaker;
    }
    // The day a plugin's picture was made, as the language writes a date ("1. Jan 2027"), not "2027-01-01".
    {
        PluginLookWindow::Content look;
        juce::Image picture (juce::Image::ARGB, 200, 100, true);
        const juce::Time made (2027, 0, 1, 12, 0);
        look.show (picture, 1.0f, made);
        look.relayout();
        EXPECT_TRUE (look.caption.contains (InterfaceDates().date (made.toMilliseconds()))) << code << ": " << look.caption;
        EXPECT_FALSE (look.caption.contains ("2027-01-01")) << code;
        snapshotSaved (look, "lang-" + code + "-look-window");
    }
    expectButton (code + " plugins rescan", view.getRescanButton(), expected ("Rescan plugins"));
    expectButton (code + " plugins export", view.getExportButton(), expected ("Export list..."));
}
} // namespace

/** Every step of the tour in the smallest window, without and with a target: each text wraps
    inside the card's text width, and the card holds all of it. */
void expectTour (const juce::String& code)
{
    TourOverlay overlay;
    const juce::Rectangle<int> window (0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight);
    overlay.setBounds (window);
    const auto steps = productTourSteps();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& script = steps[i];
        TourStep step;
        step.title = script.title;
        step.body = script.body;
        step.note = script.note;
        step.bullets = script.bullets;
        step.showDawList = script.showDawList;
        const auto what = code + " tour step " + juce::String ((int) i + 1);
        for (const bool target : {false, true})
        {
            const auto card = TourOverlay::cardSize (step, window, target);
            const int pad = target ? 24 : 32;
            const int textWidth = card.x - 2 * pad;
            expectWrapsWithin (what + " title", step.title, uiFont (19.0f, true), textWidth, 99);
            expectWrapsWithin (what + " body", step.body, uiFont (14.0f, false), textWidth, 99);
            if (step.note.isNotEmpty())
                expectWrapsWithin (what + " note", step.note, uiFont (12.0f, false), textWidth - 24, 99);
            EXPECT_LE (card.y, window.getHeight() - 32) << what;
            EXPECT_TRUE (TourOverlay::cardHoldsItsContent (step, window, target)) << what << (target ? " with target" : "");
        }
        overlay.setSteps ({step});
        snapshotSaved (overlay, "lang-" + code + "-tour-" + juce::String ((int) i + 1));
    }
}

TEST (WindowLanguages, TheChosenTextsAreTranslatedAndFitTheirBoxes)
{
    LanguageViews framework;
    // English first: its source texts, which the same boxes hold.
    auto all = languages;
    all.insert (0, "en");
    for (const auto& code : all)
    {
        const auto file = code == "en" ? std::map<juce::String, juce::String>() : translationsOf (code);
        ASSERT_TRUE (code == "en" || !file.empty()) << code << ": no translation file";
        framework.use (code);
        const auto expected = [&] (const juce::String& key)
        {
            if (code == "en")
                return key;
            const auto found = file.find (key);
            return found == file.end() ? juce::String ("(no key) " + key) : found->second;
        };

        // The main tabs as the window names them, at the width they ask for.
        SarnikTabBar mainTabs ({TRANS ("Project library"), TRANS ("Filter studio"), TRANS ("Music DNA"), TRANS ("Plugins")},
                               TRANS ("Main views"));
        mainTabs.setBounds (0, 0, mainTabs.getIdealWidth(), 44);
        expectTabs (code, mainTabs, {"Project library", "Filter studio", "Music DNA", "Plugins"}, expected);

        // The project view's tabs in the room the smallest window leaves beside the sidebar.
        ProjectDetailView project;
        project.setBounds (0, 0, MainWindow::minimumWidth - 250, MainWindow::minimumHeight - 90);
        expectTabs (code, project.tabs(), {"Arrangement", "Samples", "MIDI", "Sessions", "Plugins", "Import notes"}, expected);

        // The project view's head: the way back to the library and the actions.
        project.setBackTitle (TRANS ("Project library"));
        expectButton (code + " project back", project.backButton(), expected ("Project library"));
        expectButton (code + " project actions", project.actionsButton(), expected ("Actions"));
        EXPECT_LE (project.backButton().getRight(), project.actionsButton().getX()) << code;

        expectLibraryBar (code, expected);
        expectImportTiles (code);

        // The project table's column titles. The table scrolls sideways at the window's smallest
        // size, so the columns keep their widths there.
        ProjectTable table;
        table.setBounds (0, 0, MainWindow::minimumWidth - 250, 300);
        expectColumns (code, table.header(), {"Name", "Samples", "Key", "Tempo", "Edited", "DAW", "Plugins", "Version"}, expected);
        // A changing time signature and tempo and a date with its time, in the columns' first widths.
        const struct
        {
            int column;
            juce::String text;
        } cells[] = {
            {projectColumns::timeSig, expected ("VALUE varies").replace ("VALUE", "12/8")},
            {projectColumns::tempo, expected ("VALUE varies").replace ("VALUE", "128")},
            {projectColumns::tempo, expected ("VALUE varies").replace ("VALUE", interfaceNumberOf ("120.761"))},
            {projectColumns::edited, InterfaceDates().dateAndTime (juce::Time (2026, 11, 29, 23, 55, 0, 0, true).toMilliseconds())},
        };
        for (const auto& cell : cells)
            expectFits (code + " table cell", cell.text, uiFont (11.0f, false),
                        // The cells squeeze a text to 90 % of its width before they cut it.
                        (float) cellTextArea ({0, 0, table.header().getColumnWidth (cell.column), 30}).getWidth() / 0.9f);

        // The import notes' column titles.
        FindingsView notes;
        notes.setBounds (0, 0, MainWindow::minimumWidth - 250, 300);
        expectColumns (code, notes.header(), {"Note", "Details"}, expected);

        // The MIDI tab's column titles.
        ClipsView clips;
        clips.setBounds (0, 0, MainWindow::minimumWidth - 250, 300);
        expectColumns (code, clips.header(), {"Note picture", "Name", "Track", "Instrument", "Key", "Length", "Used"}, expected);
        // A column state stored with narrower columns comes back with room for the titles.
        if (auto stored = juce::parseXML (clips.header().toString()))
        {
            for (auto* column : stored->getChildIterator())
                column->setAttribute ("width", 20);
            clips.restoreColumns (stored->toString());
            expectColumns (code + " restored", clips.header(), {"Note picture", "Name", "Track", "Instrument", "Key", "Length", "Used"},
                           expected);
        }
        clips.setBounds (0, 0, 1350, 120);
        snapshotSaved (clips, "lang-" + code + "-midi-columns");

        expectMusicDna (code, expected);
        expectTour (code);
        expectExportTiles (code, expected);
        expectPlugins (code, expected);
        expectSettings (code, expected);
        expectShortcuts (code);
        expectDescribe (code, expected);
    }
}

TEST (WindowLanguages, AJapaneseCountStaysOnTheLineOfItsCounterWord)
{
    LanguageViews framework;
    framework.use ("ja");
    // Every text with a count before a counter word, the count a number, laid out as the
    // framework breaks lines (at its spaces) at widths from a few letters to a wide box.
    const char* counters[] = {"\xe4\xbb\xb6", "\xe5\x80\x8b", "\xe6\x9b\xb2", "\xe5\xb0\x8f\xe7\xaf\x80",
                                     "\xe6\x9c\xac", "\xe5\x9b\x9e"};
    const auto font = uiFont (12.0f, false);
    int checked = 0;
    for (const auto& [key, text] : translationsOf ("ja"))
    {
        juce::String shown = text;
        for (const auto& word : juce::StringArray::fromTokens (key, " ,.:;()/+-·", ""))
            if (word.length() >= 2 && word.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"))
                shown = shown.replace (word, "12");
        bool counted = false;
        for (const auto& counter : counters)
        {
            const auto word = juce::String::fromUTF8 (counter);
            counted = counted || shown.contains ("12" + word) || shown.contains ("12 " + word)
                      || shown.contains ("12" + juce::String::charToString (0xa0) + word);
        }
        if (!counted)
            continue;
        ++checked;
        for (float width = 40.0f; width < 420.0f; width += 11.0f)
        {
            juce::AttributedString s;
            s.setWordWrap (juce::AttributedString::byWord);
            s.append (shown, fontForText (font, shown), juce::Colours::white);
            juce::TextLayout layout;
            layout.createLayout (s, width);
            const auto lineText = [&] (int i)
            {
                const auto range = layout.getLine (i).stringRange;
                return shown.substring (range.getStart(), range.getEnd()).trimCharactersAtStart (juce::String::charToString (0xa0));
            };
            for (int i = 0; i + 1 < layout.getNumLines(); ++i)
            {
                if (!lineText (i).trimEnd().endsWith ("12"))
                    continue;
                for (const auto& counter : counters)
                    EXPECT_FALSE (lineText (i + 1).trimStart().startsWith (juce::String::fromUTF8 (counter)))
                        << "\"" << shown << "\" at " << width << " px: the count ends a line, its counter word starts the next";
            }
        }
    }
    EXPECT_GT (checked, 100);
}

/** Shows a main tab by its shortcut, pressed a second time when the first press goes unseen. */
static bool switchMainTab (const X11Session& x11, const std::function<X11Session::Window()>& win, const juce::File& data,
                           unsigned long key, const char* tab)
{
    for (int attempt = 0; attempt < 2 && Library (data).setting ("main_tab") != tab; ++attempt)
    {
        x11.sendKey (win(), key, true);
        waitForSetting (data, "main_tab", tab, attempt == 0 ? 5000 : 10000);
    }
    return Library (data).setting ("main_tab") == tab;
}

class WindowLanguagesTest : public WindowTest
{
};

TEST_F (WindowLanguagesTest, EachLanguageShowsTheMainViewsInItsTexts)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (!sets.isDirectory())
        GTEST_SKIP() << "fixtures not found";

    // The library is read once, in the first language; each other start gets a copy of it.
    juce::File library;
    for (const auto& code : languages)
    {
        const auto own = folder.file ("data-" + code);
        ASSERT_TRUE (own.createDirectory());
        if (library.existsAsFile())
        {
            ASSERT_TRUE (library.copyFileTo (own.getChildFile ("sarnik.db")));
        }
        markTourSeen (own);
        storeSettings (own, {"language=" + code, "main_tab=0"});
        const auto texts = translationsOf (code);
        const auto text = [&] (const char* key) { return texts.count (key) != 0 ? texts.at (key) : juce::String (key); };

        ProgramRun run (x11, own, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
        const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
        if (!library.existsAsFile())
        {
            ASSERT_TRUE (showTheSetsInTheTable (x11, own, win)) << logLines (own).joinIntoString ("\n");
        }
        else
        {
            ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value()) << code;
        }
        EXPECT_TRUE (waitForLog (own, "Language | " + code, 5000)) << code;

        // The library tab with the seven readable sets.
        // The window is placed where the library's window state says a moment after it shows,
        // so its place is asked again for every picture.
        const auto listed = [] (const juce::Image& i) { return headerPainted (i) && tableRowsShown (i, 700) == 7; };
        auto shot = x11.capture (win());
        for (int attempt = 0; attempt < 60 && !listed (shot); ++attempt)
        {
            juce::Thread::sleep (250);
            shot = x11.capture (win());
        }
        EXPECT_EQ (tableRowsShown (shot, 700), 7) << code;
        saveScreenshot (shot, "lang-" + code + "-library");

        // A set with clips opens in the project view with its arrangement.
        const auto tableShown = [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; };
        EXPECT_TRUE (doubleClickUntilLogged (x11, win, {500, firstRowTop + 16 + 32 * 4}, tableShown, own,
                                             "Project view | loaded | ms", 1))
            << code;
        // Its import notes: the last of the project's tabs, an icon right of the others.
        const auto notesTabIn = [] (const juce::Image& i)
        {
            for (int x = i.getWidth() - 12; x > i.getWidth() / 2; --x)
                if (countDrawn (i, {x, 210, 1, 16}) > 0)
                    return x - 8;
            return -1;
        };
        shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return !tableShown (i) && notesTabIn (i) > 0; });
        saveScreenshot (shot, "lang-" + code + "-project");
        const int notesTab = tableShown (shot) ? -1 : notesTabIn (shot);
        EXPECT_GT (notesTab, 0) << code << ": the import notes tab";
        if (notesTab > 0)
        {
            x11.click (win(), {notesTab, 218});
            saveScreenshot (captureChanged (x11, win(), shot, code + ": the import notes to show"), "lang-" + code + "-import-notes");
        }

        // The export panel from the header's Export button, the right one of the two orange ones.
        const auto buttons = boxOf (shot, 0xffff8c00u, {shot.getWidth() / 2, 50, shot.getWidth() / 2, 35});
        EXPECT_FALSE (buttons.isEmpty()) << code << ": the Export button";
        if (!buttons.isEmpty())
        {
            const auto beforeExport = x11.capture (win());
            x11.click (win(), {buttons.getRight() - 30, buttons.getCentreY()});
            const auto panel = captureChanged (x11, win(), beforeExport, code + ": the export panel to open");
            saveScreenshot (panel, "lang-" + code + "-export");
            // The sound picker waits for the card's "Change...": opening the panel maps no window of its own.
            EXPECT_TRUE (x11.windowsTitled (text ("Instrument for MIDI tracks")).empty()) << code;
            x11.sendKey (win(), XK_Escape, false);
            captureChanged (x11, win(), panel, code + ": Escape to close the export panel");
        }

        // The filter studio, Music DNA and the Plugins tab by their shortcuts.
        const struct
        {
            unsigned long key;
            const char* tab;
            const char* view;
        } views[] = {{XK_3, "1", "studio"}, {XK_4, "2", "music-dna"}, {XK_2, "3", "plugins"}};
        for (const auto& view : views)
        {
            const auto before = x11.capture (win());
            EXPECT_TRUE (switchMainTab (x11, win, own, view.key, view.tab)) << code << " " << view.view;
            saveScreenshot (captureChanged (x11, win(), before, code + ": the " + view.view + " view to show"),
                            "lang-" + code + "-" + view.view);
        }

        // The settings window carries the language's title.
        std::optional<X11Session::Window> settings;
        for (int attempt = 0; attempt < 2 && !settings; ++attempt)
        {
            // A long first wait: a key that was only slow, sent again, opens the window
            // once more behind the Escape below.
            x11.sendKey (win(), XK_comma, true);
            settings = x11.waitForWindow (text ("Settings"), isSettingsWindow, attempt == 0 ? 30000 : 10000);
        }
        ASSERT_TRUE (settings.has_value()) << code << ": no window titled " << text ("Settings");
        saveScreenshot (captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 700; }),
                        "lang-" + code + "-settings");
        x11.sendKey (*settings, XK_Escape, false);
        EXPECT_TRUE (waitUntil ([&] { return x11.windowsTitled (text ("Settings")).empty(); }, 10000))
            << code << ": waited for Escape to close the window titled " << text ("Settings");

        EXPECT_EQ (closeAndWait (x11, win, run), 0) << code;
        if (!library.existsAsFile())
        {
            library = folder.file ("library.db");
            ASSERT_TRUE (own.getChildFile ("sarnik.db").copyFileTo (library));
        }
    }
}

TEST_F (WindowLanguagesTest, TheMainViewsAtTheLargeSizeKeepTheHeaderWholeInFiveLanguages)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (!sets.isDirectory())
        GTEST_SKIP() << "fixtures not found";
    // The library is read once at the first size; each language then starts at 1600x900.
    {
        markTourSeen (data);
        ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
        const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
        ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
        EXPECT_EQ (closeAndWait (x11, win, run), 0);
    }
    for (const auto* code : {"en", "de", "fr", "ja", "pl"})
    {
        storeSettings (data, {juce::String ("language=") + code, "main_tab=0", "window_state=100 80 1600 900"});
        ProgramRun run (x11, data, {}, {"SARNIK_AUDIO_OFFLINE=1"});
        const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
        ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value()) << code;
        EXPECT_TRUE (waitForLog (data, juce::String ("Language | ") + code, 5000)) << code;
        const auto shown = [] (const juce::Image& i) { return i.getWidth() == 1600 && headerPainted (i) && tableRowsShown (i, 700) == 7; };
        const auto shot = captureWhen (x11, win(), shown);
        ASSERT_TRUE (shown (shot)) << code << ": " << shot.getWidth() << "x" << shot.getHeight();
        saveScreenshot (shot, juce::String ("lang-") + code + "-1600-library");
        // The volume's orange track sits in the header's right half, left of the sound label.
        EXPECT_FALSE (boxOf (shot, 0xffff8c00u, {shot.getWidth() / 2, 8, shot.getWidth() / 2 - 300, 28}).isEmpty())
            << code << ": the header has no volume";

        const struct
        {
            unsigned long key;
            const char* tab;
            const char* view;
        } views[] = {{XK_3, "1", "studio"}, {XK_4, "2", "music-dna"}, {XK_2, "3", "plugins"}, {XK_1, "0", "library-again"}};
        for (const auto& view : views)
        {
            const auto before = x11.capture (win());
            EXPECT_TRUE (switchMainTab (x11, win, data, view.key, view.tab)) << code << " " << view.view;
            saveScreenshot (captureChanged (x11, win(), before, juce::String (code) + ": the " + view.view + " view to show"),
                            juce::String ("lang-") + code + "-1600-" + view.view);
        }
        EXPECT_EQ (closeAndWait (x11, win, run), 0) << code;
    }
}
} // namespace sarnik::test

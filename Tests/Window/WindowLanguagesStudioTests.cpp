// The filter studio in each of the seven languages, built in this process at the room the
// smallest window gives it: its toolbar, filter panel, plugin section and dock carry the
// translation file's texts, and each fixed text fits the box it is drawn in.

#include "Tests/Window/LanguageViews.h"

#include "App/Shell/UiLanguage.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/FilterStudioView.h"
#include "UI/Views/FilterStudio/StudioDock.h"
#include "Window/MainContent.h"
#include "Window/MainWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace sarnik::test
{
namespace
{
const auto& languages = translatedLanguages;

/** A studio with one chosen clip used in two projects, one similar clip and a search term. */
void fill (FilterStudioView& view)
{
    view.setBounds (0, 0, MainWindow::minimumWidth, MainWindow::minimumHeight - MainContent::headerHeight);
    view.setLibraryEmpty (false);
    view.setMode (0);
    StudioItem tile;
    tile.id = 1;
    tile.title = "Bassline";
    view.setResults ({tile}, "1 pattern from 1 clip", {});
    StudioDetails details;
    details.id = 1;
    details.title = "Bassline";
    details.playable = true;
    details.length = "4 bars";
    details.typesShown = true;
    for (const auto id : {1, 2})
    {
        StudioPlaceGroup project;
        project.projectId = id;
        project.projectName = "Song " + juce::String (id);
        details.projects.push_back (project);
    }
    view.setDockContent (details);
    StudioSimilarClip similar;
    similar.id = 2;
    similar.title = "Other bass";
    similar.percent = 80;
    view.dock().setSimilarItems ({similar}, false, {});
    view.setSearchTerms (std::vector<StudioSearchTerm>{{{}, "bass"}});
    StudioTypeSection types;
    StudioTypeChoice chip;
    chip.title = "Kick";
    chip.chosen = true;
    types.drumParts = {chip};
    chip.chosen = false;
    chip.title = "Loop";
    types.shotKinds = {chip};
    view.setTypeChoices (types);
}

StudioSimilarClip similarSample()
{
    StudioSimilarClip item;
    item.id = -5;
    item.sampleKey = "snare";
    item.title = "snare.wav";
    item.percent = 70;
    return item;
}

/** The text laid out as the view lays it out (its lines, its squeeze): whole, with no
    ellipsis, and inside its box. */
bool fitsItsBox (const StudioLabel& label)
{
    const auto box = label.box.toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (label.font.value_or (uiFont (label.fontHeight, label.bold)), label.text, box.getX(), box.getY(), box.getWidth(),
                          box.getHeight(), juce::Justification::centredLeft, label.lines, label.minimumScale);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            drawn << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    const auto drawnBox = glyphs.getBoundingBox (0, -1, false);
    // The framework counts a no-break space (a Japanese count before its counter word) among the blanks.
    const auto blanks = juce::String (" \n\t") + juce::String::charToString ((juce::juce_wchar) 0xa0);
    return drawn == label.text.removeCharacters (blanks) && drawnBox.getX() >= box.getX() - 0.5f
           && drawnBox.getRight() <= box.getRight() + 0.5f;
}

/** Each label fits its box; returns the labels' texts for the translation checks. */
juce::StringArray expectFit (const juce::String& code, const juce::String& part, const std::vector<StudioLabel>& labels)
{
    juce::StringArray texts;
    for (const auto& label : labels)
    {
        texts.add (label.text);
        EXPECT_TRUE (fitsItsBox (label)) << code << " " << part << " \"" << label.text << "\" in " << label.box.toString()
                                         << ", " << label.font.value_or (uiFont (label.fontHeight, label.bold)).getStringWidthFloat (label.text)
                                         << " px on one line";
    }
    return texts;
}
} // namespace

TEST (WindowLanguagesStudio, TheStudioShowsTheFilesTextsAndTheyFitAtTheSmallestWindow)
{
    LanguageViews framework;
    for (const auto& code : languages)
    {
        SCOPED_TRACE (code);
        const auto file = translationsOf (code);
        ASSERT_FALSE (file.empty()) << code << ": no translation file";
        framework.use (code);
        const auto expected = [&] (const juce::String& key)
        {
            const auto found = file.find (key);
            return found == file.end() ? juce::String ("(no key) " + key) : found->second;
        };
        const auto expectAll = [&] (const juce::StringArray& shown, const juce::StringArray& keys, const juce::String& part)
        {
            juce::StringArray wanted;
            for (const auto& key : keys)
                wanted.add (expected (key).replace ("COUNT", "2"));
            EXPECT_EQ (shown.joinIntoString (" | "), wanted.joinIntoString (" | ")) << part;
        };

        FilterStudioView view;
        fill (view);

        // The toolbar and the search band.
        expectAll (expectFit (code, "toolbar", view.fixedLabels()),
                   {"Sort", "Group same notes", "Search:", "in names, artist, genre and comment"}, "toolbar");
        expectAll (view.sortEntries(), {"Most used", "Name", "Shortest first", "Longest first", "Newest first", "Oldest first"},
                   "sort");
        EXPECT_EQ (view.sidebarButton().getTitle(), expected ("Hide filters"));
        // The search help, a text of many lines with quotes, and the placeholder of a similar search.
        EXPECT_EQ (view.searchField().helpButton().getTooltip(),
                   expected ("Search names, artist, genre and comment\nbass sub  -  either word\n+bass +sunset  -  both "
                             "words must appear\nbass AND sunset  -  the same\n\"kick loop\"  -  these words in this "
                             "order\nkick -808  -  kick, but not 808\nAll words must fit the same clip in the same "
                             "project.\nWords may be incomplete: ware finds \"Warehouse\".\nKeys are not searched here: "
                             "use the Key filter on the left."));
        EXPECT_EQ (view.searchField().textEditor().getTextToShowWhenEmpty(),
                   expected ("Search clips and samples in all projects"));
        // Each sort name fits the sort button as the button measures itself.
        auto& sort = view.sortChoice();
        for (int i = 0; i < sort.getItems().size(); ++i)
        {
            sort.setSelectedIndex (i);
            EXPECT_LE (sort.getIdealWidth(), sort.getWidth()) << "sort \"" << sort.getButtonText() << "\"";
        }

        // The filter panel: heading, clear, the three modes and the section titles of the
        // pattern mode, each unset section saying "Any".
        auto& panel = view.filterPanel();
        ASSERT_GT (panel.getWidth(), 0);
        auto panelTexts = expectFit (code, "panel", panel.fixedLabels());
        panelTexts.removeString (expected ("Any"));
        const auto typeCount = expected ("COUNT selected").replace ("COUNT", "1");
        EXPECT_TRUE (panelTexts.contains (typeCount)) << typeCount;
        panelTexts.removeString (typeCount);
        juce::StringArray panelKeys{"Clear", "MIDI", "Audio", "Both", "Type", "Length", "Pitch", "Tempo", "Fits key", "DAW",
                                    "Only in 2+ projects", "Hide unnamed clips"};
        ASSERT_EQ (panelTexts.size(), panelKeys.size() + 1) << panelTexts.joinIntoString (" | ");
        EXPECT_EQ (panelTexts[0], expected ("Filters").toUpperCase());
        panelTexts.remove (0);
        expectAll (panelTexts, panelKeys, "panel");

        // The type section's family headings, drawn in capitals.
        std::vector<StudioLabel> headings;
        for (const auto& heading : panel.typeChips().headings())
            headings.push_back ({heading.text.toUpperCase(), heading.bounds, 10.0f, false});
        const auto shownHeadings = expectFit (code, "type headings", headings);
        juce::StringArray wantedHeadings;
        for (const auto* key : {"Instrument", "Role", "Contains", "One-shot / Loop"})
            wantedHeadings.add (expected (key).toUpperCase());
        EXPECT_EQ (shownHeadings, wantedHeadings);

        // The plugin section's header and its role buttons.
        auto& plugins = panel.pluginSection();
        expectAll (expectFit (code, "plugins", plugins.fixedLabels()),
                   {"Plugins", "Any", "All", "Instr.", "Effects", "Missing"}, "plugins");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (plugins.roleButton (i).getTooltip(),
                       expected (juce::StringArray{"Projects with any plugin.", "Only plugins used as instruments.",
                                                   "Only plugins used as audio effects.",
                                                   "Only plugins not installed on this computer in any format. A plugin "
                                                   "installed in another format, for example VST3 instead of AU, does "
                                                   "not count as missing."}[i]));

        // The dock: the fact labels, the two list headings and the grid button.
        auto& dock = view.dock();
        ASSERT_TRUE (dock.isVisible());
        expectAll (expectFit (code, "dock", dock.fixedLabels()),
                   {"Length", "Notes", "Key", "Tempo", "Instrument", "Role", "Contains", "Used in COUNT projects",
                    "Similar clips"},
                   "dock");
        EXPECT_TRUE (dock.projectsHeadingText().contains ("2")) << dock.projectsHeadingText();
        EXPECT_EQ (dock.gridButton().getButtonText(), expected ("Show in grid"));
        EXPECT_LE (dock.gridButton().getIdealWidth(), dock.gridButton().getWidth()) << dock.gridButton().getButtonText();

        // A file's dock names its form and similar samples instead of notes and clips.
        StudioDetails sample;
        sample.id = -4;
        sample.isFile = true;
        sample.title = "kick.wav";
        sample.typesShown = true;
        sample.shotShown = true;
        sample.projects.resize (2);
        view.setDockContent (sample);
        view.dock().setSimilarItems ({similarSample()}, false, {});
        expectAll (expectFit (code, "file dock", dock.fixedLabels()),
                   {"Length", "Key", "Tempo", "Instrument", "Role", "Contains", "Form", "Used in COUNT projects",
                    "Similar samples"},
                   "file dock");
        EXPECT_LE (dock.gridButton().getIdealWidth(), dock.gridButton().getWidth()) << dock.gridButton().getButtonText();

        // A clip of one project takes the singular heading.
        StudioDetails single;
        single.id = 3;
        single.title = "Lead";
        single.projects.resize (1);
        view.setDockContent (single);
        EXPECT_EQ (dock.projectsHeadingText(), expected ("Used in 1 project"));

        // The empty grid's text in each mode and before any project is read, and the other
        // state of the sidebar button.
        FilterStudioView empty;
        empty.setBounds (view.getBounds());
        EXPECT_EQ (empty.emptyText(), expected ("No projects have been read yet."));
        empty.setLibraryEmpty (false);
        const std::pair<int, const char*> emptyTexts[] = {{0, "No patterns match your filters."},
                                                          {1, "No files match your filters."},
                                                          {2, "No patterns or files match your filters."}};
        for (const auto& [mode, key] : emptyTexts)
        {
            empty.setMode (mode);
            EXPECT_EQ (empty.emptyText(), expected (key)) << "mode " << mode;
        }
        empty.setFiltersShown (false);
        EXPECT_EQ (empty.sidebarButton().getTitle(), expected ("Show filters"));
    }
}
TEST (WindowLanguagesStudio, TheSimilarSearchSaysHowFarItIsInEachLanguage)
{
    LanguageViews framework;
    const juce::String nbsp = juce::String::charToString (0x00a0);
    const struct
    {
        const char* code;
        std::size_t done, total;
        bool samples;
        juce::String shown;
    } cases[] = {
        {"en", 1200, 3400, false, "1,200 of 3,400 clips"},
        {"de", 1200, 3400, false, "1.200 von 3.400 Clips"},
        {"es", 1200, 3400, false, "1200 de 3400 clips"},
        {"fr", 1200, 3400, false, "1" + nbsp + "200 sur 3" + nbsp + "400 clips"},
        {"it", 12, 40, true, "12 di 40 campioni"},
        {"nl", 12, 40, true, "12 van 40 samples"},
        {"ja", 1200, 3400, false, juce::String::fromUTF8 ("クリップ 3,400\u00a0件中 1,200\u00a0件")},
        {"pl", 0, 1, false, juce::String::fromUTF8 ("0 z 1 klipu")},
        {"pl", 2, 3, false, juce::String::fromUTF8 ("2 z 3 klipów")},
        {"pl", 5, 22, true, juce::String::fromUTF8 ("5 z 22 sampli")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String ((int) c.done) + "/" + juce::String ((int) c.total));
        framework.use (c.code);
        StudioDock dock;
        dock.setSize (320, 700);
        StudioDetails item;
        item.id = 5;
        item.title = "Bassline";
        item.isFile = c.samples;
        dock.showItem (item);
        dock.setSimilarItems ({}, true, {});
        dock.setSimilarProgress (c.done, c.total);
        EXPECT_EQ (dock.similarProgressText(), c.shown);
    }
}
} // namespace sarnik::test

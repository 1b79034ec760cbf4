// The drawn parts of the export panel without drawing: the tile grid, the
// feature band's lines, the project list's columns and rows, the stations'
// elapsed times and animation, the instrument card's texts and the report
// view's outcome.

#include "UI/Views/Export/ExportCards.h"
#include "UI/Views/Export/ExportInstrumentCard.h"
#include "UI/Views/Export/ExportProjectList.h"
#include "UI/Views/Export/ExportReportView.h"
#include "UI/Views/Export/ExportStations.h"

#include "Support/Pixels.h"
#include "Support/TestSupport.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Stations before the active one get state 2, the active one 1 and the later ones 0, so 2 gives 2,
// 2, 1, 0, 0. An index outside 0 to 4 leaves no station active.
ExportStationArray stationsAt (int active)
{
    ExportStationArray stations;
    for (int i = 0; i < 5; ++i)
        stations[(size_t) i].state = i < active ? 2 : (i == active ? 1 : 0);
    return stations;
}

// Rectangles that merely share an edge have an intersection without width or height and do not
// count as overlapping, so components laid out flush against one another pass.
bool overlap (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto both = a.getIntersection (b);
    return both.getWidth() > 0 && both.getHeight() > 0;
}
} // namespace

TEST (ExportFormatTiles, TileGridAndDivider)
{
    ExportFormatTiles tiles;
    tiles.setSize (916, 81);
    // Indexed by tile id, not by place: id 0 stands at the far right, while ids 1 to 5 run from
    // the left in steps of 152, which is a width of 150 plus a gap of 2. Id 5 ends at 758, the
    // divider at 762 has 4 px on both sides, and id 0 ends at 766 + 150 = 916, the full width.
    const int xs[] = { 766, 0, 152, 304, 456, 608 };
    for (int id = 0; id < 6; ++id)
    {
        const auto box = tiles.tileBounds (id);
        EXPECT_EQ (box.getX(), xs[id]) << id;
        EXPECT_EQ (box.getY(), 27) << id;
        EXPECT_EQ (box.getWidth(), 150) << id;
        EXPECT_EQ (box.getHeight(), 54) << id;
    }
    EXPECT_EQ (tiles.dividerX(), 762);
    // An id past the last tile is answered with an empty rectangle.
    EXPECT_TRUE (tiles.tileBounds (6).isEmpty());

    std::vector<int> chosen;
    tiles.onTileChosen = [&chosen] (int id) { chosen.push_back (id); };
    tiles.setTileEnabled (3, false, "Logic Pro runs on macOS only");
    // A disabled tile and an id without a tile must neither call back nor change the selection, so
    // of these three calls the last alone leaves a trace.
    tiles.selectTile (3);
    tiles.selectTile (9);
    tiles.selectTile (2);
    EXPECT_EQ (chosen, std::vector<int> { 2 });
    EXPECT_EQ (tiles.selectedTile(), 2);
}

TEST (ExportFeatureBand, LinesPerLevelAndWrapping)
{
    ExportFeatureBand band;
    // Taken from the font and rounded up, so the expected heights follow the font in use instead
    // of a fixed pixel count.
    const int lh = (int) std::ceil (uiFont (12.0f, false).getHeight());
    const int start = ExportFeatureBand::labelColumnWidth() + 24;

    band.setFeatures ({ { 0, "Tracks", {} }, { 2, "Mixer settings", {} } });
    auto layout = band.layoutFeatures (600);
    // No item of level 1: no empty "PARTLY" line, and "NOT INCLUDED" follows "COMPLETE" directly.
    EXPECT_EQ (layout.levels[1].getHeight(), 0);
    EXPECT_EQ (layout.levels[2].getY(), layout.levels[0].getBottom() + 2);
    // Two levels are shown, each taking a line and 2 px, with 6 and 4 px around them. With a line
    // height of 15 that would be 6 + 2 * 17 + 4 = 44, and a preferred height of 64.
    EXPECT_EQ (layout.total, 6 + 2 * (lh + 2) + 4);
    EXPECT_EQ (band.preferredHeight (600), layout.total + 20);
    EXPECT_EQ (layout.items[0].getX(), start);
    // Nor is its yellow label drawn.
    band.setSize (600, band.preferredHeight (600));
    // Takes a new snapshot at each call, so it sees the features set last. The tolerance of 40
    // lets the blended edge pixels of the text count too.
    const auto yellowPixels = [&band]
    {
        const auto picture = band.createComponentSnapshot (band.getLocalBounds(), true, 1.0f);
        return pixels::countNear (picture, 0xffecd23c, picture.getBounds(), 40);
    };
    EXPECT_EQ (yellowPixels(), 0);
    band.setFeatures ({ { 0, "Tracks", {} }, { 1, "Markers", {} } });
    // The counter-check: with a level 1 item the same count finds yellow, so the zero above comes
    // from the missing label and not from a colour that is never drawn.
    EXPECT_GT (yellowPixels(), 0);
    band.setFeatures ({ { 0, "Tracks", {} }, { 2, "Mixer settings", {} } });

    // Twelve short items cannot share one line at a width of 400, so level 0 has to wrap. The long
    // text goes to level 1, where it is alone and its height can be checked separately.
    std::vector<ExportFeature> many;
    for (int i = 0; i < 12; ++i)
        many.push_back ({ 0, "Feature number " + juce::String (i), {} });
    many.push_back ({ 1, juce::String::repeatedString ("Wide", 80), {} });
    band.setFeatures (many);
    layout = band.layoutFeatures (400);
    EXPECT_GT (layout.levels[0].getHeight(), lh);
    // Items have to end 12 px before the right edge, here at 388. One at the start of a line gets
    // 10000 px of slack, because wrapping could not give it more room.
    for (size_t i = 0; i + 1 < 12; ++i)
        EXPECT_LE (layout.items[i].getRight(), 400 - 12 + (layout.items[i].getX() == start ? 10000 : 0)) << i;
    // Wider than the whole line: it starts at the line's beginning and stays one line.
    EXPECT_EQ (layout.items[12].getX(), start);
    EXPECT_EQ (layout.levels[1].getHeight(), lh);
}

TEST (ExportOptionCard, RadioTopByHeight)
{
    EXPECT_FLOAT_EQ (ExportOptionCard::radioTop (30), 9.0f);
    // 28 px more height move the radio down by just 2 px; centring it would have moved it by 14.
    EXPECT_FLOAT_EQ (ExportOptionCard::radioTop (58), 11.0f);
    StepNumber step;
    step.setSize (24, 24);
    // The circle is inset by half a pixel on all sides: 24 - 2 * 0.5 = 23.
    EXPECT_EQ (step.circleBox(), juce::Rectangle<float> (0.5f, 0.5f, 23.0f, 23.0f));
}

TEST (ExportProjectList, ColumnsRowsAndTheRunningRow)
{
    // In these cases the result column is a third of the width, and the name gets what remains
    // after it, the 70 px for the time and another 42 px: 600 - 200 - 70 - 42 = 288. At a width of
    // 90 this goes below zero (90 - 30 - 70 - 42 = -52), so callers must expect a negative name
    // width.
    struct Case
    {
        int width, name, result;
    } cases[] = { { 600, 288, 200 }, { 300, 88, 100 }, { 90, -52, 30 } };
    for (const auto& c : cases)
    {
        const auto columns = ExportProjectList::columnWidths (c.width);
        EXPECT_EQ (columns.name, c.name) << c.width;
        EXPECT_EQ (columns.result, c.result) << c.width;
        EXPECT_EQ (columns.time, 70);
    }

    ExportProjectList list;
    list.setSize (600, 200);
    list.setVisible (true);
    // Without projects there is no running row. Both queries then answer -1, which callers must
    // not take for a row or a position.
    list.setProjects ({});
    EXPECT_FALSE (list.stations().isVisible());
    EXPECT_EQ (list.runningRow(), -1);
    EXPECT_EQ (list.stationsTop(), -1);

    // Two rows are in state 1. The first counts as the running one and carries the station strip,
    // but both get the taller height.
    std::vector<ExportProjectRow> rows (6);
    rows[1].state = 1;
    rows[3].state = 1;
    rows[1].stations = stationsAt (2);
    rows[1].currentStation = 2;
    list.setProjects (rows);
    EXPECT_EQ (list.runningRow(), 1);
    EXPECT_EQ (list.rowHeight (1), 58);
    EXPECT_EQ (list.rowHeight (3), 58);
    EXPECT_EQ (list.rowHeight (0), 32);
    // An index past the six rows has height 0.
    EXPECT_EQ (list.rowHeight (9), 0);
    EXPECT_EQ (list.rowTop (4), 32 + 58 + 32 + 58);
    // The strip starts 32 px below the top of its row: row 0 takes 32 and the upper part of row 1
    // another 32.
    EXPECT_EQ (list.stationsTop(), 64);
    EXPECT_TRUE (list.stations().isVisible());
    EXPECT_EQ (list.stations().currentIndex(), 2);

    // A running row far below the view is scrolled in just far enough.
    std::vector<ExportProjectRow> long_ (12);
    long_[10].state = 1;
    list.setProjects (long_);
    const int top = list.rowTop (10);
    // The ten rows above take 10 * 32 = 320, so the running row ends at 378, and that edge is
    // aligned with the bottom of the view.
    EXPECT_EQ (list.viewport().getViewPositionY(), top + 58 - list.viewport().getViewHeight());
    EXPECT_TRUE (list.isRunningRowVisible());
    // Setting the same rows again must not move the view, or the list would jump at each refresh.
    const int before = list.viewport().getViewPositionY();
    list.setProjects (long_);
    EXPECT_EQ (list.viewport().getViewPositionY(), before);
}

TEST (ExportStations, ElapsedTimesFollowTheCurrentStation)
{
    ExportStations strip (ExportStations::full);
    juce::uint32 now = 1000;
    // The strip reads its time from this replaceable clock, so the steps below set the time
    // themselves and the test neither waits nor depends on the machine's speed.
    strip.clock = [&now] { return now; };
    // The five texts are joined by "|", so four bars appear even when all are empty. Station 1
    // runs from 1000 to 3340, which gives 2.3 s, and station 2 until 4000, which gives 0.7 s.
    // Station 3 is jumped over and stays empty. Going back to station 0 clears all times, and its
    // own 1500 ms show once station 3 follows.
    struct Step
    {
        int index;
        juce::uint32 at;
        const char* elapsed;
    } steps[] = {
        { 1, 1000, "||||" },
        { 2, 3340, "|2.3 s|||" },
        { 4, 4000, "|2.3 s|0.7 s||" },
        { 0, 5000, "||||" },
        { 3, 6500, "1.5 s||||" },
    };
    // The steps share one strip and build on one another, so their order matters: a time is the
    // span since the previous change of station.
    for (const auto& step : steps)
    {
        now = step.at;
        strip.setStations (stationsAt (step.index), step.index);
        juce::StringArray texts;
        for (const auto& text : strip.elapsedTexts())
            texts.add (text);
        EXPECT_EQ (texts.joinIntoString ("|"), juce::String (step.elapsed)) << step.index << " at " << (int) step.at;
    }
    // A done station without a right text of its own shows its elapsed time.
    EXPECT_EQ (strip.shownStations()[0].rightText, "1.5 s");
    // Station 1 counts as done as well, but the last step jumped over it, so there is no time to
    // show.
    EXPECT_TRUE (strip.shownStations()[1].rightText.isEmpty());
}

TEST (ExportStations, ProgressIsClampedAndNothingAnimatesOutOfRange)
{
    ExportStations strip (ExportStations::full);
    auto stations = stationsAt (1);
    stations[1].progress = 1.7;
    stations[2].progress = -0.2;
    // NaN compares false with everything, so limiting by comparisons alone would let it through.
    // It has to come out as 0.
    stations[3].progress = std::nan ("");
    strip.setStations (stations, 1);
    EXPECT_DOUBLE_EQ (strip.shownStations()[1].progress, 1.0);
    EXPECT_DOUBLE_EQ (strip.shownStations()[2].progress, 0.0);
    EXPECT_DOUBLE_EQ (strip.shownStations()[3].progress, 0.0);
    // The nearest indexes outside the five stations, one on either side.
    for (const int index : { 5, -1 })
    {
        strip.setStations (stationsAt (1), index);
        EXPECT_FALSE (strip.isAnimating()) << index;
    }
    // Not on screen: no animation even for an active station.
    strip.setStations (stationsAt (1), 1);
    EXPECT_FALSE (strip.isAnimating());
}

TEST (ExportInstrumentCard, TitlesInOrderOfPrecedence)
{
    // One card goes through all the steps, so each expectation also depends on the calls before
    // it.
    ExportInstrumentCard card;
    card.setSize (500, 56);
    EXPECT_EQ (card.titleText(), "3x Osc (default)");
    EXPECT_TRUE (card.presetText().isEmpty());
    card.setDefaultSynthAvailable (false);
    EXPECT_EQ (card.titleText(), "No instrument (default)");
    card.setChoice ("vst3:surge", "Surge XT.vst3", "Surge", false);
    // The title is the second argument without its ".vst3" ending, not the shorter third one.
    EXPECT_EQ (card.titleText(), "Surge XT");
    EXPECT_EQ (card.titleColour(), juce::Colour (0xffe6e8ea));
    card.setChoice ("vst3:surge", "Surge XT.vst3", "Surge", true);
    EXPECT_EQ (card.titleText(), "Surge XT not found");
    EXPECT_EQ (card.titleColour(), juce::Colour (0xffecd23c));
    // The missing instrument is still chosen here, so this shows that reading settings takes
    // precedence over "not found".
    card.setFlags (true, true);
    EXPECT_EQ (card.titleText(), "Reading settings");
    card.setShowPreset (true);
    EXPECT_EQ (card.presetText(), "Preset: Default preset");
    card.setPresetSource ("Lead.fxp");
    EXPECT_EQ (card.presetText(), "Preset: Lead.fxp");

    card.setInstruments ({ {}, {} });
    // One count for two instruments does not fit and is ignored as a whole, so even the first
    // stays at -1. The two counts below match the list and are taken.
    card.setCounts ({ 4 });
    EXPECT_EQ (card.instruments()[0].projectCount, -1);
    card.setCounts ({ 4, 5 });
    EXPECT_EQ (card.instruments()[1].projectCount, 5);
    EXPECT_EQ (card.textBounds().getX(), 10 + 112 + 12);
}

TEST (ExportReportView, OutcomeTitlesSubtitlesAndButtons)
{
    test::TempFolder folder;
    const auto reportFile = folder.file ("Export report.txt");
    // An assertion that ends the test, since the cases below need a report file that really
    // exists.
    ASSERT_TRUE (reportFile.replaceWithText ("Line one\n"));
    struct Case
    {
        const char* what;
        // Sets just the fields that matter to a case; the others keep the summary's defaults.
        std::function<void (ExportReportSummary&)> fill;
        const char* title;
        const char* subtitle;
        bool subtitleShown, textShown, copyShown, pageEnabled, listShown;
    };
    const auto path = reportFile.getFullPathName();
    const auto dir = folder.folder.getFullPathName();
    // The open buttons follow the report file: cases without a path have them off. A count goes in
    // front of the subtitle unless the text already starts with it, so "12 of them" stays as it
    // is. A failed export drops its subtitle text, though the subtitle is still shown.
    const Case cases[] = {
        { "one project", [&] (auto& s) { s.lead = "My Song"; s.subtitle = "My Song as Ableton Live"; s.reportFile = path; },
          "Export finished", "My Song as Ableton Live", false, true, true, true, false },
        { "twelve projects", [&] (auto& s) { s.subtitle = "Ableton Live"; s.projectCount = 12; s.reportFile = path; },
          "Export finished", "12 projects as Ableton Live", true, true, true, true, false },
        { "counted already", [&] (auto& s) { s.subtitle = "12 of them"; s.projectCount = 12; },
          "Export finished", "12 of them", true, false, false, false, false },
        { "failed", [&] (auto& s) { s.failed = true; s.subtitle = "x"; s.errorText = "Broken"; s.reportFile = path; },
          "Export failed", "", true, true, true, true, false },
        { "failed without a report", [&] (auto& s) { s.failed = true; s.subtitle = "x"; s.errorText = "Broken"; },
          "Export failed", "", true, false, false, false, false },
        { "stopped without rows", [&] (auto& s) { s.stopped = true; s.reportFile = path; },
          "Export stopped", "", true, false, false, true, false },
        { "batch", [&] (auto& s)
          {
              s.subtitle = "REAPER";
              s.projectCount = 2;
              s.reportFile = path;
              // Project rows bring up the list in place of the report text, while the copy button
              // stays.
              s.projects.resize (2);
              s.withGapsCount = 2;
          },
          "Export finished", "2 projects as REAPER", true, false, true, true, true },
    };
    // One view takes all cases in turn, so setReport also has to undo whatever the case before it
    // showed or hid.
    ExportReportView view;
    view.setSize (900, 440);
    for (const auto& c : cases)
    {
        ExportReportSummary summary;
        // Set before the case is filled in. The folder exists, which is why the folder button is
        // enabled in every case.
        summary.outputFolder = dir;
        c.fill (summary);
        view.setReport (std::move (summary));
        EXPECT_EQ (view.titleText(), juce::String (c.title)) << c.what;
        EXPECT_EQ (view.subtitleText(), juce::String (c.subtitle)) << c.what;
        EXPECT_EQ (view.isSubtitleShown(), c.subtitleShown) << c.what;
        EXPECT_EQ (view.reportBox().isVisible(), c.textShown) << c.what;
        EXPECT_EQ (view.copyButton().isVisible(), c.copyShown) << c.what;
        // The open buttons are offered exactly when they can open a report.
        for (auto* button : { &view.openPageButton(), &view.openTextButton() })
        {
            EXPECT_EQ (button->isEnabled(), c.pageEnabled) << c.what;
            EXPECT_EQ (button->isVisible(), c.pageEnabled) << c.what;
        }
        EXPECT_EQ (view.projectList().isVisible(), c.listShown) << c.what;
        EXPECT_TRUE (view.folderButton().isEnabled()) << c.what;
        EXPECT_EQ (view.folderButton().getButtonText(), "Show in folder");

        // Only visible children are compared, because hidden ones may keep old bounds that lie
        // under others. Starting j at i + 1 checks each pair once and no component against itself.
        std::vector<juce::Component*> shown;
        for (auto* child : view.getChildren())
            if (child->isVisible())
                shown.push_back (child);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (overlap (shown[i]->getBounds(), shown[j]->getBounds()))
                    << c.what << ": " << shown[i]->getBounds().toString() << " / " << shown[j]->getBounds().toString();
    }

    juce::File opened;
    view.onOpenWebPage = [&opened] (const juce::File& file) { opened = file; };
    ExportReportSummary summary;
    summary.reportFile = path;
    view.setReport (summary);
    // Trimmed because the file's text ends with a line break.
    EXPECT_EQ (view.reportBox().getText().trim(), juce::String ("Line one"));
    // The handlers are called directly, so their effects can be checked on the next lines without
    // a message loop.
    view.openPageButton().onClick();
    view.copyButton().onClick();
    EXPECT_EQ (opened, reportFile);
    EXPECT_TRUE (view.isCopied());
    EXPECT_EQ (view.lastCopiedText().trim(), juce::String ("Line one"));

    // This folder was never created, and a path that does not exist must turn the folder button
    // off.
    summary.outputFolder = folder.file ("gone").getFullPathName();
    view.setReport (summary);
    EXPECT_FALSE (view.folderButton().isEnabled());
    EXPECT_EQ (ExportReportView::countBoxWidth (10), 0);
}
} // namespace sarnik

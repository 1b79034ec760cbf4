// The project table: the current row kept by its key across reloads, the quiet
// selections, the column state restored with the newer columns placed, the
// empty text, the row background, and the master cell's preview picture with
// its seeks.

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectTable.h"
#include "Support/Pixels.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
// Each key becomes one row in the given order, with a name made from it; every other field keeps
// the default of ProjectRow, so a test that needs more sets it on the returned rows.
std::vector<ProjectRow> rowsOf (std::initializer_list<const char*> keys)
{
    std::vector<ProjectRow> rows;
    for (const auto* key : keys)
    {
        ProjectRow r;
        r.key = key;
        r.name = juce::String ("Song ") + key;
        rows.push_back (r);
    }
    return rows;
}
} // namespace

TEST (ProjectTable, TheCurrentRowIsKeptByItsKeyAndReloadsFireNothing)
{
    ProjectTable table;
    table.setSize (800, 400);
    juce::StringArray events;
    // An empty key is recorded as "-", so an event for a cleared selection would stand out in the
    // list.
    table.onSelectionChanged = [&] (const juce::String& key) { events.add (key.isEmpty() ? "-" : key); };
    table.setProjects (rowsOf ({"a", "b", "c"}));
    table.selectRow (1);
    EXPECT_EQ (events, (juce::StringArray{"b"}));
    // The reload drops a, moves c from index 2 to 0 and leaves b at index 1; the event count must
    // stay at the one from selectRow.
    table.setProjects (rowsOf ({"c", "b"}));
    EXPECT_EQ (table.getSelectedRowIndex(), 1);
    EXPECT_EQ (events.size(), 1) << "a reload with the row still there fires nothing";
    // No row carries b now, so the current key has to be held apart from the rows.
    table.setProjects (rowsOf ({"x"}));
    EXPECT_EQ (table.getCurrentKey(), "b") << "the key survives a reload without it";
    EXPECT_EQ (events.size(), 1);

    table.setProjects (rowsOf ({"a", "b"}));
    // Forgets what came before, so the checks below count only the events of the calls that
    // follow.
    events.clear();
    // Unlike a reload, which keeps a key it cannot find, asking for an unknown key drops the kept
    // one, and the current key becomes empty.
    table.selectAndShowProject ("nope");
    EXPECT_TRUE (events.isEmpty()) << "a key no row has clears the selection quietly";
    EXPECT_EQ (table.getCurrentKey(), "");
    table.selectProject ("a");
    EXPECT_EQ (events, (juce::StringArray{"a"}));
    table.selectAll();
    EXPECT_EQ (table.getSelectedKeys(), (std::vector<juce::String>{"a", "b"}));
    // The header takes 30 and each row 32, so five rows end at 190, well inside the table's height
    // of 400.
    EXPECT_EQ (table.rowsArea (5), juce::Rectangle<int> (0, 0, 800, 30 + 5 * 32));
    // Fifty rows would need 30 + 50 * 32 = 1630, so the area is capped at the table's own height.
    EXPECT_EQ (table.rowsArea (50).getHeight(), 400);
}

TEST (ProjectTable, AStoredColumnStateGetsTheNewerColumnsPlaced)
{
    ProjectTable table;
    // The stored widths add up to 1090, which leaves 310 of the 1400 for the three columns the
    // state lacks.
    table.setSize (1400, 400);
    auto& header = table.header();
    // A state of an older version without the plugins, samples and MIDI columns.
    const juce::String old = "<TABLELAYOUT sortedCol=\"4\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"150\"/>"
                             "<COLUMN id=\"2\" visible=\"1\" width=\"300\"/><COLUMN id=\"3\" visible=\"1\" width=\"80\"/>"
                             "<COLUMN id=\"4\" visible=\"1\" width=\"60\"/><COLUMN id=\"5\" visible=\"1\" width=\"50\"/>"
                             "<COLUMN id=\"6\" visible=\"1\" width=\"110\"/><COLUMN id=\"7\" visible=\"1\" width=\"110\"/>"
                             "<COLUMN id=\"8\" visible=\"1\" width=\"70\"/><COLUMN id=\"9\" visible=\"1\" width=\"160\"/>"
                             "</TABLELAYOUT>";
    // The state knows only the ids 1 to 9. The checks below want 10 right after 7, 11 right after
    // 2 and 12 right after 11; the second argument of getIndexOfColumnId makes the index count
    // visible columns only, so a hidden column would fail them.
    table.restoreColumnState (old);
    EXPECT_EQ (header.getIndexOfColumnId (10, true), header.getIndexOfColumnId (7, true) + 1);
    EXPECT_EQ (header.getIndexOfColumnId (11, true), header.getIndexOfColumnId (2, true) + 1);
    EXPECT_EQ (header.getIndexOfColumnId (12, true), header.getIndexOfColumnId (11, true) + 1);
    // Column and direction both come from the stored attributes, sortedCol 4 and sortForwards 0;
    // placing the added columns must not disturb them.
    EXPECT_EQ (table.getSortColumnId(), 4);
    EXPECT_FALSE (table.isSortForwards());
    EXPECT_EQ (header.getColumnWidth (2), 300);

    // The same state, but sorted by column 1. Such a state can't be taken as it stands, so the
    // sorting moves to column 2.
    const juce::String master = old.replace ("sortedCol=\"4\"", "sortedCol=\"1\"");
    table.restoreColumnState (master);
    EXPECT_EQ (table.getSortColumnId(), 2) << "the master column does not sort";
}

TEST (ProjectTable, WithoutRowsOnlyTheHeaderAndTheTextShow)
{
    ProjectTable table;
    table.setSize (600, 300);
    EXPECT_EQ (table.emptyText(), "No projects in this folder yet.");
    // Without rows the list box shrinks to its header of 30, which leaves the other 270 of the
    // height to the empty text; the first row gives it the full 300 back.
    EXPECT_EQ (table.listBox().getHeight(), 30);
    table.setProjects (rowsOf ({"a"}));
    EXPECT_EQ (table.listBox().getHeight(), 300);
    // Returning false tells JUCE that the key was not used, so the list box does not swallow the
    // arrow key and other handlers can still get it.
    EXPECT_FALSE (table.listBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}

TEST (ProjectCells, RowsAndCellsPaintTheirColours)
{
    juce::Image image (juce::Image::ARGB, 200, 32, true);
    {
        // The block ends the Graphics object, and with it the drawing, before the pixels are read.
        juce::Graphics g (image);
        drawRowBackground (g, 200, 32, true);
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xff2a1f10u);
    EXPECT_EQ (image.getPixelAt (10, 31).getARGB(), 0xff212429u) << "the line at the bottom";
    // The image is one pixel high although the row has height 0, because a juce::Image needs a
    // positive size. It starts transparent, so an alpha of 0 proves that nothing was painted.
    juce::Image none (juce::Image::ARGB, 10, 1, true);
    {
        juce::Graphics g (none);
        drawRowBackground (g, 10, 0, true);
    }
    EXPECT_EQ (none.getPixelAt (5, 0).getAlpha(), 0) << "a row of height 0 draws nothing";

    // In a cell 150 wide the wave area starts at 36 and is 108 wide, so 42 go to its two sides; a
    // cell of 42 has nothing left for it.
    EXPECT_EQ (masterWaveArea ({0, 0, 42, 32}).getWidth(), 0) << "narrow master cells have no wave area";
    EXPECT_EQ (masterButtonArea ({0, 0, 20, 32}).getWidth(), 20);
    // The fraction runs from the first pixel to the last, so it divides by the width less one: (60
    // - 10) / (101 - 1) = 0.5.
    EXPECT_DOUBLE_EQ (fractionAcross ({10, 0, 101, 10}, 60), 0.5);
    // A width of 1 would make that divisor 0; the result is then 0.0.
    EXPECT_DOUBLE_EQ (fractionAcross ({10, 0, 1, 10}, 60), 0.0);
}

TEST (ProjectCells, NamesThatDifferOnlyAtTheirEndStayApartInANarrowCell)
{
    const auto drawn = [] (const juce::String& name, int olderVersions)
    {
        ProjectRow row;
        row.name = name;
        row.available = true;
        row.olderVersions = olderVersions;
        juce::Image image (juce::Image::ARGB, 180, 32, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff17191c));
        drawNameCell (g, {0, 0, 180, 32}, row);
        return image;
    };
    // Counts the differing pixels. The size of the first image bounds both loops, so the two must
    // be equally large, as the 180 by 32 images from drawn are.
    const auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        int pixels = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                pixels += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return pixels;
    };
    // The two names differ in their last letter only. Cut at the end, both would show the same
    // beginning and the images would be equal.
    const juce::String stem = "Projekt Studioaufnahme Sommer 2019 Endmischung Fassung ";
    for (const int versions : {0, 2})
        EXPECT_GT (differ (drawn (stem + "A", versions), drawn (stem + "F", versions)), 10)
            << "the end of the name shows, " << versions << " older versions";
    EXPECT_EQ (elideMiddle (stem + "A", uiFont (12.0f, true), 120).getLastCharacter(), 'A');
}

TEST (ProjectTable, AVersionOrProgramCutToItsColumnShowsWholeOnHover)
{
    ProjectTable table;
    table.setSize (800, 400);
    auto rows = rowsOf ({"short", "long"});
    rows[0].versionText = "12";
    rows[0].applicationText = "Live";
    rows[1].versionText = "file format 54 with a long tail that no column holds";
    rows[1].applicationText = "An application name that no column holds";
    table.setProjects (rows);
    // Each case names a column, then the tip expected for row 0, whose text fits and gives an
    // empty tip, and for row 1, whose tip is the full text.
    const struct
    {
        int column;
        juce::String shortTip, longTip;
    } cases[] = {
        {projectColumns::version, "", rows[1].versionText},
        {projectColumns::daw, "", rows[1].applicationText},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (table.cellTooltip (0, c.column), c.shortTip) << c.column << ": a text that fits says nothing more";
        EXPECT_EQ (table.cellTooltip (1, c.column), c.longTip) << c.column;
    }
}

TEST (ProjectCells, AVaryingTempoTooWideForItsCellKeepsItsNumberWhole)
{
    // An empty value makes the cell treat the text as plain text, which gives the tests a
    // reference picture to compare with.
    const auto drawn = [] (const juce::String& text, const juce::String& value, int width)
    {
        ProjectRow row;
        row.available = true;
        row.tempoText = text;
        row.tempoValue = value;
        juce::Image image (juce::Image::ARGB, width, 32, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff17191c));
        drawProjectCell (g, projectColumns::tempo, {0, 0, width, 32}, row);
        return image;
    };
    // Compares exactly, with no tolerance, which works because both images have the same size,
    // ground and drawing code.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto ellipsis = juce::String::fromUTF8 ("120.761 \xe2\x80\xa6");
    // Narrow: the number and an ellipsis, not "120.761 va...".
    EXPECT_TRUE (same (drawn ("120.761 varies", "120.761", 60), drawn (ellipsis, {}, 60)));
    // The counterpart to the check above: without the value the same text is cut differently at
    // 60, so it is the value that keeps the number whole.
    EXPECT_FALSE (same (drawn ("120.761 varies", "120.761", 60), drawn ("120.761 varies", {}, 60)));
    // Wide enough: the whole text.
    EXPECT_TRUE (same (drawn ("120.761 varies", "120.761", 200), drawn ("120.761 varies", {}, 200)));
}

namespace
{
/** A row without master whose arrangement can be previewed: one lane over its first half. */
ProjectRow previewRow (bool withPicture)
{
    ProjectRow row;
    row.key = "p";
    row.name = "Song";
    row.noMaster = true;
    row.hasPreview = true;
    if (withPicture)
    {
        auto picture = std::make_shared<MiniArrangementView>();
        picture->rowCount = 1;
        picture->endTick = 1000;
        // The block ends at tick 500 of 1000, so in a wave area from 36 with width 108 the bar
        // reaches to 36 + 54 = 90.
        picture->blocks = {{0, 0, 500, false}};
        row.previewPicture = picture;
    }
    return row;
}

// Paints the cell over a fixed dark ground; the waveform test counts the pixels that differ from
// that colour, so both places must use the same one.
juce::Image masterCellOf (const ProjectRow& row, bool playing, MasterPlayState state)
{
    juce::Image image (juce::Image::ARGB, 150, 32, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff17191c));
    drawMasterCell (g, {0, 0, 150, 32}, row, playing, state);
    return image;
}
} // namespace

TEST (ProjectCells, ThePreviewCellDrawsTheRowsPictureWithThePlayedPart)
{
    // The wave area of a cell 150 wide: (36, 8, 108, 16); the picture's bar covers its left half.
    const auto wave = masterWaveArea ({0, 0, 150, 32});
    ASSERT_EQ (wave, juce::Rectangle<int> (36, 8, 108, 16));
    // These are a quarter and three quarters of the width 108: x 63 lies on the bar, which ends at
    // 90, and x 117 lies beyond it. The y of 15 is within the area's rows 8 to 23.
    const int inFirstHalf = 36 + 27, inSecondHalf = 36 + 81, barY = 8 + 2 + 5;

    auto image = masterCellOf (previewRow (true), false, {});
    EXPECT_TRUE (near (image.getPixelAt (inFirstHalf, barY), 0xff7a8494)) << "the clip bar";
    EXPECT_TRUE (near (image.getPixelAt (inSecondHalf, barY), 0xff121417)) << "the picture's box";
    EXPECT_TRUE (near (image.getPixelAt (16, 16), 0xffff8c00)) << "the orange play triangle";

    // A position of 0.75 falls on 36 + 81 = 117, so the checks look 10 pixels to either side, at
    // 107 for the veil and at 127 for the bare box.
    image = masterCellOf (previewRow (true), true, {0.75, true});
    const auto veiledBox = juce::Colour (0xff121417).overlaidWith (juce::Colour (0xffff8c00).withAlpha (0.18f)).getARGB();
    EXPECT_TRUE (near (image.getPixelAt (inSecondHalf - 10, barY), veiledBox)) << "played up to three quarters";
    EXPECT_TRUE (near (image.getPixelAt (inSecondHalf + 10, barY), 0xff121417));
    EXPECT_TRUE (near (image.getPixelAt (36 + 81, 12), 0xffff8c00)) << "the position line at 0.75";

    // Without a picture, or with one of no length, the label stands there instead.
    for (auto row : {previewRow (false), previewRow (true)})
    {
        // The first row keeps its null picture; the second gets a default one, which has no length
        // and must be handled like a missing one.
        if (row.previewPicture != nullptr)
            row.previewPicture = std::make_shared<MiniArrangementView>();
        image = masterCellOf (row, false, {});
        int caption = 0;
        for (int y = wave.getY(); y < wave.getBottom(); ++y)
            for (int x = wave.getX(); x < wave.getRight(); ++x)
            {
                caption += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
                // An assertion rather than an expectation, so a wrongly drawn box stops the test
                // at its first pixel instead of reporting up to 108 * 16 of them.
                ASSERT_FALSE (near (image.getPixelAt (x, y), 0xff121417)) << "no picture box";
            }
        EXPECT_GT (caption, 10) << "Preview";
    }
}

TEST (ProjectCells, AMastersCellDrawsItsWaveformOnceItIsRead)
{
    const auto wave = masterWaveArea ({0, 0, 150, 32});
    const auto drawnIn = [&] (const juce::Image& image)
    {
        int drawn = 0;
        for (int y = wave.getY(); y < wave.getBottom(); ++y)
            for (int x = wave.getX(); x < wave.getRight(); ++x)
                drawn += near (image.getPixelAt (x, y), 0xff17191c) ? 0 : 1;
        return drawn;
    };
    ProjectRow row;
    row.key = "m";
    row.hasMaster = true;
    // Having a master is not enough to draw in the wave area; the columns filled in below are what
    // brings the waveform.
    EXPECT_EQ (drawnIn (masterCellOf (row, false, {})), 0) << "nothing before the waveform is read";
    row.masterColumns.assign (40, PeakRecord{-0.8f, 0.8f, 0.0f, 1.0f, 0.0f});
    EXPECT_GT (drawnIn (masterCellOf (row, false, {})), 200) << "the master's waveform";
    EXPECT_TRUE (near (masterCellOf (row, false, {}).getPixelAt (16, 16), 0xffff8c00)) << "the play triangle";
}

TEST (ProjectTable, APressInThePreviewPictureSeeksAndAnywhereElsePlays)
{
    ProjectTable table;
    table.setSize (800, 300);
    std::vector<double> seeks;
    int plays = 0;
    table.onSeekMaster = [&] (const ProjectRow& row, double at)
    {
        EXPECT_EQ (row.key, "p");
        seeks.push_back (at);
    };
    table.onPlayMaster = [&] (const ProjectRow&) { ++plays; };
    const juce::Rectangle<int> cell (0, 0, 150, 32);
    // The wave area covers x 36 to 143. A seek divides by 107, the distance between its outer
    // pixels, so both ends reach exactly 0.0 and 1.0; 107 / 2 is 53 in whole numbers, hence 53.0 /
    // 107.
    const struct
    {
        bool picture, hasPreview;
        int x;
        std::optional<double> seek; // else a play
        bool masterWave = false;
    } cases[] = {
        {true, true, 36, 0.0},                  // the picture's left edge
        {true, true, 36 + 107, 1.0},            // its right edge
        {true, true, 36 + 107 / 2, 53.0 / 107}, // inside
        {true, true, 15, std::nullopt},         // the play button
        {true, true, 36 + 108, std::nullopt},   // right of the picture
        {false, true, 60, std::nullopt},        // no picture yet: plays from the start
        {true, false, 60, std::nullopt},        // a master's cell without its wave plays
        {false, false, 36 + 107, 1.0, true},    // a master's waveform seeks like the picture
        {false, false, 15, std::nullopt, true}, // and its play button plays
    };
    for (const auto& c : cases)
    {
        auto row = previewRow (c.picture);
        row.hasPreview = c.hasPreview;
        // A row has either a master or a preview here, so a case without hasPreview is a master's
        // row, and a picture it happens to carry must not make it seek.
        row.hasMaster = !c.hasPreview;
        row.noMaster = c.hasPreview;
        if (c.masterWave)
            row.masterColumns = {{-0.5f, 0.5f, 0.0f, 1.0f, 0.0f}, {-0.9f, 0.9f, 0.0f, 1.0f, 0.0f}};
        table.setProjects ({row});
        seeks.clear();
        plays = 0;
        table.masterClicked (0, c.x, cell);
        // The press also selects the row, whether it seeks or plays.
        EXPECT_EQ (table.getSelectedRowIndex(), 0);
        if (c.seek)
        {
            // Stops the test before seeks[0] is read from an empty vector.
            ASSERT_EQ (seeks.size(), 1u) << c.x;
            EXPECT_DOUBLE_EQ (seeks[0], *c.seek) << c.x;
            EXPECT_EQ (plays, 0);
        }
        else
        {
            EXPECT_TRUE (seeks.empty()) << c.x;
            EXPECT_EQ (plays, 1) << c.x;
        }
    }

    // A row without master and preview, or a missing project, does nothing.
    auto none = previewRow (true);
    none.hasPreview = false;
    auto missing = previewRow (true);
    missing.available = false;
    for (const auto& row : {none, missing})
    {
        table.setProjects ({row});
        seeks.clear();
        plays = 0;
        table.masterClicked (0, 60, cell);
        EXPECT_TRUE (seeks.empty());
        EXPECT_EQ (plays, 0);
    }
}
} // namespace sarnik

// What the arrangement timeline draws and decides without a project: the zoom and
// ruler rules, the zoom control's clicks and drags, the clip tile's areas and
// drawing, and the instrument picker's texts and menu.

#include "UI/Controls/InstrumentPicker.h"
#include "UI/Views/ArrangementZoom.h"
#include "UI/Views/ClipTile.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks fixed rules with tables of inputs and expected results, and drawing by painting into
// small images and reading single pixels. Most tables run in a loop that streams the row's input
// or name, so a failure points to its row. The picker's steps and the clip tile's style keep their
// state from one check to the next, so those checks depend on their order. The zoom control gets
// hand-made mouse events and needs no window: each carries the current point, the point of the
// press and whether the mouse was dragged.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::Point<int> down, bool dragged)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, down.toFloat(), {}, 1, dragged);
}
} // namespace

TEST (ArrangementZoomRules, labelsStepsAndTicks)
{
    // The rows sit at the borders of the rule: 9.96 already reads 10x and not 10.0x, 12.5 gives
    // 12x and not 13x, and 1.04 reads 1.0x because Fit is not used for every value that rounds to
    // 1.0.
    const struct
    {
        double zoom;
        const char* label;
    } labels[] = {{1.0, "Fit"}, {2.0, "2.0x"}, {2.5, "2.5x"}, {9.96, "10x"}, {128.0, "128x"}, {1.04, "1.0x"}, {12.5, "12x"}};
    for (const auto& c : labels)
        EXPECT_EQ (zoomLabel (c.zoom), c.label) << c.zoom;

    // Both the room and the number of marks count. 10 marks over 1000 px and 100 marks over 10000
    // px have 100 px each, yet the first gets step 4 and the second 16. No marks and no width must
    // give a usable step too.
    const struct
    {
        int marks, width, step;
    } bars[] = {{0, 500, 4}, {10, 1000, 4}, {40, 0, 8}, {200, 300, 64}, {100, 10000, 16}};
    for (const auto& c : bars)
        EXPECT_EQ (barGridStep (c.marks, c.width), c.step) << c.marks << " marks over " << c.width;

    // The expected steps keep lines at least 50 px apart. At 10 px per second, 5 s is exactly 50
    // px; at 0.4, a step of 120 would leave only 48 px, so it goes to 300. The last row lands on
    // 50 px with step 120 and pins the limit as inclusive.
    const struct
    {
        double pixels;
        int step;
    } seconds[] = {{3.0, 30}, {50.0, 1}, {10.0, 5}, {0.4, 300}, {50.0 / 120.0, 120}};
    for (const auto& c : seconds)
        EXPECT_EQ (secondsGridStep (c.pixels), c.step) << c.pixels;

    // Each pair is a grid step and its tick step. The tick divides the step without a remainder,
    // so ticks always meet the next grid line.
    const int ticks[][2] = {{300, 60}, {120, 30}, {60, 15}, {30, 5}, {15, 3}, {10, 2}, {5, 1}, {1, 1}};
    for (const auto& c : ticks)
        EXPECT_EQ (tickStep (c[0]), c[1]) << c[0];
    EXPECT_EQ (minorTickStep (16), 4);
    // A quarter of 2 in whole numbers would be 0, so the result stops at 1.
    EXPECT_EQ (minorTickStep (2), 1);
    EXPECT_EQ (laneIndent (2), 32);
    // The zoom of 500 is cut to 128 before it scales: 640 / 3840 x 128 is about 21.3.
    EXPECT_DOUBLE_EQ (zoomScale (3840, 640, 500.0), 640.0 / 3840 * 128);
    // A length of 0 gives scale 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ (zoomScale (0, 640, 2.0), 0.0);
    // Both steps stop at the ends of the range, 128 and 1, instead of passing them.
    EXPECT_DOUBLE_EQ (zoomIn (100.0), 128.0);
    EXPECT_DOUBLE_EQ (zoomOut (1.5), 1.0);
}

TEST (ArrangementZoomControl, clicksTheIconUnderThePressAndDragsTheFactor)
{
    ArrangementZoomControl control;
    control.setBounds (0, 0, ArrangementZoomControl::preferredWidth(), 22);
    EXPECT_GT (ArrangementZoomControl::preferredWidth(), 76);
    juce::StringArray log;
    control.onZoomOut = [&] { log.add ("out"); };
    control.onZoomIn = [&] { log.add ("in"); };
    control.onFit = [&] { log.add ("fit"); };
    control.onZoomTo = [&] (double z) { log.add ("to " + juce::String (z, 2)); };
    // The drag row below starts from this factor: 2.0 doubled is the 4.00 it expects.
    control.setZoom (2.0);
    const int right = control.getWidth() - 5;
    // The log must match exactly, so a row also proves that nothing else was called. The middle of
    // the control ignores a single click, and the last row starts at the x of the zoom out icon
    // but logs only the new factor, because a long drag is no click.
    const struct
    {
        juce::Point<int> down, up;
        const char* logged;
    } presses[] = {
        {{5, 11}, {5, 11}, "out"},
        {{right, 11}, {right, 15}, "in"}, // 4 px still counts as a click where the press was
        {{control.getWidth() / 2, 11}, {control.getWidth() / 2, 11}, ""},
        {{5, 100}, {5, 10}, "to 4.00"}, // 90 px up doubles
    };
    for (const auto& c : presses)
    {
        log.clear();
        control.mouseDown (mouseAt (control, c.down, c.down, false));
        // A press that stays in place gets no drag event, as with a real mouse. The 4 px row does
        // get one, and it must not report a zoom.
        if (c.up != c.down)
            control.mouseDrag (mouseAt (control, c.up, c.down, true));
        control.mouseUp (mouseAt (control, c.up, c.down, c.up != c.down));
        EXPECT_EQ (log.joinIntoString (","), c.logged) << c.down.toString();
    }
    log.clear();
    control.mouseDoubleClick (mouseAt (control, control.labelArea().getCentre(), control.labelArea().getCentre(), false));
    EXPECT_EQ (log.joinIntoString (","), "fit");
}

TEST (ClipTile, areasFollowTheTileSize)
{
    // A strip takes the top 14 px and the play square sits inside it; without a strip the play
    // square is as high as the tile. The grip is 20 px wide at the right edge, below the strip if
    // there is one. At 40 px wide, play and grip would take the whole tile, so play wins and the
    // grip shows only when the clip is not playable.
    const struct
    {
        const char* what;
        juce::Rectangle<int> tile;
        bool playable, draggable;
        juce::Rectangle<int> strip, play, grip;
    } cases[] = {
        {"a full tile", {0, 0, 100, 38}, true, true, {0, 0, 100, 14}, {0, 0, 14, 14}, {80, 14, 20, 24}},
        {"too short for a strip: play at the left", {0, 0, 100, 20}, true, true, {}, {0, 0, 20, 20}, {80, 0, 20, 20}},
        {"short and narrow: no grip beside the play strip", {0, 0, 40, 20}, true, true, {}, {0, 0, 20, 20}, {}},
        {"short, narrow, not playable: the grip", {0, 0, 40, 20}, false, true, {}, {}, {20, 0, 20, 20}},
        {"2 px wide", {5, 0, 2, 38}, true, true, {5, 0, 2, 14}, {}, {}},
    };
    for (const auto& c : cases)
    {
        // An empty strip may still carry a position or a width, so it is replaced by the default
        // rectangle before comparing. The play and grip areas get no such help: when absent they
        // must equal the default rectangle exactly.
        EXPECT_EQ (clipNameStripArea (c.tile).isEmpty() ? juce::Rectangle<int>() : clipNameStripArea (c.tile), c.strip) << c.what;
        EXPECT_EQ (clipPlayButtonArea (c.tile, c.playable), c.play) << c.what;
        EXPECT_EQ (clipDragGripArea (c.tile, c.playable, c.draggable), c.grip) << c.what;
    }
    EXPECT_EQ (clipContentArea ({0, 0, 100, 38}), juce::Rectangle<int> (0, 14, 100, 24));
}

TEST (ClipTile, drawsItsCaptionNotesFlashAndOutline)
{
    const auto draw = [] (const ClipTileStyle& style, const NoteStrip& notes)
    {
        juce::Image image (juce::Image::ARGB, 120, 38, true);
        juce::Graphics g (image);
        drawClipTile (g, image.getBounds(), style, notes, nullptr, nullptr);
        return image;
    };
    // The darkest pixel tells whether dark text is present without depending on where the font
    // puts its strokes. The right and bottom edges of the area are excluded.
    const auto darkestIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        float least = 1.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                least = std::min (least, image.getPixelAt (x, y).getBrightness());
        return least;
    };
    NoteStrip notes;
    notes.notes = {{0.0, 0.3, 0.5, 0.3, 1.0f, false}};
    ClipTileStyle style;
    style.name = "Beat";

    // A bright colour gets the dark caption; a dark one the light caption and notes raised to half brightness.
    style.colour = juce::Colour (0xffffe080);
    // The area lies inside the 14 px strip. The fill colour itself has brightness 1.0, so a value
    // below 0.3 can only come from the caption.
    EXPECT_LT (darkestIn (draw (style, notes), {3, 2, 20, 10}), 0.3f);
    // The highest channel is 0x60, a brightness of about 0.38, so a note drawn in the plain colour
    // would miss the 0.5 expected below.
    style.colour = juce::Colour (0xff202060);
    auto image = draw (style, notes);
    EXPECT_NEAR (image.getPixelAt (20, 14 + 4 + 8).getBrightness(), 0.5f, 0.03f) << "the note";
    EXPECT_EQ (image.getPixelAt (100, 26), juce::Colour (0xff161616)) << "the content beside the note";

    // Selected: the strip turns accent and a 2 px accent frame; a flash tints the content.
    style.selected = true;
    image = draw (style, notes);
    EXPECT_EQ (image.getPixelAt (60, 6), juce::Colour (0xffff8c00));
    EXPECT_EQ (image.getPixelAt (60, 37), juce::Colour (0xffff8c00));
    // Selection has to be cleared before the play button check: a selected strip has the same
    // accent colour, and pixel (1, 1) would match without any button.
    style.selected = false;
    style.flash = 1.0f;
    // The same content without a flash has red 0x16, so passing 0x50 needs the tint.
    EXPECT_GT (draw (style, notes).getPixelAt (100, 30).getRed(), 0x50);

    // Hovered and playable: the play button square at the top left.
    style.flash = 0.0f;
    style.hovered = style.playable = true;
    // The point is inside the 14 x 14 play square of a tile with a strip.
    style.mouse = {5, 5};
    style.mouseInside = true;
    EXPECT_EQ (draw (style, notes).getPixelAt (1, 1), juce::Colour (0xffff8c00)) << "hot under the mouse";
}

TEST (ClipTile, gripDotsAndPlayGlyphFillTheirPlaces)
{
    // The grip of the tables and tiles: 4 px dots 3 px left and right of the centre and 6 px apart.
    const struct
    {
        bool active;
        std::optional<juce::Colour> colour;
        juce::Colour dots;
    } grips[] = {
        {false, std::nullopt, juce::Colour (0xff8b9099)},
        {true, std::nullopt, juce::Colour (0xffff8c00)},
        {true, juce::Colour (0xff1c1206), juce::Colour (0xff1c1206)},
    };
    for (const auto& c : grips)
    {
        juce::Image image (juce::Image::ARGB, 24, 28, true);
        {
            // The Graphics ends with this inner block, so all drawing has reached the image before
            // its pixels are read.
            juce::Graphics g (image);
            drawGripDots (g, image.getBounds().toFloat(), c.active, c.colour, 1.0f);
        }
        // The centre is (12, 14), so the columns are at 9 and 15 and the rows at 8, 14 and 20. A
        // pixel next to a dot's centre is covered completely, which allows an exact colour
        // comparison without edge smoothing.
        for (const auto dot : {juce::Point<int> (9, 8), {15, 8}, {9, 14}, {15, 14}, {9, 20}, {15, 20}})
            EXPECT_EQ (image.getPixelAt (dot.x, dot.y), c.dots) << c.active << " dot at " << dot.toString();
        // A dot around y 8 covers 6 to 10 and the next one 12 to 16, so y 11 stays transparent.
        for (const auto gap : {juce::Point<int> (12, 14), {9, 11}, {15, 17}, {9, 3}})
            EXPECT_EQ (image.getPixelAt (gap.x, gap.y).getAlpha(), 0) << c.active << " gap at " << gap.toString();
    }

    // The play glyph fills its square: a triangle from the left edge to the middle of the right edge, or two bars.
    const struct
    {
        bool playing;
        // A new row has to fill in all the points: one left out becomes (0, 0) and is tested as
        // well. For the triangle, the upper edge at x 10 is at y 5, so (10, 2) is outside.
        juce::Point<int> filled[3], empty[2];
    } glyphs[] = {
        {false, {{1, 10}, {10, 10}, {15, 10}}, {{18, 2}, {10, 2}}},
        {true, {{1, 10}, {4, 1}, {18, 18}}, {{10, 10}, {10, 1}}},
    };
    for (const auto& c : glyphs)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (image);
            drawPlayGlyph (g, image.getBounds().toFloat(), c.playing, juce::Colour (0xffff8c00));
        }
        for (const auto p : c.filled)
            EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colour (0xffff8c00)) << c.playing << " at " << p.toString();
        for (const auto p : c.empty)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << c.playing << " at " << p.toString();
    }
}

TEST (InstrumentPicker, namesProgramsAndChangesOnlyOnANewChoice)
{
    EXPECT_EQ (generalMidiProgramLabel (0), "001 - Acoustic Grand Piano");
    EXPECT_EQ (generalMidiProgramLabel (127), "128 - Gunshot");
    EXPECT_EQ (generalMidiProgramLabel (128), "");
    EXPECT_EQ (generalMidiProgramLabel (-1), "");

    InstrumentPicker picker;
    int changes = 0;
    picker.onChange = [&] { ++changes; };
    EXPECT_EQ (picker.getButtonText(), "Auto");
    EXPECT_TRUE (picker.getTooltip().startsWith ("Auto: Guessed"));
    // The rows run in order on one picker and the change count adds up. Program entries use 100
    // plus the program number, so they can't meet the ids 1 and 2. PopupMenu returns 0 when it is
    // dismissed, so 0 must change nothing. The last row shows that the program 40 is kept after
    // the switch to Auto.
    const struct
    {
        int result;
        InstrumentPicker::Kind kind;
        int program, changes;
        const char* text;
    } steps[] = {
        {1, InstrumentPicker::Kind::Auto, 0, 0, "Auto"},             // already Auto
        {2, InstrumentPicker::Kind::Drums, 0, 1, "Drums"},
        {2, InstrumentPicker::Kind::Drums, 0, 1, "Drums"},           // the ticked entry again
        {100 + 40, InstrumentPicker::Kind::Program, 40, 2, "041 - Violin"},
        {100 + 40, InstrumentPicker::Kind::Program, 40, 2, "041 - Violin"},
        {0, InstrumentPicker::Kind::Program, 40, 2, "041 - Violin"}, // dismissed
        {1, InstrumentPicker::Kind::Auto, 40, 3, "Auto"},
    };
    for (const auto& s : steps)
    {
        picker.applyMenuResult (s.result);
        EXPECT_EQ (picker.kind(), s.kind) << s.result;
        EXPECT_EQ (picker.program(), s.program) << s.result;
        EXPECT_EQ (changes, s.changes) << s.result;
        EXPECT_EQ (picker.getButtonText(), s.text) << s.result;
    }
    const auto menu = picker.buildMenu();
    // Auto and Drums, then one entry for each of the 16 General MIDI families of 8 programs.
    // getNumItems counts the top level only and skips separators.
    EXPECT_EQ (menu.getNumItems(), 2 + 16);
}
} // namespace sarnik

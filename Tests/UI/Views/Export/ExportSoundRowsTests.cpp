// The rows of the export sound picker and the plugin sound list: the note
// strip's area with and without drag cells and picture tile, seeking by a
// click, the preview, failure and render states, the search highlight, the
// play tooltip and the picture tile's states.

#include "UI/Views/Export/ExportSoundRows.h"

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The event is handed straight to mouseUp, so no window or real mouse is needed. The point is in
// the component's own coordinates and serves as both the current and the pressed position. With
// one click and no drag flag, it reads as a plain left click.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1,
                             false);
}

// Sets the size but does not call build(), so a test that needs the drag cells calls it itself.
// The defaults give a matchable row that has notes and a preset of "First 8 bars".
std::unique_ptr<ExportSoundTrackRow> makeRow (int width, const juce::String& name = "Slap Bass Line",
                                              int notesState = 1, const juce::String& preset = "First 8 bars",
                                              bool matchable = true, std::function<void()> click = {})
{
    // The reason text is filled just for a row that cannot be matched. The same text is later
    // expected as the tooltip of that row's picture tile.
    auto row = std::make_unique<ExportSoundTrackRow> (
        name, notesState, NotePicture{}, preset, matchable, false,
        matchable ? juce::String() : juce::String ("Cannot be matched to the file"), std::move (click));
    row->setSize (width, 60);
    return row;
}

// Stores what the row hands over and draws nothing. The state starts at -1, which the row is not
// expected to set, so reading 0 after attaching proves that the row gave the tile its first state.
struct FakeTile : RowLookTile
{
    void setLookTileState (int s) override { state = s; }
    int lookTileState() const override { return state; }
    void setLookTilePicture (const juce::Image& p) override { picture = p; }
    int state = -1;
    juce::Image picture;
};
} // namespace

// The expected rectangles fix the spacing at the right end of the row, so a change to a cell width
// or a gap must be carried through to the neighbours named here.
TEST (ExportSoundTrackRow, WaveformAreaWithAndWithoutCells)
{
    // Without cells the strip runs from x 150 to 270 and leaves 30 px free at the right of the 300
    // px row.
    auto plain = makeRow (300);
    EXPECT_EQ (plain->waveformArea(), juce::Rectangle<int> (150, 9, 120, 42));

    auto cells = makeRow (800);
    cells->build();
    // The strip ends at 178 + 518 = 696, 10 px before the .wav cell at 706. That cell ends at 746,
    // 6 px before the MIDI cell, which ends at 792, 8 px from the row's edge.
    EXPECT_EQ (cells->waveformArea(), juce::Rectangle<int> (178, 9, 518, 42));
    EXPECT_EQ (cells->midiDragCell()->getBounds(), juce::Rectangle<int> (752, 8, 40, 29));
    EXPECT_EQ (cells->audioDragCell()->getBounds(), juce::Rectangle<int> (706, 8, 40, 29));

    // The maker is a static member shared by every row, so it must be set before attachLookTile()
    // and cleared at the end, or later tests in the same run would get this tile too.
    ExportSoundTrackRow::lookTileMaker = [] { return std::make_unique<FakeTile>(); };
    cells->attachLookTile (true);
    auto* tile = cells->lookTileView();
    ASSERT_NE (tile, nullptr);
    // Attaching again must keep the existing tile. A second one would leave the pointer taken
    // above dangling or put two tiles in the row.
    cells->attachLookTile (true);
    EXPECT_EQ (cells->lookTileView(), tile);
    // The tile takes 46 px from the strip, its own 40 px and a gap of 6: 518 - 46 = 472. The strip
    // then ends at 650, again 10 px before its neighbour.
    EXPECT_EQ (cells->waveformArea().getWidth(), 472);
    EXPECT_EQ (tile->getBounds(), juce::Rectangle<int> (660, 8, 40, 44));
    EXPECT_EQ (tile->lookTileState(), 0);
    cells->setLookState (1);
    EXPECT_EQ (tile->getTooltip(), "Making a picture of the plugin window. Click to stop.");

    // A tile that can make no picture keeps state 3 and shows the reason.
    auto unmatched = makeRow (800, "Keys", 1, {}, false);
    unmatched->build();
    unmatched->attachLookTile (false);
    // Asking for state 1 must not override the 3 that attachLookTile (false) leads to, or the tile
    // would promise a picture that cannot come.
    unmatched->setLookState (1);
    EXPECT_EQ (unmatched->lookTileView()->lookTileState(), 3);
    EXPECT_EQ (unmatched->lookTileView()->getTooltip(), "Cannot be matched to the file");
    ExportSoundTrackRow::lookTileMaker = nullptr;
}

// In a 300 px row the strip covers x 150 to 270. Each click is told first and the seek follows, so
// a listener can select the row before it moves the position.
TEST (ExportSoundTrackRow, AClickSeeksInsideTheNoteStripOnly)
{
    std::vector<juce::String> calls;
    auto row = makeRow (300, "Lead", 1, {}, true, [&calls] { calls.push_back ("click"); });
    row->onSeek = [&calls] (double f) { calls.push_back ("seek " + juce::String (f, 2)); };
    // The three points give (150 - 150) / 120 = 0.00, then (210 - 150) / 120 = 0.50. The last one,
    // 280, lies right of the strip and gives a click without a seek.
    row->mouseUp (mouseAt (*row, {150, 20}));
    row->mouseUp (mouseAt (*row, {210, 20}));
    row->mouseUp (mouseAt (*row, {280, 20}));
    EXPECT_EQ (calls, (std::vector<juce::String>{"click", "seek 0.00", "click", "seek 0.50", "click"}));

    // No notes: the click never seeks; a row that cannot be matched ignores clicks.
    calls.clear();
    // Notes state 0 is a track without notes. The click at x 200 would fall inside the strip, so
    // the missing seek comes from the missing notes and not from the position.
    auto empty = makeRow (300, "Empty", 0);
    empty->onClick = [&calls] { calls.push_back ("click"); };
    empty->onSeek = [&calls] (double) { calls.push_back ("seek"); };
    empty->mouseUp (mouseAt (*empty, {200, 20}));
    // This row shares the list with the empty one, so the single "click" expected below also
    // proves that the unmatched row added nothing.
    auto unmatched = makeRow (300, "Keys", 1, {}, false);
    unmatched->onClick = [&calls] { calls.push_back ("unmatched"); };
    unmatched->mouseUp (mouseAt (*unmatched, {200, 20}));
    EXPECT_EQ (calls, std::vector<juce::String>{"click"});
    EXPECT_EQ (empty->noteText(), "This track has no notes to play");
    EXPECT_FALSE (empty->isPlayButtonEnabled());
}

// A busy preview and a failed one use different places: the busy text leaves the height at 60,
// while a failure becomes a note under the row and makes it taller.
TEST (ExportSoundTrackRow, PreviewAndFailureTexts)
{
    auto row = makeRow (400);
    // The second argument marks the preview as busy. It turns the play button into "Stop" and
    // starts the motion that the ring needs.
    row->setPreviewStatus ("Preparing preview", true, 0.0);
    EXPECT_EQ (row->busyText, "Preparing preview");
    EXPECT_TRUE (row->noteText().isEmpty());
    EXPECT_EQ (row->playButtonTooltip(), "Stop");
    EXPECT_EQ (row->preferredHeight (400), 60);
    EXPECT_TRUE (row->isMotionRunning());
    const auto busy = snapshotSaved (*row, "sound-row-busy");
    // The turning quarter ring round the play button.
    EXPECT_GT (pixels::countNear (busy, 0xffff8c00, {3, 12, 36, 36}, 30), 5);

    row->setPreviewStatus ("The plugin crashed", false, 0.0);
    EXPECT_EQ (row->noteText(), "The plugin crashed");
    // The failed row needs 64 px plus the height of its wrapped note at the given width, so the
    // height has to be asked again whenever the width or the text changes.
    const int height = row->preferredHeight (400);
    EXPECT_GT (height, 64);
    EXPECT_EQ (height - 64, row->noteArea().getHeight());
    // The row does not grow by itself here. Without this resize the note would fall below the 60
    // px row and the pixel count would find nothing.
    row->setSize (400, height);
    const auto failed = snapshotSaved (*row, "sound-row-failed");
    EXPECT_GT (pixels::countNear (failed, 0xffecd23c, row->noteArea(), 50), 5);
    EXPECT_NE (row->playButtonTooltip(), "Stop");
}

// The same progress is shown in two ways: as text and a ring in a row without cells, and as a
// border round the .wav cell once build() has made the cells.
TEST (ExportSoundTrackRow, RenderStateWithAndWithoutCells)
{
    auto plain = makeRow (400);
    plain->setRenderState (0.5, true);
    const auto image = snapshotSaved (*plain, "sound-row-render");
    // "Rendering 50 %" in orange at (42, 27) and the half ring.
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, {42, 27, 128, 18}, 40), 10);
    // At 0.5 the ring fills its right half, x 21 to 38, and leaves x 3 to 19 without orange.
    // Column 20 between them is not counted, so the ends of the arc cannot upset the zero.
    EXPECT_GT (pixels::countNear (image, 0xffff8c00, {21, 12, 18, 36}, 30), 10);
    EXPECT_EQ (pixels::countNear (image, 0xffff8c00, {3, 12, 17, 36}, 30), 0);

    auto cells = makeRow (600);
    cells->build();
    cells->setRenderState (0.5, true);
    const auto drawn = snapshotSaved (*cells, "sound-row-render-cells");
    // The cell's bounds are 29 px high, but the area searched is stretched to 44 px and widened by
    // 1 px on each side, because the outline reaches below the cell itself.
    const auto wav = cells->audioDragCell()->getBounds();
    // The running border is green over half of the .wav cell's outline.
    EXPECT_GT (pixels::countNear (drawn, 0xff4caf50, wav.withHeight (44).expanded (1), 60), 20);
}

TEST (ExportSoundTrackRow, SearchHighlightAndTooltips)
{
    auto row = makeRow (400);
    // The lower-case needle has to find "Bass" in "Slap Bass Line", so the match ignores case.
    row->searchText = "bass";
    const auto image = snapshotSaved (*row, "sound-row-search");
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, {42, 6, 128, 20}, 40), 10);

    row->build();
    // The second line of the tooltip follows the preset "First 8 bars" that makeRow passes by
    // default.
    EXPECT_EQ (row->playButtonTooltip(), "Play runs the plugin as it is installed on this computer.\n"
                                         "Plays the first 8 bars. .wav and MIDI give the same 8 bars.");
    EXPECT_EQ (row->audioDragCell()->getTooltip(), "Drag the rendered sound of this track into your DAW");
    // The given text replaces the usual drag tooltip of the cell.
    row->setCellTooltips ("warning");
    EXPECT_EQ (row->midiDragCell()->getTooltip(), "warning");

    // Notes state 2 means that the track has no notes of its own but can play demo notes. The
    // cells exist after build() yet stay hidden, as there is nothing of the track's own to drag.
    auto demo = makeRow (400, "Pad", 2, {});
    demo->build();
    EXPECT_FALSE (demo->audioDragCell()->isVisible());
    EXPECT_FALSE (demo->midiDragCell()->isVisible());
    EXPECT_EQ (demo->getTooltip(),
               "This track has no notes of its own. Play uses demo notes, so you can still hear the preset.");
}

// The third argument selects the row, which gives it an orange bar at the left edge, read at x 1,
// and a dark tinted background, read at x 100 near the top.
TEST (ExportSoundProjectRow, SelectedAndDefaultLook)
{
    ExportSoundProjectRow row ("Default preset", "Synth as it opens", true, {}, "Plugin default");
    row.setSize (260, 48);
    auto image = snapshotSaved (row, "sound-project-row");
    EXPECT_TRUE (pixels::near (image.getPixelAt (1, 20), 0xffff8c00));
    EXPECT_TRUE (pixels::near (image.getPixelAt (100, 2), 0xff2a1f10));
    EXPECT_GT (pixels::countNear (image, 0xff454b56, {150, 8, 100, 16}, 10), 10);

    int clicks = 0;
    // The handler is set after construction, where an empty one was passed, so mouseUp must read
    // the current member.
    row.onClick = [&clicks] { ++clicks; };
    row.mouseUp (mouseAt (row, {50, 20}));
    EXPECT_EQ (clicks, 1);
}
} // namespace sarnik

namespace sarnik
{
// The text is far wider than its 120 px and is shortened before the needle is searched, so a match
// counts only if it is still visible.
TEST (DrawTrackRowText, ShortenedTextKeepsTheHighlightOnlyWhileTheNeedleIsInside)
{
    // Draws one line on black in a fresh image, so the pixels counted come from the text and its
    // highlight alone.
    const auto draw = [] (const juce::String& search)
    {
        juce::Image image (juce::Image::ARGB, 120, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        drawTrackRowText (g, "Slap Bass Line That Goes On And On Forever", search, {0, 0, 120, 20},
                          uiFont (13.0f, true), juce::Colour (0xffe6e8ea));
        return image;
    };
    // The needle is trimmed and compared without case: "  BASS " still marks "Bass", which lies in
    // the part that stays.
    EXPECT_GT (pixels::countNear (draw ("  BASS "), 0xffffa12e, {0, 0, 120, 20}, 40), 10);
    // "Forever" lies in the part cut off for the ellipsis: no highlight.
    EXPECT_EQ (pixels::countNear (draw ("forever"), 0xffffa12e, {0, 0, 120, 20}, 40), 0);
    // Guards the zero above: the text itself was drawn, so the missing highlight is not just an
    // empty image.
    EXPECT_GT (pixels::countNear (draw ("forever"), 0xffe6e8ea, {0, 0, 120, 20}, 40), 10);
}
} // namespace sarnik

/*
 * Lets the user settle which file a sample should use, by picking a listed candidate or by asking
 * for a file chooser. The model keeps the request, the selection and the playing row and decides
 * what is offered; the code here turns its answers into rows, buttons and painted text. A new list
 * goes through rebuild, which remakes the rows, gets the block positions from the model and then
 * sizes and places everything, whereas a change of selection or playback only repaints. Choosing
 * or using a file calls the owner's handler and then dismisses the surrounding call-out.
 */
#include "UI/Views/ProjectDetail/SampleLocateBox.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{

// An empty text takes no height at all, so its block can vanish from the layout. Other heights are
// rounded up so that the last line is not cut.
int layoutHeight (const juce::AttributedString& text, int width)
{
    if (text.getText().isEmpty())
        return 0;
    juce::TextLayout layout;
    createWrappedLayout (layout, text, (float) width);
    return (int) std::ceil (layout.getHeight());
}

// Used both for measuring in rebuild and for drawing in paint, so that font and word wrap agree.
juce::AttributedString plain (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, uiFont (12.0f, false), colour);
    return s;
}
} // namespace

// One candidate in the list. It keeps its own copy of the texts but asks the box's model at each
// paint whether it is selected or playing, so a repaint is enough to show a change. Its index must
// match the candidate's place in the model's list, which is why a new list means new rows.
class SampleLocateBox::Row : public juce::Component
{
public:
    Row (SampleLocateBox& owner, int rowIndex, const LocateCandidate& candidate)
        : box (owner), index (rowIndex), texts (candidate)
    {
        // The title is what accessibility clients announce; the folder tells files of the same
        // name apart.
        setTitle (texts.fileName + " " + texts.folder);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void mouseUp (const juce::MouseEvent& event) override { box.rowClicked (index, event.getPosition()); }
    // paint looks at isMouseOver, so entering and leaving only need a repaint.
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    void paint (juce::Graphics& g) override
    {
        const bool selected = box.model.isSelected (index);
        const bool playing = box.model.isPlaying (index);
        const int w = getWidth(), h = getHeight();
        const auto frame = getLocalBounds().toFloat().reduced (0.5f);
        if (selected)
        {
            g.setColour (juce::Colour (palette::accentSoft));
            g.fillRoundedRectangle (frame, 5.0f);
            g.setColour (juce::Colour (palette::accent));
            g.drawRoundedRectangle (frame, 5.0f, 1.0f);
        }
        else if (isMouseOver (true))
        {
            g.setColour (juce::Colour (0x09ffffffu));
            g.fillRoundedRectangle (frame, 5.0f);
        }

        // The half pixel keeps the thin circle sharp. In a row 40 high its top is at 9.5, and the
        // centre y0 below is 20.
        const float circleY = (float) (h - 22) / 2.0f + 0.5f;
        g.setColour (juce::Colour (selected ? palette::accent : palette::lineHi));
        g.drawEllipse (8.5f, circleY, 21.0f, 21.0f, 1.0f);
        const float y0 = (float) ((h - 22) / 2 + 11);
        g.setColour (juce::Colour (selected ? palette::accent : palette::textSoft));
        // A square while this row plays, a triangle otherwise; both sit around the circle's centre
        // at x 19.
        if (playing)
            g.fillRect (15.5f, y0 - 3.5f, 7.0f, 7.0f);
        else
        {
            juce::Path triangle;
            triangle.addTriangle (16.0f, y0 - 4.5f, 16.0f, y0 + 4.5f, 23.5f, y0);
            g.fillPath (triangle);
        }

        const int inner = std::max (0, w - 16);
        // Clears the circle, which ends at 29.5: the text starts at 40, or earlier if the row is
        // too narrow for that.
        const int skip = std::min (32, inner);
        juce::Rectangle<int> text (8 + skip, 3, inner - skip, std::max (0, h - 6));
        const auto font11 = uiFont (11.0f, false);
        g.setFont (font11);
        g.setColour (juce::Colour (palette::textDim));
        // Cuts a column off the right end of text, so the first call lands rightmost and the names
        // get what is left. The least width lines the columns up across rows: a date 70 wide needs
        // 74 and gets 78, while one of 80 widens its column to 84.
        const auto column = [&] (const juce::String& value, int least)
        {
            const int width = std::min (text.getWidth(), std::max ((int) std::ceil (font11.getStringWidthFloat (value)) + 4, least));
            g.drawText (value, text.removeFromRight (width), juce::Justification::centredRight, true);
        };
        column (texts.dateText, 78);
        column (texts.sizeText, 64);
        text.removeFromRight (std::min (10, text.getWidth()));

        auto second = text;
        const auto first = second.removeFromTop (text.getHeight() / 2);
        // Fitted and drawn while font11 is still the current font; the larger font for the file
        // name is set only afterwards. As the text already fits, drawText need not shorten it.
        const auto folder = frontCutText (texts.folder, (float) second.getWidth(),
                                          [&font11] (const juce::String& s) { return font11.getStringWidthFloat (s); });
        g.drawText (folder, second, juce::Justification::centredLeft, false);
        g.setFont (uiFont (12.0f, false));
        g.setColour (juce::Colour (palette::text));
        g.drawText (texts.fileName, first, juce::Justification::centredLeft, true);
    }

private:
    SampleLocateBox& box;
    int index;
    LocateCandidate texts;
};

SampleLocateBox::SampleLocateBox (LocateRequest request)
    : model (std::move (request)), choose (TRANS ("Choose file..."), 1), cancel (TRANS ("Cancel"), 1),
      use (TRANS ("Use this file"), 0)
{
    setTitle (model.title());
    for (auto* button : {&choose, &cancel, &use})
    {
        button->setCompact (true);
        addAndMakeVisible (*button);
    }
    viewport.setScrollBarsShown (true, false);
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    // Added hidden; rebuild shows it once there are rows.
    addChildComponent (viewport);

    choose.onClick = [this]
    {
        // The model is told before the handler runs, so its state is up to date for whatever the
        // handler sets off.
        model.chooseFile();
        // The handler may close the box: it runs on a copy.
        if (auto handler = onChooseFile)
            handler();
        closeCallOut();
    };
    use.onClick = [this]
    {
        const auto row = model.useFile();
        // Without a usable row nothing is reported and the box stays open.
        if (! row.has_value())
            return;
        if (auto handler = onUseFile)
            handler (*row);
        closeCallOut();
    };
    cancel.onClick = [this] { closeCallOut(); };
    // Gives the box its size and layout at once, before it is put into a call-out, which arranges
    // itself around its content's size.
    rebuild();
}

SampleLocateBox::~SampleLocateBox()
{
    // Rows first: they point back at the box.
    rows.clear();
    // Runs during destruction, so the handler must not use the box any more. The model decides
    // whether this end is to be reported at all.
    if (model.reportsClose() && onClosed)
        onClosed();
}

// Null for an index outside the list. The pointer is good only until the next rebuild, which
// destroys all rows.
juce::Component* SampleLocateBox::rowAt (int index)
{
    return index >= 0 && index < rowCount() ? rows[(size_t) index].get() : nullptr;
}

// For an owner that goes away before the box: afterwards no click and not even the destructor
// calls back.
void SampleLocateBox::clearEvents()
{
    onListen = nullptr;
    onUseFile = nullptr;
    onChooseFile = nullptr;
    onClosed = nullptr;
}

// dismiss only posts a message, so the box still exists while the click handler that called this
// returns. Outside a call-out nothing happens.
void SampleLocateBox::closeCallOut()
{
    if (auto* callOut = findParentComponentOfClass<juce::CallOutBox>())
        callOut->dismiss();
}

void SampleLocateBox::setCandidates (std::vector<LocateCandidate> candidates, bool someFoldersUnreadable)
{
    model.setCandidates (std::move (candidates), someFoldersUnreadable);
    rebuild();
}

// Repaints all rows, since the one that played before must lose its square as well. The rows and
// the scroll position stay as they are.
void SampleLocateBox::setPlayingRow (int row)
{
    model.setPlayingRow (row);
    for (auto& r : rows)
        r->repaint();
}

// The model has the last word on the selection, so the button is set from canUseFile and not from
// the row number.
void SampleLocateBox::selectRow (int row)
{
    model.select (row);
    use.setEnabled (model.canUseFile());
    for (auto& r : rows)
        r->repaint();
}

// A click on the listen button selects the row too. Selecting comes first, and the row reported is
// the one the model then holds; if it holds none, nothing is played.
void SampleLocateBox::rowClicked (int row, juce::Point<int> inRow)
{
    const bool listen = LocateBoxState::hitsListenButton (inRow.x, inRow.y, LocateBoxState::rowHeight);
    selectRow (row);
    if (listen && model.selectedRow() >= 0 && onListen)
        onListen (model.selectedRow());
}

// Brings rows, buttons and size in line with the model after construction or a new list. The rows
// are made first, because resized places them and the viewport is shown only if there are any.
void SampleLocateBox::rebuild()
{
    rows.clear();
    const auto& candidates = model.request().candidates;
    for (int i = 0; i < (int) candidates.size(); ++i)
    {
        rows.push_back (std::make_unique<Row> (*this, i, candidates[(size_t) i]));
        content.addAndMakeVisible (*rows.back());
    }
    model.select (model.selectedRow());
    use.setEnabled (model.canUseFile());
    // Without candidates the chooser is the main way on, so it takes the style that the use button
    // is built with; otherwise it looks like cancel.
    choose.setStyle (model.offersCandidates() ? 1 : 0);
    use.setVisible (model.offersCandidates());
    viewport.setVisible (! rows.empty());

    const int noticeHeight =
        layoutHeight (plain (model.request().notice, juce::Colour (palette::warning)), LocateBoxState::contentWidth);
    // Must be set before setSize, since resized reads these positions.
    blocks = model.layout (noticeHeight, layoutHeight (infoText(), LocateBoxState::contentWidth));
    setSize (LocateBoxState::width, blocks.height);
    // setSize calls resized only when the size really changes. A new list of the same height would
    // otherwise leave its fresh rows without bounds.
    resized();
    repaint();
}

// Three parts, with the middle one bold and brighter. Measuring and painting both build the text
// here, so the height set aside belongs to the text that is drawn.
juce::AttributedString SampleLocateBox::infoText() const
{
    const auto parts = model.infoParts();
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (parts[0], uiFont (12.0f, false), juce::Colour (palette::textDim));
    s.append (parts[1], uiFont (12.0f, true), juce::Colour (palette::textSoft));
    s.append (parts[2], uiFont (12.0f, false), juce::Colour (palette::textDim));
    return s;
}

// Shared by resized and paint, so the rows and the messages that stand in for them occupy the same
// place.
juce::Rectangle<int> SampleLocateBox::listArea() const
{
    return {LocateBoxState::contentX, blocks.listY, LocateBoxState::contentWidth, blocks.listHeight};
}

void SampleLocateBox::resized()
{
    const auto list = listArea();
    viewport.setBounds (list);
    // The rows give way to the scroll bar when there is one; otherwise it would cover the dates at
    // their right end.
    const int contentWidth = list.getWidth() - (model.listScrolls() ? viewport.getScrollBarThickness() : 0);
    content.setSize (contentWidth, LocateBoxState::rowHeight * (int) rows.size());
    for (int i = 0; i < (int) rows.size(); ++i)
        rows[(size_t) i]->setBounds (0, LocateBoxState::rowHeight * i, contentWidth, LocateBoxState::rowHeight);

    juce::Rectangle<int> bottom (LocateBoxState::contentX, blocks.bottomRowY, LocateBoxState::contentWidth,
                                 SarnikButton::heightFor (true));
    // Filled from both ends: use and cancel from the right, choose from the left. Each takes at
    // most what is left, so in a narrow box the buttons shrink instead of overlapping.
    if (model.offersCandidates())
    {
        use.setBounds (bottom.removeFromRight (std::min (use.getIdealWidth(), bottom.getWidth())));
        bottom.removeFromRight (std::min (8, bottom.getWidth()));
        cancel.setBounds (bottom.removeFromRight (std::min (cancel.getIdealWidth(), bottom.getWidth())));
        bottom.removeFromRight (std::min (8, bottom.getWidth()));
        choose.setBounds (bottom.removeFromLeft (std::min (choose.getIdealWidth(), bottom.getWidth())));
        return;
    }
    cancel.setBounds (bottom.removeFromRight (std::min (cancel.getIdealWidth(), bottom.getWidth())));
    const int height = SarnikButton::heightFor (true);
    const int width = choose.getIdealWidth();
    // With no candidates the button moves up into the empty list area, centred four pixels above
    // its three-quarter line. In an area 120 high that is at 86, below the message that paint puts
    // in the upper part.
    choose.setBounds (list.getCentreX() - width / 2, list.getY() + list.getHeight() * 3 / 4 - height / 2 - 4, width, height);
}

void SampleLocateBox::paint (juce::Graphics& g)
{
    const int x = LocateBoxState::contentX, w = LocateBoxState::contentWidth;
    g.setColour (juce::Colour (palette::text));
    g.setFont (uiFont (14.0f, true));
    g.drawText (getTitle(), x, 12, w, 20, juce::Justification::centredLeft, true);

    const auto& request = model.request();
    if (request.notice.isNotEmpty())
    {
        const auto notice = plain (request.notice, juce::Colour (palette::warning));
        notice.draw (g, juce::Rectangle<int> (x, blocks.noticeY, w, layoutHeight (notice, w)).toFloat());
    }
    const auto info = infoText();
    info.draw (g, juce::Rectangle<int> (x, blocks.infoY, w, layoutHeight (info, w)).toFloat());

    g.setFont (uiFont (11.0f, false));
    if (model.showsUnreadableLine())
    {
        g.setColour (juce::Colour (palette::warning));
        g.drawText (TRANS ("Some sample folders could not be read completely."), x, blocks.unreadableY, w, 16,
                    juce::Justification::centredLeft, true);
    }

    const auto list = listArea();
    // Only one of three things fills the list area: the search note, the dashed frame with its
    // message, or the rows, which paint themselves.
    if (request.searching)
    {
        g.setColour (juce::Colour (palette::textDim));
        g.drawText (TRANS ("Searching..."), list, juce::Justification::centredLeft, true);
    }
    else if (request.candidates.empty())
    {
        g.setColour (juce::Colour (palette::lineHi));
        drawDashedOutline (g, list.toFloat().reduced (0.5f), 5.0f);
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (12.0f, false));
        g.drawText (TRANS ("Choose the file, or drag it from Finder onto the row."),
                    juce::Rectangle<int> (list.getX(), list.getY() + 6, list.getWidth(), list.getHeight() / 2),
                    juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (palette::line));
    g.fillRect (x, blocks.separatorY, w, 1);

    // The hint gets the space between the buttons, so resized must have placed them first. Without
    // candidates choose is not in this row, and the hint starts at the left margin.
    const int left = model.offersCandidates() ? choose.getRight() + 10 : x;
    const int right = cancel.getX() - 10;
    g.setColour (juce::Colour (palette::textDim));
    g.setFont (uiFont (10.0f, false));
    g.drawFittedText (model.hint(), left, blocks.bottomRowY, std::max (0, right - left), SarnikButton::heightFor (true),
                      juce::Justification::centredLeft, 2, 0.9f);
}
} // namespace sarnik

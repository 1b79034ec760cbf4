/*
 * Draws the rows of a multi-project export in a scrolling body and keeps one station strip lying
 * over the running row. New data enters through setProjects, which replaces the rows, caches the
 * running index, sizes the body, places and fills the strip, and scrolls when another row starts
 * running. Painting, hit testing, scrolling and strip placement share the heights given by
 * rowHeight, so a changed height affects them together. Row positions are in body coordinates, not
 * viewport ones.
 */
#include "UI/Views/Export/ExportProjectList.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
ExportProjectList::ExportProjectList()
{
    setWantsKeyboardFocus (false);
    view.setScrollBarsShown (true, false);
    view.setWantsKeyboardFocus (false);
    view.setViewedComponent (&body, false);
    addAndMakeVisible (view);
    body.addChildComponent (strip);
    // Clicks on the strip fall through to the body, so a click on the running row's stations
    // counts as a click on that row.
    strip.setInterceptsMouseClicks (false, false);
    strip.onTick = [this]
    {
        if (onStationsStep)
            onStationsStep();
    };
}

ExportProjectList::~ExportProjectList()
{
    view.setViewedComponent (nullptr, false);
}

int ExportProjectList::runningRow() const
{
    // The first row in state 1 gets the strip; a second one would still be drawn tall by
    // Body::paint.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].state == 1)
            return (int) i;
    return -1;
}

int ExportProjectList::rowAt (int bodyY) const
{
    // A row includes its top pixel but not the one after its last: with heights 32, 58 and 32, y
    // 31 gives 0, 32 and 89 give 1, 90 gives 2, and 122 gives -1.
    int top = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int height = rowHeight (rows[i]);
        if (bodyY >= top && bodyY < top + height)
            return (int) i;
        top += height;
    }
    return -1;
}

int ExportProjectList::rowHeight (int index) const
{
    return index >= 0 && index < (int) rows.size() ? rowHeight (rows[(size_t) index]) : 0;
}

int ExportProjectList::rowTop (int index) const
{
    // An index past the end yields the height of all rows, which totalHeight relies on; a negative
    // one yields 0.
    int top = 0;
    for (int i = 0; i < index && i < (int) rows.size(); ++i)
        top += rowHeight (rows[(size_t) i]);
    return top;
}

int ExportProjectList::totalHeight() const
{
    return rowTop ((int) rows.size());
}

ExportProjectList::Columns ExportProjectList::columnWidths (int width)
{
    // The 112 is 34 before the name plus 70 for the time and 8 at the right edge. A width of 700
    // gives a result column of 200 and a name column of 388, so the name ends at 422, where the
    // result starts.
    const int result = std::min (width / 3, 200);
    return { width - result - 112, result, 70 };
}

int ExportProjectList::stationsTop() const
{
    return running >= 0 ? rowTop (running) + 32 : -1;
}

bool ExportProjectList::isRunningRowVisible() const
{
    if (running < 0 || !isVisible())
        return false;
    const int top = rowTop (running);
    // The same 25 pixels that Body::resized gives the strip, not the whole row: this is false when
    // the row's text is in view but the strip is scrolled out.
    const juce::Range<int> band (top + 32, top + 57);
    const juce::Range<int> shown (view.getViewPositionY(), view.getViewPositionY() + view.getViewHeight());
    return band.intersects (shown);
}

void ExportProjectList::setProjects (std::vector<ExportProjectRow> newRows)
{
    const int previous = running;
    rows = std::move (newRows);
    running = runningRow();
    body.setSize (view.getMaximumVisibleWidth(), totalHeight());
    // setSize skips resized when the size is unchanged, yet the running row may have moved and the
    // strip must follow it.
    body.resized();
    if (running >= 0)
        strip.setStations (rows[(size_t) running].stations, rows[(size_t) running].currentStation);
    else
        strip.setStations ({}, -1);
    strip.setVisible (running >= 0);
    // Updates of the same running row leave the user's scroll position alone.
    if (running != previous && running >= 0)
        scrollToRow (running);
    body.repaint();
    repaint();
}

void ExportProjectList::scrollToRow (int index)
{
    if (index < 0 || index >= (int) rows.size())
        return;
    const int top = rowTop (index);
    const int y = view.getViewPositionY();
    const int height = view.getViewHeight();
    const int bottom = top + rowHeight (index);
    // Moves by the least amount: a row from 100 to 158 in a view 120 high at 0 scrolls to 38.
    if (top < y)
        view.setViewPosition (0, top);
    else if (bottom > y + height)
        view.setViewPosition (0, bottom - height);
}

void ExportProjectList::resized()
{
    view.setBounds (getLocalBounds().withTrimmedTop (22));
    body.setSize (view.getMaximumVisibleWidth(), body.getHeight());
    body.resized();
}

void ExportProjectList::paint (juce::Graphics& g)
{
    // The header takes the viewport's inner width, as the body does, so that the columns line up
    // when a scroll bar takes space.
    const int b = view.getMaximumVisibleWidth();
    const auto columns = columnWidths (b);
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (10.0f, true));
    g.drawText (TRANS ("PROJECT"), juce::Rectangle<int> { 34, 0, columns.name, 22 }, juce::Justification::centredLeft, true);
    g.drawText (TRANS ("RESULT"), juce::Rectangle<int> { b - columns.result - 78, 0, columns.result, 22 }, juce::Justification::centredLeft,
                true);
    g.drawText (upperCaseText (TRANS ("Time")), juce::Rectangle<int> { view.getX() + b - 78, 0, 70, 22 }, juce::Justification::centredRight,
                true);
}

void ExportProjectList::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, since the body's fill would cover the frame.
    g.setColour (juce::Colour (0xff333840));
    g.drawRect (view.getBounds(), 1);
}

void ExportProjectList::drawStateIcon (juce::Graphics& g, int state, float centre)
{
    const juce::Rectangle<float> box (10.0f, centre - 6.0f, 12.0f, 12.0f);
    const auto inset = box.reduced (1.0f);
    switch (state)
    {
    case 1:
        g.setColour (juce::Colour (0xffff8c00));
        g.drawEllipse (inset, 2.0f);
        break;
    case 2:
        ExportStations::drawStationIcon (g, box, 2, 0.0f);
        break;
    case 3:
        g.setColour (juce::Colour (0xffecd23c));
        g.drawEllipse (inset, 1.5f);
        g.setFont (uiFont (10.0f, true));
        g.drawText ("!", juce::Rectangle<float> (10.0f, centre - 7.0f, 12.0f, 14.0f), juce::Justification::centred, false);
        break;
    case 4:
        g.setColour (juce::Colour (0xffe04040));
        g.drawEllipse (inset, 1.5f);
        g.drawLine (13.0f, centre - 3.0f, 19.0f, centre + 3.0f, 1.5f);
        g.drawLine (19.0f, centre - 3.0f, 13.0f, centre + 3.0f, 1.5f);
        break;
    default:
        ExportStations::drawStationIcon (g, box, 0, 0.0f);
        break;
    }
}

void ExportProjectList::Body::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (0xff121417));
    const auto columns = columnWidths (w);
    int top = 0;
    for (const auto& row : list.rows)
    {
        const int height = rowHeight (row);
        const bool isRunning = row.state == 1;
        if (isRunning)
        {
            g.setColour (juce::Colour (0xff2a1f10));
            g.fillRect (0, top, w, height);
            g.setColour (juce::Colour (0xffff8c00));
            g.fillRect (0, top, 2, height);
        }
        // The running row keeps its icon and texts in its upper part and leaves the rest to the
        // strip.
        const float centre = isRunning ? (float) top + 16.0f : (float) top + (float) height * 0.5f;
        drawStateIcon (g, row.state, centre);
        const int h = isRunning ? 30 : height;
        g.setFont (uiFont (11.0f, isRunning));
        g.setColour (juce::Colour (row.state == 0 || row.state == 5 ? 0xff8b9099 : 0xffe6e8ea));
        g.drawText (row.name, juce::Rectangle<int> { 34, top, columns.name, h }, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (row.state == 4 ? 0xffe04040 : 0xffb4b9c0));
        g.drawText (row.result, juce::Rectangle<int> { w - columns.result - 78, top, columns.result, h }, juce::Justification::centredLeft,
                    true);
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (10.0f, false));
        g.drawText (row.time, juce::Rectangle<int> { w - 78, top, 70, h }, juce::Justification::centredRight, true);
        g.setColour (juce::Colour (0xff333840));
        g.fillRect (0, top + height - 1, w, 1);
        top += height;
    }
}

void ExportProjectList::Body::mouseMove (const juce::MouseEvent& e)
{
    const int index = list.rowAt (e.y);
    const bool opens = index >= 0 && list.rows[(size_t) index].reportFile.isNotEmpty() && list.onRowClicked != nullptr;
    setMouseCursor (opens ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ExportProjectList::Body::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    const int index = list.rowAt (e.y);
    if (index >= 0 && list.rows[(size_t) index].reportFile.isNotEmpty() && list.onRowClicked)
        list.onRowClicked (index);
}

void ExportProjectList::Body::resized()
{
    // The 32 without a running row is just a resting place, as setProjects hides the strip then.
    const int top = list.running >= 0 ? list.rowTop (list.running) + 32 : 32;
    // Leaves 36 pixels on the left and 6 on the right: a body 500 wide gives 458, one 800 wide is
    // capped at 700. The strip ends at 57 of the row's 58 pixels and so spares the separator line.
    list.strip.setBounds (36, top, juce::jlimit (0, 700, getWidth() - 42), 25);
}
} // namespace sarnik

/*
 * Builds the rows from the records and turns what the user does on a cap or button into a call of
 * one of the list's handlers. setRows makes every row anew, collects the widest cap of each key
 * column and the widest set of buttons, and only then lays out, because each row reads these
 * shared widths from the list. Events travel from cap or button through post to the message queue,
 * so a handler that calls setRows does not destroy the row whose code is still running. The
 * vectors records and rows run in parallel, one entry each per index.
 */
#include "UI/Controls/ShortcutList.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/TextCase.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

ShortcutList::Row::Row (ShortcutList& owner, int rowIndex, const ShortcutRowData& record)
    : list (owner), index (rowIndex), data (record), reset (TRANS ("Reset"), 2), replace (TRANS ("Replace"), 1),
      cancel (TRANS ("Cancel"), 2)
{
    if (data.isHeader())
        return;
    const int keyCount = data.keyTexts.size();
    const bool pending = data.conflictColumn >= 0;
    for (int column = 0; column < 2; ++column)
    {
        // A pending key takes its column even where a key already stands. The first free column
        // gets an empty cap unless a key is pending or the row is fixed. With one key and no
        // conflict, column 0 shows the key and column 1 the plus sign; with that key and a
        // conflict in column 0, only the pending cap is made.
        const bool make = column == data.conflictColumn || column < keyCount || (column == keyCount && !pending && !data.fixed);
        if (!make)
            continue;
        auto cap = std::make_unique<ShortcutKeyCap>();
        // The pending case comes first because its column may also hold a current key. A key
        // without an entry in customKeys counts as a default key.
        if (column == data.conflictColumn)
            cap->setKey (data.pendingKeyText, ShortcutKeyCap::pendingKey);
        else if (column < keyCount && data.fixed)
            cap->setKey (data.keyTexts[column], ShortcutKeyCap::fixedKey);
        else if (column < keyCount)
            cap->setKey (data.keyTexts[column],
                         column < (int) data.customKeys.size() && data.customKeys[(size_t) column] ? ShortcutKeyCap::customKey
                                                                                                   : ShortcutKeyCap::defaultKey);
        else
            cap->setKey ({}, ShortcutKeyCap::emptyCap);
        cap->onKeyPressed = [this, column] (const juce::KeyPress& key)
        {
            // The index is copied because the row may be gone when the posted call runs; the call
            // must not capture this.
            const int row = index;
            list.post ([row, column, key] (ShortcutList& l)
                       {
                           if (l.onKeyAssigned)
                               l.onKeyAssigned (row, column, key);
                       });
        };
        cap->onRemoveKey = [this, column]
        {
            const int row = index;
            list.post ([row, column] (ShortcutList& l)
                       {
                           if (l.onKeyRemoved)
                               l.onKeyRemoved (row, column);
                       });
        };
        if (data.fixed)
        {
            // Without clicks and focus a fixed cap can never start a capture, so its two callbacks
            // stay silent.
            cap->setInterceptsMouseClicks (false, false);
            cap->setWantsKeyboardFocus (false);
        }
        addAndMakeVisible (*cap);
        caps[column] = std::move (cap);
    }

    for (auto* button : {&reset, &replace, &cancel})
        button->setCompact (true);
    reset.setTooltip (TRANS ("Back to the default keys"));
    reset.onClick = [this]
    {
        const int row = index;
        list.post ([row] (ShortcutList& l)
                   {
                       if (l.onResetRow)
                           l.onResetRow (row);
                   });
    };
    replace.onClick = [this]
    {
        const int row = index;
        list.post ([row] (ShortcutList& l)
                   {
                       if (l.onReplace)
                           l.onReplace (row);
                   });
    };
    cancel.onClick = [this]
    {
        const int row = index;
        list.post ([row] (ShortcutList& l)
                   {
                       if (l.onCancel)
                           l.onCancel (row);
                   });
    };
    addChildComponent (reset);
    addChildComponent (replace);
    addChildComponent (cancel);
    // Reset is never shown together with Replace and Cancel, so they can share one column.
    reset.setVisible (data.differsFromDefaults && !pending && !data.fixed);
    replace.setVisible (pending);
    cancel.setVisible (pending);
}

ShortcutKeyCap* ShortcutList::Row::cap (int column) const
{
    return column == 0 || column == 1 ? caps[column].get() : nullptr;
}

int ShortcutList::Row::buttonsWidth()
{
    // isVisible() tells the button's own flag, so the width is right even before the row has been
    // added to the list.
    if (replace.isVisible())
        return replace.getIdealWidth() + cancel.getIdealWidth() + 6;
    return reset.isVisible() ? reset.getIdealWidth() : 0;
}

void ShortcutList::Row::resized()
{
    if (data.isHeader())
        return;
    // The row is cut from the right: buttons, column 1, column 0, with gaps of 6 px, and the name
    // gets the rest. Each cut is limited to the width still left, so a narrow row ends in empty
    // boxes, not negative ones.
    auto area = getLocalBounds().reduced (16, 0);
    const int buttonHeight = SarnikButton::heightFor (true);
    // The buttons' and keys' columns are as wide as their widest row asks, so that the names
    // keep the rest.
    auto buttons = area.removeFromRight (juce::jmin (area.getWidth(), list.buttonColumnWidth()));
    // Buttons are centred in height; one wider than the column is narrowed to it.
    auto place = [&] (SarnikButton& button, bool atRight)
    {
        const int width = juce::jmin (button.getIdealWidth(), buttons.getWidth());
        const int x = atRight ? buttons.getRight() - width : buttons.getX();
        button.setBounds (x, buttons.getY() + (buttons.getHeight() - buttonHeight) / 2, width, buttonHeight);
    };
    place (replace, false);
    place (cancel, true);
    place (reset, false);

    // When no row shows a button the column is empty, and its gap is dropped too.
    if (!buttons.isEmpty())
        area.removeFromRight (juce::jmin (6, area.getWidth()));
    auto column1 = area.removeFromRight (juce::jmin (list.capColumnWidth (1), area.getWidth()));
    area.removeFromRight (juce::jmin (6, area.getWidth()));
    auto column0 = area.removeFromRight (juce::jmin (list.capColumnWidth (0), area.getWidth()));
    const juce::Rectangle<int> columns[2] = {column0, column1};
    for (int column = 0; column < 2; ++column)
        if (auto* c = caps[column].get())
        {
            const auto& box = columns[column];
            // A cap starts at the left of its column and is as wide as it asks, so an idle plus
            // sign stays small in a wide column. At a height of 22 it sits 5 px from the top of a
            // row of 32, or 12 px in one of 46.
            c->setBounds (box.getX(), box.getY() + (box.getHeight() - 22) / 2, juce::jmin (c->idealWidth(), box.getWidth()), 22);
        }
    area.removeFromRight (juce::jmin (6, area.getWidth()));
    nameBounds = area;
    // A name cut short is whole in its tooltip.
    const bool cut = std::ceil (uiFont (13.0f, false).getStringWidthFloat (data.name)) > (float) nameBounds.getWidth();
    setTooltip (cut ? data.name : juce::String());
}

void ShortcutList::Row::paint (juce::Graphics& g)
{
    if (data.isHeader())
    {
        g.setColour (colour (textDim));
        g.setFont (uiFont (11.0f, true));
        g.drawText (upperCaseText (data.sectionTitle), getLocalBounds().reduced (16, 0).withTrimmedTop (8),
                    juce::Justification::centredLeft, false);
        return;
    }
    const bool pending = data.conflictColumn >= 0;
    if (pending)
        g.fillAll (colour (warning).withAlpha (0.06f));
    g.setColour (colour (line).withAlpha (0.5f));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (colour (data.differsFromDefaults ? text : textSoft));
    g.setFont (uiFont (13.0f, false));
    if (!pending)
    {
        g.drawText (data.name, nameBounds, juce::Justification::centredLeft, true);
        return;
    }
    // A pending row shows the name above the conflict text. In a row 46 px high the middle is 23,
    // so the name gets 4 to 19 and the conflict 23 to 42.
    const int middle = nameBounds.getY() + nameBounds.getHeight() / 2;
    const auto upper = juce::Rectangle<int>::leftTopRightBottom (nameBounds.getX(), nameBounds.getY() + 4, nameBounds.getRight(), middle - 4);
    const auto lower = juce::Rectangle<int>::leftTopRightBottom (nameBounds.getX(), middle, nameBounds.getRight(), nameBounds.getBottom() - 4);
    g.drawText (data.name, upper, juce::Justification::bottomLeft, true);
    g.setColour (colour (warning));
    g.setFont (uiFont (11.0f, false));
    g.drawText (data.conflictText, lower, juce::Justification::topLeft, true);
}

ShortcutList::ShortcutList()
{
    view.setViewedComponent (&content, false);
    view.setScrollBarsShown (true, false);
    addAndMakeVisible (view);
}

ShortcutList::~ShortcutList()
{
    // The rows refer to this list and are children of content, so they go first. The viewport does
    // not own content and is made to let go of it before the members are destroyed.
    rows.clear();
    view.setViewedComponent (nullptr, false);
}

void ShortcutList::post (std::function<void (ShortcutList&)> call)
{
    // The pointer turns null when the list is deleted, so a call still in the queue then does
    // nothing.
    juce::Component::SafePointer<ShortcutList> self (this);
    platform::postToMessageThread ([self, call = std::move (call)]
                                   {
                                       if (auto* l = self.getComponent())
                                           call (*l);
                                   });
}

int ShortcutList::heightOf (const ShortcutRowData& record)
{
    if (record.isHeader())
        return 30;
    return record.conflictColumn >= 0 ? 46 : 32;
}

void ShortcutList::setRows (const std::vector<ShortcutRowData>& newRecords)
{
    // The old rows leave first, so that none of them is laid out with the new widths.
    rows.clear();
    records = newRecords;
    // A column with a cap keeps the room to show "Press keys..." and "Not available".
    capWidths[0] = capWidths[1] = 0;
    buttonsWidth = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto row = std::make_unique<Row> (*this, (int) i, records[i]);
        // The minimum width counts even for an empty cap, so the column does not have to grow when
        // a capture starts.
        for (int column = 0; column < 2; ++column)
            if (auto* c = row->cap (column))
                capWidths[column] = juce::jmax (capWidths[column], ShortcutKeyCap::minimumWidth(), c->idealWidth());
        buttonsWidth = juce::jmax (buttonsWidth, row->buttonsWidth());
        content.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
    resized();
}

ShortcutList::Row* ShortcutList::row (int index) const
{
    return index >= 0 && index < (int) rows.size() ? rows[(size_t) index].get() : nullptr;
}

void ShortcutList::flashNotAvailable (int index, int column)
{
    if (auto* r = row (index))
        if (auto* c = r->cap (column))
            c->flashNotAvailable();
}

void ShortcutList::resized()
{
    view.setBounds (getLocalBounds());
    // The scroll bar's room is kept free whether it shows or not, so the columns do not shift when
    // it appears.
    const int width = juce::jmax (0, getWidth() - view.getScrollBarThickness());
    int y = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int height = heightOf (records[i]);
        rows[i]->setBounds (0, y, width, height);
        y += height;
    }
    // The size alone: the content's place is the scroll position, which a change keeps.
    content.setSize (width, juce::jmax (y, getHeight()));
}

void ShortcutList::paint (juce::Graphics& g)
{
    g.fillAll (colour (panelLight));
}
} // namespace sarnik

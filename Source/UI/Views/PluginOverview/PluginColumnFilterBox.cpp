/*
 * Lets the user narrow a table column by ticking entries, with an optional maker search and an
 * optional range of years. Drawing, hit testing and the scroll height all go through shownEntries,
 * so they agree on which row is where. A click on a row does not tick it: the key goes out through
 * onToggle, and the ticks change through setChecked or clearChecks. Years go out through
 * onYearsChanged once they are fully typed, while values set from code stay silent.
 */
#include "UI/Views/PluginOverview/PluginColumnFilterBox.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
constexpr int rowHeight = 26;
const juce::String unknownMakerKey = "maker-unknown";

int labelWidth (const juce::String& text)
{
    // Rounded up with 2 px to spare, so the measured text is not cut off.
    return (int) std::ceil (uiFont (13.0f, false).getStringWidthFloat (text)) + 2;
}
} // namespace

// Paints all shown rows in one component and finds the clicked one from its y position. It keeps
// no list of its own but asks the box each time, so a changed search or order needs only a new
// layout or repaint.
class PluginColumnFilterBox::Rows : public juce::Component
{
public:
    explicit Rows (PluginColumnFilterBox& owner) : box (owner) {}

    void mouseUp (const juce::MouseEvent& event) override
    {
        // Integer division rounds towards zero, so without this check a release at y = -5 would
        // count as row 0. A drag is not taken as a click.
        if (event.mouseWasDraggedSinceMouseDown() || event.y < 0)
            return;
        const auto shown = box.shownEntries();
        // A release at y = 60 gives 60 / 26 = row 2; below the last row the index fails the size
        // check.
        const auto index = (size_t) (event.y / rowHeight);
        if (index >= shown.size() || !box.onToggle)
            return;
        const auto key = shown[index]->key; // the handler may change the entries
        box.onToggle (key);
    }

    void paint (juce::Graphics& g) override
    {
        g.setFont (uiFont (13.0f, false));
        const int width = getWidth();
        int y = 0;
        for (const auto* entry : box.shownEntries())
        {
            const auto row = juce::Rectangle<int> (0, y, width, rowHeight).toFloat();
            g.setColour (juce::Colour (entry->checked ? accentSoft : panel));
            g.fillRoundedRectangle (row, 3.0f);
            g.setColour (juce::Colour (entry->checked ? accent : lineHi));
            g.drawRoundedRectangle (juce::Rectangle<float> (5.0f, (float) y + 6.0f, 14.0f, 14.0f), 2.0f, 1.0f);
            if (entry->checked)
            {
                g.setColour (juce::Colour (accent));
                g.drawLine (8.0f, (float) y + 13.0f, 11.0f, (float) y + 17.0f, 1.5f);
                g.drawLine (11.0f, (float) y + 17.0f, 17.0f, (float) y + 9.0f, 1.5f);
            }
            g.setColour (juce::Colour (text));
            // In a row 304 wide the label gets 304 - 27 - 50 = 227 px and ends at 254, just before
            // the count, which starts at 256.
            g.drawText (entry->label, 27, y, juce::jmax (0, juce::jmax (0, width - 27) - 50), rowHeight,
                        juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (textDim));
            g.drawText (juce::String (entry->count), width - 48, y, 43, rowHeight, juce::Justification::centredRight,
                        false);
            y += rowHeight;
        }
    }

private:
    PluginColumnFilterBox& box;
};

PluginColumnFilterBox::PluginColumnFilterBox (const juce::String& columnTitle,
                                              std::vector<PluginColumnFilterEntry>&& choices, bool search,
                                              bool years)
    : title (columnTitle), entries (std::move (choices)), searchMode (search), yearMode (years),
      rows (std::make_unique<Rows> (*this))
{
    // These heights must match the steps in resized: 86 is the 14 px margin, 30 for the title and
    // 42 for the footer; 38 is the search field with its gap; 70 is the year row, hint and gaps.
    // Three entries alone give 78 + 86 = 164. From the eleventh entry on the list scrolls instead
    // of growing.
    setSize (330, rowHeight * juce::jmin ((int) entries.size(), 10) + 86 + (searchMode ? 38 : 0)
                      + (yearMode ? 70 : 0));

    if (searchMode)
    {
        searchField.setTextToShowWhenEmpty (TRANS ("Search maker"), juce::Colour (textDim));
        searchField.onTextChange = [this] { layoutRows(); };
        addAndMakeVisible (searchField);
    }
    if (yearMode)
    {
        const int year = juce::Time::getCurrentTime().getYear();
        // The years shown are only hints; a field left empty sets no limit on its side.
        fromField.setTextToShowWhenEmpty (juce::String (year - 5), juce::Colour (textFaint));
        toField.setTextToShowWhenEmpty (juce::String (year), juce::Colour (textFaint));
        for (auto* field : {&fromField, &toField})
        {
            field->setInputRestrictions (4, "0123456789");
            field->onTextChange = [this] { yearTyped(); };
            addAndMakeVisible (*field);
        }
    }

    for (auto* button : {&clearButton, &doneButton})
    {
        button->setCompact (true);
        addAndMakeVisible (*button);
    }
    clearButton.onClick = [this] { clear(); };
    doneButton.onClick = [this] { done(); };

    // The box owns the rows, so the viewport is told not to delete them, and the destructor takes
    // them out of it.
    viewport.setViewedComponent (rows.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    // setSize already ran the layout, but before the buttons were compact and the rows were in the
    // viewport, so it is repeated here.
    resized();
}

PluginColumnFilterBox::~PluginColumnFilterBox()
{
    viewport.setViewedComponent (nullptr, false);
}

juce::Component& PluginColumnFilterBox::getRows()
{
    return *rows;
}

// The pointers lead into entries: use them at once, and not after entries has been changed or
// sorted. An empty search shows everything.
std::vector<const PluginColumnFilterEntry*> PluginColumnFilterBox::shownEntries() const
{
    std::vector<const PluginColumnFilterEntry*> shown;
    const auto search = searchMode ? searchField.getText() : juce::String();
    for (const auto& entry : entries)
        if (search.isEmpty() || entry.label.containsIgnoreCase (search))
            shown.push_back (&entry);
    return shown;
}

void PluginColumnFilterBox::setYears (std::optional<std::int32_t> from, std::optional<std::int32_t> to)
{
    if (!yearMode)
        return;
    // A missing year, or one below 1000 such as 999, becomes an empty field, since yearTyped waits
    // for four characters. The texts are set without notification, so onYearsChanged is not called
    // back.
    const auto textOf = [] (const std::optional<std::int32_t>& year)
    { return year && *year >= 1000 ? juce::String (*year) : juce::String(); };
    fromField.setText (textOf (from), false);
    toField.setText (textOf (to), false);
}

void PluginColumnFilterBox::setChecked (const juce::String& key, bool checked)
{
    // Every entry with the key is changed, and onToggle is not called, so a toggle handler can
    // call this without looping.
    for (auto& entry : entries)
        if (entry.key == key)
            entry.checked = checked;
    rows->repaint();
}

void PluginColumnFilterBox::clearChecks()
{
    for (auto& entry : entries)
        entry.checked = false;
    rows->repaint();
}

void PluginColumnFilterBox::recount (const std::function<std::int32_t (const PluginColumnFilterEntry&)>& count)
{
    if (!count)
        return;
    for (auto& entry : entries)
        entry.count = count (entry);
    // Only the search list is ordered by count; other lists keep the order they were given. The
    // number of shown rows stays the same, so a repaint is enough.
    if (searchMode)
        sortBySearchRules();
    rows->repaint();
}

void PluginColumnFilterBox::sortBySearchRules()
{
    // The unknown maker goes last whatever its count, then higher counts come first, then labels
    // by alphabet without regard to case. Counts of 3 for A, 5 for B and 9 for unknown give B, A,
    // unknown. Full ties keep their earlier order.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const PluginColumnFilterEntry& a, const PluginColumnFilterEntry& b)
                      {
                          const bool aUnknown = a.key == unknownMakerKey, bUnknown = b.key == unknownMakerKey;
                          if (aUnknown != bUnknown)
                              return bUnknown;
                          if (a.count != b.count)
                              return a.count > b.count;
                          return a.label.compareIgnoreCase (b.label) < 0;
                      });
}

void PluginColumnFilterBox::yearTyped()
{
    auto from = fromField.getText();
    auto to = toField.getText();
    // A half-typed year such as "20" in either field holds back the report, so the last reported
    // range stays in force until both fields are empty or complete.
    if (from.isNotEmpty() && from.length() != 4)
        return;
    if (to.isNotEmpty() && to.length() != 4)
        return;
    // A reversed range is turned round: 2024 to 2020 becomes 2020 to 2024 in the fields and in the
    // report. Setting the texts silently keeps this method from being entered again.
    if (from.length() == 4 && to.length() == 4 && to.getIntValue() < from.getIntValue())
    {
        std::swap (from, to);
        fromField.setText (from, false);
        toField.setText (to, false);
    }
    if (onYearsChanged)
        onYearsChanged (from.length() == 4 ? std::optional<std::int32_t> (from.getIntValue()) : std::nullopt,
                        to.length() == 4 ? std::optional<std::int32_t> (to.getIntValue()) : std::nullopt);
}

// The year fields are emptied without a call to onYearsChanged, so the special key is the only
// notice the owner gets, for ticks and years alike. The search text stays.
void PluginColumnFilterBox::clear()
{
    clearChecks();
    if (yearMode)
    {
        fromField.setText ({}, false);
        toField.setText ({}, false);
    }
    if (onToggle)
        onToggle ("__clear__");
}

void PluginColumnFilterBox::done()
{
    // Does nothing when the box is not inside a call-out.
    if (auto* callOut = findParentComponentOfClass<juce::CallOutBox>())
        callOut->dismiss();
}

void PluginColumnFilterBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (panel));
    g.setFont (uiFont (14.0f, true));
    g.setColour (juce::Colour (text));
    g.drawText (title, 14, 14, getWidth() - 28, 22, juce::Justification::centredLeft, true);
    if (yearMode)
    {
        g.setFont (uiFont (13.0f, false));
        g.setColour (juce::Colour (textSoft));
        g.drawText (TRANS ("from"), fromLabelArea, juce::Justification::centredLeft, true);
        g.drawText (TRANS ("to"), toLabelArea, juce::Justification::centredLeft, true);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (textDim));
        g.drawFittedText (TRANS ("Years, for example 2020"), hintArea, juce::Justification::centredLeft, 1);
    }
    g.setColour (juce::Colour (line));
    // The line sits at the same 42 px from the bottom where resized ends the list.
    g.fillRect (0, getHeight() - 42, getWidth(), 1);
}

void PluginColumnFilterBox::resized()
{
    const auto inner = getLocalBounds().reduced (14);
    const int innerLeft = inner.getX(), innerWidth = juce::jmax (0, inner.getWidth());
    const int bottom = inner.getY() + juce::jmax (0, inner.getHeight());
    int y = inner.getY();
    // Every step takes at most what is left of the inner area.
    const auto take = [&] (int height)
    {
        const int taken = juce::jlimit (0, juce::jmax (0, bottom - y), height);
        const int top = y;
        y += taken;
        return std::pair<int, int> (top, taken);
    };

    // Leaves room for the title, which paint draws at a fixed place.
    take (30);
    if (searchMode)
    {
        const auto [top, height] = take (30);
        searchField.setBounds (innerLeft, top, innerWidth, height);
        take (8);
    }
    if (yearMode)
    {
        const auto [top, height] = take (30);
        int x = innerLeft;
        const int right = innerLeft + innerWidth;
        // Hands out the year row from left to right, cutting each piece to the space left. The
        // labels are measured in the interface language, so longer words push the fields to the
        // right.
        const auto next = [&] (int width)
        {
            const juce::Rectangle<int> area (x, top, juce::jlimit (0, juce::jmax (0, right - x), width), height);
            x = area.getRight();
            return area;
        };
        fromLabelArea = next (labelWidth (TRANS ("from")) + 8);
        fromField.setBounds (next (72));
        next (14);
        toLabelArea = next (labelWidth (TRANS ("to")) + 8);
        toField.setBounds (next (72));
        take (6);
        const auto [hintTop, hintHeight] = take (18);
        hintArea = {innerLeft, hintTop, innerWidth, hintHeight};
        take (16);
    }
    const int footer = getHeight() - 42;
    // In a box too short for its upper parts the list starts at the footer with height 0 instead
    // of a negative one.
    const int viewTop = juce::jmin (y, footer);
    viewport.setBounds (innerLeft, viewTop, innerWidth, juce::jmax (0, footer - viewTop));
    // Has to follow the viewport bounds, because the row width is read from the viewport.
    layoutRows();

    const int buttonHeight = SarnikButton::heightFor (true);
    clearButton.setBounds (14, getHeight() - 35, clearButton.getIdealWidth(), buttonHeight);
    const int doneWidth = doneButton.getIdealWidth();
    doneButton.setBounds (getWidth() - 14 - doneWidth, getHeight() - 35, doneWidth, buttonHeight);
}

// The height of the rows sets how far the list scrolls: 7 shown entries give 182 px. It must run
// again whenever the search changes the number shown.
void PluginColumnFilterBox::layoutRows()
{
    rows->setSize (viewport.getMaximumVisibleWidth(), rowHeight * (int) shownEntries().size());
    rows->repaint();
}

} // namespace sarnik

/*
 * Lets the user narrow the project list by plugin, through a button that shows the current filter
 * and a popup that offers the choices. The popup holds the full plugin list, filters it by the
 * search text and hands the matching rows to a reusable list control, which reports a chosen key
 * back. The popup then calls onFilterChosen with a kind, a key and a label; it doesn't mark the
 * choice itself, so the owner answers with setActiveFilter and the button's setFilterState. Row
 * positions in the popup are fixed pixel offsets that painting, hit testing, tooltips and layout
 * all have to share.
 */
#include "UI/Views/PluginFilter.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 plain = 0xff1a1d21, active = 0xff2a1f10, accent = 0xffff8c00, pressed = 0xffa85c00,
                       hoverBorder = 0xff454b56, border = 0xff333840, mainText = 0xffe6e8ea, muted = 0xff8b9099,
                       muted2 = 0xff6a7078, secondary = 0xffffa12e;

// Rounded up, so a field of this width doesn't cut off the text's last fraction of a pixel.
int widthOf (const juce::String& text, bool bold, float size = 11.0f)
{
    return (int) std::ceil (uiFont (size, bold).getStringWidthFloat (text));
}

// The trailing space is part of the string; callers add the space in front themselves where they
// need it.
juce::String middleDot()
{
    return juce::String::fromUTF8 ("\xc2\xb7 ");
}

const juce::String clearGlyph = juce::String::fromUTF8 ("\xc3\x97");
} // namespace

// Only 1 takes the singular text; 0 goes through the plural pattern like all larger numbers.
juce::String projectCountText (int n)
{
    return n == 1 ? TRANS ("1 project") : interfaceCountedText (TRANS ("COUNT projects"), n);
}

// The prongs and the cable are open lines without area, so this path has to be stroked; a fill
// would show the body alone.
juce::Path pluginsTabIconPath()
{
    juce::Path p;
    p.startNewSubPath (5.0f, 1.0f);
    p.lineTo (5.0f, 4.5f);
    p.startNewSubPath (9.0f, 1.0f);
    p.lineTo (9.0f, 4.5f);
    p.addRoundedRectangle (2.5f, 4.5f, 9.0f, 5.5f, 1.8f);
    p.startNewSubPath (7.0f, 10.0f);
    p.lineTo (7.0f, 13.0f);
    return p;
}

// Built from closed shapes, so unlike the tab icon it can be filled. The button scales it by 0.75.
juce::Path plugIconPath()
{
    juce::Path p;
    p.addRectangle (5.0f, 1.5f, 1.6f, 4.0f);
    p.addRectangle (9.4f, 1.5f, 1.6f, 4.0f);
    p.addRoundedRectangle (3.0f, 5.5f, 10.0f, 6.0f, 2.0f);
    p.addRectangle (7.2f, 11.5f, 1.6f, 3.5f);
    return p;
}

// --- choice list ---------------------------------------------------------------

PluginChoiceList::PluginChoiceList()
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (plain));
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (border));
    list.setOutlineThickness (1);
    addAndMakeVisible (list);
}

PluginChoiceList::~PluginChoiceList()
{
    // Detaches the model first, because the list box is a member and still exists after this body
    // has run, while the object it would ask for rows is being taken apart.
    list.setModel (nullptr);
}

// The list box has to be told about a new row count through updateContent(). The highlight is a
// key and not a row number, so it stays with its entry when rows move or are filtered out.
void PluginChoiceList::setItems (std::vector<PluginChoice> items)
{
    choices = std::move (items);
    list.updateContent();
    repaint();
}

void PluginChoiceList::setHighlight (const juce::String& key)
{
    highlight = key;
    list.repaint();
}

// Choosing the highlighted row again reports an empty key, which means "take the filter off". The
// highlight itself isn't changed here; that waits for setHighlight.
void PluginChoiceList::selectRow (int index)
{
    if (index < 0 || index >= (int) choices.size() || !onChoose)
        return;
    const auto& key = choices[(size_t) index].key;
    onChoose (key == highlight ? juce::String() : key);
}

void PluginChoiceList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box may ask for rows past the end to fill its visible area, so the range has to be
    // checked before the vector is read.
    if (row < 0 || row >= (int) choices.size())
        return;
    const auto& c = choices[(size_t) row];
    // The current choice is the highlight key alone; the rows' own flags are the owners' business.
    const bool chosen = highlight.isNotEmpty() && c.key == highlight;
    if (chosen)
    {
        g.setColour (juce::Colour (active));
        g.fillRect (0, 0, width, height);
        g.setColour (juce::Colour (accent));
        g.fillRect (0, 0, 2, height);
    }
    // The name gets its own width up to a limit that keeps the count column free. In a row 308 px
    // wide it ends at 240 at most; a name of 100 px leaves the detail 308 - 100 - 74 = 134 px from
    // x = 116, ending 8 px before the count at 258.
    const int nameWidth = juce::jmax (0, juce::jmin (widthOf (c.name, false), width - 68));
    g.setFont (uiFont (11.0f, false));
    // Dimmed wins over chosen, so a dimmed row keeps its grey text even when highlighted.
    g.setColour (juce::Colour (c.dimmed ? muted2 : chosen ? accent : mainText));
    g.drawText (c.name, 10, 0, nameWidth, height, juce::Justification::centredLeft, true);
    g.setFont (uiFont (9.0f, false));
    g.setColour (juce::Colour (muted2));
    g.drawText (c.detail, nameWidth + 16, 0, juce::jmax (0, width - nameWidth - 74), height,
                juce::Justification::centredLeft, true);
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (c.dimmed ? muted2 : mainText));
    g.drawText (c.countText, width - 50, 0, 42, height, juce::Justification::centredRight, true);
}

juce::String PluginChoiceList::getTooltipForRow (int row)
{
    return row >= 0 && row < (int) choices.size() ? choices[(size_t) row].tooltip : juce::String();
}

void PluginChoiceList::resized()
{
    list.setBounds (getLocalBounds());
}

// --- button --------------------------------------------------------------------

PluginFilterButton::PluginFilterButton() : juce::Button ("Plugins")
{
    setTitle (TRANS ("Plugins"));
    setWantsKeyboardFocus (true);
    // The button can be reached by keyboard, but a mouse click leaves the focus where it was, for
    // example in a text field.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Mode 0 means no filter, mode 1 a single plugin with the "Plugin:" prefix, and other modes show
// the label alone. The title is renewed too, so that assistive software reads the current filter.
void PluginFilterButton::setFilterState (const juce::String& label, int count, int mode, bool waiting)
{
    filterLabel = label;
    projectCount = count;
    filterMode = mode;
    waitingForScan = waiting;
    setTitle (description());
    repaint();
}

// The full wording, without regard to the room on the button. Mode 1 with the label "Reverb" and
// 12 projects gives "Plugin: Reverb", the dot and "12 projects". While a scan is awaited no count
// is named.
juce::String PluginFilterButton::description() const
{
    if (filterMode == 0)
        return TRANS ("Plugins");
    if (waitingForScan)
        return TRANS ("NAME (waiting for the plugin scan)").replace ("NAME", filterLabel);
    return (filterMode == 1 ? TRANS ("Plugin: ") : juce::String()) + filterLabel + " " + middleDot() +
           projectCountText (projectCount);
}

// Measures the parts in bold and adds fixed room for icon, gaps, chevron and clear area. The
// additions go with the offsets in paintButton and have to change together with them.
int PluginFilterButton::preferredWidth() const
{
    if (filterMode == 0)
        return widthOf (TRANS ("Plugins"), false) + 48;
    if (waitingForScan)
        return widthOf (description(), true) + 79;
    return (filterMode == 1 ? widthOf (TRANS ("Plugin: "), true) : 0) + widthOf (filterLabel, true) +
           widthOf (middleDot() + projectCountText (projectCount), true) + 85;
}

// Leaves the label out, as it may be shortened, but keeps the count whole. The 125 px cover 27 up
// to the text, 48 for chevron and clear area, a gap of 12, and 38 for the label, just under the 40
// px floor in paintButton.
int PluginFilterButton::minimumWidth() const
{
    if (filterMode == 0)
        return 88;
    return widthOf (middleDot() + projectCountText (projectCount), false) + 125;
}

// Empty without a filter, so contains() fails and the whole button acts as a normal one.
juce::Rectangle<int> PluginFilterButton::clearZone() const
{
    if (filterMode == 0)
        return {};
    return getLocalBounds().removeFromRight (juce::jmin (24, getWidth()));
}

void PluginFilterButton::mouseDown (const juce::MouseEvent& e)
{
    // A press on the clear area is kept from juce::Button, which would otherwise treat it as a
    // click on the button. The flag remembers where the press began, so mouseUp can send the
    // release down the same path.
    pressInClearArea = clearZone().contains (e.getPosition());
    if (!pressInClearArea)
        juce::Button::mouseDown (e);
}

void PluginFilterButton::mouseUp (const juce::MouseEvent& e)
{
    if (!pressInClearArea)
    {
        juce::Button::mouseUp (e);
        return;
    }
    pressInClearArea = false;
    // Clearing needs press and release both inside the area, so dragging off it cancels. The flag
    // is reset before the callback runs.
    if (clearZone().contains (e.getPosition()) && onClear)
        onClear();
}

void PluginFilterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const float cy = b.getY() + b.getHeight() * 0.5f;
    const float alpha = isEnabled() ? 1.0f : 0.38f;
    g.setColour (juce::Colour (filterMode != 0 ? active : plain));
    g.fillRoundedRectangle (b, 5.0f);
    // The first match wins: an open popup or a set filter, then pressed, then hovered, then the
    // resting border.
    const auto outline = popupOpen || filterMode != 0 ? accent : down ? pressed : highlighted ? hoverBorder : border;
    g.setColour (juce::Colour (outline));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);

    const auto content = juce::Colour (filterMode != 0 ? accent : mainText).withMultipliedAlpha (alpha);
    auto icon = plugIconPath();
    icon.applyTransform (juce::AffineTransform::scale (0.75f).translated (b.getX() + 9.0f, cy - 6.0f));
    g.setColour (content);
    g.fillPath (icon);
    g.strokePath (icon, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const int w = getWidth();
    // Text starts after a 9 px margin and an 18 px icon column, so at 27; the limits shrink the
    // column on a very narrow button.
    const int G = 9 + juce::jmin (juce::jmax (w - 18, 0), 18);
    float chevronX = (float) w - 14.0f;
    if (filterMode == 0)
    {
        // F is what remains for text beside the icon column, and 12 px of it are left for the
        // chevron. A width of 100 gives 82 - 18 = 64, so the text gets 52 px, from 27 to 79.
        const int F = juce::jmax (w - 18, 0) - juce::jmin (juce::jmax (w - 18, 0), 18);
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (mainText).withMultipliedAlpha (alpha));
        g.drawFittedText (TRANS ("Plugins"), {G, 0, juce::jmax (F - 12, 0), getHeight()}, juce::Justification::centredLeft,
                          1);
    }
    else
    {
        // Room is reserved from the right: M ends the part before the clear area, L the text
        // before the chevron. At a width of 200, M = 170 and L = 152, the chevron sits at 158 and
        // the divider at 168.
        const int M = w - juce::jmin (w, 30);
        const int L = M - 18;
        const auto second = waitingForScan ? description() : middleDot() + projectCountText (projectCount);
        const auto secondColour = juce::Colour (secondary).withMultipliedAlpha (alpha);
        if (waitingForScan)
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (secondColour);
            g.drawFittedText (second, {G, 0, juce::jmax (0, L - G), getHeight()}, juce::Justification::centredLeft, 1);
        }
        else
        {
            const auto prefix = TRANS ("Plugin:");
            // The prefix is the first thing to go when space is short. With a count of 60 px and a
            // prefix of 40 it needs a button of at least 231 px.
            const bool withPrefix =
                filterMode == 1 && w >= widthOf (second, false) + 131 + widthOf (prefix, false);
            const int prefixWidth = withPrefix ? widthOf (prefix, false) : 0;
            const int secondWidth = widthOf (second, false);
            // The label gets what the other parts leave, but at least 40 px. A width of 300
            // without prefix and with a count of 70 gives 252 - 27 - 70 - 12 = 143, of which 6 are
            // kept as a gap.
            const int U = juce::jmax (L - G - (withPrefix ? 6 : 0) - prefixWidth - secondWidth - 12, 40);
            int x = G;
            g.setFont (uiFont (11.0f, false));
            if (withPrefix)
            {
                g.setColour (secondColour);
                g.drawText (prefix, x, 0, prefixWidth, getHeight(), juce::Justification::centredLeft, false);
                x += prefixWidth + 6;
            }
            g.setFont (uiFont (11.0f, true));
            g.setColour (juce::Colour (accent).withMultipliedAlpha (alpha));
            g.drawFittedText (filterLabel, {x, 0, juce::jmax (U - 6, 0), getHeight()}, juce::Justification::centredLeft, 1);
            g.setFont (uiFont (11.0f, false));
            g.setColour (secondColour);
            // The count is anchored to the right end, so it stays put while the label changes
            // length.
            g.drawText (second, L - secondWidth, 0, secondWidth, getHeight(), juce::Justification::centredLeft, false);
        }
        g.setColour (juce::Colour (pressed));
        g.fillRect ((float) M - 2.0f, cy - 7.0f, 1.0f, 14.0f);
        const auto zone = clearZone().toFloat();
        // The hover effect is worked out during painting from the current mouse position, so it
        // shows only as fresh as the last repaint.
        const bool overZone = isMouseOver() && clearZone().contains (getMouseXYRelative());
        if (overZone)
        {
            g.setColour (juce::Colour (pressed));
            g.fillEllipse (zone.withSizeKeepingCentre (18.0f, 18.0f));
        }
        g.setColour (juce::Colour (overZone ? mainText : accent));
        g.setFont (uiFont (13.0f, false));
        g.drawText (clearGlyph, zone, juce::Justification::centred, false);
        chevronX = (float) w - 42.0f;
    }
    juce::Path chevron;
    chevron.startNewSubPath (chevronX - 2.5f, cy - 1.5f);
    chevron.lineTo (chevronX, cy + 1.5f);
    chevron.lineTo (chevronX + 2.5f, cy - 1.5f);
    g.setColour (content);
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// --- popup ---------------------------------------------------------------------

PluginFilterPopup::PluginFilterPopup()
{
    // The right border keeps typed text clear of the hit count laid over the field: text ends 88
    // px from the popup's right edge, and the label starts at 84.
    search.setBorder ({0, 8, 0, 72});
    search.setTextToShowWhenEmpty (TRANS ("Find a plugin"), juce::Colour (muted));
    search.onTextChange = [this]
    {
        rebuildList();
        resized();
        repaint();
    };
    search.onReturnKey = [this]
    {
        // Return acts only when the search has narrowed the list to one row, so it can't pick an
        // arbitrary hit. If that row is the active filter, this takes the filter off.
        if (list.rowCount() == 1)
            list.selectRow (0);
    };
    search.onEscapeKey = [this]
    {
        if (onCloseRequest)
            onCloseRequest();
    };
    addAndMakeVisible (search);
    foundLabel.setJustificationType (juce::Justification::centredRight);
    foundLabel.setFont (uiFont (9.0f, false));
    foundLabel.setColour (juce::Label::textColourId, juce::Colour (muted2));
    // The label lies on top of the search field, so clicks have to pass through it to reach the
    // field.
    foundLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (foundLabel);
    list.onChoose = [this] (const juce::String& key)
    {
        // An empty key means the active filter is being removed. The entry's name is then looked
        // up by the old key, while the empty key itself is passed on, so the receiver learns which
        // plugin was dropped. A key that isn't in entries reports nothing.
        const auto wanted = key.isNotEmpty() ? key : currentFilter;
        for (const auto& e : entries)
            if (e.key == wanted)
            {
                if (onFilterChosen)
                    onFilterChosen ("group", key, e.name);
                return;
            }
    };
    addAndMakeVisible (list);
    rebuildList();
}

// Also sets installedKnown, as setScanning does, so whichever of the two is called last decides
// whether the "missing" row can be used.
void PluginFilterPopup::setCounts (int withList, int missing, bool known)
{
    withListCount = withList;
    missingCount = missing;
    installedKnown = known;
    repaint();
}

// State 0 is no scan pending, 1 checking and 2 failed. The row for missing plugins is usable in
// state 0 only.
void PluginFilterPopup::setScanning (int state)
{
    scanState = state;
    installedKnown = state == 0;
    repaint();
}

void PluginFilterPopup::setPlugins (std::vector<PluginFilterEntry> list_)
{
    entries = std::move (list_);
    rebuildList();
    resized();
    repaint();
}

// Marks the choice without calling onFilterChosen, so the owner can call it from that very
// callback without starting a loop. The two fixed rows compare with the keys "all" and "missing".
void PluginFilterPopup::setActiveFilter (const juce::String& key)
{
    currentFilter = key;
    list.setHighlight (key);
    repaint();
}

void PluginFilterPopup::clearActiveFilter()
{
    setActiveFilter ({});
}

void PluginFilterPopup::resetSearch()
{
    // The text is cleared without a change message, so the rebuild that onTextChange would have
    // done follows by hand.
    search.setText ({}, false);
    rebuildList();
    resized();
    repaint();
}

int PluginFilterPopup::listHeight() const
{
    const int rows = list.rowCount() * 24;
    // None or one row still gets 26 px, which is also the height of the "no plugin" message. The
    // upper limit shows twelve and a half rows: 5 rows give 120, 13 rows would be 312 and become
    // 300.
    return juce::jmin (rows < 25 ? 26 : rows, 300);
}

int PluginFilterPopup::preferredHeight() const
{
    // 96 of the 124 px lie above the list, for the fixed rows and the column heads; 28 lie below,
    // a gap of 4 and the 24 px footer. 5 rows give 32 + 120 + 124 = 276.
    return 32 + listHeight() + 124;
}

// Filters by a case-insensitive part of the name and keeps the order of entries. The new rows have
// to be set first, because visibility, hit count and popup height below all read the row count.
// Callers follow up with resized(), since setSize does nothing when the height happens to stay the
// same.
void PluginFilterPopup::rebuildList()
{
    const auto q = search.getText().trim().toLowerCase();
    std::vector<PluginChoice> rows;
    for (const auto& e : entries)
        if (q.isEmpty() || e.name.toLowerCase().contains (q))
            rows.push_back ({e.key, e.name, e.formats, juce::String (e.projectCount), e.key == currentFilter, false, {}});
    list.setItems (std::move (rows));
    // The list is hidden only for a search without hits, where paint writes a message in its
    // place. An empty library of plugins keeps the empty frame.
    list.setVisible (!(list.rowCount() == 0 && q.isNotEmpty()));
    foundLabel.setText (q.isNotEmpty() ? interfaceCountedText (TRANS ("COUNT found"), list.rowCount()) : juce::String(),
                        juce::dontSendNotification);
    foundLabel.setVisible (q.isNotEmpty());
    setSize (340, preferredHeight());
}

// Wording for three cases: hits out of the total, the plain total when a search finds nothing, and
// the total with its order. "Most used first" relies on the order given to setPlugins, as nothing
// here sorts. For a single plugin the pattern has no TOTAL, so the second replace changes nothing.
juce::String PluginFilterPopup::footerText() const
{
    const auto q = search.getText().trim();
    const int n = (int) entries.size();
    if (q.isNotEmpty() && list.rowCount() > 0)
        return (n == 1 ? TRANS ("COUNT of 1 plugin") : TRANS ("COUNT of TOTAL plugins"))
            .replace ("COUNT", interfaceCountText (list.rowCount()))
            .replace ("TOTAL", interfaceCountText (n));
    if (q.isNotEmpty())
        return n == 1 ? TRANS ("1 plugin") : interfaceCountedText (TRANS ("COUNT plugins"), n);
    return n == 1 ? TRANS ("1 plugin, most used first")
                  : interfaceCountedText (TRANS ("COUNT plugins, most used first"), n);
}

// Kind is a fixed identifier and is never translated; only the label is. Missing plugins can't be
// told before the installed ones are known, so that choice is ignored until then.
void PluginFilterPopup::choose (const juce::String& kind)
{
    if (!onFilterChosen)
        return;
    if (kind == "all")
        onFilterChosen ("all", {}, TRANS ("Projects with plugin list"));
    else if (installedKnown)
        onFilterChosen ("missing", {}, TRANS ("Projects with missing plugins"));
}

void PluginFilterPopup::mouseUp (const juce::MouseEvent& e)
{
    // The fixed rows are painted and not components, so clicks are matched by position. With h =
    // 32 they cover y 48 to 73 and 78 to 103, the same 26 px as in paint; the 4 px between them do
    // nothing.
    const int h = 32;
    if (e.x < 16 || e.x >= getWidth() - 16)
        return;
    if (e.y >= h + 16 && e.y < h + 42)
        choose ("all");
    else if (e.y >= h + 46 && e.y < h + 72)
        choose ("missing");
}

juce::String PluginFilterPopup::getTooltip()
{
    // Uses the same bands as mouseUp, written with inclusive ends: y <= h + 41 is the same as y <
    // h + 42.
    const int h = 32;
    const int y = getMouseXYRelative().y;
    if (y >= h + 16 && y <= h + 41)
        return TRANS ("Projects whose plugins Sarnik knows");
    if (y >= h + 46 && y <= h + 71)
        return TRANS ("Projects with at least one plugin that is not on this computer");
    return {};
}

void PluginFilterPopup::paint (juce::Graphics& g)
{
    const int h = 32;
    const int w = getWidth();
    g.fillAll (juce::Colour (plain));
    // Draws one of the two rows above the list. An enabled row shows its number at the right; a
    // disabled one shows the status there, or nothing if that is empty, so a count that isn't
    // known yet never appears.
    const auto fixedRow = [&] (int y, const juce::String& label, int count, bool enabled, bool chosen,
                               const juce::String& status)
    {
        if (chosen)
        {
            g.setColour (juce::Colour (active));
            g.fillRoundedRectangle (16.0f, (float) y, (float) (w - 32), 26.0f, 3.0f);
        }
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (!enabled ? muted2 : chosen ? accent : mainText));
        g.drawText (label, 24, y, juce::jmax (w - 90, 0), 26, juce::Justification::centredLeft, true);
        if (enabled)
        {
            g.setColour (juce::Colour (muted));
            g.drawText (juce::String (count), 23, y, juce::jmax (w - 46, 0), 26, juce::Justification::centredRight, false);
        }
        else if (status.isNotEmpty())
        {
            g.setFont (uiFont (9.0f, false));
            g.setColour (juce::Colour (muted));
            g.drawText (status, 23, y, juce::jmax (w - 46, 0), 26, juce::Justification::centredRight, true);
        }
    };
    // This row is enabled at all times because its count doesn't depend on which plugins are
    // installed.
    fixedRow (h + 16, TRANS ("Projects with plugin list"), withListCount, true, currentFilter == "all", {});
    fixedRow (h + 46, TRANS ("Projects with missing plugins"), missingCount, installedKnown, currentFilter == "missing",
              scanState == 1   ? TRANS ("checking installed plugins...")
              : scanState == 2 ? TRANS ("installed plugins could not be checked")
                               : juce::String());
    g.setColour (juce::Colour (border));
    g.fillRect (16, h + 76, w - 32, 1);
    g.setFont (uiFont (9.0f, false));
    g.setColour (juce::Colour (muted));
    g.drawText (TRANS ("Plugin"), 24, h + 76, w - 122, 20, juce::Justification::centredLeft, true);
    g.drawText (TRANS ("Projects"), w - 86, h + 76, 62, 20, juce::Justification::centredRight, true);
    // The same condition under which rebuildList hides the list, so the message takes the list's
    // place at h + 96.
    if (list.rowCount() == 0 && search.getText().trim().isNotEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.drawText (TRANS ("No plugin name contains QUERY.").replace ("QUERY", search.getText().trim()), 24, h + 96,
                    w - 48, 26, juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (border));
    g.fillRect (16, getHeight() - 24, w - 32, 1);
    g.setFont (uiFont (9.0f, false));
    g.setColour (juce::Colour (muted2));
    g.drawText (footerText(), 24, getHeight() - 24, w - 48, 24, juce::Justification::centredLeft, true);
}

void PluginFilterPopup::resized()
{
    // The list hangs on the text field's real height, while preferredHeight, paint, mouseUp and
    // getTooltip count with a fixed 32. They line up as long as the field's preferred height is
    // 32, so a change there has to be carried into those methods.
    const int h = SarnikTextField::preferredHeight();
    search.setBounds (16, 8, getWidth() - 32, h);
    foundLabel.setBounds (getWidth() - 84, 8, 60, h);
    list.setBounds (16, h + 96, getWidth() - 32, listHeight());
}
} // namespace sarnik

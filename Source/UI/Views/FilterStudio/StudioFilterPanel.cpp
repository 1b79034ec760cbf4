/*
 * Lays out, paints and handles the mouse for a column of filter sections below a title row and
 * three mode buttons. The owner hands in choices and values; the setters store them and call
 * rebuild, which lays out the rows that painting, clicks and tooltips share. A click on a filter
 * changes no filter here: it is reported through a callback and shows once the owner sets new
 * values. The panel itself keeps the open sections, the open tempo band and the section order,
 * reports their changes through onUiStateChanged, and saves and restores them as JSON text.
 */
#include "UI/Views/FilterStudio/StudioFilterPanel.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Formats/JsonVar.h"
#include "Core/Platform/TextCase.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Also cut from the top of the plugins component to find its header, so that component's header
// has to be equally high for presses and drop lines to match it.
constexpr int headerHeight = 34;

// The kind numbers are more than labels: uiStateText stores them in the saved order, and 0 to 7
// index the expanded flags. Renumbering a section would misread saved states.
juce::String titleOf (int kind)
{
    switch (kind)
    {
        case 0: return TRANS ("Length");
        case 1: return TRANS ("Pitch");
        case 2: return TRANS ("Tempo");
        // The choices count the items whose notes fit a key, not the key detected for them.
        case 3: return TRANS ("Fits key");
        case 4: return TRANS ("DAW");
        case 5: return TRANS ("Only in 2+ projects");
        case 6: return TRANS ("Hide unnamed clips");
        case 7: return TRANS ("Type");
        case 8: return TRANS ("Plugins");
        default: return {};
    }
}

// Indexed by mode, 0 to 2. These are translation keys, passed through TRANS where they are drawn
// or listed.
const char* const modeNames[] = { "MIDI", "Audio", "Both" };

// x is the left edge and m the vertical centre. An open chevron points down, a closed one points
// right.
juce::Path chevronPath (float x, float m, bool open)
{
    juce::Path p;
    if (open)
    {
        p.startNewSubPath (x, m - 2.0f);
        p.lineTo (x + 3.0f, m + 1.0f);
        p.lineTo (x + 6.0f, m - 2.0f);
    }
    else
    {
        p.startNewSubPath (x + 1.0f, m - 3.0f);
        p.lineTo (x + 4.0f, m);
        p.lineTo (x + 1.0f, m + 3.0f);
    }
    return p;
}

juce::Path line (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}

/** The section icons on a 16-unit square; "DAW" is filled by its caller. */
juce::Path sectionIcon (int kind)
{
    juce::Path p;
    switch (kind)
    {
        case 0:
            p.addPath (line (2.5f, 8, 13.5f, 8));
            p.addPath (line (2.5f, 5, 2.5f, 11));
            p.addPath (line (13.5f, 5, 13.5f, 11));
            break;
        case 1:
            p.addPath (line (4.7f, 11.7f, 11.3f, 4.3f));
            p.addEllipse (2.3f, 10.3f, 3.4f, 3.4f);
            p.addEllipse (10.3f, 2.3f, 3.4f, 3.4f);
            break;
        case 2:
            p.addEllipse (2.7f, 3.2f, 10.6f, 10.6f);
            p.addPath (line (8, 8.5f, 8, 4.8f));
            p.addPath (line (8, 8.5f, 10.6f, 8.5f));
            p.addPath (line (6.2f, 2, 9.8f, 2));
            break;
        case 3:
            p.addPath (line (5.5f, 2, 5, 14));
            p.addPath (line (10.5f, 2, 10, 14));
            p.addPath (line (3, 5.6f, 12.4f, 4.8f));
            p.addPath (line (3.4f, 10.6f, 12.8f, 9.8f));
            break;
        case 7:
            for (const auto& [x, y] : {std::pair (2.5f, 2.5f), {9.0f, 2.5f}, {2.5f, 9.0f}, {9.0f, 9.0f}})
                p.addRoundedRectangle (x, y, 4.5f, 4.5f, 1.0f);
            break;
        default: break;
    }
    return p;
}

// Drawn on a 16-unit square that paint scales by 0.8125 to 13 px. Mode 0 gives dots to fill, the
// other two give outlines to stroke, so paint chooses the drawing call by mode.
juce::Path modeIcon (int mode)
{
    juce::Path p;
    if (mode == 0)
        for (const auto& [x, y] : {std::pair (2.2f, 9.7f), {6.7f, 5.7f}, {11.2f, 8.2f}})
            p.addEllipse (x, y, 2.6f, 2.6f);
    else if (mode == 1)
    {
        p.startNewSubPath (2, 8);
        p.cubicTo (3, 4, 4, 4, 4.8f, 4);
        p.cubicTo (6, 4, 6.5f, 12, 7.6f, 12);
        p.cubicTo (8.8f, 12, 9.3f, 4, 10.4f, 4);
        p.cubicTo (11.6f, 4, 12.4f, 6, 13.2f, 8);
    }
    else
    {
        p.addEllipse (1.8f, 4, 8, 8);
        p.addEllipse (6.2f, 4, 8, 8);
    }
    return p;
}

// Rounds up, because a box a fraction of a pixel too narrow would cut the end of the text.
int textWidth (const juce::String& text, const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** The room right of a section's title for its summary. The panel's own texts ("Any", the
    type section's count) get the width a translation needs; the values chosen keep 82 px. */
int summaryBoxWidth (const juce::String& shown, bool active, bool ownText)
{
    // An own text 75 px wide gives max(70, 75 + 12) = 87. summaryBox takes the 12 px off again, so
    // the text gets exactly its measured width.
    const int base = active ? 82 : 70;
    return ownText ? juce::jmax (base, textWidth (shown, uiFont (13.0f, true)) + 12) : base;
}

/** Where a section header draws its title, its summary and a switch row its title. The title
    ends before the summary's box, which a translation can make wider. */
juce::Rectangle<int> headerTitleBox (juce::Rectangle<int> row, int width, int boxWidth)
{
    // At width 250 with a 70 px summary box, right is min(164, 138) = 138, so the title gets 90 px
    // from x 48. A 120 px box leaves it 40 px. A narrow panel gives width 0, never a negative one.
    const int left = row.getX() + 48;
    const int right = juce::jmin (left + juce::jmax (0, width - 134), width - 36 - boxWidth - 6);
    return {left, row.getY(), juce::jmax (0, right - left), row.getHeight()};
}

juce::Rectangle<int> summaryBox (juce::Rectangle<int> row, int width, int boxWidth)
{
    // At width 250 and box width 70 this spans x 144 to 202, which keeps clear of the cross that
    // paintHeader draws around x 230.
    return { width - 36 - boxWidth, row.getY(), boxWidth - 12, row.getHeight() };
}

juce::Rectangle<int> switchTitleBox (juce::Rectangle<int> row, int width)
{
    // Ends at width - 88, which is 6 px before the switch that rebuild places at width - 82.
    return { row.getX() + 30, row.getY(), juce::jmax (0, width - 118), row.getHeight() };
}
} // namespace

StudioFilterPanel::StudioFilterPanel()
{
    // Needed for grabKeyboardFocus in dragTo to work, so that Escape reaches keyPressed during a
    // drag.
    setWantsKeyboardFocus (true);
    addAndMakeVisible (plugins);
    // Opening or closing the plugins section changes its preferred height, so the sections below
    // it are moved before the change is reported.
    plugins.onLayoutChanged = [this]
    {
        rebuild();
        if (onUiStateChanged)
            onUiStateChanged();
    };
    // The events come in the child's coordinates, while the press and drag code compares them with
    // rows and headers in the panel's.
    const auto toPanel = [this] (const juce::MouseEvent& e) { return e.getEventRelativeTo (this).getPosition(); };
    plugins.onHeaderMouseDown = [this, toPanel] (const juce::MouseEvent& e)
    {
        if (! e.mods.isRightButtonDown())
            pressAt (toPanel (e));
    };
    plugins.onHeaderMouseDrag = [this, toPanel] (const juce::MouseEvent& e) { dragTo (toPanel (e)); };
    plugins.onHeaderMouseUp = [this] (const juce::MouseEvent&)
    {
        // Unlike mouseUp this never calls click: the panel only ends its own drag here and leaves
        // a plain click on the header to the plugins section.
        if (dragging)
            releaseDrag();
        else
        {
            dragCancelled = false;
            resetDrag();
        }
    };
    // Stays true after Escape until the button is released, so the section can tell that the
    // release belongs to a cancelled drag and not to a click.
    plugins.isPanelDragging = [this] { return dragging || dragCancelled; };
    // The width is an input to rebuild, which replaces the height with what the content needs.
    setSize (250, 200);
}

// Mode 0 is MIDI, 1 is Audio and 2 is Both. A hidden section keeps its place in sectionOrder and
// its expanded flag, so it comes back as it was when the mode changes again.
bool StudioFilterPanel::isShown (int kind) const
{
    switch (kind)
    {
        case 0:
        case 1:
        case 2: return currentMode == 0;
        case 3:
        case 4:
        case 5:
        case 8: return true;
        case 6: return currentMode != 1;
        case 7: return currentMode != 2;
        default: return false;
    }
}

void StudioFilterPanel::setMode (int mode)
{
    // Out of range modes are clamped, 5 to 2 and -1 to 0, because the mode is compared with the
    // button index when painting. Nothing is reported to onChoice.
    currentMode = juce::jlimit (0, 2, mode);
    rebuild();
}

void StudioFilterPanel::setChoices (std::vector<StudioFilterChoice> lengthRows, std::vector<StudioFilterChoice> pitchRows)
{
    lengths = std::move (lengthRows);
    pitches = std::move (pitchRows);
    rebuild();
}

void StudioFilterPanel::setValues (StudioFacetTexts values)
{
    // The rows hold indices into these lists, and paintListRow reads them without a range check.
    // Replacing a list therefore has to be followed by rebuild before the next paint.
    facets = std::move (values);
    rebuild();
}

void StudioFilterPanel::setTypeChoices (StudioTypeSection section)
{
    chips.setData (std::move (section));
    rebuild();
}

// Turns an index reported through onFacetChoice back into its text. List 1 is single tempos, 2
// keys and 3 programs; another list or an index out of range gives an empty string.
juce::String StudioFilterPanel::choiceText (int list, int index) const
{
    if (index < 0)
        return {};
    if (list == 1)
    {
        // Tempos are numbered through all bands in one run, the inverse of tempoFlatIndex. With
        // bands of 3 and 4 tempos, index 4 skips the first band, becomes 1 and finds the second
        // tempo of the second band.
        for (const auto& band : facets.tempoBands)
        {
            if (index < (int) band.tempos.size())
                return band.tempos[(size_t) index].label;
            index -= (int) band.tempos.size();
        }
        return {};
    }
    const auto* rowsOf = list == 2 ? &facets.keys : list == 3 ? &facets.programs : nullptr;
    if (rowsOf == nullptr || index >= (int) rowsOf->size())
        return {};
    // A key's label is translated; the filter takes the stored name.
    const auto& row = (*rowsOf)[(size_t) index];
    return list == 2 && row.value.isNotEmpty() ? row.value : row.label;
}

juce::String StudioFilterPanel::uiStateText() const
{
    // Writes the shape that restoreState checks: eight flags of 0 or 1, the plugins flag, the open
    // band or -1, and the seven movable sections in order. The plugins section has no entry among
    // the flags, as it keeps its own open state.
    juce::StringArray flags, kinds;
    for (const bool flag : expanded)
        flags.add (flag ? "1" : "0");
    for (const int kind : sectionOrder)
        kinds.add (juce::String (kind));
    return "{\"expanded\":[" + flags.joinIntoString (",") + "],\"plugins\":" + (plugins.isOpen() ? "1" : "0")
           + ",\"openTempo\":" + juce::String (openTempo) + ",\"order\":[" + kinds.joinIntoString (",") + "]}";
}

void StudioFilterPanel::restoreState (const juce::String& text)
{
    // Read back from the library file: the framework's parser recurses without a limit.
    const auto json = readJsonVar (text);
    // Text that is no object, or whose flags fail the checks below, leaves the whole state as it
    // is.
    if (! json.isObject())
        return;
    const auto isInt = [] (const juce::var& v) { return v.isInt() || v.isInt64(); };
    const auto* flags = json["expanded"].getArray();
    if (flags == nullptr || flags->size() != 8)
        return;
    // All flags are checked before the first one is written, so a bad last entry can't leave a
    // half restored state.
    for (const auto& v : *flags)
        if (! isInt (v) || ((int) v != 0 && (int) v != 1))
            return;
    for (size_t i = 0; i < 8; ++i)
        expanded[i] = (int) (*flags)[(int) i] == 1;

    // The order is optional: if it is missing or invalid, the current order stays while the rest
    // is still restored.
    if (const auto* kinds = json["order"].getArray(); kinds != nullptr && kinds->size() == 7)
    {
        std::array<int, 7> next {};
        bool valid = true;
        for (int i = 0; i < 7 && valid; ++i)
        {
            const auto& v = (*kinds)[i];
            const int kind = isInt (v) ? (int) v : -1;
            // Seven distinct values out of the seven allowed kinds 0 to 4, 7 and 8 make a full
            // permutation, so no section can get lost or appear twice. The search covers just the
            // i entries filled so far; the zeros behind them would otherwise make kind 0 look like
            // a duplicate.
            valid = isInt (v) && (kind <= 4 || kind == 7 || kind == 8) && kind >= 0
                    && std::find (next.begin(), next.begin() + i, kind) == next.begin() + i;
            next[(size_t) i] = kind;
        }
        if (valid)
            sectionOrder = next;
    }
    const auto pluginFlag = json["plugins"];
    // Only an integer 0 closes the section; a missing or odd value opens it.
    const bool pluginsOpen = ! (isInt (pluginFlag) && (int) pluginFlag == 0);
    // Restoring reports nothing: the section's own layout event would.
    auto layoutEvent = std::move (plugins.onLayoutChanged);
    plugins.setOpen (pluginsOpen);
    // Without the handler back in place, later opening and closing of the plugins section would no
    // longer move the sections below it. The rebuild it would have done now is made at the end of
    // this method.
    plugins.onLayoutChanged = std::move (layoutEvent);
    const auto tempo = json["openTempo"];
    // Anything but an integer from -1 to 4 means no open band, so a stored 7 becomes -1. An index
    // beyond the bands present does no harm, since rebuild only compares it with the bands it
    // walks.
    openTempo = isInt (tempo) && (int) tempo >= -1 && (int) tempo <= 4 ? (int) tempo : -1;
    rebuild();
}

// Only plain lists are found here. Tempos are nested in bands, types are chips, and the plugins
// section is its own component, so these give null and callers handle them apart.
const std::vector<StudioFilterChoice>* StudioFilterPanel::listOf (int kind) const
{
    switch (kind)
    {
        case 0: return &lengths;
        case 1: return &pitches;
        case 3: return &facets.keys;
        case 4: return &facets.programs;
        default: return nullptr;
    }
}

void StudioFilterPanel::rebuild()
{
    // Recomputes every rectangle and hit row from the width, the mode, the lists and the open
    // state. It has to run after a change to one of them, and it invalidates pointers that rowAt
    // returned.
    const int w = getWidth();
    funnel = {12, 14, 16, 16};
    heading = {34, 8, w - 106, 30};
    clearRect = {w - 66, 8, 54, 30};
    divider = {0, 43, w, 1};
    // The second and third button start at rounded thirds and the last takes the rest, so rounding
    // leaves no gap. At width 250, b is 75 and c is 150, giving widths of 75, 75 and 76, together
    // 226.
    const int b = (w - 24) / 3, c = (2 * w - 48) / 3;
    modeRects = {juce::Rectangle<int> (12, 50, b, 30), {12 + b, 50, c - b, 30}, {12 + c, 50, w - 24 - c, 30}};
    rows.clear();
    // paint skips a hint whose rectangle is empty, so a closed or hidden section shows none.
    tempoHint = keyHint = {};
    int y = 94;
    bool pluginsShown = false;
    for (const int kind : sectionOrder)
    {
        if (! isShown (kind))
            continue;
        if (kind == pluginKind)
        {
            plugins.setBounds (0, y, w, plugins.preferredHeight());
            pluginsShown = true;
            y += plugins.preferredHeight();
            continue;
        }
        // An index of -1 marks a header. In list rows index is the entry, or the band for tempos,
        // and sub is the tempo inside that band or -1 for the band's own row.
        rows.push_back ({kind, -1, -1, {0, y, w, headerHeight}});
        int e = y + headerHeight;
        if (! expanded[(size_t) kind])
        {
            y = e;
            continue;
        }
        if (kind == typeKind)
        {
            // The chips do their own hit testing, so no rows are added for them. The value
            // returned is the top of the next section.
            y = chips.layout (e, w);
            continue;
        }
        if (kind == tempoKind)
        {
            for (int band = 0; band < (int) facets.tempoBands.size(); ++band)
            {
                rows.push_back ({kind, band, -1, {0, e, w, 28}});
                e += 28;
                if (band == openTempo)
                    for (int j = 0; j < (int) facets.tempoBands[(size_t) band].tempos.size(); ++j)
                    {
                        rows.push_back ({kind, band, j, {0, e, w, 26}});
                        e += 26;
                    }
            }
        }
        else if (const auto* list = listOf (kind))
            for (int i = 0; i < (int) list->size(); ++i)
            {
                rows.push_back ({kind, i, -1, {0, e, w, 28}});
                e += 28;
            }
        // These two sections end with a 30 px line for the coverage text. It gets no hit row, so
        // clicking it does nothing.
        if (kind == tempoKind || kind == keyKind)
        {
            (kind == tempoKind ? tempoHint : keyHint) = {20, e, w - 32, 30};
            y = e + 30;
        }
        else
            y = e;
    }
    // headerOf and headerKindAt read this visibility to decide whether the plugins header exists.
    plugins.setVisible (pluginsShown);
    // The switch rows stand below the ordered sections and are not part of sectionOrder, so they
    // can't be moved.
    rows.push_back ({severalKind, -1, -1, {0, y, w, headerHeight}});
    switches[0] = {w - 82, y + 9, 30, 16};
    int bottom = y + headerHeight;
    switches[1] = {};
    if (currentMode != 1)
    {
        rows.push_back ({unnamedKind, -1, -1, {0, y + 34, w, headerHeight}});
        switches[1] = {w - 82, y + 43, 30, 16};
        bottom = y + 68;
    }
    // Resizes only when the height really changes, so a rebuild with the same layout sends no
    // needless resize to the parent.
    if (getHeight() != bottom + 12)
        setSize (w, bottom + 12);
    repaint();
}

// An empty result means that the section filters nothing. Headers rely on this for the word "Any",
// the accent colour and the cross, and click relies on it to decide whether there is something to
// clear.
juce::String StudioFilterPanel::summaryOf (int kind) const
{
    if (kind == typeKind)
    {
        const int n = chips.countOn();
        return n > 0 ? interfaceCountedText (TRANS ("COUNT selected"), n) : juce::String();
    }
    if (kind == severalKind)
        return facets.several.selected ? facets.several.label : juce::String();
    if (kind == unnamedKind)
        return facets.hideUnnamed.selected ? facets.hideUnnamed.label : juce::String();
    if (kind == tempoKind)
    {
        // Bands are searched before single tempos. The clearing cross in click follows the same
        // order, so it clears the choice whose label is shown.
        for (const auto& band : facets.tempoBands)
            if (band.band.selected)
                return band.band.label;
        for (const auto& band : facets.tempoBands)
            for (const auto& tempo : band.tempos)
                if (tempo.selected)
                    return tempo.label;
        return {};
    }
    if (const auto* list = listOf (kind))
        for (const auto& row : *list)
            if (row.selected)
                return row.label;
    return {};
}

// Gives an empty rectangle for a section that has no header at present.
juce::Rectangle<int> StudioFilterPanel::headerOf (int kind) const
{
    if (kind == pluginKind)
        return plugins.isVisible() ? plugins.getBounds().withHeight (headerHeight) : juce::Rectangle<int>();
    for (const auto& row : rows)
        if (row.kind == kind && row.index < 0)
            return row.bounds;
    return {};
}

int StudioFilterPanel::tempoFlatIndex (int band, int sub) const
{
    // Adds the sizes of the bands before this one: with bands of 3 and 4 tempos, band 1 and sub 1
    // give 1 + 3 = 4. choiceText counts back the same way.
    int flat = sub;
    for (int i = 0; i < band && i < (int) facets.tempoBands.size(); ++i)
        flat += (int) facets.tempoBands[(size_t) i].tempos.size();
    return flat;
}

const StudioFilterPanel::HitRow* StudioFilterPanel::rowAt (juce::Point<int> p) const
{
    for (const auto& row : rows)
        if (row.bounds.contains (p))
            return &row;
    return nullptr;
}

// Finds only headers that can be dragged; the two switch rows and the list rows give -1. The
// plugins header is tested apart because it has no entry in rows.
int StudioFilterPanel::headerKindAt (juce::Point<int> p) const
{
    if (plugins.isVisible() && plugins.getBounds().withHeight (headerHeight).contains (p))
        return pluginKind;
    for (const auto& row : rows)
        if (row.index < 0 && row.bounds.contains (p) && (row.kind <= 4 || row.kind == typeKind))
            return row.kind;
    return -1;
}

// Clicks ---------------------------------------------------------------------

void StudioFilterPanel::click (juce::Point<int> p)
{
    // Tests the fixed buttons first, then the chips, then the rows. Each click reports one choice
    // or changes one part of the layout, and then returns.
    const int w = getWidth();
    if (clearRect.contains (p))
    {
        if (onClear)
            onClear();
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (modeRects[(size_t) i].contains (p))
        {
            // Choice list 3 is the mode; 0 and 1 are length and pitch, the kinds of those
            // sections. The button doesn't switch the panel itself, which waits for setMode.
            if (onChoice)
                onChoice (3, i);
            return;
        }
    if (isShown (typeKind) && expanded[typeKind])
        if (const auto chip = chips.chipAt (p))
        {
            if (onTypeChip)
                onTypeChip (chip->family, chip->index);
            return;
        }
    const auto* row = rowAt (p);
    if (row == nullptr)
        return;
    const auto facet = [this] (int f, int index)
    {
        if (onFacetChoice)
            onFacetChoice (f, index);
    };
    const auto choice = [this] (int which, int index)
    {
        if (onChoice)
            onChoice (which, index);
    };
    // row points into rows, which a rebuild clears, and a callback may lead to one through a
    // setter. What is needed from it is therefore read before such a call, and not after.
    const int kind = row->kind;
    if (kind == severalKind || kind == unnamedKind)
    {
        // Facets 4 and 5 are the switches. Index 0 turns one on and -1 turns it off.
        const bool on = kind == severalKind ? facets.several.selected : facets.hideUnnamed.selected;
        facet (kind == severalKind ? 4 : 5, on ? -1 : 0);
        return;
    }
    if (row->index < 0)
    {
        // The right 30 px of an active header clear the filter, where paintHeader draws the cross:
        // from x 220 at width 250. In an inactive section the same spot opens or closes it like
        // the rest of the header.
        if (summaryOf (kind).isNotEmpty() && p.x >= w - 30)
        {
            if (kind == typeKind)
            {
                if (onTypeChip)
                    onTypeChip (-1, -1);
            }
            else if (kind == keyKind)
                facet (2, -1);
            else if (kind == dawKind)
                facet (3, -1);
            else if (kind == tempoKind)
            {
                // Facet 0 is a whole band and 1 a single tempo. Only the one in use is cleared,
                // the band if both are selected.
                const bool bandOn = std::any_of (facets.tempoBands.begin(), facets.tempoBands.end(),
                                                 [] (const auto& b) { return b.band.selected; });
                facet (bandOn ? 0 : 1, -1);
            }
            else
                choice (kind, -1);
            return;
        }
        expanded[(size_t) kind] = ! expanded[(size_t) kind];
        rebuild();
        if (onUiStateChanged)
            onUiStateChanged();
        return;
    }
    if (kind == tempoKind)
    {
        const auto& band = facets.tempoBands[(size_t) row->index];
        if (row->sub >= 0)
        {
            const bool on = band.tempos[(size_t) row->sub].selected;
            facet (1, on ? -1 : tempoFlatIndex (row->index, row->sub));
        }
        else if (p.x < w - 32)
            facet (0, band.band.selected ? -1 : row->index);
        else
        {
            // The right 32 px of a band row hold its chevron and only open or close the band. One
            // index stores the open band, so opening one closes the other.
            openTempo = openTempo == row->index ? -1 : row->index;
            rebuild();
            if (onUiStateChanged)
                onUiStateChanged();
        }
        return;
    }
    const auto* list = listOf (kind);
    if (list == nullptr || row->index >= (int) list->size())
        return;
    // A click on the selected entry takes the choice back with -1.
    const int index = (*list)[(size_t) row->index].selected ? -1 : row->index;
    if (kind == keyKind)
        facet (2, index);
    else if (kind == dawKind)
        facet (3, index);
    else
        choice (kind, index);
}

// Section drags ---------------------------------------------------------------

void StudioFilterPanel::resetDrag()
{
    // Leaves dragCancelled alone: keyPressed sets it just before calling this, and it has to last
    // until the button is released.
    pressedKind = dragKind = dropBefore = dropAfter = -1;
    dragging = false;
}

void StudioFilterPanel::pressAt (juce::Point<int> p)
{
    resetDrag();
    // A press outside a movable header gives -1, which makes dragTo ignore the whole gesture.
    pressedKind = headerKindAt (p);
    downPoint = lastPoint = p;
}

void StudioFilterPanel::dragTo (juce::Point<int> p)
{
    if (pressedKind < 0)
        return;
    lastPoint = p;
    // The distance is cut to whole pixels: 3 across and 2 down is 3.6, cut to 3, and still a
    // click. Once started, the drag goes on even if the pointer returns to where it began.
    if (! dragging && (int) p.getDistanceFrom (downPoint) >= 4)
    {
        dragKind = pressedKind;
        dragging = true;
        grabKeyboardFocus();
    }
    if (! dragging)
        return;
    // Worked out anew on each move. Exactly one of the two is set if another section is shown, and
    // the dragged one never counts as its own target.
    dropBefore = dropAfter = -1;
    int last = -1;
    for (const int kind : sectionOrder)
    {
        if (! isShown (kind) || kind == dragKind)
            continue;
        last = kind;
        // With closed headers at y 94, 128 and 162 the centres are 111, 145 and 179, so a pointer
        // at y 150 drops before the third. An open section's list doesn't move this point, as only
        // its header counts.
        if (headerOf (kind).getCentreY() > p.y)
        {
            dropBefore = kind;
            break;
        }
    }
    if (dropBefore < 0)
        dropAfter = last;
    repaint();
}

void StudioFilterPanel::releaseDrag()
{
    // Works on the full order, hidden sections included, so these keep their order among
    // themselves. In mode 2, with 0 1 2 3 4 7 8 stored, dropping 8 before 3 gives 0 1 2 8 3 4 7.
    std::vector<int> next (sectionOrder.begin(), sectionOrder.end());
    next.erase (std::remove (next.begin(), next.end(), dragKind), next.end());
    auto at = next.end();
    if (dropBefore >= 0)
        at = std::find (next.begin(), next.end(), dropBefore);
    else if (dropAfter >= 0)
    {
        at = std::find (next.begin(), next.end(), dropAfter);
        if (at != next.end())
            ++at;
    }
    // dragKind was in the order before the removal above, so this brings the count back to seven,
    // which the fixed array below needs.
    next.insert (at, dragKind);
    std::array<int, 7> result {};
    std::copy (next.begin(), next.end(), result.begin());
    // Ends the drag before the callback runs, so code called from there no longer sees one in
    // progress. dragKind has already been used by then.
    resetDrag();
    // Dropping a section where it was reports nothing.
    if (result != sectionOrder)
    {
        sectionOrder = result;
        rebuild();
        if (onUiStateChanged)
            onUiStateChanged();
    }
    repaint();
}

void StudioFilterPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    pressAt (e.getPosition());
}

void StudioFilterPanel::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.getPosition());
}

void StudioFilterPanel::mouseUp (const juce::MouseEvent& e)
{
    // A release ends a drag, or swallows the end of a cancelled one, or else counts as a click, so
    // dropping a section can't also open or close it.
    if (dragging)
    {
        releaseDrag();
        return;
    }
    if (dragCancelled)
    {
        dragCancelled = false;
        resetDrag();
        return;
    }
    resetDrag();
    click (e.getPosition());
}

bool StudioFilterPanel::keyPressed (const juce::KeyPress& key)
{
    // Escape is taken only while a header is pressed; otherwise it is left for other components to
    // handle.
    if (key != juce::KeyPress::escapeKey || pressedKind < 0)
        return false;
    // Set only if the drag had begun. After Escape on a header merely pressed, the release still
    // counts as a click.
    dragCancelled = dragging;
    resetDrag();
    repaint();
    return true;
}

void StudioFilterPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto chipOf = [this] (juce::Point<int> q)
    {
        // Packs family and index into one number for the comparison, so family 2 and index 5 give
        // 2005; -1 stands for no chip.
        const auto chip = chips.chipAt (q);
        return chip ? chip->family * 1000 + chip->index : -1;
    };
    // Repaints only when the pointer enters or leaves a chip or a movable header, since list rows
    // look the same under the pointer.
    const bool changed = chipOf (p) != chipOf (hover) || headerKindAt (p) != headerKindAt (hover);
    hover = p;
    if (changed)
        repaint();
}

void StudioFilterPanel::mouseExit (const juce::MouseEvent&)
{
    hover = {-1, -1};
    repaint();
}

juce::String StudioFilterPanel::getTooltip()
{
    const auto p = getMouseXYRelative();
    if (isShown (typeKind) && expanded[typeKind])
        if (const auto chip = chips.chipAt (p); chip && chip->family == TypeChipField::noType)
            return TRANS ("Patterns without instrument and role, including those from projects not read again yet.");
    if (const auto* row = rowAt (p))
    {
        if (row->kind == pitchKind && row->index >= 0 && row->index < (int) pitches.size())
            return pitches[(size_t) row->index].tooltip;
        if (row->kind == severalKind)
            return TRANS ("Show only patterns and files that appear in at least two projects.");
        if (row->kind == unnamedKind)
            return TRANS ("Hide patterns whose clip has no name. They show their track name with \"(unnamed)\".");
    }
    return {};
}

std::vector<StudioLabel> StudioFilterPanel::fixedLabels() const
{
    // Has to use the same boxes, font sizes and line limits as the painting code, or the labels
    // would describe a layout that isn't drawn. Only headers and switch rows are walked, not list
    // entries.
    const int w = getWidth();
    std::vector<StudioLabel> labels { { upperCaseText (TRANS ("Filters")), heading, 13.0f, true },
                                      { TRANS ("Clear"), clearRect, 11.0f, false } };
    // A mode's name follows its 18 px icon inside its button.
    for (int i = 0; i < 3; ++i)
        labels.push_back ({ TRANS (modeNames[i]), modeRects[(size_t) i].withTrimmedLeft (18), 11.0f, false });
    for (const auto& row : rows)
    {
        if (row.index >= 0)
            continue;
        const auto r = row.bounds;
        if (row.kind == severalKind || row.kind == unnamedKind)
            labels.push_back ({ titleOf (row.kind), switchTitleBox (r, w), 13.0f, true, 2, 0.9f });
        else
        {
            const auto summary = summaryOf (row.kind);
            const bool ownText = summary.isEmpty() || row.kind == typeKind;
            const auto shown = summary.isEmpty() ? TRANS ("Any") : summary;
            const int box = summaryBoxWidth (shown, summary.isNotEmpty(), ownText);
            // A title that a translation makes too long for one line takes a second one.
            labels.push_back ({titleOf (row.kind), headerTitleBox (r, w, box), 13.0f, true, 2, 0.9f});
            // A chosen value such as a key or a program comes from the data, so it is left out
            // here.
            if (ownText)
                labels.push_back ({shown, summaryBox (r, w, box), 13.0f, true});
        }
    }
    return labels;
}

// Painting --------------------------------------------------------------------

void StudioFilterPanel::paintHeader (juce::Graphics& g, const HitRow& row) const
{
    const int w = getWidth();
    const auto r = row.bounds;
    const float m = (float) r.getCentreY();
    // The summary alone decides whether the header is drawn as active.
    const auto summary = summaryOf (row.kind);
    const bool active = summary.isNotEmpty();
    const auto colour = juce::Colour (active ? palette::accent : palette::text);
    g.setColour (colour);
    const auto at = juce::AffineTransform::translation (24.0f, m - 8.0f);
    if (row.kind == dawKind)
    {
        juce::Path back, front;
        back.addRoundedRectangle (2.0f, 6.0f, 9.0f, 8.0f, 1.5f);
        front.addRoundedRectangle (4.5f, 3.0f, 9.0f, 8.0f, 1.5f);
        g.setColour (colour.withMultipliedAlpha (0.45f));
        g.fillPath (back, at);
        g.setColour (colour);
        g.fillPath (front, at);
    }
    else
        g.strokePath (sectionIcon (row.kind),
                      juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), at);
    g.setFont (uiFont (13.0f, true));
    const auto shown = active ? summary : TRANS ("Any");
    const int box = summaryBoxWidth (shown, active, ! active || row.kind == typeKind);
    g.drawFittedText (titleOf (row.kind), headerTitleBox (r, w, box), juce::Justification::centredLeft, 2, 0.9f);
    g.drawText (shown, summaryBox (r, w, box),
                juce::Justification::centredRight, true);
    if (active)
    {
        const float cx = (float) w - 20.0f;
        g.drawLine (cx - 3, m - 3, cx + 3, m + 3, 1.5f);
        g.drawLine (cx + 3, m - 3, cx - 3, m + 3, 1.5f);
    }
    g.setColour (juce::Colour (palette::textDim));
    g.strokePath (chevronPath (14.0f, m, expanded[(size_t) row.kind]), juce::PathStrokeType (1.5f));
    // The six grip dots appear on the header under the pointer as a hint that it can be dragged;
    // mouseMove repaints when that header changes.
    if (r.contains (hover))
        for (const int x : {w - 13, w - 10})
            for (const float y : {m - 5, m, m + 5})
                g.fillRect ((float) x, y - 1.0f, 2.0f, 2.0f);
}

void StudioFilterPanel::paintSwitch (juce::Graphics& g, const HitRow& row) const
{
    const int w = getWidth();
    const auto& value = row.kind == severalKind ? facets.several : facets.hideUnnamed;
    const auto r = row.bounds;
    g.setFont (uiFont (13.0f, true));
    g.setColour (juce::Colour (value.selected ? palette::accent : palette::text));
    // A longer translation takes a second line rather than an ellipsis.
    g.drawFittedText (titleOf (row.kind), switchTitleBox (r, w),
                      juce::Justification::centredLeft, 2, 0.9f);
    const auto s = switches[row.kind == severalKind ? 0 : 1].toFloat();
    g.setColour (juce::Colour (value.selected ? palette::accentSoft : palette::panel));
    g.fillRoundedRectangle (s, 8.0f);
    g.setColour (juce::Colour (value.selected ? palette::accent : palette::textDim));
    // The 12 px knob sits 2 px from either end of the 30 px switch: 2 when off, and 16 when on, as
    // 16 + 12 + 2 = 30.
    g.fillEllipse (s.getX() + (value.selected ? 16.0f : 2.0f), s.getY() + 2.0f, 12.0f, 12.0f);
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    g.drawText (value.countText, w - 44, r.getY(), 32, r.getHeight(), juce::Justification::centredRight, true);
}

void StudioFilterPanel::paintListRow (juce::Graphics& g, const HitRow& row) const
{
    const int w = getWidth();
    const StudioFilterChoice* value = nullptr;
    if (row.kind == tempoKind)
    {
        const auto& band = facets.tempoBands[(size_t) row.index];
        value = row.sub >= 0 ? &band.tempos[(size_t) row.sub] : &band.band;
    }
    else if (const auto* list = listOf (row.kind))
        value = &(*list)[(size_t) row.index];
    if (value == nullptr)
        return;
    const auto r = row.bounds;
    if (value->selected)
    {
        g.setColour (juce::Colour (palette::accentSoft));
        g.fillRect (r);
        g.setColour (juce::Colour (palette::accent));
        g.fillRect (r.getX(), r.getY(), 2, r.getHeight());
    }
    const auto colour = juce::Colour (value->selected ? palette::accent : palette::text);
    // Single tempos are indented 14 px more than the band they belong to.
    int x = r.getX() + (row.sub >= 0 ? 34 : 20);
    if (row.kind == dawKind)
    {
        drawDawBadge (g, juce::Rectangle<float> ((float) x + 3.0f, (float) r.getCentreY() - 7.0f, 22.0f, 14.0f),
                      value->value, 9.0f);
        x += 28;
    }
    g.setFont (uiFont (11.0f, false));
    g.setColour (colour);
    // The label stops where the count begins, 56 px from the right edge. The count ends 14 px from
    // it, which leaves room for a band's chevron at 11 px.
    g.drawText (value->label, x, r.getY(), juce::jmax (0, r.getRight() - 56 - x), r.getHeight(),
                juce::Justification::centredLeft, true);
    g.drawText (value->countText, w - 56, r.getY(), 42, r.getHeight(), juce::Justification::centredRight, true);
    if (row.kind == tempoKind && row.sub < 0)
    {
        g.setColour (juce::Colour (palette::textDim));
        g.strokePath (chevronPath ((float) w - 11.0f, (float) r.getCentreY(), row.index == openTempo),
                      juce::PathStrokeType (1.5f));
    }
}

void StudioFilterPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::panelLight));
    juce::Path funnelPath;
    funnelPath.startNewSubPath (1, 2);
    for (const auto& [x, y] : {std::pair (13.0f, 2.0f), {8.3f, 7.6f}, {8.3f, 12.4f}, {5.7f, 11.0f}, {5.7f, 7.6f}})
        funnelPath.lineTo (x, y);
    funnelPath.closeSubPath();
    g.setColour (juce::Colour (palette::text));
    g.fillPath (funnelPath, juce::AffineTransform::scale (1.25f).translated ((float) funnel.getX(),
                                                                              (float) funnel.getY()));
    g.setFont (uiFont (13.0f, true).withExtraKerningFactor (0.06f));
    g.drawText (upperCaseText (TRANS ("Filters")), heading, juce::Justification::centredLeft, true);
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::accent));
    g.drawText (TRANS ("Clear"), clearRect, juce::Justification::centred, true);
    g.setColour (juce::Colour (palette::line));
    g.fillRect (divider);

    for (int i = 0; i < 3; ++i)
    {
        const auto r = modeRects[(size_t) i];
        const bool current = i == currentMode;
        g.setColour (juce::Colour (current ? palette::accentSoft : palette::panel));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        const auto colour = juce::Colour (current ? palette::accent : palette::text);
        const auto font = uiFont (11.0f, false);
        const auto name = TRANS (modeNames[i]);
        const int lw = textWidth (name, font);
        // Centres icon and name as one group: 18 px for the icon and its gap, plus the text's
        // width. With a 75 px button at x 12 and a 30 px name, the icon starts at 25.5.
        const float ix = (float) r.getX() + (float) r.getWidth() / 2.0f - (float) (lw + 18) / 2.0f;
        const float iy = (float) r.getCentreY() - 6.0f;
        const auto at = juce::AffineTransform::scale (0.8125f).translated (ix, iy);
        g.setColour (colour);
        if (i == 0)
            g.fillPath (modeIcon (i), at);
        else
            g.strokePath (modeIcon (i),
                          juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), at);
        g.setFont (font);
        g.drawText (name, (int) ix + 18, r.getY(), lw + 2, r.getHeight(), juce::Justification::centredLeft,
                    false);
    }

    for (const auto& row : rows)
    {
        if (row.index < 0)
        {
            g.setColour (juce::Colour (palette::line));
            g.fillRect (row.bounds.getX(), row.bounds.getY(), row.bounds.getWidth(), 1);
            if (row.kind == severalKind || row.kind == unnamedKind)
                paintSwitch (g, row);
            else
                paintHeader (g, row);
        }
        else
            paintListRow (g, row);
    }
    // Painted after the rows, in the space that rebuild left without any.
    if (isShown (typeKind) && expanded[typeKind])
        chips.paint (g, hover);
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    if (! tempoHint.isEmpty())
        g.drawText (facets.tempoCoverage, tempoHint, juce::Justification::centredLeft, true);
    if (! keyHint.isEmpty())
        g.drawText (facets.keyCoverage, keyHint, juce::Justification::centredLeft, true);
}

void StudioFilterPanel::paintOverChildren (juce::Graphics& g)
{
    // The drag marks are drawn here and not in paint because the plugins section is a child
    // component and would cover them.
    if (! dragging)
        return;
    const int w = getWidth();
    const auto own = headerOf (dragKind);
    g.setColour (juce::Colour (palette::panelLight).withAlpha (0.62f));
    g.fillRect (own);
    int lineY = own.getBottom();
    if (dropBefore >= 0)
        lineY = headerOf (dropBefore).getY();
    else if (dropAfter >= 0)
        lineY = headerOf (dropAfter).getBottom();
    g.setColour (juce::Colour (palette::accent));
    g.fillRect (0, lineY - 1, w, 2);
    // Keeps the ghost centred on the pointer's height and at the panel's full width, so it moves
    // only up and down.
    const juce::Rectangle<int> ghost (0, lastPoint.y - headerHeight / 2, w, headerHeight);
    g.setColour (juce::Colour (palette::panel).withAlpha (0.9f));
    g.fillRect (ghost);
    g.setColour (juce::Colour (palette::lineHi));
    g.drawRect (ghost, 1);
    g.setFont (uiFont (13.0f, true));
    g.setColour (juce::Colour (palette::text));
    g.drawFittedText (titleOf (dragKind), ghost.getX() + 48, ghost.getY(), juce::jmax (0, w - 96), headerHeight,
                      juce::Justification::centredLeft, 1, 0.9f);
}
} // namespace sarnik

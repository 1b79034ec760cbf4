/*
 * Runs a guided tour on top of the window: it dims all but the current step's target and shows a
 * card with texts and buttons. setSteps starts the tour, and the buttons and keys move through it
 * until finish hides the overlay and reports whether it was completed. Each step change or resize
 * measures the card and stores its rectangle and the target's, which paint reads. Paint measures
 * the step again for its offsets, so the heights summed while measuring and the distances used
 * while drawing have to agree.
 */
#include "UI/Controls/TourOverlay.h"

#include "Core/Model/WorkstationTable.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 cardFill = 0xff212429;
constexpr juce::uint32 cardOutline = 0xff454b56;
constexpr juce::uint32 accent = 0xffff8c00;
constexpr juce::uint32 doneBar = 0xffa85c00;
constexpr juce::uint32 dimLine = 0xff333840;
constexpr juce::uint32 boxFill = 0xff121417;
constexpr juce::uint32 greyText = 0xff8b9099;
constexpr juce::uint32 bodyText = 0xffb4b9c0;

juce::TextLayout wrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, int width,
                          float spacing)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    // Spacing is a factor of the font height, while the layout wants the extra pixels: a font 20
    // px high at 1.3 gets 6 more per line.
    attributed.setLineSpacing (font.getHeight() * (spacing - 1.0f));
    attributed.append (text, font, colour);
    juce::TextLayout layout;
    // At least 1 px, as a very narrow overlay can bring the text width to zero or below.
    createWrappedLayout (layout, attributed, (float) juce::jmax (1, width));
    return layout;
}

// Measures by building the same layout that drawWrapped draws, rounded up the same way, so the
// card reserves exactly the height that paint moves down by. The colour plays no part in the
// measurement.
int wrappedHeight (const juce::String& text, const juce::Font& font, int width, float spacing)
{
    if (text.isEmpty())
        return 0;
    return (int) std::ceil (wrapped (text, font, juce::Colours::white, width, spacing).getHeight());
}

/** Draws the text wrapped from the top left; returns its height. */
int drawWrapped (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::uint32 colour, int x,
                 int y, int width, float spacing)
{
    if (text.isEmpty())
        return 0;
    const auto layout = wrapped (text, font, juce::Colour (colour), width, spacing);
    const int height = (int) std::ceil (layout.getHeight());
    layout.draw (g, juce::Rectangle<int> (x, y, width, height).toFloat());
    return height;
}

juce::String dawName (const std::pair<juce::String, juce::String>& entry)
{
    // The one name that stays as it is in every language.
    return entry.first == "reason" ? entry.second : TRANS (entry.second);
}

/** The chips of the workstation list for a text width, from (0, 0), rows 26 px apart. */
std::vector<juce::Rectangle<int>> chipRects (int width)
{
    std::vector<juce::Rectangle<int>> chips;
    const auto font = uiFont (12.0f, false);
    int x = 0, y = 0;
    for (const auto& entry : TourOverlay::tourDawList())
    {
        // The 42 px are 33 before the name, for the badge and its gaps, and 9 after it; paint
        // starts the name at 33.
        const int w = (int) std::ceil (font.getStringWidthFloat (dawName (entry))) + 42;
        // The first chip of a row never wraps, so one wider than the whole width leaves no empty
        // row above itself.
        if (x > 0 && x + w > width)
        {
            x = 0;
            y += 26;
        }
        chips.emplace_back (x, y, w, 22);
        x += w + 6;
    }
    return chips;
}

int chipRowCount (int width)
{
    const auto chips = chipRects (width);
    // Rows start at multiples of 26, so a last chip at y 52 means three rows.
    return chips.empty() ? 0 : chips.back().getY() / 26 + 1;
}

int labelWidthOf (const TourStep& step)
{
    const auto font = uiFont (14.0f, true);
    int widest = 0;
    for (const auto& bullet : step.bullets)
        widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (bullet.first)));
    // The 12 px are the gap between the label column and the bullet texts; paint takes them off
    // again when it draws the label.
    return juce::jmax (70, widest + 12);
}

// The measurements of one step's card, used for its placement, its buttons and its drawing, so
// that all three work from the same numbers.
struct CardMetrics
{
    int pad = 32;
    int labelWidth = 70;
    int width = 0;
    int textWidth = 0;
    int height = 0;
    /** The height the content asks for; above height when the overlay is too low for it. */
    int contentHeight = 0;
    bool showsDawList = false;
};

// Adds up the card's height at a given width, block by block in the order paint draws them. A
// distance changed here has to change in paint too, and the other way round.
CardMetrics metricsAt (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget, int width,
                       bool dawListAllowed = true)
{
    CardMetrics m;
    m.showsDawList = step.showDawList && dawListAllowed;
    m.pad = withTarget ? 24 : 32;
    m.labelWidth = labelWidthOf (step);
    m.width = width;
    m.textWidth = m.width - 2 * m.pad;
    const int t = m.textWidth;
    // The constant covers what surrounds title and body: 22 px above the step count, 36 from there
    // to the title and 10 between the texts make 68; without a target the top takes 28, which
    // makes 74.
    int h = wrappedHeight (step.title, uiFont (19.0f, true), t, 1.3f)
            + wrappedHeight (step.body, uiFont (14.0f, false), t, 1.55f) + (withTarget ? 68 : 74);
    if (step.note.isNotEmpty())
        h += wrappedHeight (step.note, uiFont (12.0f, false), t - 24, 1.5f) + 34;
    if (!step.bullets.empty())
        h += 28 * (int) step.bullets.size() + 16;
    if (m.showsDawList)
        h += 26 * chipRowCount (t) + 38;
    // From the bottom up: 52 px to the top of the buttons (56 without a target), 16 to the line
    // above them and 23 of space over that line.
    h += withTarget ? 91 : 95;
    m.contentHeight = h;
    // Leaves 16 px free above and below the card; contentHeight keeps the uncut sum so that
    // callers can tell when the content does not fit.
    m.height = juce::jmin (overlay.getHeight() - 32, h);
    return m;
}

// Chooses the width by trying up to three layouts, and stops at the first whose content fits. The
// last one is returned even when it does not fit.
CardMetrics metricsOf (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget)
{
    const int widest = overlay.getWidth() - 32;
    // With the narrowest label column of 70 px, the card is 440 px wide beside a target and 540
    // without one, unless the overlay is too narrow for that.
    const auto usual = metricsAt (step, overlay, withTarget,
                                  juce::jmin (widest, labelWidthOf (step) + (withTarget ? 370 : 470)));
    if (usual.contentHeight <= usual.height)
        return usual;
    // Too low a window for the card: it widens as far as the window lets it, so its text
    // takes fewer lines.
    const auto wide = usual.width >= widest ? usual : metricsAt (step, overlay, withTarget, widest);
    // Still too low: the workstation chips give way to the texts.
    if (wide.contentHeight <= wide.height || !wide.showsDawList)
        return wide;
    return metricsAt (step, overlay, withTarget, widest, false);
}
} // namespace

const std::vector<std::pair<juce::String, juce::String>>& TourOverlay::tourDawList()
{
    // The tour names what the add dialog marks as read: the workstation table's one statement.
    static const std::vector<std::pair<juce::String, juce::String>> shown{
        {"acid", "ACID Pro"},
        {"sonar", "Cakewalk Sonar"},
        {"mixcraft", "Mixcraft"},
        {"maschine", "Maschine"},
        {"tracktion", "Tracktion Waveform"},
        {"audition", "Adobe Audition"},
        {"renoise", "Renoise"},
        {"ableton", "Ableton Live"},
        {"bitwig", "Bitwig Studio"},
        {"cubase", "Cubase"},
        {"nuendo", "Nuendo"},
        {"flstudio", "FL Studio"},
        {"reaper", "REAPER"},
        {"logic", "Logic Pro"},
        {"mpc", "MPC"},
        {"digitalperformer", "Digital Performer"},
        {"morningdaw", "MorningDAW"},
        {"kcs", "Dr. T's KCS"},
        {"tracker", "Tracker"},
        {"c64", "Commodore 64"},
        {"garageband", "GarageBand"},
        {"dawproject", "DAWproject"},
        {"protools", "Pro Tools"},
        {"studioone", "Studio One"},
        {"luna", "LUNA"},
        {"reason", "Reason"},
    };
    // Filtered once, at the first call, keeping the order above. The names stay untranslated here
    // because dawName translates them at each use.
    static const auto list = []
    {
        std::vector<std::pair<juce::String, juce::String>> read;
        for (const auto& entry : shown)
            if (workstationIsRead (entry.first.toStdString()))
                read.push_back (entry);
        return read;
    }();
    return list;
}

TourOverlay::TourOverlay()
    : backButton (TRANS ("Back"), 1), nextButton (TRANS ("Next"), 0), skipButton (TRANS ("Skip tour"), 2)
{
    // The overlay takes the clicks on its whole area, so the controls below it get none during a
    // tour, while its own buttons still get theirs.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    for (auto* button : {&backButton, &nextButton, &skipButton})
        addAndMakeVisible (button);
    backButton.onClick = [this] { back(); };
    nextButton.onClick = [this] { next(); };
    skipButton.onClick = [this] { skip(); };
    setVisible (false);
}

TourOverlay::~TourOverlay() = default;

// Starts the tour at its first step, replacing one that is still running. An empty list hides the
// overlay without calling onFinished.
void TourOverlay::setSteps (std::vector<TourStep> tour)
{
    steps = std::move (tour);
    active = !steps.empty();
    setVisible (active);
    if (!active)
    {
        cardBounds = targetBounds = {};
        return;
    }
    toFront (true);
    // Comes after setVisible, since a component can take the keyboard focus only while it is
    // showing.
    if (isShowing())
        grabKeyboardFocus();
    showStep (0);
}

// Moves to a step, ignoring an index out of range. The prepare action runs before layoutCard asks
// for the target, so the target can depend on what it opened or moved.
void TourOverlay::showStep (int index)
{
    if (index < 0 || index >= (int) steps.size())
        return;
    current = index;
    if (steps[(std::size_t) index].prepare)
        steps[(std::size_t) index].prepare();
    // The prepare action may have ended the tour.
    if (!active)
        return;
    // Prepare may have moved the focus elsewhere, which would cut off the tour's keys. Focus on
    // one of the overlay's own buttons counts as held and is left alone.
    if (isShowing() && !hasKeyboardFocus (true))
        grabKeyboardFocus();
    backButton.setVisible (index > 0);
    const bool last = index == (int) steps.size() - 1;
    // Set before layoutCard, which sizes the button by its ideal width.
    nextButton.setButtonText (index == 0 ? TRANS ("Start tour") : last ? TRANS ("Done") : TRANS ("Next"));
    layoutCard();
    repaint();
}

void TourOverlay::next()
{
    if (!active)
        return;
    if (current >= (int) steps.size() - 1)
        finish (true);
    else
        showStep (current + 1);
}

void TourOverlay::back()
{
    if (active && current > 0)
        showStep (current - 1);
}

void TourOverlay::skip()
{
    finish (false);
}

// The single end of a tour, for completing and skipping alike. The active check makes a second
// call do nothing, so onFinished runs once for each finished tour.
void TourOverlay::finish (bool completed)
{
    if (!active)
        return;
    active = false;
    setVisible (false);
    cardBounds = targetBounds = {};
    // Called last, when the state is already cleared, so the callback can start another tour with
    // setSteps and nothing here undoes it.
    if (onFinished)
        onFinished (completed);
}

// Gives the size that layoutCard would use for the same step, overlay and kind of card, without a
// tour having to run.
juce::Point<int> TourOverlay::cardSize (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget)
{
    const auto m = metricsOf (step, overlay, withTarget);
    return {m.width, m.height};
}

bool TourOverlay::cardHoldsItsContent (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget)
{
    const auto m = metricsOf (step, overlay, withTarget);
    // False only when the content is still too high after widening the card and dropping the
    // chips.
    return m.contentHeight <= m.height;
}

// Recomputes the stored rectangles and places the buttons. It asks the step for its target each
// time, so a resize picks up where the target has moved to.
void TourOverlay::layoutCard()
{
    if (!active || steps.empty())
        return;
    const auto& step = steps[(std::size_t) current];
    const auto b = getLocalBounds();
    targetBounds = tourTargetArea (b, step.target ? step.target() : juce::Rectangle<int>());
    // Taken from the clipped area, so a target outside the overlay is treated like none: a centred
    // card with the wider padding.
    const bool withTarget = !targetBounds.isEmpty();
    const auto m = metricsOf (step, b, withTarget);
    cardBounds = placeTourCard (b, targetBounds, m.width, m.height).card;

    // Paint uses the same 52 and 56 for the line above the buttons. With buttons 32 px high, 20 or
    // 24 px stay free below them.
    const int rowTop = cardBounds.getBottom() - (withTarget ? 52 : 56);
    const int nextWidth = nextButton.getIdealWidth();
    nextButton.setBounds (cardBounds.getRight() - m.pad - nextWidth, rowTop, nextWidth, 32);
    const int backWidth = backButton.getIdealWidth();
    // Placed from the right, so the next button needs its bounds first.
    backButton.setBounds (nextButton.getX() - 8 - backWidth, rowTop, backWidth, 32);
    skipButton.setBounds (cardBounds.getX() + m.pad, rowTop, skipButton.getIdealWidth(), 32);
}

void TourOverlay::resized()
{
    layoutCard();
}

// Returning true keeps a key from going further. Right and Return act like the next button, so on
// the last step they complete the tour, while Escape ends it as skipped.
bool TourOverlay::keyPressed (const juce::KeyPress& key)
{
    if (!active)
        return false;
    if (key == juce::KeyPress::escapeKey)
        skip();
    else if (key == juce::KeyPress::rightKey || key == juce::KeyPress::returnKey)
        next();
    else if (key == juce::KeyPress::leftKey)
        back();
    else
        // The window's Ctrl shortcuts keep working; every other key stays here.
        return !key.getModifiers().isCtrlDown();
    return true;
}

void TourOverlay::paint (juce::Graphics& g)
{
    if (!active || steps.empty())
        return;
    const auto& step = steps[(std::size_t) current];
    const bool withTarget = !targetBounds.isEmpty();
    // Same step, overlay and target state as in layoutCard, so the padding and text width belong
    // to the stored card rectangle.
    const auto m = metricsOf (step, getLocalBounds(), withTarget);
    const auto card = cardBounds;

    // 1. The dim, with a hole over the target and its outline.
    juce::Path dim;
    dim.addRectangle (getLocalBounds().toFloat());
    if (withTarget)
    {
        dim.addRoundedRectangle (targetBounds.toFloat(), 8.0f);
        // With the even-odd rule, the area covered by both shapes counts as outside the path,
        // which leaves the target undimmed.
        dim.setUsingNonZeroWinding (false);
    }
    g.setColour (juce::Colour (0xa80a0b0d));
    g.fillPath (dim);
    if (withTarget)
    {
        g.setColour (juce::Colour (accent));
        g.drawRoundedRectangle (targetBounds.toFloat().reduced (1.0f), 8.0f, 2.0f);
    }

    // 2. The card with its shadow.
    juce::Path cardPath;
    cardPath.addRoundedRectangle (card.toFloat(), 10.0f);
    juce::DropShadow (juce::Colour (0x8c000000), 50, {0, 18}).drawForPath (g, cardPath);
    g.setColour (juce::Colour (cardFill));
    g.fillPath (cardPath);
    g.setColour (juce::Colour (cardOutline));
    g.strokePath (cardPath, juce::PathStrokeType (1.0f));

    // 3. The pointer on the edge that faces the target.
    if (withTarget && !card.intersects (targetBounds))
    {
        juce::Path pointer;
        const auto f = card.toFloat();
        if (card.getY() >= targetBounds.getBottom() || card.getBottom() <= targetBounds.getY())
        {
            const bool below = card.getY() >= targetBounds.getBottom();
            // Follows the target's centre but stays 24 px from the card's corners: for a card from
            // 100 to 540 and a centre at 90, the pointer sits at 124. The inner jmax keeps the
            // range ordered on a narrow card.
            const float x = (float) juce::jlimit (card.getX() + 24, juce::jmax (card.getX() + 24, card.getRight() - 24),
                                                  targetBounds.getCentreX());
            const float edge = below ? f.getY() : f.getBottom();
            // The tip reaches 8 px into the 16 px gap that the placement leaves between card and
            // target.
            const float tip = below ? edge - 8.0f : edge + 8.0f;
            pointer.addTriangle (x - 8.0f, edge, x, tip, x + 8.0f, edge);
        }
        else
        {
            const bool targetLeft = targetBounds.getRight() <= card.getX();
            const float y = (float) juce::jlimit (card.getY() + 24, juce::jmax (card.getY() + 24, card.getBottom() - 24),
                                                  targetBounds.getCentreY());
            const float edge = targetLeft ? f.getX() : f.getRight();
            const float tip = targetLeft ? edge - 8.0f : edge + 8.0f;
            pointer.addTriangle (edge, y - 8.0f, tip, y, edge, y + 8.0f);
        }
        g.setColour (juce::Colour (cardFill));
        g.fillPath (pointer);
        g.setColour (juce::Colour (cardOutline));
        g.strokePath (pointer, juce::PathStrokeType (1.0f));
    }

    const int left = card.getX() + m.pad;
    const int t = m.textWidth;

    // 4. The step count and the progress bars.
    const int headerY = card.getY() + (withTarget ? 22 : 28);
    const auto countFont = uiFont (12.0f, true);
    // The numbers go in after translation, so a translation can put the two placeholder words in
    // any order but has to keep them unchanged.
    const auto countText = TRANS ("Step CURRENT of TOTAL")
                               .replace ("CURRENT", juce::String (current + 1))
                               .replace ("TOTAL", juce::String ((int) steps.size()));
    const int countWidth = (int) std::ceil (countFont.getStringWidthFloat (countText));
    g.setFont (countFont);
    g.setColour (juce::Colour (greyText));
    g.drawText (countText, left, headerY, countWidth + 2, 16, juce::Justification::centredLeft, false);
    // Starting at 98 px or later keeps the bars from shifting as the count's width varies; a count
    // wider than 84 px pushes them right.
    const int barsLeft = left + juce::jmax (countWidth + 14, 98);
    const int barsRight = card.getRight() - m.pad;
    const int count = (int) steps.size();
    // Five steps on 296 px leave 280 after four gaps of 4, so 56 each. With too many steps for the
    // space the width drops to zero or below, and the loop draws none.
    const int barWidth = (barsRight - barsLeft - 4 * (count - 1)) / count;
    for (int i = 0; i < count && barWidth > 0; ++i)
    {
        g.setColour (juce::Colour (i < current ? doneBar : i == current ? accent : dimLine));
        g.fillRoundedRectangle ((float) (barsLeft + i * (barWidth + 4)), (float) (headerY + 6), (float) barWidth, 4.0f,
                                2.0f);
    }

    // 5. Title and body.
    int y = headerY + 36;
    y += drawWrapped (g, step.title, uiFont (19.0f, true), 0xffe6e8ea, left, y, t, 1.3f);
    y += 10;
    y += drawWrapped (g, step.body, uiFont (14.0f, false), bodyText, left, y, t, 1.55f);

    // 6. The note in its box.
    if (step.note.isNotEmpty())
    {
        y += 14;
        // Measured ahead of drawing because the box has to be filled before the text goes on top
        // of it.
        const int noteHeight = wrappedHeight (step.note, uiFont (12.0f, false), t - 24, 1.5f);
        const juce::Rectangle<float> box ((float) left, (float) y, (float) t, (float) (noteHeight + 20));
        g.setColour (juce::Colour (boxFill));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (juce::Colour (dimLine));
        g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);
        drawWrapped (g, step.note, uiFont (12.0f, false), greyText, left + 12, y + 10, t - 24, 1.5f);
        y += noteHeight + 20;
    }

    // 7. The bullets.
    if (!step.bullets.empty())
    {
        y += 16;
        for (const auto& [label, text] : step.bullets)
        {
            g.setFont (uiFont (14.0f, true));
            g.setColour (juce::Colour (accent));
            g.drawText (label, left, y, m.labelWidth - 12, 22, juce::Justification::centredLeft, true);
            drawWrapped (g, text, uiFont (14.0f, false), bodyText, left + m.labelWidth, y + 2, t - m.labelWidth, 1.0f);
            // A fixed step whatever height the text took, matching the 28 px per bullet in
            // metricsAt.
            y += 28;
        }
    }

    // 8. The supported workstations.
    if (m.showsDawList)
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (0xff6a7078));
        g.drawText (TRANS ("Reads projects from"), left, y + 18, t, 14, juce::Justification::centredLeft, true);
        const auto chips = chipRects (t);
        const auto& list = tourDawList();
        // Chips and names are paired by index: chipRects walks the same list in the same order.
        for (std::size_t i = 0; i < chips.size() && i < list.size(); ++i)
        {
            // The rectangles start at (0, 0); 38 px down puts them 6 px below the heading, which
            // ends at 32.
            const auto chip = chips[i].translated (left, y + 38);
            g.setColour (juce::Colour (boxFill));
            g.fillRoundedRectangle (chip.toFloat(), 11.0f);
            g.setColour (juce::Colour (dimLine));
            g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 11.0f, 1.0f);
            drawDawBadge (g, {(float) chip.getX() + 5.0f, (float) chip.getY() + 3.0f, 22.0f, 16.0f}, list[i].first,
                          9.0f);
            g.setFont (uiFont (12.0f, false));
            g.setColour (juce::Colour (bodyText));
            g.drawText (dawName (list[i]), chip.getX() + 33, chip.getY() + 2, chip.getWidth() - 33, 18,
                        juce::Justification::centredLeft, false);
        }
    }

    // 9. The line above the buttons.
    const int rowTop = card.getBottom() - (withTarget ? 52 : 56);
    g.setColour (juce::Colour (dimLine));
    // Drawn 16 px above the buttons, and with no width instead of a negative one on a very narrow
    // card.
    g.fillRect (left, rowTop - 16, juce::jmax (0, card.getRight() - m.pad - left), 1);
}
} // namespace sarnik

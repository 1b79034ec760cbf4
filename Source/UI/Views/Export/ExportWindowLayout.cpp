/*
 * Sizes, places and paints the export window's card with its numbered sections, its footer and its
 * progress area. resized() works out the card, walks the listed sections from top to bottom and
 * stores the rectangles and separator heights that paint() later draws from. contentHeightFor()
 * adds up the same spacing to get the card's height, which ties its numbers to those in resized().
 * Target 0 has the clips or tracks mode with its switches, while the other targets have the copy
 * or refer choice and can ask for a start tempo.
 */
#include "UI/Views/Export/ExportWindow.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
int textWidth (const juce::String& text, float height, bool bold = false)
{
    return (int) std::ceil (uiFont (height, bold).getStringWidthFloat (text));
}

// The index is not checked, so callers must pass 0 to 5. The table holds the English keys, and the
// text is translated on each call.
juce::String switchText (int index)
{
    static const char* texts[] = { "MIDI tracks", "MIDI clips", "All MIDI tracks in one file too", "Audio tracks",
                                   "Samples", "Master files" };
    return TRANS (texts[index]);
}
} // namespace

// Drops one character at a time from the end until the rest and the three dots fit the width. The
// dots are part of the measure from the first pass, so text comes back whole only if it would fit
// with dots too. Empty text comes back empty, and a width too small even for the dots gives the
// dots alone.
juce::String elideToWidth (const juce::String& text, const juce::Font& font, float width)
{
    auto shortened = text;
    bool cut = false;
    while (shortened.isNotEmpty() && font.getStringWidthFloat (shortened + "...") > width)
    {
        shortened = shortened.dropLastCharacters (1);
        cut = true;
    }
    return cut ? shortened + "..." : text;
}

// The box is as wide as the heading, with 2 px to spare, until the room runs out. On a card 1000
// px wide the room is 1000 - 24 - 54 - 44 = 878, so the box ends at 902 at most, the badge at 956,
// and the cross begins at 969.
juce::Rectangle<int> ExportWindow::headingBox() const
{
    // Room for the beta badge (10 + 44) and the close cross (from 31 px left of the card's edge).
    const int room = std::max (0, card.getWidth() - 24 - 54 - 44);
    return { card.getX() + 24, card.getY() + 15, std::min (textWidth (headingText(), 19.0f, true) + 2, room), 25 };
}

// Measures the heading just as headingBox() does, so the widths differ only when the room has
// capped the box. Both must keep the same font and the same 2 px.
bool ExportWindow::isHeadingCut() const
{
    return textWidth (headingText(), 19.0f, true) + 2 > headingBox().getWidth();
}

// Gives the full heading only where it is cut and the position lies on it. An empty string means
// no tooltip in JUCE.
juce::String ExportWindow::tooltipAt (juce::Point<int> position) const
{
    return isHeadingCut() && headingBox().contains (position) ? headingText() : juce::String();
}

juce::String ExportWindow::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

// The order here is the order in which layoutSwitches() places the switches. sectionHeight()
// measures the labels of the same switches to count rows, so a switch added here needs its label
// there too.
std::vector<SarnikToggle*> ExportWindow::modeSwitches()
{
    if (exportAs.getSelectedIndex() == 1)
        return { &midi, &allInOne, &audio, &masters };
    return { &midi, &samples, &masters };
}

// Finds the switch by its address, so it must be one of this window's own members; anything else
// gets an empty label. The MIDI switch is the one whose text depends on the mode.
juce::String ExportWindow::toggleLabel (const SarnikToggle& toggle) const
{
    const bool tracks = exportAs.getSelectedIndex() == 1;
    if (&toggle == &midi)
        return switchText (tracks ? 0 : 1);
    if (&toggle == &allInOne)
        return switchText (2);
    if (&toggle == &audio)
        return switchText (3);
    if (&toggle == &samples)
        return switchText (4);
    if (&toggle == &masters)
        return switchText (5);
    return {};
}

// Follows the switch's present bounds, so it is right only after layoutSwitches() has placed the
// switch.
juce::Rectangle<int> ExportWindow::toggleLabelBounds (const SarnikToggle& toggle) const
{
    return { toggle.getRight() + 8, toggle.getY() - 1, textWidth (toggleLabel (toggle), 11.0f), 22 };
}

int ExportWindow::sectionHeight (int section, int contentWidth) const
{
    return sectionHeight (section, contentWidth, exportAs.getSelectedIndex() == 1);
}

// Leaves out the 20 px that resized() and contentHeightFor() add after each section. Only sections
// 1 and 5 depend on contentWidth.
int ExportWindow::sectionHeight (int section, int contentWidth, bool tracks) const
{
    switch (section)
    {
    case 0: return 90;
    // Every target's band fits the same room, so that the sections below keep their place.
    case 1: return std::max (band.preferredHeight (contentWidth), ExportFeatureBand::singleLinesHeight()) + 113;
    case 2: return 84;
    case 3: return 70;
    case 4: return 92;
    case 5:
    {
        const juce::StringArray labels = tracks ? juce::StringArray { switchText (0), switchText (2), switchText (3),
                                                                      switchText (5) }
                                                : juce::StringArray { switchText (1), switchText (4), switchText (5) };
        int rows = 1;
        int x = 0;
        for (const auto& label : labels)
        {
            // A switch takes 34 px, the space to its label 8 px and the gap after it 24 px, which
            // makes 66. The gap counts for the last switch of a row too, while layoutSwitches()
            // leaves it out there, so this count can be higher than the real number of rows but
            // not lower.
            const int w = textWidth (label, 11.0f) + 66;
            if (x > 0 && x + w > contentWidth)
            {
                ++rows;
                x = 0;
            }
            x += w;
        }
        // One row gives 130 and two give 156, since each further row lies 26 px lower, as in
        // layoutSwitches().
        return (rows + 4) * 26;
    }
    default: return 0;
    }
}

// The report of a finished export has a fixed height. Otherwise the content width must be worked
// out as in resized(): 24 px off the window, 1000 at most, then 48 px for the card's margins.
int ExportWindow::contentHeightFor (int width) const
{
    if (finished)
        return 520;
    const int contentWidth = std::min (width - 24, 1000) - 48;
    // Each section a target can show with any scope: the tempo section comes with several projects
    // or open tempo changes, the switches of the MIDI and audio files in two forms.
    const auto heightOf = [&] (int target)
    {
        // The sections start 52 px below the card's top, and the footer takes 112 px, or 140 px
        // for target 0, which has a second row in it. That gives 164 and 192, and has to change
        // together with footerY in resized().
        int height = target != 0 ? 164 : 192;
        std::vector<int> sections { 0, 1 };
        if (target == 0)
            sections.push_back (5);
        else
        {
            // An instrument section that is on screen for the current target counts even if
            // showsInstrument() says no, or the card could be too short for it.
            if (showsInstrument (target) || (target == targetId && instrumentShown))
                sections.push_back (2);
            sections.push_back (3);
            sections.push_back (4);
        }
        // Both modes are measured and the taller one counts, so changing between clips and tracks
        // does not change the card's height.
        for (const int section : sections)
            height += std::max (sectionHeight (section, contentWidth, false), sectionHeight (section, contentWidth, true))
                      + 20;
        return height;
    };
    // The card is as tall as the tallest target needs with any scope, so that the Export button stays in
    // place as the scope or the target changes.
    int count = 0;
    // exportTargets() writes the number of targets into count, so count may be read only after
    // this call.
    const auto* targets = exportTargets (count);
    int height = heightOf (0);
    for (int i = 0; i < count; ++i)
        height = std::max (height, heightOf (targets[i].id));
    return height;
}

// Places the switches from left to right and starts a new row when one does not fit. resized()
// hides all switches beforehand, so those outside the current mode stay hidden.
void ExportWindow::layoutSwitches (int g, int contentX)
{
    auto shown = modeSwitches();
    int x = contentX;
    int y = g + 114;
    int previousLabel = -1;
    for (auto* toggle : shown)
    {
        const int labelWidth = textWidth (toggleLabel (*toggle), 11.0f);
        // The -1 marks the first switch, which has no label before it and stays at contentX.
        if (previousLabel >= 0)
        {
            // The step is the previous label plus 34 px of switch, 8 px to its label and 24 px of
            // gap. A label of 70 px moves x on by 136.
            x += previousLabel + 66;
            if (x > contentX && x + labelWidth + 42 > card.getRight() - 24)
            {
                x = contentX;
                y += 26;
            }
        }
        toggle->setBounds (x, y, 34, 20);
        toggle->setVisible (isIdle());
        previousLabel = labelWidth;
    }
}

// Has to run after each change of target, mode, scope or running state, because painting and the
// tooltip use what is stored here. The card comes first, since the rest is measured from it, and
// the report is shown or hidden before the Export button depends on its visibility.
void ExportWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool idle = isIdle();
    const bool projectFile = targetId != 0;

    const int cardWidth = std::min (w - 24, 1000);
    // The content's height is cut to leave 10 px above and below in the window, and to 900 px at
    // most. A window 700 px high allows 680.
    const int cardHeight = std::min ({ contentHeightFor (w), h - 20, 900 });
    card = { (w - cardWidth) / 2, (h - cardHeight) / 2, cardWidth, cardHeight };
    const int contentX = card.getX() + 24;
    const int contentWidth = card.getWidth() - 48;
    // The footer is measured from the card's bottom and not from the last section, so it stays put
    // when a target has fewer sections than the tallest one.
    footerY = card.getBottom() - (projectFile ? 112 : 140);

    report.setBounds (card.getX() + 24, card.getY() + 58, card.getWidth() - 48, card.getHeight() - 80);
    report.setVisible (finished);
    beta.setBounds (headingBox().getRight() + 10, card.getY() + 17, 44, 20);
    beta.setVisible (true);

    separatorYs = { card.getY() + 52 };
    // What belongs to a section is hidden first, and the loop below shows what the listed sections
    // need. Without this, controls of the previous target would stay on screen.
    for (juce::Component* child : std::initializer_list<juce::Component*> { &targetTiles, &band, &instrument, &startTempo,
                                                                            &midi, &allInOne, &audio, &samples, &masters })
        child->setVisible (false);
    for (auto& scope : scopes)
        scope.setVisible (false);

    // steps must hold a badge for each listed section, since the loop uses one index for both
    // without a check.
    shownSections = listedSections();
    int g = card.getY() + 52;
    tempoLabelRect = {};
    tempoHintRect = {};
    for (size_t i = 0; i < shownSections.size(); ++i)
    {
        const int s = shownSections[i];
        auto& badge = steps[i];
        badge.number = (int) i + 1;
        badge.warning = s == 3 && !offersBulkStartTempo();
        badge.setVisible (idle);
        badge.repaint();
        // Section 6 sits in the footer, so it neither moves g on nor adds a separator.
        if (s == 6)
        {
            badge.setBounds (contentX, footerY + 12, 24, 24);
            continue;
        }
        badge.setBounds (contentX, g + 10, 24, 24);
        switch (s)
        {
        case 0:
        {
            const int n = std::min (scopeNames.size(), (int) scopes.size());
            if (n >= 1)
            {
                // The n tiles share the width with n - 1 gaps of 8 px. With 952 px and three tiles
                // that is (952 - 24 + 8) / 3 = 312, and 3 * 312 + 16 is 952 again.
                const int scopeWidth = (contentWidth - 8 * n + 8) / n;
                for (int k = 0; k < n; ++k)
                {
                    scopes[(size_t) k].setBounds (contentX + k * (scopeWidth + 8), g + 40, scopeWidth, 58);
                    scopes[(size_t) k].setVisible (idle);
                }
            }
            break;
        }
        case 1:
            // The tiles end at g + 117 and the band starts 6 px lower. The 113 px in
            // sectionHeight() and the 20 px step leave at least 10 px under the band.
            targetTiles.setBounds (contentX, g + 36, contentWidth, 81);
            band.setBounds (contentX, g + 123, contentWidth, band.preferredHeight (contentWidth));
            targetTiles.setVisible (idle);
            band.setVisible (idle);
            break;
        case 2:
            instrument.setBounds (contentX, g + 38, contentWidth, 56);
            instrument.setVisible (idle);
            break;
        case 3:
            startTempo.setBounds (contentX, g + 38, 34, 20);
            startTempo.setVisible (idle);
            tempoLabelRect = { startTempo.getRight() + 10, startTempo.getY() - 1, contentWidth - 44, 22 };
            tempoHintRect = { startTempo.getRight() + 10, startTempo.getY() + 22, contentWidth - 44, 18 };
            break;
        case 4:
        {
            // Two halves with 8 px between them: a card of 1000 px gives 472 each, and 2 * 472 + 8
            // fills the 952 px inside the margins.
            const int half = (card.getWidth() - 56) / 2;
            copy.setBounds (contentX, g + 40, half, 62);
            refer.setBounds (copy.getRight() + 8, g + 40, half, 62);
            break;
        }
        case 5:
        {
            const int half = (card.getWidth() - 56) / 2;
            clips.setBounds (contentX, g + 40, half, 64);
            tracksMode.setBounds (clips.getRight() + 8, g + 40, half, 64);
            layoutSwitches (g, contentX);
            break;
        }
        default: break;
        }
        // This step must equal the one in contentHeightFor(). Section 0, for instance, takes 90 +
        // 20 = 110 px.
        g += 10 + 10 + sectionHeight (s, contentWidth);
        separatorYs.push_back (g);
    }
    for (size_t i = shownSections.size(); i < steps.size(); ++i)
        steps[i].setVisible (false);
    // The separator after the last section would hang in the empty space above the footer, so it
    // moves onto the footer's own line. The list cannot be empty here, as it starts with the line
    // under the heading.
    separatorYs.back() = footerY;

    clips.setVisible (idle && !projectFile);
    tracksMode.setVisible (idle && !projectFile);
    perProject.setVisible (idle && !projectFile);
    oneFolder.setVisible (idle && !projectFile);
    copy.setVisible (idle && projectFile);
    refer.setVisible (idle && projectFile);
    // The control is not shown, but its selected index still tells whether clips or tracks are
    // exported.
    exportAs.setVisible (false);

    // The title starts 32 px right of contentX, after its badge, and the box 10 px after the
    // title. The box ends 8 px left of the choose button.
    const int boxX = contentX + textWidth (exportSectionTitle (6), 13.0f) + 42;
    destinationRect = { boxX, footerY + 8, card.getRight() - boxX - 144, 32 };
    choose.setBounds (card.getRight() - 136, footerY + 8, 112, 32);
    choose.setVisible (idle);
    perProject.setBounds (boxX, footerY + 48, textWidth (perProject.title, 13.0f) + 44, 24);
    oneFolder.setBounds (perProject.getRight() + 6, footerY + 48, textWidth (oneFolder.title, 13.0f) + 44, 24);

    const int buttonY = card.getBottom() - 38;
    exportButtonChild.setBounds (card.getRight() - 136, buttonY, 112, 30);
    // The width follows the translated text, with 86 px as the least. The button grows to the
    // left, so its 8 px distance from the Export button stays.
    const int cancelWidth = std::max (86, textWidth (cancel.getButtonText(), 13.0f) + 32);
    cancel.setBounds (card.getRight() - cancelWidth - 144, buttonY, cancelWidth, 30);
    // Stop takes the place of Export at the right end; the running flag below never lets both
    // show.
    stop.setBounds (card.getRight() - 120, buttonY, 96, 30);

    cancel.setVisible (idle);
    exportButtonChild.setVisible (!running && !report.isVisible());
    stop.setVisible (running);
    // Only a project-file export needs the start tempo for unknown tempo changes.
    const bool waitsForTempo = projectFile && hasOpenTempoChanges() && !startTempo.isOn();
    // After a finished run the button is enabled whatever the tempo switch says.
    exportButtonChild.setEnabled (finished || !waitsForTempo);

    // A route text takes a line of 16 px above the progress area, hence 88 instead of 72.
    if (idle)
        progressRect = { contentX, card.getY() + 120, contentWidth, 48 };
    else
        progressRect = { contentX, card.getY() + (routeText.isNotEmpty() ? 88 : 72), contentWidth, 100 };

    // Several projects get the list, a single one gets the station strip if the target is not 0,
    // and a single one with target 0 gets neither. paint() picks the progress bar by what is
    // visible.
    const bool several = list.projects().size() >= 2;
    list.setVisible (running && several);
    stationStrip.setVisible (running && projectFile && !several);
    stationStrip.setBounds (progressRect.getX(), progressRect.getBottom() + 4, progressRect.getWidth(),
                            ExportStations::fullHeight);
    // The list starts 4 px below the progress area and ends 54 px above the card's bottom, where
    // paint() draws the line over the Stop button.
    list.setBounds (progressRect.getX(), progressRect.getBottom() + 4, progressRect.getWidth(),
                    std::max (0, card.getBottom() - progressRect.getBottom() - 58));
}

void ExportWindow::paintToggleLabel (juce::Graphics& g, const SarnikToggle& toggle)
{
    g.setColour (juce::Colour (0xffb4b9c0));
    g.setFont (uiFont (11.0f, false));
    g.drawText (toggleLabel (toggle), toggleLabelBounds (toggle), juce::Justification::centredLeft, true);
}

// The hint turns yellow while an open tempo change blocks the export, on the same condition that
// disables the button in resized(). In the form for every project it stays grey.
void ExportWindow::paintStartTempoLabels (juce::Graphics& g)
{
    if (targetId == 0 || !startTempo.isVisible())
        return;
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (0xffe6e8ea));
    if (offersBulkStartTempo())
    {
        g.drawText (TRANS ("Export every project with the start tempo"), tempoLabelRect,
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff8b9099));
        g.drawText (TRANS ("Otherwise known tempo changes come along, and unknown ones use the starting tempo."),
                    tempoHintRect, juce::Justification::centredLeft, true);
        return;
    }
    g.drawText (TRANS ("Export with the start tempo"), tempoLabelRect, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (hasOpenTempoChanges() && !startTempo.isOn() ? 0xffecd23c : 0xff8b9099));
    g.drawText (TRANS ("Unknown tempo changes require this choice."), tempoHintRect, juce::Justification::centredLeft,
                true);
}

// The three states take separate paths: a finished run draws the heading and leaves the card to
// the report, idle draws the sections, and otherwise the progress is drawn.
void ExportWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17191c).withAlpha (0.72f));
    g.setColour (juce::Colour (0xff212429));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (juce::Colour (0xff454b56));
    // Moved in by half a pixel, so that the 1 px outline falls on whole pixels.
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 8.0f, 1.0f);

    const auto drawCross = [&]
    {
        const auto right = (float) card.getRight();
        const auto top = (float) card.getY();
        g.setColour (juce::Colour (0xff8b9099));
        g.drawLine (right - 31.0f, top + 17.0f, right - 19.0f, top + 29.0f, 1.4f);
        g.drawLine (right - 19.0f, top + 17.0f, right - 31.0f, top + 29.0f, 1.4f);
    };
    const auto line = [&] (int y)
    {
        g.setColour (juce::Colour (0xff333840));
        g.fillRect (card.getX(), y, card.getWidth(), 1);
    };

    if (finished && report.isVisible())
    {
        g.setColour (juce::Colour (0xffe6e8ea));
        g.setFont (uiFont (19.0f, true));
        g.drawText (headingText(), headingBox(), juce::Justification::centredLeft, true);
        drawCross();
        return;
    }
    const bool idle = isIdle();
    if (idle)
    {
        for (const int y : separatorYs)
            line (y);
        line (footerY);
    }
    else
        line (card.getBottom() - 54);
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (uiFont (19.0f, true));
    g.drawText (headingText(), headingBox(), juce::Justification::centredLeft, true);
    drawCross();

    if (idle)
    {
        for (size_t i = 0; i < shownSections.size(); ++i)
        {
            const int s = shownSections[i];
            const auto& badge = steps[i];
            const auto heading = exportSectionTitle (s);
            const int headingWidth = textWidth (heading, 13.0f);
            g.setColour (juce::Colour (0xffe6e8ea));
            g.setFont (uiFont (13.0f, false));
            if (s == 6)
                g.drawText (heading, juce::Rectangle<int> { card.getX() + 56, footerY + 12, headingWidth, 24 }, juce::Justification::centredLeft,
                            true);
            else
                g.drawText (heading, juce::Rectangle<int> { badge.getX() + 32, badge.getY(), 250, 24 }, juce::Justification::centredLeft, true);
            if (s == 2)
            {
                g.setColour (juce::Colour (0xff8b9099));
                g.setFont (uiFont (12.0f, false));
                // The note starts 10 px after the heading, which itself starts 32 px right of the
                // badge's edge. With the card's margin of 24 px that makes the 66 taken off the
                // width.
                g.drawText (TRANS ("for MIDI tracks without their own plugin"),
                            juce::Rectangle<int> { badge.getX() + headingWidth + 42, badge.getY(),
                              card.getRight() - badge.getX() - headingWidth - 66, 24 },
                            juce::Justification::centredLeft, true);
            }
        }
        if (targetId == 0)
            for (auto* toggle : modeSwitches())
                if (toggle->isVisible())
                    paintToggleLabel (g, *toggle);
        paintStartTempoLabels (g);

        g.setColour (juce::Colour (0xff121417));
        g.fillRoundedRectangle (destinationRect.toFloat(), 5.0f);
        g.setColour (juce::Colour (0xff333840));
        g.drawRoundedRectangle (destinationRect.toFloat(), 5.0f, 1.0f);
        const auto font = uiFont (12.0f, false);
        g.setFont (font);
        const juce::Rectangle<int> inside (destinationRect.getX() + 9, destinationRect.getY(),
                                           std::max (0, destinationRect.getWidth() - 18), destinationRect.getHeight());
        if (destination.isNotEmpty())
        {
            g.setColour (juce::Colour (0xffb4b9c0));
            // The text is already cut to the box less 9 px on each side, so drawText() is told not
            // to shorten it again.
            g.drawText (elideToWidth (destination, font, (float) destinationRect.getWidth() - 18.0f), inside,
                        juce::Justification::centredLeft, false);
        }
        else
        {
            g.setColour (juce::Colour (0xff6a7078));
            g.drawText (TRANS ("Choose an export folder"), inside, juce::Justification::centredLeft, true);
        }
        if (targetId != 0 && hasOpenTempoChanges() && !startTempo.isOn())
        {
            g.setColour (juce::Colour (0xffecd23c));
            g.setFont (uiFont (11.0f, false));
            // The text ends 12 px before the Cancel button, whose left edge moves with the length
            // of its translated text.
            g.drawText (TRANS ("Switch on the start tempo above to export this project."),
                        juce::Rectangle<int> { card.getX() + 24, card.getBottom() - 35, cancel.getX() - card.getX() - 36, 20 },
                        juce::Justification::centredLeft, true);
        }
        return;
    }

    const int x = progressRect.getX();
    const int y = progressRect.getY();
    const int w = progressRect.getWidth();
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (11.0f, false));
    g.drawText (subtitle, juce::Rectangle<int> { card.getX() + 24, card.getY() + 47, card.getWidth() - 48, 20 },
                juce::Justification::centredLeft, true);
    g.setFont (uiFont (10.0f, false));
    g.drawText (routeText, juce::Rectangle<int> { card.getX() + 24, card.getY() + 64, card.getWidth() - 48, 16 },
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (uiFont (15.0f, true));
    g.drawText (TRANS ("Exporting"), juce::Rectangle<int> { x, y, w, 22 }, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffb4b9c0));
    g.setFont (uiFont (11.0f, false));
    g.drawText (runTime, juce::Rectangle<int> { x + w - 150, y, 150, 22 }, juce::Justification::centredRight, true);
    if (!stationStrip.isVisible())
    {
        g.setFont (uiFont (13.0f, false));
        g.drawText (status, juce::Rectangle<int> { x, y + 30, w, 20 }, juce::Justification::centredLeft, true);
    }
    const juce::Rectangle<float> bar ((float) x, (float) y + 59.0f, (float) w, 5.0f);
    // The strip and the list draw the bar in their own way. The plain orange one is left for a run
    // that shows neither.
    if (stationStrip.isVisible())
        stationStrip.paintProgressBar (g, bar, progress);
    else if (list.isVisible())
        list.stations().paintProgressBar (g, bar, progress);
    else
    {
        g.setColour (juce::Colour (0xff333840));
        g.fillRoundedRectangle (bar, 2.5f);
        g.setColour (juce::Colour (0xffff8c00));
        // Half of 952 px gives 476. The lower limit of 0 keeps a negative progress from giving a
        // negative width.
        g.fillRoundedRectangle (bar.withWidth ((float) std::max (0, juce::roundToInt (w * progress))), 2.5f);
    }
    g.setColour (juce::Colour (0xff8b9099));
    g.setFont (uiFont (11.0f, false));
    g.drawText (detail, juce::Rectangle<int> { x, y + 72, w, 20 }, juce::Justification::centredLeft, true);
    if (list.isVisible())
        g.drawText (TRANS ("Finished projects stay in the target."),
                    juce::Rectangle<int> { x, card.getBottom() - 38, stop.getX() - x - 8, 30 }, juce::Justification::centredLeft, true);
}
} // namespace sarnik

/*
 * Puts the tab together and switches it between a loading card, a centred message and the full
 * page. Calls such as setFigures store what they are given, pass it to the child views and lay out
 * again, while the children's callbacks are forwarded to the tab's own. resized places the title
 * row and the two columns, then calls layoutFilterColumn and layoutBody for the scrolled contents.
 * selectCard decides which detail view stands below the cards. loadStart, message and the
 * visibility of the children together determine what paint draws.
 */
#include "UI/MusicDna/MusicDnaTab.h"

#include "Core/Platform/TranslateInContext.h"
#include "UI/Controls/LoadingCard.h"
#include "UI/Controls/PreviewPlayhead.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour soft {0xffb4b9c0};

// Limits the wanted column width to 190 to 420 px, both for a drag and for a width set from
// outside.
int clampSide (int width)
{
    return juce::jlimit (190, 420, width);
}

// Cuts a strip off the top, at most as high as what is left: asking for 28 px of a 20 px area
// returns 20 px and leaves it empty.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    return area.removeFromTop (std::min (n, area.getHeight()));
}
} // namespace

MusicDnaTab::Body::Body()
{
    addAndMakeVisible (summary);
    addAndMakeVisible (years);
    addAndMakeVisible (cards);
    // The two detail views start hidden; selectCard shows at most one of them.
    addChildComponent (history);
    addChildComponent (bars);
    // The years row shows itself once it has a text.
    years.setVisible (false);
}

void MusicDnaTab::Body::paint (juce::Graphics& g)
{
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (0xff8b9099));
    g.drawFittedText (footnote, footnoteArea, juce::Justification::topLeft, 2);
}

MusicDnaTab::MusicDnaTab()
    : exportButton (translateInContext ("Export report", "command"), 1), describeButton (TRANS ("Describe my music"), 1)
{
    exportButton.setIcon (5);
    describeButton.setIcon (8);
    describeButton.setTooltip (TRANS (
        "The Sarnik server has Gemini write a short description of your music from the numbers on this page. Before "
        "anything is sent to the server, a window shows exactly what goes out. You get 5 descriptions per day; the "
        "number on the button shows "
        "how many are left today. Sarnik keeps only your latest description. It is shown again without using one while "
        "the filters and language stay the same."));
    exportButton.setTooltip (TRANS (
        "Saves this page as one HTML file in your Downloads folder and opens it in your browser: cards, details, plugin "
        "lists and the description, if there is one for the current filters. Nothing is sent anywhere."));

    // The false means that the viewport does not own the component and must not delete it, since
    // both contents are members of the tab.
    filterViewport.setViewedComponent (&filterBar, false);
    filterViewport.setScrollBarsShown (true, false);
    filterViewport.setScrollBarThickness (6);
    bodyViewport.setViewedComponent (&body, false);
    bodyViewport.setScrollBarsShown (true, false);

    // Added hidden; they appear with the first setFigures.
    for (auto* child : std::initializer_list<juce::Component*>{&exportButton, &describeButton, &filterViewport, &resizer,
                                                               &bodyViewport})
        addChildComponent (child);

    // The clamped width is the base for the next delta, and the page follows during the drag. The
    // width is reported once, at the end of the drag.
    resizer.onDrag = [this] (int delta) {
        sideWidth = clampSide (sideWidth + delta);
        resized();
    };
    resizer.onDragEnd = [this] {
        if (onSideWidthChanged)
            onSideWidthChanged (sideWidth);
    };
    body.cards.onCardSelected = [this] (int index) { selectCard (index); };
    body.summary.onHeightChanged = [this] { layoutBody(); };
    filterBar.onLayoutChanged = [this] { layoutFilterColumn(); };
    // This and the forwarding callbacks below test their target when they fire, so the owner may
    // assign it after construction.
    body.years.onSetYears = [this] {
        if (onSetYears)
            onSetYears();
    };
    body.history.onSetYears = [this] {
        if (onSetYears)
            onSetYears();
    };
    exportButton.onClick = [this] {
        if (onExportReport)
            onExportReport();
    };
    describeButton.onClick = [this] {
        if (onDescribe)
            onDescribe();
    };
    filterBar.onDawToggled = [this] (const juce::String& key) {
        if (onDawToggled)
            onDawToggled (key);
    };
    filterBar.onDawsCleared = [this] {
        if (onAllDaws)
            onAllDaws();
    };
    filterBar.onFiltersCleared = [this] {
        if (onFiltersCleared)
            onFiltersCleared();
    };
    filterBar.onFoldersChanged = [this] (const juce::StringArray& folders) {
        if (onFoldersChosen)
            onFoldersChosen (folders);
    };
    filterBar.onYearRangeChanged = [this] (std::optional<int> from, std::optional<int> until) {
        if (onYearsChosen)
            onYearsChosen (from, until);
    };
    filterBar.onFavoritesOnlyChanged = [this] (bool on) {
        if (onFavoritesOnly)
            onFavoritesOnly (on);
    };
}

MusicDnaTab::~MusicDnaTab()
{
    // The members are destroyed before the timer base, so the ticks are ended here first.
    stopTimer();
}

double MusicDnaTab::nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Shows or hides the page as a whole. paint relies on this by reading the export button's
// visibility as the sign that there are figures to draw.
void MusicDnaTab::showChildren (bool show)
{
    for (auto* child : std::initializer_list<juce::Component*>{&exportButton, &describeButton, &filterViewport, &resizer,
                                                               &bodyViewport})
        child->setVisible (show);
}

void MusicDnaTab::setLoading (bool on)
{
    // A repeated call changes nothing; otherwise a second "on" would reset loadStart and start the
    // card's animation over.
    if (on == isLoading())
        return;
    if (on)
    {
        loadStart = nowSeconds();
        overview = {};
        message = {};
        showChildren (false);
        startTimer (33);
    }
    else
    {
        // Switching off does not bring the page back: it stays blank until setFigures or
        // showMessage is called.
        loadStart = -1.0;
        stopTimer();
    }
    repaint();
}

// Also ends a running load, so no setLoading (false) is needed before it.
void MusicDnaTab::setFigures (const DnaOverview& next)
{
    overview = next;
    message = {};
    if (isLoading())
    {
        loadStart = -1.0;
        stopTimer();
    }
    filterBar.setChoices (overview.filterChoices);
    juce::StringArray notes;
    for (const auto* text : {&overview.filterLine, &overview.yearFilterNote, &overview.foreignNote})
        if (text->isNotEmpty())
            notes.add (*text);
    filterBar.setNotes (notes);
    body.years.setText (overview.undatedNote);
    showChildren (true);
    // Read before the cards are replaced, so the user's choice is kept while its index still
    // exists. With index 5 and only four new cards, the first card is selected instead.
    const int before = body.cards.selectedIndex();
    body.cards.setCards (overview.cards, overview.groups);
    body.footnote = overview.footer;
    selectCard (before >= 0 && before < (int) overview.cards.size() ? before : 0);
    // The headline and the years text have changed, and with them the title row and the heights in
    // the body.
    resized();
    repaint();
}

void MusicDnaTab::showMessage (const juce::String& text)
{
    overview = {};
    message = text;
    showChildren (false);
    if (isLoading())
    {
        loadStart = -1.0;
        stopTimer();
    }
    repaint();
}

// Does not call onSideWidthChanged, so a width set from outside is not reported back.
void MusicDnaTab::setSideWidth (int width)
{
    sideWidth = clampSide (width);
    resized();
}

void MusicDnaTab::setSummary (const MusicDnaSummaryView& summary)
{
    body.summary.setSummary (summary);
    layoutBody();
}

void MusicDnaTab::setDescribeStatus (const juce::String& text)
{
    describeButton.setButtonText (text.isEmpty() ? TRANS ("Describe my music")
                                                 : TRANS ("Describe my music") + juce::String::fromUTF8 (" \xc2\xb7 ") + text);
    // A longer label widens the button and can push both buttons to a row of their own.
    resized();
}

void MusicDnaTab::resized()
{
    auto area = getLocalBounds().reduced (24);
    area.setSize (std::max (0, getWidth() - 48), std::max (0, getHeight() - 48));
    titleArea = take (area, 28);
    const int wE = exportButton.getIdealWidth(), wD = describeButton.getIdealWidth();
    const int tw = (int) std::ceil (uiFont (19.0f, true).getStringWidthFloat (overview.headline));
    // The 24 px are 12 px between the buttons and 12 px before them. With 900 px and buttons of
    // 150 and 180 px there is room for 546 px, so a 600 px headline sends the buttons to a second
    // row.
    const int room = titleArea.getWidth() - wD - wE - 24;
    const int h = SarnikButton::heightFor (false);
    if (tw > room)
    {
        take (area, 4);
        const auto row = take (area, h);
        exportButton.setBounds (row.getRight() - wE, row.getCentreY() - h / 2, wE, h);
        describeButton.setBounds (exportButton.getX() - 12 - wD, exportButton.getY(), wD, h);
    }
    else
    {
        exportButton.setBounds (titleArea.getRight() - wE, titleArea.getCentreY() - h / 2, wE, h);
        describeButton.setBounds (exportButton.getX() - 12 - wD, exportButton.getY(), wD, h);
        titleArea.setWidth (std::max (0, room));
    }
    take (area, 4);
    subtitleArea = take (area, 36);
    take (area, 12);
    // The filter column gives way first, so that the body keeps 360 px beside its scroll bar; the
    // other 15 px are the divider and the gap. In a 600 px area with a 10 px scroll bar, a wanted
    // 250 becomes 215. sideWidth keeps the wanted value, so the column grows back with the window.
    const int column = juce::jlimit (0, area.getWidth(),
                                     std::min (sideWidth, area.getWidth() - bodyViewport.getScrollBarThickness() - 375));
    filterViewport.setBounds (area.removeFromLeft (column));
    resizer.setBounds (area.removeFromLeft (std::min (6, area.getWidth())));
    area.removeFromLeft (std::min (9, area.getWidth()));
    bodyViewport.setBounds (area);
    layoutFilterColumn();
    layoutBody();
}

void MusicDnaTab::layoutFilterColumn()
{
    int width = filterViewport.getWidth();
    // If the content is too high at full width, the scroll bar's thickness plus 2 px is given up,
    // 250 px becoming 242 px. The height is then asked again, because it depends on the width.
    if (filterViewport.getHeight() < filterBar.preferredHeight (width))
        width = std::max (0, width - filterViewport.getScrollBarThickness() - 2);
    filterBar.setSize (width, filterBar.preferredHeight (width));
}

// Stacks the parts from top to bottom, and a part without height or visibility leaves no gap. With
// a summary of 100 px, no years row and cards of 300 px, the cards start at 112, the footnote at
// 432, and the body is 468 px high.
void MusicDnaTab::layoutBody()
{
    const int w = bodyViewport.getMaximumVisibleWidth();
    if (w <= 0)
        return;
    const int summaryHeight = body.summary.preferredHeight (w);
    body.summary.setBounds (0, 0, w, summaryHeight);
    int y = summaryHeight > 0 ? summaryHeight + 12 : 0;
    const int yearsHeight = body.years.preferredHeight (w);
    body.years.setBounds (0, y, w, yearsHeight);
    if (yearsHeight > 0)
        y += yearsHeight + 12;
    const int cardsHeight = body.cards.preferredHeight (w);
    body.cards.setBounds (0, y, w, cardsHeight);
    y += cardsHeight + 8;
    if (body.history.isVisible())
    {
        body.history.setBounds (0, y, w, body.history.preferredHeight (w));
        y = body.history.getBottom();
    }
    if (body.bars.isVisible())
    {
        body.bars.setBounds (0, y, w, body.bars.preferredHeight (w));
        y = body.bars.getBottom();
    }
    body.footnoteArea = {0, y + 12, w, 36};
    body.setSize (w, y + 48);
    body.repaint();
}

// Hides both detail views, then shows the trend section the card points to, or else its list
// section. A section number outside its vector counts as none, and a card with neither has no
// detail.
void MusicDnaTab::selectCard (int index)
{
    body.cards.setSelected (index);
    body.history.setVisible (false);
    body.bars.setVisible (false);
    if (index < 0 || index >= (int) overview.cards.size())
        return;
    const auto& card = overview.cards[(size_t) index];
    if (card.trendSection >= 0 && card.trendSection < (int) overview.trendSections.size())
    {
        body.history.setSeries (overview.trendSections[(size_t) card.trendSection]);
        body.history.setVisible (true);
    }
    else if (card.listSection >= 0 && card.listSection < (int) overview.listSections.size())
    {
        body.bars.setData (overview.listSections[(size_t) card.listSection]);
        body.bars.setVisible (true);
    }
    layoutBody();
}

// Runs only during a load; paint works out the animation from the time since loadStart.
void MusicDnaTab::timerCallback()
{
    repaint();
}

// The spinner's timer stops while the tab is hidden and has to be started again here.
void MusicDnaTab::visibilityChanged()
{
    body.summary.updateTimer();
}

void MusicDnaTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17191c));
    const auto bounds = getLocalBounds();
    if (isLoading())
    {
        const double t = nowSeconds() - loadStart;
        auto card = juce::Rectangle<int> (300, 96).withCentre (bounds.getCentre()).translated (0, -30);
        // The sentence is drawn only when the card reports true, and fades in with the time since
        // the start. It sits 10 px below the 96 px card.
        if (drawLoadingCard (g, card, t))
        {
            g.setFont (uiFont (15.0f, false));
            g.setColour (soft.withMultipliedAlpha ((float) loadingFadeIn (t)));
            g.drawText (TRANS ("Please wait a few seconds, the database is loading"), bounds.getX(), card.getY() + 106,
                        bounds.getWidth(), 24, juce::Justification::centred, true);
        }
        return;
    }
    if (message.isNotEmpty())
    {
        g.setFont (uiFont (14.0f, false));
        g.setColour (soft);
        g.drawFittedText (message, bounds.reduced (24), juce::Justification::centred, 3);
        return;
    }
    if (! exportButton.isVisible())
        return;
    g.setFont (uiFont (19.0f, true));
    g.setColour (juce::Colour (0xffe6e8ea));
    g.drawText (overview.headline, titleArea, juce::Justification::centredLeft, true);
    g.setFont (uiFont (12.0f, false));
    g.setColour (soft);
    g.drawFittedText (overview.intro, subtitleArea, juce::Justification::topLeft, 2);
}
} // namespace sarnik

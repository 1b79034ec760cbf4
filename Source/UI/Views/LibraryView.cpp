/*
 * Draws and lays out the library tab: an empty-state page, a bar with search and buttons, an
 * import card laid over the tab, and a plain page with a title and a line. LibraryView owns the
 * first three and shows either the start page or the bar, depending on whether there are projects;
 * the import card is switched independently on top. The pieces hold no library data. User actions
 * leave through callbacks that are looked up at click time, so an owner can set them after
 * construction, and new state comes in through setters.
 */
#include "UI/Views/LibraryView.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

// Starts with the texts for an empty library; setTexts replaces both when the page has to say
// something else.
StartView::StartView() : button (TRANS ("Choose folder"), 0)
{
    first = TRANS ("Your project library is empty");
    second = TRANS ("Choose a folder with your projects. Sarnik reads them and never changes them.");
    addAndMakeVisible (button);
    button.onClick = [this]
    {
        if (onChooseFolder)
            onChooseFolder();
    };
}

void StartView::setTexts (const juce::String& headline, const juce::String& secondText)
{
    first = headline;
    second = secondText;
    resized();
    repaint();
}

// Hiding the button doesn't move the texts, since their position is counted from the middle of the
// view and not from the button.
void StartView::setButtonShown (bool shown)
{
    button.setVisible (shown);
}

void StartView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    // The text column is at most 620 px wide, with 24 px free on both sides in a narrow window. In
    // a view 800 px wide it starts at x = 90.
    const int width = juce::jmin (620, getWidth() - 48);
    const int x = (getWidth() - width) / 2;
    // The block is placed around the middle and has to agree with the button position in
    // resized(). In a view 600 px high the headline fills 210 to 266, the second text 274 to 334,
    // and the button starts at 340.
    const int y = getHeight() / 2 - 90;
    g.setColour (colour (palette::text));
    g.setFont (uiFont (19.0f, true));
    // Bottom alignment lets a headline of up to three lines grow upwards, away from the second
    // text. The scale of 1.0 forbids squeezing the letters.
    g.drawFittedText (first, x, y, width, 56, juce::Justification::centredBottom, 3, 1.0f);
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    g.drawFittedText (second, x, y + 64, width, 60, juce::Justification::centredTop, 4, 1.0f);
}

void StartView::resized()
{
    const int width = button.getIdealWidth();
    button.setBounds ((getWidth() - width) / 2, getHeight() / 2 + 40, width, SarnikButton::heightFor (false));
}

// The bar only passes events on: one for each change of the search text, another for a committed
// search, and the rest for clearing recent searches, adding projects and exporting.
LibraryBar::LibraryBar()
    : search (TRANS ("Search projects")), addButton (TRANS ("Add projects"), 1), exportButton (TRANS ("Export"), 1)
{
    addAndMakeVisible (search);
    addAndMakeVisible (addButton);
    addAndMakeVisible (exportButton);
    addButton.setIcon (7);
    exportButton.setIcon (6);
    addButton.onClick = [this]
    {
        if (onAddProjects)
            onAddProjects();
    };
    exportButton.onClick = [this]
    {
        if (onExport)
            onExport();
    };
    search.onTextChanged = [this] (const juce::String& text)
    {
        if (onSearchChanged)
            onSearchChanged (text);
    };
    search.onSearchCommitted = [this] (const juce::String& text)
    {
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    search.onClearRecent = [this]
    {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
}

void LibraryBar::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
}

void LibraryBar::resized()
{
    // Space is cut from the right edge inwards, so the order of these steps is the order on
    // screen: export outermost, then the add button. Each slot has the bar's full inner height,
    // and the button is centred in it.
    auto area = getLocalBounds().reduced (12, 8);
    const int h = SarnikButton::heightFor (false);
    exportButton.setBounds (
        area.removeFromRight (exportButton.getIdealWidth()).withSizeKeepingCentre (exportButton.getIdealWidth(), h));
    area.removeFromRight (8);
    addButton.setBounds (
        area.removeFromRight (addButton.getIdealWidth()).withSizeKeepingCentre (addButton.getIdealWidth(), h));
    area.removeFromRight (12);
    search.setBounds (
        area.removeFromLeft (juce::jmin (420, area.getWidth()))
            .withSizeKeepingCentre (juce::jmin (420, area.getWidth()), SarnikTextField::preferredHeight()));
}

ImportDialog::ImportDialog() : chooseButton (TRANS ("Choose folders..."), 0), closeButton (TRANS ("Close"), 1)
{
    addAndMakeVisible (chooseButton);
    addAndMakeVisible (closeButton);
    chooseButton.onClick = [this]
    {
        if (onChooseFolders)
            onChooseFolders();
    };
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
}

void ImportDialog::setPhase (int phase)
{
    currentPhase = phase;
    // Folders can be chosen in phase 0 only. The close button stays enabled in all phases, so the
    // dialog can always be left.
    chooseButton.setEnabled (phase == 0);
    resized();
}

// Paint and resized() both start from this rectangle, so frame, texts and buttons move together. A
// view of 800 by 600 gives a card of 560 by 200 at (120, 200). In a view under 40 px the size
// would turn negative and is held at 0.
juce::Rectangle<int> ImportDialog::cardBounds() const
{
    const int width = juce::jmin (560, getWidth() - 40);
    const int height = juce::jmin (200, getHeight() - 40);
    return {(getWidth() - width) / 2, (getHeight() - height) / 2, juce::jmax (0, width), juce::jmax (0, height)};
}

void ImportDialog::paint (juce::Graphics& g)
{
    // The fill is translucent, so the view underneath stays visible but dimmed around the card.
    g.fillAll (colour (background).withAlpha (0.72f));
    const auto card = cardBounds();
    g.setColour (colour (panel));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (colour (lineHi));
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 8.0f, 1.0f);
    // Each removeFromTop shortens the remaining area, so texts stack downwards. The full card
    // leaves 200 - 44 = 156 px, of which title, gap and text use 28 + 10 + 60 = 98; the rest is
    // for the buttons, which resized() takes from the bottom.
    auto inner = card.reduced (22);
    g.setColour (colour (palette::text));
    g.setFont (uiFont (19.0f, true));
    g.drawText (TRANS ("Add projects"), inner.removeFromTop (28), juce::Justification::centredLeft, true);
    inner.removeFromTop (10);
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    g.drawFittedText (TRANS ("Choose the folders that hold your projects. Sarnik finds the projects of every "
                             "workstation it knows in them and reads them; your files are never changed or moved."),
                      inner.removeFromTop (60), juce::Justification::topLeft, 4, 1.0f);
}

void ImportDialog::resized()
{
    auto inner = cardBounds().reduced (22);
    auto buttons = inner.removeFromBottom (SarnikButton::heightFor (false));
    chooseButton.setBounds (buttons.removeFromRight (chooseButton.getIdealWidth()));
    buttons.removeFromRight (10);
    closeButton.setBounds (buttons.removeFromRight (closeButton.getIdealWidth()));
}

LibraryView::LibraryView()
{
    // The start page is visible from the beginning, matching projectsShown = false; the other two
    // are added hidden. The import card comes last and so lies above both.
    addAndMakeVisible (start);
    addChildComponent (bar);
    addChildComponent (import);
}

// Start page and bar are never shown together by this call. An open import dialog is left alone,
// so it survives the arrival of the first projects.
void LibraryView::setHasProjects (bool has)
{
    projectsShown = has;
    start.setVisible (!has);
    bar.setVisible (has);
    resized();
    repaint();
}

void LibraryView::setProjectCount (int value)
{
    // The number is kept even while the start page is shown, and appears once setHasProjects
    // (true) lets paint draw it.
    count = value;
    repaint();
}

void LibraryView::showImportDialog (bool shown)
{
    import.setVisible (shown);
    // Raises the dialog without giving it the keyboard focus.
    if (shown)
        import.toFront (false);
}

void LibraryView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    if (!projectsShown)
        return;
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    // The 56 px clear the 48 px bar and a gap of 8; with the further inset of 8 the text starts at
    // y = 64.
    g.drawText (TRANS ("COUNT projects in the library").replace ("COUNT", juce::String (count)),
                getLocalBounds().withTrimmedTop (56).reduced (16, 8), juce::Justification::topLeft, true);
}

void LibraryView::resized()
{
    // All three get their bounds whether visible or not, so showing one later needs no new layout.
    start.setBounds (getLocalBounds());
    bar.setBounds (getLocalBounds().removeFromTop (48));
    import.setBounds (getLocalBounds());
}

PlaceholderView::PlaceholderView (const juce::String& viewTitle, const juce::String& viewLine)
    : title (viewTitle), line (viewLine)
{
}

void PlaceholderView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    g.setColour (colour (palette::text));
    g.setFont (uiFont (19.0f, true));
    // Title and line meet at the middle: the title sits at the bottom of the upper half, the line
    // starts 8 px below. At a height of 400 that is 200 and 208.
    g.drawText (title, getLocalBounds().withHeight (getHeight() / 2).reduced (24, 0),
                juce::Justification::centredBottom, true);
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    g.drawFittedText (line, getLocalBounds().withTrimmedTop (getHeight() / 2 + 8).reduced (24, 0),
                      juce::Justification::centredTop, 3);
}
} // namespace sarnik

/*
 * Shows a prepared text in a read-only editor under a row of buttons and hands clicks to its owner
 * through callbacks; copying is carried out here. setTexts() supplies the labels and the note,
 * setBusyContent() and setContent() supply the list, and applyEnabled() turns the hasContent and
 * busy flags into the state of the action buttons. showAll drives the pair of choice buttons,
 * while copied, ended by a timer, drives the tick painted over the copy button. resized() measures
 * the labels, so setTexts() lays out again after changing them.
 */
#include "UI/Views/PluginOverview/PluginProjectListBox.h"

#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
namespace
{
constexpr juce::uint32 copiedGreen = 0xff4caf50;
constexpr juce::uint32 noteColour = 0xff6a7078;
constexpr int gap = 8;
} // namespace

PluginProjectListBox::PluginProjectListBox()
    : webButton (TRANS ("Open as web page"), 1), saveTextButton (TRANS ("Save as text file..."), 1),
      copyTextButton (TRANS ("Copy"), 1), actions {&webButton, &saveTextButton, &copyTextButton},
      webLabel (TRANS ("Open as web page")), saveLabel (TRANS ("Save as text file...")),
      noteText (TRANS ("Paths point to where the project was when Sarnik read it.")), shownChoice ({}, 1),
      allChoice ({}, 1)
{
    // No word wrap: a long path stays on one line and scrolls sideways, which keeps monospaced
    // columns aligned.
    list.setMultiLine (true, false);
    list.setReadOnly (true);
    list.setScrollbarsShown (true);
    list.setCaretVisible (false);
    list.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121417));
    list.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff333840));
    list.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff333840));
    list.setColour (juce::TextEditor::textColourId, juce::Colour (0xffb4b9c0));
    // A focused text editor handles Escape itself, so the box passes it on: the owner's callback
    // first, then the dialog's cancel.
    list.onEscapeKey = [this]
    {
        if (onEscape)
            onEscape();
        SarnikDialog::cancelOpen (this);
    };

    addAndMakeVisible (list);
    for (auto* button : actions)
        addAndMakeVisible (*button);
    addChildComponent (shownChoice);
    addChildComponent (allChoice);

    webButton.onClick = [this]
    {
        if (onOpenWebPage)
            onOpenWebPage();
    };
    saveTextButton.onClick = [this]
    {
        if (onSaveText)
            onSaveText();
    };
    copyTextButton.onClick = [this] { copyContent(); };
    shownChoice.onClick = [this] { chooseAll (false); };
    allChoice.onClick = [this] { chooseAll (true); };

    // Bypasses setContent() so that hasContent stays false and the action buttons start disabled.
    showListText (TRANS ("Loading..."));
    setSize (400, 400);
    applyEnabled();
}

PluginProjectListBox::~PluginProjectListBox()
{
    // Members are destroyed before the Timer base, so the timer is stopped while the copy button
    // it changes still exists.
    stopTimer();
}

void PluginProjectListBox::setTexts (const juce::String& web, const juce::String& save, const juce::String& noteLine,
                                     const juce::String& shown, const juce::String& all)
{
    webLabel = web;
    saveLabel = save;
    noteText = noteLine;
    shownLabel = shown;
    allLabel = all;
    // resized() reads this flag to choose between its two layouts, so it must be set before the
    // call below.
    toggleShown = shownLabel.isNotEmpty() && allLabel.isNotEmpty();
    webButton.setButtonText (webLabel);
    saveTextButton.setButtonText (saveLabel);
    shownChoice.setButtonText (shownLabel);
    allChoice.setButtonText (allLabel);
    shownChoice.setVisible (toggleShown);
    allChoice.setVisible (toggleShown);
    resized();
    repaint();
}

void PluginProjectListBox::showListText (const juce::String& text)
{
    // Set before the text, so that the text takes it: Japanese in a typeface that has it.
    list.setFont (monospacedFontFor (text, 11.5f));
    list.setText (text, false);
}

void PluginProjectListBox::setContent (const juce::String& text)
{
    contentText = text;
    // An empty text counts as content too and enables the buttons.
    hasContent = true;
    busy = false;
    showListText (text);
    list.moveCaretToTop (false);
    applyEnabled();
}

void PluginProjectListBox::setBusyContent (const juce::String& text)
{
    // Replaces the text of an earlier setContent() as well; from here busy alone keeps the buttons
    // disabled, until the next setContent() clears it.
    contentText = text;
    hasContent = true;
    busy = true;
    showListText (text);
    list.moveCaretToTop (false);
    applyEnabled();
}

void PluginProjectListBox::setShowAll (bool all)
{
    showAll = all;
    allChoice.setSelected (all);
    shownChoice.setSelected (!all);
}

void PluginProjectListBox::chooseAll (bool all)
{
    // State first, callback second: isShowAll() already gives the new answer inside the owner's
    // handler. Clicking the button that is already chosen raises the callback too.
    setShowAll (all);
    if (onShowAllChanged)
        onShowAllChanged (all);
}

void PluginProjectListBox::applyEnabled()
{
    for (auto* button : actions)
        button->setEnabled (hasContent && !busy);
}

void PluginProjectListBox::copyContent()
{
    juce::SystemClipboard::copyTextToClipboard (contentText);
    copied = true;
    copyTextButton.setButtonText (TRANS ("Copied"));
    copyTextButton.setSuccess (true);
    repaint();
    // Starting a running timer restarts its countdown: a second copy after 1.5 s keeps the
    // "Copied" look until 3.5 s after the first.
    startTimer (2000);
    if (onCopied)
        onCopied();
}

void PluginProjectListBox::timerCallback()
{
    // JUCE timers repeat until stopped; this one has to fire once per copy.
    stopTimer();
    copied = false;
    copyTextButton.setButtonText (TRANS ("Copy"));
    copyTextButton.setSuccess (false);
    repaint();
}

// Measures the button under both of its labels and puts the current one back, so the switch to
// "Copied" needs no new layout. The 22 extra pixels leave room for the tick: ideal widths of 50
// and 62 give max (50, 84) = 84.
int PluginProjectListBox::copyWidth()
{
    const auto current = copyTextButton.getButtonText();
    copyTextButton.setButtonText (TRANS ("Copy"));
    const int plain = copyTextButton.getIdealWidth();
    copyTextButton.setButtonText (TRANS ("Copied"));
    const int done = copyTextButton.getIdealWidth() + 22;
    copyTextButton.setButtonText (current);
    return juce::jmax (plain, done);
}

// Measures the button as if selected, so that choosing it later does not change the layout. The
// state put back is derived from showAll, not read from the button.
int PluginProjectListBox::selectedWidth (SarnikButton& button)
{
    const bool wasSelected = &button == &allChoice ? showAll : !showAll;
    button.setSelected (true);
    const int width = button.getIdealWidth();
    button.setSelected (wasSelected);
    return width;
}

void PluginProjectListBox::resized()
{
    auto b = getLocalBounds();
    const int h = SarnikButton::heightFor (false);
    auto row = b.removeFromTop (juce::jmin (b.getHeight(), h));

    const int web = webButton.getIdealWidth();
    const int save = saveTextButton.getIdealWidth();
    const int copy = copyWidth();
    int total = web + gap + save + gap + copy;
    juce::Rectangle<int> actionsRow;
    if (toggleShown)
    {
        auto left = row;
        shownChoice.setBounds (left.removeFromLeft (juce::jmin (left.getWidth(), selectedWidth (shownChoice))));
        left.removeFromLeft (juce::jmin (left.getWidth(), gap));
        allChoice.setBounds (left.removeFromLeft (juce::jmin (left.getWidth(), selectedWidth (allChoice))));
        // The choices keep their width and the actions get the rest, aligned right. In a row of
        // 600 with choices of 100 and 80, 412 pixels are left; actions totalling 380 fit into 412
        // - 8 and start at x = 220.
        total = juce::jmin (total, juce::jmax (0, left.getWidth() - gap));
        actionsRow = row.withLeft (row.getRight() - total);
    }
    else
    {
        // A row narrower than the buttons keeps them inside it; the last ones lose width.
        total = juce::jmin (total, row.getWidth());
        const int x = row.getX() + (row.getWidth() - total) / 2;
        const int y = row.getY() + (row.getHeight() - h) / 2;
        actionsRow = {x, y, total, h};
    }

    // From the left edge, the later buttons lose width first.
    int remaining = total;
    int x = actionsRow.getX();
    // A null button places only a gap. With 300 pixels for widths 130, 150 and 84, the first two
    // buttons and both gaps use 296, so the last button gets 4.
    const auto place = [&] (SarnikButton* button, int wanted)
    {
        const int width = juce::jlimit (0, juce::jmax (0, remaining), wanted);
        if (button != nullptr)
            button->setBounds (x, actionsRow.getY(), width, actionsRow.getHeight());
        x += width;
        remaining -= width;
    };
    place (&webButton, web);
    place (nullptr, gap);
    place (&saveTextButton, save);
    place (nullptr, gap);
    place (&copyTextButton, copy);

    b.removeFromTop (juce::jmin (b.getHeight(), 10));
    // The note is taken from the bottom before the list gets its bounds, so a low box shrinks the
    // list first.
    noteBounds = b.removeFromBottom (juce::jmin (b.getHeight(), 18));
    b.removeFromBottom (juce::jmin (b.getHeight(), 10));
    list.setBounds (b);
}

void PluginProjectListBox::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (noteColour));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (noteText, noteBounds, juce::Justification::centredLeft, 1);
}

// Runs after the children are painted; drawn in paint(), the tick would lie beneath the copy
// button.
void PluginProjectListBox::paintOverChildren (juce::Graphics& g)
{
    if (!copied)
        return;
    const auto origin = copyTextButton.getPosition().toFloat();
    juce::Path tick;
    tick.startNewSubPath (origin.x + 8.0f, origin.y + 14.0f);
    tick.lineTo (origin.x + 12.0f, origin.y + 18.0f);
    tick.lineTo (origin.x + 19.0f, origin.y + 9.0f);
    g.setColour (juce::Colour (copiedGreen));
    g.strokePath (tick, juce::PathStrokeType (1.7f));
}
} // namespace sarnik

/*
 * Joins the text editor, its buttons and the similar tag to the SearchCommit state machine. User
 * events go to a SearchCommit method, and fire passes the returned reports to the owner's
 * callbacks. Code here changes the editor's text without a notification, so each path decides for
 * itself whether a report follows: handleEdit and chooseRecentSearch send one, setText does not.
 * refresh places the buttons and sets the text borders, and must run after any change to the text,
 * tag or help text.
 */
#include "UI/Controls/SearchField.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::PathStrokeType iconStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

SearchField::Tag::Tag (SearchField& owner) : field (owner)
{
    setTooltip (TRANS ("Back to normal search"));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SearchField::Tag::mouseUp (const juce::MouseEvent& event)
{
    // A mouse-up also arrives when the button is released outside the tag, hence the bounds test.
    // Only the right 20 px, where the cross is drawn, count as a click on it.
    if (getLocalBounds().contains (event.getPosition()) && event.x >= getWidth() - 20 && field.onLeaveSimilar)
        field.onLeaveSimilar();
}

void SearchField::Tag::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff2a1f10));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colour (0xffa85c00));
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
    g.setColour (juce::Colour (0xffffa12e));
    g.setFont (uiFont (11.0f, false));
    // The 26 px taken off are the 6 px margin at the left and the 20 px click zone of the cross.
    g.drawText (field.tagName, 6, 0, juce::jmax (0, getWidth() - 26), getHeight(), juce::Justification::centredLeft,
                true);
    const float cx = (float)getWidth() - 14.0f, cy = (float)getHeight() / 2.0f;
    juce::Path cross;
    cross.startNewSubPath (cx - 3.5f, cy - 3.5f);
    cross.lineTo (cx + 3.5f, cy + 3.5f);
    cross.startNewSubPath (cx + 3.5f, cy - 3.5f);
    cross.lineTo (cx - 3.5f, cy + 3.5f);
    g.strokePath (cross, iconStroke (1.5f));
}

SearchField::IconButton::IconButton (int iconKind, const juce::String& name) : juce::Button (name), kind (iconKind)
{
    setTitle (name);
    setTooltip (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    // A click must not take the focus from the editor, since its onFocusLost would commit the text
    // before the button's own action runs.
    setMouseClickGrabsKeyboardFocus (false);
}

void SearchField::IconButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setColour (juce::Colour (highlighted ? 0xffe6e8ea : 0xff8b9099));
    juce::Path p;
    // The shapes use fixed coordinates for a button of 20 x 20 px, the size refresh gives: 0 is a
    // cross, 1 a clock, anything else a question mark.
    if (kind == 0)
    {
        p.startNewSubPath (6.5f, 6.5f);
        p.lineTo (13.5f, 13.5f);
        p.startNewSubPath (13.5f, 6.5f);
        p.lineTo (6.5f, 13.5f);
        g.strokePath (p, iconStroke (1.5f));
    }
    else if (kind == 1)
    {
        p.addEllipse (4.5f, 4.5f, 11.0f, 11.0f);
        p.startNewSubPath (10.0f, 6.8f);
        p.lineTo (10.0f, 10.0f);
        p.lineTo (12.3f, 11.4f);
        g.strokePath (p, iconStroke (1.4f));
    }
    else
    {
        p.startNewSubPath (7.3f, 7.0f);
        p.cubicTo (7.3f, 4.0f, 12.8f, 4.1f, 12.8f, 7.3f);
        p.cubicTo (12.8f, 9.0f, 10.0f, 9.2f, 10.0f, 11.3f);
        g.strokePath (p, iconStroke (1.4f));
        g.fillEllipse (9.2f, 13.3f, 1.6f, 1.6f);
    }
}

SearchField::SearchField (const juce::String& placeholder)
    : similarTag (*this), clear (0, TRANS ("Clear search (Esc)")), recentMenu (1, TRANS ("Recent searches")),
      help (2, TRANS ("Search help")), placeholderText (placeholder)
{
    editor.setTextToShowWhenEmpty (placeholderText, juce::Colour (0xff6a7078));
    addAndMakeVisible (editor);
    addAndMakeVisible (clear);
    addAndMakeVisible (recentMenu);
    addAndMakeVisible (help);
    addChildComponent (similarTag);
    help.setVisible (false);

    editor.onTextChange = [this] { handleEdit(); };
    editor.onReturnKey = [this]
    {
        // The text reports go out first, so that the owner already has the current text when
        // onSubmit arrives.
        fire (commits.returnPressed (editor.getText()));
        if (onSubmit)
            onSubmit();
    };
    editor.onEscapeKey = [this] { escapePressed(); };
    editor.onFocusLost = [this] { commitText(); };
    clear.onClick = [this]
    {
        // The silent setText raises no onTextChange, so handleEdit is called by hand and the empty
        // text is reported once.
        editor.setText ({}, false);
        handleEdit();
        editor.grabKeyboardFocus();
    };
    recentMenu.onClick = [this] { showRecentMenu(); };
    help.onClick = [this] { showHelp(); };
    refresh();
}

namespace
{
/** The help text of a search field, wrapped to at most 340 px. */
class HelpText : public juce::Component
{
public:
    explicit HelpText (const juce::String& shownText) : text (shownText)
    {
        const auto font = fontForText (uiFont (12.0f, false), text);
        juce::AttributedString s;
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, font, juce::Colour (0xffb4b9c0));
        // The 2 px of slack keep a short text from wrapping through rounding. A text of 100 px
        // gets a layout of 102 px and a box of 126; a long one is laid out at 340.
        const float widest = juce::jmin (340.0f, font.getStringWidthFloat (text) + 2.0f);
        createWrappedLayout (layout, s, widest);
        // The added 24 and 20 px are twice the margins of 12 and 10 that paint takes off again.
        setSize ((int) std::ceil (juce::jmax (widest, layout.getWidth())) + 24, (int) std::ceil (layout.getHeight()) + 20);
    }

    void paint (juce::Graphics& g) override { layout.draw (g, getLocalBounds().reduced (12, 10).toFloat()); }

private:
    juce::String text;
    juce::TextLayout layout;
};
} // namespace

void SearchField::showHelp()
{
    // helpBox turns null by itself when the bubble is deleted, so a second click opens nothing
    // while one is open and works again afterwards.
    if (helpText.isEmpty() || helpBox != nullptr)
        return;
    auto* top = getTopLevelComponent();
    const auto target = top != nullptr ? top->getLocalArea (&help, help.getLocalBounds()) : help.getBounds();
    helpBox = &juce::CallOutBox::launchAsynchronously (std::make_unique<HelpText> (helpText), target, top);
}

SearchField::~SearchField() = default;

void SearchField::fire (const SearchCommit::Reports& reports)
{
    // The owner's onTextChanged may delete this field. The safe pointer is tested before the next
    // member is touched, while the reports live on in the caller's expression.
    juce::Component::SafePointer<SearchField> self (this);
    if (reports.changed && onTextChanged)
        onTextChanged (*reports.changed);
    if (self != nullptr && reports.committed && onSearchCommitted)
        onSearchCommitted (*reports.committed);
}

void SearchField::escapePressed()
{
    // Escape works in two steps: the first press clears the text, and a press in an empty field
    // with a tag leaves the similar search.
    if (editor.getText().isEmpty() && tagName.isNotEmpty())
    {
        if (onLeaveSimilar)
            onLeaveSimilar();
        return;
    }
    editor.setText ({}, false);
    handleEdit();
}

void SearchField::handleEdit()
{
    // The layout is brought up to date before the report, because the owner's callback may delete
    // the field.
    refresh();
    fire (commits.textEdited (editor.getText()));
}

void SearchField::setText (const juce::String& text)
{
    editor.setText (text, false);
    // Drops a pending edit: the text now comes from the owner, and a later focus loss may commit
    // it.
    commits.textSet();
    refresh();
}

void SearchField::setHelpText (const juce::String& text)
{
    helpText = text;
    editor.setTooltip (text);
    help.setTooltip (text);
    help.setVisible (text.isNotEmpty());
    refresh();
}

void SearchField::setSimilarTag (const juce::String& name)
{
    tagName = name;
    similarTag.setVisible (name.isNotEmpty());
    editor.setTextToShowWhenEmpty (name.isNotEmpty() ? TRANS ("Search within similar") : placeholderText,
                                   juce::Colour (0xff6a7078));
    refresh();
    similarTag.repaint();
}

void SearchField::commitText()
{
    fire (commits.commitText (editor.getText()));
}

juce::PopupMenu SearchField::buildRecentMenu() const
{
    juce::PopupMenu menu;
    if (recent.isEmpty())
    {
        // The disabled entry uses id 1, but handleRecentMenuResult does nothing for that id when
        // the list size is 0.
        menu.addItem (1, TRANS ("No recent searches"), false);
        return menu;
    }
    // Ids start at 1 because the framework returns 0 for a dismissed menu. With three searches
    // they are 1 to 3, and clearing the list is 4.
    for (int i = 0; i < recent.size(); ++i)
        menu.addItem (i + 1, recent[i]);
    menu.addSeparator();
    menu.addItem (recent.size() + 1, TRANS ("Clear recent searches"));
    return menu;
}

void SearchField::showRecentMenu()
{
    // The commit comes before the list is counted and the menu built, since the owner may answer
    // it with a new list through setRecentSearches.
    commitText();
    const int listSize = recent.size();
    juce::Component::SafePointer<SearchField> self (this);
    // The menu returns at once and its result comes later. The size from the time of opening goes
    // along, so the clear entry is still recognised if the list has changed meanwhile.
    buildRecentMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     [self, listSize] (int result)
                                     {
                                         if (self != nullptr)
                                             self->handleRecentMenuResult (result, listSize);
                                     });
}

void SearchField::handleRecentMenuResult (int result, int listSize)
{
    if (result == 0)
        return;
    if (listSize > 0 && result == listSize + 1)
    {
        requestClearRecent();
        return;
    }
    if (result >= 1 && result <= listSize)
        chooseRecentSearch (result - 1);
}

void SearchField::chooseRecentSearch (int index)
{
    if (index < 0 || index >= recent.size())
        return;
    // Taken as a copy, because the callbacks run by fire may replace the recent list.
    const auto entry = recent[index];
    editor.setText (entry, false);
    refresh();
    fire (commits.recentChosen (entry));
}

void SearchField::requestClearRecent()
{
    // Marks the present text as committed first; otherwise the next focus loss could put it
    // straight back into the cleared list.
    commits.recentCleared (editor.getText());
    if (onClearRecent)
        onClearRecent();
}

void SearchField::resized()
{
    editor.setBounds (getLocalBounds());
    refresh();
}

void SearchField::refresh()
{
    const auto r = editor.getBounds();
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const bool hasText = editor.getText().isNotEmpty();
    const bool helpShown = helpText.isNotEmpty();
    const int c = y + h / 2 - 10;

    clear.setVisible (hasText);
    clear.setBounds (x + w - 26, c, 20, 20);
    // Without text the recent button moves into the place of the clear button. In a field 300 px
    // wide with text and help, the buttons start at 274, 252 and 230, and the right border of 48 +
    // 22 = 70 px ends the text at 230.
    const int recentX = hasText ? x + w - 48 : x + w - 26;
    recentMenu.setBounds (recentX, c, 20, 20);
    help.setBounds (helpShown ? juce::Rectangle<int> (recentX - 22, c, 20, 20) : juce::Rectangle<int>());

    int tagWidth = 0;
    if (tagName.isNotEmpty())
    {
        // The 28 px cover the 26 that Tag::paint keeps free plus 2 spare. A long name stops at
        // half the field, which leaves room to type.
        tagWidth = juce::jmin (w / 2, (int)std::ceil (uiFont (11.0f, false).getStringWidthFloat (tagName)) + 28);
        similarTag.setBounds (x + 4, c, tagWidth, 20);
    }
    // The tag starts 4 px in, so tagWidth + 10 leaves 6 px between it and the text.
    const int left = tagName.isNotEmpty() ? tagWidth + 10 : leftIndent;
    const int right = (hasText ? 48 : 26) + (helpShown ? 22 : 0);
    editor.setBorder (juce::BorderSize<int> (1, left, 1, right));
    repaint();
}

void SearchField::paintOverChildren (juce::Graphics& g)
{
    // The frame grows from the recent button, which is always shown, over whichever neighbours are
    // visible.
    auto group = recentMenu.getBounds();
    if (clear.isVisible())
        group = group.getUnion (clear.getBounds());
    if (help.isVisible())
        group = group.getUnion (help.getBounds());
    group = group.expanded (1);
    g.setColour (juce::Colour (0xff333840));
    g.drawRoundedRectangle (group.toFloat(), 3.0f, 1.0f);
    // Buttons are 20 px wide and 22 px apart, so this separator falls on the first pixel of the
    // gap.
    if (clear.isVisible())
        g.fillRect (clear.getX() - 2, group.getY() + 3, 1, group.getHeight() - 6);
    if (help.isVisible())
        g.fillRect (recentMenu.getX() - 2, group.getY() + 3, 1, group.getHeight() - 6);
}
} // namespace sarnik

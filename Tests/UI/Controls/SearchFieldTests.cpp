// The search field: when an edit is reported and when a search counts as
// committed, with search-while-typing on and off; and its layout.

#include "UI/Controls/SearchField.h"

#include <gtest/gtest.h>

namespace juce
{
// The commit rules are tested first on their own, as an object that answers every call with an
// optional changed text and an optional committed text. The field is then tested through its
// callbacks, by calling the handlers of its editor and buttons directly, and through its layout
// and painted pixels. The function declared here belongs to JUCE's internals and takes one message
// from the system queue, which lets a test without a running message loop wait for work that
// finishes later.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
using R = SearchCommit::Reports;
const R nothing{};
R changed (const char* t)
{
    return {juce::String (t), std::nullopt};
}
R committed (const char* t)
{
    return {std::nullopt, juce::String (t)};
}
// The first text is the one reported as changed, the second the one committed. They can differ:
// for "kick " the change keeps the trailing space and the commit is trimmed to "kick".
R both (const char* c, const char* t)
{
    return {juce::String (c), juce::String (t)};
}
} // namespace

TEST (SearchCommit, WithoutSearchWhileTypingOnlyReturnOrAnEmptyFieldReports)
{
    SearchCommit s;
    s.setSearchWhileTyping (false);
    EXPECT_EQ (s.textEdited ("k"), nothing);
    EXPECT_EQ (s.textEdited ("kic"), nothing);
    EXPECT_TRUE (s.isPending());
    EXPECT_EQ (s.commitText ("kic"), nothing) << "a pending edit is not committed by a focus loss";
    EXPECT_EQ (s.returnPressed ("kick "), both ("kick ", "kick"));
    EXPECT_EQ (s.returnPressed ("kick"), both ("kick", "kick")) << "Return commits again";
    EXPECT_EQ (s.textEdited ("kic"), nothing);
    // Emptying the field is reported at once even with search-while-typing off, and it ends the
    // pending state that the edit before it began.
    EXPECT_EQ (s.textEdited (""), changed (""));
    EXPECT_FALSE (s.isPending());
    EXPECT_EQ (s.returnPressed ("   "), changed ("   ")) << "blank text commits nothing";
}

TEST (SearchCommit, WithSearchWhileTypingEachEditReportsAndLeavingCommitsOnce)
{
    SearchCommit s;
    EXPECT_EQ (s.textEdited ("s"), changed ("s"));
    EXPECT_EQ (s.textEdited ("snare "), changed ("snare "));
    EXPECT_EQ (s.commitText ("snare "), committed ("snare"));
    // The commit before this one was trimmed from "snare " to "snare", so the comparison with the
    // last committed text finds them equal. Return skips that comparison and commits again.
    EXPECT_EQ (s.commitText ("snare"), nothing) << "the same text is not committed twice";
    EXPECT_EQ (s.returnPressed ("snare"), committed ("snare"));
}

TEST (SearchCommit, RecentSearchesAndTheirClearing)
{
    SearchCommit s;
    s.setSearchWhileTyping (false);
    EXPECT_EQ (s.recentChosen ("bass"), both ("bass", "bass"));
    s.textEdited ("hat");
    s.recentCleared (" hat ");
    // The cleared text is remembered in its trimmed form as the last committed one. A later focus
    // loss with "hat" therefore finds nothing new to commit.
    EXPECT_EQ (s.lastCommittedText(), "hat");
    s.textSet();
    EXPECT_EQ (s.commitText ("hat"), nothing) << "after clearing, a focus loss does not commit the text again";
}

TEST (SearchField, EscapeClearsOrLeavesTheSimilarSearch)
{
    SearchField field ("Search projects");
    field.setBounds (0, 0, 300, 32);
    juce::StringArray events;
    field.onTextChanged = [&] (const juce::String& t) { events.add ("changed:" + t); };
    field.onLeaveSimilar = [&] { events.add ("leave"); };
    field.onSearchCommitted = [&] (const juce::String& t) { events.add ("committed:" + t); };

    field.setText ("kick");
    EXPECT_TRUE (events.isEmpty()) << "setText reports nothing";
    field.textEditor().onEscapeKey();
    field.setSimilarTag ("Dub Chords");
    // The first Escape emptied the text, so this one finds an empty field with a tag and leaves
    // the similar search instead of reporting a change.
    field.textEditor().onEscapeKey();
    EXPECT_EQ (events.joinIntoString (","), "changed:,leave");

    field.setRecentSearches ({"a", "b"});
    events.clear();
    // Menu results count from 1, so with two recent searches 2 picks "b", 0 is a menu closed
    // without a choice, and 3, one past the entries, clears the list.
    field.handleRecentMenuResult (2, 2);
    field.handleRecentMenuResult (0, 2);
    EXPECT_EQ (events.joinIntoString (","), "changed:b,committed:b");
    bool cleared = false;
    field.onClearRecent = [&] { cleared = true; };
    field.handleRecentMenuResult (3, 2);
    EXPECT_TRUE (cleared);
}

TEST (SearchField, CtrlKeysThatEditNothingGoOnToTheWindowsCommands)
{
    SearchField field ("Search");
    field.setBounds (0, 0, 300, 32);
    auto& editor = field.textEditor();
    field.setText ("rea");
    editor.moveCaretToEnd (false);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The cases run in order on one editor, and the expected text includes what earlier cases did.
    // Ctrl+A leaves "rea1" selected, so the Ctrl+Backspace after it deletes the whole text.
    const struct
    {
        juce::KeyPress key;
        bool used;
        const char* text;
    } cases[] = {
        {juce::KeyPress ('1', ctrl, '1'), false, "rea"}, // the library tab
        {juce::KeyPress ('f', ctrl, 'f'), false, "rea"}, // the search command
        {juce::KeyPress ('k', ctrl, 'k'), false, "rea"},
        {juce::KeyPress ('1', 0, '1'), true, "rea1"},
        {juce::KeyPress ('a', ctrl, 'a'), true, "rea1"}, // editing keys stay the field's
        {juce::KeyPress (juce::KeyPress::backspaceKey, ctrl, 0), true, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (editor.keyPressed (c.key), c.used) << c.key.getTextDescription();
        EXPECT_EQ (editor.getText(), c.text) << c.key.getTextDescription();
    }
}

TEST (SearchField, TheButtonsMoveWithTheTextAndTheHelp)
{
    SearchField field ("Search");
    field.setBounds (0, 0, 300, 32);
    EXPECT_FALSE (field.clearButton().isVisible());
    EXPECT_EQ (field.recentButton().getX(), 300 - 26);
    EXPECT_EQ (field.textEditor().getBorder().getRight(), 26);
    field.setText ("x");
    EXPECT_TRUE (field.clearButton().isVisible());
    // The visible clear button takes 22 px, which moves the recent button from 26 to 48 px off the
    // right edge. The help button adds another 22, and the editor's right border grows by the same
    // amounts so that text stays clear of the buttons.
    EXPECT_EQ (field.recentButton().getX(), 300 - 48);
    field.setHelpText ("Words search names");
    EXPECT_EQ (field.helpButton().getX(), 300 - 48 - 22);
    EXPECT_EQ (field.textEditor().getBorder().getRight(), 48 + 22);
    field.setSimilarTag ("Bass");
    EXPECT_TRUE (field.tag().isVisible());
    EXPECT_EQ (field.textEditor().getBorder().getLeft(), field.tag().getWidth() + 10);
}

TEST (SearchField, TheQuestionMarkOpensItsHelpOnce)
{
    juce::Component window;
    window.setSize (600, 400);
    SearchField field ("Search");
    window.addAndMakeVisible (field);
    field.setBounds (10, 10, 300, 32);
    field.helpButton().onClick();
    EXPECT_EQ (field.helpBubble(), nullptr) << "no help text: nothing to show";

    field.setHelpText ("Words search names, folders and workstations.");
    field.helpButton().onClick();
    auto* bubble = field.helpBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &window);
    // The bubble is a child of the window and not of the field, so the button's bounds are
    // converted to window coordinates before they are compared.
    EXPECT_TRUE (bubble->getBounds().intersects (window.getLocalArea (&field, field.helpButton().getBounds()).expanded (20)))
        << "at the question mark";
    field.helpButton().onClick();
    EXPECT_EQ (field.helpBubble(), bubble) << "a second click opens no second bubble";
    bubble->dismiss();
    // The bubble goes away through the message queue. The argument true makes the call return when
    // no message is pending, and the limit of 100 rounds makes a bubble that stays fail the test
    // instead of hanging it.
    for (int i = 0; i < 100 && field.helpBubble() != nullptr; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);
    EXPECT_EQ (field.helpBubble(), nullptr) << "dismissed, it is gone";
}

TEST (SearchField, TheEmptyHintStartsWhereTypedTextStarts)
{
    // Left of the hint's first letter lies the field's background only, for every inset: a hint
    // drawn at the editor's bare indent ran under the magnifier of an inset field.
    for (const int inset : { 8, 28, 60 })
    {
        SearchField field ("Wwww");
        field.setLeftIndent (inset);
        field.setBounds (0, 0, 300, 32);
        auto& editor = field.textEditor();
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), false, 1.0f);
        const int textStart = editor.getBorder().getLeft() + editor.getLeftIndent();
        int firstInk = -1;
        // Columns are searched from the left until one holds a bright pixel. The margins keep the
        // editor's edges from counting as ink. If no hint is drawn, firstInk stays -1 and the
        // lower bound below fails.
        for (int x = 2; x < image.getWidth() - 30 && firstInk < 0; ++x)
            for (int y = 4; y < image.getHeight() - 4; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                {
                    firstInk = x;
                    break;
                }
        EXPECT_GE (firstInk, textStart - 1) << "inset " << inset;
        EXPECT_LE (firstInk, textStart + 3) << "inset " << inset;
    }
}
} // namespace sarnik

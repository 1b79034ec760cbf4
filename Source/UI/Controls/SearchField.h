#pragma once

// The search box of the library bar, the filter studio and the plugin views: a
// text field with clear, recent-searches and help buttons at its right end and
// an optional tag at its left end for a search within similar items.

#include "UI/Controls/SearchCommit.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class SearchField : public juce::Component
{
public:
    explicit SearchField (const juce::String& placeholder);
    ~SearchField() override;

    std::function<void (const juce::String&)> onTextChanged;
    std::function<void (const juce::String&)> onSearchCommitted;
    std::function<void()> onClearRecent;
    std::function<void()> onLeaveSimilar;
    /** Return was pressed, after the reports of the text. */
    std::function<void()> onSubmit;

    class Tag : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Tag (SearchField& owner);
        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& event) override;

    private:
        SearchField& field;
    };

    class IconButton : public juce::Button
    {
    public:
        IconButton (int kind, const juce::String& name);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        const int kind;
    };

    void setText (const juce::String& text);
    juce::String getText() const { return editor.getText(); }
    void setHelpText (const juce::String& text);
    void setRecentSearches (const juce::StringArray& list) { recent = list; }
    const juce::StringArray& recentSearches() const { return recent; }
    void setSimilarTag (const juce::String& name);
    void setSearchWhileTyping (bool on) { commits.setSearchWhileTyping (on); }
    /** Room at the text's left, for an icon drawn over the field. */
    void setLeftIndent (int pixels) { leftIndent = pixels; }
    void refresh();
    void chooseRecentSearch (int index);
    void requestClearRecent();
    void commitText();
    void showRecentMenu();
    /** The help text in a bubble at the "?" (a click on it); nothing without a help text. */
    void showHelp();
    /** The bubble of showHelp while it is open, else null. */
    juce::CallOutBox* helpBubble() const { return helpBox.getComponent(); }
    /** The recent menu, with N the number of recent searches when it opens. */
    juce::PopupMenu buildRecentMenu() const;
    void handleRecentMenuResult (int result, int listSize);

    SarnikTextField& textEditor() { return editor; }
    IconButton& clearButton() { return clear; }
    IconButton& recentButton() { return recentMenu; }
    IconButton& helpButton() { return help; }
    Tag& tag() { return similarTag; }
    const SearchCommit& commitState() const { return commits; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    void fire (const SearchCommit::Reports& reports);
    void escapePressed();
    void handleEdit();

    SarnikTextField editor;
    Tag similarTag;
    IconButton clear;
    IconButton recentMenu;
    IconButton help;
    juce::String placeholderText;
    juce::String helpText;
    juce::StringArray recent;
    juce::Component::SafePointer<juce::CallOutBox> helpBox;
    juce::String tagName;
    SearchCommit commits;
    int leftIndent = 8;
};
} // namespace sarnik

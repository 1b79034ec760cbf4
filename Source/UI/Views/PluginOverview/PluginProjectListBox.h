#pragma once

// The body of the Plugins tab's list dialogs (a plugin's projects, the plugin
// list): the list as read-only monospaced text with buttons above it to open it
// as a web page, save it and copy it, an optional pair of buttons that switch
// between the shown and all rows, and a note below. It only shows and reports;
// its owner makes the texts and writes the files.

#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sarnik
{
class PluginProjectListBox : public juce::Component, public juce::Timer
{
public:
    PluginProjectListBox();
    ~PluginProjectListBox() override;

    std::function<void()> onCopied;
    std::function<void()> onSaveText;
    std::function<void()> onOpenWebPage;
    std::function<void()> onEscape;
    /** True for "all", false for "shown". */
    std::function<void (bool)> onShowAllChanged;

    /** The pair of choice buttons shows only when both of their labels are non-empty. */
    void setTexts (const juce::String& webLabel, const juce::String& saveLabel, const juce::String& noteText,
                   const juce::String& shownLabel, const juce::String& allLabel);
    /** The finished list: shown from its top, the buttons enabled. */
    void setContent (const juce::String& text);
    /** A text shown while there is nothing to save or copy: the buttons stay disabled. */
    void setBusyContent (const juce::String& text);
    /** Draws the chosen button of the pair; raises nothing. */
    void setShowAll (bool all);
    bool isShowAll() const { return showAll; }

    // What the box shows, for its owner and tests.
    juce::String listText() const { return list.getText(); }
    const juce::String& content() const { return contentText; }
    const juce::String& note() const { return noteText; }
    bool isCopied() const { return copied; }
    bool choicesShown() const { return toggleShown; }
    juce::Rectangle<int> noteArea() const { return noteBounds; }
    juce::TextEditor& listEditor() { return list; }
    SarnikButton& webPageButton() { return webButton; }
    SarnikButton& saveButton() { return saveTextButton; }
    SarnikButton& copyButton() { return copyTextButton; }
    SarnikButton& shownButton() { return shownChoice; }
    SarnikButton& allButton() { return allChoice; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    /** The end of the "Copied" look, 2 s after the last copy. */
    void timerCallback() override;

private:
    /** The list's text in a font that has its letters. */
    void showListText (const juce::String& text);
    void copyContent();
    void chooseAll (bool all);
    void applyEnabled();
    int copyWidth();
    int selectedWidth (SarnikButton& button);

    juce::TextEditor list;
    SarnikButton webButton;
    SarnikButton saveTextButton;
    SarnikButton copyTextButton;
    std::array<SarnikButton*, 3> actions;
    juce::String contentText;
    juce::Rectangle<int> noteBounds;
    juce::String webLabel;
    juce::String saveLabel;
    juce::String noteText;
    juce::String shownLabel;
    juce::String allLabel;
    SarnikButton shownChoice;
    SarnikButton allChoice;
    bool toggleShown = false;
    bool hasContent = false;
    bool busy = false;
    bool copied = false;
    bool showAll = false;
};
} // namespace sarnik

#pragma once

// When the search field reports a text to its owner and when a search counts as
// committed for the recent searches: the field's state machine without the field.

#include <juce_core/juce_core.h>

#include <optional>

namespace sarnik
{
class SearchCommit
{
public:
    /** What one event reports: the changed text, then the committed text, each when set. */
    struct Reports
    {
        std::optional<juce::String> changed;
        std::optional<juce::String> committed;
        bool operator== (const Reports&) const = default;
    };

    void setSearchWhileTyping (bool on) { whileTyping = on; }
    bool searchWhileTyping() const { return whileTyping; }
    bool isPending() const { return pending; }
    juce::String lastCommittedText() const { return lastCommitted; }

    /** An edit of the text: reported at once while typing, or when it empties the field. */
    Reports textEdited (const juce::String& text);
    /** Return: reports the text when typing is not reported, then commits a non-blank text. */
    Reports returnPressed (const juce::String& text);
    /** Focus lost or the recent menu opened: commits a new, non-blank text unless an edit is pending. */
    Reports commitText (const juce::String& text);
    /** A recent search chosen: reported and committed. */
    Reports recentChosen (const juce::String& entry);
    /** "Clear recent searches": the present text counts as committed. */
    void recentCleared (const juce::String& text);
    /** The owner set the text without a report. */
    void textSet();

private:
    bool whileTyping = true;
    bool pending = false;
    juce::String lastCommitted;
};
} // namespace sarnik

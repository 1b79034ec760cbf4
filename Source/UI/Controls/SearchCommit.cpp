/*
 * Turns each event on the search text into a Reports value and calls nobody itself; the caller
 * passes the result on. An edit held back sets pending, which stops commitText until a report or
 * textSet clears it.
 */
#include "UI/Controls/SearchCommit.h"

namespace sarnik
{
SearchCommit::Reports SearchCommit::textEdited (const juce::String& text)
{
    Reports reports;
    if (whileTyping || text.isEmpty())
    {
        pending = false;
        reports.changed = text;
    }
    else
    {
        pending = true;
    }
    return reports;
}

SearchCommit::Reports SearchCommit::returnPressed (const juce::String& text)
{
    Reports reports;
    if (!whileTyping)
    {
        pending = false;
        reports.changed = text;
    }
    const auto trimmed = text.trim();
    if (trimmed.isNotEmpty())
    {
        lastCommitted = trimmed;
        reports.committed = trimmed;
    }
    return reports;
}

SearchCommit::Reports SearchCommit::commitText (const juce::String& text)
{
    Reports reports;
    const auto trimmed = text.trim();
    // Comparing with lastCommitted keeps repeated focus losses from committing one text again and
    // again; Return has no such check and commits it anew.
    if (trimmed.isNotEmpty() && trimmed != lastCommitted && !pending)
    {
        lastCommitted = trimmed;
        reports.committed = trimmed;
    }
    return reports;
}

SearchCommit::Reports SearchCommit::recentChosen (const juce::String& entry)
{
    Reports reports;
    pending = false;
    reports.changed = entry;
    lastCommitted = entry;
    reports.committed = entry;
    return reports;
}

void SearchCommit::recentCleared (const juce::String& text)
{
    lastCommitted = text.trim();
}

void SearchCommit::textSet()
{
    pending = false;
}
} // namespace sarnik

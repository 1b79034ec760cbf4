/*
 * Keeps the notes both as received and as shown, and remembers the user's row by its content.
 * setNotes and sortBy rebuild the shown list, so an index from selectedRow holds only until the
 * next such call.
 */
#include "App/ProjectView/FindingsRows.h"

#include <algorithm>

namespace sarnik
{

juce::String FindingsRows::keyOf (const ImportNoteRow& row)
{
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    return row.text + juce::String::charToString (juce::juce_wchar (0x1f)) + row.detail;
}

void FindingsRows::setNotes (std::vector<ImportNoteRow> rows)
{
    received = std::move (rows);
    shown = received;
    sortShown();
    // Forgets a key the new rows lack, so it cannot select a row in a later project.
    if (selectedRow() < 0)
        key.clear();
}

void FindingsRows::sortBy (int column, bool forwards)
{
    sortColumn = column;
    sortForwards = forwards;
    // Starts from the received order, so ties do not depend on the previous sort.
    shown = received;
    sortShown();
}

void FindingsRows::sortShown()
{
    if (sortColumn != 1 && sortColumn != 2)
        return;
    const bool byNote = sortColumn == 1;
    const bool forwards = sortForwards;
    std::stable_sort (shown.begin(), shown.end(), [byNote, forwards] (const ImportNoteRow& a, const ImportNoteRow& b) {
        const auto& left = byNote ? a.text : a.detail;
        const auto& right = byNote ? b.text : b.detail;
        const int order = left.compareNatural (right, false);
        return forwards ? order < 0 : order > 0;
    });
}

void FindingsRows::rowSelected (int row)
{
    if (row >= 0 && row < (int) shown.size())
        key = keyOf (shown[(size_t) row]);
}

int FindingsRows::selectedRow() const
{
    // A real key contains at least the separator, so empty can only mean no selection.
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < shown.size(); ++i)
        if (keyOf (shown[i]) == key)
            return (int) i;
    return -1;
}

int FindingsRows::leftOutCount() const
{
    return (int) std::count_if (received.begin(), received.end(), [] (const ImportNoteRow& row) { return row.loss; });
}

} // namespace sarnik

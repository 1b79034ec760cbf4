#pragma once

// The rows of the import notes tab as the table shows them: sorted stably by
// note or details in natural order, and the user's row found again by its key
// after every new project and every sort. Only one row is ever selected: the
// table clears its selection before it selects the row this names.

#include "App/ProjectDetail/DetailRows.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

class FindingsRows
{
public:
    /** The rows of a project, in the order the model built them. */
    void setNotes (std::vector<ImportNoteRow> rows);
    /** Column 1 sorts by note, 2 by details; any other column keeps the order received. */
    void sortBy (int column, bool forwards);
    /** The table selected the row (by shown index); outside the rows nothing changes. */
    void rowSelected (int row);

    /** The first shown row with the kept key, -1 when none has it. */
    int selectedRow() const;
    const std::vector<ImportNoteRow>& shownRows() const { return shown; }
    const juce::String& selectionKey() const { return key; }
    /** Rows that stand for something left out. */
    int leftOutCount() const;

    static juce::String keyOf (const ImportNoteRow& row);

private:
    void sortShown();

    std::vector<ImportNoteRow> received;
    std::vector<ImportNoteRow> shown;
    juce::String key;
    int sortColumn = 0;
    bool sortForwards = true;
};

} // namespace sarnik

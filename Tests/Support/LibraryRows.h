#pragma once

// Every row of a library database in a form that two libraries made from the
// same project files share, grouped by the project that owns each row: for
// tests that compare a library with a clean one row for row.
//
// What legitimately differs between two such libraries is written in a fixed
// form: a row id becomes the row's table and rank among the rows of the same
// table and project ("tracks#2@/music/a.als"), a column that points at a row
// (project_id, track_id, parent_clip_id, sample_id, search_documents.ref_id,
// ...) carries the label of that row, a project uid (in any column) carries
// the project's path, and times (columns ending in "_at") read "<time>". Rows of tables without a
// project are labelled by their content. A search document's id, coded from
// the row it names, reads "<coded>" when it is that code. The shadow tables of full-text
// indexes are left out (the indexes are checked on their own).

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

struct sqlite3;

namespace sarnik::test
{
struct LibraryRows
{
    /** The owning project's path ("" for rows no project owns) to its row texts, sorted.
        A row text is "table(column=value, ...)". */
    std::map<juce::String, std::vector<juce::String>> byOwner;
    /** Set when the rows could not be read. */
    juce::String error;

    /** The paths of the projects rows. */
    juce::StringArray projectPaths() const;

    /** The rows the project owns; with a table name, only those of that table,
        or (exclude true) all but those. */
    std::vector<juce::String> rowsOf (const juce::String& owner, const juce::String& table = {},
                                      bool exclude = false) const;
};

/** Reads every row of the open library. */
LibraryRows readLibraryRows (sqlite3* connection);

/** A short account of how two sorted row lists differ (empty when equal): the
    first rows only in one of them. */
juce::String rowDifference (const std::vector<juce::String>& expected, const std::vector<juce::String>& actual);

/** True when every row of the first sorted list is in the second. */
bool rowsIncluded (const std::vector<juce::String>& part, const std::vector<juce::String>& whole);
} // namespace sarnik::test

#pragma once

// The library's name search over SQLite FTS5: the clips, tracks and samples
// whose names match a text (the search documents of the library file), a page
// of ranked document hits, and the projects whose names match (two temporary
// tables of the read-only connection, built from one project read).
//
// Every table exists twice over the same texts: a word table (unicode61, whole
// words and word prefixes) and a trigram table (runs of three or more
// characters, also inside words). A text of fewer than three code points is a
// prefix query on the word table, a longer one a phrase on the trigram table.
//
// Keys are no words of these tables: a project or clip is found by its key
// through the stored English key texts ("A# minor"), which the caller gets from
// what the user typed in any language.
//
// The user's text only ever reaches MATCH as a bound parameter, and always as
// one quoted FTS5 phrase with its double quotes doubled, so no text can change
// what the statement does or use the FTS5 query syntax.

#include "Core/Database/ProjectListQueries.h"

#include <cstdint>
#include <vector>

namespace sarnik
{
/** The input of searchDocumentPage. */
struct SearchPageRequest
{
    juce::String text;
    /** Empty for every kind, else "clip", "track", "sample" or "project". */
    juce::String kind;
    bool firstPage = true;
    double lastScore = 0.0;
    std::int64_t lastDocumentId = 0;
};

struct SearchDocumentHit
{
    std::int64_t documentId = 0;
    juce::String kind;
    std::int64_t refId = 0;
    juce::String name;
    std::int64_t projectId = 0;
    /** bm25 of the word table; smaller is better. */
    double score = 0.0;
};

/** Hits per page of searchDocumentPage. */
constexpr int searchPageSize = 100;

/** True when some code point of the text is a letter or a digit. */
bool hasLetterOrDigit (const juce::String& text);

/** The whole text as one quoted FTS5 phrase whose last word is a prefix ("a""b"*); the
    empty text when the text has no letter or digit. */
juce::String ftsPrefixQuery (const juce::String& text);

/** The whole text as one quoted FTS5 phrase without the prefix star. */
juce::String ftsPhraseQuery (const juce::String& text);

/** The project ids whose name, file, artist, genre, comment, folder or workstation (its
    name in English and in the interface language) match the text, in row order. The tables must have been built on this connection; removed projects are
    found too. */
juce::String matchStudioProjects (SarnikDatabase& db, const juce::String& text, std::vector<std::int64_t>& projectIds);

/** The clips, tracks and samples of present projects whose name matches the text; other
    kinds of documents are not returned. Not ordered. */
juce::String searchDocuments (SarnikDatabase& db, const juce::String& text, std::vector<std::int64_t>& clipIds,
                              std::vector<std::int64_t>& trackIds, std::vector<std::int64_t>& sampleIds);

/** The present projects with a track, clip or sample whose name matches the text, each
    once, in no particular order. */
juce::String matchDocumentProjects (SarnikDatabase& db, const juce::String& text,
                                    std::vector<std::int64_t>& projectIds);

/** The project ids whose key as the project list shows it (the key its file names, else the
    key of its music) is one of the texts, removed projects too, in row order. Keys are
    stored in English ("A# minor"): the caller hands over every spelling it means. */
juce::String matchKeyProjects (SarnikDatabase& db, const std::vector<juce::String>& keyTexts,
                               std::vector<std::int64_t>& projectIds);

/** The outer clips of present projects whose key is one of the texts. Not ordered. */
juce::String matchKeyClips (SarnikDatabase& db, const std::vector<juce::String>& keyTexts,
                            std::vector<std::int64_t>& clipIds);

/** Drops and builds the two temporary project tables from the info rows of every project,
    removed ones included. */
juce::String rebuildStudioProjectIndex (SarnikDatabase& db);

/** The second half of the rebuild: the two tables from the rows. */
juce::String writeStudioProjectTables (SarnikDatabase& db, const std::vector<ProjectInfoRow>& rows);

/** One page of at most searchPageSize hits of present projects on the word table, best
    first, after the request's score and document id. */
juce::String searchDocumentPage (SarnikDatabase& db, const SearchPageRequest& request,
                                 std::vector<SearchDocumentHit>& hits);

/** The statement text of searchDocumentPage. */
const char* searchDocumentPageSql();
} // namespace sarnik

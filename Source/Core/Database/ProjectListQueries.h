#pragma once

// The read queries over the library's projects: one info row per project for
// the name search and the studio, the info rows of chosen projects, and one
// keyset page of the project records that the project list is read from.
//
// Every query takes its connection from the caller and runs on the caller's
// thread; none begins a transaction. Each empties its output first, prepares
// its statement for the call and returns an error text (empty on success): the
// connection's last error when preparing fails, queryErrorText when a step
// fails. Rows read before a failing step stay in the output.

#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace sarnik
{
/** One project as the name search and the studio see it. */
struct ProjectInfoRow
{
    std::int64_t id = 0;
    /** The user's display name, else the title, else the file name without its extension. */
    juce::String displayName;
    std::string applicationName;
    std::string fileStem;
    std::string artist;
    std::string genre;
    std::string comment;
    std::string sourceFormat;
    /** The name of the folder that holds the project file. */
    std::string folderName;
    std::optional<std::int64_t> dateInFile;
    std::optional<std::int64_t> userYear;
    std::optional<std::int64_t> sourceModified;
    std::string applicationVersion;
};

/** The library's record of one project; every NULL text is "" and every NULL number 0. */
struct ProjectRecord
{
    std::int64_t id = 0;
    juce::String uid;
    juce::String path;
    juce::String sourceFormat;
    juce::String title;
    juce::String displayName;
    bool available = false;
    std::int64_t importedAt = 0;
    /** Milliseconds since 1970; 0 for a present project. */
    std::int64_t removedAt = 0;
    bool favorite = false;
    std::int64_t lastOpenedAt = 0;
    /** Milliseconds since 1970. */
    std::int64_t sourceModified = 0;
    juce::String tempo;
    bool tempoAutomated = false;
    juce::String timeSigNum;
    juce::String timeSigDen;
    bool timeSigAutomated = false;
    juce::String applicationName;
    juce::String applicationVersion;
    juce::String songKey;
    juce::String declaredKey;
    juce::String masterPath;
    /** Clips whose placement is not 'inner'. */
    std::int64_t clipCount = 0;
    std::int64_t trackCount = 0;
    std::int64_t sceneCount = 0;
    std::int64_t sampleCount = 0;
    std::int64_t missingSampleCount = 0;
    /** Missing samples that no samples row of the project stands in for (same path). */
    std::int64_t unresolvedMissingCount = 0;
};

/** What one call of queryProjectRecordPage reads. */
struct ProjectPageRequest
{
    static constexpr std::int32_t byTitle = 0;
    static constexpr std::int32_t byImportTime = 1;
    static constexpr std::int32_t byPath = 2;
    /** By id: the rows in the order they lie in the file, for reading all of them. */
    static constexpr std::int32_t byId = 3;

    /** -1 both; else only projects whose available equals it. */
    std::int32_t availableFilter = -1;
    /** Only removed projects, else only present ones (a project without a user row is present). */
    bool removed = false;
    /** byTitle, byImportTime, byId, any other value by path. */
    std::int32_t order = byPath;
    bool firstPage = true;
    /** With byTitle: the projects without a title, ordered by id. */
    bool untitledPhase = false;
    /** The title or path of the previous page's last record. */
    juce::String lastText;
    std::int64_t lastImportedAt = 0;
    std::int64_t lastId = 0;
};

/** Records per page; a shorter page is the last. */
constexpr int projectPageSize = 100;

/** One info row per project ordered by id, the removed ones only when asked for. */
juce::String queryProjectRows (SarnikDatabase& db, std::vector<ProjectInfoRow>& rows, bool includeRemoved);

/** The info rows of present projects among the ids, in ascending id order; an id without a
    present project gives no row. */
juce::String queryProjectRow (SarnikDatabase& db, const std::set<std::int64_t>& ids, std::vector<ProjectInfoRow>& rows);

/** Every project row, removed ones included; -1 when the count cannot be read. */
int countProjectRows (SarnikDatabase& db);

/** One page of at most projectPageSize records after the request's key. */
juce::String queryProjectRecordPage (SarnikDatabase& db, const ProjectPageRequest& request,
                                     std::vector<ProjectRecord>& records);

/** A run of record pages through one prepared statement: the pages of one request shape
    (its filter, removed flag, order and phase), each after the key its request names. */
class ProjectRecordPages
{
public:
    ProjectRecordPages (SarnikDatabase& db, const ProjectPageRequest& shape);
    /** One page as queryProjectRecordPage reads it. */
    juce::String next (const ProjectPageRequest& request, std::vector<ProjectRecord>& records);

private:
    SarnikDatabase& db;
    SarnikDatabase::Statement statement;
};

/** The statement text of a page request. */
std::string projectRecordPageSql (const ProjectPageRequest& request);

/** The current row of the statement of queryProjectRows and queryProjectRow. */
ProjectInfoRow readProjectInfoRow (sqlite3_stmt* stmt);

/** The file name of a path (after its last "/" or "\") without its extension: cut before the
    last "." unless there is none or it is the name's first character. */
juce::String fileStemOf (const juce::String& path);

/** The last component of the folder that holds the path's file; empty when there is none. */
juce::String folderNameOf (const juce::String& path);
} // namespace sarnik

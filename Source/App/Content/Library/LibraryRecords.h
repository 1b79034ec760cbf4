#pragma once

// The records the library controller hands to the views of the library tab: a
// project and an import folder of the project tree, and what the import dialog
// shows of a read (its folders, its progress and the log rows of its files).

#include "App/Content/Library/ProjectRows.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace sarnik
{
/** What the project tree shows of a project row. A row is listed in up to four sections of
    the tree, which needs only these few facts of it, not the texts of every column. */
struct ProjectTreeRow
{
    ProjectTreeRow() = default;
    ProjectTreeRow (const ProjectRow& row)
        : key (row.key), name (row.name), format (row.format), favorite (row.favorite), removed (row.removed),
          lastOpenedAt (row.lastOpenedAt)
    {
    }

    juce::String key;
    juce::String name;
    juce::String format;
    bool favorite = false;
    bool removed = false;
    std::int64_t lastOpenedAt = 0;
};

/** One import folder of the project tree. */
struct ProjectTreeFolder
{
    juce::String path;
    /** Milliseconds since 1970 of the last read; 0 for never. */
    std::int64_t readTime = 0;
    /** The number of other import folders that contain this one. */
    int depth = 0;
    bool missing = false;
    bool busy = false;
    bool expanded = false;
    juce::String progressText;
    /** The projects whose nearest import folder this is. */
    std::vector<ProjectTreeRow> rows;
    bool showAsProject = false;
    /** The files the last read of the folder could not read: path and the user's text. */
    std::vector<std::pair<juce::String, juce::String>> failedFiles;
};

/** One file (or, with header set, one folder heading) of the import log. */
struct ImportLogRow
{
    static constexpr int reading = 0, read = 1, skipped = 2, failed = 3;

    juce::String name;
    int status = reading;
    /** What is shown; for a failure the user text of the reader's error. */
    juce::String detail;
    juce::File file;
    bool header = false;
    /** The detail as the read reported it. */
    juce::String rawDetail;
    int duration = 0;
    bool hasDuration = false;
};

/** What a running read has done so far, for the import panel. */
struct ImportProgress
{
    bool hasTotal = false;
    bool running = false;
    double fraction = 0.0;
    int projects = 0;
    int tracks = 0;
    int scenes = 0;
    std::int64_t notes = 0;
    int samples = 0;
    juce::String currentName;
    juce::String currentFolder;
    int folders = 0;
    int projectsFound = 0;
    /** 0 none, 1 reading the project file, 2 saving, 3 checking samples, 4 finishing. */
    int step = 0;
    int stepDone = 0;
    int stepTotal = 0;
    std::vector<ImportLogRow> rows;
};

/** One folder of a read as the import dialog shows it. */
struct ImportFolderResult
{
    static constexpr int waiting = 0, reading = 1, done = 2, stopped = 3, failed = 4;

    juce::String path;
    int status = waiting;
    int projects = 0;
    int added = 0;
    int changed = 0;
    int unchanged = 0;
    /** Unchanged on disk and read again all the same; not counted in unchanged. */
    int readUnchanged = 0;
    int otherChecked = 0;
    int failedCount = 0;
    int removed = 0;
    int putBack = 0;
    int tracks = 0;
    int scenes = 0;
    int samples = 0;
    std::int64_t notes = 0;
    juce::File folder;
    std::vector<ImportLogRow> rows;
};
} // namespace sarnik

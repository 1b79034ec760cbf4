#pragma once

// What the user reads about failed imports. The readers fail with short
// technical texts, many in German; those are stored and logged as they are, and
// importErrorText turns each into an English source text of its own, translated
// at run time, with the workstation and the detail filled in. The import
// problem report builds the support mail of the import window from the last
// reads, cut to a length that mail programs accept. The two library queries of
// the import views live in Core/Database/Queries/ImportViewQueries.h, included
// here for the views that show these texts beside them.
//
// Everything here runs on the message thread.

#include "Core/Database/Queries/ImportViewQueries.h"
#include "Core/Update/Scan/FolderScan.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{

/** The setting with the address the import problem mail goes to: a setting of the
    deployment, empty unless it sets one; without it the import window offers no mail. */
inline constexpr const char* supportMailAddressKey = "support_mail_address";

/** One file row of a read as the import window keeps it. */
struct ImportRunFile
{
    juce::String name;
    FolderScan::EntryState state = FolderScan::EntryState::reading;
    /** importErrorText of the message for a failed row, else the message. */
    juce::String userText;
    juce::String path;
    /** The reader's or writer's own text. */
    juce::String message;
    int elapsedMs = 0;
    bool elapsedKnown = false;
};

/** One read as the import window keeps it. */
struct ImportRun
{
    static constexpr int done = 2;
    static constexpr int stopped = 3;
    static constexpr int readFailed = 4;

    juce::String label;
    int state = 0;
    int read = 0;
    int newProjects = 0;
    /** Known projects read again because their file changed on disk. */
    int changed = 0;
    /** Skipped because nothing changed. */
    int unchanged = 0;
    /** Known projects read again though their file kept its time and size (a read of
        everything again, or a calculation that is new since). */
    int readUnchanged = 0;
    int removedSkipped = 0;
    int restored = 0;
    int failed = 0;
    int missing = 0;
    juce::File folder;
    std::vector<ImportRunFile> files;
};

/** The user text of a reader's error text; a text no rule knows comes back
    unchanged, or as a plain English text where it looksUntranslated. */
juce::String importErrorText (const juce::String& error);

/** The user text of the detail of an error ("Archive byte 12: file is cut off at
    byte 40" and its like); a text no rule knows comes back unchanged, or as a
    plain English text where it looksUntranslated. */
juce::String archiveErrorText (const juce::String& detail);

/** The user text of a reader's refusal known by its pattern (a limit of the file, an archive
    entry that is not there or too large), wherever it was stored; none for any other text. */
std::optional<juce::String> readerRefusalText (const juce::String& detail);

/** Every start of a stored error text that importErrorText knows where a
    reader's detail follows (not a path or a name), exact texts included. */
juce::StringArray importErrorPrefixes();

/** Every refusal text of the readers that importErrorText knows, as the readers
    write it or as a pattern (COUNT a number, NAME any text, DETAIL a detail of
    its own), with the English source of its user text; the positions readers
    add to a refusal come with an empty user text. */
std::vector<std::pair<juce::String, juce::String>> knownRefusals();

/** importErrorText of a text that starts with one of importErrorPrefixes (a
    reader's error passed on by a later step), else the text unchanged: a
    text of the step's own, which may name a path or a project, stays as it is. */
juce::String readerErrorText (const juce::String& text);

/** True for a text that must not reach the user as it is: one with German
    words or umlauts, or an internal code (lower-case words joined by "_"). */
bool looksUntranslated (const juce::String& text);

/** The support mail: subject, the report header and as many failure lines as fit
    in 1800 characters, with a closing line that counts the rest. */
juce::URL importProblemReport (const std::vector<ImportRun>& runs, const juce::String& version,
                               const juce::String& system, const juce::String& language,
                               const juce::String& homeFolder, const juce::String& address);

/** The six header lines of the mail (the last one empty). */
juce::StringArray importReportHeader (const std::vector<ImportRun>& runs, const juce::String& version,
                                      const juce::String& system, const juce::String& language);

/** A text on one line of the import's lists, copies and mail: each name control (a line
    feed, U+0085, U+2028, a bidirectional override and the like, isNameControl) becomes a
    blank, so that a file name neither breaks its line nor shows in another order. */
juce::String importLineText (const juce::String& text);

/** One line per failed read and per failed file, in run order, the home folder hidden. */
juce::StringArray importReportFailures (const std::vector<ImportRun>& runs, const juce::String& homeFolder);

/** The mailto request with the first count failure lines (and the line of what was left out). */
juce::URL importMailRequest (const juce::String& subject, const juce::StringArray& header,
                             const juce::StringArray& failures, int count, const juce::String& address);

/** The request with count failure lines stays within the mail length limit. */
bool importMailFits (const juce::String& subject, const juce::StringArray& header, const juce::StringArray& failures,
                     int count, const juce::String& address);

/** The longest request the mail programs are given, in characters. */
constexpr int importMailLimit = 1800;

/** Every place where the home folder ends a path prefix (followed by the end, "/"
    or "\") becomes "~"; compared in lowerSlashPath form. */
juce::String hideHomeFolder (const juce::String& text, const juce::String& homeFolder);

/** Lower case with "/" for "\": the form in which paths are compared. */
juce::String lowerSlashPath (const juce::String& path);

/** File rows with state 3 over all runs. */
int countFailedFiles (const std::vector<ImportRun>& runs);

} // namespace sarnik

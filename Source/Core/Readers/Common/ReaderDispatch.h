#pragma once

// The one entry through which the library update reads a project file: the
// choice of the format's import wrapper, by extension and, where one extension
// belongs to two formats, by a look at the content; the grouping of the
// wrappers' error texts into categories; and the record the update keeps of
// every file it could not read. A format whose reader is not part of the
// program yet is still found and reported, with "Format noch nicht lesbar: "
// and the format's name, until its reader takes over its row.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** One file of a library read that could not be read, for the usage counters. */
struct ScanFailure
{
    /** Identifies the file in this state: the same file unchanged always gets the same key. */
    juce::String key;
    /** Lower case with its dot (".als"); empty when the name has none. */
    juce::String extension;
    /** classifyScanError of the error text. */
    juce::String category;
};

/** How one format's file is read into the scan result (the format's import
    wrapper, which runs the import pipeline): the file, the sample folder index
    and the choices (either may be null), the uid the library stored the
    project under, or empty, and what the read shares between its imports
    (null for a file read on its own). */
using ReaderWrapper = std::function<void (ScanResult&, const juce::File&, SampleFolderIndex*, const SampleChoiceTable*,
                                          const std::string&, ScanContext*)>;

/** One row of the reader table. */
struct ReaderRow
{
    /** Whether the file is this format's: its extension, and where one
        extension belongs to two formats a look at the content. */
    std::function<bool (const juce::File&)> test;
    /** The name the user reads. */
    const char* formatName;
    /** None for a format whose reader the program does not have yet. */
    ReaderWrapper wrapper;
};

/** Every format the library update finds, in the order their tests are tried:
    the first row whose test holds decides. Defined beside the reader families. */
const std::vector<ReaderRow>& readerTable();

/** The error text of a file whose format has no reader in the program yet. */
inline const juce::String notReadableYetPrefix = "Format noch nicht lesbar: ";

/** Reads the file through the wrapper of its format. Never throws: a wrapper
    that does is reported as "Lesefehler: " and its message. The index, the
    choices and the context may be null; the uid is the one the library stored
    the project under, or empty for a new project. An unknown extension gives
    "Unbekannte Endung: " and the file name. */
ScanResult scanProjectFile (const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
                            const juce::String& storedUid, ScanContext* context = nullptr);

/** The first four bytes of the file are "GTS!" or "GTS2" to "GTS5". */
bool hasGoatTrackerIdentifier (const juce::File& file);

/** The category of a wrapper's error text: "truncated", "reader", "audio",
    "file_read", "other", "locked", "no_data", "bad_header", "song_file",
    "ambiguous", "unpack", "xml" or "convert". */
juce::String classifyScanError (const juce::String& error);

/** The hexadecimal failure key of a file state: the 64-bit hash (each code point
    c: hash * 101 + c) of the lower-cased path, size, modification time in
    milliseconds and the program's version, joined by "|". */
juce::String scanFailureKey (const juce::String& fullPath, juce::int64 sizeBytes, juce::int64 modifiedMs,
                             const juce::String& versionText);

/** The failure record of a file and its error text, with the file's current
    size, modification time and the program's version. */
ScanFailure makeScanFailure (const juce::File& file, const juce::String& error);

/** The same for a path that no juce::File can name (the walk's own finds), with
    the size and time the system stated for it. */
ScanFailure makeScanFailure (const juce::String& pathText, juce::int64 sizeBytes, juce::int64 modifiedMs,
                             const juce::String& error);

} // namespace sarnik

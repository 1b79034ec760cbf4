#pragma once

// The one entry through which the library update reads a project file: the
// choice of the format's import wrapper, by the workstation table's extensions
// and, where one extension belongs to two formats, by the probe of the reader
// table's row; the grouping of the wrappers' error texts into categories; and
// the record the update keeps of every file it could not read. A format whose reader is not part of the
// program yet is still found and reported, with "Format noch nicht lesbar: "
// and the format's name, until its reader takes over its row.

#include "Core/Model/WorkstationTable.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <span>
#include <string>
#include <string_view>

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
    (null for a file read on its own). Every family's import entry has this shape. */
using ReaderEntry = void (*) (ScanResult&, const juce::File&, SampleFolderIndex*, const SampleChoiceTable*,
                              std::string, ScanContext*);

/** Whether a file with one of the format's extensions is the format's: a look
    at the content, or whether it is a package folder. Never throws. */
using FormatProbe = bool (*) (const juce::File&);

/** The reason the format's reader would refuse the file, from a look at its
    head, so that a file that is no project of the format is reported without
    being read whole; null when the reader should read it (also when the file
    cannot be opened: the reader says so). Never throws. */
using HeadRefusal = const char* (*) (const juce::File&);

/** One row of the reader table: what Core/Readers adds to a project format of
    the workstation table (Core/Model/WorkstationTable.h), found by its key. */
struct ReaderRow
{
    /** The key of the format in the workstation table. */
    const char* formatKey = nullptr;
    /** Null for a format whose reader the program does not have yet. */
    ReaderEntry entry = nullptr;
    /** Null where the extension decides; set for every probed format. */
    FormatProbe probe = nullptr;
    /** Null where the reader looks at every file itself. */
    HeadRefusal refusal = nullptr;
};

/** One row per format that has a reader or a probe. Defined beside the reader families. */
std::span<const ReaderRow> readerTable();

/** The row of a format key; null for a format with neither reader nor probe. */
const ReaderRow* readerRowOf (std::string_view formatKey);

/** The extension after the last dot of the name, lower-cased, without the dot; empty without one. */
std::string lowerExtensionOf (const juce::File& file);

/** The file's extension, in any letter case, is one of the format's (by its key). */
bool hasFormatExtension (const juce::File& file, std::string_view formatKey);

/** The format the dispatcher reads the file as: among the formats listing its
    extension (in any letter case), a probed one whose probe holds, else the one
    that is not probed; null when no format lists it. */
const ProjectFormat* projectFormatOf (const juce::File& file);

/** The error text of a file whose format has no reader in the program yet. */
inline const juce::String notReadableYetPrefix = "Format noch nicht lesbar: ";

/** Reads the file through the wrapper of its format, unless the row's refusal
    gives a reason, which becomes the error. Never throws: a wrapper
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

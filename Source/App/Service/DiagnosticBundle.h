#pragma once

// The diagnostic zip for a bug report: a short system description, the program's
// log byte for byte and what the system kept about recent crashes of the program.
// Nothing is uploaded; the user sends the file. The crash sources are a record (a
// dump folder, error-report folders, an event tool) that is empty on Linux and that
// tests fill with fixture folders and a fake tool. Settings, the library and the
// usage files never go into the zip.

#include "Core/Formats/ZipArchiveWriter.h"

#include <juce_core/juce_core.h>

namespace sarnik
{
/** Where the system keeps crash information about the program. */
struct CrashSources
{
    /** Holds "Sarnik*.dmp" dumps; none when it is the empty file. */
    juce::File dumpFolder;
    /** Each holds one sub-folder per error report with "*.wer" files. */
    juce::Array<juce::File> reportFolders;
    /** The argument vector of the application-error event query; none when empty. */
    juce::StringArray eventTool;
};

/** This system's crash sources; Linux keeps none of them. */
CrashSources platformCrashSources();

/** How long any tool may run before it is ended. */
inline constexpr int diagnosticToolTimeoutMs = 20000;

/** An area of a display in logical pixels (the window hands them over; no GUI module here). */
struct ScreenArea
{
    double x = 0, y = 0, width = 0, height = 0;
};

/** One display line: "main: total 0 0 2560 1440 | usable 0 0 2560 1392 | scale 1.50 | dpi 144". */
juce::String describeScreen (bool isMain, ScreenArea total, ScreenArea usable, double scale, double dpi);

/** The first lines of the diagnostic text, up to the screens; the screen lines come from the
    window (one per display, already described). */
juce::String diagnosticSystemText (const juce::StringArray& screenLines);

/** Modified within the 7 days before now, and above 0 and at most the limit in size. */
bool isRecentSmallFile (const juce::File& file, juce::int64 sizeLimit, juce::Time now);

/** Adds the file's bytes under the name with its modification time; nothing when unreadable. */
void addFileEntry (ZipArchiveWriter& zip, const juce::File& file, const juce::String& entryName);

/** Adds the recent "*.wer" files that name the program, as "WER_<report>_<file>". */
void collectErrorReports (ZipArchiveWriter& zip, const juce::Array<juce::File>& reportFolders, juce::Time now);

/** Runs the event tool (at most timeoutMs, then it is ended) and keeps the events that name the
    program, or a one-line reason. */
juce::String exportApplicationErrorEvents (const juce::StringArray& tool, int timeoutMs = diagnosticToolTimeoutMs);

/** The dumps, the error reports and, when the record names a tool, the event text. */
void collectCrashInformation (ZipArchiveWriter& zip, const CrashSources& sources, juce::Time now);

/** Writes "Sarnik_Diagnostic_<date>_<time>.zip" (a free name) into the target folder, making
    it when missing. The zip file, or the empty file with the error text set. Blocking. */
juce::File writeDiagnosticReport (const juce::File& dataFolder, const juce::File& targetFolder,
                                  const juce::StringArray& screenLines, const CrashSources& sources, juce::String& error);
} // namespace sarnik

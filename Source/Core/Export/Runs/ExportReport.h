#pragma once

// "Export report.txt", the plain-text report of one project exported to a
// workstation format: a header of facts, the summary counts, the plugins, the
// notices and every item left out. The report pages read the same text back,
// so its headings, labels and separators are a format: the reader's helpers
// for its omission lines live here too, next to the writer they must match.
// Headings and labels pass through the interface's translation table; header
// labels never do. Every value from the project passes through reportValue.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/Runs/ExportRecords.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The header facts of a report; empty texts print "unknown". */
struct ExportReportInfo
{
    juce::String projectName;
    juce::String sourceFormat;
    juce::String sourceVersion;
    juce::String sourceFile;
    bool sourceFileExists = false;
    juce::String sourceChecksum;
    /** Bytes, decimal; empty when the library holds no size. */
    juce::String sourceSize;
    /** Already formatted; empty when the library holds no time. */
    juce::String sourceModified;
    /** The English target format name. */
    juce::String targetFormat;
    juce::String targetFolder;
    juce::String targetFile;
    juce::String options;
    /** "finished" or "finished, with gaps". */
    juce::String result;
};

/** The parts of a report header that come from this computer and this moment. */
struct ReportStamp
{
    juce::String build;
    juce::String system;
    juce::Time time;
};

/** The build text, systemDescription and the current time. */
ReportStamp currentReportStamp();

/** One line of "Left out, one line each": omissions that differ only in their
    beat share a line that lists the beats. */
struct MergedOmissionLine
{
    std::string item;
    std::string reason;
    std::string locationBase;
    std::vector<std::string> beats;
    bool hasBeats = false;
};

/** The omissions as lines, in the order of each line's first omission. */
std::vector<MergedOmissionLine> mergeOmissionLines (const ExportOmissions& omissions);

/** Not empty, only digits and at most one dot, neither first nor last. */
bool isReportBeatNumber (const juce::String& text);

/** "NAME (track TRACK)" for each plugin of the list, "NAME" for one on no track;
    empty unless the list numbers exactly count. The report names the plugins
    written under "Plugins included" and those left out under "Plugins omitted". */
juce::StringArray reportPluginLines (const std::vector<ExportPluginName>& plugins, int count);

/** The twelve header lines, each ending in "\n". */
juce::String exportReportHeader (const ExportReportInfo& info, const ReportStamp& stamp);
juce::String exportReportHeader (const ExportReportInfo& info);

/** The whole report, lines ending in "\n". Without info it is the short form:
    no header, no reasons and no notices heading, omissions unmerged. */
juce::String exportReportText (ExportFormat format, bool pluginStatesTransferable, const DawExportResult& result,
                               int pluginsIncluded, int pluginsOmitted, const ExportTimeline& timeline,
                               const ExportOmissions& omissions, const std::optional<ExportReportInfo>& info,
                               const ReportStamp& stamp);

/** Writes exportReportText at the current stamp; false when the file could not
    be written, and then nothing is left at its name. */
bool writeExportReport (const juce::File& reportFile, ExportFormat format, bool pluginStatesTransferable,
                        const DawExportResult& result, int pluginsIncluded, int pluginsOmitted,
                        const ExportTimeline& timeline, const ExportOmissions& omissions,
                        const std::optional<ExportReportInfo>& info);

/** A report text as UTF-8 without byte-order mark, every line break as CR LF,
    through a temporary file that then replaces the target. */
bool writeReportText (const juce::File& file, const juce::String& text);

/** The operating system's name, ", 64 bit" or ", 32 bit", and the processor
    architecture the program was built for ("x64", "arm64", ...). */
juce::String systemDescription();

/** A leading "Mac OSX" becomes "macOS"; the rest of the name is kept. */
juce::String normaliseMacSystemName (const juce::String& name);

/** The program's version, commit and build date. */
juce::String reportBuildText();

juce::String valueOrUnknown (const juce::String& text);

/** An omission line of a report taken apart: the item before the last " | ",
    then the rest split at its last " @ " into reason and location. */
struct ReportOmissionLine
{
    juce::String item;
    juce::String reason;
    juce::String location;
};

/** None when the line holds no " | ". */
std::optional<ReportOmissionLine> splitReportOmissionLine (const juce::String& line);

/** The reason and location of the text after an omission line's last " | ". */
ReportOmissionLine splitOmissionReason (const juce::String& rest);

} // namespace sarnik

/*
 * Gathers a system description, the log and recent crash information into one zip.
 * writeDiagnosticReport() fills a ZipArchiveWriter through the collect and add functions and opens
 * the target file only when all entries are in. A single time, taken at its start, is passed down,
 * so the seven-day window and the file name refer to the same moment. A source file that is absent
 * or unreadable just loses its entry, and a failing event tool leaves a sentence in its place;
 * only a failed write of the zip sets the error text.
 */
#include "App/Service/DiagnosticBundle.h"

#include "App/Service/ToolOutput.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Platform/BuildInfo.h"

namespace sarnik
{
namespace
{
// Both size limits are inclusive: a dump of exactly 5242880 bytes is still taken, one byte more is
// not.
constexpr juce::int64 dumpSizeLimit = 5 * 1024 * 1024;
constexpr juce::int64 reportSizeLimit = 2 * 1024 * 1024;
constexpr juce::int64 sevenDaysMs = 7LL * 86400 * 1000;
/** The event query's output is read up to this; 200 events are far below it. */
constexpr size_t eventOutputCap = 16 * 1024 * 1024;

juce::String areaText (ScreenArea area)
{
    return juce::String (juce::roundToInt (area.x)) + " " + juce::String (juce::roundToInt (area.y)) + " "
           + juce::String (juce::roundToInt (area.width)) + " " + juce::String (juce::roundToInt (area.height));
}

juce::String dataFolderState (const juce::File& folder)
{
    // Asked before exists(), which is also true for a plain file; a file at this path is reported
    // as "not a folder".
    if (folder.isDirectory())
        return folder.hasWriteAccess() ? "folder, writable" : "folder, not writable";
    return folder.exists() ? "not a folder" : "missing";
}

void addTextEntry (ZipArchiveWriter& zip, const juce::String& text, const juce::String& name, juce::Time time)
{
    const auto bytes = text.toStdString();
    // The true makes the stream keep its own copy, because bytes is gone when this function
    // returns and the zip is written later.
    zip.add (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true), 9, name.toStdString(), time);
}
} // namespace

CrashSources platformCrashSources()
{
    // Linux keeps no crash dumps, error reports or application-error events for a program.
    return {};
}

juce::String describeScreen (bool isMain, ScreenArea total, ScreenArea usable, double scale, double dpi)
{
    return juce::String (isMain ? "main" : "aux") + ": total " + areaText (total) + " | usable " + areaText (usable)
           + " | scale " + juce::String (scale, 2) + " | dpi " + juce::String (juce::roundToInt (dpi));
}

juce::String diagnosticSystemText (const juce::StringArray& screenLines)
{
    using S = juce::SystemStats;
    juce::StringArray lines;
    lines.add ("Sarnik Diagnostic Report");
    // The last argument turns the 24-hour clock off, so the time is written with am or pm.
    lines.add ("Generated: " + juce::Time::getCurrentTime().toString (true, true, true, false));
    lines.add ({});
    lines.add ("Sarnik: " + buildInfoText());
    lines.add ("Language: " + currentUiLanguage());
    lines.add ("OS: " + S::getOperatingSystemName() + (S::isOperatingSystem64Bit() ? " (64 bit)" : ""));
    lines.add ("CPU: " + S::getCpuModel() + " (" + juce::String (S::getNumCpus()) + " cores)");
    // Whole-number division rounds down: 15900 MB is shown as 15 GB.
    lines.add ("RAM: " + juce::String (S::getMemorySizeInMegabytes() / 1024) + " GB");
    lines.add ("JUCE: " + S::getJUCEVersion());
    lines.add ("Screens (logical pixels):");
    for (const auto& screen : screenLines)
        lines.add ("  " + screen);
    // The closing line break lets writeDiagnosticReport() append its own lines directly.
    return lines.joinIntoString ("\n") + "\n";
}

bool isRecentSmallFile (const juce::File& file, juce::int64 sizeLimit, juce::Time now)
{
    const auto size = file.getSize();
    // The size test also drops empty files. There is no upper bound on the time, so a file dated
    // after now still counts as recent.
    return file.existsAsFile() && size > 0 && size <= sizeLimit
           && file.getLastModificationTime().toMilliseconds() >= now.toMilliseconds() - sevenDaysMs;
}

void addFileEntry (ZipArchiveWriter& zip, const juce::File& file, const juce::String& entryName)
{
    juce::MemoryBlock bytes;
    // Read now, so that a file that goes before the zip is written only drops its entry.
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
        return;
    // Moving the block gives the stream its own bytes, independent of this function and of the
    // file on disk.
    zip.add (std::make_unique<juce::MemoryInputStream> (std::move (bytes)), 9, entryName.toStdString(),
             file.getLastModificationTime());
}

void collectErrorReports (ZipArchiveWriter& zip, const juce::Array<juce::File>& reportFolders, juce::Time now)
{
    for (const auto& folder : reportFolders)
    {
        auto reports = folder.findChildFiles (juce::File::findDirectories, false);
        reports.sort();
        for (const auto& report : reports)
        {
            // Skips an old report without listing its files; the files of a recent one are still
            // checked one by one below.
            if (report.getLastModificationTime().toMilliseconds() < now.toMilliseconds() - sevenDaysMs)
                continue;
            auto files = report.findChildFiles (juce::File::findFiles, false, "*.wer");
            files.sort();
            // Age and size are tested first, so no file above the limit is loaded for the name
            // search. The report folder's name goes into the entry name because several reports
            // can hold files of the same name: "Report.wer" in "A1" becomes "WER_A1_Report.wer".
            for (const auto& file : files)
                if (isRecentSmallFile (file, reportSizeLimit, now) && file.loadFileAsString().contains ("Sarnik"))
                    addFileEntry (zip, file, "WER_" + report.getFileName() + "_" + file.getFileName());
        }
    }
}

// Each early return is a sentence that becomes the content of the zip entry, so the reader learns
// why there are no events. After a timeout, output that had already arrived is not used.
juce::String exportApplicationErrorEvents (const juce::StringArray& tool, int timeoutMs)
{
    const auto run = readToolOutput (tool, timeoutMs, eventOutputCap);
    if (!run.started)
        return "wevtutil could not be started.";
    if (run.timedOut)
        return "wevtutil did not end within " + juce::String (timeoutMs / 1000) + " s and was ended.";
    if (run.output.empty())
        return "wevtutil returned no output.";
    const auto output = juce::String::fromUTF8 (run.output.data(), (int) run.output.size());
    juce::String text;
    // Cuts the output after each closing tag. With the 8-character tag found at 40, the event is
    // characters 0 to 47 and the next search starts at 48. Text after the last closing tag, such
    // as a half-read event, is dropped.
    for (int from = 0;;)
    {
        const int end = output.indexOf (from, "</Event>");
        if (end < 0)
            break;
        const int next = end + (int) juce::String ("</Event>").length();
        const auto event = output.substring (from, next);
        if (event.contains ("Sarnik"))
            text << event.trim() << "\n\n";
        from = next;
    }
    return text.isEmpty() ? juce::String ("No Sarnik entry among the newest 200 application-error events of the last 7 days.")
                          : text;
}

void collectCrashInformation (ZipArchiveWriter& zip, const CrashSources& sources, juce::Time now)
{
    // A default File means that there is no dump folder, so nothing is searched.
    if (sources.dumpFolder != juce::File())
    {
        auto dumps = sources.dumpFolder.findChildFiles (juce::File::findFiles, false, "Sarnik*.dmp");
        dumps.sort();
        for (const auto& dump : dumps)
            if (isRecentSmallFile (dump, dumpSizeLimit, now))
                addFileEntry (zip, dump, "CrashDump_" + dump.getFileName());
    }
    collectErrorReports (zip, sources.reportFolders, now);
    if (!sources.eventTool.isEmpty())
        addTextEntry (zip, exportApplicationErrorEvents (sources.eventTool), "Windows_EventLog_Sarnik.txt", now);
}

juce::File writeDiagnosticReport (const juce::File& dataFolder, const juce::File& targetFolder,
                                  const juce::StringArray& screenLines, const CrashSources& sources, juce::String& error)
{
    const auto now = juce::Time::getCurrentTime();
    // Never the Zip64 form: the entries are small by the limits above.
    ZipArchiveWriter zip (std::numeric_limits<juce::int64>::max());
    const auto log = dataFolder.getChildFile ("logs/sarnik.log");
    // The log's state is written out so that a zip without "sarnik.log" explains itself.
    const auto text = diagnosticSystemText (screenLines) + "Data folder: " + dataFolder.getFullPathName() + " ("
                      + dataFolderState (dataFolder) + ")\n" + "Log: " + (log.existsAsFile() ? "present" : "missing")
                      + "\n";
    addTextEntry (zip, text, "Sarnik_Diagnostic.txt", now);
    addFileEntry (zip, log, "sarnik.log");
    collectCrashInformation (zip, sources, now);

    // The result is not checked here: if the folder cannot be made, the stream below does not open
    // and the error path is taken.
    targetFolder.createDirectory();
    // The time is formatted with hyphens because Windows does not allow colons in file names. A
    // second report within the same second gets a number added.
    const auto file = targetFolder.getNonexistentChildFile ("Sarnik_Diagnostic_" + now.formatted ("%Y-%m-%d_%H-%M-%S"),
                                                            ".zip", false);
    // Stays false when the file cannot be opened. The inner block closes the stream before
    // deleteFile(), since Windows does not delete a file that is held open this way.
    bool written = false;
    {
        juce::FileOutputStream out (file, 16384);
        if (out.openedOk())
        {
            written = zip.write (out);
            // Up to 16384 bytes may still be buffered, so a full disk can show only at this flush;
            // the status is therefore read afterwards.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }
    if (written)
        return file;
    // Removes a partly written zip. On success error is left untouched, so callers should judge by
    // the returned file.
    file.deleteFile();
    error = "could not write " + file.getFullPathName();
    return {};
}
} // namespace sarnik

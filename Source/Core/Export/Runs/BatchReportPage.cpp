/*
 * Turns the plain text of a batch report back into data and renders that as an HTML page. The text
 * is parsed line by line into header fields, counts and rows; each row's report path is then
 * resolved below the batch folder, and the project report found there supplies the omitted items
 * and the linked page. Rendering is not free of side effects, since every link cell writes an HTML
 * page beside its project report. Without a usable base folder the page is still built, but
 * without links or details from the project reports.
 */
#include "Core/Export/Runs/BatchReportPage.h"

#include "Core/Export/ReportHtml.h"
#include "Core/Export/Runs/BatchRecords.h"
#include "Core/Export/Runs/ReportPages.h"
#include "Core/Platform/ReadableNumbers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace sarnik
{
namespace
{
// A row's report path has to end in exactly this name to be opened.
const char* const projectReportName = "Export report.txt";
/** Source paths at least this long are shortened to their end. */
constexpr int longPathLength = 65;
// With the three dots in front this makes 64 characters, one below longPathLength, so a shortened
// path is never longer than one shown whole.
constexpr int shownPathEnd = 61;
constexpr int reasonsShown = 3;

// A lone "-" in a report column stands for no value.
bool noReportPath (const juce::String& path)
{
    return path.isEmpty() || path == "-";
}

/** Inside means below the folder after every link on the way is followed. */
bool reallyInside (const juce::File& folder, const juce::File& file)
{
    namespace fs = std::filesystem;
    // With an error code, canonical reports a missing path here instead of throwing a
    // filesystem_error. Both paths must exist, because links can only be followed on disk.
    std::error_code error;
    const auto base = fs::canonical (fs::path (folder.getFullPathName().toStdString()), error);
    if (error)
        return false;
    const auto real = fs::canonical (fs::path (file.getFullPathName().toStdString()), error);
    if (error)
        return false;
    // Compares whole path components rather than characters, so "/out/batch2" does not pass as
    // lying inside "/out/batch".
    auto b = base.begin();
    auto r = real.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *r != *b)
            return false;
    // Both paths ending together means the file is the folder itself, which does not count as
    // inside.
    return r != real.end();
}

// Puts html in unescaped, so callers must escape any plain text first.
juce::String span (const char* classes, const juce::String& html)
{
    return juce::String ("<span class=\"") + classes + "\">" + html + "</span>";
}

juce::String nothingLeftOut()
{
    return span ("reason empty", htmlEscape (juce::translate ("Nothing left out")));
}

/** The row's project report summarised; found is false when the report is not there or holds no count. */
ProjectReportSummary rowSummary (const BatchReportRow& row, const juce::File& baseFolder)
{
    const auto report = batchRowReportFile (row, baseFolder);
    if (report == juce::File())
        return {};
    return summariseProjectReport (readReportText (report));
}

/** The sum of what the rows with gaps left out; "&mdash;" when one of them cannot tell. */
juce::String leftOutTotal (const BatchReportData& data, const juce::File& baseFolder)
{
    // Only rows with gaps are summed. One unreadable count gives up the whole sum, since a partial
    // total would look like the full one: 3 and 4 give 7, but 3 and an unknown give the dash.
    std::int64_t total = 0;
    for (const auto& row : data.rows)
    {
        if (row.status != "with gaps")
            continue;
        const auto summary = rowSummary (row, baseFolder);
        const auto omitted = summary.found ? reportCountValue (summary.omitted) : -1;
        if (omitted < 0)
            return "&mdash;";
        total += omitted;
    }
    return juce::String (total);
}

juce::String tile (int count, const char* status, bool warn)
{
    // A warning tile turns to the warning colour only when it has something to count: 2 failed
    // gives "warn", 0 failed gives "zero".
    const char* kind = warn && count > 0 ? "warn" : count != 0 ? "ok" : "zero";
    return juce::String ("<article class=\"tile ") + kind + "\"><div class=\"n\">" + juce::String (count)
           + "</div><div class=\"label\">" + htmlEscape (batchStatusText (status)) + "</div></article>";
}

// Escapes the label but not the value, which may be markup such as the dash entity from
// leftOutTotal.
juce::String summaryRow (const juce::String& label, const juce::String& valueHtml)
{
    return "<div><span>" + htmlEscape (label) + "</span><b>" + valueHtml + "</b></div>";
}

const char* pillClass (const juce::String& status)
{
    if (status == "complete")
        return "pill ok";
    if (status == "with gaps")
        return "pill gaps";
    if (status == "failed")
        return "pill failed";
    return "pill pending";
}

juce::String shortenedPath (const juce::String& path)
{
    return path.length() < longPathLength ? path : "..." + path.getLastCharacters (shownPathEnd);
}
} // namespace

// Leaves count untouched on failure, so the field keeps its earlier value. For "with gaps: 3" the
// label has 9 characters, and the number is read from position 11.
bool parseCountToken (const juce::String& token, const juce::String& label, int& count)
{
    if (! token.startsWith (label + ": "))
        return false;
    const auto value = reportCountValue (token.substring (label.length() + 2));
    // A negative value marks text that is no count, and the upper bound protects the narrowing to
    // int below.
    if (value < 0 || value > std::numeric_limits<int>::max())
        return false;
    count = (int) value;
    return true;
}

// Reads the row from both ends, because project names and source paths may contain the separator
// themselves. The status ends at the first separator, the report path starts after the last and
// the reason after the one before it; what remains holds name and path. The row is filled only
// once the whole line has been accepted.
bool parseBatchRow (const juce::String& line, BatchReportRow& row)
{
    const auto first = line.indexOf (" | ");
    if (first < 0)
        return false;
    const auto status = line.substring (0, first).trim();
    if (status != "complete" && status != "with gaps" && status != "failed" && status != "not reached")
        return false;
    const auto z = line.lastIndexOf (" | ");
    const auto y = line.substring (0, z).lastIndexOf (" | ");
    if (y <= first)
        return false;
    const auto middle = line.substring (first + 3, y);
    // The name ends at the first separator that is followed by an absolute path. In "A | B |
    // /p/a.flp" the text after the first separator starts with "B", so the search goes on, giving
    // the project "A | B" and the path "/p/a.flp".
    for (auto at = middle.indexOf (" | "); at >= 0; at = middle.indexOf (at + 1, " | "))
    {
        if (! isAbsolutePathOnAnySystem (middle.substring (at + 3)))
            continue;
        row.status = status;
        row.project = middle.substring (0, at);
        row.sourcePath = middle.substring (at + 3);
        row.reason = line.substring (y + 3, z);
        row.reportPath = line.substring (z + 3).trim();
        return true;
    }
    return false;
}

// Lines that match no known form are skipped without an error. Rows begin with a lower-case
// status, so none can be mistaken for a header field or the counts line.
BatchReportData parseBatchReport (const juce::String& text)
{
    BatchReportData data;
    // Pairs each line prefix with the member it fills. The prefix includes the space after the
    // colon, as its full length is cut off to get the value.
    const std::pair<const char*, juce::String BatchReportData::*> fields[] = {
        { "Format: ", &BatchReportData::format },   { "Date: ", &BatchReportData::date },
        { "Sarnik: ", &BatchReportData::buildText }, { "System: ", &BatchReportData::system },
        { "Target folder: ", &BatchReportData::targetFolder },
    };
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto field = std::find_if (std::begin (fields), std::end (fields),
                                         [&] (const auto& f) { return line.startsWith (f.first); });
        if (field != std::end (fields))
        {
            data.*(field->second) = line.substring ((int) strlen (field->first));
            continue;
        }
        if (line.startsWith ("Stopped: yes, by the user") || line.startsWith ("Stopped: yes, the target drive is almost full"))
        {
            // The fixed sentence is looked up for translation, not the line itself, so anything
            // that follows it on the line is dropped.
            data.stopNotice = juce::translate (line.startsWith ("Stopped: yes, by the user")
                                                   ? "Stopped: yes, by the user"
                                                   : "Stopped: yes, the target drive is almost full");
            continue;
        }
        if (line.startsWith ("Complete: "))
        {
            // "Complete: 4, with gaps: 1" splits at the comma, and trimming removes the space that
            // would keep the second label from matching. The labels are case-sensitive; the first
            // is capitalised because it opens the line.
            juce::StringArray tokens;
            tokens.addTokens (line, ",", "");
            const std::pair<const char*, int*> counts[] = { { "Complete", &data.complete },
                                                            { "with gaps", &data.withGaps },
                                                            { "failed", &data.failed },
                                                            { "not reached", &data.notReached } };
            for (const auto& token : tokens)
                for (const auto& [label, count] : counts)
                    if (parseCountToken (token.trim(), label, *count))
                        break;
            continue;
        }
        if (line.startsWith ("Status | Project | Original path | Reason | Project report"))
            continue;
        BatchReportRow row;
        if (parseBatchRow (line, row))
            data.rows.push_back (std::move (row));
    }
    return data;
}

// Gives an empty File unless the row's path leads to an existing project report below the base
// folder. The checks on the text come before the path is joined, those on the disk after it.
juce::File batchRowReportFile (const BatchReportRow& row, const juce::File& baseFolder)
{
    if (baseFolder == juce::File() || ! baseFolder.isDirectory() || noReportPath (row.reportPath))
        return {};
    // Reports written on Windows use backslashes; with one separator they resolve on other systems
    // too, and the split below sees every part.
    const auto path = row.reportPath.replaceCharacter ('\\', '/');
    if (isAbsolutePathOnAnySystem (path) || path.containsChar (':'))
        return {};
    juce::StringArray parts;
    parts.addTokens (path, "/", "");
    if (parts.isEmpty() || parts[parts.size() - 1] != projectReportName)
        return {};
    // getChildFile resolves ".." and would step out of the folder, so such parts are refused
    // before joining. An empty part comes from a doubled or trailing slash.
    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return {};
    const auto report = baseFolder.getChildFile (parts.joinIntoString ("/"));
    // The symbolic link test covers the report file itself, while reallyInside also catches a
    // linked folder on the way to it.
    if (! report.existsAsFile() || report.isSymbolicLink() || ! reallyInside (baseFolder, report))
        return {};
    return report;
}

juce::String batchStatusText (const juce::String& status)
{
    if (status == "complete" || status == "with gaps" || status == "failed")
        return juce::translate (status);
    return juce::translate ("not reached");
}

// Returns finished markup. A failed row shows its reason, a complete row without a report says
// that nothing was left out, and a row with gaps but no report stays blank because its losses are
// unknown.
juce::String batchLeftOutCell (const BatchReportRow& row, const juce::File& baseFolder)
{
    if (row.status == "failed")
        return row.reason == "-" ? juce::String() : htmlEscape (row.reason);
    if (row.status != "complete" && row.status != "with gaps")
        return {};
    if (noReportPath (row.reportPath))
        return row.status == "complete" ? nothingLeftOut() : juce::String();

    const auto summary = rowSummary (row, baseFolder);
    // A report that is named but cannot be read leaves the cell blank even for a complete row,
    // rather than claiming that nothing was left out.
    if (! summary.found)
        return {};
    if (reportCountValue (summary.omitted) == 0)
        return nothingLeftOut();
    // The count is text taken from the report, so it is inserted before escaping and gets escaped
    // with the sentence.
    auto html = span ("reason total", htmlEscape (juce::translate ("Items omitted: COUNT").replace ("COUNT", summary.omitted)));
    for (std::size_t i = 0; i < summary.reasons.size() && i < (std::size_t) reasonsShown; ++i)
        html << span ("reason", "<b>" + juce::String (summary.reasons[i].count) + "</b> "
                                    + htmlEscape (summary.reasons[i].reason));
    // With five reasons, three are listed and this line stands for the other 2.
    if (summary.reasons.size() > (std::size_t) reasonsShown)
        html << span ("reason", htmlEscape (juce::translate ("and COUNT more reasons")
                                                .replace ("COUNT", readableCount ((int) summary.reasons.size() - reasonsShown))));
    return html;
}

// Writes the project's report as a page next to its text file, then links to it. The cell stays
// empty if any step fails, so the page holds no link to a file that could not be written.
juce::String batchReportLinkCell (const BatchReportRow& row, const juce::File& baseFolder,
                                  const juce::String& languageCode)
{
    const auto report = batchRowReportFile (row, baseFolder);
    if (report == juce::File())
        return {};
    const auto text = readReportText (report);
    const auto page = report.withFileExtension ("html");
    // A link or a folder in the page's place is left alone, so nothing is written through it.
    if (text.isEmpty() || page.isSymbolicLink() || page.isDirectory())
        return {};
    if (! writeReportPageFile (page, exportReportToHtml (text, report.getParentDirectory().getFileName(), languageCode)))
        return {};
    // The address is relative to the base folder, so the batch page must be stored there for the
    // links to work. Escaping also turns "/" into "%2F", which is undone to keep the folders
    // apart: "My song/Export report.html" becomes "My%20song/Export%20report.html". A "%2F" within
    // a name has become "%252F" by then and is not affected.
    const auto target = juce::URL::addEscapeChars (page.getRelativePathFrom (baseFolder).replaceCharacter ('\\', '/'),
                                                   false, true)
                            .replace ("%2F", "/");
    return "<a href=\"" + htmlEscape (target) + "\">" + htmlEscape (juce::translate ("Open report")) + "</a>";
}

// The text is cleaned by pageSafeText before parsing, so every field taken from it has been
// through that step, but each still needs escaping where it is printed.
juce::String batchReportToHtml (const juce::String& text, const juce::String& subtitle, const juce::File& baseFolder,
                                const juce::String& languageCode)
{
    const auto data = parseBatchReport (pageSafeText (text));
    // Projects that were not reached do not turn the header into a warning; only gaps and failures
    // do.
    const bool warn = data.withGaps > 0 || data.failed > 0;

    auto html = reportPageStart (languageCode) + reportPageHeader (warn, htmlEscape (pageSafeText (subtitle)));
    html << "<section class=\"tiles batch-tiles\">" << tile (data.complete, "complete", false)
         << tile (data.withGaps, "with gaps", true) << tile (data.failed, "failed", true)
         << tile (data.notReached, "not reached", false) << "</section>";

    html << "<section class=\"section\"><h2>" << htmlEscape (juce::translate ("Summary")) << "</h2><div class=\"kv\">"
         << summaryRow ("Format", htmlEscape (data.format));
    // These fields are left out when the report has no such line, while the format row is always
    // printed.
    const std::pair<const char*, const juce::String*> optional[] = {
        { "Date", &data.date }, { "Sarnik", &data.buildText }, { "System", &data.system },
        { "Target folder", &data.targetFolder } };
    for (const auto& [label, value] : optional)
        if (value->isNotEmpty())
            html << summaryRow (label, htmlEscape (*value));
    // The projects figure counts the rows that could be parsed, not the sum of the four tiles, so
    // the two can differ if a row line was rejected.
    html << summaryRow (juce::translate ("Projects"), juce::String ((int) data.rows.size()))
         << summaryRow (juce::translate ("Left out in total"), data.rows.empty() ? "0" : leftOutTotal (data, baseFolder))
         << "</div>";
    if (data.stopNotice.isNotEmpty())
        html << "<div class=\"notice\">" << htmlEscape (data.stopNotice) << "</div>";
    html << "</section>";

    html << "<section class=\"section\"><h2>" << htmlEscape (juce::translate ("Projects")) << "</h2><table class=\"batch\">"
         << "<colgroup><col style=\"width:13%\"><col style=\"width:30%\"><col style=\"width:42%\"><col style=\"width:15%\">"
         << "</colgroup><thead><tr>";
    for (const auto* heading : { "Status", "Project", "What was left out", "Report" })
        html << "<th>" << htmlEscape (juce::translate (heading)) << "</th>";
    html << "</tr></thead><tbody>";
    // The full source path goes into the title, so it stays available when the visible one is
    // shortened. The last two cells read the project's report from disk separately, so the time
    // taken grows with the number of rows.
    for (const auto& row : data.rows)
        html << "<tr><td><span class=\"" << pillClass (row.status) << "\">" << htmlEscape (batchStatusText (row.status))
             << "</span></td><td class=\"proj\" title=\"" << htmlEscape (row.sourcePath) << "\">" << htmlEscape (row.project)
             << "<span class=\"path\">" << htmlEscape (shortenedPath (row.sourcePath)) << "</span></td><td>"
             << batchLeftOutCell (row, baseFolder) << "</td><td>" << batchReportLinkCell (row, baseFolder, languageCode)
             << "</td></tr>";
    html << "</tbody></table></section>" << reportPageEnd();
    return html;
}

} // namespace sarnik

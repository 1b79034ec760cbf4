#pragma once

// Export reports shown as HTML pages. A text report ("Export report.txt" of
// one project, or the report of a MIDI and audio export) is parsed again line
// by line with the same translated labels its writer used, and becomes one
// self-contained page next to it; a batch report goes to the batch page. The
// converters read only their arguments and the translation table; the pages
// are UTF-8 with LF line ends, every text taken from a report escaped.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

/** A count line a report can hold: an English pattern with COUNT, and whether it shows as a big tile. */
struct ReportCountPattern
{
    const char* pattern;
    bool tile;
};

/** Every count line, in the order they are tried (the first that matches wins). */
const std::vector<ReportCountPattern>& reportCountPatterns();

/** The count, as written in the language's form, that stands in the line where the translated
    pattern has COUNT; empty when the line does not match. */
juce::String matchCountLine (const juce::String& line, const juce::String& pattern);

/** The value of a count's digits, grouped or not; -1 when they are no count or more than any
    real count has. */
std::int64_t reportCountValue (const juce::String& digits);

/** The translated pattern without COUNT and colons, trimmed: "Written items: COUNT" gives "Written items". */
juce::String countPatternLabel (const juce::String& pattern);

/** How many beat positions a location lists after its last ", beats "; 1 when it lists none or they do not read. */
int omissionPositionCount (const juce::String& location);

struct PluginLineParts
{
    bool ok = false;
    juce::String plugin;
    juce::String track;
};

/** Splits a line of the translated form "NAME (track TRACK)"; ok only when both names are there. */
PluginLineParts splitPluginLine (const juce::String& line);

struct ReasonCount
{
    juce::String reason;
    std::int64_t count = 0;
};

struct ProjectReportSummary
{
    /** An "Items omitted" count was found. */
    bool found = false;
    /** Its digits. */
    juce::String omitted;
    /** Most frequent first; equal counts in the order they first appear. */
    std::vector<ReasonCount> reasons;
};

/** The omitted count of a project report and its reasons, counted from its one-per-line omission lines. */
ProjectReportSummary summariseProjectReport (const juce::String& text);

/** The first line is the batch report's title and the second starts with "Format: ". */
bool isBatchReport (const juce::String& text);

/** The page of a project or bulk report. A batch report gives its page with no
    folder to resolve project reports in, so it links none. languageCode goes
    into the page's lang attribute. */
juce::String exportReportToHtml (const juce::String& text, const juce::String& subtitle,
                                 const juce::String& languageCode);

/** Writes the page of a report file beside it, as the report's name with ".html",
    replacing an earlier page; a batch report resolves its project reports in
    its own folder. Returns the page, unset when the report could not be read
    or the page not written. */
juce::File writeExportReportPage (const juce::File& report, const juce::String& languageCode);

/** Writes the page and, when open is set, opens it in the system's browser;
    a browser that does not start is logged. */
void openExportReportInBrowser (const juce::File& report, bool open, const juce::String& languageCode);

// The pieces every report page shares.

/** The document start up to and with the opening of the page's main element. */
juce::String reportPageStart (const juce::String& languageCode);

/** The header band: a tick mark, or an exclamation mark when warn, the title and the meta line (already HTML). */
juce::String reportPageHeader (bool warn, const juce::String& metaHtml);

/** Closes what reportPageStart opened. */
juce::String reportPageEnd();

/** The text with every control character but tab and line breaks made a
    blank: no HTML parser takes them, and a page shows them as nothing anyway. */
juce::String pageSafeText (const juce::String& text);

/** A report's text; empty when it is no file or larger than a report can be. */
juce::String readReportText (const juce::File& report);

/** Writes a page whole, with LF line ends, replacing the file through a temporary one. */
bool writeReportPageFile (const juce::File& page, const juce::String& html);

} // namespace sarnik

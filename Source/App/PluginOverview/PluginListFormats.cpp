/*
 * Writes the plugin list in three forms: aligned plain text, CSV and an HTML page. All three take
 * their cells from pluginListCells, which has one mode for CSV and one for readers, and each then
 * adds its own padding, quoting or escaping. Headers, cells and the HTML column styles are matched
 * by position alone, so a column that is added or moved has to change in all of them together.
 */
#include "App/PluginOverview/PluginListFormats.h"

#include "App/PluginOverview/PluginRowTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Export/ReportHtml.h"
#include "Core/Platform/BuildInfo.h"

#include <iterator>

namespace sarnik
{
namespace
{
// The order and number must match the cells of pluginListCells. The English words also serve as
// translation keys, and their count sets the number of columns measured in pluginListPage.
const char* const englishHeaders[] = {"Plugin",   "Maker",  "Type",   "Formats",     "Status",       "Installed as",
                                      "Projects", "Tracks", "Newest year", "Installed on", "Problem"};

juce::String joined (const std::vector<juce::String>& parts, const char* separator)
{
    juce::StringArray all;
    for (const auto& part : parts)
        all.add (part);
    return all.joinIntoString (separator);
}

// Deliberately not translated: CSV cells use these words, while the text and HTML lists take
// theirs from pluginInstallText.
juce::String tableStatus (int state)
{
    switch (state)
    {
    case 1: return "Installed";
    case 2: return "Other format";
    case 3: return "Missing";
    case 4: return "Partly installed";
    default: return "Unknown";
    }
}

// The names must match the selectors in listStyle, or the status loses its colour.
const char* statusClass (int state)
{
    switch (state)
    {
    case 1: return "status-installed";
    case 2: return "status-other";
    case 3: return "status-missing";
    case 4: return "status-partly";
    default: return "status-unknown";
    }
}

/** A cell that starts like a formula is written as text. */
juce::String csvCell (const juce::String& text)
{
    auto cell = text;
    if (cell.isNotEmpty())
    {
        // A name such as "-5 dB" becomes "'-5 dB". The first character is read only after the
        // check for empty text.
        const auto first = cell[0];
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r')
            cell = "'" + cell;
    }
    // Every cell is quoted, so commas and line breaks inside it do not split it. Quotes within are
    // doubled: 7" Tape is written as "7"" Tape".
    return "\"" + cell.replace ("\"", "\"\"") + "\"";
}

const char* const listStyle =
    "<style>.plugin-table{table-layout:auto;border-collapse:separate;border-spacing:0}"
    ".plugin-table th{padding:9px 12px;background:var(--panelLight);color:var(--textDim);font-size:11px;"
    "text-align:left;border-bottom:1px solid var(--line)}"
    ".plugin-table td{padding:9px 12px;border-bottom:1px solid var(--line);color:var(--textSoft);"
    "vertical-align:top;overflow-wrap:anywhere}"
    ".plugin-table tbody tr:nth-child(even) td{background:var(--panelLight)}"
    ".plugin-table td.plugin-name{color:var(--text);font-weight:650}"
    ".plugin-table td.plugin-status{font-weight:600;white-space:nowrap}"
    ".plugin-table td.status-installed{color:var(--good)}"
    ".plugin-table td.status-other,.plugin-table td.status-partly{color:var(--warning)}"
    ".plugin-table td.status-missing{color:var(--error)}"
    ".plugin-table td.status-unknown{color:var(--textDim)}</style>";
} // namespace

juce::String pluginListDate (std::int64_t millis)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const juce::Time time (millis);
    // getMonth counts from 0, which fits the array index. MONTH is replaced last, so a translated
    // month name is not itself searched for DAY or YEAR.
    return TRANS ("DAY MONTH YEAR")
        .replace ("DAY", juce::String (time.getDayOfMonth()))
        .replace ("YEAR", juce::String (time.getYear()))
        .replace ("MONTH", TRANS (months[time.getMonth()]));
}

// In csvMode words stay English and dates are year-month-day, so the file does not change with the
// interface language. Otherwise the words are translated.
std::vector<juce::String> pluginListCells (const PluginOverviewRow& row, bool csvMode)
{
    const auto word = [csvMode] (const char* text) { return csvMode ? juce::String (text) : TRANS (text); };
    juce::StringArray roles;
    const auto kinds = pluginRowKinds (row);
    if (kinds.instrument)
        roles.add (word ("Instrument"));
    if (kinds.effect)
        roles.add (word ("Effect"));
    if (kinds.neither)
        roles.add (word ("Neither instrument nor effect"));
    const auto role = roles.joinIntoString (", ");
    const auto displayed = pluginCategoryName (row.category);
    // CSV writes the category as the row stores it, but only if pluginCategoryName has a name for
    // it; otherwise both modes leave it out.
    const auto category = csvMode ? (displayed.isNotEmpty() ? row.category : juce::String()) : displayed;
    // Role "Instrument" with category "Synth" gives "Instrument (Synth)"; if one is empty, the
    // other stands alone without brackets.
    const auto type = category.isEmpty() ? role : role.isEmpty() ? category : role + " (" + category + ")";

    juce::String installedOn;
    // Without a known time the cell stays empty instead of showing a date made from a meaningless
    // value.
    if (row.installedTimeKnown)
        installedOn = csvMode ? juce::Time (row.installedTime).formatted ("%Y-%m-%d") : pluginListDate (row.installedTime);
    // The order follows englishHeaders. "Installed as" is filled only for state 2, where the
    // installed formats differ from the one looked for.
    return {row.name,
            row.vendor,
            type,
            joined (row.formats, csvMode ? "; " : ", "),
            csvMode ? tableStatus (row.installState) : pluginInstallText (row),
            row.installState == 2 ? joined (row.installedFormats, "; ") : juce::String(),
            juce::String (row.projects),
            juce::String (row.tracks),
            row.newestYearKnown ? juce::String (row.newestYear) : juce::String(),
            installedOn,
            csvMode ? juce::String::fromUTF8 (row.installedFailure.c_str()) : pluginAnswerFailureText (row.installedFailure)};
}

std::vector<juce::String> pluginListHeaders()
{
    std::vector<juce::String> headers;
    for (const auto* header : englishHeaders)
        headers.push_back (TRANS (header));
    return headers;
}

namespace
{
/** The columns a text takes in a fixed-width view: East Asian wide and full-width letters
    take two, combining marks none, so names in Japanese line up with the others. */
int textColumns (const juce::String& text)
{
    int columns = 0;
    for (const auto c : text)
    {
        // Zero-width characters and variation selectors count nothing either, since they take no
        // room of their own.
        if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F))
            continue;
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0xA4CF)
                          || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                          || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
                          || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
        // Two wide characters and one Latin letter give 5 columns.
        columns += wide ? 2 : 1;
    }
    return columns;
}
} // namespace

// Works in two passes, because the width of a column is known only after the header and every row
// have been measured. The counts in the heading come from the caller, not from the size of rows.
juce::String pluginListPage (const std::vector<PluginOverviewRow>& rows, int shownCount, int totalCount)
{
    auto text = TRANS ("Plugin list, Sarnik VERSION, DATE")
                    .replace ("VERSION", buildVersionText())
                    .replace ("DATE", pluginListDate (juce::Time::currentTimeMillis()));
    text << "\n"
         << (totalCount == 1 ? TRANS ("SHOWN of 1 plugin") : TRANS ("SHOWN of TOTAL plugins"))
                .replace ("SHOWN", interfaceCountText (shownCount))
                .replace ("TOTAL", interfaceCountText (totalCount))
         << "\n\n";
    std::vector<std::vector<juce::String>> lines {pluginListHeaders()};
    for (const auto& row : rows)
        lines.push_back (pluginListCells (row, false));
    // Each line is read up to this size, so it must have at least as many cells as there are
    // headers.
    std::vector<int> widths (std::size (englishHeaders), 0);
    for (const auto& line : lines)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max (widths[i], textColumns (line[i]));
    juce::StringArray out;
    for (const auto& line : lines)
    {
        juce::String padded;
        for (std::size_t i = 0; i < line.size(); ++i)
        {
            padded << line[i];
            // The gap is at least two spaces: in a column 10 wide, a cell of 4 columns gets 8. The
            // last cell needs no padding.
            if (i + 1 < line.size())
                padded << juce::String::repeatedString (" ", widths[i] + 2 - textColumns (line[i]));
        }
        // Empty cells at the end of a row would otherwise leave a tail of spaces.
        out.add (padded.trimEnd());
    }
    return text + out.joinIntoString ("\n");
}

juce::String pluginListCsv (const std::vector<PluginOverviewRow>& rows)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, so that accented
    // and Japanese names are read correctly.
    juce::String csv = juce::String::fromUTF8 ("\xef\xbb\xbf");
    juce::StringArray header;
    for (const auto* text : englishHeaders)
        header.add (csvCell (text));
    csv << header.joinIntoString (",");
    for (const auto& row : rows)
    {
        juce::StringArray cells;
        for (const auto& cell : pluginListCells (row, true))
            cells.add (csvCell (cell));
        // The line break goes before each row, so the text does not end with one, and an empty
        // list gives the header alone.
        csv << "\r\n" << cells.joinIntoString (",");
    }
    return csv;
}

// Uses the same reader cells as pluginListPage. Titles, headers, cells and the language code pass
// through htmlEscape before they enter the markup, so a name with "<" or "&" shows as text; new
// values need the same step.
juce::String pluginListHtml (const std::vector<PluginOverviewRow>& rows, int shownCount, int totalCount,
                             const juce::String& languageCode)
{
    const auto title = htmlEscape (TRANS ("Plugin list"));
    const bool one = totalCount == 1;
    // When nothing is hidden only the total is given, otherwise a text like "3 of 12 plugins
    // shown". The singular depends on the total, not on the number shown.
    const auto count = shownCount == totalCount
                           ? (one ? TRANS ("1 plugin") : interfaceCountedText (TRANS ("COUNT plugins"), totalCount))
                           : (one ? TRANS ("SHOWN of 1 plugin shown") : TRANS ("SHOWN of TOTAL plugins shown"))
                                 .replace ("SHOWN", interfaceCountText (shownCount))
                                 .replace ("TOTAL", interfaceCountText (totalCount));
    juce::String page;
    page << "<!doctype html><html lang=\"" << htmlEscape (languageCode) << "\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" << title << "</title>"
         << reportStyleSheet() << listStyle << "</head><body><main class=\"page\"><header><h1>" << title
         << "</h1><div class=\"meta\">" << htmlEscape (count) << "</div></header>"
         << "<section class=\"section\"><table class=\"plugin-table\"><thead><tr>";
    for (const auto& header : pluginListHeaders())
        page << "<th>" << htmlEscape (header) << "</th>";
    page << "</tr></thead><tbody>";
    for (const auto& row : rows)
    {
        const auto cells = pluginListCells (row, false);
        page << "<tr>";
        // Index 0 is the name and 4 the status. The status class is taken from the state number,
        // because the cell text is translated.
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            if (i == 0)
                page << "<td class=\"plugin-name\">";
            else if (i == 4)
                page << "<td class=\"plugin-status " << statusClass (row.installState) << "\">";
            else
                page << "<td>";
            page << htmlEscape (cells[i]) << "</td>";
        }
        page << "</tr>";
    }
    page << "</tbody></table></section></main></body></html>";
    return page;
}

} // namespace sarnik

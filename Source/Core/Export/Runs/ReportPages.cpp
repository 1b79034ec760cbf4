/*
 * Turns the text of an export report into a standalone HTML page, and sums up what a project
 * report says was left out. The text is the only input: readReport recognises headings and count
 * lines by translating the same patterns the report uses, sorts the rest into notices, omissions
 * and blocks, and the HTML helpers render the result. Recognition therefore depends on the current
 * language being the one the report was written in. Reports on several projects are handed to
 * batchReportToHtml instead. Helpers taking a parameter named html or metaHtml insert it
 * unescaped, so report text must be escaped before it gets there.
 */
#include "Core/Export/Runs/ReportPages.h"

#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/ReportHtml.h"
#include "Core/Export/Runs/BatchReportPage.h"
#include "Core/Platform/ReadableNumbers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace sarnik
{
namespace
{
/** Far beyond any report the program writes; a larger file is not read into memory. */
constexpr juce::int64 maxReportBytes = 64 * 1024 * 1024;

// Takes the place of "COUNT" in a translated pattern, so that matchCountLine can cut the fixed
// text before and after it.
const char* const countPlaceholder = "__SARNIK_COUNT__";

/** Digits and at most one dot, neither first nor last. */
bool isBeatNumber (const juce::String& text)
{
    // "12" and "12.5" pass; ".5", "4." and "1.2.3" do not. Without a dot both searches give -1 and
    // so agree.
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && ! text.startsWithChar ('.')
           && ! text.endsWithChar ('.') && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
}

// Inserts html as it stands, so plain text must go through htmlEscape first. Tag and classes are
// written unescaped and are meant for literals.
juce::String element (const char* tag, const juce::String& html, const char* classes = nullptr)
{
    juce::String text;
    text << "<" << tag;
    if (classes != nullptr)
        text << " class=\"" << classes << "\"";
    return text << ">" << html << "</" << tag << ">";
}

// Escapes the heading but not the html; an empty heading leaves out the h2.
juce::String section (const juce::String& heading, const juce::String& html)
{
    return "<section class=\"section\">" + (heading.isEmpty() ? juce::String() : element ("h2", htmlEscape (heading)))
           + html + "</section>";
}

/** The reason and location of an omission line's part after its last " | ". */
std::pair<juce::String, juce::String> reasonAndLocation (const juce::String& rest)
{
    // The last mark counts, so a reason that contains " @ " itself stays whole. "Not supported @
    // Bass, beats 4, 8" gives the reason "Not supported" and the location "Bass, beats 4, 8";
    // without a mark the location is empty.
    const auto at = rest.lastIndexOf (" @ ");
    if (at < 0)
        return { rest, {} };
    return { rest.substring (0, at).trim(), rest.substring (at + 3).trim() };
}

// The value stays text in the report's own number form, such as "1.007". The detail stays empty
// until tilesHtml fills it for the written items.
struct Tile
{
    juce::String label, value, detail;
    bool warn = false;
};

// The count is the number of positions the location lists, at least 1, not the number of lines.
struct OmittedItem
{
    juce::String name, location;
    std::int64_t count = 0;
};

// One project of the "Not exported" list: the three parts of its heading line, then the item and
// message of each indented line below it.
struct NotExportedBlock
{
    juce::String name, second, third;
    std::vector<std::pair<juce::String, juce::String>> items;
};

/** What a report text holds, as the page shows it. */
struct ReportReading
{
    // Set when the second line starts with "Project: ". The page then takes the project's details
    // from the header rows and leaves the line under its title empty.
    bool projectForm = false;
    std::vector<std::pair<juce::String, juce::String>> header;
    std::vector<Tile> tiles;
    // Counts without a tile of their own, as label and value; tilesHtml finds the parts of the
    // written items here by label.
    std::vector<std::pair<juce::String, juce::String>> smallCounts;
    juce::String formatNotice;
    juce::StringArray pluginLines;
    juce::StringArray notices;
    /** Keyed by the reason's UTF-8 bytes, so reasons sort by byte. */
    std::map<std::string, std::vector<OmittedItem>> omissions;
    // Grows with each heading line; indented lines go to the last block, so the order of the text
    // matters.
    std::vector<NotExportedBlock> notExported;
};

// The heading last passed while reading. It decides whether a line is skipped, is a notice or may
// be an omission.
enum class Part
{
    none,
    summary,
    reasons,
    notices,
    onePerLine
};

bool isHeaderKey (const juce::String& key)
{
    // These keys are compared in English, unlike the headings in readReport, which are translated.
    static const juce::StringArray keys { "Project", "Source format", "Source file", "Source checksum",
                                          "Target format", "Target folder", "Target file", "Sarnik",
                                          "System", "Date", "Options", "Result" };
    return keys.contains (key);
}

/** Reads the header; returns the index of its last line, 0 when the text has none. */
int readHeader (const juce::StringArray& lines, ReportReading& reading)
{
    if (lines.size() >= 2 && lines[1].startsWith ("Project: "))
    {
        reading.projectForm = true;
        int last = 0;
        // The header ends at the first empty line. Lines with an unknown key are not kept but
        // still move the end on, so they are not read again as notices.
        for (int i = 1; i < lines.size() && lines[i].isNotEmpty(); ++i)
        {
            last = i;
            const auto colon = lines[i].indexOf (": ");
            if (colon >= 1 && isHeaderKey (lines[i].substring (0, colon)))
                reading.header.emplace_back (lines[i].substring (0, colon), lines[i].substring (colon + 2));
        }
        return last;
    }
    // The short form has two lines, and both "Sarnik: " and "System: " are 8 characters long.
    if (lines.size() >= 3 && lines[1].startsWith ("Sarnik: ") && lines[2].startsWith ("System: "))
    {
        reading.header.emplace_back ("Sarnik", lines[1].substring (8));
        reading.header.emplace_back ("System", lines[2].substring (8));
        return 2;
    }
    return 0;
}

/** Which plugins the indented lines under a count name. */
enum class PluginList
{
    none,
    // Indented lines are collected for the plugin table.
    included,
    // Indented lines are dropped.
    omitted,
};

/** Rule 8 of the reader: plugin lines, not-exported blocks, notices and omission lines. */
void readOtherLine (const juce::String& line, Part part, bool notExported, PluginList& pluginList, ReportReading& reading)
{
    // The checks below depend on their order: plugin lists come first, then items of a
    // not-exported block, then block headings, and what is left becomes a notice or an omission.
    const bool indented = line.startsWith ("  ");
    const bool separated = line.contains (" | ");
    const auto wasPluginList = pluginList;
    // A line without indent closes the plugin list, so later indented lines are not taken for
    // plugins.
    if (! indented)
        pluginList = PluginList::none;

    if (! notExported && wasPluginList == PluginList::included && indented)
    {
        reading.pluginLines.add (line.trim());
        return;
    }
    // The plugins left out are named again, with their reasons, among the lines left out.
    if (! notExported && wasPluginList == PluginList::omitted && indented)
        return;
    if (indented && notExported && ! reading.notExported.empty() && separated)
    {
        // Split at the last separator, so an item name may contain " | " itself; the two
        // characters of indent are dropped.
        const auto n = line.lastIndexOf (" | ");
        reading.notExported.back().items.emplace_back (line.substring (2, n), line.substring (n + 3));
        return;
    }
    if (notExported && separated)
    {
        // The last two separators cut the three parts, so extra ones stay in the name: "A | B | C
        // | D" gives "A | B", "C" and "D". With a single separator the line falls through to the
        // notices.
        const auto n = line.lastIndexOf (" | ");
        const auto m = line.substring (0, n).lastIndexOf (" | ");
        if (m > 0)
        {
            reading.notExported.push_back ({ line.substring (0, m), line.substring (m + 3, n), line.substring (n + 3), {} });
            return;
        }
    }
    // Under the "Notices" heading a line is a notice even when it contains " | ".
    if (! separated || notExported || part == Part::notices)
    {
        reading.notices.add (line);
        return;
    }
    // "Bass | Not supported @ Track 2, beats 4, 8" becomes the item "Bass" under "Not supported",
    // with the location "Track 2, beats 4, 8" and a count of 2.
    const auto n = line.lastIndexOf (" | ");
    const auto [reason, location] = reasonAndLocation (line.substring (n + 3).trim());
    reading.omissions[reason.toStdString()].push_back (
        { line.substring (0, n), location, (std::int64_t) omissionPositionCount (location) });
}

ReportReading readReport (const juce::String& text)
{
    ReportReading reading;
    const auto lines = juce::StringArray::fromLines (text);
    const int headerEnd = readHeader (lines, reading);

    // Translated at each call rather than kept, so a change of language takes effect.
    const auto summary = juce::translate ("Summary");
    const auto reasons = juce::translate ("Left out by reason");
    const auto notices = juce::translate ("Notices");
    const auto onePerLine = juce::translate ("Left out, one line each");
    const auto notExportedHeading = juce::translate ("Not exported") + ":";
    const auto logicNotice = juce::translate ("Export format: Logic Pro project");
    const auto flNotice = juce::translate ("Export format: FL Studio project");
    const auto channelCurves = juce::translate ("Channel curves are unknown and were not added to the MIDI file") + ": ";
    // Left untranslated on purpose: they are compared with the pattern keys, not with lines of the
    // report.
    const auto pluginsIncluded = juce::String ("Plugins included: COUNT");
    const auto pluginsOmitted = juce::String ("Plugins omitted: COUNT");

    Part part = Part::none;
    bool notExported = false;
    auto pluginList = PluginList::none;
    for (int i = std::max (1, headerEnd + 1); i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (line.trim().isEmpty())
            continue;
        if (line == summary || line == reasons || line == notices || line == onePerLine)
        {
            part = line == summary ? Part::summary : line == reasons ? Part::reasons
                 : line == notices ? Part::notices : Part::onePerLine;
            continue;
        }
        // The per-reason totals are not read, because leftOutHtml adds them up again from the
        // single lines.
        if (part == Part::reasons)
            continue;
        if (line == notExportedHeading)
        {
            // Stays set to the end of the text. From here on, lines with separators are blocks and
            // items instead of omissions.
            notExported = true;
            continue;
        }
        if (line.startsWith (logicNotice) || line.startsWith (flNotice))
        {
            reading.formatNotice = line;
            continue;
        }
        // Handled apart because this line is not among reportCountPatterns. The number must be
        // readable, or the line goes on to the later checks.
        if (line.startsWith (channelCurves) && readableCountValue (line.substring (channelCurves.length())))
        {
            // Drops the ": " so that the label looks like those of the other counts.
            reading.smallCounts.emplace_back (channelCurves.dropLastCharacters (2),
                                              line.substring (channelCurves.length()));
            continue;
        }
        bool counted = false;
        for (const auto& pattern : reportCountPatterns())
        {
            // An empty result means no match; the first pattern that matches takes the line and
            // ends the search.
            const auto digits = matchCountLine (line, pattern.pattern);
            if (digits.isEmpty())
                continue;
            counted = true;
            const auto label = countPatternLabel (pattern.pattern);
            // Remembers which list follows, so that readOtherLine knows what to do with the
            // indented lines below.
            if (pluginsOmitted == pattern.pattern)
                pluginList = PluginList::omitted;
            if (pluginsIncluded == pattern.pattern)
            {
                pluginList = PluginList::included;
                // A project report's included plugins also count as "Plugins", which makes them a
                // part of the written items in tilesHtml.
                if (reading.projectForm)
                    reading.smallCounts.emplace_back (countPatternLabel ("Plugins: COUNT"), digits);
            }
            // The warning look is chosen by the English key, so it does not depend on the
            // translation.
            if (pattern.tile)
                reading.tiles.push_back ({ label, digits, {}, juce::String (pattern.pattern).contains ("omitted") });
            else
                reading.smallCounts.emplace_back (label, digits);
            break;
        }
        if (! counted)
            readOtherLine (line, part, notExported, pluginList, reading);
    }
    return reading;
}

// Changes reading by adding the detail text to the "Written items" tile, and sets written to that
// tile's index or to -1. It has to run after readReport has finished, as it matches tiles and
// small counts with each other.
juce::String tilesHtml (ReportReading& reading, int& written)
{
    const auto writtenLabel = countPatternLabel ("Written items: COUNT");
    written = -1;
    for (int i = 0; i < (int) reading.tiles.size(); ++i)
        if (reading.tiles[(std::size_t) i].label == writtenLabel)
            written = i;
    // Compared by label, so these must come from countPatternLabel just as the labels in
    // readReport do.
    const juce::StringArray breakdown { countPatternLabel ("Notes: COUNT"), countPatternLabel ("Audio clips: COUNT"),
                                        countPatternLabel ("Automation lanes: COUNT"),
                                        countPatternLabel ("Plugins: COUNT") };
    if (written >= 0)
        for (const auto& [label, value] : reading.smallCounts)
            if (breakdown.contains (label))
            {
                // Builds text such as "75 notes, 25 audio clips", in the order in which the counts
                // stand in the report.
                auto& detail = reading.tiles[(std::size_t) written].detail;
                detail << (detail.isEmpty() ? "" : ", ") << value << " " << label.toLowerCase();
            }

    juce::String html = "<section class=\"tiles\">";
    for (const auto& tile : reading.tiles)
    {
        html << "<article class=\"tile " << (tile.warn ? "warn" : "ok") << "\">" << element ("div", htmlEscape (tile.value), "n")
             << element ("div", htmlEscape (tile.label), "label");
        if (tile.detail.isNotEmpty())
            html << element ("div", htmlEscape (tile.detail), "detail");
        html << "</article>";
    }
    html << "</section>";

    std::vector<std::pair<juce::String, juce::String>> entries;
    for (const auto& count : reading.smallCounts)
        if (breakdown.contains (count.first))
            entries.push_back (count);
    std::int64_t sum = 0;
    // One unreadable count turns the sum into -1, and it stays -1 for the rest of the loop, so no
    // bar is drawn from partial numbers.
    for (const auto& entry : entries)
        sum = reportCountValue (entry.second) < 0 || sum < 0 ? -1 : sum + reportCountValue (entry.second);
    // The bar is shown only when two or more parts add up exactly to the written items. Notes 75
    // and audio clips 25 with 100 written give widths of 75.0% and 25.0%; with 101 written there
    // is no bar. The sum above 0 also keeps the division below valid.
    if (entries.size() >= 2 && written >= 0 && sum > 0 && sum == reportCountValue (reading.tiles[(std::size_t) written].value))
    {
        juce::String bar, legend;
        for (const auto& [label, value] : entries)
        {
            bar << "<span style=\"width:" << juce::String ((double) reportCountValue (value) * 100.0 / (double) sum, 1)
                << "%\"></span>";
            legend << "<span><i></i>" << htmlEscape (label) << " " << htmlEscape (value) << "</span>";
        }
        html << section (writtenLabel, element ("div", bar, "split") + element ("div", legend, "legend"));
    }
    else if (written < 0 && ! reading.smallCounts.empty())
    {
        // Without a "Written items" tile there is nothing to attach the small counts to, so they
        // get a section of their own.
        juce::String counts;
        for (const auto& [label, value] : reading.smallCounts)
            counts << "<div>" << htmlEscape (label) << ": " << element ("strong", htmlEscape (value)) << "</div>";
        html << section ({}, element ("div", counts, "small-counts"));
    }
    return html;
}

// Groups the plugin lines by track. A vector with a linear search, not a map, keeps the tracks in
// the order of their first appearance.
juce::String pluginTableHtml (const juce::StringArray& lines)
{
    std::vector<std::pair<juce::String, juce::StringArray>> tracks;
    for (const auto& line : lines)
    {
        const auto parts = splitPluginLine (line);
        // A line that does not fit the pattern is not lost: it goes whole into a row with an empty
        // track name.
        const auto track = parts.ok ? parts.track : juce::String();
        const auto name = parts.ok ? parts.plugin : line;
        auto found = std::find_if (tracks.begin(), tracks.end(), [&] (const auto& t) { return t.first == track; });
        if (found == tracks.end())
            found = tracks.insert (tracks.end(), { track, {} });
        found->second.add (name);
    }
    juce::String html = "<table class=\"batch\"><colgroup><col style=\"width:35%\"><col style=\"width:65%\"></colgroup>"
                        "<thead><tr>" + element ("th", htmlEscape (juce::translate ("Track")))
                        + element ("th", htmlEscape (juce::translate ("Plugin"))) + "</tr></thead><tbody>";
    for (const auto& [track, names] : tracks)
    {
        juce::StringArray escaped;
        // Escaped one by one before joining, so that the br tags between the names remain markup.
        for (const auto& name : names)
            escaped.add (htmlEscape (name));
        html << "<tr>" << element ("td", htmlEscape (track), "proj") << element ("td", escaped.joinIntoString ("<br>"))
             << "</tr>";
    }
    return html + "</tbody></table>";
}

// Writes one block per reason, in the byte order of the map's keys. Items with the same name and
// location are merged: two equal lines with a count of 1 become one row marked with 2, and the
// total beside the reason is 2 as well.
juce::String leftOutHtml (const std::map<std::string, std::vector<OmittedItem>>& omissions)
{
    juce::String html;
    for (const auto& [reason, items] : omissions)
    {
        std::vector<OmittedItem> merged;
        std::int64_t total = 0;
        for (const auto& item : items)
        {
            total += item.count;
            auto same = std::find_if (merged.begin(), merged.end(), [&] (const OmittedItem& m) {
                return m.name == item.name && m.location == item.location;
            });
            if (same == merged.end())
                merged.push_back (item);
            else
                same->count += item.count;
        }
        // The keys hold UTF-8 bytes from toStdString, so they must be read back as UTF-8.
        html << "<details open><summary>" << htmlEscape (juce::String::fromUTF8 (reason.c_str()))
             << element ("span", juce::String (total), "chip") << "</summary><table class=\"list\"><tbody>";
        for (const auto& item : merged)
        {
            auto cell = htmlEscape (item.name);
            if (item.location.isNotEmpty())
                cell << " " << element ("span", htmlEscape (item.location), "path");
            // A count of 1 gets no mark, as the row itself already says it.
            if (item.count > 1)
                cell << element ("span", "&times;" + juce::String (item.count), "chip");
            html << "<tr>" << element ("td", cell, "name") << "</tr>";
        }
        html << "</tbody></table></details>";
    }
    return html;
}

// The number beside a block's name is how many items it lists. The third part of the heading line
// is shown before the second.
juce::String notExportedHtml (const std::vector<NotExportedBlock>& blocks)
{
    juce::String html;
    for (const auto& block : blocks)
    {
        html << "<details open><summary>" << htmlEscape (block.name)
             << element ("span", juce::String ((int) block.items.size()), "chip")
             << element ("span", htmlEscape (block.third), "path") << element ("span", htmlEscape (block.second), "path")
             << "</summary><table><tbody>";
        for (const auto& [item, message] : block.items)
            html << "<tr>" << element ("td", htmlEscape (item), "file") << element ("td", htmlEscape (message)) << "</tr>";
        html << "</tbody></table></details>";
    }
    return html;
}
} // namespace

const std::vector<ReportCountPattern>& reportCountPatterns()
{
    // The keys are English and are translated at each match. The flag says whether the count gets
    // a tile. A count line that matches no entry here, apart from the channel curves line, is
    // treated as ordinary text by readReport.
    static const std::vector<ReportCountPattern> patterns {
        { "Written items: COUNT", true },
        { "Items omitted: COUNT", true },
        { "Plugins included: COUNT", true },
        { "Plugins omitted: COUNT", true },
        { "Notes: COUNT", false },
        { "Audio clips: COUNT", false },
        { "Automation lanes: COUNT", false },
        { "Plugins: COUNT", false },
        { "Tracks: COUNT", true },
        { "Projects: COUNT", true },
        { "Projects written: COUNT", true },
        { "Projects skipped: COUNT", true },
        { "Projects failed: COUNT", true },
        { "MIDI files: COUNT", true },
        { "Samples: COUNT", true },
        { "Masters: COUNT", true },
        { "MIDI track files: COUNT", false },
        { "Audio track files: COUNT", false },
        { "Notes skipped: COUNT", false },
        { "Notes without velocity: COUNT", false },
        { "Curve values left out of the MIDI file: COUNT", false },
        { "Notes with per-note expressions that do not fit the MIDI file: COUNT", false },
    };
    return patterns;
}

// Returns the count as text when the line is the translated pattern around a readable number, else
// an empty string. "Notes: 1.007" against "Notes: COUNT" gives "1.007", while "Notes skipped: 3"
// fails at the prefix.
juce::String matchCountLine (const juce::String& line, const juce::String& pattern)
{
    const auto translated = juce::translate (pattern).replace ("COUNT", countPlaceholder);
    const auto at = translated.indexOf (countPlaceholder);
    // A translation that lost its "COUNT" can match no line.
    if (at < 0)
        return {};
    const auto prefix = translated.substring (0, at);
    const auto suffix = translated.substring (at + (int) strlen (countPlaceholder));
    // The length check keeps prefix and suffix from overlapping in a short line, which would leave
    // no valid middle to cut out.
    if (line.length() < prefix.length() + suffix.length() || ! line.startsWith (prefix) || ! line.endsWith (suffix))
        return {};
    // The count as the report wrote it, in the form of its language ("1.007").
    const auto digits = line.substring (prefix.length(), line.length() - suffix.length());
    return readableCountValue (digits) ? digits : juce::String();
}

// Gives -1 for text that is no readable count; tilesHtml relies on that value to give up its sum.
std::int64_t reportCountValue (const juce::String& digits)
{
    return readableCountValue (digits).value_or (-1);
}

// "Written items: COUNT" becomes "Written items". The result also serves as an identity when
// counts are looked up by label, so both sides of a comparison need this function.
juce::String countPatternLabel (const juce::String& pattern)
{
    return juce::translate (pattern).replace ("COUNT", "").removeCharacters (":").trim();
}

int omissionPositionCount (const juce::String& location)
{
    // The last ", beats " is taken, because a track name earlier in the location may contain the
    // same words. The 8 added below is the length of this mark.
    const auto at = location.lastIndexOf (", beats ");
    if (at < 0)
        return 1;
    juce::StringArray pieces;
    pieces.addTokens (location.substring (at + 8), ",", "");
    if (pieces.isEmpty())
        return 1;
    // One piece that is no number means the text is not a list of positions, so the whole location
    // counts once. "Bass, beats 4, 8.5" gives 2; "Bass, beats and noise" gives 1.
    for (const auto& piece : pieces)
        if (! isBeatNumber (piece.trim()))
            return 1;
    return pieces.size();
}

// Takes a line apart by the translated pattern, in which NAME and TRACK may stand in either order.
// "Delay (track Bass)" gives the plugin "Delay" and the track "Bass". Parts with ok false mean the
// line did not fit.
PluginLineParts splitPluginLine (const juce::String& line)
{
    PluginLineParts parts;
    const auto pattern = juce::translate ("NAME (track TRACK)");
    const auto name = pattern.indexOf ("NAME");
    const auto track = pattern.indexOf ("TRACK");
    if (name < 0 || track < 0)
        return parts;
    const bool nameFirst = name < track;
    const auto first = nameFirst ? name : track;
    const auto second = nameFirst ? track : name;
    // 4 and 5 are the lengths of the words NAME and TRACK.
    const auto firstLength = nameFirst ? 4 : 5;
    const auto secondLength = nameFirst ? 5 : 4;
    // The two words must not overlap in the translation, or the separator between them could not
    // be cut out.
    if (second < first + firstLength)
        return parts;
    const auto prefix = pattern.substring (0, first);
    const auto separator = pattern.substring (first + firstLength, second);
    const auto suffix = pattern.substring (second + secondLength);
    if (line.length() < prefix.length() + separator.length() + suffix.length() || ! line.startsWith (prefix)
        || ! line.endsWith (suffix))
        return parts;
    const auto middle = line.substring (prefix.length(), line.length() - suffix.length());
    // In both orders a repeated separator stays with the plugin name: the last one is used when
    // the name comes first, the first one when the track does.
    const auto at = nameFirst ? middle.lastIndexOf (separator) : middle.indexOf (separator);
    if (at < 0 || separator.isEmpty())
        return parts;
    const auto left = middle.substring (0, at);
    const auto right = middle.substring (at + separator.length());
    parts.plugin = nameFirst ? left : right;
    parts.track = nameFirst ? right : left;
    // Both parts must hold text, or the caller falls back to the whole line.
    parts.ok = parts.plugin.isNotEmpty() && parts.track.isNotEmpty();
    return parts;
}

// Makes two passes: the first looks for the omitted count, the second groups the omission lines by
// reason. Without that count line, found stays false and the reasons stay empty.
ProjectReportSummary summariseProjectReport (const juce::String& text)
{
    ProjectReportSummary summary;
    const auto lines = juce::StringArray::fromLines (text);
    for (const auto& line : lines)
    {
        const auto digits = matchCountLine (line, "Items omitted: COUNT");
        if (digits.isNotEmpty())
        {
            summary.found = true;
            // Kept as the report wrote it, not converted to a number.
            summary.omitted = digits;
            break;
        }
    }
    if (! summary.found)
        return summary;
    for (const auto& line : lines)
    {
        const auto n = line.lastIndexOf (" | ");
        if (n < 0)
            continue;
        const auto rest = line.substring (n + 3).trim();
        if (rest.isEmpty())
            continue;
        // A named pair, not a structured binding: the lambda below captures the reason.
        const auto split = reasonAndLocation (rest);
        const auto& reason = split.first;
        // Counts positions just as readReport does, so a line with the beats 4 and 8 adds 2 to its
        // reason.
        const std::int64_t count = split.second.isEmpty() ? 1 : omissionPositionCount (split.second);
        auto entry = std::find_if (summary.reasons.begin(), summary.reasons.end(),
                                   [&reason] (const ReasonCount& r) { return r.reason == reason; });
        if (entry == summary.reasons.end())
            summary.reasons.push_back ({ reason, count });
        else
            entry->count += count;
    }
    // Largest count first; the stable sort leaves equal counts in the order of the report.
    std::stable_sort (summary.reasons.begin(), summary.reasons.end(),
                      [] (const ReasonCount& a, const ReasonCount& b) { return a.count > b.count; });
    return summary;
}

bool isBatchReport (const juce::String& text)
{
    const auto lines = juce::StringArray::fromLines (text);
    // Both lines are compared in English, so this works in whatever language the rest is written.
    return lines.size() >= 2 && lines[0] == "Sarnik export report, several projects" && lines[1].startsWith ("Format: ");
}

// Leaves the html, body and main elements open. The sections follow, and reportPageEnd must come
// last to close them.
juce::String reportPageStart (const juce::String& languageCode)
{
    juce::String html;
    html << "<!DOCTYPE html><html lang=\"" << htmlEscape (languageCode) << "\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
         << element ("title", htmlEscape (juce::translate ("Export report"))) << reportStyleSheet()
         << "</head><body><main class=\"page\">";
    return html;
}

// The warn flag swaps the tick for an exclamation mark and adds a class. metaHtml is inserted as
// it is, so its text must be escaped by the caller.
juce::String reportPageHeader (bool warn, const juce::String& metaHtml)
{
    juce::String html;
    html << "<header class=\"head\"><svg class=\"mark" << (warn ? " warn" : "")
         << "\" viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path d=\"" << (warn ? "M12 7v6M12 17h.01" : "M4 12.5 9.3 18 20 6")
         << "\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2.4\" stroke-linecap=\"round\""
            " stroke-linejoin=\"round\"></path></svg><div>"
         << element ("h1", htmlEscape (juce::translate ("Export report"))) << element ("div", metaHtml, "meta")
         << "</div></header>";
    return html;
}

juce::String reportPageEnd()
{
    return "</main></body></html>";
}

// Replaces control characters, which have no place in an HTML page, with spaces. Tab and line
// breaks stay, because readReport splits the text into lines afterwards.
juce::String pageSafeText (const juce::String& text)
{
    juce::String safe;
    safe.preallocateBytes (text.getNumBytesAsUTF8());
    for (const auto c : text)
        safe << ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ? (juce::juce_wchar) ' ' : c);
    return safe;
}

juce::String exportReportToHtml (const juce::String& reportText, const juce::String& pageSubtitle,
                                 const juce::String& languageCode)
{
    // No folder is passed on here, as this function knows only the text; writeExportReportPage
    // passes the report's folder.
    if (isBatchReport (reportText))
        return batchReportToHtml (reportText, pageSubtitle, juce::File(), languageCode);

    const auto text = pageSafeText (reportText);
    const auto subtitle = pageSafeText (pageSubtitle);
    // Not const, because tilesHtml adds to it further down.
    auto reading = readReport (text);
    juce::String meta;
    if (! reading.projectForm)
    {
        // Without a subtitle the first line of the report takes its place. An empty text is
        // checked for, as it has no such line.
        if (subtitle.isNotEmpty())
            meta << element ("strong", htmlEscape (subtitle));
        else if (text.isNotEmpty())
            meta << element ("strong", htmlEscape (juce::StringArray::fromLines (text)[0]));
        if (reading.formatNotice.isNotEmpty())
            meta << " &middot; " << htmlEscape (reading.formatNotice);
    }

    juce::String html = reportPageStart (languageCode) + reportPageHeader (false, meta);
    if (! reading.header.empty())
    {
        juce::String rows;
        for (const auto& [key, value] : reading.header)
            rows << "<div>" << element ("span", htmlEscape (key)) << element ("b", htmlEscape (value)) << "</div>";
        html << section ({}, element ("div", rows, "kv"));
    }
    int written = -1;
    html << tilesHtml (reading, written);
    if (! reading.pluginLines.isEmpty())
        html << section (countPatternLabel ("Plugins included: COUNT"), pluginTableHtml (reading.pluginLines));
    if (! reading.notices.isEmpty())
    {
        juce::String notices;
        for (const auto& notice : reading.notices)
            notices << element ("div", htmlEscape (notice), "notice");
        html << section (juce::translate ("Notices"), notices);
    }
    if (! reading.omissions.empty())
        html << section (juce::translate ("Left out"), leftOutHtml (reading.omissions));
    if (! reading.notExported.empty())
        html << section (juce::translate ("Not exported"), notExportedHtml (reading.notExported));
    return html + reportPageEnd();
}

juce::String readReportText (const juce::File& report)
{
    // The size is checked before loading. A missing file, one over the limit and an empty one all
    // give an empty string, so callers that need to tell them apart must check first.
    if (! report.existsAsFile() || report.getSize() > maxReportBytes)
        return {};
    return report.loadFileAsString();
}

bool writeReportPageFile (const juce::File& page, const juce::String& html)
{
    // The page lies in the export folder beside the report: it takes its name only written whole.
    const auto text = html.removeCharacters ("\r");
    // Carriage returns are gone by now and line breaks are written as a plain line feed, so the
    // page has the same bytes on each platform. The two false arguments ask for UTF-8 without a
    // byte-order mark.
    return writeFileIntoPlace (page, [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, "\n"); })
           == FilePlacing::placed;
}

juce::File writeExportReportPage (const juce::File& report, const juce::String& languageCode)
{
    // Checked here as well, because readReportText would answer with empty text and an empty page
    // would be written.
    if (! report.existsAsFile() || report.getSize() > maxReportBytes)
        return {};
    const auto text = readReportText (report);
    // Same folder and name as the report: "Export report.txt" gives "Export report.html".
    const auto page = report.withFileExtension ("html");
    const auto folder = report.getParentDirectory();
    // The time is that of writing the page, not of the export, so a page made again later shows
    // the later time.
    const auto subtitle = folder.getFileName() + " - " + juce::Time::getCurrentTime().toString (true, true, true, false);
    const auto html = isBatchReport (text) ? batchReportToHtml (text, subtitle, folder, languageCode)
                                           : exportReportToHtml (text, subtitle, languageCode);
    return writeReportPageFile (page, html) ? page : juce::File();
}

// The page is written even when open is false; the flag decides only whether it is shown. A page
// that could not be written ends the call without a message, while a failed launch is logged.
void openExportReportInBrowser (const juce::File& report, bool open, const juce::String& languageCode)
{
    const auto page = writeExportReportPage (report, languageCode);
    if (page == juce::File() || ! open)
        return;
    if (! page.startAsProcess())
        juce::Logger::writeToLog ("Export report | browser could not open | " + page.getFullPathName());
}

} // namespace sarnik

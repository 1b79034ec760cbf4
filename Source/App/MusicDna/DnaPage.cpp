/*
 * Builds a web page from an already filled DnaOverview and an optional description, then saves it
 * under a dated name. writeMusicDnaPage chooses the file and calls musicDnaPageHtml, which joins
 * HTML fragments from the card, trend section and list section helpers. Cards drive the page: each
 * one is printed in the grid of its group, then again as a detail block whose content is found
 * through the section indexes the card holds. The helpers keep no state between calls and return
 * strings. Class names written into the markup have to match the selectors in dnaPageCss.
 */
#include "App/MusicDna/DnaPage.h"

#include "App/Shell/Workstations.h"
#include "Core/Export/ReportHtml.h"

#include <cmath>

namespace sarnik
{

namespace
{
constexpr const char* dim = "#8b9099";
constexpr const char* soft = "#b4b9c0";
constexpr const char* orange = "#ff8c00";

juce::String one (double v)
{
    return juce::String (v, 1);
}

// Only the text is escaped. The colour, the anchor and the extra part go in as they are, so extra
// must be complete attribute text with a leading space.
juce::String svgText (double x, double y, const juce::String& colour, const juce::String& anchor, const juce::String& text,
                      const juce::String& extra = {})
{
    return "<text x=\"" + one (x) + "\" y=\"" + one (y) + "\" fill=\"" + colour + "\" font-size=\"11\" text-anchor=\"" + anchor
           + "\"" + extra + ">" + htmlEscape (text) + "</text>";
}
} // namespace

juce::String cssHexColour (juce::uint32 argb)
{
    // toHexString drops leading zeros, so the padding is what keeps six digits: 0xff00ff00 is
    // masked to 0x00ff00, printed as "ff00" and padded to "00ff00".
    return "#" + juce::String::toHexString ((int) (argb & 0xffffff)).paddedLeft ('0', 6).toLowerCase();
}

juce::String dnaAxisNumberText (double value)
{
    auto text = juce::String (value, 2);
    // Zeros may only be trimmed behind a decimal point, otherwise "100" would shrink to "1". With
    // it, 2.50 becomes "2.5" and 100.00 becomes "100".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A tiny negative value such as -0.001 is rounded to "-0.00" and trimmed to "-0", which is
    // shown as plain "0".
    return text == "-0" ? juce::String ("0") : text;
}

// Empty text gives no element at all, so callers can pass optional notes without testing them
// first. The class name is not escaped, and an empty one leaves the attribute out.
juce::String htmlParagraph (const juce::String& text, const juce::String& cssClass)
{
    if (text.isEmpty())
        return {};
    return "<p" + (cssClass.isNotEmpty() ? " class=\"" + cssClass + "\"" : juce::String()) + ">" + htmlEscape (text) + "</p>";
}

// The returned words are CSS class names from dnaPageCss, not text for the reader, so they must
// stay untranslated.
juce::String dnaStateClass (DnaTrendState state)
{
    switch (state)
    {
        case 1: return "stable";
        case 2: return "change";
        case 3: return "unclear";
        default: return {};
    }
}

juce::String dnaCardHtml (const DnaCard& card)
{
    juce::String badge;
    // The badge depends on the word, not on the state: a card with a state but no word shows none.
    if (card.trendWord.isNotEmpty())
        badge = "<span class=\"state " + dnaStateClass (card.trendState) + "\">" + htmlEscape (card.trendWord) + "</span>";
    return "<div class=\"card\"><div class=\"dim\">" + htmlEscape (card.title) + badge + "</div><div class=\"value\">"
           + htmlEscape (card.value) + "</div><div class=\"soft\">" + htmlEscape (card.detailLine) + "</div></div>";
}

// Draws dots for the songs and horizontal lines for the periods in a 900 by 240 view box, with the
// plot between x 60 and 884 and y 14 and 200. The early return for a section without points and
// lines also keeps the extreme start values of the ranges below out of the arithmetic.
juce::String dnaTrendChartSvg (const DnaTrendSection& section)
{
    if (section.points.empty() && section.periodLines.empty())
        return {};

    int minYear = std::numeric_limits<int>::max(), maxYear = std::numeric_limits<int>::min();
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const auto& p : section.points)
    {
        minYear = std::min (minYear, p.year);
        maxYear = std::max (maxYear, p.year);
        lo = std::min (lo, p.value);
        hi = std::max (hi, p.value);
    }
    // Period lines widen both ranges too, so a period reaching beyond the years of its dots still
    // fits in the plot.
    for (const auto& l : section.periodLines)
    {
        minYear = std::min ({minYear, l.firstYear, l.lastYear});
        maxYear = std::max ({maxYear, l.firstYear, l.lastYear});
        lo = std::min (lo, l.value);
        hi = std::max (hi, l.value);
    }
    if (section.percentScale)
    {
        lo = 0.0;
        hi = 100.0;
    }
    // Each calendar year gets one column of equal width. For 2015 to 2024, n is 10 and w is 82.4,
    // so the middle of 2020 lies at 60 + 5.5 * 82.4 = 513.2.
    const int n = std::max (1, maxYear - minYear + 1);
    const double w = 824.0 / n;
    const auto xOf = [&] (double t) { return 60.0 + (t - minYear) * w; };

    // The grid step is a quarter of the span, rounded up to 1, 2, 2.5, 5 or 10 times a power of
    // ten. Values from 87 to 174 give u = 21.75 and p = 10, so the step is 25 and the axis runs
    // from 75 to 175. The small minimum keeps log10 away from zero when all values are equal.
    const double u = std::max (0.000001, hi - lo) * 0.25;
    const double p = std::pow (10.0, std::floor (std::log10 (u)));
    double step = p * 10.0;
    for (const double f : {1.0, 2.0, 2.5, 5.0})
        if (u <= p * f)
        {
            step = p * f;
            break;
        }
    const double bottom = std::floor (lo / step) * step;
    // If lo and hi are the same multiple of the step, floor and ceil meet. The extra step then
    // keeps yOf from dividing by zero.
    const double top = std::max (std::ceil (hi / step) * step, bottom + step);
    // SVG y grows downwards, so bottom maps to 200 and top to 14.
    const auto yOf = [&] (double v) { return 200.0 - (v - bottom) / (top - bottom) * 186.0; };

    juce::String svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 900 240\" style=\"width:100%;background:#121417;"
                       "border-radius:6px\">";
    // A bounded count of grid lines even for odd spans.
    int lines = 0;
    // Repeated adding of the step gathers rounding error; the hundredth of a step as tolerance
    // keeps the top line from being lost.
    for (double g = bottom; g <= top + step * 0.01 && lines < 1000; g += step, ++lines)
    {
        const auto y = one (yOf (g));
        svg << "<line x1=\"60\" x2=\"884\" y1=\"" << y << "\" y2=\"" << y << "\" stroke=\"#262a30\"/>"
            << svgText (54, yOf (g) + 4, dim, "end", dnaAxisNumberText (g));
    }
    svg << svgText (14, 107, soft, "middle", section.unit, " transform=\"rotate(-90 14 " + one (107) + ")\"");
    // Up to 19 years each year is labelled, from 20 on only every s-th: 35 years give s = 3.
    const int s = n / 10 < 2 ? 1 : n / 10;
    for (int year = minYear; year <= maxYear; year += s)
        svg << svgText (xOf (year + 0.5), 216, dim, "middle", juce::String (year));
    svg << svgText (472, 234, soft, "middle", TRANS ("Year"));

    // Rounded up so that at most 2000 dots are drawn: 5000 points give k = 3 and 1667 dots.
    const std::size_t k = std::max<std::size_t> (1, (section.points.size() + 1999) / 2000);
    for (std::size_t i = 0; i < section.points.size(); i += k)
    {
        const auto& point = section.points[i];
        // Spreads dots of the same year sideways so they overlap less. The offset comes from the
        // index, not from a random source, so the same section gives the same picture. It runs
        // from -10 to 10 times 0.035, at most 0.35 of a column, which keeps a dot inside its year.
        const auto j = (std::uint64_t) i * 7919u;
        const double x = xOf (point.year + 0.5) + w * ((double) (j % 21) - 10.0) * 0.035;
        // Points with plausibleYear set become hollow rings, the others filled dots.
        svg << "<circle cx=\"" << one (x) << "\" cy=\"" << one (yOf (point.value)) << "\" r=\"2.6\" "
            << (point.plausibleYear ? juce::String ("fill=\"none\" stroke=\"") + dim + "\"" : juce::String ("fill=\"") + dim + "\"")
            << "/>";
    }
    for (const auto& line : section.periodLines)
    {
        // The last year counts in full, hence the + 1 to reach its right edge. The inset of 2 at
        // both ends leaves a gap between adjoining periods.
        const double x1 = xOf (line.firstYear) + 2, x2 = xOf (line.lastYear + 1) - 2, y = yOf (line.value);
        svg << "<line x1=\"" << one (x1) << "\" x2=\"" << one (x2) << "\" y1=\"" << one (y) << "\" y2=\"" << one (y)
            << "\" stroke=\"" << orange << "\" stroke-width=\"2.5\"/>" << svgText (x2, y - 6, "#ffa12e", "end", line.label);
    }
    svg << "</svg>";
    // The note appears only when dots were left out. STEP is replaced after translation, so a
    // translated text has to keep that word.
    if (k > 1)
        svg << "<p class=\"dim\">" << htmlEscape (TRANS ("One dot for every STEP songs.").replace ("STEP", juce::String ((int) k)))
            << "</p>";
    return svg;
}

juce::String dnaTrendSectionHtml (const DnaTrendSection& section)
{
    juce::String html = "<h3>" + htmlEscape (section.title);
    if (section.trendWord.isNotEmpty())
        html << " <span class=\"" << dnaStateClass (section.trendState) << "\">" << htmlEscape (section.trendWord) << "</span>";
    html << "</h3>" << htmlParagraph (section.intro, "soft") << htmlParagraph (section.rangeText, "soft") << dnaTrendChartSvg (section)
         << "<table>";
    for (const auto& row : section.periodRows)
        html << "<tr><td>" << htmlEscape (row.periodLabel) << "</td><td class=\"dim\">" << htmlEscape (row.countText) << "</td><td>"
             << htmlEscape (row.valueText) << "</td></tr>";
    html << "</table>";
    for (const auto& line : section.testLines)
        html << htmlParagraph (line, "soft");
    html << htmlParagraph (section.explanation, "dim") << htmlParagraph (section.undatedNote, "dim");
    return html;
}

juce::String dnaListRowColour (const DnaListRow& row)
{
    // A DAW key takes precedence over the highlight flag.
    if (row.dawKey.isNotEmpty())
    {
        const auto colour = dawColour (row.dawKey);
        // Zero alpha counts as no colour and falls back to grey, because cssHexColour drops the
        // alpha and would show it as opaque.
        return (colour >> 24) == 0 ? juce::String (dim) : cssHexColour (colour);
    }
    return row.highlight ? orange : "#7a8494";
}

juce::String dnaListSectionHtml (const DnaListSection& section)
{
    juce::String html = "<h3>" + htmlEscape (section.title) + "</h3><p class=\"soft\">" + htmlEscape (section.intro) + "</p>";
    if (! section.periodColumns.empty())
    {
        html << "<div style=\"display:flex;gap:16px;align-items:flex-end;height:150px\">";
        for (const auto& column : section.periodColumns)
        {
            // Segment heights are shares of their own column's sum, so values 3 and 1 fill 75% and
            // 25%. Column height therefore says nothing about how totals compare between periods.
            // A sum of zero gives flat segments instead of a division by zero.
            double sum = 0.0;
            for (const auto& segment : column.segments)
                sum += segment.value;
            html << "<div style=\"width:120px;text-align:center\"><div style=\"height:130px;display:flex;flex-direction:column-reverse\">";
            for (const auto& segment : column.segments)
                html << "<div title=\"" << htmlEscape (segment.label + " " + segment.valueText) << "\" style=\"height:"
                     << one (sum > 0.0 ? segment.value * 100.0 / sum : 0.0) << "%;background:" << dnaListRowColour (segment)
                     << "\"></div>";
            html << "</div><div class=\"dim\">" << htmlEscape (column.periodLabel) << "</div></div>";
        }
        html << "</div>";
    }

    // Bars are scaled to the longest row, which gets 400 pixels: values 20 and 5 are drawn 400 and
    // 100 wide.
    double most = 0.0;
    for (const auto& row : section.rows)
        most = std::max (most, row.value);
    for (const auto& row : section.rows)
        html << "<div class=\"row\"><span class=\"l\">" << htmlEscape (row.label) << "</span><span class=\"b\" style=\"width:"
             << one (most > 0.0 ? row.value * 400.0 / most : 0.0) << "px;background:" << dnaListRowColour (row)
             << "\"></span><span class=\"dim\">" << htmlEscape (row.valueText) << "</span></div>";

    if (! section.pluginGroups.empty())
    {
        // The left margin of 180 is the name width of 172 plus the gap of 8. Together with the 24
        // pixel label width it puts each period label above its bars, so these numbers must change
        // together.
        html << "<div style=\"margin-top:12px\"><div style=\"display:flex;gap:8px;margin-left:180px\">";
        for (const auto& label : section.periodLabels)
            html << "<span class=\"dim\" style=\"width:24px;text-align:center\">" << htmlEscape (label) << "</span>";
        html << "</div>";
        for (const auto& group : section.pluginGroups)
        {
            // The group is recognised by its translated name, so the name must come from the same
            // translation that is active while the page is built; otherwise the group turns
            // orange.
            const juce::String colour = group.name == TRANS ("DAW devices") ? "#7a8494" : orange;
            html << "<h4 style=\"margin:8px 0 4px;color:" << colour << "\">" << htmlEscape (group.name) << "</h4>";
            for (const auto& item : group.items)
            {
                html << "<div style=\"display:flex;align-items:center;gap:8px;margin:3px 0\"><span style=\"width:172px\">"
                     << htmlEscape (item.name) << "</span><span style=\"height:28px;display:flex;align-items:flex-end;gap:8px\">";
                for (std::size_t i = 0; i < item.perPeriod.size(); ++i)
                {
                    // An item may hold more periods than there are labels; the surplus bars get a
                    // tooltip without a label.
                    const auto label = (int) i < section.periodLabels.size() ? section.periodLabels[(int) i] : juce::String();
                    // Height is the share of the item's own count: 2 of 8 gives 25% of the 28
                    // pixel strip. The minimum of 1 avoids dividing by a zero count.
                    html << "<span title=\"" << htmlEscape (item.name + " " + label + ": " + one (item.perPeriod[i]))
                         << "\" style=\"display:inline-block;width:24px;height:"
                         << one (item.perPeriod[i] * 100.0 / std::max (item.count, 1.0)) << "%;background:" << colour
                         << "\"></span>";
                }
                html << "</span><span class=\"dim\">" << htmlEscape (item.countText) << "</span></div>";
            }
        }
        html << "</div>";
    }
    html << htmlParagraph (section.note, "dim");
    return html;
}

juce::String dnaPageCss()
{
    return juce::String ("body{background:#17191c;color:#e6e8ea")
           + ";font:14px/1.45 -apple-system,'Segoe UI',Helvetica,Arial,sans-serif;max-width:1000px;margin:24px auto;padding:0 "
             "20px}h1{font-size:24px;margin:0}h2{font-size:12px;letter-spacing:.06em;text-transform:uppercase;color:#8b9099"
           + ";margin:22px 0 8px}h3{font-size:16px;margin:0 0 6px}.dim{color:#8b9099" + "}.soft{color:#b4b9c0"
           + "}.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(180px,1fr));gap:10px}.card,.detail{background:#212429"
           + ";border:1px solid #333840"
           + ";border-radius:6px;padding:10px 12px}.detail{margin-top:12px}.value{font-size:18px;font-weight:600;margin:2px 0}"
             ".state{float:right;font-weight:600}.change{color:#ff8c00"
           + "}.unclear{color:#ecd23c" + "}.stable{color:#b4b9c0"
           + "}table{border-collapse:collapse;margin-top:8px}td{padding:2px 14px 2px 0}.row{display:flex;align-items:center;gap:8px;"
             "margin:3px 0}.row .l{width:220px}.row .b{height:10px;border-radius:2px}";
}

juce::String musicDnaPageHtml (const DnaOverview& overview, const juce::String& dateText, const MusicDnaSummaryView& description)
{
    juce::String html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape (overview.headline + " " + dateText)
                        + "</title><style>" + dnaPageCss() + "</style></head><body>";
    html << "<h1>" << htmlEscape (overview.headline) << "</h1>" << htmlParagraph (dateText, "dim") << htmlParagraph (overview.intro, "soft")
         << htmlParagraph (overview.filterLine, {}) << htmlParagraph (overview.yearFilterNote, "dim")
         << htmlParagraph (overview.foreignNote, "dim");

    // The headline decides whether the description block is printed; paragraphs and reasons
    // without one are left out.
    if (description.headline.isNotEmpty())
    {
        html << "<div class=\"detail\"><h2>" << htmlEscape (description.headline) << "</h2>";
        for (const auto& paragraph : description.paragraphs)
            html << htmlParagraph (paragraph, "soft");
        html << "<h3>" << htmlEscape (TRANS ("Why?")) << "</h3><ul>";
        for (const auto& reason : description.reasons)
            html << "<li class=\"soft\">" << htmlEscape (reason) << "</li>";
        html << "</ul>" << htmlParagraph (description.footnote, "dim") << "</div>";
    }

    for (int g = 0; g < overview.groups.size(); ++g)
    {
        html << "<h2>" << htmlEscape (overview.groups[g]) << "</h2><div class=\"cards\">";
        // Cards keep their order from the overview within each group. A card whose group index has
        // no entry in groups appears in no grid, but still gets its detail block below.
        for (const auto& card : overview.cards)
            if (card.group == (std::size_t) g)
                html << dnaCardHtml (card);
        html << "</div>";
    }
    for (const auto& card : overview.cards)
    {
        html << "<div class=\"detail\">";
        // Section indexes default to -1, so both bounds are checked before the cast index is used.
        // When a card has both kinds, the trend section is shown.
        if (card.trendSection >= 0 && (std::size_t) card.trendSection < overview.trendSections.size())
            html << dnaTrendSectionHtml (overview.trendSections[(std::size_t) card.trendSection]);
        else if (card.listSection >= 0 && (std::size_t) card.listSection < overview.listSections.size())
            html << dnaListSectionHtml (overview.listSections[(std::size_t) card.listSection]);
        html << "</div>";
    }
    html << htmlParagraph (overview.footer, "dim") << "</body></html>";
    return html;
}

// The folder must already exist; it is not created here. The error text is only assigned on
// failure, so callers should judge success by the returned file.
juce::File writeMusicDnaPage (const juce::File& folder, const DnaOverview& overview, juce::Time savedAt, juce::String& error,
                              const MusicDnaSummaryView& description)
{
    const auto dateText = savedAt.formatted ("%Y-%m-%d");
    if (! folder.isDirectory())
    {
        error = "no folder " + folder.getFullPathName();
        return {};
    }
    const auto stem = "Sarnik Music DNA " + dateText;
    auto target = folder.getChildFile (stem + ".html");
    // An existing page is not overwritten: a second one on the same day ends in _2, the next in
    // _3.
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (stem + "_" + juce::String (n) + ".html");
    // The two false flags select UTF-8 without a byte order mark, matching the charset declared in
    // the page head.
    if (target.replaceWithText (musicDnaPageHtml (overview, dateText, description), false, false, "\n"))
        return target;
    // Removes whatever a failed write may have left. The loop above picked a name that was not in
    // use, so no earlier page is deleted.
    target.deleteFile();
    error = "could not write " + target.getFullPathName();
    return {};
}

} // namespace sarnik

// One search keystroke in the Plugins tab over 10,000 overview rows: the view
// filters every row, applies the search, and hands the kept rows to its table,
// which sorts them by projects and re-selects. Beside it, in the same run, the
// floor: the least a keystroke must do, a bare case-blind byte match of the
// text in every row's name and vendor (what the search looks at), the rows
// walked where they lie, then the kept ones collected in the rows' order by
// projects (sorted once beforehand, as the table keeps its order between
// keystrokes). The texts match
// all, a third, a few and none of the rows. Targets: the keystroke within 3
// times the floor, and under 16 ms.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "UI/Views/PluginOverview/PluginOverviewView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace sarnik;

constexpr int rowCount = 10000;

std::vector<PluginOverviewRow> benchRows()
{
    static const char* const formats[] = {"VST3", "VST2", "AU", "CLAP", "AAX"};
    static const char* const categories[] = {"synthesizer", "reverb", "delay", "", "compressor", "sampler"};
    juce::Random random (20261229);
    std::vector<PluginOverviewRow> rows;
    rows.reserve (rowCount);
    for (int i = 0; i < rowCount; ++i)
    {
        PluginOverviewRow row;
        row.key = "plugin|" + std::to_string (i);
        row.name = "Plugin " + juce::String (i) + (i % 3 == 0 ? " Reverb" : " Synth");
        row.vendor = "Maker " + juce::String (i % 400);
        row.category = categories[i % 6];
        row.formats = {formats[i % 5], formats[(i + 2) % 5]};
        row.projects = 1 + random.nextInt (60);
        row.tracks = row.projects * 2;
        row.newestYearKnown = i % 7 != 0;
        row.newestYear = 2005 + i % 21;
        row.installState = i % 5;
        row.installedTimeKnown = row.installState == 1;
        row.installedTime = juce::Time (2015 + i % 10, 3, 4, 12, 0).toMilliseconds();
        row.usedAsInstrument = i % 2 == 0;
        row.usedAsEffect = i % 2 == 1;
        row.installedFiles = {"/usr/lib/vst3/Plugin" + std::to_string (i) + ".vst3"};
        for (int u = 0; u < 3; ++u)
            row.uses.push_back ({"VST3", "Project " + juce::String (i * 3 + u), 2020, true,
                                 "uid-" + juce::String (i * 3 + u), "12.0", i * 3 + u});
        rows.push_back (std::move (row));
    }
    return rows;
}
} // namespace

int main()
{
    using namespace sarnik;
    juce::ScopedJuceInitialiser_GUI framework;

    const auto rows = benchRows();
    PluginOverviewView view;
    view.setBounds (0, 0, 1400, 900);
    PluginOverviewModel data;
    data.projectCount = 5000;
    data.rows = rows;
    view.setOverview (std::move (data));

    // Texts that match every row, a third of them (by name), a few (by vendor) and none: a
    // keystroke that lists few rows must not be slower than one that lists all.
    const juce::String queries[] = {"plu", "plug", "reverb", "maker 12", "zz"};
    std::vector<std::int32_t> byProjects (rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        byProjects[i] = (std::int32_t) i;
    std::stable_sort (byProjects.begin(), byProjects.end(), [&] (std::int32_t a, std::int32_t b) {
        return rows[(std::size_t) a].projects > rows[(std::size_t) b].projects;
    });
    // The needle is in upper case; each text byte is folded by a table as it is compared.
    std::array<char, 256> upper {};
    for (int c = 0; c < 256; ++c)
        upper[(std::size_t) c] = (char) (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const auto contains = [&upper] (const juce::String& text, const std::string& needle)
    {
        for (const auto* start = text.toRawUTF8(); *start != 0; ++start)
        {
            std::size_t n = 0;
            // The text's closing zero folds to itself and ends a match that runs past it.
            while (n < needle.size() && upper[(unsigned char) start[n]] == needle[n])
                ++n;
            if (n == needle.size())
                return true;
        }
        return needle.empty();
    };
    std::vector<std::uint8_t> matched (rows.size());
    const int runs = 31;
    std::vector<double> floors, works, ratios;
    for (int run = 0; run < runs; ++run)
    {
        const auto& query = queries[run % (int) std::size (queries)];
        const auto needle = query.toUpperCase().toStdString();
        std::size_t listed = 0;
        const double floor = bench::millisecondsOf ([&] {
            // The rows where they lie, so that their texts are met in the order they were made.
            for (std::size_t i = 0; i < rows.size(); ++i)
                matched[i] = contains (rows[i].name, needle) || contains (rows[i].vendor, needle) ? 1 : 0;
            std::vector<std::int32_t> kept;
            kept.reserve (rows.size());
            for (const auto index : byProjects)
                if (matched[(std::size_t) index] != 0)
                    kept.push_back (index);
            listed = kept.size();
        });
        view.getSearchField().textEditor().setText (query, false);
        const double work = bench::millisecondsOf ([&] { view.applyFilters(); });
        if (view.shownPluginRows().size() != listed)
        {
            std::fprintf (stderr, "\"%s\": the keystroke listed %d rows, the floor kept %d\n", query.toRawUTF8(),
                          (int) view.shownPluginRows().size(), (int) listed);
            return 1;
        }
        if (run < (int) std::size (queries))
            std::printf ("\"%s\": %d rows listed\n", query.toRawUTF8(), (int) listed);
        floors.push_back (floor);
        works.push_back (work);
        ratios.push_back (work / floor);
    }

    const bench::RatioFigures figures {bench::median (floors), bench::median (works), bench::median (ratios), true};
    std::printf ("rows: %d\n", rowCount);
    bench::printRatioFigures (figures, "One search keystroke (median of " + std::to_string (runs) + ")",
                              "byte match in order (floor)", "filter, search, sort, table",
                              "keystroke / floor", 3.0, 2);
    std::printf ("keystroke, ms (target: under 16): %.2f (fastest run %.2f, its floor %.2f)\n", figures.work,
                 bench::fastest (works), bench::fastest (floors));
    return 0;
}

// One search keystroke in the Plugins tab over 10,000 overview rows: the view
// filters every row, applies the search, and hands the kept rows to its table,
// which sorts them by projects and re-selects. Beside it, in the same run, the
// floor: the search text looked for in every row's name (folded once before),
// the rows taken in their order by projects (found once, as no keystroke
// changes it) and the places of the kept ones listed; the view keeps places,
// not copies of rows. The floor copied and sorted the rows before, and took
// twenty times the keystroke. Targets: the keystroke within 3 times the
// floor, and under 16 ms.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "UI/Views/PluginOverview/PluginOverviewView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <string>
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

    // The names folded once, as the view prepares its search texts when the overview arrives.
    std::vector<std::string> foldedNames;
    for (const auto& row : rows)
        foldedNames.push_back (row.name.toLowerCase().toStdString());
    // The order by projects depends on no keystroke: found once.
    std::vector<int> byProjects (rows.size());
    for (std::size_t i = 0; i < byProjects.size(); ++i)
        byProjects[i] = (int) i;
    std::stable_sort (byProjects.begin(), byProjects.end(),
                      [&rows] (int a, int b) { return rows[(std::size_t) a].projects > rows[(std::size_t) b].projects; });
    // Both texts match every row, so that the keystroke lists as many rows as the floor keeps.
    const juce::String queries[] = {"plu", "plug"};
    const int runs = 31;
    std::vector<double> floors, works, ratios;
    std::size_t listed = 0;
    for (int run = 0; run < runs; ++run)
    {
        const auto& query = queries[run % 2];
        const auto folded = query.toLowerCase().toStdString();
        const double floor = bench::millisecondsOf ([&] {
            std::vector<int> kept;
            kept.reserve (rows.size());
            for (const auto i : byProjects)
                if (foldedNames[(std::size_t) i].find (folded) != std::string::npos)
                    kept.push_back (i);
            listed = kept.size();
        });
        view.getSearchField().textEditor().setText (query, false);
        const double work = bench::millisecondsOf ([&] { view.applyFilters(); });
        floors.push_back (floor);
        works.push_back (work);
        ratios.push_back (work / floor);
    }
    if (view.shownPluginRows().size() != listed)
    {
        std::fprintf (stderr, "the keystroke listed %d rows, the floor kept %d\n",
                      (int) view.shownPluginRows().size(), (int) listed);
        return 1;
    }

    const bench::RatioFigures figures {bench::median (floors), bench::median (works), bench::median (ratios), true};
    std::printf ("rows: %d, listed after the keystroke: %d\n", rowCount, (int) view.shownPluginRows().size());
    bench::printRatioFigures (figures, "One search keystroke (median of " + std::to_string (runs) + ")",
                              "name search in order (floor)", "filter, search, sort, table",
                              "keystroke / floor", 3.0, 2);
    std::printf ("keystroke, ms (target: under 16): %.2f (fastest run %.2f, its floor %.2f)\n", figures.work,
                 bench::fastest (works), bench::fastest (floors));
    return 0;
}

// The project table's name cells, 2,000 a run, drawn as the table draws them (cut to fit in
// their middle, in the look's typefaces, which take each letter from the first face that has
// it), once with Latin names and once with names in Japanese, Chinese and Korean under the
// English interface. Beside each, in the same run, the floor: the same names drawn in the
// same boxes straight in one face that has all their letters (the interface face alone for
// the Latin names, the Japanese face for the others), with nothing cut. Targets: each within
// 1.3 times its floor.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "App/Content/Library/ProjectRows.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace sarnik;

constexpr int cellCount = 2000;
constexpr int runs = 31;

std::vector<ProjectRow> rowsNamed (const juce::StringArray& stems)
{
    std::vector<ProjectRow> rows ((size_t)cellCount);
    for (int i = 0; i < cellCount; ++i)
        rows[(size_t)i].name = stems[i % stems.size()] + " " + juce::String (i / stems.size() + 1);
    return rows;
}

/** The medians of the cells drawn by the table against the floor's plain drawing. */
bench::RatioFigures measure (const std::vector<ProjectRow>& rows, const juce::Font& floorFont)
{
    juce::Image image (juce::Image::ARGB, 420, 32, true);
    const juce::Rectangle<int> cell (0, 0, 420, 32);
    const auto area = cellTextArea (cell).withTrimmedLeft (20);
    const auto floor = [&]
    {
        juce::Graphics g (image);
        g.setFont (floorFont);
        g.setColour (juce::Colours::white);
        for (const auto& row : rows)
            g.drawText (row.name, area, juce::Justification::centredLeft, false);
    };
    const auto work = [&]
    {
        juce::Graphics g (image);
        for (const auto& row : rows)
            drawNameCell (g, cell, row);
    };
    // The glyphs are made once; the runs measure drawing them.
    floor();
    work();
    std::vector<double> floors, works, ratios;
    for (int run = 0; run < runs; ++run)
    {
        const double f = bench::millisecondsOf (floor);
        const double w = bench::millisecondsOf (work);
        floors.push_back (f);
        works.push_back (w);
        ratios.push_back (w / f);
    }
    return {bench::median (floors), bench::median (works), bench::median (ratios), true};
}
} // namespace

int main()
{
    // No display: the cells are drawn into images.
    setenv ("DISPLAY", ":-1", 1);
    juce::ScopedJuceInitialiser_GUI framework;
    SarnikLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    const auto latin = rowsNamed ({"Night Drive (final mix)", "Bassline sketch", "Ünïcödé Song", "Live set B-side"});
    const auto cjk = rowsNamed ({juce::String::fromUTF8 ("テスト曲 夜の街"), juce::String::fromUTF8 ("中文歌曲"),
                                 juce::String::fromUTF8 ("노래 한국어"), juce::String::fromUTF8 ("Bass ライン")});
    const auto interfaceFace =
        juce::Font (juce::Font::getDefaultTypefaceForFont (uiFont (12.0f, true))).withHeight (12.0f);
    const auto japaneseFace = juce::Font (japaneseTypefaceName(), 12.0f, juce::Font::bold).withTypefaceStyle ("Bold");

    const auto latinFigures = measure (latin, interfaceFace);
    const auto cjkFigures = measure (cjk, japaneseFace);
    std::printf ("cells a run: %d\n", cellCount);
    bench::printRatioFigures (latinFigures, "Latin names (median of " + std::to_string (runs) + ")",
                              "one face, nothing cut (floor)", "the table's name cells", "Latin cells / floor", 1.3, 2);
    bench::printRatioFigures (
        cjkFigures, "Japanese, Chinese and Korean names (median of " + std::to_string (runs) + ")",
        "Japanese face, nothing cut (floor)", "the table's name cells", "CJK cells / floor", 1.3, 2);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}

/*
 * Pins down the built-in catalogue of plugin names, vendors and kinds, which comes as three parts
 * of sorted rows and is searched through an index by name key. The first tests walk the raw rows
 * and fix their order, counts and kinds. The later ones go through builtinPluginInfo(), which
 * expects a key already cleaned by pluginBundleName(). A change to the rows has to be carried into
 * the expected numbers here.
 */
#include "Core/Plugins/PluginCatalogue.h"

#include "Core/Plugins/PluginIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <thread>

using namespace sarnik;

namespace
{
// Joins the parts in the order 0, 1, 2. The sort check relies on that, as it also compares the
// last row of one part with the first of the next.
std::vector<PluginCatalogueRow> allRows()
{
    std::vector<PluginCatalogueRow> rows;
    for (int part = 0; part < 3; ++part)
        for (const auto& row : pluginCatalogueRows (part))
            rows.push_back (row);
    return rows;
}
} // namespace

TEST (PluginCatalogue, rowsNamesMakersAndKeys)
{
    EXPECT_EQ (pluginCatalogueRows (0).size(), 230u);
    EXPECT_EQ (pluginCatalogueRows (1).size(), 230u);
    EXPECT_EQ (pluginCatalogueRows (2).size(), 229u);
    EXPECT_STREQ (pluginCatalogueRows (0).back().name, "hyperwarp");
    EXPECT_STREQ (pluginCatalogueRows (1).front().name, "i heart ny");
    EXPECT_STREQ (pluginCatalogueRows (2).front().name, "renaissance equalizer");

    const auto rows = allRows();
    ASSERT_EQ (rows.size(), 689u);
    std::set<std::string> names;
    std::set<std::string> vendors;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (i > 0)
        {
            // strcmp orders by bytes, so "+binaural" comes before "3x osc" and both before the
            // letters. Equal neighbours are allowed because one name occurs twice.
            EXPECT_LE (std::strcmp (rows[i - 1].name, rows[i].name), 0) << rows[i].name;
        }
        // Every name is its own name key.
        EXPECT_EQ (pluginBundleName (rows[i].name), rows[i].name);
        names.insert (rows[i].name);
        vendors.insert (rows[i].vendor);
    }
    // 689 rows hold 688 different names, and the index has 687 entries. The name without an entry
    // is "deesser": it is the first row of the de-esser kind below, yet looking it up gives null.
    EXPECT_EQ (names.size(), 688u);
    EXPECT_EQ (vendors.size(), 101u);
    EXPECT_EQ (buildPluginCatalogueIndex().size(), 687u);
}

TEST (PluginCatalogue, eachKindHasItsCountAndFirstRow)
{
    // The empty key collects the rows that give no kind. The counts add up to the 689 rows, so a
    // new row raises one of them, and it also replaces the first name if it sorts ahead of it.
    const std::map<std::string, std::pair<int, std::string>> expected {
        {"synthesizer", {140, "3x osc"}},          {"reverb", {52, "artsacousticreverb"}},
        {"compressor", {49, "7x-500"}},            {"other", {46, "+binaural"}},
        {"delay", {35, "baby comeback"}},          {"multi-effect", {34, "bx_tonebox"}},
        {"equalizer", {29, "bx_digital v3"}},      {"modulation", {26, "antresol"}},
        {"distortion", {24, "amp room vintage suite"}}, {"filter", {20, "bifilter2"}},
        {"piano", {19, "addictive keys"}},         {"drum-machine", {18, "bm-circuits"}},
        {"channel-strip", {17, "british class a"}}, {"sampler", {16, "directwave"}},
        {"pitch", {14, "cakewalk pitch shifter"}}, {"mastering", {13, "bx_masterdesk pro"}},
        {"", {12, "atmosphere"}},                  {"tape", {12, "abbey road j37 tape"}},
        {"drums", {11, "addictive drums 2"}},      {"bass", {9, "electric bass"}},
        {"limiter", {8, "bx_clipper"}},            {"rhythm-effect", {8, "camelspace"}},
        {"chord-tool", {7, "captain chords"}},     {"drum-sampler", {7, "battery 4"}},
        {"dynamic-equalizer", {7, "f6 floating-band dynamic eq"}}, {"midi-generator", {7, "chilloutengine"}},
        {"vocal", {7, "exhale"}},                  {"de-esser", {6, "deesser"}},
        {"utility", {6, "cassette transport"}},    {"meter", {5, "ablm2"}},
        {"orchestral", {5, "augmented strings"}},  {"analyzer", {4, "hornetsongkeymk3"}},
        {"guitar", {4, "powerchord"}},             {"sound-library", {4, "analog lab 3"}},
        {"sidechain", {3, "duck 2"}},              {"gate", {2, "pro-g"}},
        {"sample-browser", {2, "jamahooksoundassistant"}}, {"arpeggiator", {1, "bluearp.x64"}},
    };
    std::map<std::string, std::pair<int, std::string>> found;
    for (const auto& row : allRows())
    {
        // A kind seen for the first time starts at a count of 0, so only its first row sets the
        // name. Later rows just add to the count.
        auto& kind = found[row.kind];
        if (kind.first++ == 0)
            kind.second = row.name;
    }
    // Comparing whole maps also catches a misspelt kind, which would show up as an extra key.
    EXPECT_EQ (found, expected);
}

TEST (PluginCatalogue, sampleRowsAndLookups)
{
    const struct
    {
        const char* key;
        const char* vendor;
        const char* kind;
    } rows[] = {
        {"+binaural", "SoundHack", "other"},          {"3x osc", "Image-Line", "synthesizer"},
        {"atmosphere", "Spectrasonics", ""},          {"colour copy", "u-he", ""},
        {"captain chords", "Mixed In Key", "chord-tool"}, {"dblue crusher", "dBlue (illformed)", "distortion"},
        {"fpc", "Image-Line", "drum-sampler"},        {"gross beat", "Image-Line", "rhythm-effect"},
        {"halion sonic", "Steinberg", "sampler"},     {"izotope ozone 5", "iZotope", "mastering"},
        {"ozone 12", "iZotope", "mastering"},         {"kontakt 8", "Native Instruments", "sampler"},
        {"mono/poly", "Korg", "synthesizer"},         {"prophet~5", "GForce Software", "synthesizer"},
        {"reflexprox", "stw-audio", "delay"},         {"serum", "Xfer Records", "synthesizer"},
        {"sonitus:fx compressor", "Cakewalk", "compressor"}, {"superior drummer 3", "Toontrack", "drums"},
        {"tr-808", "Roland", "drum-machine"},         {"valhallavintageverb", "Valhalla DSP", "reverb"},
        {"youlean loudness meter 2", "Youlean", "meter"}, {"z3ta+ 2", "Cakewalk", "synthesizer"},
        {"zenology pro", "Roland", "synthesizer"},    {"bluearp.x64", "Graywolf", "arpeggiator"},
    };
    for (const auto& row : rows)
    {
        const auto* entry = builtinPluginInfo (row.key);
        ASSERT_NE (entry, nullptr) << row.key;
        EXPECT_EQ (entry->vendor, row.vendor) << row.key;
        EXPECT_EQ (entry->kind, row.kind) << row.key;
    }
    // The same address means that both keys lead to one entry. Two nulls would be equal as well,
    // but the loop above has already found "serum".
    EXPECT_EQ (builtinPluginInfo (pluginBundleName ("SERUM_x64.dll")), builtinPluginInfo ("serum"));
    // The lookup cleans nothing itself: a capital letter or a leading space is enough to miss.
    // "bluearp" misses because the row's key is "bluearp.x64", with the ending as part of the
    // name.
    for (const auto* missing : {"Serum", "deesser", "bluearp", "", " serum"})
        EXPECT_EQ (builtinPluginInfo (missing), nullptr) << missing;
}

TEST (PluginCatalogue, theFirstLookupsOfTwoThreadsShareOneIndex)
{
    // Only meaningful as the first lookup of the process; run alone it shows a racy build.
    const PluginCatalogueEntry* seen[2] = {};
    std::thread a ([&seen] { seen[0] = builtinPluginInfo ("diva"); });
    std::thread b ([&seen] { seen[1] = builtinPluginInfo ("diva"); });
    a.join();
    b.join();
    // Checked first because two failed lookups would also give equal pointers.
    ASSERT_NE (seen[0], nullptr);
    EXPECT_EQ (seen[0], seen[1]);
}

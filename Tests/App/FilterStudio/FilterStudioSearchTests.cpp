// The studio search over a real library file: terms become labelled chips,
// each term finds its projects' items, must, one-of and not terms combine,
// and a search that cannot be read shows its message instead of tiles.

#include "App/FilterStudio/FilterStudioController.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Database/Queries/StudioTestRows.h"
#include "RecordingStudioViews.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// An open library over the test's rows whose reader can be taken away in the middle of a test.
struct RowsLibrary final : LibraryPort
{
    explicit RowsLibrary (SarnikDatabase& connection) : db (connection) {}
    SarnikDatabase& db;
    // While set, reader() returns null, which is how the test makes a search fail without damaging
    // the database.
    bool broken = false;
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = true;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
    SarnikDatabase* reader() override { return broken ? nullptr : &db; }
};

/** A controller showing the snapshot read from the rows; error holds why it could not be read. */
struct SearchStudio
{
    // Builds the studio up to its first list of tiles. If the snapshot cannot be read, it returns
    // before the controller has any views or data, so a test must assert that error is empty
    // before it goes on.
    explicit SearchStudio (StudioTestRows& rows) : library (rows.db)
    {
        auto data = std::make_shared<StudioData>();
        error = readStudioSnapshot (rows.db, *data, {});
        if (error.isNotEmpty())
            return;
        data->derive (true);
        controller.setViews (&views);
        // The hook writes into this object through the captured pointer, so a studio must stay
        // where it was built.
        controller.loadHook = [this] (std::int32_t g, bool) { generation = g; };
        controller.reloadStudio();
        controller.takeStudioData (generation, data, {});
    }

    // The library, shell and views are declared before the controller that uses them. They are
    // therefore built first and destroyed after it.
    RowsLibrary library;
    StudioShell shell;
    RecordingStudioViews views;
    FilterStudioController controller{library, shell};
    std::int32_t generation = 0;
    juce::String error;
};

// Gathers the ids into a set, so the comparisons do not depend on how the tiles are sorted.
std::set<std::int64_t> tileIds (const RecordingStudioViews& views)
{
    std::set<std::int64_t> ids;
    for (const auto& tile : views.tiles)
        ids.insert (tile.id);
    return ids;
}
} // namespace

TEST (FilterStudioSearch, termsFindTheItemsOfTheirProjectsAndCombineByKind)
{
    StudioTestRows rows;
    // The names overlap on purpose: "sunset" is in projects 1 and 3, "bass" in 2 and 3. Project 2
    // has it just as the start of "Bassline", so a term need not be a whole word.
    rows.project (1, "C:\\Music\\Sunset Drive.als", "Live");
    rows.project (2, "C:\\Music\\Bassline Night.als", "Live");
    rows.project (3, "C:\\Music\\Sunset Bass.als", "Live");
    for (const std::int64_t project : {1, 2, 3})
    {
        rows.clip (project * 10, project);
        rows.notes (project * 100, project, project * 10);
    }
    SearchStudio studio (rows);
    ASSERT_EQ (studio.error, "");
    auto& controller = studio.controller;
    auto& views = studio.views;
    ASSERT_EQ (tileIds (views), (std::set<std::int64_t>{10, 20, 30}));

    using Chips = std::vector<std::pair<juce::String, juce::String>>;
    // The chips are pairs of label and term in the order typed. A first plain term has an empty
    // label when no must term stands beside it.
    struct Case
    {
        const char* text;
        std::set<std::int64_t> tiles;
        Chips chips;
    };
    // For "+bass drive night" the must term leaves clips 20 and 30; of these one has to match
    // drive (10) or night (20), which leaves 20. For "sunset -drive" the clips 10 and 30 lose 10.
    // A lone "-" holds no term, so it filters nothing and makes no chip.
    const std::vector<Case> cases{
        {"sunset", {10, 30}, {{"", "sunset"}}},
        {"sunset night", {10, 20, 30}, {{"", "sunset"}, {"OR", "night"}}},
        {"+sunset +bass", {30}, {{"MUST", "sunset"}, {"MUST", "bass"}}},
        {"sunset AND bass", {30}, {{"MUST", "sunset"}, {"MUST", "bass"}}},
        {"+bass drive night", {20}, {{"MUST", "bass"}, {"ONE OF", "drive"}, {"OR", "night"}}},
        {"-sunset", {20}, {{"NOT", "sunset"}}},
        {"sunset -drive", {30}, {{"", "sunset"}, {"NOT", "drive"}}},
        {"-", {10, 20, 30}, {}},
        {"", {10, 20, 30}, {}},
    };
    for (const auto& c : cases)
    {
        controller.onSearchChanged (c.text);
        EXPECT_EQ (tileIds (views), c.tiles) << c.text;
        EXPECT_EQ (views.terms, c.chips) << c.text;
    }

    studio.library.broken = true;
    controller.onSearchChanged ("sunset");
    EXPECT_EQ (views.message, "The filter studio search could not be read. Details are in the log.");
    EXPECT_TRUE (views.tiles.empty());
    // A facet change would otherwise build the list again, and without a search result that list
    // would wrongly look complete.
    controller.onFacetChanged (4, 0);
    EXPECT_TRUE (views.tiles.empty()) << "no tiles are built while the search failed";
    // Takes the facet back to no choice, so that it cannot narrow the three tiles expected at the
    // end.
    controller.onFacetChanged (4, -1);
    studio.library.broken = false;
    // With the reader back, an empty search ends the failed state and brings the full list back.
    controller.onSearchChanged ("");
    EXPECT_EQ (views.tiles.size(), 3u);
}

TEST (FilterStudioSearch, aKeyInTheInterfaceLanguageFindsTheClipsInThatKey)
{
    StudioTestRows rows;
    // The stored keys use English names. Project 4 is in C major but has "H-Dur" in its file name,
    // so it can be found by name and not by key.
    const struct
    {
        std::int64_t project;
        const char* path;
        const char* key;
    } clips[] = {
        {1, "C:\\Music\\One.als", "B major"},
        {2, "C:\\Music\\Two.als", "A# major"},
        {3, "C:\\Music\\Three.als", "B minor"},
        {4, "C:\\Music\\H-Dur Demo.als", "C major"},
    };
    for (const auto& c : clips)
    {
        rows.project (c.project, c.path, "Live");
        rows.clip (c.project * 10, c.project);
        rows.notes (c.project * 100, c.project, c.project * 10);
        // The columns this test does not need get a reason in place of a value; the key is the one
        // real result in the row.
        rows.sql ("INSERT INTO clip_analysis (clip_id, note_count_reason, pitch_reason, key, fingerprint_reason, "
                  "used_reason) VALUES (" + juce::String (c.project * 10) + ", 'k', 'k', '" + c.key + "', 'k', 'k')");
    }
    SearchStudio studio (rows);
    ASSERT_EQ (studio.error, "");
    auto& controller = studio.controller;
    auto& views = studio.views;
    ASSERT_EQ (tileIds (views), (std::set<std::int64_t>{10, 20, 30, 40}));

    // German and Polish call the English B "H", while the German "B" is B flat, the same pitch as
    // the stored A#. So "H-Dur" finds clip 10 by key under "de" and "pl", but under "en" it is
    // plain text and finds just the project of that name.
    const struct
    {
        const char* language;
        const char* text;
        std::set<std::int64_t> tiles;
    } cases[] = {
        {"de", "H-Dur", {10, 40}}, // the key, and the project named so
        {"de", "h-moll", {30}},
        {"de", "B-Dur", {20}},
        {"pl", "H-dur", {10, 40}},
        {"en", "B major", {10}},
        {"en", "\"Bb major\"", {20}},
        {"en", "H-Dur", {40}},
    };
    for (const auto& c : cases)
    {
        // The language must be set before the search, because the same text is read as a different
        // key under another language.
        applyUiLanguage (c.language, "en");
        controller.onSearchChanged (c.text);
        EXPECT_EQ (tileIds (views), c.tiles) << c.language << ": " << c.text;
    }
    // The language is set outside the studio object and would outlast it, so English is put back
    // for the tests that follow.
    applyUiLanguage ("en", "en");
}

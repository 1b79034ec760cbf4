// The filter studio's controller against a recording view: the life cycle of
// a snapshot (generations, failures, library changes), the settings it
// writes and restores, the sort and mode rules, the tiles and headings of the
// three modes, the facets and their clicks, the dock of the chosen item, and
// lookups of file tiles that are not in the snapshot.

#include "App/FilterStudio/FilterStudioController.h"

#include "App/Shell/UiLanguage.h"
#include "RecordingStudioViews.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using SarnikStudioQueries::ProjectCalcList;
using SarnikStudioQueries::StudioSampleRow;

// Keeps two records of the same calls: values holds the last text per key, writes holds the whole
// sequence. A test can therefore tell a setting that has the right value from one that was stored
// again without need.
struct FakeLibrary final : LibraryPort
{
    std::map<juce::String, juce::String> values;
    std::vector<std::pair<juce::String, juce::String>> writes;
    bool open = true;

    // Built anew on each call, so a test can set open to false halfway through and the next call
    // sees it.
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = open;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    // The subscript gives an empty string for a key not written yet and adds that key to values.
    // The writes list stays as it is, so reading does not disturb the counts of writesOf.
    juce::String read (const juce::String& key) override { return values[key]; }
    void write (const juce::String& key, const juce::String& value) override
    {
        values[key] = value;
        writes.emplace_back (key, value);
    }
    // Counts repeated writes of the same text too; the tests on unchanged settings depend on that.
    int writesOf (const juce::String& key) const
    {
        return (int) std::count_if (writes.begin(), writes.end(), [&] (const auto& w) { return w.first == key; });
    }
};

// Records what the controller asks of the shell. The clock stands still at 0, so time measured
// with nowMs comes out as zero.
struct FakeShell final : StudioShell
{
    int stops = 0;
    std::vector<std::pair<juce::String, int>> usage;
    juce::StringArray saved;
    void stopPlayers() override { ++stops; }
    void countUsageFeature (const juce::String& feature, int count) override { usage.emplace_back (feature, count); }
    void saveItemsAsFiles (const juce::StringArray& items) override { saved = items; }
    double nowMs() override { return 0.0; }
    // Not owned: the list a test points to must outlive the calls that read it. Null is the state
    // before any check of installed plugins.
    const InstalledPluginList* installed = nullptr;
    const InstalledPluginList* installedPlugins() override { return installed; }
};

StudioClipRow clip (std::int64_t id, std::int64_t project, const char* fingerprint, const char* name,
                    const char* application = "Live")
{
    StudioClipRow row;
    row.id = id;
    row.projectId = project;
    row.name = name;
    row.trackName = "Bass";
    row.contentKind = "notes";
    row.applicationName = application;
    row.fingerprint = std::string (fingerprint);
    // With the 4/4 signature below, 3840 ticks are the one bar the tiles show, which makes 960
    // ticks to the quarter note.
    row.usedTicks = 3840;
    // The middle of 40 and 52 is 46, which the pattern tile reports as "Low".
    row.pitchLow = 40;
    row.pitchHigh = 52;
    row.key = "E minor";
    // One bit per key, with the minor keys after the twelve major ones: E is 4 semitones above C,
    // so E minor is bit 12 + 4 = 16. It must agree with the key text above, as the key facet and
    // the dock both show E minor.
    row.keyFits = std::int64_t (1) << (12 + 4);
    row.noteCount = 4;
    row.timeSigNum = "4";
    row.timeSigDen = "4";
    row.tempo = "120";
    return row;
}

// The uses of a file are its clips plus its instruments, and the tests expect that sum as the
// count on its tile.
StudioSampleRow sample (const char* key, std::vector<std::int64_t> projects, std::int64_t clips, std::int64_t instruments)
{
    StudioSampleRow row;
    row.sampleKey = key;
    row.fileName = std::string (key) + ".wav";
    row.path = std::string ("C:\\Samples\\") + key + ".wav";
    row.external = "true";
    row.projectIds = std::move (projects);
    // Counts row.projectIds, not the parameter: projects was moved from on the line before and its
    // content can no longer be relied on.
    row.projectCount = (std::int64_t) row.projectIds.size();
    row.clipCount = clips;
    row.instrumentCount = instruments;
    row.headerDuration = 1.5;
    row.headerOrigin = ValueOrigin::computed;
    return row;
}

/** Two projects: a pattern of three clips (one muted, one without a name), one clip alone, two samples. */
std::shared_ptr<StudioData> snapshot()
{
    auto data = std::make_shared<StudioData>();
    // Clips 3, 4 and 5 share the fingerprint f1 and become one pattern, shown under id 3; clip 8
    // is a pattern of its own. Clips 4 and 5 say "Live" although they lie in project 2, whose
    // program is Bitwig Studio, so a program filter gives a different result by clip than by
    // project.
    data->clips = {clip (3, 1, "f1", ""), clip (4, 2, "f1", "Riff"), clip (5, 2, "f1", "Riff"),
                   clip (8, 2, "f2", "Lead", "Bitwig Studio")};
    // Mutes clip 4, one of the three clips of f1, so its pattern reports "1 muted" while the count
    // stays at 3x.
    data->clips[1].disabled = true;
    // Both projects get the same list of calculations, so facts of the clips do not differ by
    // project.
    for (const std::int64_t project : {1, 2})
    {
        ProjectCalcList list{project, {}};
        for (const char* name : {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c", "tonart-passt", "notenzahl",
                                 "clip-typ"})
            list.calcs.push_back (currentCalc (name));
        data->projectCalcs.push_back (std::move (list));
        ProjectInfoRow info;
        info.id = project;
        info.displayName = "Song " + juce::String (project);
        info.applicationName = project == 1 ? "Live" : "Bitwig Studio";
        info.sourceFormat = project == 1 ? "ableton" : "dawproject";
        data->projects.push_back (info);
    }
    for (const auto& c : data->clips)
        data->items.push_back ({c.id, c.projectId, c.projectId});
    // File tiles have negative ids by row: row 0 (kick) is -1, row 1 (pad) is -2. Kick has 2 + 0 =
    // 2 uses and pad 1 + 3 = 4, so sorting by use reverses the order of the rows.
    data->samples = {sample ("kick", {1, 2}, 2, 0), sample ("pad", {2}, 1, 3)};
    // Comes last because it works on the rows filled in above. A test that adds similarity rows
    // afterwards has to build their index itself.
    data->derive (true);
    return data;
}

/** One project of five patterns, used 3, 2, 1, 1 and 1 times: their tiles are 1, 4, 6, 7, 8 by use. */
std::shared_ptr<StudioData> fivePatterns()
{
    auto data = std::make_shared<StudioData>();
    // Read in parallel with names, and clip i + 1 takes entry i. By name the order is Arp 8, Bass
    // 7, Chords 6, Drums 4, Echo 1, the exact reverse of the order by use, so a change of sort
    // moves all tiles but the middle one.
    const char* const prints[] = {"f1", "f1", "f1", "f2", "f2", "f3", "f4", "f5"};
    const char* const names[] = {"Echo", "Echo", "Echo", "Drums", "Drums", "Chords", "Bass", "Arp"};
    for (int i = 0; i < 8; ++i)
        data->clips.push_back (clip (i + 1, 1, prints[i], names[i]));
    ProjectCalcList list{1, {}};
    for (const char* name : {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c", "tonart-passt", "notenzahl",
                             "clip-typ"})
        list.calcs.push_back (currentCalc (name));
    data->projectCalcs.push_back (std::move (list));
    ProjectInfoRow info;
    info.id = 1;
    info.displayName = "Song 1";
    info.applicationName = "Live";
    info.sourceFormat = "ableton";
    data->projects.push_back (info);
    for (const auto& c : data->clips)
        data->items.push_back ({c.id, c.projectId, c.projectId});
    data->derive (true);
    return data;
}

// Puts a controller between the fakes and replaces the real load. reloadStudio only notes a
// request in loads; the test then hands in the data with takeStudioData, and so decides when a
// load ends, with which generation and with what result.
struct Studio
{
    FakeLibrary library;
    FakeShell shell;
    RecordingStudioViews views;
    // Holds references to library and shell, so it is declared after them and after views: members
    // are built in this order and destroyed in reverse, and the controller goes before what it
    // uses.
    FilterStudioController controller{library, shell};
    std::vector<std::pair<std::int32_t, bool>> loads;

    Studio()
    {
        controller.setViews (&views);
        // The lambda keeps this, so a Studio has to stay where it was built and must not be copied
        // or moved.
        controller.loadHook = [this] (std::int32_t generation, bool grouped) { loads.emplace_back (generation, grouped); };
    }

    // Answers the request just made. The generation is taken from loads and not fixed, so this
    // also works after earlier loads of the same test.
    void load()
    {
        controller.reloadStudio();
        controller.takeStudioData (loads.back().first, snapshot(), {});
    }
};
} // namespace

// Walks one controller through every way a load can end: overtaken by a newer one, shown,
// cancelled by a library change, failed, and dropped during the tour. The steps build on each
// other, as the generation numbers go on counting.
TEST (FilterStudioController, onlyTheNewestLoadIsShownAndALibraryChangeMakesItStale)
{
    Studio s;
    s.controller.reloadStudio();
    EXPECT_TRUE (s.views.loading);
    s.controller.reloadStudio();
    ASSERT_EQ (s.loads.size(), 2u);
    // Generations count from 1, so the second request is number 2; true says that clips with the
    // same notes are to be grouped.
    EXPECT_EQ (s.loads[1], std::make_pair (2, true));

    s.controller.takeStudioData (1, snapshot(), {});
    EXPECT_FALSE (s.controller.isReady()) << "an older generation is dropped";
    EXPECT_EQ (s.views.resultsCalls, 0);

    s.controller.takeStudioData (2, snapshot(), {});
    EXPECT_TRUE (s.controller.isReady());
    EXPECT_FALSE (s.views.loading);
    EXPECT_EQ (s.controller.shownGeneration(), 2);
    EXPECT_EQ (s.views.heading, "2 patterns from 4 clips");

    // Asks for generation 3 and changes the library before the answer comes. That ends the loading
    // display at once, and the late answer must not bring the old data back.
    s.controller.reloadStudio();
    s.controller.markLibraryChanged();
    EXPECT_FALSE (s.controller.isReady());
    EXPECT_FALSE (s.views.loading);
    s.controller.takeStudioData (3, snapshot(), {});
    EXPECT_FALSE (s.controller.isReady()) << "the change cancelled generation 3";

    s.controller.reloadStudio();
    // A failed load has no data and a non-empty error text. The view shows a general message and
    // not the error itself.
    s.controller.takeStudioData (s.loads.back().first, {}, "disk I/O error");
    EXPECT_FALSE (s.controller.isReady());
    EXPECT_EQ (s.views.message, "The filter studio could not be read. Details are in the log.");

    s.controller.setTour (true);
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, snapshot(), {});
    EXPECT_FALSE (s.controller.isReady()) << "a load during the tour is dropped";
    EXPECT_FALSE (s.views.loading);
}

TEST (FilterStudioController, patternTilesShowTheGroupAndTheFirstIsChosenForTheDock)
{
    Studio s;
    s.load();
    ASSERT_EQ (s.views.tiles.size(), 2u);
    const auto& riff = s.views.tiles[0];
    // A pattern tile carries the id of its representative clip, here 3, the lowest id of the
    // group.
    EXPECT_EQ (riff.id, 3);
    EXPECT_EQ (riff.title, "Bass (unnamed)") << "the representative has no name";
    EXPECT_EQ (riff.prefix, "");
    EXPECT_EQ (riff.secondLine, "2 projects");
    EXPECT_EQ (riff.thirdLineStart, "1 bar");
    EXPECT_EQ (riff.thirdLinePart, "Low");
    EXPECT_EQ (riff.countText, "3x");
    EXPECT_EQ (riff.extra, "1 muted");
    EXPECT_EQ (riff.pictureMessage, "Note picture unavailable");
    // A pattern that lies in a single project shows the name of that project; one in several shows
    // their number, as on the first tile.
    EXPECT_EQ (s.views.tiles[1].secondLine, "Song 2");
    // A named clip has its track name as the prefix. The unnamed clip above already uses the track
    // name in its title, so its prefix is empty.
    EXPECT_EQ (s.views.tiles[1].prefix, "Bass");

    // The controller asks the view to choose the first tile. The test then plays the view's part
    // and reports the selection with onTileSelected, after which the dock is checked.
    ASSERT_EQ (s.views.chosen.size(), 1u);
    EXPECT_EQ (s.views.chosen[0], std::make_pair (std::int64_t (3), false));
    s.controller.onTileSelected (3, false);
    EXPECT_EQ (s.controller.selectedKey(), 3);
    EXPECT_EQ (s.views.dock.id, 3);
    EXPECT_EQ (s.views.dock.title, "Bass (unnamed)");
    // The separator is a middle dot, written as its two UTF-8 bytes. fromUTF8 is needed because a
    // juce::String made from a plain char literal expects ASCII.
    EXPECT_EQ (s.views.dock.where, juce::String::fromUTF8 ("2 projects  \xc2\xb7  1 muted"));
    EXPECT_EQ (s.views.dock.length, "1 bar");
    EXPECT_EQ (s.views.dock.key, "E minor");
    // Without a connection the playback facts stay unread: not playable, no status, no tempo.
    EXPECT_FALSE (s.views.dock.playable);
    EXPECT_EQ (s.views.dock.status, "");
    EXPECT_EQ (s.views.dock.tempo, "");

    // The length facet lists every bucket; the key facet the fitting key.
    ASSERT_EQ (s.views.lengthChoices.size(), 7u);
    // Both patterns are one bar long, so both fall into this bucket. The facet counts patterns,
    // not the four clips.
    EXPECT_EQ (s.views.lengthChoices[1].countText, "2");
    ASSERT_EQ (s.views.pitchChoices.size(), 4u);
    EXPECT_EQ (s.views.pitchChoices[3].tooltip,
               "The middle between the lowest and the highest note lies at F#4 or above.");
    ASSERT_EQ (s.views.facets.keys.size(), 1u);
    EXPECT_EQ (s.views.facets.keys[0].label, "E minor");
    // All clips run at 120, so the band that holds 120 lists one tempo however many clips share
    // it.
    EXPECT_EQ (s.views.facets.tempoBands[2].tempos.size(), 1u);
}

TEST (FilterStudioController, tileCountTextsFollowTheLanguageOfEachPass)
{
    // The count texts are made once per count and pass; a pass after a language change
    // must not show the last language's texts, nor one count's text on another tile.
    Studio s;
    s.load();
    // The test begins in English and each case differs from the language before it, so every pass
    // follows a real change. Polish has its own plural form for 2, which a text carried over from
    // another language would miss.
    const struct
    {
        const char* language;
        const char* twoProjects;
    } cases[] = {{"de", "2 Projekte"}, {"pl", "2 projekty"}, {"en", "2 projects"}};
    for (const auto& c : cases)
    {
        applyUiLanguage (c.language, "en");
        // Changing the language does not remake the tiles by itself here; this call runs the pass
        // that does.
        s.controller.applyStudioFilters();
        ASSERT_EQ (s.views.tiles.size(), 2u) << c.language;
        EXPECT_EQ (s.views.tiles[0].secondLine, juce::String::fromUTF8 (c.twoProjects)) << c.language;
        EXPECT_EQ (s.views.tiles[0].countText, "3x") << c.language;
        EXPECT_EQ (s.views.tiles[1].countText, "1x") << c.language;
    }
    // The interface language is shared by the whole process, so the tests that follow need it back
    // in English.
    applyUiLanguage ("en", "en");
}

TEST (FilterStudioController, tileTextsAreMadeForThePageShownAndForEachPageScrolledTo)
{
    // The reference sees every tile, so every tile gets its texts.
    Studio all, s;
    // The range is half open: {0, 2} covers tiles 0 and 1. The studio named all has no range set,
    // which counts as every tile being visible.
    s.views.visibleRange = {{0, 2}};
    for (auto* studio : {&all, &s})
    {
        studio->controller.reloadStudio();
        studio->controller.takeStudioData (studio->loads.back().first, fivePatterns(), {});
    }
    ASSERT_EQ (all.views.tiles.size(), 5u);
    EXPECT_EQ (all.views.tiles[0].title, "Echo");
    EXPECT_EQ (all.views.tiles[0].countText, "3x");
    EXPECT_EQ (all.views.tiles[1].countText, "2x");

    // Which tiles hold their texts after each step: those of every page shown since the pass.
    struct Step
    {
        const char* what;
        std::size_t first, last;
        bool newPass;
        std::vector<bool> withTexts;
    };
    // Texts add up within one pass: {0, 2} fills tiles 0 and 1, {3, 5} adds 3 and 4, {1, 3} adds
    // the missing 2. A new pass makes new tiles, so only its own page, 3 and 4, is filled.
    const Step steps[] = {{"the first page", 0, 2, false, {true, true, false, false, false}},
                          {"scrolled to the end", 3, 5, false, {true, true, false, true, true}},
                          {"scrolled back over the middle", 1, 3, false, {true, true, true, true, true}},
                          {"a new pass on the last page", 3, 5, true, {false, false, false, true, true}}};
    for (const auto& step : steps)
    {
        // Set before the calls below, because the controller reads the range while it handles
        // them.
        s.views.visibleRange = {{step.first, step.last}};
        if (step.newPass)
        {
            // By name: other tiles come to the last page, and none keeps the texts of the pass before.
            all.controller.onSortChanged (1);
            s.controller.onSortChanged (1);
        }
        else if (step.first != 0)
            s.controller.onVisibleTilesChanged();
        ASSERT_EQ (s.views.tiles.size(), 5u) << step.what;
        for (std::size_t i = 0; i < 5; ++i)
        {
            const auto& tile = s.views.tiles[i];
            const auto& full = all.views.tiles[i];
            // Ids are there for every tile, with or without texts. The remaining checks of this
            // round mean nothing if the tiles do not match, so a difference here ends the test.
            ASSERT_EQ (tile.id, full.id) << step.what << " " << i;
            if (!step.withTexts[i])
            {
                EXPECT_TRUE (tile.title.isEmpty() && tile.countText.isEmpty()) << step.what << " " << i;
                continue;
            }
            EXPECT_EQ (tile.title, full.title) << step.what << " " << i;
            EXPECT_EQ (tile.prefix, full.prefix) << step.what << " " << i;
            EXPECT_EQ (tile.secondLine, full.secondLine) << step.what << " " << i;
            EXPECT_EQ (tile.thirdLineStart, full.thirdLineStart) << step.what << " " << i;
            EXPECT_EQ (tile.countText, full.countText) << step.what << " " << i;
            EXPECT_EQ (tile.pictureMessage, full.pictureMessage) << step.what << " " << i;
        }
    }
    EXPECT_EQ (s.views.tiles[3].title, "Drums") << "by name the last page holds Drums and Echo";
    EXPECT_EQ (s.views.tiles[4].countText, "3x");

    // The tour's example tiles share ids with the snapshot's and keep their own texts.
    s.controller.setTour (true);
    // Leaves the snapshot in the controller but no longer current, as it is when the tour shows
    // its own tiles.
    s.controller.markLibraryChanged();
    StudioItem example;
    // Takes the id of a real tile on purpose: a lookup by id alone would find the snapshot's
    // pattern and overwrite the title "Example".
    example.id = s.views.tiles[0].id;
    example.title = "Example";
    s.views.setResults ({example}, "1 pattern", {});
    // With no range all tiles count as visible, so the example tile is among those the next call
    // could fill.
    s.views.visibleRange.reset();
    s.controller.onVisibleTilesChanged();
    ASSERT_EQ (s.views.tiles.size(), 1u);
    EXPECT_EQ (s.views.tiles[0].title, "Example");
}

TEST (FilterStudioController, everyPassGivesTheShownTilesTheirTextsThoughTheViewLaysOutBeforeTakingThem)
{
    // The view lays out and asks for the shown tiles' texts when its panels change, which
    // comes before it takes a pass's tiles; those arrive by id and need their texts too.
    Studio all, s;
    s.views.visibleRange = {{0, 2}};
    // Set before the first load so that this load, too, goes through the early request for texts.
    // At that moment the view still holds the tiles of the pass before.
    s.views.onLayout = [&s] { s.controller.onVisibleTilesChanged(); };
    for (auto* studio : {&all, &s})
    {
        studio->controller.reloadStudio();
        studio->controller.takeStudioData (studio->loads.back().first, fivePatterns(), {});
    }
    // The first entry does nothing and so checks the load itself. The others run a pass with the
    // same order, one by name and one back to the order by use, so that both unchanged and changed
    // tiles are covered.
    const std::function<void (FilterStudioController&)> passes[] = {
        [] (FilterStudioController&) {},
        [] (FilterStudioController& c) { c.applyStudioFilters(); },
        [] (FilterStudioController& c) { c.onSortChanged (1); },
        [] (FilterStudioController& c) { c.onSortChanged (0); }};
    for (std::size_t pass = 0; pass < std::size (passes); ++pass)
    {
        passes[pass] (all.controller);
        passes[pass] (s.controller);
        ASSERT_EQ (s.views.tiles.size(), all.views.tiles.size()) << pass;
        // Only tiles 0 and 1 are compared, the two inside the visible range of s.
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_FALSE (s.views.tiles[i].title.isEmpty()) << pass << " " << i;
            EXPECT_EQ (s.views.tiles[i].title, all.views.tiles[i].title) << pass << " " << i;
            EXPECT_EQ (s.views.tiles[i].countText, all.views.tiles[i].countText) << pass << " " << i;
        }
    }
}

TEST (FilterStudioController, fileTilesGetTheirTextsWhenShownAndTheDateSortsStillHaveEveryText)
{
    Studio all, s;
    s.views.visibleRange = {{0, 1}};
    s.views.onLayout = [&s] { s.controller.onVisibleTilesChanged(); };
    for (auto* studio : {&all, &s})
    {
        studio->load();
        // Field 3 of onFilterChanged is the mode: 0 shows patterns, 1 files, 2 both.
        studio->controller.onFilterChanged (3, 1);
    }
    ASSERT_EQ (s.views.tiles.size(), 2u);
    ASSERT_EQ (all.views.tiles.size(), 2u);
    // Compares tile i of the two studios. The one with every tile visible serves as the reference,
    // so no expected text is written out here.
    const auto same = [&] (std::size_t i, const char* what)
    {
        const auto& tile = s.views.tiles[i];
        const auto& full = all.views.tiles[i];
        EXPECT_EQ (tile.id, full.id) << what << " " << i;
        EXPECT_TRUE (tile.isFile) << what << " " << i;
        EXPECT_EQ (tile.title, full.title) << what << " " << i;
        EXPECT_EQ (tile.secondLine, full.secondLine) << what << " " << i;
        EXPECT_EQ (tile.countText, full.countText) << what << " " << i;
        EXPECT_EQ (tile.pictureMessage, full.pictureMessage) << what << " " << i;
    };
    same (0, "the tile shown");
    EXPECT_TRUE (s.views.tiles[1].title.isEmpty()) << "a file tile not shown waits for its texts";
    EXPECT_TRUE (s.views.tiles[1].isFile);
    s.views.visibleRange = {{1, 2}};
    s.controller.onVisibleTilesChanged();
    same (1, "scrolled to");

    // Sorted by date, the tiles order by their titles, so every tile has its texts at once.
    for (auto* studio : {&all, &s})
        studio->controller.onSortChanged (5);
    // Moved only after the pass, and without telling the controller. During the sort the range was
    // {1, 2}, so the texts of tile 0 checked below cannot come from its being visible.
    s.views.visibleRange = {{0, 1}};
    ASSERT_EQ (s.views.tiles.size(), 2u);
    same (0, "by date");
    same (1, "by date");
}

// Facet clicks carry a field and a position in the list the view shows; the controller turns the
// position into the value to filter by, and -1 clears the field. The field numbers are separate
// from those of onFilterChanged: 3 is the program here and the mode there.
TEST (FilterStudioController, facetClicksReadTheChoiceAndTheHiddenHintUndoesItsFilter)
{
    Studio s;
    s.load();
    ASSERT_EQ (s.views.facets.programs.size(), 2u);
    EXPECT_EQ (s.views.facets.programs[0].label, "Bitwig Studio");
    EXPECT_EQ (s.views.facets.programs[0].value, "dawproject");
    s.controller.onFacetChanged (3, 0);
    // The filter takes the label, not the value "dawproject". It goes by the program of the clip:
    // project 2 is a Bitwig Studio project, yet its clips 4 and 5 say "Live" and drop out, leaving
    // clip 8.
    EXPECT_EQ (s.controller.filters().program, std::optional<std::string> ("Bitwig Studio"));
    ASSERT_EQ (s.views.tiles.size(), 1u);
    EXPECT_EQ (s.views.tiles[0].id, 8);
    EXPECT_EQ (s.views.heading, "1 pattern from 1 clip");

    s.controller.onFacetChanged (3, -1);
    s.controller.onFacetChanged (1, 0);
    EXPECT_EQ (s.controller.filters().tempo, std::optional<double> (120.0));
    // All clips run at 120, which lies in band 2, so band 4 leaves no tile. Tempo and band exclude
    // each other, and the later click wins.
    s.controller.onFacetChanged (0, 4);
    EXPECT_FALSE (s.controller.filters().tempo.has_value()) << "a band clears the tempo";
    EXPECT_TRUE (s.views.tiles.empty());
    s.controller.onFacetChanged (0, -1);

    // A pitch bucket no group has, then a key no group fits: nothing lacks a fact, so no hint.
    s.controller.onFilterChanged (0, 6);
    EXPECT_TRUE (s.views.tiles.empty());
    EXPECT_EQ (s.controller.hiddenHintKind(), 0);
    s.controller.onFilterChanged (0, -1);
    EXPECT_EQ (s.views.tiles.size(), 2u);
}

TEST (FilterStudioController, keysShowInTheInterfaceLanguageAndTheKeyFacetFiltersByTheStoredName)
{
    // Sets the language back in a destructor because a failed ASSERT returns from the test at
    // once, and a plain call at the end would then be skipped.
    struct German
    {
        German() { applyUiLanguage ("de", "en"); }
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    Studio s;
    s.load();
    s.controller.onTileSelected (3, false);
    EXPECT_EQ (s.views.dock.key, "e-Moll");
    ASSERT_EQ (s.views.facets.keys.size(), 1u);
    EXPECT_EQ (s.views.facets.keys[0].label, "e-Moll");

    s.controller.onFacetChanged (2, 0);
    // The position clicked belongs to "e-Moll", but the filter holds the stored name. A filter
    // kept in the display language would match nothing after a change of language.
    EXPECT_EQ (s.controller.filters().key, std::optional<std::string> ("E minor"));
    EXPECT_EQ (s.views.tiles.size(), 2u) << "every clip fits E minor";
    ASSERT_EQ (s.views.facets.keys.size(), 1u);
    EXPECT_TRUE (s.views.facets.keys[0].selected);
}

// Covers both directions of the settings: restoreState passes stored values to the view without
// writing, and later changes are written once each. The filter text is compared with the last one
// stored, so a pass that changes nothing writes nothing.
TEST (FilterStudioController, settingsAreWrittenOnChangeOnlyAndNeverWhileRestoring)
{
    Studio s;
    RestoredUiState state;
    state.studioFilters = R"({"mode":1,"program":"Live"})";
    state.studioSort = "3";
    state.studioGrouped = false;
    state.studioFilterWidth = 300;
    state.studioDockWidth = 280;
    state.studioSections = "{}";
    s.controller.restoreState (state);
    EXPECT_TRUE (s.library.writes.empty());
    EXPECT_EQ (s.controller.mode(), 1);
    EXPECT_EQ (s.views.mode, 1);
    EXPECT_EQ (s.controller.sortOrder(), 3);
    EXPECT_EQ (s.views.sortIndex, 3);
    EXPECT_FALSE (s.views.groupSameNotes);
    EXPECT_EQ (s.views.panelWidth, 300);
    EXPECT_EQ (s.views.dockWidth, 280);

    s.controller.applyStudioFilters();
    EXPECT_EQ (s.library.writesOf ("filter_studio_filters"), 0) << "the restored text is the last stored";

    // Mode 2 offers no length sorts: the order falls back to 0 and is stored.
    s.controller.onFilterChanged (3, 2);
    EXPECT_EQ (s.controller.sortOrder(), 0);
    EXPECT_EQ (s.library.values["filter_studio_sort"], "0");
    EXPECT_EQ (s.library.writesOf ("filter_studio_filters"), 1);
    s.controller.applyStudioFilters();
    EXPECT_EQ (s.library.writesOf ("filter_studio_filters"), 1) << "an unchanged text is not written again";

    struct SortCase
    {
        int mode, viewIndex, order;
    };
    // The position in the sort list and the stored order differ by mode. Mode 0 leaves out order
    // 4, so position 3 is order 3 but position 4 is order 5. Mode 2 leaves out 2, 3 and 4 as well,
    // so position 2 is already order 5.
    for (const auto& c : {SortCase{2, 2, 5}, SortCase{2, 3, 6}, SortCase{2, 1, 1}, SortCase{0, 4, 5}, SortCase{0, 5, 6},
                          SortCase{0, 3, 3}})
    {
        // The mode has to come first, since onSortChanged reads the position by the mode in force.
        s.controller.onFilterChanged (3, c.mode);
        s.controller.onSortChanged (c.viewIndex);
        EXPECT_EQ (s.controller.sortOrder(), c.order) << c.mode << " " << c.viewIndex;
        EXPECT_EQ (s.library.values["filter_studio_sort"], juce::String (c.order));
        // viewSortIndex is the way back from order to position, and must undo the mapping exactly
        // or the list would mark another entry than the one in use.
        EXPECT_EQ (viewSortIndex (c.order, c.mode), c.viewIndex);
    }

    s.controller.onGroupSameNotesChanged (true);
    s.controller.onPanelWidthChanged (420);
    s.controller.onFiltersShownChanged (false);
    // onSectionsChanged carries no text; the controller fetches it from the view, so it must be in
    // place before the call.
    s.views.panelText = R"({"expanded":[]})";
    s.controller.onSectionsChanged();
    EXPECT_EQ (s.library.values["filter_studio_grouped"], "1");
    EXPECT_EQ (s.library.values["filter_studio_filter_width"], "420");
    EXPECT_EQ (s.library.values["filter_studio_filter_open"], "0");
    EXPECT_EQ (s.library.values["filter_studio_sections"], R"({"expanded":[]})");

    // The count is taken before the library closes and compared afterwards, because the cases
    // above have already written the filters several times.
    const auto stored = s.library.writesOf ("filter_studio_filters");
    s.library.open = false;
    s.controller.onFacetChanged (4, 0);
    EXPECT_EQ (s.library.writesOf ("filter_studio_filters"), stored) << "no library, no stored filters";
}

TEST (FilterStudioController, fileAndBothModesAndFileTileLookupsStayInTheSnapshot)
{
    Studio s;
    s.load();
    s.controller.onFilterChanged (3, 1);
    ASSERT_EQ (s.views.tiles.size(), 2u);
    // The clips are 2 for kick and 1 for pad, 3 in all; the other 3 are the instruments that use
    // pad.
    EXPECT_EQ (s.views.heading, "2 files used by 3 clips, plus 3 in instruments");
    const auto& pad = s.views.tiles[0];
    EXPECT_EQ (pad.id, -2) << "most used first";
    EXPECT_TRUE (pad.isFile);
    EXPECT_EQ (pad.countText, "4x");
    EXPECT_EQ (pad.secondLine, "1 project");
    EXPECT_EQ (pad.plainFile, "true");
    EXPECT_EQ (pad.pictureMessage, "the waveform is still being computed");
    EXPECT_EQ (s.views.facets.keyCoverage, "known for 0 files");
    // File mode offers no length buckets, so the list is emptied and not left as pattern mode
    // filled it.
    EXPECT_TRUE (s.views.lengthChoices.empty());

    s.controller.onTileSelected (-2, false);
    EXPECT_EQ (s.views.dock.id, -2);
    EXPECT_TRUE (s.views.dock.isFile);
    EXPECT_EQ (s.views.dock.title, "pad.wav");

    // Ids that name no row of the snapshot change nothing.
    for (const std::int64_t id : {std::int64_t (-3), std::int64_t (-1000000), std::numeric_limits<std::int64_t>::min()})
    {
        EXPECT_EQ (s.controller.fileRowOf (id), nullptr) << id;
        s.controller.onTileSelected (id, true);
        EXPECT_EQ (s.views.dock.id, -2) << id;
    }
    EXPECT_NE (s.controller.fileRowOf (-1), nullptr);

    s.controller.onFilterChanged (3, 2);
    EXPECT_EQ (s.views.heading, "2 patterns and 2 files");
    // Both kinds are sorted together by use: pad 4, the pattern of clip 3 with 3, kick 2, the
    // pattern of clip 8 with 1.
    ASSERT_EQ (s.views.tiles.size(), 4u);
    EXPECT_EQ (s.views.tiles[0].id, -2) << "four uses";
    EXPECT_EQ (s.views.tiles[1].id, 3) << "three clips, before the file of two uses";
    EXPECT_EQ (s.views.facets.keyCoverage, "known for 4 clips and 0 files");

    s.controller.onSaveAsFiles ({-2, 3});
    // Patterns and files go out in one list, in the order given, and the sign of the id still
    // tells them apart.
    EXPECT_EQ (s.shell.saved, juce::StringArray ({"studio:-2", "studio:3"}));

    s.controller.markLibraryChanged();
    EXPECT_EQ (s.controller.fileRowOf (-1), nullptr) << "no lookups while not ready";
}

TEST (FilterStudioController, thePluginFilterScopesTheProjectsAndCountsItsUse)
{
    Studio s;
    auto data = snapshot();
    StudioDeviceRow synth;
    synth.projectId = 2;
    synth.device.name = "Diva";
    synth.device.format = "vst3";
    synth.device.role = "instrument";
    synth.device.vendor = "u-he";
    StudioDeviceRow reverb;
    reverb.projectId = 1;
    reverb.device.name = "Valhalla Room";
    reverb.device.format = "vst3";
    reverb.device.role = "audioFX";
    // The devices go in before takeStudioData, which makes the plugin list from them.
    data->devices = {synth, reverb};
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, data, {});

    ASSERT_EQ (s.views.plugins.size(), 2u);
    EXPECT_EQ (s.views.plugins[0].countText, "1");

    // A plugin is named by its format, its name in lower case and its vendor, closed by a bar. The
    // reverb below has no vendor, so that part of its key is empty. The second argument is the
    // role, 0 for any and 1 for instrument; the third asks for missing plugins only.
    s.controller.onPluginFilterChanged ("vst3:diva:u-he|", 0, false);
    EXPECT_EQ (s.shell.usage.size(), 1u);
    EXPECT_TRUE (s.controller.filters().projectScopeActive);
    // The plugin filter works through projects: it puts the ids of those that use the plugin into
    // projectScope, and a pattern passes if at least one of its clips lies in one of them.
    EXPECT_EQ (s.controller.filters().projectScope, (std::set<std::int64_t>{2}));
    // The pattern of three clips lies partly in project 2 too.
    EXPECT_EQ (s.views.tiles.size(), 2u);
    s.controller.onPluginFilterChanged ("vst3:diva:u-he|", 0, false);
    EXPECT_EQ (s.shell.usage.size(), 1u) << "counted only when it changes";

    s.controller.onPluginFilterChanged ("vst3:valhalla room:|", 1, false);
    // An empty scope that is active passes nothing, unlike a scope that is not active, which
    // passes everything. The flag and the set must therefore be read together.
    EXPECT_TRUE (s.controller.filters().projectScope.empty()) << "not used as an instrument";
    EXPECT_TRUE (s.views.tiles.empty());

    s.controller.onFiltersReset();
    EXPECT_FALSE (s.controller.filters().projectScopeActive);
    EXPECT_EQ (s.views.tiles.size(), 2u);
}

TEST (FilterStudioController, aPluginCountsTheProjectsOfTheShownPatternsWhereverTheirIdsLie)
{
    // Projects a (120 BPM) and b (90 BPM) hold a pattern each, c none; the plugin is in all three.
    const struct
    {
        const char* what;
        // 9000000000 does not fit into 32 bits, and ids this far apart rule out a table with a
        // place for each id up to the highest.
        std::int64_t a, b, c;
    } cases[] = {{"ids side by side", 1, 2, 3}, {"ids far apart", 7, 3000000, 9000000000LL}};
    for (const auto& c : cases)
    {
        Studio s;
        auto data = std::make_shared<StudioData>();
        data->clips = {clip (1, c.a, "f1", "Riff"), clip (2, c.b, "f2", "Lead")};
        // Puts the two patterns into different tempo bands, so that a band can leave one of the
        // projects without a shown pattern.
        data->clips[1].tempo = "90";
        for (const auto project : {c.a, c.b, c.c})
        {
            ProjectCalcList list{project, {}};
            for (const char* name : {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c", "tonart-passt",
                                     "notenzahl", "clip-typ"})
                list.calcs.push_back (currentCalc (name));
            data->projectCalcs.push_back (std::move (list));
            ProjectInfoRow info;
            info.id = project;
            info.displayName = "Song " + juce::String (project);
            info.applicationName = "Live";
            info.sourceFormat = "ableton";
            data->projects.push_back (info);
            StudioDeviceRow synth;
            synth.projectId = project;
            synth.device.name = "Diva";
            synth.device.format = "vst3";
            synth.device.role = "instrument";
            synth.device.vendor = "u-he";
            data->devices.push_back (synth);
        }
        for (const auto& row : data->clips)
            data->items.push_back ({row.id, row.projectId, row.projectId});
        data->derive (true);
        s.controller.reloadStudio();
        s.controller.takeStudioData (s.loads.back().first, data, {});
        ASSERT_EQ (s.views.plugins.size(), 1u) << c.what;
        EXPECT_EQ (s.views.plugins[0].countText, "2") << c.what << ": c shows no pattern";
        // Band 2 holds 120 and not 90: the pattern of b disappears, and the plugin's count must
        // drop from 2 to 1 with it.
        s.controller.onFacetChanged (0, 2);
        ASSERT_EQ (s.views.tiles.size(), 1u) << c.what;
        EXPECT_EQ (s.views.plugins[0].countText, "1") << c.what << ": only a is in the band";
    }
}

TEST (FilterStudioController, theSimilarListNamesEachOtherPatternOnceAndTheGridShowsOnlyIt)
{
    Studio s;
    auto data = snapshot();
    // All four clips get the same melody and rhythm, so a match is 100 percent and the result does
    // not depend on how the two are weighed.
    const std::vector<std::int8_t> tune{2, 2, 1, -5, 3, 2};
    const std::vector<float> beat{1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f};
    for (const std::int64_t id : {3, 4, 5, 8})
    {
        SarnikStudioQueries::SimilarityRow row;
        row.clipId = id;
        row.features.melody = tune;
        row.features.rhythm = beat;
        row.known = true;
        data->similarities.push_back (row);
    }
    // derive ran inside snapshot(), before these rows existed, so the index from clip id to row is
    // built here by hand.
    data->similarityIndex.clear();
    for (std::size_t i = 0; i < data->similarities.size(); ++i)
        data->similarityIndex[data->similarities[i].clipId] = i;
    // A separate, constant copy for the search on the other thread. It is made after the last row
    // went in, as rows added later would not be in it.
    data->sharedSimilarities = std::make_shared<const StudioData::SimilarityRows> (data->similarities);
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, data, {});

    s.controller.onTileSelected (3, false);
    EXPECT_TRUE (s.views.similarBusy);
    EXPECT_TRUE (s.controller.awaitingResults());
    // The probe answers on its own thread; wait for it a bounded number of times.
    bool taken = false;
    // showSimilarClips returns false until the answer is there. With at least a millisecond
    // between tries, the loop allows some five seconds, and then the test fails instead of
    // hanging.
    for (int i = 0; i < 5000 && !taken; ++i)
    {
        taken = s.controller.showSimilarClips();
        if (!taken)
            juce::Thread::sleep (1);
    }
    ASSERT_TRUE (taken);
    EXPECT_FALSE (s.views.similarBusy);
    ASSERT_EQ (s.views.similar.size(), 1u) << "clips 4 and 5 are the source's own pattern";
    EXPECT_EQ (s.views.similar[0].id, 8);
    EXPECT_EQ (s.views.similar[0].percent, 100);
    EXPECT_EQ (s.views.similar[0].title, "Lead");
    EXPECT_EQ (s.views.similar[0].detail, "Song 2");
    EXPECT_EQ (s.views.similar[0].daw, "dawproject");

    s.controller.onGridToggled();
    EXPECT_TRUE (s.controller.similarGridOn());
    EXPECT_EQ (s.views.similarName, "Bass (unnamed)");
    EXPECT_EQ (s.views.gridSource, 3);
    // The source counts as shown: clip 3 and the one similar pattern make 2.
    EXPECT_EQ (s.views.heading, "Similar to Bass (unnamed): 2 shown");
    ASSERT_EQ (s.views.tiles.size(), 2u);
    EXPECT_EQ (s.views.tiles[0].id, 3) << "the source first";
    EXPECT_EQ (s.views.tiles[0].accentText, "Source");
    EXPECT_TRUE (s.views.tiles[0].badge);
    EXPECT_EQ (s.views.tiles[1].accentText, "100%");
    EXPECT_EQ (s.library.writesOf ("filter_studio_sort"), 0) << "the similarity order is never stored";

    // A second toggle has to undo all of the grid: the order, the name of the source and the
    // heading, not just the flag.
    s.controller.onGridToggled();
    EXPECT_FALSE (s.controller.similarGridOn());
    EXPECT_EQ (s.controller.sortOrder(), 0);
    EXPECT_EQ (s.views.similarName, "");
    EXPECT_EQ (s.views.tiles.size(), 2u);
    EXPECT_EQ (s.views.heading, "2 patterns from 4 clips");

    // A clip without features says so instead of searching.
    s.controller.onTileSelected (8, false);
    s.controller.showSimilarClips();
    s.views.similar.clear();
    // This snapshot has no similarity rows, so the selection is answered with a message at once
    // and no search is started.
    auto plain = snapshot();
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, plain, {});
    s.controller.onTileSelected (8, false);
    EXPECT_FALSE (s.views.similarBusy);
    EXPECT_EQ (s.views.similarMessage, "Similarities could not be calculated for this clip");
}

TEST (FilterStudioController, fileTilesGetTheirWaveformsFromTheProbeAndAMissingFileSaysSo)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto wav = folder.getFile().getChildFile ("tone.wav");
    {
        // The block ends the life of the writer before anything reads the file. The writer owns
        // the stream and completes the WAV header when it is destroyed, so the probe would
        // otherwise find an unfinished file.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 44100, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 44100);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin (i * 0.06f));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    Studio s;
    // Given before the load, and inside the test's own folder, so the cache holds nothing from
    // elsewhere.
    s.controller.setWaveCacheFolder (folder.getFile().getChildFile ("wavecache"));
    auto data = snapshot();
    // Row 0 becomes tile -1 and points to the file just written; row 1 becomes tile -2 and points
    // to a file that was not made.
    data->samples[0].path = wav.getFullPathName().toStdString();
    data->samples[1].path = folder.getFile().getChildFile ("gone.wav").getFullPathName().toStdString();
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, data, {});
    s.controller.onFilterChanged (3, 1);
    EXPECT_TRUE (s.controller.awaitingResults());

    // The probe decodes on its own thread; collect a bounded number of times.
    for (int i = 0; i < 10000 && (s.views.tile (-1)->pictureMessage.startsWith ("the waveform") || s.controller.awaitingResults()); ++i)
    {
        juce::Thread::sleep (1);
        // Finished waveforms reach the tiles through this call, made on the test's thread; waiting
        // alone would change nothing in the view.
        s.controller.collectStudioWaveforms();
    }
    EXPECT_FALSE (s.controller.awaitingResults());
    EXPECT_FALSE (s.views.tile (-1)->peaks.empty());
    EXPECT_EQ (s.views.tile (-1)->pictureMessage, "");
    EXPECT_TRUE (s.views.tile (-2)->peaks.empty());
    // The missing file counts as answered too. If it kept the waiting text, awaitingResults might
    // be done while the tile still promised a picture.
    EXPECT_NE (s.views.tile (-2)->pictureMessage, "the waveform is still being computed");

    // A rebuild of the tiles takes the cached waveforms at once.
    s.controller.onSortChanged (1);
    // No waiting and no collecting comes between the sort and this check, so the peaks can only
    // come from what is already in memory or in the cache.
    EXPECT_FALSE (s.views.tile (-1)->peaks.empty());
}

namespace sarnik
{
namespace
{
// An empty id leaves a plugin to be recognised by its name, a filled one by the id. No vendor is
// set, so keys made from the name end in ":|".
StudioDeviceRow pluginUse (std::int64_t project, const char* format, const char* id, const char* name,
                           const char* role)
{
    StudioDeviceRow row;
    row.projectId = project;
    row.device.format = format;
    row.device.pluginId = id;
    row.device.name = name;
    row.device.role = role;
    return row;
}

/** Diva by id in project 1, by name in project 2; they are one plugin only once the installed
    Diva of that id and name joins them. */
std::shared_ptr<StudioData> divaSnapshot (bool secondSimpler)
{
    auto data = snapshot();
    // The Diva of project 1 is stored as "Diva2", so its name alone does not lead to the Diva of
    // project 2. The effect in project 3 checks that a choice of instruments leaves that project
    // out.
    data->devices = {pluginUse (1, "vst3", "vst3:D1", "Diva2", "instrument"),
                     pluginUse (2, "vst2", "", "Diva", "instrument"),
                     pluginUse (2, "builtin", "", "Simpler", "instrument"),
                     pluginUse (3, "vst3", "", "Room", "audioFX")};
    if (secondSimpler)
        data->devices.push_back (pluginUse (1, "builtin", "", "Simpler", "instrument"));
    return data;
}

// Links the two Divas of divaSnapshot: its id matches the use in project 1, its nameKey the name
// used in project 2. The nameKey is the file name in lower case without its extension.
InstalledPluginList installedDiva()
{
    InstalledPluginList list;
    list.scanned = true;
    InstalledPlugin diva;
    diva.format = "vst3";
    diva.pluginId = "vst3:D1";
    diva.name = "Diva.vst3";
    diva.nameKey = "diva";
    diva.path = "/plugins/Diva.vst3";
    list.entries.push_back (diva);
    return list;
}
} // namespace

TEST (FilterStudioController, thePluginChoiceFollowsARescanThatJoinsPluginsAndIsClearedWhenItsPluginGoes)
{
    Studio s;
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, divaSnapshot (true), {});
    ASSERT_EQ (s.controller.pluginFilterEntries().count ("vst2:diva:|"), 1u);
    // The two Simplers stay separate entries with the same name, and the second is told apart by
    // "#2".
    ASSERT_EQ (s.controller.pluginFilterEntries().count ("builtin:simpler:|#2"), 1u);

    // Role "instrument" with no plugin chosen: every project with any instrument.
    s.controller.onPluginFilterChanged ({}, 1, false);
    EXPECT_TRUE (s.controller.filters().projectScopeActive);
    EXPECT_EQ (s.controller.filters().projectScope, (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ (s.views.pluginRole, 1);
    s.controller.onPluginFilterChanged ({}, 0, false);
    EXPECT_FALSE (s.controller.filters().projectScopeActive) << "nothing chosen: the filter passes everything";

    s.controller.onPluginFilterChanged ("vst2:diva:|", 0, false);
    EXPECT_EQ (s.controller.filters().projectScope, (std::set<std::int64_t>{2}));

    // A check of installed plugins while the data in hand is stale keeps the choice unmended.
    const auto installed = installedDiva();
    s.shell.installed = &installed;
    s.controller.markLibraryChanged();
    // Rebuilds the plugin entries from the snapshot still in hand, although it is stale. The two
    // Divas are now one entry under a joined key, so the chosen key finds nothing and its scope is
    // active but empty.
    s.controller.rebuildStudioPluginFilter();
    EXPECT_EQ (s.controller.pluginFilterEntries().count ("vst2:diva:|"), 0u) << "joined with the id's Diva";
    EXPECT_EQ (s.controller.filters().plugin, std::optional<std::string> ("vst2:diva:|"));
    EXPECT_TRUE (s.controller.filters().projectScopeActive);
    EXPECT_TRUE (s.controller.filters().projectScope.empty());

    // Current data mends the choice to the joined plugin.
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, divaSnapshot (true), {});
    // The joined key contains the old one as a part, which lets the choice move over to it. Its
    // scope grows from project 2 to both projects.
    EXPECT_EQ (s.controller.filters().plugin, std::optional<std::string> ("vst2:diva:|vst3:D1|"));
    EXPECT_EQ (s.views.pluginSelection, "vst2:diva:|vst3:D1|");
    EXPECT_EQ (s.controller.filters().projectScope, (std::set<std::int64_t>{1, 2}));

    // A numbered plugin that is gone is not followed to its namesake.
    s.controller.onPluginFilterChanged ("builtin:simpler:|#2", 0, false);
    EXPECT_EQ (s.controller.filters().projectScope, (std::set<std::int64_t>{1}));
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, divaSnapshot (false), {});
    // "builtin:simpler:|" still exists in project 2, but a number says nothing about which Simpler
    // was meant. The choice is dropped and the scope switched off, so all projects pass again.
    EXPECT_FALSE (s.controller.filters().plugin.has_value());
    EXPECT_EQ (s.views.pluginSelection, "");
    EXPECT_FALSE (s.controller.filters().projectScopeActive);
}

TEST (FilterStudioController, missingOnlyPassesProjectsWhereTheChosenPluginIsMissingInEveryFormat)
{
    Studio s;
    auto data = snapshot();
    // The same plugin in two formats, one per project, while just the VST3 file is installed. Both
    // uses share one entry with both formats in its key.
    data->devices = {pluginUse (1, "vst3", "", "Diva", "instrument"), pluginUse (2, "vst2", "", "Diva", "instrument")};
    InstalledPluginList installed;
    installed.scanned = true;
    InstalledPlugin vst3;
    vst3.format = "vst3";
    vst3.name = "Diva.vst3";
    vst3.nameKey = "diva";
    vst3.path = "/plugins/Diva.vst3";
    installed.entries.push_back (vst3);
    s.shell.installed = &installed;
    s.controller.reloadStudio();
    s.controller.takeStudioData (s.loads.back().first, data, {});

    const std::string diva = "vst2:diva:|vst3:diva:|";
    ASSERT_EQ (s.controller.pluginFilterEntries().count (diva), 1u);
    s.controller.onPluginFilterChanged (juce::String (diva), 0, true);
    EXPECT_TRUE (s.controller.filters().projectScopeActive);
    EXPECT_TRUE (s.controller.filters().projectScope.empty()) << "the VST2 use has the VST3 file";
    // Before any check every state is unknown: missing-only passes nothing either.
    s.shell.installed = nullptr;
    // Works out the scope again from the choice in hand, without a new load.
    s.controller.rebuildStudioPluginFilter();
    EXPECT_TRUE (s.controller.filters().projectScope.empty());
}
} // namespace sarnik

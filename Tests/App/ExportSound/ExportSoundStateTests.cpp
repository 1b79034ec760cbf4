// The export sound state over a real library: the picker's reads on job
// threads and which of their results count, the instrument choice and its
// hand-back to the panel, a track's saved state as the export's preset, the
// card's sound line and the "use in new project" request.

#include "App/ExportSound/ExportSoundState.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Both library projects play Synth but just Song A plays Pad, so the number of rows tells whose
// read arrived: two for Synth, one for Pad.
const std::string synthId = "vst3:0123456789ABCDEF0123456789ABCDEF";
const std::string padId = "vst3:FEDCBA9876543210FEDCBA9876543210";

// Keeps what the state tells it in plain fields, and lets a test act as the user by calling the
// handlers the state has set on it.
struct RecordingPicker : ExportSoundPicker
{
    void previewStatus (std::int64_t, const juce::String&, bool) override {}
    void previewProgress (std::int64_t, double) override {}

    void setProjectRows (std::vector<SoundProjectRow> r) override
    {
        rows = std::move (r);
        ++rowSets;
    }
    int projectRowCount() const override { return (int) rows.size(); }
    // The index is not checked; a caller has to stay below projectRowCount().
    std::int64_t projectRowId (int index) const override { return rows[(size_t) index].projectId; }
    void setTrackPresets (std::int64_t projectId, const std::vector<TrackPreview>& p) override
    {
        // The project ids pile up while the previews are replaced, so a test can see both how many
        // reads arrived and what the last one brought.
        presetsFor.push_back (projectId);
        previews = p;
    }
    void setLoadingProjects (bool on) override { loading = on; }
    void setStatusText (const juce::String& text) override
    {
        status = text;
        // A status text ends the loading display too, even when the text is empty.
        loading = false;
    }
    void setInstrumentName (const juce::String& name) override { instrumentName = name; }
    void setSelection (const juce::String& id, const juce::String& name, const juce::String&) override
    {
        selectedId = id;
        selectedName = name;
    }
    void setInstrumentList (std::vector<ExportInstrumentItem> list, std::function<bool (int)> c) override
    {
        items = std::move (list);
        choose = std::move (c);
    }
    bool hasSameInstruments (const std::vector<ExportInstrumentItem>& other) const override
    {
        // Lists count as the same when their lengths match; names and ids are not compared.
        return other.size() == items.size();
    }
    void setUsageCounts (const std::vector<std::int32_t>& c) override { counts = c; }
    void setChoiceMissing (bool m) override { missing = m; }
    void setProjectListShown (bool shown) override
    {
        listShown = shown;
        // Hiding the list empties it, so rows found after a hide must come from a result that
        // arrived later.
        if (!shown)
            rows.clear();
    }
    void setContext (std::optional<std::int64_t> p, std::optional<std::int64_t> t) override
    {
        contextProject = p;
        contextTrack = t;
    }
    void setReadingSettings (bool on) override { reading = on; }
    void saveWindowState() override
    {
        // Hands over fixed texts, which the last test expects back when the panel goes away.
        if (onSaveState)
            onSaveState ("10 20 900 600", "300,400");
    }
    void present() override { visible = true; }
    void hidePicker() override { visible = false; }
    bool isPickerVisible() const override { return visible; }

    std::vector<SoundProjectRow> rows;
    int rowSets = 0;
    std::vector<std::int64_t> presetsFor;
    std::vector<TrackPreview> previews;
    bool loading = false;
    juce::String status, instrumentName, selectedId, selectedName;
    std::vector<ExportInstrumentItem> items;
    // The state's own answer to a pick in the list, kept so that a test can call it with an index,
    // or with -1 for no instrument.
    std::function<bool (int)> choose;
    std::vector<std::int32_t> counts;
    bool missing = false;
    bool listShown = false;
    std::optional<std::int64_t> contextProject, contextTrack;
    bool reading = false;
    bool visible = false;
};

struct FakePanel : ExportSoundPanel
{
    // Called from this destructor's body, where the overrides and fields of this class are still
    // alive for the handler to use. The state's handler saves the picker's window and lets the
    // picker go.
    ~FakePanel() override
    {
        if (onDestroyed)
            onDestroyed();
    }
    int exportTarget() const override { return target; }
    bool isPanelVisible() const override { return true; }
    const std::vector<ExportInstrumentItem>& instrumentRows() const override { return items; }
    void showInstruments (std::vector<ExportInstrumentItem> rows) override { items = std::move (rows); }
    void setInstrumentUses (const std::vector<int>&) override {}
    void setReaderVendors (const juce::StringArray&) override {}
    void setCurrentInstrument (const juce::String& pluginId, const juce::String& name, const juce::String& vendor,
                               bool notFound) override
    {
        // Filled by position: id, name, vendor, then whether the choice is missing.
        current = { pluginId, name, vendor, notFound };
    }
    void setInstrumentFlags (bool, bool) override {}
    ExportInstrumentSelection currentInstrument() const override { return current; }
    void setSoundText (const juce::String& text) override { soundText = text; }
    void setSoundShown (bool shown) override { soundShown = shown; }

    int target = 5;
    std::vector<ExportInstrumentItem> items;
    ExportInstrumentSelection current;
    juce::String soundText;
    bool soundShown = false;
};

// Makes an item that can be picked and has no file; tests that need a file or an unusable item
// change the result.
ExportInstrumentItem instrumentItem (const std::string& id, const juce::String& name, const juce::String& format = "vst3")
{
    ExportInstrumentItem result;
    result.name = name;
    result.vendor = "Maker";
    result.pluginId = juce::String (id);
    result.format = format;
    result.usable = true;
    return result;
}

ProjectDevice instrumentOn (const std::string& trackId, const std::string& pluginId, const std::string& name)
{
    ProjectDevice device;
    device.track = trackId;
    device.slot = 0;
    device.format = "vst3";
    device.role = "instrument";
    device.name = name;
    device.pluginId = pluginId;
    device.vendor = "Maker";
    return device;
}

/** A library of two projects: "Song A" plays Synth on t1 and Pad on t2, "Song B" Synth on
    t1; the export's own project has two note tracks without an instrument. */
struct SoundRig
{
    SoundRig()
    {
        auto a = smallProject ("/music/a.dawproject", "sum-a");
        a.title = "Song A";
        a.devices = { instrumentOn ("t1", synthId, "Synth"), instrumentOn ("t2", padId, "Pad") };
        library.store (a);
        auto b = smallProject ("/music/b.dawproject", "sum-b");
        b.title = "Song B";
        for (auto& content : b.clips[0].contents)
            for (auto& n : content.notes)
                n.vel = "0.8";
        b.devices = { instrumentOn ("t1", synthId, "Synth") };
        library.store (b);
        // Stored without devices, so this project adds no row to the Synth reads, while its two
        // note tracks are what the track count finds.
        library.store (smallProject ("/music/export.dawproject", "sum-x"));
        projectA = library.integer ("SELECT id FROM projects WHERE path='/music/a.dawproject'");
        projectB = library.integer ("SELECT id FROM projects WHERE path='/music/b.dawproject'");
        exported = library.integer ("SELECT id FROM projects WHERE path='/music/export.dawproject'");

        panel = std::make_unique<FakePanel>();
        // Tests refer to these by index: 0 is the stock ReaSynth, 1 is Synth, 2 is Pad.
        panel->items = { instrumentItem ("stock:reaper:reasynth", "ReaSynth", "stock"), instrumentItem (synthId, "Synth"),
                         instrumentItem (padId, "Pad") };
        panel->current = { juce::String (synthId), "Synth", "Maker" };
        // Plays the panel's side of the hand-back: it notes the index asked for and answers
        // whether the choice was accepted.
        panel->onQuietPick = [this] (int index)
        {
            quietChoices.push_back (index);
            return acceptChoice;
        };
        ExportSoundSetup setup;
        setup.databaseFile = library.temp.file ("library.db");
        setup.installedListKnown = true;
        setup.onChanged = [this] { ++changes; };
        setup.makePicker = [this]
        {
            auto made = std::make_unique<RecordingPicker>();
            // A borrowed pointer, as the picker itself goes to the state. It must not be used once
            // the state has dropped its picker.
            picker = made.get();
            return made;
        };
        // The state has to be opened before the next two calls, which reach it through the panel.
        openExportSoundState (*panel, std::move (setup));
        setExportSoundProjects (*panel, { exported });
        state = exportSoundStateOf (*panel);
    }

    ~SoundRig()
    {
        // Jobs have to end while the library's folder still exists. After that the test's share of
        // the state goes, then the panel with its closing handler; the drain runs what this has
        // posted, and the earlier dispatcher returns last.
        settle();
        state.reset();
        panel.reset();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Runs the posted messages until every job has ended and been let go. */
    void settle()
    {
        EXPECT_TRUE (dispatcher->drainUntil ([this]
                                             {
                                                 // The last test lets go of the state itself, so the
                                                 // destructor's call can find nothing to wait for.
                                                 if (state == nullptr)
                                                     return true;
                                                 pruneSoundJobs (*state);
                                                 // Both parts are needed. A job can be gone while its
                                                 // result still waits as a message, and a test that
                                                 // looked then would see the old values. Pruning
                                                 // happens inside the condition because a finished
                                                 // job stays in the list until it is pruned.
                                                 return state->jobs.empty() && dispatcher->pending() == 0;
                                             }));
    }

    void instrument (const std::string& id, const std::string& name)
    {
        // Sets the choice directly, past the picker and the panel. Starting from an empty value
        // keeps a preset or other field of the previous choice from leaking in.
        state->instrument = {};
        state->instrument.format = "vst3";
        state->instrument.pluginId = id;
        state->instrument.name = name;
        state->instrument.vendor = "Maker";
    }

    // Declared ahead of the library and the state so that the queue is installed before the
    // constructor opens anything that might post to it.
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    std::int64_t projectA = 0, projectB = 0, exported = 0;
    std::unique_ptr<FakePanel> panel;
    RecordingPicker* picker = nullptr;
    std::shared_ptr<ExportSoundState> state;
    std::vector<int> quietChoices;
    bool acceptChoice = true;
    int changes = 0;
};
} // namespace

TEST (ExportSoundJobs, theProjectsReadFillsTheRowsAndCountsTheExportsNoteTracks)
{
    SoundRig rig;
    ASSERT_NE (rig.picker, nullptr);
    // The name carries a file ending on purpose: the picker is expected to show "Synth" without
    // it.
    rig.instrument (synthId, "Synth.VST3");
    loadInstrumentProjects (rig.state);
    // Can be checked safely here because the result has to pass through the queue, which nothing
    // has drained yet.
    EXPECT_TRUE (rig.picker->loading);
    EXPECT_EQ (rig.picker->instrumentName, "Synth");
    rig.settle();

    EXPECT_FALSE (rig.picker->loading);
    // Comes from the export's own project and not from the rows: its two note tracks give 2.
    EXPECT_EQ (rig.picker->midiTrackCount, 2);
    EXPECT_EQ (rig.state->noteTrackCount, 2);
    ASSERT_EQ (rig.picker->rows.size(), 2u);
    EXPECT_EQ (rig.picker->rows[0].projectId, rig.projectA);
    EXPECT_EQ (rig.picker->rows[0].title, "Song A");
    // Song A has two instrument tracks, but t2 plays Pad, so one track counts for Synth.
    EXPECT_EQ (rig.picker->rows[0].subtitle, "DAWproject, 1 track with this plugin");
    EXPECT_EQ (rig.picker->rows[1].projectId, rig.projectB);
    EXPECT_TRUE (rig.picker->status.isEmpty());

    // Picking a project row reads its track previews under the same generation.
    ASSERT_TRUE (rig.picker->onProjectRow);
    // Stands for a click on the row; the previews arrive through the queue like the rows did.
    rig.picker->onProjectRow (rig.projectB);
    rig.settle();
    ASSERT_EQ (rig.picker->presetsFor, std::vector<std::int64_t> { rig.projectB });
    ASSERT_EQ (rig.picker->previews.size(), 1u);
    EXPECT_EQ (rig.picker->previews[0].kind, 1);
}

TEST (ExportSoundJobs, staleAndCancelledResultsAreDropped)
{
    SoundRig rig;
    // Two choices in a row: only the second one's projects arrive.
    rig.instrument (padId, "Pad");
    loadInstrumentProjects (rig.state);
    rig.instrument (synthId, "Synth");
    loadInstrumentProjects (rig.state);
    rig.settle();
    // Pad's late result would have left one row, Song A. Two rows mean that Synth's result is the
    // one that counted.
    ASSERT_EQ (rig.picker->rows.size(), 2u);
    // Synth sits on t1 and Pad on t2, so the track's name confirms whose rows these are.
    EXPECT_EQ (rig.picker->rows[0].tracks[0].name, "Track t1");

    // No instrument while the read runs: the late result leaves the rows empty.
    loadInstrumentProjects (rig.state);
    ASSERT_TRUE (rig.picker->choose);
    // Picking no instrument is a valid choice and answers true. It also hides the list, which
    // empties the rows, so a late result would show up as rows again.
    EXPECT_TRUE (rig.picker->choose (-1));
    rig.settle();
    EXPECT_TRUE (rig.picker->rows.empty());
    EXPECT_FALSE (rig.picker->listShown);
    EXPECT_TRUE (rig.picker->selectedId.isEmpty());

    // The picker is closed while a read runs.
    rig.instrument (synthId, "Synth");
    loadInstrumentProjects (rig.state);
    // The rows are still empty from the step before, so a result that got past the closing would
    // be seen below.
    rig.picker->onClosed();
    rig.settle();
    EXPECT_TRUE (rig.picker->rows.empty());
}

TEST (ExportSoundJobs, otherFormatsReadNoProjectsButStillCountAndFailuresShowTheirText)
{
    SoundRig rig;
    // An AU choice has no project rows to read and this is no error, so the status stays empty;
    // the count still arrives because it depends on the export's project and not on the plugin.
    rig.state->instrument = { "au", "au:aumu:abcd:Mkr1", "Keys", "Maker" };
    loadInstrumentProjects (rig.state);
    rig.settle();
    EXPECT_TRUE (rig.picker->rows.empty());
    EXPECT_TRUE (rig.picker->status.isEmpty());
    EXPECT_EQ (rig.picker->midiTrackCount, 2);

    // Without project ids nothing is counted.
    setExportSoundProjects (*rig.panel, {});
    rig.instrument (synthId, "Synth");
    loadInstrumentProjects (rig.state);
    rig.settle();
    // -1 stands for "not counted", which is different from a count of 0. The rows do not depend on
    // the export's projects and still arrive.
    EXPECT_EQ (rig.picker->midiTrackCount, -1);
    EXPECT_EQ (rig.picker->rows.size(), 2u);

    // A library that does not open: its error is the status, and a pending use is dropped unchosen.
    rig.state->databaseFile = rig.library.temp.file ("missing.db");
    // Set by hand as if the request had already chosen its instrument and was waiting for the
    // projects. The failed read has to clear it, or it would wait for rows that do not come.
    rig.state->pendingUse = PendingSoundUse { rig.state->instrument, rig.projectA, 1, "t", "p" };
    rig.state->pendingApplied = true;
    loadInstrumentProjects (rig.state);
    rig.settle();
    EXPECT_TRUE (rig.picker->status.isNotEmpty());
    EXPECT_TRUE (rig.picker->rows.empty());
    EXPECT_EQ (rig.picker->midiTrackCount, -1);
    EXPECT_FALSE (rig.state->pendingUse.has_value());
    EXPECT_FALSE (rig.picker->reading);
}

TEST (ExportSoundJobs, aSelectedRowReadsItsPreviewsWithoutAClick)
{
    SoundRig rig;
    rig.instrument (synthId, "Synth");
    // Row 1 is Song B. The selection is set before the read, so its previews must be asked for as
    // soon as the rows arrive, and the list below holds that one project id.
    rig.picker->selectedProjectRow = 1;
    // The rows the picker keeps when the result arrives: the selection points at the second.
    loadInstrumentProjects (rig.state);
    rig.settle();
    EXPECT_EQ (rig.picker->presetsFor, std::vector<std::int64_t> { rig.projectB });
}

TEST (ExportSoundState, aTracksSavedStateBecomesThePresetOnlyWhenItHoldsBytes)
{
    SoundRig rig;
    rig.instrument (synthId, "Synth");
    loadInstrumentProjects (rig.state);
    rig.settle();
    // Set by hand because instrument() fills the choice for the reads but not the item that is
    // handed back to the panel.
    rig.state->selectedItem = rig.panel->items[1];
    const auto trackA = rig.picker->rows[0].tracks[0].trackId;

    struct
    {
        std::vector<std::uint8_t> bytes;
        juce::String message;
    } answer;
    // readTrackSoundState can be replaced, and stays replaced for later tests until it is put back
    // at the end. The checks in between are EXPECTs, since an ASSERT would return early and skip
    // that.
    const auto saved = readTrackSoundState;
    // The job reads answer by reference, so the test may change it only while no read is running,
    // that is, after settle().
    readTrackSoundState = [&answer] (const PreviewProject&, const PreviewItem&, const ExportInstrumentChoice&,
                                     const std::atomic<bool>&)
    { return TrackInstrumentState { answer.bytes, answer.message }; };

    // Without bytes nothing is taken: the reader's message is shown, or a general text when it
    // gives none. Three bytes are taken and leave the status empty.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        const char* message;
        const char* status;
        bool taken;
    } cases[] = {
        { {}, "Source project changed or is unavailable", "Source project changed or is unavailable", false },
        { {}, "", "No preset data was found for this track", false },
        { { 1, 2, 3 }, "", "", true },
    };
    for (const auto& c : cases)
    {
        answer = { c.bytes, c.message };
        rig.picker->status = {};
        rig.picker->visible = true;
        chooseTrackSound (rig.state, rig.projectA, trackA);
        EXPECT_TRUE (rig.picker->reading);
        rig.settle();
        EXPECT_FALSE (rig.picker->reading);
        EXPECT_EQ (rig.picker->status, c.status);
        EXPECT_EQ (rig.state->preset.state != nullptr, c.taken) << c.status;
        // A taken state closes the picker; a failed read leaves it open so that its status can be
        // seen.
        EXPECT_EQ (rig.picker->visible, !c.taken);
    }
    EXPECT_EQ (*rig.state->preset.state, (std::vector<std::uint8_t> { 1, 2, 3 }));
    // The same track and project are worded in two ways: the label is the text of the card's sound
    // line, the name is a separate field.
    EXPECT_EQ (rig.state->preset.label, "Track t1 (Song A)");
    EXPECT_EQ (rig.state->preset.name, "Track t1 from Song A");
    EXPECT_EQ (rig.panel->soundText, "Track t1 (Song A)");
    // The count runs over the three cases, so the two reads without bytes reported no change.
    EXPECT_EQ (rig.changes, 1);

    // Closing the picker before the read ends: nothing changes.
    answer = { { 9 }, "" };
    chooseTrackSound (rig.state, rig.projectA, trackA);
    rig.picker->onClosed();
    rig.settle();
    EXPECT_EQ (*rig.state->preset.state, (std::vector<std::uint8_t> { 1, 2, 3 }));
    // Comes after settle(), because a job still running would call the replacement, which refers
    // to a local of this test.
    readTrackSoundState = saved;
}

TEST (ExportSoundState, theCardShowsASoundLineOnlyForPluginsOfTargetsThatTakeOne)
{
    SoundRig rig;
    // One byte of value 7 is enough to count as a saved state. The name "n" and the label differ
    // so that the checks can tell them apart: the card shows the label, while the export's choice
    // gets the name.
    rig.state->preset = { juce::String (synthId), std::make_shared<const std::vector<std::uint8_t>> (1, 7), "n", 1, 2,
                          "Lead (Song)" };
    const struct
    {
        int target;
        std::string id;
        bool missing;
        bool known;
        bool shown;
        const char* text;
    } cases[] = {
        { 5, synthId, false, true, true, "Lead (Song)" },
        { 1, synthId, false, true, true, "Lead (Song)" },
        { 3, synthId, false, true, false, "" },
        { 0, synthId, false, true, false, "" },
        { 2, "stock:reaper:reasynth", false, true, false, "" },
        { 2, synthId, true, true, false, "" },
        { 2, synthId, false, false, false, "" },
        { 4, padId, false, true, true, "" },
    };
    for (const auto& c : cases)
    {
        // Cleared per case, or the text of the case before could pass for this one's.
        rig.panel->soundText = {};
        rig.panel->current = { juce::String (c.id), "x", "Maker", c.missing };
        updateInstrumentCardSound (*rig.panel, c.target, c.known);
        EXPECT_EQ (rig.panel->soundShown, c.shown) << c.target << " " << c.id;
        EXPECT_EQ (rig.panel->soundText, c.text) << c.target << " " << c.id;
    }

    // The export's choice gets the preset only for its plugin and a target that takes the format.
    const struct
    {
        int target;
        std::string format;
        std::string id;
        bool gets;
    } exports[] = {
        { 1, "vst3", synthId, true },
        { 3, "vst3", synthId, false },
        { 2, "vst3", padId, false },
        { 1, "clap", synthId, false },
        { 5, "clap", synthId, true },
    };
    for (const auto& c : exports)
    {
        ExportInstrumentChoice choice { c.format, c.id, "x", "Maker" };
        applyExportSoundState (*rig.panel, c.target, choice);
        EXPECT_EQ (choice.preset != nullptr, c.gets) << c.target << " " << c.format;
        EXPECT_EQ (choice.presetLabel, c.gets ? "n" : "") << c.target << " " << c.format;
    }

    // Logic Pro closes the picker; MIDI and audio only hides the line.
    rig.panel->current = { juce::String (synthId), "Synth", "Maker" };
    rig.picker->visible = true;
    // Calls the state's listener directly, as the panel would on a change of target.
    rig.panel->targetListener (0);
    EXPECT_TRUE (rig.picker->visible);
    rig.panel->targetListener (3);
    EXPECT_FALSE (rig.picker->visible);
}

TEST (ExportSoundChoice, thePickersChoiceLoadsProjectsOnlyForPluginsWithAnId)
{
    SoundRig rig;
    auto fileOnly = instrumentItem ("", "Drums");
    fileOnly.file = "/plugins/Drums.vst3";
    auto unusable = instrumentItem (padId, "Gone");
    unusable.usable = false;
    auto clapNoId = instrumentItem ("", "Bells", "clap");
    // The cases pick by position: 0 stock, 1 with an id, 2 with just a VST3 file, 3 unusable, 4 a
    // CLAP without an id.
    const std::vector<ExportInstrumentItem> items { rig.panel->items[0], rig.panel->items[1], fileOnly, unusable,
                                                    clapNoId };
    int asked = 0;
    juce::String answer;
    const auto saved = vst3ClassIdOf;
    // Stands in for reading a class id out of a plugin file and counts its calls. It is put back
    // at the end, so the checks in between must not return early.
    vst3ClassIdOf = [&] (const juce::String& file)
    {
        ++asked;
        EXPECT_EQ (file, "/plugins/Drums.vst3");
        return answer;
    };
    std::weak_ptr<ExportSoundState> weak = rig.state;

    const struct
    {
        int index;
        juce::String classId;
        bool taken;
        bool listShown;
        const char* selectedId;
        int asks;
    } cases[] = {
        { 1, "", true, true, "vst3:0123456789ABCDEF0123456789ABCDEF", 0 },
        { 0, "", true, false, "stock:reaper:reasynth", 0 },
        { 2, "", true, false, "", 1 },
        { 2, "00112233445566778899AABBCCDDEEFF", true, true, "vst3:00112233445566778899AABBCCDDEEFF", 1 },
        { 4, "", true, false, "", 0 },
        { 9, "", false, false, "", 0 },
    };
    for (const auto& c : cases)
    {
        answer = c.classId;
        asked = 0;
        rig.picker->selectedId = {};
        rig.picker->listShown = false;
        EXPECT_EQ (chooseSoundInstrument (weak, items, c.index), c.taken) << c.index;
        EXPECT_EQ (rig.picker->listShown, c.listShown) << c.index << " " << c.classId;
        EXPECT_EQ (rig.picker->selectedId, c.selectedId) << c.index << " " << c.classId;
        EXPECT_EQ (asked, c.asks) << c.index;
        // Ends the reads this case started before the next one changes the answer they might use.
        rig.settle();
    }
    // An item that cannot be picked changes nothing.
    const auto generation = rig.state->generation;
    EXPECT_FALSE (chooseSoundInstrument (weak, items, 3));
    // An unchanged generation means that a refused pick does not make results still on their way
    // count as stale.
    EXPECT_EQ (rig.state->generation, generation);
    vst3ClassIdOf = saved;
}

TEST (ExportSoundChoice, theChoiceGoesBackToThePanelByFileOrIdAndNoneAsMinusOne)
{
    SoundRig rig;
    auto withFile = instrumentItem (synthId, "Synth");
    withFile.file = "/plugins/Synth.vst3";
    auto otherId = instrumentItem (padId, "Synth");
    otherId.file = "/plugins/Synth.vst3";
    // Index 0 is the stock item and 1 the Synth with a file; Pad is no longer in the list.
    rig.panel->items = { rig.panel->items[0], withFile };

    const struct
    {
        std::optional<ExportInstrumentItem> selected;
        bool answer;
        std::vector<int> asked;
    } cases[] = {
        { std::nullopt, true, {} },
        { ExportInstrumentItem {}, true, { -1 } },
        { withFile, true, { 1 } },
        { otherId, true, { 1 } },
        { instrumentItem (padId, "Pad"), false, {} },
    };
    for (const auto& c : cases)
    {
        rig.quietChoices.clear();
        rig.state->selectedItem = c.selected;
        EXPECT_EQ (applySoundChoiceToWindow (*rig.state), c.answer);
        EXPECT_EQ (rig.quietChoices, c.asked);
    }
}

TEST (ExportSoundState, aUseInNewProjectWaitsForATargetThatTakesItsFormat)
{
    SoundRig rig;
    auto clap = instrumentItem ("clap:com.maker.bells", "Bells", "clap");
    auto noId = instrumentItem ("vst3:AAAABBBBCCCCDDDDAAAABBBBCCCCDDDD", "Strings");
    // The indexes expected below are 0 for Bells and 1 for Strings.
    rig.panel->items = { clap, noId };

    // A CLAP request stays pending on Ableton Live and applies on REAPER.
    rig.panel->target = 1;
    // Track 5 is not among the tracks read for this plugin, so the request can choose the
    // instrument but cannot find its track.
    useSoundInNewProject (*rig.panel, { { "clap", "clap:com.maker.bells", "Bells", "Maker" }, rig.projectA, 5, "t", "p" });
    EXPECT_TRUE (rig.state->pendingUse.has_value());
    EXPECT_FALSE (rig.state->pendingApplied);
    EXPECT_TRUE (rig.quietChoices.empty());
    rig.panel->target = 2;
    // Setting the fake's target tells nobody, so the waiting request is tried again by hand.
    applyPendingSoundUse (*rig.panel);
    EXPECT_TRUE (rig.state->pendingApplied);
    EXPECT_EQ (rig.quietChoices, std::vector<int> { 0 });
    rig.settle();
    // The projects arrived with no such track: the request is spent.
    EXPECT_FALSE (rig.state->pendingUse.has_value());

    // Without a plugin id the request matches by name and vendor; an unknown plugin is forgotten.
    rig.quietChoices.clear();
    // Name and vendor together pick Strings at index 1. The last request differs just in its
    // vendor, finds no item and is dropped at once, before any projects are read.
    useSoundInNewProject (*rig.panel, { { "vst3", "", "Strings", "Maker" }, rig.projectA, 5, "t", "p" });
    EXPECT_EQ (rig.quietChoices, std::vector<int> { 1 });
    rig.settle();
    useSoundInNewProject (*rig.panel, { { "vst3", "", "Strings", "Other" }, rig.projectA, 5, "t", "p" });
    EXPECT_FALSE (rig.state->pendingUse.has_value());
    EXPECT_FALSE (rig.state->pendingApplied);
}

TEST (ExportSoundState, reopeningKeepsThePresetAndTheDestroyedPanelSavesAndForgetsIt)
{
    SoundRig rig;
    rig.state->preset.label = "kept";
    auto* firstPicker = rig.picker;
    // Has no makePicker, so this setup could not supply another picker; the state and picker from
    // the first opening have to be kept.
    ExportSoundSetup again;
    again.databaseFile = rig.library.temp.file ("library.db");
    openExportSoundState (*rig.panel, std::move (again));
    EXPECT_EQ (exportSoundStateOf (*rig.panel), rig.state);
    EXPECT_EQ (rig.picker, firstPicker);
    EXPECT_EQ (rig.state->preset.label, "kept");

    // The panel's cancel closes the picker and runs the owner's handler once, however often it opened.
    int ownerCancels = 0;
    // Replaces whatever handler stood here, so the openings in the loop have to hook the cancel
    // again for the picker to close.
    rig.panel->onCancel = [&ownerCancels] { ++ownerCancels; };
    for (int i = 0; i < 2; ++i)
    {
        ExportSoundSetup more;
        more.databaseFile = rig.library.temp.file ("library.db");
        openExportSoundState (*rig.panel, std::move (more));
    }
    rig.picker->visible = true;
    rig.panel->onCancel();
    EXPECT_FALSE (rig.picker->visible);
    // One call after two more openings: hooking the cancel again must not make the owner's handler
    // run twice.
    EXPECT_EQ (ownerCancels, 1);

    juce::String savedWindow, savedColumns;
    rig.picker->onSaveState = [&] (const juce::String& w, const juce::String& c)
    {
        savedWindow = w;
        savedColumns = c;
    };
    rig.picker->visible = true;
    // Runs the fake's destructor and with it the state's closing handler. rig.picker points to a
    // destroyed object from here on.
    rig.panel.reset();
    EXPECT_EQ (savedWindow, "10 20 900 600");
    EXPECT_EQ (savedColumns, "300,400");
    // The test's own share keeps the state alive past its panel, which is why this can still be
    // looked at.
    EXPECT_EQ (rig.state->picker, nullptr);
    rig.state.reset();
}

// The default state of the export instrument: read by a child (a script
// here) only where the target needs it and none is stored, the card's flags
// set from the newest read, and a cancelled read's child killed.

#include "App/Export/InstrumentDefaultState.h"

#include "App/Export/RecordingInstrumentPanel.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Puts a queued dispatcher in place for the life of the object, so posted messages wait until a
// test drains them. The field order counts: queue is built before previous, whose initialiser
// installs it.
struct QueueScope
{
    QueueScope() : previous (platform::setMessageDispatcher (queue)) {}
    ~QueueScope() { platform::setMessageDispatcher (previous); }
    std::shared_ptr<platform::QueuedMessageDispatcher> queue = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
};

/** A child that logs its arguments and answers with the text the test set in "answer.txt". */
struct StateRig
{
    StateRig()
    {
        // The arguments are logged before the answer is looked at, so the log exists even for a
        // child that then sleeps or fails. The empty "for last" loop leaves the last argument, the
        // output path, in $last. printf adds no newline, because the controller's check compares
        // the whole file with the plugin id.
        shellScript (script, "echo \"$@\" >> '" + temp.file ("args.log").getFullPathName() + "'\n"
                             "answer=$(cat '" + temp.file ("answer.txt").getFullPathName() + "')\n"
                             "[ \"$answer\" = sleep ] && sleep 30\n"
                             "[ \"$answer\" = fail ] && exit 1\n"
                             "for last; do :; done\n"
                             "printf '%s' \"$answer\" > \"$last\"\n");
        controller->program = script;
        plugin.replaceWithText ("plugin");
        list.scanned = true;
        // The three entries share one plugin file and differ in id and format. The last id is a
        // bare prefix with nothing after it.
        for (const auto* id : {"vst3:11111111111111111111111111111111", "clap:org.synth", "clap:"})
        {
            InstalledPlugin entry;
            entry.format = juce::String (id).startsWith ("clap") ? "clap" : "vst3";
            entry.pluginId = id;
            entry.name = "Synth";
            entry.instrumentKind = 1;
            entry.path = plugin.getFullPathName().toStdString();
            list.entries.push_back (entry);
        }
    }

    // Call this before starting a read: the child takes its answer from this file soon after it
    // starts.
    void answerWith (const juce::String& text) { temp.file ("answer.txt").replaceWithText (text); }

    ExportInstrumentChoice choice (const char* format, const char* id) const
    {
        ExportInstrumentChoice c;
        c.format = format;
        c.pluginId = id;
        c.name = "Synth";
        return c;
    }

    /** Drains until the read is over (its result taken or its job gone). */
    void settle()
    {
        // An ASSERT in a helper leaves the helper alone, so after a timeout the calling test still
        // runs on.
        ASSERT_TRUE (messages.queue->drainUntil ([this] { return !controller->isReading(); }, 20000));
    }

    // First among the fields, so the queue is installed before the controller is built and taken
    // away after the controller is gone. temp has to stand before the files named inside it.
    QueueScope messages;
    TempFolder temp;
    juce::File script = temp.file ("child.sh");
    juce::File plugin = temp.file ("Synth.plugin");
    // The check accepts a file whose text equals the plugin id, so a test picks success or refusal
    // by the answer it sets.
    std::shared_ptr<StateReadController> controller = std::make_shared<StateReadController> (
        temp.file ("export_instrument_state.vstpreset"),
        [] (const juce::File& file, const juce::String& id) { return file.loadFileAsString() == id; });
    InstalledPluginList list;
    std::shared_ptr<RecordingInstrumentPanel> panel = std::make_shared<RecordingInstrumentPanel>();
};
} // namespace

TEST (InstrumentDefaultState, readsOnlyWhereTheTargetNeedsTheState)
{
    const struct
    {
        int target;
        const char* format;
        const char* id;
        bool reads;
    } cases[] = {
        {5, "vst3", "vst3:11111111111111111111111111111111", true},
        {2, "vst3", "vst3:11111111111111111111111111111111", false},
        {4, "vst3", "vst3:11111111111111111111111111111111", false},
        {1, "clap", "clap:org.synth", false},
        {3, "clap", "clap:org.synth", false},
        {2, "clap", "clap:org.synth", true},
        {4, "clap", "clap:org.synth", true},
        {5, "clap", "clap:org.missing", false}, // not installed: never read
    };
    for (const auto& c : cases)
    {
        StateRig rig;
        // A failing child ends at once, which is enough here: the test looks at the start of the
        // read and not at its result.
        rig.answerWith ("fail");
        rig.panel->target = c.target;
        ensureInstrumentDefaultState (rig.panel, rig.choice (c.format, c.id), rig.list, *rig.controller);
        ASSERT_FALSE (rig.panel->flags.empty());
        // The pair is (busy, failed), and front() is what the card was told first. Target 5 with
        // the VST3 id gives (true, false); target 2 with the same id gives (false, false).
        EXPECT_EQ (rig.panel->flags.front(), std::make_pair (c.reads, false)) << c.target << " " << c.id;
        EXPECT_EQ (rig.controller->isReading(), c.reads) << c.target << " " << c.id;
        rig.settle();
    }
}

TEST (InstrumentDefaultState, theCardShowsTheOutcomeOfTheRead)
{
    const struct
    {
        int target;
        const char* answer;
        std::pair<bool, bool> flags;
    } cases[] = {
        {5, "vst3:11111111111111111111111111111111", {false, false}},
        {5, "vst3:22222222222222222222222222222222", {false, true}}, // another plugin's state
        {5, "fail", {false, true}},
        {2, "fail", {false, false}}, // only DAWproject leaves the plugin out
    };
    for (const auto& c : cases)
    {
        StateRig rig;
        rig.answerWith (c.answer);
        rig.panel->target = c.target;
        // Target 5 is tried with the VST3 plugin, target 2 with the CLAP one, as those pairs do
        // start a read.
        const auto format = c.target == 5 ? "vst3" : "clap";
        const auto id = c.target == 5 ? "vst3:11111111111111111111111111111111" : "clap:org.synth";
        ensureInstrumentDefaultState (rig.panel, rig.choice (format, id), rig.list, *rig.controller);
        rig.settle();
        // back() is the state after the read; the busy pair came earlier. For the answer ending in
        // 2222 the child succeeds, but its text differs from the id asked for, so the card gets
        // (false, true).
        EXPECT_EQ (rig.panel->flags.back(), c.flags) << c.answer;
    }

    // Once the file holds the state, the next check reads nothing.
    StateRig rig;
    rig.answerWith ("vst3:11111111111111111111111111111111");
    rig.panel->target = 5;
    const auto choice = rig.choice ("vst3", "vst3:11111111111111111111111111111111");
    ensureInstrumentDefaultState (rig.panel, choice, rig.list, *rig.controller);
    rig.settle();
    rig.panel->flags.clear();
    ensureInstrumentDefaultState (rig.panel, choice, rig.list, *rig.controller);
    EXPECT_FALSE (rig.controller->isReading());
    EXPECT_EQ (rig.panel->flags, (std::vector<std::pair<bool, bool>> {{false, false}}));
    // A child appends one line per run, so a single line proves that the second check started
    // none.
    EXPECT_EQ (lineCount (rig.temp.file ("args.log")), 1);
}

TEST (InstrumentDefaultState, aCancelledReadEndsItsChildAndChangesNothing)
{
    StateRig rig;
    rig.answerWith ("sleep");
    rig.panel->target = 2;
    rig.controller->start (rig.panel, rig.plugin, "clap:");
    // Without this wait the cancel could come before the child runs, and no kill would be tested.
    ASSERT_TRUE (eventually ([&] { return rig.temp.file ("args.log").existsAsFile(); })) << "the read's child did not start";
    const auto before = rig.controller->generation();
    rig.controller->cancel(); // returns once the child is killed and the thread has ended
    EXPECT_FALSE (rig.controller->isReading());
    EXPECT_GT (rig.controller->generation(), before);
    // Runs whatever was posted before the cancel; the card must still have just the busy pair from
    // start().
    rig.messages.queue->drain();
    EXPECT_EQ (rig.panel->flags, (std::vector<std::pair<bool, bool>> {{true, false}}));
    const auto args = rig.temp.file ("args.log").loadFileAsString();
    // echo puts one space between arguments, so an empty id between the path and the next argument
    // shows as two spaces.
    EXPECT_TRUE (args.startsWith ("--clap-default-state " + rig.plugin.getFullPathName() + "  ")) << args
        << "a bare \"clap:\" still reads as CLAP, with an empty id";

    // Two reads in a row: only the second one's answer reaches the card.
    rig.answerWith ("clap:org.synth");
    // Target 5 makes a refused state visible as failed. Both children answer "clap:org.synth":
    // that fits the first read, which would give (false, false), but not the second, which asked
    // for "clap:org.other" and gives (false, true).
    rig.panel->target = 5;
    rig.controller->start (rig.panel, rig.plugin, "clap:org.synth");
    rig.controller->start (rig.panel, rig.plugin, "clap:org.other");
    rig.settle();
    EXPECT_EQ (rig.panel->flags.back(), std::make_pair (false, true));
    EXPECT_EQ (std::count (rig.panel->flags.begin(), rig.panel->flags.end(), std::make_pair (false, false)), 0);
}

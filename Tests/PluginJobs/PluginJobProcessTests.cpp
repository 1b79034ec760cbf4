// Plugin jobs as the parent sees them: a child process, its files and how it ended.

#include "PluginJobs/JobTestFiles.h"
#include "Support/ShellScripts.h"

#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

// The times are in seconds: the note starts at 0.0 and lasts 0.5. Key 69 is the MIDI A at 440 Hz.
// The frame counts, silent range and frequency expected of the renders below follow from these
// numbers, so changing the note means working them out again.
const std::vector<RenderNote> oneNote {{0.0, 0.5, 69, 100}};

/** No ".neu" sibling of any file in the folder. */
bool noTemporaryLeft (const TempFolder& temp)
{
    // The search goes into subfolders as well, so a temporary beside an answer in a nested folder
    // is found too.
    for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "*.neu"))
        if (entry.getFile().exists())
            return false;
    return true;
}

// Every case names the same two targets, "out" and "p", and both are looked for after each run.
// The first case reported is therefore the one that wrote something; later ones may fail only
// because its file is still there.
TEST (PluginJobProcess, argumentsAreCountedBeforeAnyWork)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto sine = pathOf (testClapPlugin ("SineSynth"));
    const auto out = pathOf (temp.file ("out"));
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Code 2 means the option was not taken as a job at all, code 1 that the job was recognised
    // but refused its arguments or its module. A render takes four arguments, or six when the
    // seconds and the progress file come along, so five is neither. The module holding only
    // effects has a code of its own, so the parent can tell it from a plain failure.
    const std::vector<Case> cases {
        {"an option in other letter case starts the program", {"--VST3-KIND", sine, out}, 2},
        {"kind with one argument", {"--vst3-kind", sine}, 1},
        {"CLAP default state with two arguments", {"--clap-default-state", sine, out}, 1},
        {"describe with three arguments", {"--clap-describe", sine, out, out}, 1},
        {"render with five arguments", {"--clap-render", sine, "-", notes, out, "5"}, 1},
        {"render seconds of 0", {"--clap-render", sine, "-", notes, out, "0", pathOf (temp.file ("p"))}, 1},
        {"render seconds without a number", {"--clap-render", sine, "-", notes, out, "soon", pathOf (temp.file ("p"))}, 1},
        {"VST3 render of a file that is no VST3", {"--vst3-render", sine, "-", notes, out}, 1},
        {"class id of a CLAP module", {"--vst3-class-id", sine, out}, 1},
        {"CLAP render of a module holding only effects", {"--clap-render", pathOf (testClapPlugin ("Effects")), "-", notes, out}, renderEffectExitCode},
    };
    for (const auto& c : cases)
    {
        const auto end = runJob (c.arguments);
        EXPECT_TRUE (end.exited) << c.what;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.what;
        EXPECT_FALSE (temp.file ("out").exists()) << c.what;
        EXPECT_FALSE (temp.file ("p").exists()) << c.what;
    }
    // One look after the loop is enough, as it covers the whole folder whichever case left
    // something.
    EXPECT_TRUE (noTemporaryLeft (temp));
}

TEST (PluginJobProcess, describeWritesOneCleanLinePerNamedPlugin)
{
    TempFolder temp;
    const auto answer = temp.file ("answer.txt");
    const auto end = runJob ({"--clap-describe", pathOf (testClapPlugin ("Probe")), pathOf (answer)});
    ASSERT_EQ (end.exitCode, 0);
    juce::MemoryBlock bytes;
    // The raw bytes are compared, so the tabs between fields and the \r\n after each line count as
    // part of the format. A tab or line break inside a name or vendor would split a record, which
    // is why the expected text has spaces in "Tab Name" and "Line  Break". The last field is 1 for
    // each plugin whose features include "instrument", even beside "audio-effect", and 0 for the
    // one that is only an effect.
    ASSERT_TRUE (answer.loadFileAsData (bytes));
    // Each plugin's line, then its features on a line of their own.
    EXPECT_EQ (bytes.toString().toStdString(),
               "org.sarnik.test.probe\tProbe\tSarnik Tests\t1\r\n!features\torg.sarnik.test.probe\tinstrument synthesizer\r\n"
               "org.sarnik.test.input\tWith Input\tSarnik Tests\t1\r\n!features\torg.sarnik.test.input\tinstrument synthesizer\r\n"
               "org.sarnik.test.quad\tQuad\tSarnik Tests\t1\r\n!features\torg.sarnik.test.quad\tinstrument synthesizer\r\n"
               "org.sarnik.test.tab\tTab Name\t-\t1\r\n!features\torg.sarnik.test.tab\tinstrument audio-effect\r\n"
               "org.sarnik.test.breaks\tBreaks\tLine  Break\t0\r\n!features\torg.sarnik.test.breaks\taudio-effect\r\n");

    for (const char* broken : {"NoEntry", "InitFalse"})
    {
        // Each module gets an answer file of its own, because answer.txt already exists from the
        // run above and would hide whether a failed job wrote anything.
        const auto none = temp.file (juce::String (broken) + ".txt");
        EXPECT_EQ (runJob ({"--clap-describe", pathOf (testClapPlugin (broken)), pathOf (none)}).exitCode, 1) << broken;
        EXPECT_FALSE (none.exists()) << broken;
    }
}

TEST (PluginJobProcess, faultsInsideThePluginEndTheJobWithTheirOwnCodes)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    struct Case
    {
        const char* plugin;
        std::vector<std::string> arguments;
        int exitCode;
        int signal;
    };
    const auto out = pathOf (temp.file ("out.wav"));
    // A segmentation fault or an abort can be caught inside the job, which then exits with 71.
    // SIGKILL cannot be caught by any process, so that case has no exit code (-1) and shows the
    // signal itself.
    const std::vector<Case> cases {
        {"CrashInit", {"--clap-describe", "", pathOf (temp.file ("a.txt"))}, 71, 0},
        {"AbortInit", {"--clap-describe", "", pathOf (temp.file ("a.txt"))}, 71, 0},
        {"CrashInit", {"--clap-render", "", "-", notes, out}, 71, 0},
        {"AbortInit", {"--clap-default-state", "", "org.sarnik.test.sine", pathOf (temp.file ("s.clap-preset"))}, 71, 0},
        {"KillSelf", {"--clap-describe", "", pathOf (temp.file ("a.txt"))}, -1, SIGKILL},
    };
    // Each case is copied, since the list is const and the loop puts the plugin's path into the
    // arguments, at index 1, right after the option.
    for (auto c : cases)
    {
        c.arguments[1] = pathOf (testClapPlugin (c.plugin));
        const auto end = runJob (c.arguments);
        EXPECT_FALSE (end.timedOut) << c.plugin;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.plugin << " " << c.arguments[0];
        EXPECT_EQ (end.signal, c.signal) << c.plugin << " " << c.arguments[0];
    }
    EXPECT_FALSE (temp.file ("a.txt").exists());
    EXPECT_FALSE (temp.file ("out.wav").exists());
    EXPECT_TRUE (noTemporaryLeft (temp));
}

/** The names of the files made in the folder and moved into it while the watch lives. */
class FolderWatch
{
public:
    // Non-blocking, because taken() reads until nothing is left; a blocking descriptor would make
    // its last read wait for ever. inotify reports direct entries of the folder only, not those of
    // subfolders.
    explicit FolderWatch (const juce::File& folder) : watch (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (watch >= 0)
            inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch()
    {
        if (watch >= 0)
            ::close (watch);
    }

    bool isWatching() const { return watch >= 0; }

    /** What came since the last call: made, and moved in. */
    std::pair<std::set<std::string>, std::set<std::string>> taken()
    {
        // Sets, so a file written again and again, as a progress file may be, counts once under
        // its name.
        std::pair<std::set<std::string>, std::set<std::string>> names;
        // The records are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas (inotify_event) char events[65536];
        for (;;)
        {
            // Once the queue is empty the read fails with EAGAIN, which is the normal way out of
            // the loop.
            const auto got = ::read (watch, events, sizeof (events));
            if (got <= 0)
                return names;
            for (auto at = events; at < events + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (at);
                // An event without a name has a length of 0 and is passed over. The watch asks for
                // two kinds of event, so a named one that is not a creation is taken as a move
                // into the folder.
                if (event->len > 0)
                    ((event->mask & IN_CREATE) != 0 ? names.first : names.second).insert (event->name);
                // Records vary in size: the name follows the fixed header, and len already
                // includes the zero bytes that pad it.
                at += sizeof (inotify_event) + event->len;
            }
        }
    }

private:
    int watch;
};

TEST (PluginJobProcess, aJobWritesOnlyThroughTheTemporaryItsParentKnows)
{
    // A job ended while it writes leaves what it made so far. Its parent takes away the
    // answer and the answer's ".neu" after every run: any other name would stay for ever.
    TempFolder temp;
    // The answers get a folder of their own, so that the notes file, written one level up, raises
    // no event in the watch.
    const auto folder = temp.file ("out");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto sine = pathOf (testClapPlugin ("SineSynth"));
    const auto factory = pathOf (juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile ("FactoryLowerCase.vst3"));
    const auto vst3 = pathOf (juce::File (SARNIK_TEST_VST3_BUNDLE));
    const auto out = [&folder] (const char* name) { return pathOf (folder.getChildFile (name)); };
    struct Case
    {
        std::vector<std::string> arguments;
        std::set<std::string> written;
    };
    // The second field holds the final names only; the temporaries are derived from them in the
    // loop. The render is the one job here with two outputs, the WAV and the progress file.
    const Case cases[] {
        {{"--clap-describe", sine, out ("a.txt")}, {"a.txt"}},
        {{"--vst3-vendor", factory, out ("b.txt")}, {"b.txt"}},
        {{"--vst3-class-id", factory, out ("c.txt")}, {"c.txt"}},
        {{"--vst3-kind", vst3, out ("d.txt")}, {"d.txt"}},
        {{"--vst3-default-state", vst3, out ("e.vstpreset")}, {"e.vstpreset"}},
        {{"--clap-default-state", sine, "org.sarnik.test.sine", out ("f.clap-preset")}, {"f.clap-preset"}},
        {{"--clap-render", sine, "-", notes, out ("g.wav"), "1.000000", out ("g.progress")}, {"g.wav", "g.progress"}},
    };
    FolderWatch watch (folder);
    ASSERT_TRUE (watch.isWatching());
    for (const auto& c : cases)
    {
        ASSERT_EQ (runJob (c.arguments).exitCode, 0) << c.arguments[0];
        std::set<std::string> temporaries;
        for (const auto& name : c.written)
            temporaries.insert (name + ".neu");
        // The job has ended by now, so all its events are queued. Taking them also empties the
        // queue, which leaves the next case with only its own.
        const auto [made, moved] = watch.taken();
        // The sets must match exactly. For "a.txt" the job may create just "a.txt.neu" and then
        // move it to "a.txt"; an answer opened directly under its final name would appear among
        // the made ones and fail here.
        EXPECT_EQ (made, temporaries) << c.arguments[0];
        EXPECT_EQ (moved, c.written) << c.arguments[0];
    }
}

TEST (PluginJobProcess, aRenderWhoseParentEndsStopsWithThree)
{
    // The test takes over orphans, so it sees how the job ended once its parent is gone.
    ASSERT_EQ (prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto pidFile = temp.file ("pid");
    // The plugin hangs while it loads: only a watchdog started before loading can end it.
    const std::string script = "\"$0\" --clap-render \"$1\" - \"$2\" \"$3\" & echo $! > \"$4\"; exec sleep 30";
    const auto parent = spawnChild ({"/bin/sh", "-c", script, SARNIK_JOB_CHILD, pathOf (testClapPlugin ("Hang")), notes,
                                     pathOf (temp.file ("out.wav")), pathOf (pidFile)});
    ASSERT_GT (parent, 0);
    // The redirection creates the file before echo fills it, so its existence is not enough: the
    // wait is for content.
    ASSERT_TRUE (eventually ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); })) << "the job's process id";
    const pid_t job = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (job, 0);
    // The parent goes once the job hangs in the plugin's entry, its watchdog started.
    const auto hang = testClapPlugin ("Hang");
    ASSERT_TRUE (eventually ([&] { return processHasMapped (job, hang); })) << "the job did not load the plugin";
    kill (parent, SIGKILL);
    waitForChild (parent, 5);
    // This works only because the orphan was handed to this process when its parent died; a
    // process can wait for its own children alone.
    const auto end = waitForChild (job, 10);
    // The setting belongs to the whole test process, so it is taken back for the tests that
    // follow.
    prctl (PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_FALSE (end.timedOut);
    EXPECT_EQ (end.exitCode, 3);
    EXPECT_FALSE (temp.file ("out.wav").exists());
}

TEST (PluginJobProcess, aClapRenderIsHalfASecondOfA440HzNoteAndASecondOfTail)
{
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto wav = temp.file ("out.wav");
    const auto progress = temp.file ("progress.txt");
    ASSERT_EQ (runJob ({"--clap-render", pathOf (testClapPlugin ("SineSynth")), "-", notes, pathOf (wav)}).exitCode, 0);
    const auto facts = readWav (wav);
    ASSERT_TRUE (facts.read);
    // Half a second of note and one second of tail: 1.5 * 44100 = 66150 frames.
    EXPECT_EQ (facts.frames, 66150);
    EXPECT_EQ (facts.channels, 2);
    EXPECT_EQ (facts.bits, 16);
    EXPECT_EQ (facts.rate, 44100.0);
    EXPECT_NEAR (facts.frequency, 440.0, 1.0);
    EXPECT_NEAR (facts.peak, 0.5f, 0.01f);
    // Silent once the note is off.
    EXPECT_LT (facts.samples.getMagnitude (0, 22100, 44050), 1.0e-4f);

    // A limit shorter than the notes cuts the file; the progress file ends at "1".
    const auto cut = temp.file ("cut.wav");
    ASSERT_EQ (runJob ({"--clap-render", pathOf (testClapPlugin ("SineSynth")), "-", notes, pathOf (cut), "0.250000",
                        pathOf (progress)})
                   .exitCode,
               0);
    // 0.25 * 44100 = 11025 frames, so neither the rest of the note nor the tail is written.
    EXPECT_EQ (readWav (cut).frames, 11025);
    EXPECT_EQ (progress.loadFileAsString(), "1\r\n");
    EXPECT_TRUE (noTemporaryLeft (temp));
}

TEST (PluginJobProcess, aClapDefaultStateRendersTheSameAndCarriesTheGain)
{
    TempFolder temp;
    const auto sine = pathOf (testClapPlugin ("SineSynth"));
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto preset = temp.file ("sine.clap-preset");
    // The target exists beforehand, so the job has to replace a file and not merely create one.
    ASSERT_TRUE (preset.replaceWithText ("old"));
    ASSERT_EQ (runJob ({"--clap-default-state", sine, "org.sarnik.test.sine", pathOf (preset)}).exitCode, 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    std::string id;
    std::size_t offset = 0;
    ASSERT_TRUE (readClapPresetHeader (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), id, offset));
    EXPECT_EQ (id, "org.sarnik.test.sine");
    // What follows the header is the plugin's own state. Eight bytes is also the size of the state
    // built by hand in the next test: four letters and a four-byte gain.
    EXPECT_EQ (bytes.getSize() - offset, 8u);

    const auto plain = temp.file ("plain.wav");
    const auto withPreset = temp.file ("preset.wav");
    ASSERT_EQ (runJob ({"--clap-render", sine, "-", notes, pathOf (plain)}).exitCode, 0);
    ASSERT_EQ (runJob ({"--clap-render", sine, pathOf (preset), notes, pathOf (withPreset)}).exitCode, 0);
    EXPECT_EQ (plain.loadFileAsString(), withPreset.loadFileAsString());

    const auto halfPreset = temp.file ("half.clap-preset");
    // The variable is set for this job alone. The render below runs without it, so the halved peak
    // can only have come through the preset.
    ASSERT_EQ (runJob ({"--clap-default-state", sine, "org.sarnik.test.sine", pathOf (halfPreset)},
                       {"SARNIK_TEST_CLAP_GAIN=0.5"})
                   .exitCode,
               0);
    const auto half = temp.file ("half.wav");
    ASSERT_EQ (runJob ({"--clap-render", sine, pathOf (halfPreset), notes, pathOf (half)}).exitCode, 0);
    EXPECT_NEAR (readWav (half).peak, readWav (plain).peak / 2, 0.002f);

    // An id in other letter case, or not in the module, gives 1 and leaves the file as it was.
    for (const char* wrong : {"org.sarnik.test.SINE", "org.sarnik.test.none"})
    {
        EXPECT_EQ (runJob ({"--clap-default-state", sine, wrong, pathOf (halfPreset)}).exitCode, 1) << wrong;
        // A preset path that does not exist makes the render fail; only "-" asks for a render
        // without a preset.
        EXPECT_EQ (runJob ({"--clap-render", sine, pathOf (temp.file ("missing")), notes, pathOf (half)}).exitCode, 1);
    }
    EXPECT_TRUE (noTemporaryLeft (temp));
}

TEST (PluginJobProcess, theClapRenderChoosesTheLastInstrumentOrThePresetsPlugin)
{
    TempFolder temp;
    const auto two = pathOf (testClapPlugin ("TwoSynths"));
    const auto notes = pathOf (writeNotes (temp, oneNote));
    const auto wav = temp.file ("out.wav");
    ASSERT_EQ (runJob ({"--clap-render", two, "-", notes, pathOf (wav)}).exitCode, 0);
    // The two plugins differ in level, so the peak tells which one played: 0.5 for the second,
    // 0.25 for the first.
    EXPECT_NEAR (readWav (wav).peak, 0.5f, 0.01f); // the second plugin

    std::vector<std::uint8_t> preset;
    // The last four bytes are a little-endian float: 0x3F800000 is 1.0.
    const std::vector<std::uint8_t> state {'G', 'A', 'I', 'N', 0, 0, 0x80, 0x3F}; // gain 1.0
    // The id in the preset's header picks the plugin. It names the first one on purpose, as the
    // second is what a render without a preset chooses.
    ASSERT_TRUE (writeClapPreset ("org.sarnik.test.first", state, preset));
    const auto presetFile = temp.file ("first.clap-preset");
    ASSERT_TRUE (presetFile.replaceWithData (preset.data(), preset.size()));
    ASSERT_EQ (runJob ({"--clap-render", two, pathOf (presetFile), notes, pathOf (wav)}).exitCode, 0);
    EXPECT_NEAR (readWav (wav).peak, 0.25f, 0.01f);

    // A mono plugin sounds on both channels.
    ASSERT_EQ (runJob ({"--clap-render", pathOf (testClapPlugin ("MonoSynth")), "-", notes, pathOf (wav)}).exitCode, 0);
    const auto mono = readWav (wav);
    // Two silent channels would be equal as well, so the level is checked along with the equality.
    EXPECT_GT (mono.peak, 0.4f);
    EXPECT_TRUE (mono.channelsEqual);
}
} // namespace
} // namespace sarnik

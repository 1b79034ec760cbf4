// The CLAP format, module and instance in process, against the probe test plugin.

#include "PluginJobs/JobTestFiles.h"

#include "PluginJobs/ClapInstance.h"
#include "Support/TestPlugins/TestClapProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace juce
{
// Defined inside JUCE's Linux message code and in no public header, so it is declared here with
// the same signature. Given true it returns false once nothing is pending, which lets the loops
// below end early.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
using namespace sarnik::test;

/** The probe of a loaded test module (the library stays loaded while this handle lives). */
struct ProbeHandle
{
    // Opening a file that is already loaded returns the same copy with one more reference. The
    // record read here is therefore the one that the hosted plugin writes to, as long as both come
    // from the same path.
    explicit ProbeHandle (const juce::File& module)
        : library (dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
    {
        if (library != nullptr)
            if (auto function = reinterpret_cast<SarnikTestProbeFunction> (dlsym (library, "sarnik_test_probe")))
                probe = function();
    }
    // Ends this handle's hold on the library, so `probe` must not be used afterwards. Tests
    // declare the handle before the instance, and locals are destroyed in reverse order, so the
    // instance goes first.
    ~ProbeHandle()
    {
        if (library != nullptr)
            dlclose (library);
    }
    void* library;
    // Stays null when the library or its symbol cannot be found, which is why each test asserts it
    // before use.
    SarnikTestProbe* probe = nullptr;
};

struct Created
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

// Makes an instance the way a host would, from a description. The CLAP id travels in
// descriptiveName, while name only serves messages. The format is a local and ends on return, so
// the instance has to live on without it.
Created create (const char* module, const char* id)
{
    // The message manager takes the thread that first creates it as the message thread, so it has
    // to exist before the plugin is made.
    juce::MessageManager::getInstance();
    ClapPluginFormat format;
    juce::PluginDescription description;
    description.fileOrIdentifier = testClapPlugin (module).getFullPathName();
    description.descriptiveName = id;
    description.name = juce::String ("named ") + id;
    Created created;
    created.instance = format.createInstanceFromDescription (description, 44100.0, 512, created.error);
    return created;
}

TEST (ClapFormat, describesNamedPluginsWithTheirCategories)
{
    juce::MessageManager::getInstance();
    ClapPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto module = testClapPlugin ("Probe");
    format.findAllTypesForFile (types, module.getFullPathName());
    ASSERT_EQ (types.size(), 5); // the nameless one is left out
    const auto& probe = *types[0];
    EXPECT_EQ (probe.name, "Probe");
    EXPECT_EQ (probe.descriptiveName, "org.sarnik.test.probe");
    EXPECT_EQ (probe.pluginFormatName, "CLAP");
    EXPECT_EQ (probe.category, "Instrument");
    EXPECT_EQ (probe.manufacturerName, "Sarnik Tests");
    EXPECT_EQ (probe.version, "1.0");
    EXPECT_EQ (probe.fileOrIdentifier, module.getFullPathName());
    EXPECT_EQ (probe.numInputChannels, 0);
    EXPECT_EQ (probe.numOutputChannels, 2);
    int hash = 0;
    // The expected id is 31 times the value so far plus the next character: "or" gives 111 * 31 +
    // 114 = 3555. The arithmetic is unsigned because it wraps on overflow, where signed overflow
    // would be undefined.
    for (const char c : std::string ("org.sarnik.test.probe"))
        hash = static_cast<int> (31u * static_cast<unsigned> (hash) + static_cast<unsigned> (c));
    EXPECT_EQ (probe.uniqueId, hash);
    // Features "instrument" then "audio-effect"; no vendor.
    const auto& tab = *types[3];
    // The instrument flag and the category are read separately, so one plugin can be an instrument
    // and still be filed under "Fx".
    EXPECT_TRUE (tab.isInstrument);
    EXPECT_EQ (tab.category, "Fx");
    EXPECT_EQ (tab.manufacturerName, "");
    EXPECT_FALSE (types[4]->isInstrument);

    // A module that cannot be started gives an empty list, not an entry without a name.
    for (const char* broken : {"NoEntry", "InitFalse"})
    {
        juce::OwnedArray<juce::PluginDescription> none;
        format.findAllTypesForFile (none, testClapPlugin (broken).getFullPathName());
        EXPECT_TRUE (none.isEmpty()) << broken;
    }
}

TEST (ClapFormat, searchFindsBothLetterCasesOfTheExtension)
{
    TempFolder temp;
    ASSERT_TRUE (temp.file ("a/Lower.clap").create());
    ASSERT_TRUE (temp.file ("a/deep/Upper.CLAP").create());
    ASSERT_TRUE (temp.file ("a/Other.vst3").create());
    ClapPluginFormat format;
    auto found = format.searchPathsForPlugins (juce::FileSearchPath (temp.file ("a").getFullPathName()), true, false);
    // The order in which a folder is read is not fixed. Sorting without regard to case puts "deep"
    // before "Lower", where a case-sensitive sort would turn the two round.
    found.sort (true);
    juce::StringArray expected;
    expected.add (temp.file ("a/deep/Upper.CLAP").getFullPathName());
    expected.add (temp.file ("a/Lower.clap").getFullPathName());
    EXPECT_EQ (found, expected);
    // Without recursion the file in the subfolder is left out.
    EXPECT_EQ (format.searchPathsForPlugins (juce::FileSearchPath (temp.file ("a").getFullPathName()), false, false),
               juce::StringArray (temp.file ("a/Lower.clap").getFullPathName()));
}

TEST (ClapFormat, refusesPluginsItCannotPlayWithAReason)
{
    LogCapture log;
    struct Case
    {
        const char* module;
        const char* id;
        const char* error;
    };
    // The first two exist but have ports the host does not take. The third differs from a real id
    // only in its capitals, so ids are matched by case. The last two never get as far as looking
    // for an id.
    const std::vector<Case> cases {
        {"Probe", "org.sarnik.test.input", clapWrongPortsError},
        {"Probe", "org.sarnik.test.quad", clapWrongPortsError},
        {"Probe", "org.sarnik.test.PROBE", clapNotLoadedError},
        {"NoEntry", "org.sarnik.test.sine", clapNotLoadedError},
        {"InitFalse", "org.sarnik.test.sine", clapNotLoadedError},
    };
    for (const auto& c : cases)
    {
        const auto created = create (c.module, c.id);
        EXPECT_EQ (created.instance, nullptr) << c.id;
        EXPECT_EQ (created.error, c.error) << c.id;
        // The log names the plugin by the description's name, so a refusal can be traced to its
        // plugin even when the module never loaded.
        EXPECT_TRUE (log.all().contains ("CLAP | " + juce::String (c.error) + " | named " + c.id)) << c.id;
    }
    const auto usable = create ("Probe", "org.sarnik.test.probe");
    ASSERT_NE (usable.instance, nullptr);
    EXPECT_EQ (usable.error, "");
}

TEST (ClapInstance, notesReachThePluginAsCoreNoteEvents)
{
    ProbeHandle handle (testClapPlugin ("Probe"));
    ASSERT_NE (handle.probe, nullptr);
    auto& probe = *handle.probe;
    auto created = create ("Probe", "org.sarnik.test.probe");
    ASSERT_NE (created.instance, nullptr);
    auto& instance = *created.instance;
    // Preparing both activates and starts the plugin. Its start has to see an audio thread
    // although the call comes from the test's own thread, and the block size given here is the
    // largest it is promised.
    instance.prepareToPlay (44100.0, 256);
    EXPECT_EQ (probe.maxFrames, 256u);
    EXPECT_TRUE (probe.audioThreadAtStart);
    // Drops whatever was counted so far, so that only the events of the block below remain.
    probe.eventCount = 0;

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, static_cast<juce::uint8> (127)), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 11);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (0)), 20);
    midi.addEvent (juce::MidiMessage::noteOff (2, 64), 30);
    // Lies far beyond the 256 frames of the block; the event must come out at frame 255, the last
    // one, and not be lost.
    midi.addEvent (juce::MidiMessage::noteOn (1, 65, static_cast<juce::uint8> (64)), 900);
    instance.processBlock (buffer, midi);

    // Stops the test here on any other count, since the loop below reads four entries.
    ASSERT_EQ (probe.eventCount, 4); // the controller is left out
    struct Expected
    {
        std::uint16_t type;
        std::uint32_t time;
        std::int16_t key;
        std::int16_t channel;
        double velocity;
    };
    // JUCE counts channels from 1 and CLAP from 0, so channel 3 arrives as 2. A note-on with
    // velocity 0 arrives as a note-off, as MIDI defines it. Velocities are divided by 127, which
    // makes 127 into 1.0 and 64 into about 0.504.
    const Expected expected[] {{clap::CLAP_EVENT_NOTE_ON, 10, 60, 2, 1.0},
                               {clap::CLAP_EVENT_NOTE_OFF, 20, 62, 0, 0.0},
                               {clap::CLAP_EVENT_NOTE_OFF, 30, 64, 1, 0.0},
                               {clap::CLAP_EVENT_NOTE_ON, 255, 65, 0, 64.0 / 127.0}};
    for (int i = 0; i < 4; ++i)
    {
        // The plugin read every event before using any: each kept its own values.
        EXPECT_EQ (probe.events[i].type, expected[i].type) << i;
        EXPECT_EQ (probe.events[i].time, expected[i].time) << i;
        EXPECT_EQ (probe.events[i].key, expected[i].key) << i;
        EXPECT_EQ (probe.events[i].channel, expected[i].channel) << i;
        EXPECT_DOUBLE_EQ (probe.events[i].velocity, expected[i].velocity) << i;
    }
}

TEST (ClapInstance, aRestartRequestedInProcessReactivatesAfterTheBlock)
{
    ProbeHandle handle (testClapPlugin ("Probe"));
    ASSERT_NE (handle.probe, nullptr);
    auto& probe = *handle.probe;
    auto created = create ("Probe", "org.sarnik.test.probe");
    ASSERT_NE (created.instance, nullptr);
    created.instance->prepareToPlay (44100.0, 512);
    // The probe's counters belong to the loaded library and not to one instance, so the test
    // compares with the values before the block.
    const int activations = probe.activations;
    const int deactivations = probe.deactivations;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Makes the plugin ask for a restart from inside its process call, where it cannot be
    // deactivated. The host has to finish the block first, and both counts have moved by one when
    // processBlock returns.
    probe.requestRestart = true;
    created.instance->processBlock (buffer, midi);
    EXPECT_EQ (probe.activations, activations + 1);
    EXPECT_EQ (probe.deactivations, deactivations + 1);
    const int calls = probe.processCalls;
    // A note in the next block proves that the plugin was started again as well as activated: it
    // is called once and sounds.
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, static_cast<juce::uint8> (100)), 0);
    created.instance->processBlock (buffer, midi);
    EXPECT_EQ (probe.processCalls, calls + 1);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.1f);
}

TEST (ClapInstance, aCallbackRequestedBeforeDestructionCallsNothingAfterIt)
{
    ProbeHandle handle (testClapPlugin ("Probe"));
    ASSERT_NE (handle.probe, nullptr);
    auto& probe = *handle.probe;
    // Empties the message queue, but takes at most 100 messages, so that a message which keeps
    // posting others cannot hold the test for good.
    const auto pump = [] {
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    };
    {
        auto created = create ("Probe", "org.sarnik.test.probe");
        ASSERT_NE (created.instance, nullptr);
        created.instance->prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        probe.requestCallback = true;
        created.instance->processBlock (buffer, midi);
        // Read after the block and before the pump, so the one extra call can only have come from
        // the message loop.
        const int calls = probe.mainThreadCalls;
        pump();
        EXPECT_EQ (probe.mainThreadCalls, calls + 1); // delivered while the plugin lives
        // This request is still waiting in the queue when the scope ends and the instance is
        // destroyed.
        probe.requestCallback = true;
        created.instance->processBlock (buffer, midi);
    }
    // Taken after the destruction, so calls made while the plugin was closing do not count. The
    // handle still holds the library, which keeps the record readable.
    const int calls = probe.mainThreadCalls;
    pump();
    EXPECT_EQ (probe.mainThreadCalls, calls);
}

TEST (ClapHost, offersItsFourExtensionsAndAnswersThreadQuestionsTruly)
{
    juce::MessageManager::getInstance();
    ClapHostState state;
    clapHostRecord (state);
    // Points into the state, so the state must outlive every use of the host record.
    const auto* host = &state.host;
    EXPECT_EQ (host->clap_version.major, 1u);
    EXPECT_EQ (host->clap_version.minor, 2u);
    EXPECT_EQ (host->clap_version.revision, 10u);
    EXPECT_STREQ (host->name, "Sarnik");
    EXPECT_STREQ (host->version, "");
    for (const char* id : {"clap.log", "clap.thread-check", "clap.state", "clap.params"})
        EXPECT_NE (host->get_extension (host, id), nullptr) << id;
    for (const char* id : {"clap.gui", "clap.audio-ports", ""})
        EXPECT_EQ (host->get_extension (host, id), nullptr) << id;
    EXPECT_EQ (host->get_extension (host, nullptr), nullptr);

    // The answers depend on two things, the calling thread and the raised flag. The message thread
    // counts as the audio thread only between raise and lower, which is how a block processed on
    // it can look right to the plugin.
    const auto* check = static_cast<const clap::clap_host_thread_check*> (host->get_extension (host, "clap.thread-check"));
    EXPECT_TRUE (check->is_main_thread (host));
    EXPECT_FALSE (check->is_audio_thread (host));
    state.raiseAudioThread();
    EXPECT_TRUE (check->is_audio_thread (host));
    // Both start as true, so a false afterwards must have come from the other thread's questions.
    bool otherMain = true;
    bool otherAudio = true;
    std::thread other ([&] {
        otherMain = check->is_main_thread (host);
        otherAudio = check->is_audio_thread (host);
    });
    other.join();
    // Another thread is neither, even while the flag is raised, and asking made it no message thread.
    EXPECT_FALSE (otherMain);
    EXPECT_FALSE (otherAudio);
    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    state.lowerAudioThread();
    EXPECT_FALSE (check->is_audio_thread (host));

    LogCapture log;
    const auto* logTable = static_cast<const clap::clap_host_log*> (host->get_extension (host, "clap.log"));
    logTable->log (host, 2, "hello");
    // A null message adds no line, so the log below holds just the one entry.
    logTable->log (host, 2, nullptr);
    EXPECT_EQ (log.all(), juce::StringArray ("CLAP | hello"));
}

/** A plugin record that counts the timer ticks and fd events the host delivers. */
struct LoopCounts
{
    std::vector<std::uint32_t> timerIds;
    std::vector<std::pair<int, std::uint32_t>> fdEvents;
};
// The CLAP callbacks are given only the plugin pointer, so the counts sit in a global, which the
// test clears before use. Its vectors have no lock and rely on the callbacks running on the thread
// that pumps the loop.
LoopCounts loopCounts;

void countTimer (const clap::clap_plugin*, std::uint32_t id)
{
    loopCounts.timerIds.push_back (id);
}

void countFd (const clap::clap_plugin*, int fd, std::uint32_t flags)
{
    char byte = 0;
    // Empties the pipe, since a descriptor left readable would be reported again on each pass and
    // one write would count many times. The read end must be non-blocking, or the read after the
    // last byte would hang.
    while (read (fd, &byte, 1) == 1)
    {
    }
    loopCounts.fdEvents.emplace_back (fd, flags);
}

// These tables live as long as the program, because the host keeps using the pointers it was given
// after countingExtension has returned.
const clap::clap_plugin_timer_support countingTimer {countTimer};
const clap::clap_plugin_posix_fd_support countingFd {countFd};

const void* countingExtension (const clap::clap_plugin*, const char* id)
{
    if (std::strcmp (id, clap::extTimerSupport) == 0)
        return &countingTimer;
    if (std::strcmp (id, clap::extPosixFdSupport) == 0)
        return &countingFd;
    return nullptr;
}

/** Runs the loop for the time, or until done holds. */
void pumpFor (int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    // Asks `done` before each pass, so a condition that already holds returns at once. Without one
    // the loop runs for the whole time.
    while (juce::Time::getMillisecondCounter() < end && !(done && done()))
    {
        // Takes pending messages in batches of at most 100, then looks at the clock and the
        // condition again, so a busy queue cannot outlast the limit.
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        juce::Thread::sleep (2);
    }
}

/** Runs the loop until a timer of the test's own, started now at the plugins' 10 ms, has fired
    twice and a readable pipe of its own has been served. By then every timer of 10 ms started
    earlier would have fired, every readable descriptor registered would have been served in the
    same pass as the pipe, and every call posted earlier would have run. */
void turnLoop()
{
    struct Probe : juce::Timer
    {
        int fired = 0;
        void timerCallback() override { ++fired; }
    } probe;
    int ends[2] = {-1, -1};
    ASSERT_EQ (pipe2 (ends, O_NONBLOCK), 0);
    // Written before the descriptor is registered, so the pipe is readable from the first pass on.
    ASSERT_EQ (write (ends[1], "x", 1), 1);
    bool served = false;
    // The byte is never read, so this may run many times; the flag only ever turns true.
    juce::LinuxEventLoop::registerFdCallback (ends[0], [&served] (int) { served = true; });
    probe.startTimer (10);
    // The ten seconds are only a limit for a loop that is stuck. Normally this returns after about
    // two ticks, which lets the tests show that something did not happen without a long fixed
    // wait.
    pumpFor (10000, [&] { return probe.fired >= 2 && served; });
    EXPECT_TRUE (probe.fired >= 2 && served) << "the loop did not turn: " << probe.fired << " ticks, served " << served;
    // The timer and the callback refer to locals of this function, so both are taken down before
    // it returns and before the descriptors are closed.
    probe.stopTimer();
    juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
    close (ends[0]);
    close (ends[1]);
}

TEST (ClapHost, servesTimersAndFdsFromTheMessageLoopOnlyWhereTheProcessRunsOne)
{
    juce::MessageManager::getInstance();
    struct Serving
    {
        // The switch holds for the whole process. Turning it off in a destructor also covers a
        // failed ASSERT, which leaves the test early, so later tests start without a served loop.
        ~Serving() { setClapHostServesMessageLoop (false); }
    } servingEnds;
    ClapHostState state;
    clapHostRecord (state);
    const auto* host = &state.host;
    // A record of zeros with just get_extension filled in is enough, since the host finds the
    // timer and descriptor callbacks through it.
    clap::clap_plugin plugin {};
    plugin.get_extension = countingExtension;
    state.pluginCell->plugin.store (&plugin);
    loopCounts = {};

    // The jobs run no loop: nothing is offered, and a direct call is refused.
    std::uint32_t id = 0;
    EXPECT_EQ (host->get_extension (host, clap::extTimerSupport), nullptr);
    EXPECT_EQ (host->get_extension (host, clap::extPosixFdSupport), nullptr);
    EXPECT_FALSE (clapRegisterTimer (host, 10, &id));
    // A refusal also overwrites the id, which started at 0, so a plugin that ignores the result
    // does not hold a number that looks valid.
    EXPECT_EQ (id, clap::invalidId);

    setClapHostServesMessageLoop (true);
    const auto* timers = static_cast<const clap::clap_host_timer_support*> (host->get_extension (host, clap::extTimerSupport));
    const auto* fds = static_cast<const clap::clap_host_posix_fd_support*> (host->get_extension (host, clap::extPosixFdSupport));
    ASSERT_NE (timers, nullptr);
    ASSERT_NE (fds, nullptr);
    // A period of 0 and a missing place for the id are both refused, as is a call from another
    // thread below.
    EXPECT_FALSE (timers->register_timer (host, 0, &id));
    EXPECT_FALSE (timers->register_timer (host, 10, nullptr));
    bool fromOtherThread = true;
    std::thread other ([&] {
        std::uint32_t ignored = 0;
        fromOtherThread = timers->register_timer (host, 10, &ignored);
    });
    other.join();
    EXPECT_FALSE (fromOtherThread);

    ASSERT_TRUE (timers->register_timer (host, 10, &id));
    EXPECT_NE (id, clap::invalidId);
    pumpFor (10000, [] { return !loopCounts.timerIds.empty(); });
    ASSERT_FALSE (loopCounts.timerIds.empty());
    EXPECT_EQ (loopCounts.timerIds.front(), id);
    EXPECT_TRUE (timers->unregister_timer (host, id));
    // The id is gone after the first removal, so a second one reports false.
    EXPECT_FALSE (timers->unregister_timer (host, id));
    // Read after the timer was removed; any later growth would be a tick from a timer that should
    // have ended.
    const auto ticks = loopCounts.timerIds.size();
    turnLoop();
    EXPECT_EQ (loopCounts.timerIds.size(), ticks);

    int ends[2] = {-1, -1};
    // Non-blocking because countFd reads until the pipe is empty.
    ASSERT_EQ (pipe2 (ends, O_NONBLOCK), 0);
    // Refused in turn: no flags at all, a negative descriptor, changing one that was never
    // registered, and further down registering the same one twice.
    EXPECT_FALSE (fds->register_fd (host, ends[0], 0));
    EXPECT_FALSE (fds->register_fd (host, -1, clap::CLAP_POSIX_FD_READ));
    EXPECT_FALSE (fds->modify_fd (host, ends[0], clap::CLAP_POSIX_FD_READ));
    ASSERT_TRUE (fds->register_fd (host, ends[0], clap::CLAP_POSIX_FD_READ));
    EXPECT_FALSE (fds->register_fd (host, ends[0], clap::CLAP_POSIX_FD_READ));
    // The pipe is still empty, so a registered descriptor without data must bring no event.
    turnLoop();
    EXPECT_TRUE (loopCounts.fdEvents.empty());
    ASSERT_EQ (write (ends[1], "x", 1), 1);
    pumpFor (10000, [] { return !loopCounts.fdEvents.empty(); });
    ASSERT_EQ (loopCounts.fdEvents.size(), 1u);
    EXPECT_EQ (loopCounts.fdEvents[0], std::make_pair (ends[0], static_cast<std::uint32_t> (clap::CLAP_POSIX_FD_READ)));
    // Changing the flags keeps the registration alive: the next byte brings exactly one more
    // event.
    EXPECT_TRUE (fds->modify_fd (host, ends[0], clap::CLAP_POSIX_FD_READ | clap::CLAP_POSIX_FD_ERROR));
    ASSERT_EQ (write (ends[1], "y", 1), 1);
    pumpFor (10000, [] { return loopCounts.fdEvents.size() > 1; });
    EXPECT_EQ (loopCounts.fdEvents.size(), 2u);
    EXPECT_TRUE (fds->unregister_fd (host, ends[0]));
    EXPECT_FALSE (fds->unregister_fd (host, ends[0]));
    // Nobody reads this byte, so it stays in the pipe. When the descriptor is registered again
    // below it is readable at once, and an event would be due straight away.
    ASSERT_EQ (write (ends[1], "z", 1), 1);
    turnLoop();
    EXPECT_EQ (loopCounts.fdEvents.size(), 2u);

    // A plugin that went gets nothing, and the sources' end ends every registration.
    ASSERT_TRUE (timers->register_timer (host, 10, &id));
    ASSERT_TRUE (fds->register_fd (host, ends[0], clap::CLAP_POSIX_FD_READ));
    // The timer and the descriptor stay registered and keep firing, but with the cell empty there
    // is no plugin to hand them to.
    state.pluginCell->plugin.store (nullptr);
    turnLoop();
    EXPECT_EQ (loopCounts.timerIds.size(), ticks);
    EXPECT_EQ (loopCounts.fdEvents.size(), 2u);
    // Ends the sources before the plugin is put back. With a plugin in the cell again, a
    // registration that had survived would show up in the counts.
    state.loopSources.reset();
    state.pluginCell->plugin.store (&plugin);
    turnLoop();
    EXPECT_EQ (loopCounts.timerIds.size(), ticks);
    EXPECT_EQ (loopCounts.fdEvents.size(), 2u);
    close (ends[0]);
    close (ends[1]);
}

TEST (ClapHost, offersItsGuiTableWhereAWindowCanShowAndHandsAskedSizesToTheWindow)
{
    juce::MessageManager::getInstance();
    struct Serving
    {
        ~Serving() { setClapHostServesMessageLoop (false); }
    } servingEnds;
    ClapHostState state;
    clapHostRecord (state);
    const auto* host = &state.host;
    // The jobs show no window: a plugin there is told so by a missing table.
    EXPECT_EQ (host->get_extension (host, clap::extGui), nullptr);
    setClapHostServesMessageLoop (true);
    const auto* gui = static_cast<const clap::clap_host_gui*> (host->get_extension (host, clap::extGui));
    ASSERT_NE (gui, nullptr);
    // A plugin may call any entry of the table without testing it for null, so each one has to be
    // filled.
    for (auto* function : {(void*) gui->resize_hints_changed, (void*) gui->request_resize, (void*) gui->request_show,
                           (void*) gui->request_hide, (void*) gui->closed})
        EXPECT_NE (function, nullptr);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    EXPECT_FALSE (gui->request_resize (host, 800, 107)) << "no window to take it yet";
    state.pluginCell->resizeWindow = [&sizes] (std::uint32_t width, std::uint32_t height) {
        sizes.emplace_back (width, height);
        return true;
    };
    // Called on the message thread, the request reaches the window before it returns, so the size
    // can be checked below without running the loop.
    EXPECT_TRUE (gui->request_resize (host, 800, 107));
    // A width of 0 is refused before it gets to the window, and `sizes` therefore keeps its single
    // entry.
    EXPECT_FALSE (gui->request_resize (host, 0, 107));
    EXPECT_EQ (sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>> {{800, 107}}));
    bool fromOtherThread = false;
    // From another thread the size is only posted, and true means that it was accepted, not that
    // the window has taken it. It arrives when the loop runs.
    std::thread other ([&] { fromOtherThread = gui->request_resize (host, 636, 108); });
    other.join();
    EXPECT_TRUE (fromOtherThread);
    pumpFor (10000, [&sizes] { return sizes.size() > 1; });
    ASSERT_EQ (sizes.size(), 2u) << "delivered on the message thread";
    EXPECT_EQ (sizes[1], std::make_pair (636u, 108u));
    // A size asked for after the window went reaches nothing.
    std::thread late ([&] { gui->request_resize (host, 10, 10); });
    late.join();
    // The request is already queued at this point. The window function is looked up on delivery,
    // so clearing it here is enough to stop the late size.
    state.pluginCell->resizeWindow = nullptr;
    turnLoop();
    EXPECT_EQ (sizes.size(), 2u);
    // These calls must be bearable with no window present; only the request to show has an answer
    // to check.
    EXPECT_TRUE (gui->request_show (host));
    gui->resize_hints_changed (host);
    gui->closed (host, true);
}

TEST (ClapInstance, stateRoundTripsThroughThePluginsStreams)
{
    auto created = create ("Probe", "org.sarnik.test.probe");
    ASSERT_NE (created.instance, nullptr);
    // setStateFromMemory, with its yes or no, belongs to ClapInstance, so the plain JUCE pointer
    // has to be cast first.
    auto* instance = dynamic_cast<ClapInstance*> (created.instance.get());
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_EQ (saved.getSize(), 8u); // written in two writes, kept whole
    EXPECT_EQ (std::memcmp (saved.getData(), "GAIN", 4), 0);
    const char half[8] = {'G', 'A', 'I', 'N', 0, 0, 0, 0x3F};
    EXPECT_TRUE (instance->setStateFromMemory (half, 8));
    // Half a state and a null pointer are both refused, and the state loaded just before must
    // survive them.
    EXPECT_FALSE (instance->setStateFromMemory (half, 4));
    EXPECT_FALSE (instance->setStateFromMemory (nullptr, 8));
    // Starts with other content, so the comparison below also shows that saving replaces the block
    // and does not append to it.
    juce::MemoryBlock again ("keep", 4);
    instance->getStateInformation (again);
    EXPECT_EQ (again, juce::MemoryBlock (half, 8));
}
} // namespace
} // namespace sarnik

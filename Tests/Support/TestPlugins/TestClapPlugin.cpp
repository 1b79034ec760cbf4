// CLAP plugins for the job tests, built on the program's own interface layer.
// One source, one module per kind (TEST_CLAP_KIND): a sine instrument whose gain
// is its state, modules for the edge cases of the host, modules that fault, and
// one whose instrument shows an X11 window (300 x 200: a red square top left, a
// green ramp along the bottom, a background whose blue follows the gain). That
// window draws only from the host's timer, once the X connection registered
// with the host has delivered an expose event. The hostile kinds are sine
// instruments that misbehave while they play (put out values that are no
// numbers, exit with 0, print many bytes or without end, leave a process of
// their own behind), or while they are described (overflow their stack, report
// an absurd number of plugins, carry names made to fool a terminal, print
// without end, take memory without end, also in processes of their own), and
// an effect with a window. The windows open only for a host that offers the GUI
// table; SARNIK_TEST_CLAP_GUI "refuse" or "hang" makes them refuse or hang.

#include "PluginJobs/ClapInterface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "TestClapProbe.h"

using namespace sarnik::clap;

#define KIND_SINE 1
#define KIND_TWO_SYNTHS 2
#define KIND_EFFECTS 3
#define KIND_MONO 4
#define KIND_PROBE 5
#define KIND_CRASH_INIT 6
#define KIND_ABORT_INIT 7
#define KIND_HANG 8
#define KIND_KILL_SELF 9
#define KIND_NO_ENTRY 10
#define KIND_INIT_FALSE 11
#define KIND_WINDOW 12
#define KIND_NOT_A_NUMBER 13
#define KIND_EXIT_ZERO 14
#define KIND_CHATTER 15
#define KIND_FORKS 16
#define KIND_DEEP_INIT 17
#define KIND_ABSURD_COUNT 18
#define KIND_ODD_NAMES 19
#define KIND_WINDOW_EFFECT 20
#define KIND_HUNGRY 21
#define KIND_NOTE_DETECTOR 22

#if TEST_CLAP_KIND == KIND_WINDOW || TEST_CLAP_KIND == KIND_WINDOW_EFFECT
#define TEST_CLAP_HAS_WINDOW 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#else
#define TEST_CLAP_HAS_WINDOW 0
#endif

namespace
{
const char* const instrumentFeatures[] = {"instrument", "synthesizer", nullptr};
const char* const effectFeatures[] = {"audio-effect", nullptr};
const char* const mixedFeatures[] = {"instrument", "audio-effect", nullptr};
const char* const reverbFeatures[] = {"audio-effect", "stereo", "reverb", nullptr};
const char* const detectorFeatures[] = {"note-detector", nullptr};

struct Kind
{
    clap_plugin_descriptor descriptor;
    int inputs;
    int outputs;
    float amplitude;
};

constexpr clap_version_t version {1, 2, 10};

#if TEST_CLAP_KIND == KIND_TWO_SYNTHS
const Kind kinds[] = {
    {{version, "org.sarnik.test.first", "First", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.25f},
    {{version, "org.sarnik.test.second", "Second", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_EFFECTS
const Kind kinds[] = {
    {{version, "org.sarnik.test.effect", "Effect", "Sarnik Tests", "", "", "", "1.0", "", effectFeatures}, 0, 2, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_MONO
const Kind kinds[] = {
    {{version, "org.sarnik.test.mono", "Mono", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 1, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_PROBE
const Kind kinds[] = {
    {{version, "org.sarnik.test.probe", "Probe", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
    {{version, "org.sarnik.test.input", "With Input", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 2, 2, 0.5f},
    {{version, "org.sarnik.test.quad", "Quad", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 4, 0.5f},
    {{version, "org.sarnik.test.nameless", nullptr, "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
    {{version, "org.sarnik.test.tab", "Tab\tName", nullptr, "", "", "", "1.0", "", mixedFeatures}, 0, 2, 0.5f},
    {{version, "org.sarnik.test.breaks", "Breaks", "Line\r\nBreak", "", "", "", "1.0", "", effectFeatures}, 0, 2, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_WINDOW
const Kind kinds[] = {
    {{version, "org.sarnik.test.window", "Window", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_WINDOW_EFFECT
const Kind kinds[] = {
    {{version, "org.sarnik.test.windowfx", "Window Effect", "Sarnik Tests", "", "", "", "1.0", "", reverbFeatures}, 0, 2, 0.5f},
};
#elif TEST_CLAP_KIND == KIND_NOTE_DETECTOR
// Neither instrument nor effect by its own word.
const Kind kinds[] = {
    {{version, "org.sarnik.test.detector", "Detector", "Sarnik Tests", "", "", "", "1.0", "", detectorFeatures}, 2, 2, 0.0f},
};
#elif TEST_CLAP_KIND == KIND_ODD_NAMES
// An escape sequence that colours, a bell, an OSC title, and U+202E that turns what follows around.
const Kind kinds[] = {
    {{version, "org.sarnik.test.odd", "Odd\x1b[31mRed\x1b[0m\x07 Synth", "\xe2\x80\xaeskoobkcaB\x1b]0;title\x07 Tests", "", "",
      "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
};
#else
const Kind kinds[] = {
    {{version, "org.sarnik.test.sine", "Test Sine", "Sarnik Tests", "", "", "", "1.0", "", instrumentFeatures}, 0, 2, 0.5f},
};
#endif
constexpr std::uint32_t kindCount = sizeof (kinds) / sizeof (kinds[0]);

#if TEST_CLAP_KIND == KIND_DEEP_INIT
// Deep enough to overflow any stack: a plugin whose start recurses without end.
int recurse (int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char> (depth);
    return recurse (depth + 1) + frame[0];
}
#endif

#if TEST_CLAP_KIND == KIND_CHATTER
/** Random bytes, control characters among them, on both standard streams; with
    SARNIK_TEST_CLAP_CHATTER "init" or "play", nothing but, where it is called so, a line
    of words again and again for ever. */
void chatter (std::size_t bytes, const char* where)
{
    const char* how = std::getenv ("SARNIK_TEST_CLAP_CHATTER");
    if (how != nullptr && std::strcmp (how, where) != 0)
        return;
    if (how != nullptr)
    {
        static const char line[] = "Chatter tells its whole story once more, from the start\n";
        for (;;)
        {
            [[maybe_unused]] const auto a = ::write (1, line, sizeof (line) - 1);
            [[maybe_unused]] const auto b = ::write (2, line, sizeof (line) - 1);
        }
    }
    static std::uint32_t seed = 12345;
    char buffer[4096];
    for (std::size_t done = 0; done < bytes; done += sizeof (buffer))
    {
        for (auto& c : buffer)
        {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char> (seed >> 16);
        }
        [[maybe_unused]] const auto a = ::write (1, buffer, sizeof (buffer));
        [[maybe_unused]] const auto b = ::write (2, buffer, sizeof (buffer));
    }
}
#endif

#if TEST_CLAP_KIND == KIND_FORKS || TEST_CLAP_KIND == KIND_HUNGRY
/** Writes the process's id as a line to the file, opened with the flags; only calls that are
    safe in a copy of a process with threads. */
void writePidLine (const char* file, int flags)
{
    char digits[24];
    int length = 0;
    for (auto value = static_cast<unsigned long> (getpid()); value > 0 && length < 20; value /= 10)
        digits[length++] = static_cast<char> ('0' + value % 10);
    char text[24];
    for (int i = 0; i < length; ++i)
        text[i] = digits[length - 1 - i];
    text[length++] = '\n';
    const int fd = ::open (file, flags, 0600);
    if (fd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (fd, text, static_cast<std::size_t> (length));
        ::close (fd);
    }
}
#endif

#if TEST_CLAP_KIND == KIND_FORKS
/** A process in a session of its own that would wait for five minutes; its id goes to the
    file SARNIK_TEST_CLAP_PIDFILE names. After the fork only calls that are safe in a
    copy of a process with threads are made. Returns once the id is written: a job that
    ended before would take the process along before the test could see it. */
void leaveProcessBehind()
{
    const char* file = std::getenv ("SARNIK_TEST_CLAP_PIDFILE");
    int written[2] = {-1, -1};
    const bool piped = ::pipe (written) == 0;
    const pid_t pid = fork();
    if (pid != 0)
    {
        if (piped)
        {
            // The end of the pipe, or the process's byte, whichever comes first.
            ::close (written[1]);
            char byte = 0;
            while (::read (written[0], &byte, 1) < 0 && errno == EINTR)
            {
            }
            ::close (written[0]);
        }
        return;
    }
    setsid();
    if (piped)
        ::close (written[0]);
    if (file != nullptr)
        writePidLine (file, O_WRONLY | O_CREAT | O_TRUNC);
    if (piped)
    {
        [[maybe_unused]] const auto told = ::write (written[1], "x", 1);
        ::close (written[1]);
    }
    alarm (300);
    for (;;)
        pause();
}
#endif

#if TEST_CLAP_KIND == KIND_HUNGRY
/** The process's id as a line appended to the file SARNIK_TEST_CLAP_PIDFILE names; only calls
    that are safe in a copy of a process with threads. */
void notePid()
{
    if (const char* file = std::getenv ("SARNIK_TEST_CLAP_PIDFILE"); file != nullptr)
        writePidLine (file, O_WRONLY | O_CREAT | O_APPEND);
}

/** One forked process that maps a gigabyte of shared memory, or four that each take a third
    of the data limit; each waits at most five minutes (its alarm). This process waits for ever. */
[[noreturn]] void takeMemoryInChildren (bool one)
{
    rlimit data {};
    getrlimit (RLIMIT_DATA, &data);
    const auto third = data.rlim_cur == RLIM_INFINITY ? std::size_t (64) << 20 : (std::size_t) data.rlim_cur / 3;
    for (int i = 0; i < (one ? 1 : 4); ++i)
        if (fork() == 0)
        {
            alarm (300);
            notePid();
            if (one)
            {
                constexpr std::size_t chunk = std::size_t (64) << 20;
                for (int c = 0; c < 16; ++c)
                    if (void* bytes = mmap (nullptr, chunk, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
                        bytes != MAP_FAILED)
                        std::memset (bytes, 1, chunk);
            }
            else if (void* bytes = mmap (nullptr, third, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                     bytes != MAP_FAILED)
                std::memset (bytes, 1, third);
            for (;;)
                pause();
        }
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
}
#endif

SarnikTestProbe probe;

struct Voice
{
    int key = -1;
    double phase = 0.0;
};

struct Plugin
{
    clap_plugin clap {};
    const Kind* kind = nullptr;
    const clap_host* host = nullptr;
    float gain = 1.0f;
    double rate = 44100.0;
    Voice voice;
#if TEST_CLAP_HAS_WINDOW
    Display* display = nullptr;
    Window window = 0;
    bool exposed = false;
    std::uint32_t timer = invalidId;
#endif
};

Plugin* self (const clap_plugin* plugin)
{
    return static_cast<Plugin*> (plugin->plugin_data);
}

std::uint32_t portCount (const clap_plugin* plugin, bool isInput)
{
    const auto* kind = self (plugin)->kind;
    return (isInput ? kind->inputs : kind->outputs) > 0 ? 1u : 0u;
}

bool portGet (const clap_plugin* plugin, std::uint32_t index, bool isInput, clap_audio_port_info* info)
{
    if (index != 0)
        return false;
    const auto* kind = self (plugin)->kind;
    info->id = isInput ? 1 : 0;
    std::strcpy (info->name, isInput ? "In" : "Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = static_cast<std::uint32_t> (isInput ? kind->inputs : kind->outputs);
    info->port_type = nullptr;
    info->in_place_pair = invalidId;
    return true;
}

const clap_plugin_audio_ports audioPorts {portCount, portGet};

// The state: "GAIN" and the gain as a 32-bit float.
bool stateSave (const clap_plugin* plugin, const clap_ostream* stream)
{
    char bytes[8] = {'G', 'A', 'I', 'N'};
    std::memcpy (bytes + 4, &self (plugin)->gain, 4);
    // Offered in two writes: a host must append, not replace.
    return stream->write (stream, bytes, 4) == 4 && stream->write (stream, bytes + 4, 4) == 4;
}

bool stateLoad (const clap_plugin* plugin, const clap_istream* stream)
{
    char bytes[8] {};
    std::int64_t got = 0;
    while (got < 8)
    {
        const auto n = stream->read (stream, bytes + got, 8 - static_cast<std::uint64_t> (got));
        if (n <= 0)
            break;
        got += n;
    }
    char extra = 0;
    if (got != 8 || std::memcmp (bytes, "GAIN", 4) != 0 || stream->read (stream, &extra, 1) != 0)
        return false;
    std::memcpy (&self (plugin)->gain, bytes + 4, 4);
    return true;
}

const clap_plugin_state state {stateSave, stateLoad};

bool pluginInit (const clap_plugin* plugin)
{
    auto* p = self (plugin);
    if (p->host != nullptr && p->host->get_extension != nullptr)
    {
        probe.hostHasGui = p->host->get_extension (p->host, "clap.gui") != nullptr;
        probe.hostHasLog = p->host->get_extension (p->host, "clap.log") != nullptr;
    }
    if (const char* gain = std::getenv ("SARNIK_TEST_CLAP_GAIN"))
        p->gain = static_cast<float> (std::atof (gain));
    return true;
}

void pluginDestroy (const clap_plugin* plugin)
{
    ++probe.destroyed;
    delete self (plugin);
}

bool pluginActivate (const clap_plugin* plugin, double rate, std::uint32_t, std::uint32_t maxFrames)
{
#if TEST_CLAP_KIND == KIND_FORKS
    leaveProcessBehind();
#endif
    ++probe.activations;
    probe.maxFrames = maxFrames;
    self (plugin)->rate = rate;
    return true;
}

void pluginDeactivate (const clap_plugin*)
{
    ++probe.deactivations;
}

bool pluginStart (const clap_plugin* plugin)
{
    auto* p = self (plugin);
    const auto* check = p->host != nullptr
                            ? static_cast<const clap_host_thread_check*> (p->host->get_extension (p->host, "clap.thread-check"))
                            : nullptr;
    probe.audioThreadAtStart = check != nullptr && check->is_audio_thread (p->host);
    return true;
}

void pluginStop (const clap_plugin*) {}
void pluginReset (const clap_plugin*) {}

std::int32_t pluginProcess (const clap_plugin* plugin, const clap_process* process)
{
    auto* p = self (plugin);
    ++probe.processCalls;
#if TEST_CLAP_KIND == KIND_EXIT_ZERO
    if (probe.processCalls == 20)
        std::exit (0);
#elif TEST_CLAP_KIND == KIND_CHATTER
    chatter (16 * 1024, "play");
#endif
    const auto count = process->in_events->size (process->in_events);
    // Both kept at once: the host's events must stay valid together.
    std::vector<const clap_event_header*> held;
    for (std::uint32_t i = 0; i < count; ++i)
        held.push_back (process->in_events->get (process->in_events, i));
    for (const auto* header : held)
    {
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        const auto* note = reinterpret_cast<const clap_event_note*> (header);
        if (probe.eventCount < SarnikTestProbe::maxEvents)
            probe.events[probe.eventCount++] = {header->type, header->time, note->key, note->channel, note->velocity,
                                                probe.processCalls};
    }
    const auto& out = process->audio_outputs[0];
    std::uint32_t next = 0;
    for (std::uint32_t frame = 0; frame < process->frames_count; ++frame)
    {
        for (; next < held.size() && held[next] != nullptr && held[next]->time <= frame; ++next)
        {
            const auto* note = reinterpret_cast<const clap_event_note*> (held[next]);
            if (held[next]->type == CLAP_EVENT_NOTE_ON)
                p->voice = {note->key, 0.0};
            else if (held[next]->type == CLAP_EVENT_NOTE_OFF && note->key == p->voice.key)
                p->voice.key = -1;
        }
        float value = 0.0f;
        if (p->voice.key >= 0)
        {
            const double frequency = 440.0 * std::pow (2.0, (p->voice.key - 69) / 12.0);
            value = static_cast<float> (p->kind->amplitude * p->gain * std::sin (p->voice.phase));
            p->voice.phase += 2.0 * M_PI * frequency / p->rate;
#if TEST_CLAP_KIND == KIND_NOT_A_NUMBER
            // "inf" in the environment: infinite; else not a number.
            const char* bad = std::getenv ("SARNIK_TEST_CLAP_BAD");
            if (frame % 64 == 0)
                value = bad != nullptr && std::strcmp (bad, "inf") == 0 ? INFINITY : NAN;
#endif
        }
        for (std::uint32_t c = 0; c < out.channel_count; ++c)
            out.data32[c][frame] = value;
    }
    if (probe.requestRestart.exchange (false) && p->host != nullptr)
        p->host->request_restart (p->host);
    if (probe.requestCallback.exchange (false) && p->host != nullptr)
        p->host->request_callback (p->host);
    return CLAP_PROCESS_CONTINUE;
}

#if TEST_CLAP_HAS_WINDOW
constexpr int windowWidth = 300;
constexpr int windowHeight = 200;

template <typename Table>
const Table* hostExtension (const Plugin* p, const char* id)
{
    return p->host != nullptr && p->host->get_extension != nullptr
               ? static_cast<const Table*> (p->host->get_extension (p->host, id))
               : nullptr;
}

void drawWindow (Plugin* p)
{
    const int blue = std::max (0, std::min (255, static_cast<int> (std::lround (p->gain * 255.0f))));
    auto* pixels = static_cast<char*> (std::malloc (windowWidth * windowHeight * 4));
    auto* words = reinterpret_cast<std::uint32_t*> (pixels);
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x)
        {
            std::uint32_t colour = 0x00100000u | static_cast<std::uint32_t> (blue);
            if (y >= 140)
                colour = static_cast<std::uint32_t> (x * 255 / (windowWidth - 1)) << 8;
            if (x < 40 && y < 40)
                colour = 0x00ff0000u;
            words[y * windowWidth + x] = colour;
        }
    const int screen = DefaultScreen (p->display);
    XImage* image = XCreateImage (p->display, DefaultVisual (p->display, screen), 24, ZPixmap, 0, pixels,
                                  windowWidth, windowHeight, 32, 0);
    XPutImage (p->display, p->window, DefaultGC (p->display, screen), image, 0, 0, 0, 0, windowWidth, windowHeight);
    XDestroyImage (image);
    XFlush (p->display);
}

void readEvents (Plugin* p)
{
    while (p->display != nullptr && XPending (p->display) > 0)
    {
        XEvent event;
        XNextEvent (p->display, &event);
        if (event.type == Expose)
            p->exposed = true;
    }
}

void onTimer (const clap_plugin* plugin, std::uint32_t id)
{
    auto* p = self (plugin);
    if (id == p->timer && p->exposed && p->window != 0)
        drawWindow (p);
}

void onFd (const clap_plugin* plugin, int, std::uint32_t flags)
{
    if ((flags & CLAP_POSIX_FD_READ) != 0)
        readEvents (self (plugin));
}

const clap_plugin_timer_support timerSupport {onTimer};
const clap_plugin_posix_fd_support fdSupport {onFd};

bool guiSupported (const clap_plugin*, const char* api, bool floating)
{
    return !floating && api != nullptr && std::strcmp (api, windowApiX11) == 0;
}

bool guiCreate (const clap_plugin* plugin, const char* api, bool floating)
{
    // As plugins of a common framework do: no window for a host without the GUI table.
    auto* p = self (plugin);
    if (hostExtension<clap_host_gui> (p, "clap.gui") == nullptr)
        return false;
    const char* fault = std::getenv ("SARNIK_TEST_CLAP_GUI");
    if (fault != nullptr && std::strcmp (fault, "refuse") == 0)
        return false;
    if (fault != nullptr && std::strcmp (fault, "hang") == 0)
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    return guiSupported (plugin, api, floating);
}

void guiDestroy (const clap_plugin* plugin)
{
    auto* p = self (plugin);
    if (const auto* timers = hostExtension<clap_host_timer_support> (p, "clap.timer-support"); timers != nullptr
        && p->timer != invalidId)
        timers->unregister_timer (p->host, p->timer);
    if (p->display == nullptr)
        return;
    if (const auto* fds = hostExtension<clap_host_posix_fd_support> (p, "clap.posix-fd-support"))
        fds->unregister_fd (p->host, ConnectionNumber (p->display));
    if (p->window != 0)
        XDestroyWindow (p->display, p->window);
    XCloseDisplay (p->display);
    p->display = nullptr;
    p->window = 0;
}

bool guiSize (const clap_plugin*, std::uint32_t* width, std::uint32_t* height)
{
    *width = windowWidth;
    *height = windowHeight;
    return true;
}

bool guiParent (const clap_plugin* plugin, const clap_window* parent)
{
    auto* p = self (plugin);
    if (parent == nullptr || std::strcmp (parent->api, windowApiX11) != 0 || p->display != nullptr)
        return false;
    p->display = XOpenDisplay (nullptr);
    if (p->display == nullptr)
        return false;
    p->window = XCreateSimpleWindow (p->display, parent->x11, 0, 0, windowWidth, windowHeight, 0, 0, 0);
    XSelectInput (p->display, p->window, ExposureMask);
    XFlush (p->display);
    const auto* fds = hostExtension<clap_host_posix_fd_support> (p, "clap.posix-fd-support");
    return fds != nullptr && fds->register_fd (p->host, ConnectionNumber (p->display), CLAP_POSIX_FD_READ);
}

bool guiShow (const clap_plugin* plugin)
{
    auto* p = self (plugin);
    const auto* timers = hostExtension<clap_host_timer_support> (p, "clap.timer-support");
    if (p->window == 0 || timers == nullptr || !timers->register_timer (p->host, 20, &p->timer))
        return false;
    XMapWindow (p->display, p->window);
    XFlush (p->display);
    return true;
}

bool guiHide (const clap_plugin* plugin)
{
    auto* p = self (plugin);
    if (p->window != 0)
    {
        XUnmapWindow (p->display, p->window);
        XFlush (p->display);
    }
    return true;
}

const clap_plugin_gui gui {guiSupported, nullptr, guiCreate, guiDestroy, nullptr, guiSize, nullptr, nullptr,
                           nullptr, nullptr, guiParent, nullptr, nullptr, guiShow, guiHide};
#endif

const void* pluginExtension (const clap_plugin*, const char* id)
{
    if (std::strcmp (id, "clap.audio-ports") == 0)
        return &audioPorts;
    if (std::strcmp (id, "clap.state") == 0)
        return &state;
#if TEST_CLAP_HAS_WINDOW
    if (std::strcmp (id, "clap.gui") == 0)
        return &gui;
    if (std::strcmp (id, "clap.timer-support") == 0)
        return &timerSupport;
    if (std::strcmp (id, "clap.posix-fd-support") == 0)
        return &fdSupport;
#endif
    return nullptr;
}

void pluginOnMainThread (const clap_plugin*)
{
    ++probe.mainThreadCalls;
}

std::uint32_t factoryCount (const clap_plugin_factory*)
{
#if TEST_CLAP_KIND == KIND_ABSURD_COUNT
    return 0xFFFFFFF0u;
#else
    return kindCount;
#endif
}

const clap_plugin_descriptor* factoryDescriptor (const clap_plugin_factory*, std::uint32_t index)
{
#if TEST_CLAP_KIND == KIND_ABSURD_COUNT
    // The same plugin at every index: a host that believes the count lists it for ever.
    return &kinds[index % kindCount].descriptor;
#else
    return index < kindCount ? &kinds[index].descriptor : nullptr;
#endif
}

const clap_plugin* factoryCreate (const clap_plugin_factory*, const clap_host* host, const char* id)
{
    for (const auto& kind : kinds)
        if (std::strcmp (kind.descriptor.id, id) == 0)
        {
            auto* p = new Plugin();
            p->kind = &kind;
            p->host = host;
            p->clap = {&kind.descriptor, p,
                       pluginInit, pluginDestroy, pluginActivate, pluginDeactivate, pluginStart, pluginStop,
                       pluginReset, pluginProcess, pluginExtension, pluginOnMainThread};
            return &p->clap;
        }
    return nullptr;
}

const clap_plugin_factory factory {factoryCount, factoryDescriptor, factoryCreate};

bool entryInit (const char*)
{
#if TEST_CLAP_KIND == KIND_CRASH_INIT
    volatile int* nowhere = nullptr;
    *nowhere = 1;
#elif TEST_CLAP_KIND == KIND_ABORT_INIT
    std::abort();
#elif TEST_CLAP_KIND == KIND_HANG
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
#elif TEST_CLAP_KIND == KIND_KILL_SELF
    raise (SIGKILL);
#elif TEST_CLAP_KIND == KIND_INIT_FALSE
    return false;
#elif TEST_CLAP_KIND == KIND_DEEP_INIT
    return recurse (0) != 0;
#elif TEST_CLAP_KIND == KIND_CHATTER
    chatter (1024 * 1024, "init");
#elif TEST_CLAP_KIND == KIND_HUNGRY
    // Takes memory without end, each block touched; "new" in the environment through
    // operator new, else through malloc without looking at what it gives, as careless code does.
    // "large" asks once for as much as the data limit allows in all, far from that limit ("errno"
    // does so too, with a call that changes errno before the write);
    // "shared" maps shared memory, which is no data, and keeps it; "fork" leaves that to a
    // process of its own; "forks" starts four that each take a third of the limit in data.
    const char* way = std::getenv ("SARNIK_TEST_CLAP_HUNGRY");
    if (way != nullptr && (std::strcmp (way, "fork") == 0 || std::strcmp (way, "forks") == 0))
        takeMemoryInChildren (std::strcmp (way, "fork") == 0);
    const bool throughNew = way != nullptr && std::strcmp (way, "new") == 0;
    if (way != nullptr && (std::strcmp (way, "large") == 0 || std::strcmp (way, "errno") == 0))
    {
        rlimit data {};
        getrlimit (RLIMIT_DATA, &data);
        const auto size = data.rlim_cur == RLIM_INFINITY ? std::size_t (1) << 40 : (std::size_t) data.rlim_cur;
        auto* bytes = std::malloc (size);
        // "errno": a call between the refusal and the write, as nearly all code makes one, leaves
        // errno saying something else by the time the write faults.
        if (std::strcmp (way, "errno") == 0)
        {
            [[maybe_unused]] volatile int missing = ::access ("/nonexistent/sarnik-test", F_OK);
        }
        std::memset (bytes, 1, size);
    }
    if (way != nullptr && std::strcmp (way, "shared") == 0)
    {
        // A gigabyte at most: a job that does not stop it keeps that much until its time is up.
        constexpr std::size_t chunk = std::size_t (64) << 20;
        for (int i = 0; i < 16; ++i)
            std::memset (mmap (nullptr, chunk, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0), 1, chunk);
        for (;;)
            std::this_thread::sleep_for (std::chrono::seconds (1));
    }
    constexpr std::size_t block = std::size_t (16) << 20;
    for (;;)
    {
        auto* bytes = throughNew ? new char[block] : static_cast<char*> (std::malloc (block));
        std::memset (bytes, 1, block);
    }
#endif
    // The data limit the job gives its plugin, for the tests of how it is chosen.
    if (const char* file = std::getenv ("SARNIK_TEST_CLAP_LIMITFILE"))
        if (std::FILE* out = std::fopen (file, "w"))
        {
            rlimit data {};
            getrlimit (RLIMIT_DATA, &data);
            std::fprintf (out, "%llu", data.rlim_cur == RLIM_INFINITY ? 0ull : (unsigned long long) data.rlim_cur);
            std::fclose (out);
        }
    return true;
}

void entryDeinit() {}

const void* entryFactory (const char* id)
{
    return std::strcmp (id, "clap.plugin-factory") == 0 ? &factory : nullptr;
}
} // namespace

extern "C"
{
#if TEST_CLAP_KIND != KIND_NO_ENTRY
__attribute__ ((visibility ("default"))) extern const clap_plugin_entry clap_entry;
const clap_plugin_entry clap_entry {version, entryInit, entryDeinit, entryFactory};
#endif

__attribute__ ((visibility ("default"))) SarnikTestProbe* sarnik_test_probe()
{
    return &probe;
}
}

#pragma once

// One CLAP plugin as a framework plugin instance: notes in, stereo audio out,
// state through the plugin's state extension. Each instance carries the host
// record the plugin talks back to.

#include "PluginJobs/ClapMessageLoop.h"
#include "PluginJobs/ClapModule.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace sarnik
{
/** The plugin an instance holds, shared so that a posted callback can see it went. */
struct ClapPluginCell
{
    std::atomic<const clap::clap_plugin*> plugin { nullptr };
    /** The window that shows the plugin's editor takes a size the plugin asks for;
        set and used on the message thread only, empty while no editor shows. */
    std::function<bool (std::uint32_t width, std::uint32_t height)> resizeWindow;
};

struct ClapHostState
{
    clap::clap_host host {};
    clap::clap_host_log logTable {};
    clap::clap_host_thread_check threadCheckTable {};
    clap::clap_host_state stateTable {};
    clap::clap_host_params paramsTable {};
    clap::clap_host_gui guiTable {};
    clap::clap_host_timer_support timerTable {};
    clap::clap_host_posix_fd_support fdTable {};
    std::atomic<bool> restartRequested { false };
    /** The thread that raised the audio-thread flag; none while it is lowered. */
    std::atomic<std::thread::id> audioThread {};
    std::shared_ptr<ClapPluginCell> pluginCell = std::make_shared<ClapPluginCell>();
    /** The plugin's timers and fds; made at its first registration. */
    std::unique_ptr<ClapLoopSources> loopSources;

    void raiseAudioThread() { audioThread.store (std::this_thread::get_id()); }
    void lowerAudioThread() { audioThread.store (std::thread::id()); }
};

/** Fills the host record: version, names, the host functions and the extension tables. */
void clapHostRecord (ClapHostState& state);

const void* clapHostGetExtension (const clap::clap_host* host, const char* id);
void clapHostLog (const clap::clap_host* host, std::int32_t severity, const char* message);
bool clapIsMainThread (const clap::clap_host* host);
bool clapIsAudioThread (const clap::clap_host* host);
void clapRequestRestart (const clap::clap_host* host);
void clapRequestCallback (const clap::clap_host* host);
/** The editor's window: a size the plugin asks for goes to the cell's window, from
    another thread by way of the message thread. Showing and hiding are the
    picture program's own doing. */
bool clapGuiRequestResize (const clap::clap_host* host, std::uint32_t width, std::uint32_t height);
bool clapGuiRequestShow (const clap::clap_host* host);
bool clapGuiRequestHide (const clap::clap_host* host);
void clapGuiClosed (const clap::clap_host* host, bool wasDestroyed);
/** Timers and fds, on the message thread of a process that serves the loop; else false. */
bool clapRegisterTimer (const clap::clap_host* host, std::uint32_t periodMs, std::uint32_t* timerId);
bool clapUnregisterTimer (const clap::clap_host* host, std::uint32_t timerId);
bool clapRegisterFd (const clap::clap_host* host, int fd, std::uint32_t flags);
bool clapModifyFd (const clap::clap_host* host, int fd, std::uint32_t flags);
bool clapUnregisterFd (const clap::clap_host* host, int fd);

class ClapInstance final : public juce::AudioPluginInstance
{
public:
    ClapInstance (ClapModule module, const clap::clap_plugin_descriptor* descriptor, double sampleRate, int blockSize);
    ~ClapInstance() override;

    /** A plugin exists, it has no main input and a main output of one or two channels. */
    bool isUsable() const;
    void stopAndDeactivate();
    /** Loads a state and reports the plugin's answer; false without plugin, state extension or bytes. */
    bool setStateFromMemory (const void* bytes, int size);

    int mainInputChannels() const { return mainInputs; }
    int mainOutputChannels() const { return mainOutputs; }
    ClapHostState& hostState() { return host; }
    const clap::clap_plugin* clapPlugin() const { return plugin; }

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

private:
    bool activateAndStart();
    void buildEvents (const juce::MidiBuffer& midi, int frames);

    ClapModule module;
    const clap::clap_plugin_descriptor* descriptor = nullptr;
    ClapHostState host;
    const clap::clap_plugin* plugin = nullptr;
    const clap::clap_plugin_audio_ports* audioPorts = nullptr;
    const clap::clap_plugin_state* state = nullptr;
    int mainInputs = 0;
    int mainOutputs = 0;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool active = false;
    bool processing = false;
    /** The block's note events; they stay valid until process returns. */
    std::vector<clap::clap_event_note> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapInstance)
};
} // namespace sarnik

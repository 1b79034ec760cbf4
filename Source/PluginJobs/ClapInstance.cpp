/*
 * Runs one CLAP plugin behind JUCE's plugin interface: it fills the host's function tables,
 * creates the plugin and translates audio, notes and state between the two. The plugin calls back
 * through the host record, whose host_data leads to the ClapHostState with its flags, loop
 * registrations and plugin cell. Posted messages hold that cell weakly, so they do nothing once
 * the destructor has emptied it. Processing follows a fixed order: activate, start, process, stop,
 * deactivate, with the audio thread role raised around start, process and stop.
 */
#include "PluginJobs/ClapInstance.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Relies on clapHostRecord having stored the state's own address in host_data, so the state must
// not move while a plugin holds the host record.
ClapHostState* stateOf (const clap::clap_host* host)
{
    return host == nullptr ? nullptr : static_cast<ClapHostState*> (host->host_data);
}

// These fill table entries that need no action here, so that a plugin can call them without
// meeting a null pointer.
void doNothing (const clap::clap_host*) {}
void rescanNothing (const clap::clap_host*, std::uint32_t) {}
void clearNothing (const clap::clap_host*, std::uint32_t, std::uint32_t) {}

/** Delivers a requested callback on the message thread while the plugin lives. */
class ClapCallbackMessage final : public juce::CallbackMessage
{
public:
    // The reference is weak because the message may arrive after the instance has gone.
    explicit ClapCallbackMessage (std::weak_ptr<ClapPluginCell> cellToCall) : cell (std::move (cellToCall)) {}
    void messageCallback() override
    {
        // The lock keeps the cell alive during the call, and the pointer is loaded once, so the
        // tests and the call see the same plugin.
        if (auto held = cell.lock())
            if (const auto* plugin = held->plugin.load(); plugin != nullptr && plugin->on_main_thread != nullptr)
                plugin->on_main_thread (plugin);
    }

private:
    std::weak_ptr<ClapPluginCell> cell;
};

struct EventList
{
    const std::vector<clap::clap_event_note>* events;
};

std::uint32_t eventCount (const clap::clap_input_events* list)
{
    return static_cast<std::uint32_t> (static_cast<const EventList*> (list->ctx)->events->size());
}

// The header is the first member of a CLAP note event, so the plugin reaches the whole note
// through this pointer. The pointer leads into the events vector, which must not change during
// process.
const clap::clap_event_header* eventAt (const clap::clap_input_events* list, std::uint32_t index)
{
    const auto& events = *static_cast<const EventList*> (list->ctx)->events;
    return index < events.size() ? &events[index].header : nullptr;
}

// Answering true tells the plugin that its event was taken, although nothing is kept.
bool dropEvent (const clap::clap_output_events*, const clap::clap_event_header*)
{
    return true;
}

std::int64_t appendToVector (const clap::clap_ostream* stream, const void* buffer, std::uint64_t size)
{
    auto& bytes = *static_cast<std::vector<std::uint8_t>*> (stream->ctx);
    // A null buffer is an error only when bytes are announced; with size 0 nothing is appended and
    // 0 is returned.
    if (buffer == nullptr && size > 0)
        return -1;
    const auto* from = static_cast<const std::uint8_t*> (buffer);
    bytes.insert (bytes.end(), from, from + size);
    return static_cast<std::int64_t> (size);
}

// position never exceeds size, so the subtraction in readFromCursor cannot wrap round.
struct ReadCursor
{
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position;
};

std::int64_t readFromCursor (const clap::clap_istream* stream, void* buffer, std::uint64_t size)
{
    auto& cursor = *static_cast<ReadCursor*> (stream->ctx);
    // A short read is normal: with 10 bytes, position 8 and a request for 4, the plugin gets 2,
    // and the next call returns 0 for the end.
    const auto count = std::min<std::uint64_t> (size, cursor.size - cursor.position);
    if (count > 0)
    {
        if (buffer == nullptr)
            return -1;
        std::memcpy (buffer, cursor.bytes + cursor.position, count);
    }
    cursor.position += count;
    return static_cast<std::int64_t> (count);
}

// Room taken in prepareToPlay. clear keeps the capacity, so a block with up to 4096 notes needs no
// allocation while audio runs.
constexpr std::size_t reservedEvents = 4096;
} // namespace

// Must run before create_plugin, which receives this record and may already use it.
void clapHostRecord (ClapHostState& state)
{
    state.host.clap_version = {clap::versionMajor, clap::versionMinor, clap::versionRevision};
    state.host.host_data = &state;
    state.host.name = "Sarnik";
    state.host.vendor = "Sarnik";
    state.host.url = "https://www.example.invalid/sarnik/"; // the product page
    state.host.version = "";
    state.host.get_extension = clapHostGetExtension;
    state.host.request_restart = clapRequestRestart;
    state.host.request_process = doNothing;
    state.host.request_callback = clapRequestCallback;
    state.logTable.log = clapHostLog;
    state.threadCheckTable.is_main_thread = clapIsMainThread;
    state.threadCheckTable.is_audio_thread = clapIsAudioThread;
    state.stateTable.mark_dirty = doNothing;
    state.paramsTable.rescan = rescanNothing;
    state.paramsTable.clear = clearNothing;
    state.paramsTable.request_flush = doNothing;
    state.guiTable.resize_hints_changed = doNothing;
    state.guiTable.request_resize = clapGuiRequestResize;
    state.guiTable.request_show = clapGuiRequestShow;
    state.guiTable.request_hide = clapGuiRequestHide;
    state.guiTable.closed = clapGuiClosed;
    state.timerTable.register_timer = clapRegisterTimer;
    state.timerTable.unregister_timer = clapUnregisterTimer;
    state.fdTable.register_fd = clapRegisterFd;
    state.fdTable.modify_fd = clapModifyFd;
    state.fdTable.unregister_fd = clapUnregisterFd;
}

// The returned tables are members of the state, so they last as long as it does. An unknown id
// gives null, which tells the plugin that the host lacks the extension.
const void* clapHostGetExtension (const clap::clap_host* host, const char* id)
{
    auto* state = stateOf (host);
    if (state == nullptr || id == nullptr)
        return nullptr;
    const std::string_view name (id);
    if (name == clap::extLog)
        return &state->logTable;
    if (name == clap::extThreadCheck)
        return &state->threadCheckTable;
    if (name == clap::extState)
        return &state->stateTable;
    if (name == clap::extParams)
        return &state->paramsTable;
    // A window lives only where the message loop runs: the jobs show none.
    if (clapHostServesMessageLoop())
    {
        if (name == clap::extGui)
            return &state->guiTable;
        if (name == clap::extTimerSupport)
            return &state->timerTable;
        if (name == clap::extPosixFdSupport)
            return &state->fdTable;
    }
    return nullptr;
}

void clapHostLog (const clap::clap_host*, std::int32_t, const char* message)
{
    if (message != nullptr)
        juce::Logger::writeToLog ("CLAP | " + juce::String::fromUTF8 (message));
}

bool clapIsMainThread (const clap::clap_host*)
{
    // Asking never makes the asker the message thread: the job or program made it first.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

bool clapIsAudioThread (const clap::clap_host* host)
{
    auto* state = stateOf (host);
    return state != nullptr && state->audioThread.load() == std::this_thread::get_id();
}

// Only leaves a flag, since the plugin may be inside process when it asks. processBlock carries
// out the restart after that call has returned.
void clapRequestRestart (const clap::clap_host* host)
{
    if (auto* state = stateOf (host))
        state->restartRequested.store (true);
}

void clapRequestCallback (const clap::clap_host* host)
{
    // JUCE's message queue holds posted messages by reference count, so the plain new needs no
    // matching delete.
    if (auto* state = stateOf (host))
        (new ClapCallbackMessage (state->pluginCell))->post();
}

// On the message thread the answer is the window's own. From another thread the request is queued,
// and true means only that it was passed on, not that the size changed.
bool clapGuiRequestResize (const clap::clap_host* host, std::uint32_t width, std::uint32_t height)
{
    auto* state = stateOf (host);
    if (state == nullptr || width == 0 || height == 0)
        return false;
    if (clapIsMainThread (host))
    {
        const auto& resize = state->pluginCell->resizeWindow;
        return resize && resize (width, height);
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;
    // The editor may be gone by the time the message thread gets to it.
    juce::MessageManager::callAsync ([cell = std::weak_ptr<ClapPluginCell> (state->pluginCell), width, height] {
        if (const auto held = cell.lock(); held != nullptr && held->resizeWindow)
            held->resizeWindow (width, height);
    });
    return true;
}

bool clapGuiRequestShow (const clap::clap_host*)
{
    // The window is shown as soon as the editor is made.
    return true;
}

bool clapGuiRequestHide (const clap::clap_host*)
{
    // A picture needs the window shown.
    return false;
}

void clapGuiClosed (const clap::clap_host*, bool) {}

namespace
{
/** The registrations of a host on its message thread, made when first needed. */
ClapLoopSources* loopSourcesOf (const clap::clap_host* host)
{
    auto* state = stateOf (host);
    if (state == nullptr || !clapHostServesMessageLoop() || !clapIsMainThread (host))
        return nullptr;
    // The registrations receive the plugin cell, the same one that the destructor empties.
    if (state->loopSources == nullptr)
        state->loopSources = std::make_unique<ClapLoopSources> (state->pluginCell);
    return state->loopSources.get();
}
} // namespace

// On every failure a given timerId is set to the invalid id, so the plugin never reads a leftover
// number. Calls off the message thread fail too, because loopSourcesOf gives null there.
bool clapRegisterTimer (const clap::clap_host* host, std::uint32_t periodMs, std::uint32_t* timerId)
{
    auto* sources = loopSourcesOf (host);
    std::uint32_t id = clap::invalidId;
    const bool added = sources != nullptr && timerId != nullptr && sources->addTimer (periodMs, id);
    if (timerId != nullptr)
        *timerId = added ? id : clap::invalidId;
    return added;
}

bool clapUnregisterTimer (const clap::clap_host* host, std::uint32_t timerId)
{
    auto* sources = loopSourcesOf (host);
    return sources != nullptr && sources->removeTimer (timerId);
}

bool clapRegisterFd (const clap::clap_host* host, int fd, std::uint32_t flags)
{
    auto* sources = loopSourcesOf (host);
    return sources != nullptr && sources->addFd (fd, flags);
}

bool clapModifyFd (const clap::clap_host* host, int fd, std::uint32_t flags)
{
    auto* sources = loopSourcesOf (host);
    return sources != nullptr && sources->changeFd (fd, flags);
}

bool clapUnregisterFd (const clap::clap_host* host, int fd)
{
    auto* sources = loopSourcesOf (host);
    return sources != nullptr && sources->removeFd (fd);
}

// Failure throws nothing: plugin stays null, which loadClapForLook checks through clapPlugin, and
// the other methods test it or the flags that depend on it.
ClapInstance::ClapInstance (ClapModule moduleToOwn, const clap::clap_plugin_descriptor* descriptorToUse,
                            double rate, int block)
    : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      module (std::move (moduleToOwn)), descriptor (descriptorToUse), sampleRate (rate), blockSize (block)
{
    clapHostRecord (host);
    if (!module.isLoaded() || descriptor == nullptr || descriptor->id == nullptr
        || module.factory()->create_plugin == nullptr)
        return;
    const auto* created = module.factory()->create_plugin (module.factory(), &host.host, descriptor->id);
    if (created == nullptr)
        return;
    // Stored before init, because the plugin may request a callback while it initialises and the
    // message finds it through this cell.
    host.pluginCell->plugin.store (created);
    if (created->init == nullptr || !created->init (created))
    {
        // The cell is emptied before destroy, so that a callback message still waiting finds no
        // plugin.
        host.pluginCell->plugin.store (nullptr);
        if (created->destroy != nullptr)
            created->destroy (created);
        return;
    }
    // Set only after init succeeded. After a failed init the plugin was destroyed above, and the
    // null member keeps the destructor from destroying it again.
    plugin = created;
    if (plugin->get_extension != nullptr)
    {
        // CLAP lets the host ask for plugin extensions only once init has been called, hence the
        // place of these lines.
        audioPorts = static_cast<const clap::clap_plugin_audio_ports*> (plugin->get_extension (plugin, clap::extAudioPorts));
        state = static_cast<const clap::clap_plugin_state*> (plugin->get_extension (plugin, clap::extState));
    }
    if (audioPorts == nullptr || audioPorts->count == nullptr || audioPorts->get == nullptr)
        return;
    for (const bool isInput : {false, true})
    {
        // No plugin has more ports than this; an absurd count must not hold the job for hours.
        const auto count = std::min<std::uint32_t> (audioPorts->count (plugin, isInput), 1024);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            clap::clap_audio_port_info info {};
            // Only ports flagged as main count. Should several on one side carry the flag, the
            // last one sets the number.
            if (audioPorts->get (plugin, i, isInput, &info) && (info.flags & clap::CLAP_AUDIO_PORT_IS_MAIN) != 0)
                (isInput ? mainInputs : mainOutputs) = static_cast<int> (info.channel_count);
        }
    }
}

// The order matters: processing ends first, then the cell is emptied so that no message reaches a
// dying plugin, then the plugin is destroyed.
ClapInstance::~ClapInstance()
{
    stopAndDeactivate();
    host.pluginCell->plugin.store (nullptr);
    if (plugin != nullptr && plugin->destroy != nullptr)
        plugin->destroy (plugin);
    plugin = nullptr;
    // After destroy, so that the plugin's own unregistering finds its entries.
    host.loopSources.reset();
    host.pluginCell.reset();
    // Comes last, since destroy is code of this module.
    module.release();
}

// Accepts what can be played as an instrument: no main input and one or two output channels. An
// effect fails here and is never activated, yet its instance exists and can show an editor.
bool ClapInstance::isUsable() const
{
    return plugin != nullptr && mainInputs == 0 && (mainOutputs == 1 || mainOutputs == 2);
}

const juce::String ClapInstance::getName() const
{
    return descriptor != nullptr && descriptor->name != nullptr ? juce::String::fromUTF8 (descriptor->name)
                                                                : juce::String();
}

// Needs a plugin that is present and inactive; both callers stop it first. When activation fails,
// processing is still false from that stop and is returned as such. A plugin without
// start_processing counts as started.
bool ClapInstance::activateAndStart()
{
    // The smallest block is announced as 1 frame and the largest as blockSize, raised to 1 if it
    // is 0 or less.
    active = plugin->activate != nullptr
             && plugin->activate (plugin, sampleRate, 1, static_cast<std::uint32_t> (std::max (1, blockSize)));
    if (active)
    {
        host.raiseAudioThread();
        processing = plugin->start_processing == nullptr || plugin->start_processing (plugin);
        host.lowerAudioThread();
    }
    return processing;
}

void ClapInstance::prepareToPlay (double rate, int block)
{
    if (!isUsable())
        return;
    // CLAP fixes rate and block size at activation, so a running plugin has to be deactivated
    // before new values apply.
    stopAndDeactivate();
    sampleRate = rate;
    blockSize = block;
    events.reserve (reservedEvents);
    activateAndStart();
}

void ClapInstance::releaseResources()
{
    stopAndDeactivate();
}

// The two flags make repeated calls harmless: after releaseResources the destructor finds both
// false and does nothing here.
void ClapInstance::stopAndDeactivate()
{
    if (plugin == nullptr)
        return;
    if (processing)
    {
        // stop_processing belongs to the audio thread, deactivate to the main thread, so the role
        // is lowered between them.
        host.raiseAudioThread();
        if (plugin->stop_processing != nullptr)
            plugin->stop_processing (plugin);
        host.lowerAudioThread();
        processing = false;
    }
    if (active)
    {
        if (plugin->deactivate != nullptr)
            plugin->deactivate (plugin);
        active = false;
    }
}

// Needs at least 1 frame, as std::clamp requires an upper bound not below the lower; processBlock
// leaves early on 0 frames.
void ClapInstance::buildEvents (const juce::MidiBuffer& midi, int frames)
{
    events.clear();
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        // Only note-on and note-off messages pass; controllers, pitch bend and the rest are
        // dropped. The length is tested first, so the three bytes read below exist.
        if (metadata.numBytes < 3 || data[0] < 0x80 || data[0] > 0x9F)
            continue;
        // A note-on with velocity 0 means note-off in MIDI: 0x93, 60, 0 releases key 60 on channel
        // 3, counted from 0.
        const bool on = (data[0] & 0xF0) == 0x90 && data[2] > 0;
        clap::clap_event_note note {};
        note.header.size = sizeof (clap::clap_event_note);
        // A position outside the block is moved to its edge: in 512 frames, 600 becomes 511.
        note.header.time = static_cast<std::uint32_t> (std::clamp (metadata.samplePosition, 0, frames - 1));
        note.header.space_id = clap::CLAP_CORE_EVENT_SPACE_ID;
        note.header.type = on ? clap::CLAP_EVENT_NOTE_ON : clap::CLAP_EVENT_NOTE_OFF;
        note.header.flags = 0;
        // In CLAP -1 means that no note id is given, so notes are matched by port, channel and
        // key.
        note.note_id = -1;
        note.port_index = 0;
        note.channel = static_cast<std::int16_t> (data[0] & 0x0F);
        note.key = static_cast<std::int16_t> (data[1]);
        // MIDI's 0 to 127 becomes 0.0 to 1.0, so 127 gives exactly 1.0. A release velocity is not
        // passed on.
        note.velocity = on ? data[2] / 127.0 : 0.0;
        events.push_back (note);
    }
}

void ClapInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int frames = buffer.getNumSamples();
    // Without a started plugin the buffer is silenced, so that old samples are not heard as
    // output.
    if (!processing || frames == 0)
    {
        if (!buffer.hasBeenCleared())
            buffer.clear();
        return;
    }
    buildEvents (midi, frames);
    std::array<float*, 2> channels {};
    const int outputs = std::min (mainOutputs, 2);
    // With two outputs and a buffer of one channel, both pointers lead to channel 0, so the plugin
    // still gets a valid pointer for each.
    for (int c = 0; c < outputs; ++c)
        channels[static_cast<std::size_t> (c)] = buffer.getWritePointer (std::min (c, buffer.getNumChannels() - 1));

    clap::clap_audio_buffer output {};
    output.data32 = channels.data();
    output.channel_count = static_cast<std::uint32_t> (outputs);
    clap::clap_audio_buffer input = output;
    EventList list {&events};
    clap::clap_input_events inEvents {&list, eventCount, eventAt};
    clap::clap_output_events outEvents {nullptr, dropEvent};
    clap::clap_process call {};
    // -1 and the null transport tell the plugin that the host offers neither a steady sample clock
    // nor a song position.
    call.steady_time = -1;
    call.frames_count = static_cast<std::uint32_t> (frames);
    call.transport = nullptr;
    call.audio_inputs = mainInputs != 0 ? &input : nullptr;
    call.audio_inputs_count = mainInputs != 0 ? 1u : 0u;
    call.audio_outputs = &output;
    call.audio_outputs_count = 1;
    call.in_events = &inEvents;
    call.out_events = &outEvents;

    host.raiseAudioThread();
    if (plugin->process != nullptr)
        plugin->process (plugin, &call);
    host.lowerAudioThread();

    // A mono plugin wrote only channel 0; the copy makes it sound on both sides.
    if (mainOutputs == 1 && buffer.getNumChannels() > 1 && !buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, frames);

    // exchange reads and clears the flag in one step before the restart, so a request made during
    // the restart is kept for the next block.
    if (host.restartRequested.exchange (false))
    {
        stopAndDeactivate();
        activateAndStart();
    }
}

// The state is collected in a vector first, so the destination stays untouched when the plugin has
// no state extension or reports failure.
void ClapInstance::getStateInformation (juce::MemoryBlock& destination)
{
    if (plugin == nullptr || state == nullptr || state->save == nullptr)
        return;
    std::vector<std::uint8_t> bytes;
    clap::clap_ostream stream {&bytes, appendToVector};
    if (state->save (plugin, &stream))
        destination.replaceAll (bytes.data(), bytes.size());
}

// JUCE's signature has no room for a result, so a refusal is lost here; a caller that must know
// uses setStateFromMemory.
void ClapInstance::setStateInformation (const void* data, int sizeInBytes)
{
    setStateFromMemory (data, sizeInBytes);
}

// True only when the plugin itself accepted the state. A size of 0 is passed on, and the plugin
// then meets the end at its first read.
bool ClapInstance::setStateFromMemory (const void* bytes, int size)
{
    if (plugin == nullptr || state == nullptr || state->load == nullptr || bytes == nullptr || size < 0)
        return false;
    ReadCursor cursor {static_cast<const std::uint8_t*> (bytes), static_cast<std::size_t> (size), 0};
    clap::clap_istream stream {&cursor, readFromCursor};
    return state->load (plugin, &stream);
}

void ClapInstance::fillInPluginDescription (juce::PluginDescription& description) const
{
    if (descriptor == nullptr)
    {
        description.uniqueId = 0;
        return;
    }
    clapDescriptorToDescription (description, descriptor, module.file);
    // The channel counts come from the main ports read in the constructor, so they are set after
    // the descriptor's data.
    description.numInputChannels = mainInputs;
    description.numOutputChannels = mainOutputs;
}
} // namespace sarnik

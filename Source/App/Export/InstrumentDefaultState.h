#pragma once

// The default state of the export instrument, for the targets that carry a
// plugin only with its settings (DAWproject for VST3 and CLAP, REAPER and FL
// Studio for CLAP). The state is read by this program started again with a
// plugin job option, on a thread of its own, into one answer file that the
// export reads again; the card shows "Reading settings" meanwhile and, for
// DAWproject, that the plugin is left out when the read fails.

#include "App/Export/ExportInstrumentPanel.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace sarnik
{

/** The default-state reads of one export panel. Message thread only; the read
    itself runs on a thread named "VST3 default state" (CLAP plugins too). */
class StateReadController : public std::enable_shared_from_this<StateReadController>
{
public:
    /** Whether an answer file holds the state of exactly that plugin. */
    using StateCheck = std::function<bool (const juce::File& answerFile, const juce::String& pluginId)>;

    StateReadController (juce::File answerFile, StateCheck holdsStateOf);
    /** Cancels a running read and waits for its thread. */
    ~StateReadController();

    /** Cancels, then starts the child for the plugin; the card shows busy. */
    void start (const std::weak_ptr<ExportInstrumentPanel>& panel, const juce::File& pluginFile,
                const juce::String& pluginId);
    /** A newer generation; a running read has its child killed and its thread waited for. */
    void cancel();

    bool holdsState (const juce::String& pluginId) const;
    bool isReading() const { return job != nullptr; }
    std::uint64_t generation() const { return currentGeneration; }
    const juce::File& answerFile() const { return answer; }

    /** The program started for the read (this program by default; tests give a script). */
    juce::File program = pluginJobProgram();

private:
    class Job;

    juce::File answer;
    StateCheck check;
    std::uint64_t currentGeneration = 0;
    std::shared_ptr<Job> job;
};

/** Keeps the chosen instrument's default state at hand for the panel's target:
    nothing is needed (flags cleared, reads cancelled) unless the target needs
    the state of that format; a stored state of an installed plugin ends it too;
    else the read starts for the installed plugin's file. */
void ensureInstrumentDefaultState (const std::shared_ptr<ExportInstrumentPanel>& panel,
                                   const ExportInstrumentChoice& choice, const InstalledPluginList& list,
                                   StateReadController& controller);

/** Whether the target needs the default state of a plugin of that format. */
bool targetNeedsDefaultState (int target, const std::string& format);

} // namespace sarnik

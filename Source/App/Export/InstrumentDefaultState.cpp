/*
 * Gets the default state of the export instrument by running a child program on a thread and
 * reporting the outcome back to the panel. ensureInstrumentDefaultState decides whether a read is
 * needed and either cancels or calls start, which creates a Job. The job waits for the child,
 * checks the answer file and posts the result to the message thread. A generation number, raised
 * by each cancel, lets a late result be told from the current one.
 */
#include "App/Export/InstrumentDefaultState.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginJobAnswers.h"

namespace sarnik
{
namespace
{
// Milliseconds, so a child gets 30 seconds to answer.
constexpr int stateReadLimitMs = 30000;
} // namespace

// One read on its own thread. It holds copies and weak pointers, so a running job keeps neither
// the controller nor the panel alive.
class StateReadController::Job : public juce::Thread
{
public:
    Job (juce::StringArray commandLine, juce::File answerFile, StateCheck holdsStateOf, juce::String plugin,
         std::weak_ptr<StateReadController> controller, std::weak_ptr<ExportInstrumentPanel> panel,
         std::uint64_t generation)
        : juce::Thread ("VST3 default state"),
          command (std::move (commandLine)),
          answer (std::move (answerFile)),
          check (std::move (holdsStateOf)),
          pluginId (std::move (plugin)),
          owner (std::move (controller)),
          window (std::move (panel)),
          jobGeneration (generation)
    {
    }

    // The run ends soon after the flag is set (the child is killed within one poll),
    // so waiting for it here keeps the thread from outliving its object.
    ~Job() override
    {
        cancelRequested = true;
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        bool success = runPluginJobForFile (command, answer, stateReadLimitMs, &cancelRequested);
        // A child that ended well is not enough: the answer file must also hold the state of this
        // very plugin. Without a check function the read counts as failed.
        if (success)
            success = check != nullptr && check (answer, pluginId);
        if (cancelRequested)
            return;
        // Everything is captured by value because the job may already be destroyed when the
        // message is handled.
        platform::postToMessageThread ([controller = owner, panel = window, generation = jobGeneration, success]
                                       {
                                           const auto reads = controller.lock();
                                           const auto shown = panel.lock();
                                           // A cancel can come after the message was posted. If
                                           // job 1 posts and start then raises the generation to
                                           // 2, the message still carries 1 and is dropped,
                                           // leaving the newer job and its busy flag alone.
                                           if (reads == nullptr || shown == nullptr || generation != reads->generation())
                                               return;
                                           // Destroys the job, whose destructor waits for the
                                           // thread. That wait is short, since posting this
                                           // message was the last thing run had to do.
                                           reads->job.reset();
                                           shown->setInstrumentFlags (false, !success && shown->exportTarget() == 5);
                                       });
    }

    // Atomic because the message thread sets it while the job's thread and the child runner read
    // it.
    std::atomic<bool> cancelRequested { false };

private:
    juce::StringArray command;
    juce::File answer;
    StateCheck check;
    juce::String pluginId;
    std::weak_ptr<StateReadController> owner;
    std::weak_ptr<ExportInstrumentPanel> window;
    std::uint64_t jobGeneration;
};

StateReadController::StateReadController (juce::File answerFile, StateCheck holdsStateOf)
    : answer (std::move (answerFile)), check (std::move (holdsStateOf))
{
}

StateReadController::~StateReadController()
{
    cancel();
}

bool StateReadController::holdsState (const juce::String& pluginId) const
{
    return check != nullptr && check (answer, pluginId);
}

void StateReadController::cancel()
{
    // Raised even when no job exists, so a result that is already on its way is outdated as well.
    ++currentGeneration;
    if (job != nullptr)
    {
        job->cancelRequested = true;
        job.reset();
    }
}

void StateReadController::start (const std::weak_ptr<ExportInstrumentPanel>& panel, const juce::File& pluginFile,
                                 const juce::String& pluginId)
{
    // Waits for the earlier thread to end, so two jobs never use the one answer file at the same
    // time.
    cancel();
    juce::StringArray command { program.getFullPathName() };
    // A CLAP plugin is named to the child by its id without the prefix: "clap:abc" is passed on as
    // "abc". A VST3 plugin is given by its file alone.
    if (pluginId.length() >= 5 && pluginId.startsWith ("clap:"))
        command.addArray ({ "--clap-default-state", pluginFile.getFullPathName(), pluginId.substring (5),
                            answer.getFullPathName() });
    else
        command.addArray ({ "--vst3-default-state", pluginFile.getFullPathName(), answer.getFullPathName() });

    // weak_from_this gives an empty pointer unless a shared_ptr owns the controller, and the
    // result would then be dropped.
    job = std::make_shared<Job> (command, answer, check, pluginId, weak_from_this(), panel, currentGeneration);
    job->startThread();
    // Setting busy after the thread has started is no race: the result is posted to the message
    // thread, which is still in this call.
    if (const auto shown = panel.lock())
        shown->setInstrumentFlags (true, false);
}

bool targetNeedsDefaultState (int target, const std::string& format)
{
    return (format == "vst3" && target == 5) || (format == "clap" && (target == 2 || target == 4 || target == 5));
}

void ensureInstrumentDefaultState (const std::shared_ptr<ExportInstrumentPanel>& panel,
                                   const ExportInstrumentChoice& choice, const InstalledPluginList& list,
                                   StateReadController& controller)
{
    if (panel == nullptr)
        return;
    if (!targetNeedsDefaultState (panel->exportTarget(), choice.format))
    {
        controller.cancel();
        panel->setInstrumentFlags (false, false);
        return;
    }
    // Until the plugin list has been scanned, nothing counts as installed, so no read starts.
    const bool installed = !choice.pluginId.empty() && list.scanned && list.isInstalled (choice);
    // A plugin that is not installed is never read: the export treats it as missing.
    const bool stored = !installed || controller.holdsState (juce::String::fromUTF8 (choice.pluginId.c_str()));
    if (stored)
    {
        controller.cancel();
        panel->setInstrumentFlags (false, false);
        return;
    }
    const auto file = list.fileOf (choice);
    if (file != juce::File())
        controller.start (panel, file, juce::String::fromUTF8 (choice.pluginId.c_str()));
}

} // namespace sarnik

#pragma once

// The master files of the projects, headless: which file is a project's
// master (the user's choice first, else the background search), the state and
// label of its cell, the offer of the table preview when there is none, and
// playing, seeking and stopping the master through the sample player. Before
// a master plays, every other preview stops: the master never plays over an
// arrangement, a scene or the table preview. Runs on the message thread.

#include "App/Playback/TablePreview.h"
#include "Audio/ClipPlayer.h"
#include "Audio/PlayableProbe.h"
#include "Audio/SamplePlayer.h"
#include "Core/Database/WriteQueue.h"

#include <functional>
#include <map>
#include <optional>

namespace sarnik
{

/** The states of a master cell. */
enum class MasterState : std::int32_t
{
    noLookup = 0,
    notLookedUp = 1,
    found = 2,
    arrangementPreview = 3,
    noneFound = 4,
    folderNotReadable = 5
};

/** The facts of a project row that the lookup reads. */
struct MasterRowFacts
{
    juce::String uid;
    juce::String projectFile;
    bool available = true;
    bool noTempo = false;
    bool tempoVaries = false;
};

/** What the lookup tells the row. */
struct MasterLookup
{
    MasterState state = MasterState::notLookedUp;
    juce::String label;
    bool masterFound = false;
    bool noMasterFound = false;
    bool previewAvailable = false;
    juce::String previewNotice;
    std::shared_ptr<const MiniArrangementView> picture;
    /** A background lookup is still pending for this row. */
    bool pending = false;
};

/** The play state of the project table's master cells. */
struct MasterTableState
{
    juce::String uid;
    std::optional<double> fraction;
    juce::String text;
};

class MasterPlayback
{
public:
    MasterPlayback (sarnik::SamplePlayer& samples, sarnik::ClipPlayer& clips,
                    sarnik::PlayableProbe& probe, TablePreview* table = nullptr);

    /** Stops the clip plugin preview; called first by every play. */
    std::function<void()> stopClipPluginPreview;
    /** Stops the scene, arrangement and table previews before a master plays. */
    std::function<void()> stopPreviews;
    /** Starts the table preview of a project without master. */
    std::function<void (const juce::String& uid, PlayPosition position)> startTablePreview;
    /** The tour's example library is shown: nothing is looked up. */
    bool tourActive = false;
    /** Read with the project list. */
    std::map<juce::String, juce::String> chosenMasters;
    std::map<juce::String, std::int64_t> projectIds;
    std::string databaseFile;

    std::int32_t generation() const noexcept { return lookupGeneration; }
    void resetLookups (std::set<juce::String> playableProjects);
    MasterLookup findMaster (const MasterRowFacts& row);
    bool isLookupPending() const;
    std::optional<juce::String> resolvedMaster (const juce::String& uid) const;

    void playMaster (const juce::String& uid);
    void playMasterAt (const juce::String& uid, double fraction);
    /** Stops what plays of this project before its choice is stored. */
    void stopBeforeChoice (const juce::String& uid);
    /** Stops what plays of the project and stores the choice (empty forgets it) as a user-data
        job; on success onChoiceSaved reloads the project list, on failure the log tells. */
    void setMasterChoice (const juce::String& uid, const juce::String& path);
    /** Queues a user-data job on the library's writer (WriteQueue::enqueue). */
    std::function<void (WriteJob::Work, WriteJob::Done)> enqueueUserWrite;
    std::function<void()> onChoiceSaved;

    MasterTableState tableState() const;

    static juce::String keyOf (const juce::String& uid) { return "master:" + uid; }

private:
    void play (const juce::String& uid, double startFraction);

    sarnik::SamplePlayer& samples;
    sarnik::ClipPlayer& clips;
    sarnik::PlayableProbe& probe;
    TablePreview* table;
    std::int32_t lookupGeneration = 0;
    std::map<juce::String, juce::String> resolved;
    /** Lets a write's completion tell whether this object still exists. */
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};

} // namespace sarnik

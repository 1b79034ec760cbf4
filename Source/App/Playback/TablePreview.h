#pragma once

// The preview of a project's arrangement straight from the project table,
// headless: which projects can be previewed, the small arrangement picture of
// each with the tempo needed to turn a click into seconds and back, loaded
// one project at a time on a thread of its own, and the table preview record
// that holds the project being prepared or played. The picture loader looks
// at a stop flag between its reads and is waited for, never killed.
// Also the texts of the master cells.

#include "App/ProjectDetail/ArrangementExtras.h"
#include "App/ProjectDetail/Pictures.h"
#include "Audio/ArrangementPlayback.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Platform/LatestRequestWorker.h"
#include "Core/Update/Store/MasterFileSearch.h"

#include <atomic>
#include <mutex>
#include <set>
#include <variant>

namespace sarnik
{

struct PreviewPicture
{
    std::shared_ptr<const MiniArrangementView> picture;
    std::string tempoText;
    TempoMap tempoMap;

    /** NaN without a picture or length, or when the time cannot be worked out. */
    double secondsAtFraction (double fraction) const;
    std::optional<double> fractionAtSeconds (double seconds) const;
};

/** Loads the picture and tempo of one project on its own read-only connection. */
PreviewPicture loadPreviewPicture (const std::string& databaseFile, std::int64_t projectId,
                                   const std::atomic<bool>* stop = nullptr);

class PreviewPictureCache
{
public:
    PreviewPictureCache();
    ~PreviewPictureCache();

    void reset (std::int32_t generation);
    bool request (std::int32_t generation, const juce::String& uid, const std::string& databaseFile,
                  std::int64_t projectId);
    std::optional<PreviewPicture> lookup (std::int32_t generation, const juce::String& uid) const;
    bool hasPending (std::int32_t generation) const;
    /** Runs work on the cache's thread after the pictures queued before it. */
    void runJob (std::function<void (const std::atomic<bool>& stop)> work);

private:
    using Key = std::pair<std::int32_t, juce::String>;
    /** Every job queued runs in order; a picture of an older generation is not filed. */
    using Job = std::function<void()>;

    mutable std::mutex lock;
    std::set<Key> pending;
    std::map<Key, PreviewPicture> results;
    std::int32_t generation = 0;
    std::atomic<bool> stopping { false };
    std::unique_ptr<LatestRequestWorker<Job, std::monostate>> worker;
};

struct PlayPosition
{
    double seconds = 0.0;
    bool valid = false;
};

class TablePreview
{
public:
    TablePreview (sarnik::AudioSetup& setup, sarnik::PlaybackTarget& target,
                  sarnik::ArrangementPlayback::Post post = {});

    bool canPlay (const juce::String& uid) const { return playable.count (uid) > 0; }
    void setPlayableProjects (std::set<juce::String> uids) { playable = std::move (uids); }
    void removePlayable (const juce::String& uid) { playable.erase (uid); }
    bool begin (const juce::String& uid);
    bool play (const juce::String& uid, sarnik::ArrangementRequest request, PlayPosition position);
    void stop();
    std::optional<double> handOver (const juce::String& uid);
    const juce::String& heldProject() const { return uid; }

    /** Loads the project's detail data off the message thread, then (through post, while the
        same project is still held in the same generation) applies its track settings and
        plays it. The answer is false when nothing was queued. */
    bool prepare (const juce::String& uid, std::int64_t projectId, const std::string& databaseFile,
                  PlayPosition position);
    /** Called on the message thread when a preparation could not load its project. */
    std::function<void()> onPreparationFailed;
    std::uint64_t currentGeneration() const noexcept { return generation; }

    sarnik::ArrangementPlayback playback;
    PreviewPictureCache pictures;

private:
    sarnik::ArrangementPlayback::Post post;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
    juce::String uid;
    std::set<juce::String> playable;
    std::uint64_t generation = 0;
};

/** The projects with an arrangement clip that misses no sample; logs and answers none on failure. */
std::set<juce::String> readPlayableProjects (SarnikDatabase& reader);

juce::String masterLabelText (const MasterSearchResult& result);
/** The preview notice of a project row: its first line and at most one tempo line. */
juce::String previewNoticeText (bool noTempo, bool tempoVaries, bool tempoFollowed);

} // namespace sarnik

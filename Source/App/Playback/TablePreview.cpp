/*
 * Previews a project's arrangement from the project table and loads the small pictures shown
 * there. Database reading runs on the picture cache's worker thread, and a prepared preview comes
 * back through post before it touches the player. The sequence is begin, which takes hold of a
 * project, then prepare or play for that same project, and stop or handOver to let go. Two
 * separate generation numbers, one in the cache and one in the preview, make results that arrive
 * too late drop out.
 */
#include "App/Playback/TablePreview.h"

#include "App/Playback/ArrangementCommands.h"
#include "App/ProjectDetail/ArrangementPlayerInput.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/Queries/PlayableProjects.h"

#include <cmath>

namespace sarnik
{

// The fraction is turned into a whole tick first, at 960 ticks to a beat. With an end tick of
// 3840, 0.5 gives tick 1920, or beat 2, which is 1 second at a steady 120 beats per minute.
double PreviewPicture::secondsAtFraction (double f) const
{
    if (picture == nullptr || picture->endTick <= 0)
        return std::nan ("");
    const auto t = roundHalfAway ((double) picture->endTick * f);
    if (! t)
        return std::nan ("");
    if (tempoMap.isValid())
        return tempoMap.secondsAt (*t / 960.0);
    const auto s = ticksToSeconds ((std::int64_t) *t, tempoText);
    return s.known ? s.value : std::nan ("");
}

// The way back from secondsAtFraction, through the same choice of tempo map or tempo text. The
// result is not clamped here, so a caller must expect values outside 0 to 1.
std::optional<double> PreviewPicture::fractionAtSeconds (double seconds) const
{
    if (picture == nullptr || picture->endTick <= 0)
        return std::nullopt;
    const double length = (double) picture->endTick;
    if (tempoMap.isValid())
        return tempoMap.beatsAt (seconds) * 960.0 / length;
    const auto t = secondsToTicks (seconds, tempoText);
    if (! t.known)
        return std::nullopt;
    return t.value / length;
}

PreviewPicture loadPreviewPicture (const std::string& databaseFile, std::int64_t projectId,
                                   const std::atomic<bool>* stop)
{
    PreviewPicture result;
    SarnikDatabase db;
    // A failed load returns a result without a picture, for which both conversions answer NaN or
    // nothing.
    if (! db.open (juce::File (databaseFile), SarnikDatabase::readerConnection))
    {
        juce::Logger::writeToLog ("Table preview | picture not loaded | " + db.lastError());
        return result;
    }
    ProjectDetailData data;
    const auto loaded = loadProjectDetailData (db, projectId, data, 0);
    if (loaded.failed())
    {
        juce::Logger::writeToLog ("Table preview | picture not loaded | " + loaded.getErrorMessage());
        return result;
    }
    // Checked after the long read, so that closing need not wait for the picture to be built.
    if (stop != nullptr && stop->load())
        return result;
    ProjectDetails details;
    details.build (data);
    result.picture = buildMiniArrangement (details.arrangement);
    const auto tempo = data.tempo.value_or (std::string());
    const auto bpm = positiveNumber (tempo);
    // A tempo that is not a positive number becomes 120, and the tempo map is then left out
    // because it needs a known starting tempo.
    result.tempoText = bpm.known ? tempo : std::string ("120");
    std::vector<TempoChangeRow> changes;
    bool recorded = false;
    // The read has to stand first in the condition: it fills changes and recorded, which the rest
    // depends on.
    if (readTempoChangesChecked (db, projectId, changes, recorded).isEmpty() && recorded && bpm.known)
        result.tempoMap = buildTempoMap (bpm.value, changes);
    return result;
}

// The worker's own result goes unused: each job files what it made itself, so the handler returns
// nothing.
PreviewPictureCache::PreviewPictureCache()
    : worker (std::make_unique<LatestRequestWorker<Job, std::monostate>> (
          "PreviewPictureCache", [] (Job& job, const std::function<bool()>&) -> std::optional<std::monostate>
          {
              job();
              return std::nullopt;
          }))
{
}

PreviewPictureCache::~PreviewPictureCache()
{
    // The loader looks at this flag between its reads; it is waited for, never killed.
    stopping = true;
    worker.reset();
}

void PreviewPictureCache::reset (std::int32_t g)
{
    // A job already running is not interrupted. When it ends, its key is no longer pending and its
    // older generation keeps the picture out of results.
    std::lock_guard<std::mutex> guard (lock);
    generation = g;
    pending.clear();
    results.clear();
}

bool PreviewPictureCache::request (std::int32_t g, const juce::String& uid, const std::string& databaseFile,
                                   std::int64_t projectId)
{
    std::lock_guard<std::mutex> guard (lock);
    const Key key { g, uid };
    // A load that failed is filed as an empty picture, so it also counts as present and is not
    // tried again until reset.
    if (g != generation || pending.count (key) > 0 || results.count (key) > 0)
        return false;
    // Entered while the lock is held and before the job is queued, so the job cannot remove the
    // key before it is there.
    pending.insert (key);
    worker->enqueue ([this, key, databaseFile, projectId]
                     {
                         // Loaded without the lock, so lookup and request do not wait for the
                         // database.
                         auto picture = loadPreviewPicture (databaseFile, projectId, &stopping);
                         std::lock_guard<std::mutex> done (lock);
                         // Removing the key and filing the picture happen under one lock;
                         // otherwise a request in between would find neither and load again.
                         pending.erase (key);
                         if (generation == key.first)
                             results[key] = std::move (picture);
                     });
    return true;
}

std::optional<PreviewPicture> PreviewPictureCache::lookup (std::int32_t g, const juce::String& uid) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto found = results.find ({ g, uid });
    if (found == results.end())
        return std::nullopt;
    return found->second;
}

bool PreviewPictureCache::hasPending (std::int32_t g) const
{
    std::lock_guard<std::mutex> guard (lock);
    for (const auto& k : pending)
        if (k.first == g)
            return true;
    return false;
}

void PreviewPictureCache::runJob (std::function<void (const std::atomic<bool>& stop)> work)
{
    worker->enqueue ([this, work = std::move (work)] { work (stopping); });
}

// playback is declared before post, so it gets its copy of p before p is moved away. Without a
// given post, calls go to the message thread.
TablePreview::TablePreview (sarnik::AudioSetup& setup, sarnik::PlaybackTarget& target,
                            sarnik::ArrangementPlayback::Post p)
    : playback (setup, target, p), post (std::move (p))
{
    if (! post)
        post = [] (std::function<void()> call) { juce::MessageManager::callAsync (std::move (call)); };
}

namespace
{
struct LoadedPreview
{
    // Empty means success. When it is set, the request and the lists below were not filled.
    juce::String error;
    sarnik::ArrangementRequest request;
    std::vector<bool> muted, solo;
    std::vector<std::int32_t> parents;
    std::vector<float> volumes;
};

LoadedPreview loadPreview (const juce::String& uid, std::int64_t projectId, const std::string& databaseFile)
{
    LoadedPreview loaded;
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    SarnikDatabase db;
    ProjectDetailData data;
    // A failed open must leave some text, since an empty error would let the code below go on with
    // an unopened database.
    if (! db.open (juce::File (databaseFile), SarnikDatabase::readerConnection))
        loaded.error = db.lastError().isNotEmpty() ? db.lastError() : juce::String ("Datenbank nicht lesbar");
    else if (const auto result = loadProjectDetailData (db, projectId, data, projectViewNoteLimit); result.failed())
        loaded.error = result.getErrorMessage();
    if (loaded.error.isEmpty())
    {
        ProjectDetails details;
        details.build (data);
        juce::String settingsError;
        const auto settings = trackPlaybackInstruments (db, uid, details.arrangement.lanes, details.laneTrackDawIds,
                                                        settingsError);
        // Failing to read the settings or the tempo changes is only logged; the preview goes on
        // with what it has.
        if (settingsError.isNotEmpty())
            juce::Logger::writeToLog ("Table preview | track settings not loaded | " + settingsError);
        std::vector<LaneInstrument> instruments;
        // One entry per lane setting goes into every list, in the same order, so that prepare can
        // use one index for solo and volume.
        for (const auto& s : settings)
        {
            instruments.push_back (s.instrument);
            loaded.muted.push_back (s.muted);
            loaded.solo.push_back (s.solo);
            loaded.volumes.push_back (s.volume);
            loaded.parents.push_back (s.parentLane);
        }
        std::vector<TempoChangeRow> changes;
        bool recorded = false;
        if (const auto e = readTempoChangesChecked (db, projectId, changes, recorded); e.isNotEmpty())
            juce::Logger::writeToLog ("Table preview | tempo map not read | " + e);
        ArrangementPlayerInput input;
        arrangementPlayerInput (input, details, instruments, data.tempo.value_or (std::string()), data.tempoAutomated,
                                  changes, recorded);
        loaded.request = completeArrangementRequest (std::move (input), databaseFile, projectId, details.laneTrackIds);
    }
    juce::Logger::writeToLog ("Table preview | local model and input | ms "
                              + juce::String (juce::Time::getMillisecondCounterHiRes() - t0, 1) + " | "
                              + juce::String ((int) data.arrangementClips.size()) + " clips");
    return loaded;
}
} // namespace

// Works only after begin has taken hold of the same project. True means the load was queued, not
// that anything will play.
bool TablePreview::prepare (const juce::String& which, std::int64_t projectId, const std::string& databaseFile,
                            PlayPosition position)
{
    if (uid != which)
        return false;
    const auto g = generation;
    // Expires with this object. The posted call tests it before reading any member, because it may
    // run after the preview is gone.
    std::weak_ptr<int> weak = alive;
    pictures.runJob ([this, weak, which, projectId, databaseFile, position, g] (const std::atomic<bool>& halt)
                     {
                         if (halt.load())
                             return;
                         // Shared, because a std::function must be copyable and the request is
                         // moved out only when the posted call runs.
                         auto loaded = std::make_shared<LoadedPreview> (loadPreview (which, projectId, databaseFile));
                         post ([this, weak, which, position, g, loaded]
                               {
                                   // The project id alone is not enough. From 0, begin makes the
                                   // generation 2, stop makes it 3 and a second begin of the same
                                   // project makes it 5; a load started at 2 is then dropped
                                   // although the id matches.
                                   if (weak.lock() == nullptr || uid != which || generation != g)
                                       return;
                                   if (loaded->error.isNotEmpty())
                                   {
                                       juce::Logger::writeToLog ("Table preview | could not be loaded | " + loaded->error);
                                       // Stopped before the callback, so heldProject() is already
                                       // empty when the callback asks.
                                       this->stop();
                                       if (onPreparationFailed)
                                           onPreparationFailed();
                                       return;
                                   }
                                   playback.setTrackStates (loaded->muted, loaded->parents);
                                   for (std::size_t i = 0; i < loaded->solo.size(); ++i)
                                   {
                                       playback.setTrackSolo ((std::int32_t) i, loaded->solo[i]);
                                       playback.setTrackVolume ((std::int32_t) i, loaded->volumes[i]);
                                   }
                                   play (which, std::move (loaded->request), position);
                               });
                     });
    return true;
}

// Works as a switch: beginning the project already held stops it and answers false. For another
// project the old one is stopped and the new one held, but nothing plays until play or prepare.
bool TablePreview::begin (const juce::String& which)
{
    // Compared before uid is cleared, because which may be the very reference that heldProject()
    // returns.
    const bool same = uid == which;
    ++generation;
    uid.clear();
    playback.stop();
    if (same)
        return false;
    uid = which;
    ++generation;
    return true;
}

bool TablePreview::play (const juce::String& which, sarnik::ArrangementRequest request, PlayPosition position)
{
    if (uid != which)
        return false;
    // Without a valid position the preview starts at its first sound. A valid position of 0 starts
    // at 0, silence included.
    request.startAtFirstSound = ! position.valid;
    playback.play (std::move (request), position.valid ? position.seconds : 0.0);
    return true;
}

void TablePreview::stop()
{
    ++generation;
    uid.clear();
    playback.stop();
}

// Lets go of the project and gives the place where another player can carry on. No value means
// either that the project was not held, when nothing changes, or that it was held but not yet
// playing, when it is stopped all the same.
std::optional<double> TablePreview::handOver (const juce::String& which)
{
    if (uid != which)
        return std::nullopt;
    std::optional<double> at;
    // Read before the stop below, while the player still has its position.
    if (playback.state() == sarnik::ArrangementPlayback::Playing)
        at = playback.position();
    ++generation;
    uid.clear();
    playback.stop();
    return at;
}

std::set<juce::String> readPlayableProjects (SarnikDatabase& reader)
{
    std::set<juce::String> uids;
    if (const auto error = readPlayableProjectUids (reader, uids); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Table preview | arrangement lookup failed | " + error);
        // Whatever was collected before the error is thrown away, so a half-read set is not taken
        // for the full one.
        return {};
    }
    return uids;
}

juce::String masterLabelText (const MasterSearchResult& result)
{
    const auto name = result.name;
    switch (result.how)
    {
        // NAME is filled in after translating: the lookup needs the fixed text, and a translation
        // may put the name elsewhere.
        case MasterSearchResult::storedChoice:
            return juce::translate ("master: NAME, chosen by you").replace ("NAME", name);
        case MasterSearchResult::sameName:
            return juce::translate ("master: NAME, same name as the project").replace ("NAME", name);
        case MasterSearchResult::nameWithMasterWordOrVersion:
            return juce::translate ("master: NAME, name starts with the project name").replace ("NAME", name);
        case MasterSearchResult::onlyMasterLikeFile:
            return juce::translate ("master: probably NAME, the only mix file next to the only project in this folder")
                .replace ("NAME", name);
        default:
            return {};
    }
}

juce::String previewNoticeText (bool noTempo, bool tempoVaries, bool tempoFollowed)
{
    auto text = juce::translate ("Preview of the arrangement: no plugins, no mix. Right click to choose a master.");
    // The case where both apply comes first, so only one tempo line is added. With an unknown
    // tempo and changes that are followed, the first two tests fail and the last one still reports
    // the 120 BPM start.
    if (noTempo && tempoVaries && ! tempoFollowed)
        text << "\n"
             << juce::translate ("The project tempo varies and the starting tempo is unknown. Playing at 120 beats per minute");
    else if (tempoVaries && ! tempoFollowed)
        text << "\n" << juce::translate ("The project tempo varies. Playing at the starting tempo");
    else if (noTempo)
        text << "\n" << juce::translate ("Tempo unknown. Playing at 120 BPM");
    return text;
}

} // namespace sarnik

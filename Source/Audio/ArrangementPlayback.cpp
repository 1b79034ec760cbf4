/*
 * Turns a play request into running sound or MIDI and keeps the position, meters and reason code
 * that callers read. A request goes from play through a queued job to startPrepared and
 * startEngine, and failures there end in refuse, which tears everything down and returns to Idle.
 * The track vectors outlive each engine, so mute, solo, volume and parent values are applied again
 * to the next one. Two generation counters decide whether a late answer still counts. The timer
 * ends playback once the engine no longer plays.
 */
#include "Audio/ArrangementPlayback.h"

#include <cmath>
#include <limits>
#include <set>

namespace sarnik
{

ArrangementPlayback::ArrangementPlayback (AudioSetup& setup, PlaybackTarget& target, Post p)
    : audioSetup (setup), playbackTarget (target), post (std::move (p))
{
    if (! post)
        post = [] (std::function<void()> call) { juce::MessageManager::callAsync (std::move (call)); };
    // Every preparation is answered in order: a play and the auto instruments each
    // check their own generation when their answer arrives.
    worker = std::make_unique<sarnik::LatestRequestWorker<Job, Continuation>> (
        "ArrangementPlayback",
        [] (Job& job, const std::function<bool()>&) -> std::optional<Continuation>
        {
            // A cancelled job returns an empty continuation. Calling an empty std::function
            // throws, so it is turned into no result here.
            auto next = job();
            if (next == nullptr)
                return std::nullopt;
            return next;
        },
        [] (Continuation&& next) { next(); }, post);
}

ArrangementPlayback::~ArrangementPlayback()
{
    stopTimer();
    // The running preparation looks at this flag between its steps: it ends soon, and is never killed.
    cancelJobs = true;
    // Queued jobs hold this object's pointer and read cancelJobs, so the worker has to be gone
    // before the engine and the members are destroyed.
    worker.reset();
    stopEngine();
}

bool ArrangementPlayback::isWorking() const
{
    return worker->pendingRequests() > 0;
}

void ArrangementPlayback::queueJob (Job job)
{
    worker->enqueue (std::move (job));
}

void ArrangementPlayback::setState (State next)
{
    // Listeners hear changes only: a second play while still Preparing raises no new callback.
    if (next == currentState)
        return;
    currentState = next;
    if (onStateChanged)
        onStateChanged();
}

void ArrangementPlayback::play (ArrangementRequest request, double startSeconds)
{
    // Read before the request is moved into the shared pointer below.
    startAtFirstSound = request.startAtFirstSound;
    // NaN, infinity and negative starts all become 0.
    stored = std::isfinite (startSeconds) && startSeconds > 0 ? startSeconds : 0.0;
    reasonCode.clear();
    unreadable = stretchLimit = 0;
    const auto g = ++playGeneration;
    setState (Preparing);
    // The target is read here, on the calling thread, and the job carries only the resulting flag.
    // Kind 2 is the one startEngine drives through a MIDI sink.
    const bool midi = outputKindForTarget (playbackTarget.target(), 1) == 2;
    const double started = juce::Time::getMillisecondCounterHiRes();
    // std::function needs a copyable callable, so the lambda shares the request by pointer instead
    // of copying it.
    auto shared = std::make_shared<ArrangementRequest> (std::move (request));
    queueJob ([this, shared, midi, g, started]() -> Continuation
              {
                  auto prepared = std::make_shared<PreparedArrangement> (
                      makeArrangementProgramme (std::move (*shared), midi, &cancelJobs));
                  if (prepared->cancelled)
                      return {};
                  juce::Logger::writeToLog ("Arrangement | prepared | ms "
                                            + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes()
                                                                              - started)));
                  // Both the generation and the stored position are read when the answer arrives,
                  // not when play was called. A play at 10 s followed by a seek to 25 s during
                  // preparation therefore starts at 25 s, and a stop or newer play makes this
                  // answer do nothing.
                  return [this, prepared, g]
                  {
                      if (g == playGeneration)
                          startPrepared (std::move (*prepared), stored);
                  };
              });
}

// Prepares a programme just for its instrument list and starts nothing. It has a generation of its
// own, so asking for names doesn't invalidate a pending play.
void ArrangementPlayback::prepareAutoInstruments (ArrangementRequest request)
{
    const auto a = ++instrumentGeneration;
    auto shared = std::make_shared<ArrangementRequest> (std::move (request));
    queueJob ([this, shared, a]() -> Continuation
              {
                  const double started = juce::Time::getMillisecondCounterHiRes();
                  auto prepared = makeArrangementProgramme (std::move (*shared), false, &cancelJobs);
                  if (prepared.cancelled)
                      return {};
                  juce::Logger::writeToLog ("Arrangement | auto names | ms "
                                            + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes()
                                                                              - started)));
                  // A failed query ends silently: no callback, no reason code and no state change,
                  // so playback isn't disturbed.
                  if (prepared.queryError.isNotEmpty() || prepared.programme == nullptr)
                      return {};
                  auto list = std::make_shared<std::vector<ArrangementAutoInstrument>> (std::move (prepared.autoInstruments));
                  return [this, list, a]
                  {
                      if (a == instrumentGeneration && onAutoInstruments)
                          onAutoInstruments (*list);
                  };
              });
}

// Runs on the message thread once the generation matched. The checks go from no usable result to
// an unplayable one, and each refusal leaves with its own reason code.
void ArrangementPlayback::startPrepared (PreparedArrangement record, double startSeconds)
{
    if (record.queryError.isNotEmpty())
    {
        juce::Logger::writeToLog ("Arrangement | query failed | " + record.queryError);
        return refuse ("query_failed");
    }
    if (record.programme == nullptr)
        return refuse ("query_failed");
    if (record.programme->memoryBudgetExceeded)
    {
        // Kept although it won't be played, so programmeCounts and programmeLength can still
        // describe the refused programme; refuse doesn't clear it.
        current = record.programme;
        return refuse ("memory_budget");
    }
    if (startAtFirstSound)
    {
        // Infinity stands for no sound found. With a first note at 4.0 s and an audio section from
        // 2.5 s, the start becomes 2.5 s.
        double t = std::numeric_limits<double>::infinity();
        for (const auto& track : record.programme->tracks)
            for (const auto& e : track.programme.events)
                if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
                    t = std::min (t, e.seconds);
        for (const auto& s : record.programme->audioSections)
            t = std::min (t, s.start);
        if (! std::isfinite (t))
            return refuse ("nothing_to_play");
        // This replaces any seek made during preparation, and position() falls back to it after a
        // stop.
        stored = t;
        startSeconds = t;
    }
    // This record brings its own instrument list, so an answer still pending from
    // prepareAutoInstruments must not overwrite it.
    ++instrumentGeneration;
    if (onAutoInstruments)
        onAutoInstruments (record.autoInstruments);
    startEngine (std::move (record), startSeconds);
}

void ArrangementPlayback::startEngine (PreparedArrangement record, double x)
{
    // Has to come first: it also clears the meter vectors that are sized for the new programme
    // below.
    stopEngine();
    current = record.programme;
    noteActivity.reset (*current, x);
    meterLevels.assign (current->tracks.size(), 0.0f);
    peakHolds.assign (current->tracks.size(), 0.0f);
    holdTicks.assign (current->tracks.size(), 0);
    plan = record.channelPlan;
    loopSeconds = record.loopSeconds;
    loopTicks = record.loopTicks;
    clipLengths.clear();
    clipLengths = std::move (record.clipLengths);
    auto mix = makeMix ? makeMix() : std::make_unique<ArrangementAudioMix>();
    mix->setClips (std::move (record.mixClips));
    mix->setLoopLength (loopSeconds);
    if (outputKindForTarget (playbackTarget.target(), 1) != 2)
    {
        runningEngine = std::make_unique<ArrangementEngine> (audioSetup, 2.0, false, clock, voiceFactory);
        runningEngine->setLoopLength (loopSeconds);
        if (! runningEngine->prepare (current, plan))
        {
            const auto why = runningEngine->lastError();
            return refuse (why.isNotEmpty() ? why : juce::String ("audio_device_required"));
        }
        runningEngine->setAudioMix (std::move (mix));
        // The player is still null here, so the values go straight to the engine, and muted tracks
        // are already muted when it starts.
        applyTrackStates();
        runningEngine->start (x);
        // start returns nothing, so the playing flag is what tells whether it took effect.
        if (! runningEngine->isPlaying())
            return refuse ("audio_device_required");
    }
    else
    {
        runningEngine = std::make_unique<ArrangementEngine> (audioSetup, 1.0, true, clock, voiceFactory);
        runningEngine->setLoopLength (loopSeconds);
        runningEngine->setAudioMix (std::move (mix));
        const auto device = playbackTarget.resolveMidiDevice();
        sink = std::make_unique<JuceArrangementMidiSink> (device.name, device.identifier, playbackTarget.sharedPorts());
        // The player holds references to the engine and the sink, so both must exist first and
        // outlive it.
        player = std::make_unique<ArrangementPlayer> (*runningEngine, *sink, clock);
        // start is tried only if open succeeded; either failure ends in the same refusal.
        if (! (player->open (device, 0.0) && player->start (current, plan, x)))
        {
            // Copied out first, because refuse destroys the player that holds the text.
            const auto why = player->lastError();
            return refuse (why.isNotEmpty() ? why : juce::String ("midi_output_unavailable"));
        }
    }
    // In the MIDI case this is the first time the player gets the track values; for the voice
    // engine it repeats the ones set before the start.
    applyTrackStates();
    // Integer division gives 33 ms, about 30 ticks a second.
    startTimer (1000 / 30);
    setState (Playing);
}

void ArrangementPlayback::refuse (const juce::String& why)
{
    juce::Logger::writeToLog ("Arrangement | not playable | " + why);
    stopEngine();
    // Set before the state change, so a listener that asks for reason() in onStateChanged already
    // finds it.
    reasonCode = why;
    setState (Idle);
}

// Safe to call with nothing running. The programme, plan and stored position stay, so length,
// counts and shared channels can still be read afterwards.
void ArrangementPlayback::stopEngine()
{
    stopTimer();
    // The player goes before the sink and the engine it refers to.
    player.reset();
    sink.reset();
    if (runningEngine != nullptr)
        runningEngine->stop();
    runningEngine.reset();
    meterLevels.clear();
    peakHolds.clear();
    holdTicks.clear();
}

void ArrangementPlayback::stop()
{
    // Makes the answer of a preparation still under way count as outdated, so it can't start
    // playback after the stop.
    ++playGeneration;
    stopEngine();
    setState (Idle);
}

void ArrangementPlayback::seek (double seconds)
{
    // While Idle or Preparing this is all a seek does besides the tick; a pending play picks the
    // value up when its answer arrives.
    stored = std::isfinite (seconds) && seconds > 0 ? seconds : 0.0;
    if (currentState == Playing && runningEngine != nullptr)
    {
        // With a player, the seek goes through it, since it schedules the notes; a voice engine is
        // stopped and started at the new place.
        if (player != nullptr)
            player->relocate (stored);
        else
        {
            runningEngine->stop();
            runningEngine->start (stored);
        }
    }
    if (onTick)
        onTick();
}

void ArrangementPlayback::setTrackStates (std::vector<bool> m, std::vector<std::int32_t> p)
{
    // The size of this vector sets the track count: solo and volumes are sized to match, and the
    // single-track setters ignore indexes outside it.
    muted = std::move (m);
    solo.assign (muted.size(), false);
    volumes.assign (muted.size(), 1.0f);
    parents = std::move (p);
    stored = 0.0;
    current.reset();
    plan = {};
    reasonCode.clear();
    unreadable = stretchLimit = 0;
}

void ArrangementPlayback::setTrackMuted (std::int32_t i, bool value)
{
    if (i < 0 || (std::size_t) i >= muted.size())
        return;
    // Stored even with nothing running, so applyTrackStates can hand it to the next engine. When a
    // player exists, it gets the change instead of the engine.
    muted[(std::size_t) i] = value;
    if (player != nullptr)
        player->setTrackMute (i, value);
    else if (runningEngine != nullptr)
        runningEngine->setTrackMute ((std::size_t) i, value);
}

void ArrangementPlayback::setTrackSolo (std::int32_t i, bool value)
{
    if (i < 0 || (std::size_t) i >= solo.size())
        return;
    solo[(std::size_t) i] = value;
    if (player != nullptr)
        player->setTrackSolo (i, value);
    else if (runningEngine != nullptr)
        runningEngine->setTrackSolo ((std::size_t) i, value);
}

void ArrangementPlayback::setTrackVolume (std::int32_t i, float value)
{
    if (i < 0 || (std::size_t) i >= volumes.size())
        return;
    volumes[(std::size_t) i] = value;
    if (player != nullptr)
        player->setTrackVolume (i, value);
    else if (runningEngine != nullptr)
        runningEngine->setTrackVolume ((std::size_t) i, value);
}

void ArrangementPlayback::applyTrackStates()
{
    for (std::size_t i = 0; i < muted.size(); ++i)
    {
        // The parents list may be shorter than the track list; missing entries count as -1, the
        // engine's default parent.
        const auto parent = i < parents.size() ? parents[i] : -1;
        const bool s = i < solo.size() && solo[i];
        const float v = i < volumes.size() ? volumes[i] : 1.0f;
        if (player != nullptr)
        {
            player->setTrackParent ((std::int32_t) i, parent);
            player->setTrackMute ((std::int32_t) i, muted[i]);
            player->setTrackSolo ((std::int32_t) i, s);
            player->setTrackVolume ((std::int32_t) i, v);
        }
        else if (runningEngine != nullptr)
        {
            runningEngine->setTrackParent (i, parent);
            runningEngine->setTrackMute (i, muted[i]);
            runningEngine->setTrackSolo (i, s);
            runningEngine->setTrackVolume (i, v);
        }
    }
}

double ArrangementPlayback::position() const
{
    if (currentState == Playing && runningEngine != nullptr)
    {
        // Samples over rate: 66150 at 44100 Hz is 1.5 s. In sink mode the result is never reported
        // below the start position.
        const double p = (double) runningEngine->positionSamples() / runningEngine->sampleRate();
        return runningEngine->isSinkMode() ? std::max (p, runningEngine->startPositionSeconds()) : p;
    }
    return stored;
}

// Takes the louder of note activity and audio peak per track, scales it by the effective gain and
// then updates the fall and the peak hold. Each call advances these stored values, so how often it
// is called affects how they move.
std::pair<std::vector<float>, std::vector<float>> ArrangementPlayback::trackMeters()
{
    if (currentState != Playing || runningEngine == nullptr || current == nullptr)
        return {};
    auto levels = noteActivity.levels (*current, position());
    std::vector<TrackMixState> states;
    for (std::size_t j = 0; j < current->tracks.size(); ++j)
    {
        states.push_back ({ j < volumes.size() ? volumes[j] : 1.0f, j < muted.size() && muted[j],
                            j < solo.size() && solo[j], j < parents.size() ? parents[j] : -1 });
        const float f = runningEngine->takeTrackPeak ((std::int64_t) j);
        // Maps -48 to 0 dB onto 0 to 1: a peak of 0.1 is -20 dB and gives 28 / 48, about 0.58.
        // Zero is handled apart because its logarithm is minus infinity.
        const double db = f > 0 ? 20.0 * std::log10 (f) : -48.0;
        const float n = (float) std::clamp ((db + 48.0) / 48.0, 0.0, 1.0);
        if (j < levels.size())
            levels[j] = std::max (levels[j], n);
    }
    const auto gains = effectiveTrackGains (states);
    for (std::size_t j = 0; j < meterLevels.size() && j < gains.size(); ++j)
    {
        const float level = j < levels.size() ? levels[j] : 0.0f;
        // A track with no effective gain drops to 0 at once instead of falling gradually.
        meterLevels[j] = gains[j] != 0.0f ? meterFall (meterLevels[j], gains[j] * level) : 0.0f;
        std::tie (peakHolds[j], holdTicks[j]) = peakHold (peakHolds[j], meterLevels[j], holdTicks[j], gains[j] != 0.0f);
    }
    return { meterLevels, peakHolds };
}

std::vector<bool> ArrangementPlayback::tracksSharingChannel() const
{
    std::vector<bool> flags (plan.sharedFlags.size(), false);
    std::map<std::pair<int, int>, std::set<int>> users;
    // A set counts a track once even if several of its routes lead to the same voice and channel.
    // If tracks 1 and 4 both use voice 0, channel 3, both are flagged.
    for (const auto& r : plan.routes)
        users[{ r.voice, r.targetChannel }].insert (r.track);
    for (const auto& [slot, tracks] : users)
        if (tracks.size() > 1)
            for (int t : tracks)
                if (t >= 0 && (std::size_t) t < flags.size())
                    flags[(std::size_t) t] = true;
    return flags;
}

std::map<std::int64_t, double> ArrangementPlayback::sceneClipProgress() const
{
    std::map<std::int64_t, double> progress;
    // The negated comparison also rejects NaN, and it keeps the division below away from a zero
    // loop length.
    if (currentState != Playing || ! (loopSeconds > 0))
        return progress;
    const double phase = std::fmod (position(), loopSeconds);
    // With a loop of 8 s and 3840 ticks, position 10 s has phase 2 s and lands on tick 960. Clips
    // without a fraction there are left out of the map.
    const double loopPosition = (double) loopTicks * phase / loopSeconds;
    for (const auto& [clip, length] : clipLengths)
        if (const auto f = clipLoopFraction (loopPosition, loopTicks, length))
            progress[clip] = *f;
    return progress;
}

double ArrangementPlayback::programmeLength() const
{
    // The latest end among note tracks and audio sections, since either may outlast the other.
    double length = 0.0;
    if (current == nullptr)
        return 0.0;
    for (const auto& t : current->tracks)
        length = std::max (length, t.programme.length);
    for (const auto& s : current->audioSections)
        length = std::max (length, s.end);
    return length;
}

ArrangementCounts ArrangementPlayback::programmeCounts() const
{
    return current != nullptr ? current->counts : ArrangementCounts();
}

void ArrangementPlayback::timerCallback()
{
    if (player != nullptr)
        player->service();
    if (runningEngine == nullptr)
        return;
    // Added up before the checks below, so the last tick still collects its counts before the
    // engine is destroyed.
    unreadable += runningEngine->takeUnreadableAudioCount();
    stretchLimit += runningEngine->takeStretchLimitCount();
    if (runningEngine->isPlaying())
    {
        // The callback may call stop and destroy the engine, so nothing after it may touch
        // runningEngine.
        if (onTick)
            onTick();
        return;
    }
    // A device that went away is a failure the user must hear about, not the end of the arrangement.
    if (runningEngine->lostDevice())
        return refuse ("audio_device_required");
    stopEngine();
    setState (Idle);
}

} // namespace sarnik

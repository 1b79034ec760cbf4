/*
 * Plays an arrangement programme on the audio device: timed events go to voices, and audio clips
 * come from an optional ArrangementAudioMix. prepare must succeed before start, which sets the
 * event cursors, starts the mix, brings the voices to the state of the start point and only then
 * registers the callback. Each block sends the events that fall in it, sums the voices, adds the
 * mix and moves position, the sample count that times both. In sink mode no voices are made and
 * only the mix adds sound. A device change repeats the preparation from the current position.
 */
#include "Audio/ArrangementEngine.h"

#include "Audio/ControllerChase.h"
#include "Audio/NoteOutputs.h"

#include <cmath>
#include <limits>

namespace sarnik
{

void ClockAnchor::publish (double p, double ms) noexcept
{
    // The sequence is odd while the pair is being written and even when it is whole: 4 becomes 5,
    // then 6. The fence keeps the new values from showing before the odd number does. There must
    // be only one writer at a time.
    const auto s = sequence.load (std::memory_order_relaxed);
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    position.store (p, std::memory_order_relaxed);
    milliseconds.store (ms, std::memory_order_relaxed);
    sequence.store (s + 2, std::memory_order_release);
}

std::pair<double, double> ClockAnchor::read() const noexcept
{
    // Tries again if a write is under way or has happened between the two looks at the sequence,
    // so both values come from one publish. The writer never waits for a reader.
    while (true)
    {
        const auto first = sequence.load (std::memory_order_acquire);
        if (first & 1)
            continue;
        const double p = position.load (std::memory_order_relaxed);
        const double ms = milliseconds.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == first)
            return { p, ms };
    }
}

std::int64_t secondsToSamples (double seconds, double r) noexcept
{
    if (! std::isfinite (seconds) || ! std::isfinite (r) || r <= 0)
        return 0;
    const double product = seconds * r;
    // As a double this constant is 2^63, the first value too large for the type, hence >=; casting
    // it would be undefined. Halves round up: 2.5 gives 3 and -2.5 gives -2.
    if (product >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (product <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return (std::int64_t) std::floor (product + 0.5);
}

std::int32_t scaledChannelVolume (std::int32_t value, float gain, double exponent) noexcept
{
    const double g = std::clamp ((double) gain, 0.0, 1.0);
    const double e = std::isfinite (exponent) && exponent > 0 ? exponent : 1.0;
    const double v = std::clamp (value, 0, 127);
    // Raising the gain to 1/e undoes a loudness curve of volume to the power e: with gain 0.25,
    // exponent 2 and value 100, the factor is 0.5 and the result 50.
    return std::clamp ((std::int32_t) std::floor (std::pow (g, 1.0 / e) * v + 0.5), 0, 127);
}

double programmeEndSeconds (const ArrangementProgramme& programme)
{
    // Only note-offs, including note-ons with velocity 0, and the ends of audio sections count.
    // With the last of them at 10 s the end is 11.5 s; an empty programme ends at 1.5 s.
    double end = 0.0;
    for (const auto& t : programme.tracks)
        for (const auto& e : t.programme.events)
            if ((e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0))
                end = std::max (end, e.seconds);
    for (const auto& s : programme.audioSections)
        end = std::max (end, s.end);
    return end + 1.5;
}

ArrangementEngine::ArrangementEngine (AudioSetup& setup, double exponent, bool sink, MillisecondClock c,
                                      VoiceFactory voiceFactory)
    : audioSetup (setup), sinkMode (sink), curveExponent (exponent), clock (std::move (c)),
      makeVoice (std::move (voiceFactory))
{
    if (! clock)
        clock = systemMillisecondClock();
    if (! makeVoice)
        makeVoice = makeSystemArrangementVoice;
}

ArrangementEngine::~ArrangementEngine()
{
    // The callback uses the mix and the voices without a lock, so it has to be removed before they
    // go.
    stop();
    mix.reset();
    voices.clear();
}

void ArrangementEngine::setAudioMix (std::unique_ptr<ArrangementAudioMix> m)
{
    // The callback reads mix without a lock, so it may only be changed while stopped. The new mix
    // is given the loop length below, as it cannot know of an earlier setLoopLength.
    if (mix != nullptr)
        mix->stop();
    mix = std::move (m);
    if (mix != nullptr)
        mix->setLoopLength (loopLength.load());
}

void ArrangementEngine::setLoopLength (double seconds)
{
    if (! std::isfinite (seconds) || seconds <= 0)
        seconds = 0;
    loopLength = seconds;
    if (mix != nullptr)
        mix->setLoopLength (seconds);
}

bool ArrangementEngine::prepare (ArrangementProgrammePtr p, const ArrangementChannelPlan& newPlan)
{
    stop();
    error.clear();
    if (p == nullptr || newPlan.voiceCount < 0)
        return false;
    programme = std::move (p);
    plan = newPlan;
    if (! sinkMode && plan.voiceCount > 0 && ! SystemSynth::isAvailable())
    {
        error = "audio_device_required";
        return false;
    }
    if (audioSetup.openError().isNotEmpty())
    {
        error = "audio_device_required";
        return false;
    }
    // The voices must exist before prepareForDevice, which makes one buffer for each and prepares
    // them.
    voices.clear();
    if (! sinkMode)
        for (int v = 0; v < plan.voiceCount; ++v)
            voices.push_back (makeVoice());
    auto* device = audioSetup.deviceManager().getCurrentAudioDevice();
    if (device == nullptr || ! prepareForDevice (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples()))
    {
        error = "audio_device_required";
        return false;
    }
    const auto tracks = programme->tracks.size();
    // New track states drop earlier volumes, mutes, solos and parents, so those have to be set
    // after prepare.
    trackStates.clear();
    for (std::size_t i = 0; i < tracks; ++i)
        trackStates.push_back (std::make_unique<ArrangementTrackState>());
    trackGains.assign (tracks, 1.0f);
    cursors.assign (tracks, 0);
    loopBases.assign (tracks, 0);
    trackRoutes.assign (tracks, {});
    for (const auto& r : plan.routes)
        if (r.track >= 0 && (std::size_t) r.track < tracks)
            trackRoutes[(std::size_t) r.track].push_back (r);
    // Sixteen channel slots per voice: slot 35 is voice 2, channel 3. A sent volume of -1 matches
    // no real value, so the first one is always sent.
    const auto slots = sinkMode ? 0u : (std::size_t) plan.voiceCount * 16;
    programmeVolumes.assign (slots, 100);
    sentVolumes.assign (slots, -1);
    slotGains.assign (slots, 0.0f);
    endSeconds = programmeEndSeconds (*programme);
    return true;
}

bool ArrangementEngine::prepareForDevice (double sampleRate, int blockSize)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0 || blockSize < 1)
        return false;
    rate = sampleRate;
    maximumBlock = blockSize;
    voiceBuffers.clear();
    for (std::size_t v = 0; v < voices.size(); ++v)
    {
        voiceBuffers.emplace_back (2, blockSize);
        voiceBuffers.back().clear();
    }
    output.setSize (2, blockSize);
    for (auto& v : voices)
        if (! v->prepare (sampleRate, blockSize))
            return false;
    return true;
}

void ArrangementEngine::locate (double seconds)
{
    mixPrimed = false;
    advancing = false;
    const double r = rate.load();
    const auto start = secondsToSamples (std::isfinite (seconds) ? seconds : 0.0, r);
    position = start;
    std::fill (loopBases.begin(), loopBases.end(), 0);
    if (programme != nullptr)
        for (std::size_t t = 0; t < programme->tracks.size() && t < cursors.size(); ++t)
        {
            const auto& events = programme->tracks[t].programme.events;
            // The events must be sorted by time. The comparison uses rounded samples, as the
            // callback does: at 48 kHz an event at 0.99999 s rounds to sample 48000 and is still
            // played by a start at 1 s.
            const auto it = std::lower_bound (events.begin(), events.end(), start,
                                              [r] (const ProgrammeEvent& e, std::int64_t s)
                                              { return secondsToSamples (e.seconds, r) < s; });
            cursors[t] = (std::size_t) (it - events.begin());
        }
    std::fill (programmeVolumes.begin(), programmeVolumes.end(), 100);
    std::fill (sentVolumes.begin(), sentVolumes.end(), -1);
    lastMasterGain = audioSetup.synthVolume();
}

void ArrangementEngine::start (double seconds)
{
    if (programme == nullptr)
        return;
    stop();
    auto* device = audioSetup.deviceManager().getCurrentAudioDevice();
    if (device == nullptr || ! prepareForDevice (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples()))
        return;
    locate (seconds);
    if (mix != nullptr)
        mix->start (rate.load(), sinkMode ? startPosition.load() : seconds);
    if (! sinkMode)
        chaseToPosition (seconds);
    deviceLost = false;
    // JUCE calls audioDeviceAboutToStart from here when a device is open, and blocks may follow at
    // once, so position and the voices must be ready by now.
    audioSetup.deviceManager().addAudioCallback (this);
    registered = true;
    playing = true;
}

void ArrangementEngine::stop()
{
    // Removing the callback makes JUCE call audioDeviceStopped; the flag keeps that from being
    // taken for a lost device. The voices are reset only afterwards, when no block can be
    // rendering.
    stopping = true;
    if (registered)
    {
        audioSetup.deviceManager().removeAudioCallback (this);
        registered = false;
    }
    stopping = false;
    resetVoices();
    if (mix != nullptr)
        mix->stop();
    playing = false;
}

void ArrangementEngine::resetVoices()
{
    for (auto& v : voices)
        v->reset();
}

void ArrangementEngine::setTrackVolume (std::size_t track, float volume)
{
    if (track < trackStates.size())
        trackStates[track]->gain = std::clamp (volume, 0.0f, 1.0f);
}

void ArrangementEngine::setTrackMute (std::size_t track, bool mute)
{
    if (track < trackStates.size())
        trackStates[track]->mute = mute;
}

void ArrangementEngine::setTrackSolo (std::size_t track, bool solo)
{
    if (track < trackStates.size())
        trackStates[track]->solo = solo;
}

void ArrangementEngine::setTrackParent (std::size_t track, std::int32_t parent)
{
    if (track < trackStates.size())
        trackStates[track]->parent = parent;
}

std::int32_t ArrangementEngine::takeUnreadableAudioCount()
{
    return mix != nullptr ? mix->takeUnreadableCount() : 0;
}

std::int32_t ArrangementEngine::takeStretchLimitCount()
{
    return mix != nullptr ? mix->takeStretchLimitCount() : 0;
}

float ArrangementEngine::takeTrackPeak (std::int64_t track)
{
    if (mix == nullptr || track < 0 || track >= ((std::int64_t) 1 << 31))
        return 0.0f;
    return mix->takeTrackPeak ((std::int32_t) track);
}

void ArrangementEngine::updateGains()
{
    const auto n = trackStates.size();
    bool anySolo = false;
    for (const auto& s : trackStates)
        anySolo = anySolo || s->solo.load();
    for (std::size_t i = 0; i < n; ++i)
    {
        bool muted = false, soloed = false;
        std::int64_t at = (std::int64_t) i;
        // A mute on the track or an ancestor silences it, and a solo on either keeps it audible; a
        // parent's volume is not inherited. The step limit ends the walk even if parents form a
        // cycle. If track 0 is the parent of 1 and alone is soloed, 0 and 1 sound and an unrelated
        // track 2 is silent.
        for (std::size_t steps = 0; steps < n && at >= 0 && at < (std::int64_t) n; ++steps)
        {
            muted = muted || trackStates[(std::size_t) at]->mute.load();
            soloed = soloed || trackStates[(std::size_t) at]->solo.load();
            at = trackStates[(std::size_t) at]->parent.load();
        }
        float g = std::clamp (trackStates[i]->gain.load(), 0.0f, 1.0f);
        if (muted || (anySolo && ! soloed))
            g = 0.0f;
        trackGains[i] = g;
        if (mix != nullptr)
            mix->setTrackGain ((std::int32_t) i, g);
    }
    std::fill (slotGains.begin(), slotGains.end(), 0.0f);
    for (const auto& r : plan.routes)
    {
        // Routes that share a channel share its one volume, so the loudest track decides: gains of
        // 0.3 and 0.8 give 0.8.
        const auto slot = (std::size_t) r.voice * 16 + (std::size_t) r.targetChannel;
        if (r.track >= 0 && (std::size_t) r.track < n && slot < slotGains.size())
            slotGains[slot] = std::max (slotGains[slot], trackGains[(std::size_t) r.track]);
    }
}

void ArrangementEngine::sendChannelVolumes (int offset)
{
    for (std::size_t slot = 0; slot < slotGains.size(); ++slot)
    {
        const auto v = scaledChannelVolume (programmeVolumes[slot], slotGains[slot], curveExponent);
        if (v != sentVolumes[slot])
        {
            voices[slot / 16]->sendMessage ((std::uint8_t) (0xB0 + slot % 16), 7, (std::uint8_t) v, offset);
            sentVolumes[slot] = v;
        }
    }
}

void ArrangementEngine::dispatchEvent (std::size_t track, const ProgrammeEvent& e, int offset)
{
    for (const auto& r : trackRoutes[track])
    {
        if (r.sourceChannel != (e.status & 0x0F))
            continue;
        const auto status = setStatusChannel (e.status, (unsigned) r.targetChannel);
        const auto slot = (std::size_t) r.voice * 16 + (std::size_t) r.targetChannel;
        if (slot >= slotGains.size() || (std::size_t) r.voice >= voices.size())
            continue;
        auto data2 = e.data2;
        if ((status & 0xF0) == 0xB0 && e.data1 == 7)
        {
            // The unscaled value is kept so that a later gain change can scale it afresh.
            // Recording what was sent stops sendChannelVolumes from sending it again.
            programmeVolumes[slot] = e.data2;
            data2 = (std::uint8_t) scaledChannelVolume (e.data2, slotGains[slot], curveExponent);
            sentVolumes[slot] = data2;
        }
        voices[(std::size_t) r.voice]->sendMessage (status, e.data1, data2, offset);
        // Controller 121 resets controllers, so the stored volume goes back to 100 and is sent
        // scaled right away, which keeps the track's gain in force whatever the voice does with
        // the reset.
        if ((status & 0xF0) == 0xB0 && e.data1 == 121)
        {
            programmeVolumes[slot] = 100;
            const auto v = scaledChannelVolume (100, slotGains[slot], curveExponent);
            voices[(std::size_t) r.voice]->sendMessage ((std::uint8_t) (0xB0 + r.targetChannel), 7, (std::uint8_t) v,
                                                        offset);
            sentVolumes[slot] = v;
        }
    }
}

void ArrangementEngine::chaseToPosition (double seconds)
{
    if (programme == nullptr)
        return;
    // dispatchEvent scales volumes by slotGains, so the gains must be current first. The chased
    // events go out before the held notes, so that the notes start with them in effect.
    updateGains();
    for (std::size_t t = 0; t < programme->tracks.size(); ++t)
    {
        const auto& events = programme->tracks[t].programme.events;
        for (const auto& e : chaseEventsBefore (events, seconds))
            dispatchEvent (t, e, 0);
        const auto held = heldNotesAt (events, seconds);
        for (const auto& r : trackRoutes[t])
            if (r.targetChannel != 9)
                for (const auto& note : held)
                    if ((note.status & 0x0F) == r.sourceChannel)
                        dispatchEvent (t, note, 0);
    }
    updateGains();
    sendChannelVolumes (0);
}

void ArrangementEngine::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels,
                                                          int n, const juce::AudioIODeviceCallbackContext&)
{
    // Cleared first, so that each early return below leaves silence.
    for (int c = 0; c < channels; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], n);
    if (n < 1 || programme == nullptr || ! playing.load())
        return;
    const double r = rate.load();
    const auto blockStart = position.load();
    anchor.publish ((double) blockStart / r, clock());
    const auto blockEnd = blockStart + n;
    const double loop = loopLength.load();
    const auto loopSamples = loop > 0 ? secondsToSamples (loop, r) : 0;
    if (n > maximumBlock || n > output.getNumSamples())
    {
        // A block too large for the buffers stays silent, but the timeline still moves on.
        position = blockEnd;
    }
    else
    {
        updateGains();
        const auto startSamples = secondsToSamples (startPosition.load(), r);
        if (mix != nullptr && ! mixPrimed && blockEnd >= startSamples)
        {
            // Returning without moving position holds the whole timeline until the rings are
            // filled, so clips and notes stay together. Once mixPrimed is set, the rings are not
            // asked again until the next locate.
            if (! mix->isPrimed())
                return;
            mixPrimed = true;
        }
        output.clear();
        if (! sinkMode)
        {
            sendChannelVolumes (0);
            for (std::size_t t = 0; t < programme->tracks.size(); ++t)
            {
                const auto& events = programme->tracks[t].programme.events;
                if (events.empty())
                    continue;
                while (true)
                {
                    if (cursors[t] >= events.size())
                    {
                        if (loopSamples <= 0)
                            break;
                        // Each pass shifts the events by the loop length. With a loop of 96000
                        // samples an event at 24000 comes again at 120000; in a block of 512 from
                        // 119808 its offset is 192.
                        loopBases[t] += loopSamples;
                        cursors[t] = 0;
                    }
                    const auto& e = events[cursors[t]];
                    const auto at = loopBases[t] + secondsToSamples (e.seconds, r);
                    if (at >= blockEnd)
                        break;
                    ++cursors[t];
                    if (at < blockStart)
                        continue;
                    dispatchEvent (t, e, (int) std::clamp<std::int64_t> (at - blockStart, 0, n - 1));
                }
            }
            for (std::size_t v = 0; v < voices.size(); ++v)
            {
                auto& buffer = voiceBuffers[v];
                if (! buffer.hasBeenCleared())
                    buffer.clear();
                voices[v]->render (buffer, n);
                // JUCE keeps this flag until something takes a write pointer, so a voice that left
                // its buffer alone costs neither an add here nor a clear in the next block.
                if (! buffer.hasBeenCleared())
                    for (int c = 0; c < 2; ++c)
                        output.addFrom (c, 0, buffer, c, 0, n);
            }
        }
        // blockStart is not wrapped at the loop, because the rings number their frames straight on
        // through the passes.
        if (mix != nullptr && blockStart >= startSamples)
            mix->mixInto (output, n, blockStart);
        rampBufferGain (output, n, lastMasterGain, audioSetup.synthVolume());
        for (int c = 0; c < std::min (channels, 2); ++c)
            if (outputs[c] != nullptr)
            {
                juce::FloatVectorOperations::copy (outputs[c], output.getReadPointer (c), n);
                // The sum of voices and clips can pass full scale. Channels above the second stay
                // silent, and a mono device gets the left channel.
                juce::FloatVectorOperations::clip (outputs[c], outputs[c], -1.0f, 1.0f, n);
            }
        position = blockEnd;
        advancing = true;
    }
    // Without a loop, playback ends by itself here, but the callback stays registered and the mix
    // thread runs on until stop.
    if (loopSamples == 0 && (double) blockEnd / r > endSeconds)
    {
        resetVoices();
        playing = false;
    }
}

void ArrangementEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;
    // The time is taken at the old rate, before prepareForDevice replaces it: sample 96000 at 48
    // kHz is 2 s, which becomes sample 88200 at 44.1 kHz.
    const double seconds = (double) position.load() / rate.load();
    if (! prepareForDevice (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples()))
        return;
    locate (seconds);
    if (mix != nullptr)
        mix->restart (rate.load(), sinkMode ? startPosition.load() : seconds);
    if (! sinkMode)
        chaseToPosition (seconds);
    deviceLost = false;
    playing = programme != nullptr;
}

void ArrangementEngine::audioDeviceStopped()
{
    if (! stopping && playing.load())
        deviceLost = true;
    playing = false;
    resetVoices();
    if (mix != nullptr)
        mix->stop();
}

} // namespace sarnik

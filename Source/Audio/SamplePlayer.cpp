/*
 * Decodes a whole sample on a loader thread and plays it from memory in the audio callback. play
 * starts a Loader, the timer collects its result, and install sets the buffer and range before
 * attaching the callback. The callback never unloads anything itself: it sets stopped, and the
 * next timer tick does the rest. The sample and its range change only while the callback is
 * detached; position, seeking and stopping pass between the threads as atomics. A new device rate
 * sends the same opener through the loader again.
 */
#include "Audio/SamplePlayer.h"

#include "Core/Media/SampleFormats.h"
#include "Core/Analysis/Sound/WaveSummary.h"

#include <cmath>

namespace sarnik
{

// Gives a sample, an error, or neither when cancelled, so a cancelled read is not reported as a
// failure.
SampleReadResult readSampleForPlayback (sarnik::SampleStream stream, double targetRate,
                                        const std::atomic<bool>& cancel)
{
    SampleReadResult result;
    if (stream.stream == nullptr)
    {
        result.error = stream.error;
        return result;
    }
    auto formats = sarnik::makeSampleFormatManager();
    std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (std::move (stream.stream)));
    const char* unreadable = "this audio format cannot be read";
    // The negated comparison also refuses a target rate that is not a number.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0
        || ! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0 || ! (targetRate > 0))
    {
        result.error = unreadable;
        return result;
    }
    const auto frames = (std::uint64_t) reader->lengthInSamples;
    const auto bytes = sarnik::decodedFloatBytes (frames, reader->sampleRate, targetRate, 2);
    // Tested before the buffer is allocated. With two channels of 4-byte floats the limit is
    // 187500000 frames, about 65 minutes at 48000 Hz, a count that fits the int casts below.
    if (! bytes || *bytes > maxDecodedSampleBytes)
    {
        result.error = "the file is too large for Sarnik to play";
        return result;
    }
    constexpr int blockFrames = 65536;
    LoadedSample loaded;
    loaded.sampleRate = targetRate;
    if (reader->sampleRate == targetRate)
    {
        loaded.buffer.setSize (2, (int) frames);
        for (std::int64_t at = 0; at < (std::int64_t) frames; at += blockFrames)
        {
            if (cancel.load())
                return {};
            const int n = (int) std::min<std::int64_t> (blockFrames, (std::int64_t) frames - at);
            if (! reader->read (&loaded.buffer, (int) at, n, at, true, true))
            {
                result.error = unreadable;
                return result;
            }
        }
    }
    else
    {
        const double ratio = reader->sampleRate / targetRate;
        // Rounded up so the tail is kept: 1000 frames from 44100 to 48000 Hz give 1088.4, so 1089.
        const auto outFrames = (std::int64_t) std::ceil ((double) frames * targetRate / reader->sampleRate);
        loaded.buffer.setSize (2, (int) outFrames);
        juce::AudioBuffer<float> work (2, blockFrames + 8);
        juce::LagrangeInterpolator interpolators[2];
        // Input that the interpolators have not used yet. It is kept for the next round, because a
        // block of input rarely matches a whole number of output frames.
        std::vector<float> carry[2];
        std::int64_t readAt = 0, written = 0;
        while (written < outFrames)
        {
            if (cancel.load())
                return {};
            const int n = (int) std::min<std::int64_t> (blockFrames, (std::int64_t) frames - readAt);
            int available = 0;
            if (n > 0)
            {
                work.clear();
                if (! reader->read (&work, 0, n, readAt, true, true))
                {
                    result.error = unreadable;
                    return result;
                }
                readAt += n;
                available = n;
            }
            for (int c = 0; c < 2; ++c)
                carry[c].insert (carry[c].end(), work.getReadPointer (c), work.getReadPointer (c) + available);
            const bool inputDone = readAt >= (std::int64_t) frames;
            std::int64_t produce;
            // Holds back two input frames so the interpolator does not run dry between blocks.
            // From 44100 to 48000 Hz a first block of 65536 frames yields floor(65534 / 0.91875) =
            // 71329 output frames.
            if (! inputDone)
                produce = std::max<std::int64_t> (0, (std::int64_t) std::floor (((double) carry[0].size() - 2.0) / ratio));
            else
            {
                // After the last input, silence is appended so that all remaining output can be
                // produced. For 1089 frames at ratio 0.91875 that is 1001 + 8 zeros per channel.
                for (int c = 0; c < 2; ++c)
                    carry[c].resize (carry[c].size() + (std::size_t) std::ceil ((outFrames - written) * ratio) + 8, 0.0f);
                produce = outFrames - written;
            }
            produce = std::min (produce, outFrames - written);
            int used = 0;
            // Each channel keeps its own interpolator through the loop, since its history joins
            // the blocks. Both get equal lengths and the same ratio, so one used count serves
            // both.
            for (int c = 0; c < 2; ++c)
                used = interpolators[c].process (ratio, carry[c].data(), loaded.buffer.getWritePointer (c, (int) written),
                                                 (int) produce, (int) carry[c].size(), 0);
            for (int c = 0; c < 2; ++c)
                carry[c].erase (carry[c].begin(), carry[c].begin() + std::min<std::ptrdiff_t> (used, (std::ptrdiff_t) carry[c].size()));
            written += produce;
            if (produce == 0 && inputDone)
                break;
        }
    }
    result.sample = std::move (loaded);
    if (reader->numChannels >= 3)
        result.note = "more than two channels, you hear the first two";
    return result;
}

// One decode of one sample. The message thread may set cancel at any time, but reads result only
// once done is true.
class SamplePlayer::Loader final : public juce::Thread
{
public:
    Loader (Opener o, double rate) : juce::Thread ("SampleLoader"), opener (std::move (o)), targetRate (rate) {}
    // Waits without a limit, so destroying a loader that is still decoding blocks the caller. That
    // is why stopLoader moves it to retired instead.
    ~Loader() override { waitForThreadToExit (-1); }

    void run() override
    {
        if (! cancel.load())
            result = readSampleForPlayback (opener ? opener() : sarnik::SampleStream::failed ("no file"), targetRate,
                                            cancel);
        // Set last, so that whoever sees it finds result complete.
        done = true;
    }

    Opener opener;
    double targetRate;
    std::atomic<bool> cancel { false };
    std::atomic<bool> done { false };
    SampleReadResult result;
};

SamplePlayer::SamplePlayer (AudioSetup& setup) : audioSetup (setup) {}

SamplePlayer::~SamplePlayer()
{
    stopTimer();
    stopLoader();
    unload();
    // Each Loader's destructor waits here until its thread has ended.
    retired.clear();
}

bool SamplePlayer::hasLoaderThreads() const
{
    if (loader != nullptr && loader->isThreadRunning())
        return true;
    for (const auto& r : retired)
        if (r->isThreadRunning())
            return true;
    return false;
}

void SamplePlayer::changed()
{
    if (onStateChanged)
        onStateChanged();
}

void SamplePlayer::play (const juce::String& key, Opener o, double start, bool loop, double from, double to)
{
    // Compared before stopLoader and unload, which clear both keys. The same key with another
    // range is a new request and plays.
    const bool same = (key == loaded || key == loading) && from == rangeFrom && to == rangeTo;
    const bool had = loading.isNotEmpty() || loaded.isNotEmpty();
    stopLoader();
    unload();
    if (had)
        changed();
    // Without had, an empty key would match the empty loaded key and look like a request to stop.
    if (same && had)
        return;
    failed.clear();
    error.clear();
    startFraction = juce::jlimit (0.0, 1.0, std::isfinite (start) ? start : 0.0);
    loopRequest = loop;
    rangeFrom = from;
    rangeTo = to;
    const auto openText = audioSetup.openError();
    auto* device = audioSetup.deviceManager().getCurrentAudioDevice();
    if (openText.isNotEmpty() || device == nullptr)
    {
        failed = key;
        error = openText.isNotEmpty() ? openText : juce::String ("No audio output device is available");
        changed();
        return;
    }
    deviceName = device->getName();
    // Kept for the player's later use: a change of device rate calls it again, so it must be able
    // to open the stream more than once.
    opener = std::move (o);
    startLoader (key, device->getCurrentSampleRate());
    changed();
}

void SamplePlayer::startLoader (const juce::String& key, double rate)
{
    loader = std::make_unique<Loader> (opener, rate);
    loading = key;
    loader->startThread();
    startTimerHz (60);
}

void SamplePlayer::stopLoader()
{
    if (loader != nullptr)
    {
        loader->cancel = true;
        retired.push_back (std::move (loader));
        loading.clear();
    }
    // The timer is what removes retired loaders, so it has to run while there are some.
    if (! isTimerRunning() && ! retired.empty())
        startTimerHz (60);
}

void SamplePlayer::unload()
{
    if (attached)
    {
        stopped = true;
        // Detached before the sample is freed, because the audio thread reads its buffer directly.
        audioSetup.deviceManager().removeAudioCallback (this);
        attached = false;
    }
    sample.reset();
    loaded.clear();
    note.clear();
    stopped = true;
    seekRequest = -1;
    looping = false;
    pendingRate = 0.0;
    if (loader == nullptr && retired.empty())
        stopTimer();
}

void SamplePlayer::install (LoadedSample s, const juce::String& key, const juce::String& noteText)
{
    unload();
    sample = std::make_unique<LoadedSample> (std::move (s));
    const double F = sample->buffer.getNumSamples();
    // The range is half open and holds at least one frame. With 48000 frames and a range of 0.25
    // to 0.75, rangeStart is 12000 and rangeEnd 36000; a start fraction of 0.1 gives 4800 and is
    // moved up to 12000.
    rangeStart = juce::jlimit<std::int64_t> (0, std::max<std::int64_t> ((std::int64_t) F - 1, 0),
                                             (std::int64_t) std::floor (F * rangeFrom));
    const double endValue = std::round (F * rangeTo);
    rangeEnd = std::min<std::int64_t> (std::max<std::int64_t> ((std::int64_t) endValue, rangeStart + 1),
                                       std::max<std::int64_t> ((std::int64_t) F, 1));
    auto pos = std::max<std::int64_t> (0, (std::int64_t) std::floor (F * startFraction));
    position = juce::jlimit (rangeStart, rangeEnd - 1, pos);
    seekRequest = -1;
    looping = loopRequest;
    // Starting from the current volume avoids a ramp from the previous sample's gain.
    lastGain = audioSetup.synthVolume();
    stopped = false;
    loaded = key;
    note = noteText;
    // Attached only after the fields above are set: with a device open, JUCE calls
    // audioDeviceAboutToStart from here, which reads sample and may set stopped again.
    audioSetup.deviceManager().addAudioCallback (this);
    attached = true;
    // unload() stopped the timer; the loaded sample needs it for its progress and its end.
    startTimerHz (60);
}

void SamplePlayer::stop()
{
    const bool had = loading.isNotEmpty() || loaded.isNotEmpty();
    stopLoader();
    unload();
    if (had)
        changed();
}

void SamplePlayer::seek (double fraction)
{
    if (sample == nullptr || sample->buffer.getNumSamples() <= 0)
        return;
    const double F = sample->buffer.getNumSamples();
    auto frame = std::max<std::int64_t> (0, (std::int64_t) std::floor (F * juce::jlimit (0.0, 1.0, fraction)));
    // Only leaves a request; the audio callback takes it at its next block, and progress follows
    // then.
    seekRequest = juce::jlimit (rangeStart, rangeEnd - 1, frame);
}

std::optional<double> SamplePlayer::progress() const
{
    if (sample == nullptr || sample->buffer.getNumSamples() <= 0)
        return std::nullopt;
    // A fraction of the whole buffer, not of the range: a range of 0.25 to 0.75 runs from 0.25 to
    // 0.75.
    return juce::jlimit (0.0, 1.0, (double) position.load() / sample->buffer.getNumSamples());
}

std::optional<double> SamplePlayer::duration() const
{
    if (sample == nullptr || ! (sample->sampleRate > 0))
        return std::nullopt;
    return sample->buffer.getNumSamples() / sample->sampleRate;
}

void SamplePlayer::timerCallback()
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const std::unique_ptr<Loader>& r) { return r->done.load(); }),
                   retired.end());
    if (loader != nullptr && loader->done.load())
    {
        // done is set just before the thread ends, so this wait is short.
        loader->waitForThreadToExit (-1);
        auto result = std::move (loader->result);
        loader.reset();
        const auto key = loading;
        loading.clear();
        if (result.sample)
            install (std::move (*result.sample), key, juce::String (result.note));
        else if (! result.error.empty())
        {
            failed = key;
            error = juce::String (result.error);
        }
        changed();
    }
    if (sample != nullptr)
    {
        if (const double rate = pendingDeviceRate.exchange (0.0); rate > 0)
            pendingRate = rate;
        // Tested before stopped, because a rate change sets that flag too and would otherwise be
        // taken for the end of the sample.
        if (pendingRate > 0)
        {
            // Read before unload drops the sample. As a fraction it carries over to the new rate:
            // frame 24000 of 48000 becomes 0.5, which is frame 22050 of 44100. The range and loop
            // request are still those of play.
            startFraction = juce::jlimit (0.0, 1.0, (double) position.load() / sample->buffer.getNumSamples());
            const double rate = pendingRate;
            const auto key = loaded;
            unload();
            startLoader (key, rate);
            changed();
        }
        else if (stopped.load())
        {
            unload();
            changed();
        }
        else if (onTick)
            onTick();
    }
    if (loader == nullptr && sample == nullptr && retired.empty())
        stopTimer();
}

void SamplePlayer::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels,
                                                     int n, const juce::AudioIODeviceCallbackContext&)
{
    for (int c = 0; c < channels; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], n);
    if (n <= 0 || sample == nullptr || stopped.load())
        return;
    // Taking the request also clears it, so a seek is applied once; -1 means none is waiting.
    std::int64_t f = seekRequest.exchange (-1);
    if (f < 0)
        f = position.load();
    const std::int64_t F = sample->buffer.getNumSamples();
    const std::int64_t E = std::min (rangeEnd, F);
    const bool loop = looping.load();
    if (E > 0 && f < E && rangeStart < E)
    {
        int done = 0;
        while (true)
        {
            // Copies up to the range end or the block end, whichever comes first. Looping over
            // 12000 to 36000 from frame 35900 with n = 256, the first pass copies 100 frames and
            // the second 156 from 12000, leaving f at 12156.
            const int k = (int) std::min<std::int64_t> (E - f, n - done);
            for (int c = 0; c < std::min (channels, 2); ++c)
                if (outputs[c] != nullptr)
                    juce::FloatVectorOperations::copy (outputs[c] + done, sample->buffer.getReadPointer (c, (int) f), k);
            f += k;
            if (f < E || ! loop)
                break;
            done += k;
            f = rangeStart;
            if (done >= n)
                break;
        }
        const float target = audioSetup.synthVolume();
        // The volume moves in a straight line across the block, which avoids a jump. From 1.0 to
        // 0.5 over 256 frames the last frame gets about 0.502, and the next block starts at 0.5.
        const float step = (target - lastGain) / (float) n;
        for (int c = 0; c < std::min (channels, 2); ++c)
            if (outputs[c] != nullptr)
                for (int i = 0; i < n; ++i)
                    outputs[c][i] *= lastGain + step * (float) i;
        lastGain = target;
    }
    position = f;
    // Only the flag is set here; unloading and the state callback are left to the timer.
    if (! loop && f >= rangeEnd)
        stopped = true;
}

void SamplePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr || sample == nullptr || device->getName() != deviceName)
        return;
    // A buffer decoded for another rate would play at the wrong pitch, so it stays silent until
    // the timer has it decoded again. With the rate unchanged, playback resumes from position.
    if (device->getCurrentSampleRate() != sample->sampleRate)
    {
        stopped = true;
        pendingDeviceRate = device->getCurrentSampleRate();
    }
    else
        stopped = false;
}

void SamplePlayer::audioDeviceStopped()
{
    stopped = true;
}

} // namespace sarnik

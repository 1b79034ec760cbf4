#include "Audio/AudioTrackRender.h"

#include "Audio/StretchRenderer.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Platform/SafeFileName.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace sarnikAudio
{
namespace
{
constexpr int blockFrames = 4096;
constexpr double rate = audioTrackRenderRate;

juce::String tr (const char* text) { return juce::translate (text); }

struct SectionState
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<StretchRenderer> stretcher;
    std::int64_t readPosition = 0;
    bool failed = false;
    /** Seconds on the timeline, worked out once. */
    double s0 = 0.0, s1 = 0.0;
};

/** m frames from p, silent before the file start and past its end; false on a failed read. */
bool readFrames (juce::AudioFormatReader& reader, std::int64_t p, int m, juce::AudioBuffer<float>& out)
{
    out.setSize (2, std::max (m, 1), false, false, true);
    out.clear();
    const std::int64_t from = std::max<std::int64_t> (p, 0);
    const std::int64_t skip = from - p;
    if (skip >= m || from >= reader.lengthInSamples)
        return true;
    const int n = (int) std::min<std::int64_t> (m - skip, reader.lengthInSamples - from);
    return reader.read (&out, (int) skip, n, from, true, true);
}

juce::File targetFileFor (const juce::File& folder, const std::string& trackName)
{
    const auto base = sarnik::safeFileName (trackName, "Track");
    return folder.getNonexistentChildFile (juce::String::fromUTF8 (base.c_str()), ".wav", false);
}
} // namespace

AudioTrackExportResult exportAudioTrackWav (const sarnik::ExportTimeline& timeline, const juce::File& targetFolder,
                                            const std::string& projectFile, const std::function<bool()>& shouldCancel,
                                            const std::function<void (double)>& progress)
{
    AudioTrackExportResult result;
    if (! timeline.ok || ! std::isfinite (timeline.tempo) || timeline.tempo <= 0.0)
    {
        result.error = tr ("Tempo or time signature is missing, invalid or changes");
        return result;
    }
    const auto folder = targetFolder.getChildFile ("Audio tracks");
    if (! folder.createDirectory())
    {
        result.error = tr ("The target folder could not be created");
        return result;
    }
    auto formats = sarnik::makeSampleFormatManager();
    const auto project = projectFile.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (projectFile.c_str()));
    juce::WavAudioFormat wav;

    const auto map = sarnik::buildTempoMap (timeline.tempo, timeline.tempoChanges);
    double longest = 0.0;
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            longest = std::max (longest, map.secondsAt (section.end));
    // NaN ends count as too long: std::max keeps the NaN only when it comes first, so test each.
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            if (! std::isfinite (map.secondsAt (section.end)))
                longest = std::numeric_limits<double>::quiet_NaN();
    if (! std::isfinite (longest) || longest > maxAudioTrackSeconds)
    {
        result.error = tr ("The audio track is too long to export safely");
        return result;
    }
    const std::int64_t total = (std::int64_t) std::ceil (longest * rate);
    const auto cancelled = [&] { return shouldCancel && shouldCancel(); };

    for (const auto& track : timeline.tracks)
    {
        if (track.audioSections.empty() || track.muted)
            continue;
        const juce::String trackName = juce::String::fromUTF8 (track.name.c_str());
        const auto note = [&] (const juce::String& text) { result.notes.push_back (trackName + text); };
        if (total <= 0)
        {
            note (": audio length is unknown");
            continue;
        }
        const auto target = targetFileFor (folder, track.name);
        const auto temporary = folder.getChildFile (target.getFileName() + "." + juce::Uuid().toDashedString()
                                                    + ".teil");
        std::unique_ptr<juce::AudioFormatWriter> writer;
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary, 16384);
            if (! stream->openedOk())
            {
                result.error = tr ("The WAV file could not be written");
                return result;
            }
            // 32 bits per sample is IEEE float in JUCE's WAV writer; on success it owns the stream.
            writer.reset (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
            if (writer != nullptr)
                stream.release();
        }
        if (writer == nullptr)
        {
            temporary.deleteFile();
            result.error = tr ("The WAV file could not be written");
            return result;
        }
        const auto dropTemporary = [&]
        {
            writer.reset();
            temporary.deleteFile();
        };

        std::vector<SectionState> states (track.audioSections.size());
        for (std::size_t i = 0; i < states.size(); ++i)
        {
            states[i].s0 = map.secondsAt (track.audioSections[i].start);
            states[i].s1 = map.secondsAt (track.audioSections[i].end);
        }
        juce::AudioBuffer<float> block (2, blockFrames), input, stretched;
        bool contributed = false;
        std::int64_t lastPercent = -1;
        for (std::int64_t at = 0; at < total; at += blockFrames)
        {
            if (progress)
                if (const auto percent = at * 100 / total; percent != lastPercent)
                {
                    lastPercent = percent;
                    progress ((double) percent / 100.0);
                }
            if (cancelled())
            {
                dropTemporary();
                return result;
            }
            const int n = (int) std::min<std::int64_t> (total - at, blockFrames);
            block.setSize (2, n, false, false, true);
            block.clear();
            const double b0 = (double) at / rate, b1 = (double) (at + n) / rate;
            for (std::size_t i = 0; i < states.size(); ++i)
            {
                if (cancelled())
                {
                    dropTemporary();
                    return result;
                }
                const auto& section = track.audioSections[i];
                auto& state = states[i];
                if (section.disabled || state.failed || ! (b0 < state.s1 && state.s0 < b1))
                    continue;
                if (state.reader == nullptr)
                {
                    auto media = sarnik::openProjectMedia (project, section.samplePath, true);
                    if (media.stream == nullptr)
                    {
                        note (": " + juce::String::fromUTF8 (media.error.c_str()));
                        state.failed = true;
                        continue;
                    }
                    std::unique_ptr<juce::AudioFormatReader> reader (
                        formats->createReaderFor (std::move (media.stream)));
                    if (reader == nullptr || reader->lengthInSamples <= 0 || ! std::isfinite (reader->sampleRate)
                        || reader->sampleRate <= 0.0)
                    {
                        note (": sample could not be read");
                        state.failed = true;
                        continue;
                    }
                    if (reader->numChannels > 2)
                        note (": " + tr ("Only the first two audio channels are included"));
                    state.reader = std::move (reader);
                }
                const double s0 = state.s0, s1 = state.s1;
                const double t0 = std::max (s0, b0);
                const auto first = (std::int64_t) std::ceil (t0 * rate - (double) at - 1e-9);
                const auto count =
                    (std::int64_t) std::ceil (std::min (s1, b1) * rate - (double) at - 1e-9) - first;
                if (count < 1)
                    continue;
                const double speed = (section.sampleEnd - section.sampleStart) / (s1 - s0);
                const double fileRate = state.reader->sampleRate;
                const double step = speed * fileRate / rate;
                if (! std::isfinite (step) || step <= 0.0 || step > 256.0 || step * (double) count + 1.0 > 1048576.0
                    || (double) total * step > 9.2e18)
                {
                    note (": " + tr ("The audio section is too large to process safely"));
                    state.failed = true;
                    continue;
                }
                const double x0 = ((t0 - s0) * speed + section.sampleStart) * fileRate;
                const auto readFailed = [&]
                {
                    const auto& path = section.samplePath;
                    note (": sample read failed: "
                          + juce::String::fromUTF8 (path.substr (path.find_last_of ("/\\") + 1).c_str()));
                    state.failed = true;
                };
                if (std::abs (speed - 1.0) > 0.005)
                {
                    if (state.stretcher == nullptr)
                    {
                        state.stretcher = std::make_unique<StretchRenderer> (fileRate, rate, speed);
                        state.readPosition = (std::int64_t) std::floor (x0) - state.stretcher->primeLead();
                        const int primeFrames = state.stretcher->primeInputFrames();
                        if (! readFrames (*state.reader, state.readPosition, primeFrames, input))
                        {
                            readFailed();
                            continue;
                        }
                        state.readPosition += primeFrames;
                        state.stretcher->prime (input);
                    }
                    const int m = state.stretcher->inputFramesFor ((std::int32_t) count);
                    if (! readFrames (*state.reader, state.readPosition, m, input))
                    {
                        readFailed();
                        continue;
                    }
                    state.readPosition += m;
                    stretched.setSize (2, (int) count, false, false, true);
                    state.stretcher->process (input, m, stretched, (std::int32_t) count);
                    for (int c = 0; c < 2; ++c)
                        block.addFrom (c, (int) first, stretched, c, 0, (int) count);
                }
                else
                {
                    const auto base = (std::int64_t) std::floor (x0);
                    const auto need = (std::int64_t) std::ceil ((double) count * speed * fileRate / rate);
                    if (! readFrames (*state.reader, base, (int) need + 1, input))
                    {
                        readFailed();
                        continue;
                    }
                    for (int c = 0; c < 2; ++c)
                    {
                        const float* v = input.getReadPointer (c);
                        float* out = block.getWritePointer (c, (int) first);
                        for (std::int64_t k = 0; k < count; ++k)
                        {
                            const double x = (((double) k / rate + t0 - s0) * speed + section.sampleStart) * fileRate;
                            const auto j = std::clamp<std::int64_t> ((std::int64_t) std::floor (x - (double) base), 0,
                                                                     need);
                            const auto j2 = std::min (j + 1, need);
                            out[k] += v[j] + (v[j2] - v[j]) * (float) (x - std::floor (x));
                        }
                    }
                }
                contributed = true;
            }
            for (auto& state : states)
                if (state.s1 <= b1)
                {
                    state.stretcher.reset();
                    state.reader.reset();
                }
            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            {
                dropTemporary();
                result.error = tr ("The WAV file could not be written");
                return result;
            }
        }
        writer.reset();
        if (! contributed)
        {
            temporary.deleteFile();
            continue;
        }
        if (! temporary.moveFileTo (target))
        {
            temporary.deleteFile();
            result.error = tr ("The WAV file could not be published");
            return result;
        }
        ++result.written;
    }
    return result;
}

} // namespace sarnikAudio

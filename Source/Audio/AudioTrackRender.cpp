#include "Audio/AudioTrackRender.h"

#include "Audio/StretchRenderer.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Platform/SafeFileName.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace sarnik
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
    /** The sample's file on disk and its size when it was opened; -1 for a sample inside
        another file. */
    juce::File file;
    std::int64_t openedSize = -1;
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

/** The sample's file holds fewer bytes than it did when it was opened (another program
    cut it while the render reads it), or, for the plain codings, fewer than its header
    promises: the reader would give silence in place of the missing frames. */
bool sampleEndedEarly (const SectionState& state)
{
    if (state.openedSize >= 0 && state.file.getSize() < state.openedSize)
        return true;
    auto& reader = *state.reader;
    const auto format = reader.getFormatName();
    if (reader.input == nullptr || (format != "WAV file" && format != "AIFF file"))
        return false;
    const auto promised = (double) reader.lengthInSamples * (double) reader.numChannels * (double) (reader.bitsPerSample / 8);
    return promised > (double) reader.input->getTotalLength();
}

juce::File targetFileFor (const juce::File& folder, const std::string& trackName)
{
    const auto base = sarnik::safeFileName (trackName, "Track");
    return folder.getNonexistentChildFile (juce::String::fromUTF8 (base.c_str()), ".wav", false);
}

/** The timeline seconds of the latest audio section end; NaN when any end is not finite. */
double latestSectionEnd (const sarnik::ExportTimeline& timeline, const sarnik::TempoMap& map)
{
    double longest = 0.0;
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            longest = std::max (longest, map.secondsAt (section.end));
    // NaN ends count as too long: std::max keeps the NaN only when it comes first, so test each.
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            if (! std::isfinite (map.secondsAt (section.end)))
                longest = std::numeric_limits<double>::quiet_NaN();
    return longest;
}

/** A writer of 32-bit float stereo WAV into the stream; null when the writer could not be made. */
std::unique_ptr<juce::AudioFormatWriter> openWavWriter (juce::WavAudioFormat& wav, juce::OutputStream& out)
{
    auto stream = std::make_unique<sarnik::BorrowedOutputStream> (out);
    // 32 bits per sample is IEEE float in JUCE's WAV writer; on success it owns the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
}

/** The part of the track one block covers: frames at to at + n, seconds b0 to b1. */
struct RenderBlock
{
    std::int64_t at = 0;
    int n = 0;
    double b0 = 0.0, b1 = 0.0;
    std::int64_t total = 0;
};

using TrackNote = std::function<void (const juce::String&)>;

/** The renders of one export: the tracks one after the other, each section
    read, resampled or stretched and summed into the track's blocks. */
class TrackRenderer
{
public:
    TrackRenderer (const sarnik::TempoMap& tempoMap, const juce::File& projectFile, const juce::File& outputFolder,
                   std::int64_t totalFrames, AudioTrackExportResult& exportResult,
                   const std::function<bool()>& shouldCancel, const std::function<void (double)>& progressTo)
        : map (tempoMap), project (projectFile), folder (outputFolder), total (totalFrames), result (exportResult),
          cancel (shouldCancel), progress (progressTo), formats (sarnik::makeSampleFormatManager())
    {
    }

    /** Writes the track's file; false when the export stops (an error, or cancelled). */
    bool renderTrack (const sarnik::ExportTrack& track)
    {
        const juce::String trackName = juce::String::fromUTF8 (track.name.c_str());
        const TrackNote note = [&] (const juce::String& text) { result.notes.push_back (trackName + text); };
        if (total <= 0)
        {
            note (": audio length is unknown");
            return true;
        }
        const auto target = targetFileFor (folder, track.name);
        const auto temporary = folder.getChildFile (target.getFileName() + "." + juce::Uuid().toDashedString()
                                                    + ".teil");
        // Published only whole, through the checked write: a full disk leaves no cut file behind.
        auto outcome = Outcome::failed;
        const auto placing = sarnik::writeFileIntoPlace (target, temporary, [&] (juce::OutputStream& out)
        {
            outcome = writeTrack (track, note, out);
            return outcome == Outcome::written;
        });
        if (placing == sarnik::FilePlacing::placed)
        {
            ++result.written;
            return true;
        }
        switch (outcome)
        {
        case Outcome::stopped: return false;
        case Outcome::silent: return true;
        case Outcome::written:
            if (placing == sarnik::FilePlacing::notMoved)
            {
                result.error = tr ("The WAV file could not be published");
                return false;
            }
            break;
        case Outcome::failed: break;
        }
        result.error = tr ("The WAV file could not be written");
        return false;
    }

private:
    enum class Outcome { failed, stopped, silent, written };

    /** The track's blocks mixed and written as WAV into out. */
    Outcome writeTrack (const sarnik::ExportTrack& track, const TrackNote& note, juce::OutputStream& out)
    {
        auto writer = openWavWriter (wav, out);
        if (writer == nullptr)
            return Outcome::failed;
        std::vector<SectionState> states (track.audioSections.size());
        for (std::size_t i = 0; i < states.size(); ++i)
        {
            states[i].s0 = map.secondsAt (track.audioSections[i].start);
            states[i].s1 = map.secondsAt (track.audioSections[i].end);
        }
        juce::AudioBuffer<float> block (2, blockFrames);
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
                return Outcome::stopped;
            RenderBlock span;
            span.at = at;
            span.n = (int) std::min<std::int64_t> (total - at, blockFrames);
            span.b0 = (double) at / rate;
            span.b1 = (double) (at + span.n) / rate;
            span.total = total;
            block.setSize (2, span.n, false, false, true);
            block.clear();
            for (std::size_t i = 0; i < states.size(); ++i)
            {
                if (cancelled())
                    return Outcome::stopped;
                const auto& section = track.audioSections[i];
                auto& state = states[i];
                if (section.disabled || state.failed || ! (span.b0 < state.s1 && state.s0 < span.b1))
                    continue;
                if (state.reader == nullptr && ! openSectionReader (state, section, note))
                    continue;
                if (mixSection (state, section, span, block, note))
                    contributed = true;
            }
            // Sections that ended within the block free their reader and stretcher.
            for (auto& state : states)
                if (state.s1 <= span.b1)
                {
                    state.stretcher.reset();
                    state.reader.reset();
                }
            if (! writer->writeFromAudioSampleBuffer (block, 0, span.n))
                return Outcome::failed;
        }
        // The header goes in as the writer ends, before the file is synced.
        writer.reset();
        return contributed ? Outcome::written : Outcome::silent;
    }

    bool cancelled() const { return cancel && cancel(); }

    /** Opens the section's sample; false (the section failed, with a note) when it cannot be read. */
    bool openSectionReader (SectionState& state, const sarnik::ExportAudioSection& section, const TrackNote& note)
    {
        auto media = sarnik::openProjectMedia (project, section.samplePath, true);
        if (media.stream == nullptr)
        {
            note (": " + juce::String::fromUTF8 (media.error.c_str()));
            state.failed = true;
            return false;
        }
        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (std::move (media.stream)));
        if (reader == nullptr || reader->lengthInSamples <= 0 || ! std::isfinite (reader->sampleRate)
            || reader->sampleRate <= 0.0)
        {
            note (": sample could not be read");
            state.failed = true;
            return false;
        }
        if (reader->numChannels > 2)
            note (": " + tr ("Only the first two audio channels are included"));
        state.file = juce::File::isAbsolutePath (juce::String::fromUTF8 (section.samplePath.c_str()))
                         ? juce::File (juce::String::fromUTF8 (section.samplePath.c_str()))
                         : juce::File();
        state.openedSize = state.file.existsAsFile() ? state.file.getSize() : -1;
        state.reader = std::move (reader);
        return true;
    }

    /** Adds what the section sounds within the block; false when it adds nothing (or fails, with a note). */
    bool mixSection (SectionState& state, const sarnik::ExportAudioSection& section, const RenderBlock& span,
                     juce::AudioBuffer<float>& block, const TrackNote& note)
    {
        const auto at = span.at;
        const double s0 = state.s0, s1 = state.s1;
        const double t0 = std::max (s0, span.b0);
        const auto first = (std::int64_t) std::ceil (t0 * rate - (double) at - 1e-9);
        const auto count = (std::int64_t) std::ceil (std::min (s1, span.b1) * rate - (double) at - 1e-9) - first;
        if (count < 1)
            return false;
        const double speed = (section.sampleEnd - section.sampleStart) / (s1 - s0);
        const double fileRate = state.reader->sampleRate;
        const double step = speed * fileRate / rate;
        if (! std::isfinite (step) || step <= 0.0 || step > 256.0 || step * (double) count + 1.0 > 1048576.0
            || (double) span.total * step > 9.2e18)
        {
            note (": " + tr ("The audio section is too large to process safely"));
            state.failed = true;
            return false;
        }
        const double x0 = ((t0 - s0) * speed + section.sampleStart) * fileRate;
        const auto& path = section.samplePath;
        const auto fileName = juce::String::fromUTF8 (path.substr (path.find_last_of ("/\\") + 1).c_str());
        const auto readFailed = [&]
        {
            note (": sample read failed: " + fileName);
            state.failed = true;
            return false;
        };
        // What was read of a sample that ended early is kept; the rest of the section is left out.
        const auto endedEarly = [&]
        {
            if (! sampleEndedEarly (state))
                return false;
            note (": the sample ended early: " + fileName);
            state.failed = true;
            return true;
        };
        if (std::abs (speed - 1.0) > 0.005)
        {
            if (state.stretcher == nullptr)
            {
                state.stretcher = std::make_unique<StretchRenderer> (fileRate, rate, speed);
                state.readPosition = (std::int64_t) std::floor (x0) - state.stretcher->primeLead();
                const int primeFrames = state.stretcher->primeInputFrames();
                if (! readFrames (*state.reader, state.readPosition, primeFrames, input))
                    return readFailed();
                state.readPosition += primeFrames;
                state.stretcher->prime (input);
            }
            const int m = state.stretcher->inputFramesFor ((std::int32_t) count);
            if (! readFrames (*state.reader, state.readPosition, m, input))
                return readFailed();
            state.readPosition += m;
            endedEarly();
            stretched.setSize (2, (int) count, false, false, true);
            state.stretcher->process (input, m, stretched, (std::int32_t) count);
            for (int c = 0; c < 2; ++c)
                block.addFrom (c, (int) first, stretched, c, 0, (int) count);
            return true;
        }
        // Close to the file's own speed: linear interpolation between the file's frames.
        const auto base = (std::int64_t) std::floor (x0);
        const auto need = (std::int64_t) std::ceil ((double) count * speed * fileRate / rate);
        if (! readFrames (*state.reader, base, (int) need + 1, input))
            return readFailed();
        endedEarly();
        for (int c = 0; c < 2; ++c)
        {
            const float* v = input.getReadPointer (c);
            float* out = block.getWritePointer (c, (int) first);
            for (std::int64_t k = 0; k < count; ++k)
            {
                const double x = (((double) k / rate + t0 - s0) * speed + section.sampleStart) * fileRate;
                const auto j = std::clamp<std::int64_t> ((std::int64_t) std::floor (x - (double) base), 0, need);
                const auto j2 = std::min (j + 1, need);
                out[k] += v[j] + (v[j2] - v[j]) * (float) (x - std::floor (x));
            }
        }
        return true;
    }

    const sarnik::TempoMap& map;
    const juce::File project;
    const juce::File folder;
    const std::int64_t total;
    AudioTrackExportResult& result;
    const std::function<bool()>& cancel;
    const std::function<void (double)>& progress;
    std::unique_ptr<juce::AudioFormatManager> formats;
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> input, stretched;
};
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
    const auto project = projectFile.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (projectFile.c_str()));
    const auto map = sarnik::buildTempoMap (timeline.tempo, timeline.tempoChanges);
    const auto longest = latestSectionEnd (timeline, map);
    if (! std::isfinite (longest) || longest > maxAudioTrackSeconds)
    {
        result.error = tr ("The audio track is too long to export safely");
        return result;
    }
    const std::int64_t total = (std::int64_t) std::ceil (longest * rate);

    TrackRenderer renderer (map, project, folder, total, result, shouldCancel, progress);
    for (const auto& track : timeline.tracks)
        if (! track.audioSections.empty() && ! track.muted && ! renderer.renderTrack (track))
            break;
    return result;
}

StretchedSectionRenderer audioTrackRenderer()
{
    return [] (const ExportTimeline& timeline, const juce::File& folder, const std::string& projectFile,
               const std::function<bool()>& shouldCancel)
    {
        auto rendered = exportAudioTrackWav (timeline, folder, projectFile, shouldCancel);
        return SectionRenderOutcome {rendered.written, rendered.error, std::move (rendered.notes)};
    };
}

} // namespace sarnik

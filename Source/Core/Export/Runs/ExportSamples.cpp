#include "Core/Export/Runs/ExportSamples.h"

#include "Core/Platform/SafeFileName.h"

#include <utility>

namespace sarnik
{
namespace
{
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** The copies made in one call, in the order made. */
class CopyList
{
public:
    explicit CopyList (juce::File folder) : samples (std::move (folder)) {}

    /** The path the timeline should play instead of source, or empty when the copy failed. */
    std::string copyOf (const juce::File& source, bool& copiedNow)
    {
        copiedNow = false;
        if (source.isAChildOf (samples))
            return pathOf (source);
        for (const auto& [from, to] : copies)
            if (from == source)
                return pathOf (to);
        const auto name = safeFileName (source.getFileNameWithoutExtension().toStdString(), "sample");
        const auto target = samples.getNonexistentChildFile (juce::String::fromUTF8 (name.c_str()),
                                                             source.getFileExtension(), true);
        if (! source.copyFileTo (target))
            return {};
        copies.emplace_back (source, target);
        copiedNow = true;
        return pathOf (target);
    }

private:
    juce::File samples;
    std::vector<std::pair<juce::File, juce::File>> copies;
};

int copyTotal (const ExportTimeline& timeline, bool includeInstrumentSamples)
{
    int total = 0;
    for (const auto& track : timeline.tracks)
        total += (int) track.audioSections.size() + (includeInstrumentSamples ? (int) track.instrumentSamples.size() : 0);
    return total;
}
} // namespace

juce::File exportSamplesFolder (const juce::File& exportFolder)
{
    return exportFolder.getChildFile ("Samples");
}

juce::File exportSampleFile (const std::string& path)
{
    const auto text = juce::String::fromUTF8 (path.c_str());
    if (! juce::File::isAbsolutePath (text))
        return {};
    return juce::File (text);
}

bool collectExportSamples (ExportTimeline& timeline, const juce::File& exportFolder, bool includeInstrumentSamples,
                           const std::function<bool()>& shouldCancel, const std::function<void()>& notify,
                           const ExportStepProgress& progress)
{
    const int total = copyTotal (timeline, includeInstrumentSamples);
    int done = 0;
    const auto report = [&] { if (progress) progress (done, total); };
    report();

    const auto samples = exportSamplesFolder (exportFolder);
    if (! samples.createDirectory().wasOk())
    {
        timeline.omissions.push_back ({ "Samples", translated ("The sample folder could not be created"), {} });
        for (auto& track : timeline.tracks)
        {
            track.audioSections.clear();
            if (includeInstrumentSamples)
                track.instrumentSamples.clear();
        }
        return false;
    }

    CopyList copies (samples);
    for (auto& track : timeline.tracks)
    {
        std::vector<ExportAudioSection> kept;
        for (const auto& section : track.audioSections)
        {
            if (shouldCancel())
                return true;
            ++done;
            const auto source = exportSampleFile (section.samplePath);
            if (! source.existsAsFile())
            {
                timeline.omissions.push_back (
                    { section.samplePath, translated ("The sample file is missing or its path is not absolute"), {} });
                report();
                continue;
            }
            bool copiedNow = false;
            auto copy = copies.copyOf (source, copiedNow);
            if (copy.empty())
            {
                timeline.omissions.push_back ({ section.samplePath, translated ("The sample could not be copied"), {} });
                report();
                continue;
            }
            if (copiedNow)
            {
                if (notify)
                    notify();
                if (shouldCancel())
                    return true;
            }
            kept.push_back (section);
            kept.back().samplePath = std::move (copy);
            report();
        }
        track.audioSections = std::move (kept);

        if (! includeInstrumentSamples)
            continue;
        std::vector<ExportInstrumentSample> keptSamples;
        for (const auto& sample : track.instrumentSamples)
        {
            if (shouldCancel())
                return true;
            ++done;
            const auto source = exportSampleFile (sample.path);
            bool copiedNow = false;
            auto copy = source.existsAsFile() ? copies.copyOf (source, copiedNow) : std::string();
            if (copy.empty())
            {
                const char* reason = source.existsAsFile() ? "The sample could not be copied"
                                                           : "Instrument sample file is missing";
                timeline.omissions.push_back ({ sample.path, translated (reason), {} });
            }
            else
            {
                keptSamples.push_back (sample);
                keptSamples.back().path = std::move (copy);
            }
            report();
        }
        track.instrumentSamples = std::move (keptSamples);
    }
    return false;
}

bool isFileStillReferenced (const ExportTimeline& timeline, const juce::File& file)
{
    if (file == juce::File())
        return false;
    for (const auto& track : timeline.tracks)
    {
        for (const auto& section : track.audioSections)
            if (exportSampleFile (section.samplePath) == file)
                return true;
        for (const auto& sample : track.instrumentSamples)
            if (exportSampleFile (sample.path) == file)
                return true;
    }
    return false;
}

void deleteUnreferencedCopies (const ExportTimeline& timeline, const juce::File& folder,
                               const std::vector<juce::File>& files)
{
    for (const auto& file : files)
        if (file.isAChildOf (folder) && ! isFileStillReferenced (timeline, file))
            file.deleteFile();
}

} // namespace sarnik

/*
 * Fills a Live audio track by cloning its template clip for the sections that pass a chain of
 * checks, from range to tempo to path to the sample file itself. The first check that fails gives
 * the reason for the omission, and the loop goes on with the next section. No clip is warped, so
 * beats on the timeline and seconds in the sample have to agree at one fixed tempo. The track is
 * left untouched until its template clip has been found, because the event list is emptied right
 * after.
 */
#include "Core/Export/Writers/Ableton/AbletonAudioClips.h"

#include "Core/Export/Writers/Ableton/AbletonRouting.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Formats/AbletonColours.h"
#include "Core/Platform/PathRules.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace sarnik
{

std::string checkLiveSample (const juce::File& sample)
{
    // The extension sorts the file first; for the accepted types the header is then opened as
    // well, so a damaged or misnamed file is turned down here and not in Live.
    const auto extension = sample.getFileExtension().toLowerCase();
    static const juce::StringArray liveTypes { ".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".ogg" };
    if (liveTypes.contains (extension))
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (sample));
        if (reader == nullptr)
            return translatedReason ("The sample file cannot be read reliably");
        if (reader->numChannels >= 3)
            return translatedReason ("Live 10 supports mono and stereo samples only");
        return {};
    }
    if (extension == ".mp3")
        return translatedReason ("MP3 decoding is not reliably available in Live 10 on Windows");
    return translatedReason ("This sample file format is not supported by Live 10");
}

bool isAudioSectionRangeValid (const ExportAudioSection& section)
{
    // The isfinite tests come first because an infinite end would pass the comparisons. Both
    // ranges must have a length above zero, so later code can rely on start lying before end.
    return std::isfinite (section.start) && std::isfinite (section.end) && std::isfinite (section.sampleStart)
           && std::isfinite (section.sampleEnd) && section.start >= 0.0 && section.start < section.end
           && section.sampleStart >= 0.0 && section.sampleStart < section.sampleEnd;
}

namespace
{
/** Why the section cannot become a clip; empty when it can. */
std::string sectionProblem (const ExportAudioSection& section, double startTempo)
{
    if (! isAudioSectionRangeValid (section))
        return translatedReason ("Audio section has an invalid position or sample range");
    // Positions are in beats and the sample range is in seconds, so the length is converted at the
    // start tempo. From beat 4 to 12 at 120 BPM is 8 * 60 / 120 = 4 seconds, which fits a sample
    // range of 1.5 to 5.5; a range of 1.5 to 5.0 would need stretching and is refused.
    const double seconds = (section.end - section.start) * 60.0 / startTempo;
    if (std::abs (seconds - (section.sampleEnd - section.sampleStart)) > 1e-9)
        return translatedReason ("Stretched audio section is omitted in this version");
    // The path is tested as text before a juce::File is made from it, since juce::File expects an
    // absolute path.
    const auto path = juce::String::fromUTF8 (section.samplePath.c_str());
    if (! platform::isAbsolutePath (path, platform::currentPathStyle()) || ! juce::File (path).existsAsFile())
        return translatedReason ("The sample file is missing or its path is not absolute");
    return checkLiveSample (juce::File (path));
}
} // namespace

bool writeAbletonAudioClips (juce::XmlElement& track, const std::vector<ExportAudioSection>& sections,
                             const juce::File& exportFolder, bool trackMuted, double startTempo, int numerator,
                             int denominator, ProjectWriteResult& result)
{
    auto* events = findXmlPath (&track, "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events");
    auto* first = events != nullptr ? events->getChildByName ("AudioClip") : nullptr;
    if (first == nullptr)
        return false;
    // A copy by value, because deleteAllChildElements frees the element that first points to.
    const juce::XmlElement prototype (*first);
    events->deleteAllChildElements();

    int nextClipId = 1;
    for (const auto& section : sections)
    {
        if (auto problem = sectionProblem (section, startTempo); ! problem.empty())
        {
            result.omissions.push_back ({section.samplePath, std::move (problem), {}});
            ++result.itemsOmitted;
            continue;
        }
        const juce::File sample (juce::String::fromUTF8 (section.samplePath.c_str()));
        auto clip = std::make_unique<juce::XmlElement> (prototype);
        // The id is used up even when the sample reference fails further down, so ids stay unique
        // within the track but may have gaps.
        clip->setAttribute ("Id", nextClipId++);
        clip->setAttribute ("Time", liveNumberText (section.start));
        setXmlPathValue (clip.get(), "CurrentStart", liveNumberText (section.start));
        setXmlPathValue (clip.get(), "CurrentEnd", liveNumberText (section.end));
        // With warping off the loop fields are in seconds of the sample, while Time, CurrentStart
        // and CurrentEnd are in beats. The loop and hidden loop bounds all get the same sample
        // range.
        setXmlPathValue (clip.get(), "Loop/LoopStart", liveNumberText (section.sampleStart));
        setXmlPathValue (clip.get(), "Loop/LoopEnd", liveNumberText (section.sampleEnd));
        setXmlPathValue (clip.get(), "Loop/LoopOn", "false");
        setXmlPathValue (clip.get(), "Loop/OutMarker", liveNumberText (section.sampleEnd));
        setXmlPathValue (clip.get(), "Loop/HiddenLoopStart", liveNumberText (section.sampleStart));
        setXmlPathValue (clip.get(), "Loop/HiddenLoopEnd", liveNumberText (section.sampleEnd));
        setXmlPathValue (clip.get(), "Disabled", section.disabled || trackMuted ? "true" : "false");
        setXmlPathValue (clip.get(), "IsWarped", "false");
        // A missing, negative or non-finite gain falls back to 1.0, which leaves the level
        // unchanged.
        const double gain = section.gain && std::isfinite (*section.gain) && *section.gain >= 0.0 ? *section.gain : 1.0;
        setXmlPathValue (clip.get(), "SampleVolume", liveNumberText (gain));
        setXmlPathValue (clip.get(), "Name", section.name.empty() ? sample.getFileNameWithoutExtension()
                                                                  : juce::String::fromUTF8 (section.name.c_str()));
        // Without a matching palette entry the clip keeps the colour of the prototype.
        if (const auto colour = abletonPaletteIndex (section.color))
            setXmlPathValue (clip.get(), "ColorIndex", juce::String (*colour));
        setXmlPathValue (clip.get(), "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator",
                         juce::String (numerator));
        setXmlPathValue (clip.get(), "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator",
                         juce::String (denominator));

        auto* fileRef = findXmlPath (clip.get(), "SampleRef/FileRef");
        // On failure the clip has not been added to the track yet, so its unique_ptr frees it on
        // continue and no half-filled clip is left behind.
        if (fileRef == nullptr || ! writeAbletonSampleRef (*fileRef, exportFolder, sample))
        {
            result.omissions.push_back (
                {section.samplePath,
                 translatedReason ("The sample is on another drive and cannot be referenced relatively by Ableton"), {}});
            ++result.itemsOmitted;
            continue;
        }
        if (auto* warpMarkers = clip->getChildByName ("WarpMarkers"))
        {
            // The prototype's markers belong to another sample. The two new ones tie the ends of
            // the sample range to the ends of the section, for example 1.5 seconds to beat 4 and
            // 5.5 seconds to beat 12.
            warpMarkers->deleteAllChildElements();
            auto* from = warpMarkers->createNewChildElement ("WarpMarker");
            from->setAttribute ("Id", 0);
            from->setAttribute ("SecTime", liveNumberText (section.sampleStart));
            from->setAttribute ("BeatTime", liveNumberText (section.start));
            auto* to = warpMarkers->createNewChildElement ("WarpMarker");
            to->setAttribute ("Id", 1);
            to->setAttribute ("SecTime", liveNumberText (section.sampleEnd));
            to->setAttribute ("BeatTime", liveNumberText (section.end));
        }
        // The events element owns the clip from here on.
        events->addChildElement (clip.release());
        ++result.audioClipsWritten;
        // A Live clip has a gain but no pan of its own.
        if (section.pan && std::abs (*section.pan - 0.5) > 1e-9)
        {
            // The clip itself stays, so one section can count both as a written clip and as an
            // omitted item. A pan of 0.5 is the centre and loses nothing.
            result.omissions.push_back ({section.name.empty() ? section.samplePath : section.name,
                                         translatedReason ("Clip pan was not exported"), {}});
            ++result.itemsOmitted;
        }
    }
    return true;
}

} // namespace sarnik

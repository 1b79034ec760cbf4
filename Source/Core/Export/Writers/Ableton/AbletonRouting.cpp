/*
 * Edits finished Live elements in place so that they point at something else: a track's output at
 * another track's audio input, and a `FileRef` at a sample by relative path. The routing pass
 * looks up each destination by its track key, turns down targets that are groups, have no audio
 * track or would close a loop, and reports those in the result. It needs the written elements to
 * carry their final ids and names, because both are copied into the routing values. The sample
 * half is independent of it and works on folders alone.
 */
#include "Core/Export/Writers/Ableton/AbletonRouting.h"

#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Platform/PathRules.h"

namespace sarnik
{
namespace
{
// Has to stay equal to the constant of the same name in AbletonTracks.cpp, or the two files would
// disagree on which track is the master.
constexpr const char* mainTrackKey = "als_main_track";

/** The first track other than self whose key is the destination; -1 for none. */
int destinationTrack (const std::vector<ExportTrack>& tracks, int self, const std::string& key)
{
    // With duplicate keys the first match wins. A track that names its own key gets -1 unless
    // another track shares that key.
    for (int i = 0; i < (int) tracks.size(); ++i)
        if (i != self && tracks[(size_t) i].id == key)
            return i;
    return -1;
}

/** Following destinations from start reaches self within the track count (+1) steps. */
bool reachesTrack (const std::vector<ExportTrack>& tracks, int start, int self)
{
    int current = start;
    // The bound ends the walk when the destinations run in a circle that does not contain self.
    // With 3 tracks at most 4 are looked at, enough to visit each one. For A feeding B and B
    // feeding A, a walk from B in search of A finds it on the second step.
    for (size_t step = 0; step <= tracks.size(); ++step)
    {
        // Tested before the destination is followed, so a start equal to self counts as reached.
        if (current == self)
            return true;
        const auto& key = tracks[(size_t) current].destination;
        if (key.empty())
            return false;
        int next = -1;
        for (int i = 0; i < (int) tracks.size() && next < 0; ++i)
            if (tracks[(size_t) i].id == key)
                next = i;
        if (next < 0)
            return false;
        current = next;
    }
    // The steps ran out inside a circle that self is not part of, so feeding into it does not put
    // self into a loop.
    return false;
}
} // namespace

void setAudioOutputTarget (juce::XmlElement& source, const juce::XmlElement& target)
{
    auto* routing = findXmlPath (&source, "DeviceChain/AudioOutputRouting");
    if (routing == nullptr)
        return;
    // The target's id becomes part of the text: id 15 gives "AudioOut/Track.15/TrackIn". An id
    // changed afterwards would leave the route pointing nowhere.
    setXmlPathValue (routing, "Target", "AudioOut/Track." + juce::String (target.getIntAttribute ("Id", 0)) + "/TrackIn");
    // The cast serves the lookup's signature; the target is only read.
    const auto* name = findXmlPath (const_cast<juce::XmlElement*> (&target), "Name/EffectiveName");
    setXmlPathValue (routing, "UpperDisplayString", name != nullptr ? name->getStringAttribute ("Value") : juce::String());
    setXmlPathValue (routing, "LowerDisplayString", "Track In");
}

void writeAbletonOutputRouting (const ExportTimeline& timeline, const ExportTrackTree& tree,
                                const WrittenLiveTracks& written, ProjectWriteResult& result)
{
    const auto& tracks = timeline.tracks;
    for (int t = 0; t < (int) tracks.size(); ++t)
    {
        const auto& track = tracks[(size_t) t];
        // A track without a written element, such as the source's main track, has no output to
        // set.
        if (track.destination.empty() || written[(size_t) t].empty())
            continue;
        const int parent = tree.parent[(size_t) t];
        // A track that feeds its own parent keeps the routing its header was given.
        if (parent >= 0 && tracks[(size_t) parent].id == track.destination)
            continue;
        const int d = destinationTrack (tracks, t, track.destination);
        // The main output becomes Live's master, where every track goes anyway.
        if (d >= 0 && (tracks[(size_t) d].id == mainTrackKey || tracks[(size_t) d].role == "master"))
            continue;
        juce::XmlElement* audioTarget = nullptr;
        // Groups are ruled out as targets, and so is a destination whose own chain leads back to
        // this track. If two tracks feed each other, both are refused.
        if (d >= 0 && ! tree.contiguousGroup[(size_t) d] && ! reachesTrack (tracks, d, t))
            for (auto* element : written[(size_t) d])
                if (audioTarget == nullptr && element->hasTagName ("AudioTrack"))
                    audioTarget = element;
        // Also reached when the destination key matches no other track, or when that track was
        // written as MIDI alone.
        if (audioTarget == nullptr)
        {
            result.omissions.push_back (
                {track.name,
                 translatedReason ("The track plays into the main output, as the track it feeds is no audio track in "
                                   "the Live set or would make a loop"),
                 {}});
            continue;
        }
        // A track written as an audio and a MIDI element has both outputs redirected.
        for (auto* element : written[(size_t) t])
            setAudioOutputTarget (*element, *audioTarget);
    }
}

std::vector<juce::String> liveRelativePathElements (const juce::File& setFolder, const juce::File& sample)
{
    auto common = setFolder;
    const auto goal = sample.getParentDirectory();
    // Climbs from the set's folder to the nearest folder that holds the goal. The equality test is
    // needed because a folder is not a child of itself.
    while (common.getFullPathName().isNotEmpty() && ! goal.isAChildOf (common) && goal != common)
    {
        const auto parent = common.getParentDirectory();
        // The root is its own parent, so without this test two paths on different drives would
        // keep the loop running forever.
        if (parent == common)
            return {};
        common = parent;
    }
    if (common.getFullPathName().isEmpty())
        return {};

    // For a set in /a/b/c and a sample in /a/x/y the common folder is /a: two levels up give ""
    // and "", then "x" and "y" lead down.
    std::vector<juce::String> steps;
    for (auto level = setFolder; level != common; level = level.getParentDirectory())
        steps.emplace_back();
    std::vector<juce::String> down;
    for (auto level = goal; level != common; level = level.getParentDirectory())
        down.push_back (level.getFileName());
    // The names were gathered from the deepest folder upwards, so they are appended in reverse.
    steps.insert (steps.end(), down.rbegin(), down.rend());
    // The list is also empty when the sample lies in the set's own folder, so an empty result
    // alone does not mean failure.
    return steps;
}

bool writeAbletonSampleRef (juce::XmlElement& fileRef, const juce::File& setFolder, const juce::File& sample)
{
    // JUCE hands back the full path when it finds no relative one, so an absolute result means the
    // sample cannot be reached. This is tested before the first change to the element.
    const auto relative = sample.getParentDirectory().getRelativePathFrom (setFolder);
    if (platform::isAbsolutePath (relative, platform::currentPathStyle()))
        return false;

    if (auto* path = fileRef.getChildByName ("RelativePath"))
    {
        path->deleteAllChildElements();
        // The steps are numbered from 0 in path order, after the old ones have been removed.
        int id = 0;
        for (const auto& dir : liveRelativePathElements (setFolder, sample))
        {
            auto* step = path->createNewChildElement ("RelativePathElement");
            step->setAttribute ("Id", id++);
            step->setAttribute ("Dir", dir);
        }
    }
    setXmlPathValue (&fileRef, "Name", sample.getFileName());
    setXmlPathValue (&fileRef, "RelativePathType", "1");
    setXmlPathValue (&fileRef, "HasRelativePath", "true");
    if (auto* data = fileRef.getChildByName ("Data"))
        data->deleteAllChildElements();
    // Live keeps the size under the search hint; older sets held it directly.
    const auto size = juce::String ((juce::uint64) sample.getSize());
    // The direct place is tried first, and the search hint is used when that path could not be
    // set.
    if (! setXmlPathValue (&fileRef, "FileSize", size))
        setXmlPathValue (&fileRef, "SearchHint/FileSize", size);
    return fileRef.getChildByName ("RelativePath") != nullptr && fileRef.getChildByName ("Name") != nullptr;
}

} // namespace sarnik

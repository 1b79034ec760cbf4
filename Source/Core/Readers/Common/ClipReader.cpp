#include "Core/Readers/Common/ClipReader.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ClipContentReader.h"
#include "Core/Readers/Common/TrackReader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlNode.h"

#include <algorithm>
#include <functional>
#include <map>

namespace sarnik
{
namespace
{

const std::string beatsUnit = "beats";

/** An outer clip met by the lane walks. The walks only decide which clips are
    read and in what order; the clips themselves are read afterwards, side by
    side, each into its own place of Project::clips. */
struct ClipJob
{
    const DawNode* element = nullptr;
    ClipPlacement placement = ClipPlacement::arrangement;
    std::string track;
    OptionalText scene;
    OptionalText slot;
    std::string unit;
};

/** Audio clips carry their fades in their own unit; a fade that is not a number, or a unit
    that is neither beats nor seconds, is left out. */
void readFades (Clip& clip, const DawNode& clipElement)
{
    const auto number = [&clipElement] (const char* name) -> OptionalText
    {
        auto text = attributeText (clipElement, name);
        return text.has_value() && parseNumberText (*text).has_value() ? text : std::nullopt;
    };

    clip.fadeInTime = number ("fadeInTime");
    clip.fadeOutTime = number ("fadeOutTime");

    auto unit = attributeText (clipElement, "fadeTimeUnit");
    if (unit.has_value() && (*unit == "beats" || *unit == "seconds"))
        clip.fadeTimeUnit = std::move (unit);
}

void fillClip (Clip& clip, const DawNode& clipElement, ClipPlacement placement, std::string track, OptionalText scene,
               OptionalText slot, const std::string& unit)
{
    clip.placement = placement;
    clip.track = std::move (track);
    clip.scene = std::move (scene);
    clip.slot = std::move (slot);
    clip.timeUnit = unit;
    clip.unsupported = unsupportedJson (clipElement);
    clip.time = attributeText (clipElement, "time");
    clip.duration = attributeText (clipElement, "duration");
    clip.playStart = attributeText (clipElement, "playStart");
    clip.playStop = attributeText (clipElement, "playStop");
    clip.loopStart = attributeText (clipElement, "loopStart");
    clip.loopEnd = attributeText (clipElement, "loopEnd");
    clip.contentTimeUnit = attributeText (clipElement, "contentTimeUnit");
    clip.enable = attributeText (clipElement, "enable");
    clip.name = attributeText (clipElement, "name");
    clip.color = attributeText (clipElement, "color");
    clip.comment = commentText (clipElement);
    readFades (clip, clipElement);

    // The content walk starts with the placement unit, not contentTimeUnit.
    readClipContent (clip, clipElement, unit);
}

/** The elements below the node down to `levels` deep: the cost of reading a clip. Two
    levels reach a clip's notes without visiting each. */
std::size_t elementsBelow (const DawNode& node, int levels)
{
    std::size_t count = node.children.size();
    if (levels > 1)
        for (const auto& child : node.children)
            count += elementsBelow (child, levels - 1);
    return count;
}

/** What reading a clip costs besides its elements (its own attributes, an audio file's
    facts), in elements: about six, measured. Weighed by its elements alone, a run of
    audio clips fell to one share, which ran on for twice the time of the others. */
constexpr std::size_t clipCostInElements = 6;

/** Reads every job into a new entry of Project::clips, in job order. Each clip
    is read from the (unchanging) document into its own entry only. */
void readClipJobs (std::vector<ClipJob>& jobs, Project& project)
{
    const auto first = project.clips.size();
    project.clips.resize (first + jobs.size());

    const auto readOne = [&jobs, &project, first] (std::size_t i)
    {
        auto& job = jobs[i];
        fillClip (project.clips[first + i], *job.element, job.placement, std::move (job.track), std::move (job.scene),
                  std::move (job.slot), job.unit);
    };

    // A failure (out of memory) is raised here, the first in clip order.
    // Weighed, so that the long clips of an arrangement do not all fall to one share.
    WorkerPool::forEachWeightedShare (jobs.size(), ShareSize::readClips,
                                      [&jobs] (std::size_t i)
                                      { return elementsBelow (*jobs[i].element, 2) + clipCostInElements; },
                                      [&readOne] (std::size_t first, std::size_t end)
                                      {
                                          for (auto i = first; i < end; ++i)
                                              readOne (i);
                                      });
}

void readArrangementClips (const DawNode& clips, const std::string& track, const std::string& unit,
                           std::vector<ClipJob>& jobs, ReaderFindings& findings, ClipRegistry& registry,
                           std::map<std::string, std::int32_t>& counters)
{
    for (const auto& element : clips.children)
    {
        if (! isNamed (element, "Clip"))
            continue;

        if (track.empty())
        {
            findings.add ("clip_ohne_spur");
            continue;
        }

        auto& counter = counters[track];
        jobs.push_back ({&element, ClipPlacement::arrangement, track, std::nullopt, std::nullopt, unit});
        registry.elements.push_back (&element);
        registry.locators.push_back ({ClipLocator::arrangementKind, track, counter, {}});
        ++counter;
    }
}

void readSlotClip (const DawNode& slot, const std::string& track, const std::string& unit, const std::string& sceneId,
                   std::vector<ClipJob>& jobs, ReaderFindings& findings, ClipRegistry& registry)
{
    const auto* element = findChild (slot, "Clip");

    if (element == nullptr)
        return;

    const auto* slotId = findAttribute (slot, "id");

    if (slotId == nullptr)
    {
        findings.add ("clipslot_ohne_id", track);
        return;
    }

    if (track.empty())
    {
        findings.add ("clip_ohne_spur", *slotId);
        return;
    }

    jobs.push_back ({element, ClipPlacement::scene, track, sceneId, *slotId, unit});
    registry.elements.push_back (element);
    registry.locators.push_back ({ClipLocator::slotKind, {}, 0, *slotId});
}

void appendLeftOutTexts (const DawNode& node, std::string& json, bool& first)
{
    for (const auto& text : node.leftOut)
    {
        if (! first)
            json += ',';

        json += jsonEscape (text);
        first = false;
    }

    forEachNodeAhead (node.children,
                      [&json, &first] (const DawNode& child)
                      {
                          // Most children (notes) are leaves with nothing left out.
                          if ((! child.leftOut.empty() || ! child.children.empty()) && ! isNamed (child, "Clip"))
                              appendLeftOutTexts (child, json, first);
                      });
}

/** The text behind a pointer into the document; none for null. */
OptionalText textOf (const std::string* text)
{
    return text != nullptr ? OptionalText (*text) : std::nullopt;
}

void addNotCaptured (Project& project, const DawNode& node, const std::string* scene, const std::string* track,
                     std::string hint)
{
    NotCapturedRow row;
    row.element = node.name;
    row.id = attributeText (node, "id");
    row.sceneId = textOf (scene);
    row.trackId = textOf (track);
    row.hint = std::move (hint);
    project.notCaptured.push_back (std::move (row));
}

/** The read clip elements, sorted by address: a lookup without a hash table's
    allocation per entry. */
using ReadClipSet = std::vector<const DawNode*>;

/** `scene` and `track` point into the document; null when none is in force. */
void collectNotCapturedIn (const DawNode& node, const std::string* scene, const std::string* track, Project& project,
                           const ReadClipSet& readClips)
{
    if (std::binary_search (readClips.begin(), readClips.end(), &node, std::less<const DawNode*>()))
        return;

    const auto* ownTrack = findAttribute (node, "track");
    const auto* nodeTrack = ownTrack != nullptr ? ownTrack : track;
    const auto* nodeScene = isNamed (node, "Scene") ? findAttribute (node, "id") : scene;

    for (const auto& text : node.leftOut)
        addNotCaptured (project, node, nodeScene, nodeTrack, text);

    if (isNamed (node, "Notes") || isNamed (node, "Audio"))
    {
        addNotCaptured (project, node, nodeScene, nodeTrack, "Inhalt ohne Verwendung");
        return;
    }

    for (const auto& child : node.children)
    {
        // A leaf that left nothing out adds nothing: the points of a long curve are passed over.
        if (child.children.empty() && child.leftOut.empty() && ! isNamed (child, "Notes") && ! isNamed (child, "Audio"))
            continue;
        collectNotCapturedIn (child, nodeScene, nodeTrack, project, readClips);
    }
}

} // namespace

void readScenes (const DawNode& projectNode, Project& project, ReaderFindings& findings)
{
    const auto* scenes = findChild (projectNode, "Scenes");

    if (scenes == nullptr)
        return;

    for (const auto& scene : scenes->children)
    {
        if (! isNamed (scene, "Scene"))
            continue;

        const auto* id = findAttribute (scene, "id");

        if (id == nullptr)
        {
            findings.add ("scene_ohne_id", attributeText (scene, "name").value_or (std::string()));
            continue;
        }

        ProjectScene record;
        record.id = *id;
        record.name = attributeText (scene, "name");
        record.color = attributeText (scene, "color");
        record.comment = commentText (scene);
        project.scenes.push_back (std::move (record));
    }
}

void readClips (const DawNode& projectNode, Project& project, ReaderFindings& findings, ClipRegistry& registry)
{
    std::map<std::string, std::int32_t> counters;
    std::vector<ClipJob> jobs;

    if (const auto* arrangement = findChild (projectNode, "Arrangement"))
        walkArrangementLanes (
            *arrangement, {}, beatsUnit, {},
            [&] (const DawNode& clips, const std::string& track, const std::string& unit, const LanePath&)
            { readArrangementClips (clips, track, unit, jobs, findings, registry, counters); });

    const auto* scenes = findChild (projectNode, "Scenes");

    if (scenes == nullptr)
    {
        readClipJobs (jobs, project);
        return;
    }

    for (const auto& scene : scenes->children)
    {
        if (! isNamed (scene, "Scene"))
            continue;

        if (const auto* sceneId = findAttribute (scene, "id"))
        {
            walkSceneLanes (
                scene, {}, beatsUnit, {},
                [&] (const DawNode& slot, const std::string& track, const std::string& unit, const LanePath&)
                { readSlotClip (slot, track, unit, *sceneId, jobs, findings, registry); });
        }
        else
        {
            walkSceneLanes (scene, {}, beatsUnit, {},
                            [&] (const DawNode& slot, const std::string&, const std::string&, const LanePath&)
                            {
                                if (findChild (slot, "Clip") != nullptr)
                                    findings.add ("clip_ohne_szene");
                            });
        }
    }

    readClipJobs (jobs, project);
}

Clip readClip (const DawNode& clipElement, ClipPlacement placement, const std::string& track, const OptionalText& scene,
               const OptionalText& slot, const std::string& unit)
{
    Clip clip;
    fillClip (clip, clipElement, placement, track, scene, slot, unit);
    return clip;
}

OptionalText unsupportedJson (const DawNode& clipElement)
{
    std::string json = "[";
    bool first = true;
    appendLeftOutTexts (clipElement, json, first);

    if (first)
        return std::nullopt;

    json += ']';
    return json;
}

void collectNotCaptured (const DawNode& projectNode, Project& project, const ClipRegistry& registry)
{
    ReadClipSet readClips (registry.elements.begin(), registry.elements.end());
    std::sort (readClips.begin(), readClips.end(), std::less<const DawNode*>());
    collectNotCapturedIn (projectNode, nullptr, nullptr, project, readClips);
}

} // namespace sarnik

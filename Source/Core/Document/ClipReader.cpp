/*
 * Reads the scenes and outer clips of a checked project, then lists what no clip took up.
 * readClips goes through the arrangement first and the scenes second, and for each clip added to
 * the project it adds one element and one locator to the registry, so the three lists match by
 * position. collectNotCaptured recognises read clips by their node addresses: it has to run after
 * readClips, on the same tree, with no node moved in between.
 */
#include "Core/Document/ClipReader.h"

#include "Core/Document/ClipContentReader.h"
#include "Core/Document/ImportFindings.h"
#include "Core/Document/XmlNode.h"

#include <map>
#include <unordered_set>

namespace sarnik
{
namespace
{

// The unit both lane walks start with; it applies until an element names its own timeUnit.
const std::string beatsUnit = "beats";

void readArrangementClips (const DawNode& clips, const std::string& track, const std::string& unit, Project& project,
                           ReaderFindings& findings, ClipRegistry& registry,
                           std::map<std::string, std::int32_t>& counters)
{
    for (const auto& element : clips.children)
    {
        if (element.name != "Clip")
            continue;

        // Such a clip gets a finding but no registry entry and no index, so collectNotCaptured
        // still enters it and lists its content.
        if (track.empty())
        {
            findings.add ("clip_ohne_spur");
            continue;
        }

        // A new track starts at 0. The map outlives this call, so numbering goes on across Clips
        // elements: two of them on track "t1" with two clips and one clip give the indices 0, 1
        // and then 2.
        auto& counter = counters[track];
        project.clips.push_back (
            readClip (element, ClipPlacement::arrangement, track, std::nullopt, std::nullopt, unit));
        registry.elements.push_back (&element);
        registry.locators.push_back ({ClipLocator::arrangementKind, track, counter, {}});
        ++counter;
    }
}

// Takes at most one clip from a slot. An empty slot is normal and gives no finding; a slot lacking
// both id and track is reported for the id alone.
void readSlotClip (const DawNode& slot, const std::string& track, const std::string& unit, const std::string& sceneId,
                   Project& project, ReaderFindings& findings, ClipRegistry& registry)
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

    project.clips.push_back (readClip (*element, ClipPlacement::scene, track, sceneId, *slotId, unit));
    registry.elements.push_back (element);
    registry.locators.push_back ({ClipLocator::slotKind, {}, 0, *slotId});
}

// Writes the entries without the brackets. The flag first is shared by the whole recursion, so a
// comma is placed correctly even when the texts come from different depths.
void appendLeftOutTexts (const DawNode& node, std::string& json, bool& first)
{
    for (const auto& text : node.leftOut)
    {
        if (! first)
            json += ',';

        json += jsonEscape (text);
        first = false;
    }

    // A nested Clip is passed over because readClip gathers the texts of an inner clip into that
    // clip's own unsupported field.
    for (const auto& child : node.children)
        if (child.name != "Clip")
            appendLeftOutTexts (child, json, first);
}

void addNotCaptured (Project& project, const DawNode& node, const OptionalText& scene, const OptionalText& track,
                     std::string hint)
{
    NotCapturedRow row;
    row.element = node.name;
    row.id = attributeText (node, "id");
    row.sceneId = scene;
    row.trackId = track;
    row.hint = std::move (hint);
    project.notCaptured.push_back (std::move (row));
}

void collectNotCapturedIn (const DawNode& node, const OptionalText& scene, const OptionalText& track, Project& project,
                           const std::unordered_set<const DawNode*>& readClips)
{
    // Ends the descent for the whole subtree: the texts of a read clip are already in its
    // unsupported field and would otherwise be reported twice.
    if (readClips.count (&node) != 0)
        return;

    const auto* ownTrack = findAttribute (node, "track");
    const OptionalText nodeTrack = ownTrack != nullptr ? OptionalText (*ownTrack) : track;
    // A Scene without an id sets this to none, so rows from below it name no scene.
    const OptionalText nodeScene = node.name == "Scene" ? attributeText (node, "id") : scene;

    for (const auto& text : node.leftOut)
        addNotCaptured (project, node, nodeScene, nodeTrack, text);

    // Notes or Audio reached here lie outside every read clip. One row stands for the whole
    // element, apart from its own texts above; its children are not visited.
    if (node.name == "Notes" || node.name == "Audio")
    {
        addNotCaptured (project, node, nodeScene, nodeTrack, "Inhalt ohne Verwendung");
        return;
    }

    for (const auto& child : node.children)
        collectNotCapturedIn (child, nodeScene, nodeTrack, project, readClips);
}

} // namespace

// A scene without an id is not recorded; the finding carries its name, or an empty text when it
// has none.
void readScenes (const DawNode& projectNode, Project& project, ReaderFindings& findings)
{
    const auto* scenes = findChild (projectNode, "Scenes");

    if (scenes == nullptr)
        return;

    for (const auto& scene : scenes->children)
    {
        if (scene.name != "Scene")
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
        project.scenes.push_back (std::move (record));
    }
}

void readClips (const DawNode& projectNode, Project& project, ReaderFindings& findings, ClipRegistry& registry)
{
    // One map for the entire arrangement, because the walk calls back once per Clips element.
    std::map<std::string, std::int32_t> counters;

    if (const auto* arrangement = findChild (projectNode, "Arrangement"))
        walkArrangementLanes (
            *arrangement, {}, beatsUnit, {},
            [&] (const DawNode& clips, const std::string& track, const std::string& unit, const LanePath&)
            { readArrangementClips (clips, track, unit, project, findings, registry, counters); });

    const auto* scenes = findChild (projectNode, "Scenes");

    if (scenes == nullptr)
        return;

    for (const auto& scene : scenes->children)
    {
        if (scene.name != "Scene")
            continue;

        if (const auto* sceneId = findAttribute (scene, "id"))
        {
            walkSceneLanes (
                scene, {}, beatsUnit, {},
                [&] (const DawNode& slot, const std::string& track, const std::string& unit, const LanePath&)
                { readSlotClip (slot, track, unit, *sceneId, project, findings, registry); });
        }
        else
        {
            // Clips of a scene without an id cannot be placed. The walk just adds one finding per
            // slot that holds a clip and reads nothing.
            walkSceneLanes (scene, {}, beatsUnit, {},
                            [&] (const DawNode& slot, const std::string&, const std::string&, const LanePath&)
                            {
                                if (findChild (slot, "Clip") != nullptr)
                                    findings.add ("clip_ohne_szene");
                            });
        }
    }
}

// Serves outer and inner clips alike; an inner one arrives with an empty track and neither scene
// nor slot. The caller does the registering, so inner clips get no locator.
Clip readClip (const DawNode& clipElement, ClipPlacement placement, const std::string& track, const OptionalText& scene,
               const OptionalText& slot, const std::string& unit)
{
    Clip clip;
    clip.placement = placement;
    clip.track = track;
    clip.scene = scene;
    clip.slot = slot;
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

    // The content walk starts with the placement unit, not contentTimeUnit.
    readClipContent (clip, clipElement, unit);
    return clip;
}

OptionalText unsupportedJson (const DawNode& clipElement)
{
    std::string json = "[";
    bool first = true;
    appendLeftOutTexts (clipElement, json, first);

    // The flag is still set when no text was written, so the result is none and not an empty
    // array.
    if (first)
        return std::nullopt;

    json += ']';
    return json;
}

void collectNotCaptured (const DawNode& projectNode, Project& project, const ClipRegistry& registry)
{
    // Compares addresses, not content: with a copy of the tree no clip would match, and clips
    // already read would be listed again.
    const std::unordered_set<const DawNode*> readClips (registry.elements.begin(), registry.elements.end());
    collectNotCapturedIn (projectNode, std::nullopt, std::nullopt, project, readClips);
}

} // namespace sarnik

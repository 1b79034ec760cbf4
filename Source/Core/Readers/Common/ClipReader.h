#pragma once

// The project reader's steps for scenes and clips: the scene list, the outer
// clips of the arrangement and of the scenes' clip slots (each with its
// contents and inner clips), and the parts of the document that no read clip
// holds and that the checker left out. Arrangement clips come first, in walk
// order, then the slot clips scene by scene; the registry keeps, beside each,
// its element and its locator for the steps that follow.

#include "Core/Document/ClipLanes.h"
#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/ReaderFindings.h"

#include <string>
#include <vector>

namespace sarnik
{

/** The Clip elements read as outer clips and their locators; entry i of both
    belongs to entry i of Project::clips. The elements point into the checked
    document and are valid while it lives. */
struct ClipRegistry
{
    std::vector<const DawNode*> elements;
    std::vector<ClipLocator> locators;
};

/** The project's scenes from the first "Scenes" child; a Scene without id gives
    the finding "scene_ohne_id" with its name as detail and is not recorded. */
void readScenes (const DawNode& projectNode, Project& project, ReaderFindings& findings);

/** Appends every outer clip to Project::clips and the registry (which should be
    empty). A clip with no track in force is not read ("clip_ohne_spur"), nor a
    slot clip whose ClipSlot has no id ("clipslot_ohne_id") or whose Scene has
    none ("clip_ohne_szene"). */
void readClips (const DawNode& projectNode, Project& project, ReaderFindings& findings, ClipRegistry& registry);

/** One clip with its contents, points, curves and inner clips. `unit` is the
    time unit in force at the clip's place; it becomes the clip's timeUnit. */
Clip readClip (const DawNode& clipElement, ClipPlacement placement, const std::string& track, const OptionalText& scene,
               const OptionalText& slot, const std::string& unit);

/** The JSON array of the leftOut texts of the clip element and its descendants
    in pre-order, nested clips excluded (they report their own); none when there
    is no such text. */
OptionalText unsupportedJson (const DawNode& clipElement);

/** Appends a NotCapturedRow for every leftOut text outside the read clips, with
    the scene and track in force, and one row "Inhalt ohne Verwendung" for every
    Notes or Audio element that no read clip holds. */
void collectNotCaptured (const DawNode& projectNode, Project& project, const ClipRegistry& registry);

} // namespace sarnik

/*
 * Turns the checked children of one clip element into the clip's contents, curves, points and
 * inner clips, copying attribute values as they stand. readClipContent picks a reader by element
 * name and otherwise descends, handing down the time unit in force. The readers append to lists of
 * the same Clip, so the entries of one list keep document order. Inner clips go through readClip,
 * which calls readClipContent again for their own content.
 */
#include "Core/Document/ClipContentReader.h"

#include "Core/Document/ClipReader.h"
#include "Core/Document/XmlNode.h"

namespace sarnik
{
namespace
{

/** The RealPoints of a curve element that carry both time and value. */
std::vector<CurvePoint> curvePoints (const DawNode& points)
{
    std::vector<CurvePoint> result;

    for (const auto& point : points.children)
    {
        if (point.name != "RealPoint")
            continue;

        const auto* time = findAttribute (point, "time");
        const auto* value = findAttribute (point, "value");

        // The checker records no error for an attribute missing on a RealPoint, so an incomplete
        // point can get here; it is skipped without a finding.
        if (time == nullptr || value == nullptr)
            continue;

        result.push_back ({*time, *value, attributeText (point, "interpolation")});
    }

    return result;
}

} // namespace

void readClipContent (Clip& clip, const DawNode& container, const std::string& unit)
{
    for (const auto& child : container.children)
    {
        // A clip inside a clip counts only when it sits in a Clips element.
        if (child.name == "Clip")
            continue;

        // A timeUnit on the child replaces the inherited unit for the clips below it: under
        // "beats", a Lanes with timeUnit "seconds" has its inner clips read as "seconds".
        const auto* ownUnit = findAttribute (child, "timeUnit");
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (child.name == "Notes")
        {
            readNotesContent (clip, child);
        }
        else if (child.name == "Audio")
        {
            // The recursion has already made the timeUnit of the Warps element the unit here.
            // Passing unit and not childUnit means that a timeUnit on the Audio itself does not
            // change the unit of the warps.
            const bool inWarps = container.name == "Warps";
            readAudioContent (clip, child, inWarps ? &container : nullptr, unit);
        }
        else if (child.name == "Points")
        {
            readClipPoints (clip, child);
        }
        else if (child.name == "Clips")
        {
            for (const auto& inner : child.children)
                if (inner.name == "Clip")
                    clip.innerClips.push_back (
                        readClip (inner, ClipPlacement::inner, {}, std::nullopt, std::nullopt, childUnit));
        }
        else
        {
            // Containers such as Lanes and Warps leave no record of their own; an unknown element
            // without children ends here without effect.
            readClipContent (clip, child, childUnit);
        }
    }
}

// Adds one entry of kind 0 even when no note qualifies, so an empty Notes element still shows in
// the clip. Audio entries have kind 1.
void readNotesContent (Clip& clip, const DawNode& notes)
{
    ClipContent content;
    content.kind = 0;
    content.id = attributeText (notes, "id");

    for (const auto& element : notes.children)
    {
        if (element.name != "Note")
            continue;

        const auto* time = findAttribute (element, "time");
        const auto* duration = findAttribute (element, "duration");
        const auto* key = findAttribute (element, "key");

        if (time == nullptr || duration == nullptr || key == nullptr)
            continue;

        ContentNote note;
        note.time = *time;
        note.duration = *duration;
        note.key = *key;
        note.vel = attributeText (element, "vel");
        note.channel = attributeText (element, "channel");
        note.rel = attributeText (element, "rel");
        readNoteExpressions (note, element);
        content.notes.push_back (std::move (note));
    }

    clip.contents.push_back (std::move (content));
}

// Descends through wrappers of any depth, and the curves found all land in the one list of the
// note. A Points element ends the descent.
void readNoteExpressions (ContentNote& note, const DawNode& element)
{
    for (const auto& child : element.children)
    {
        if (child.name != "Points")
        {
            readNoteExpressions (note, child);
            continue;
        }

        const auto* target = findChild (child, "Target");
        const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

        // Covers both a curve without a Target and one whose Target names no expression.
        if (expression == nullptr)
            continue;

        NoteExpression result;
        result.expression = *expression;
        result.unit = attributeText (child, "unit");
        result.points = curvePoints (child);
        note.expressions.push_back (std::move (result));
    }
}

void readAudioContent (Clip& clip, const DawNode& audio, const DawNode* warps, const std::string& warpUnit)
{
    ClipContent content;
    content.kind = 1;
    content.id = attributeText (audio, "id");
    content.audioDuration = attributeText (audio, "duration");
    content.audioChannels = attributeText (audio, "channels");
    content.audioSampleRate = attributeText (audio, "sampleRate");
    content.audioAlgorithm = attributeText (audio, "algorithm");

    if (const auto* file = findChild (audio, "File"))
    {
        content.filePath = attributeText (*file, "path").value_or (std::string());
        content.external = attributeText (*file, "external");
    }

    // Set when the Audio lies directly in a Warps. Two Audio children of one Warps would each get
    // the full warp list.
    if (warps != nullptr)
    {
        content.warpTimeUnit = warpUnit;
        content.warpContentTimeUnit = attributeText (*warps, "contentTimeUnit");

        for (const auto& warp : warps->children)
        {
            if (warp.name != "Warp")
                continue;

            const auto* time = findAttribute (warp, "time");
            const auto* contentTime = findAttribute (warp, "contentTime");

            if (time != nullptr && contentTime != nullptr)
                content.warps.push_back ({*time, *contentTime});
        }
    }

    clip.contents.push_back (std::move (content));
}

// A named expression other than transpose becomes a curve of its own. Transpose, and points
// without a Target or expression, go to the flat list clip.points, where several Points elements
// run together; hence each point there carries its element's unit.
void readClipPoints (Clip& clip, const DawNode& points)
{
    const auto unit = attributeText (points, "unit");
    const auto* target = findChild (points, "Target");
    const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

    if (expression != nullptr && *expression != "transpose")
    {
        ClipCurve curve;
        curve.expression = *expression;
        curve.channel = attributeText (*target, "channel");
        curve.controller = attributeText (*target, "controller");
        curve.key = attributeText (*target, "key");
        curve.unit = unit;
        curve.points = curvePoints (points);
        clip.curves.push_back (std::move (curve));
        return;
    }

    // The temporary list lives until the loop ends, so its texts can be moved out; unit is copied
    // because the next point needs it too.
    for (auto& point : curvePoints (points))
        clip.points.push_back (
            {std::move (point.time), std::move (point.value), std::move (point.interpolation), unit});
}

} // namespace sarnik

/*
 * Fills a Clip from the element tree inside it: notes, audio with its warps, curves, points and
 * inner clips. readClipContent walks the tree, hands the elements it knows to the matching reader
 * and descends into the rest, passing the time unit in force down with it. The readers append to
 * the clip and drop entries that lack a required attribute, without reporting them. Notes take a
 * path of their own, tuned with prefetches because they are so numerous.
 */
#include "Core/Readers/Common/ClipContentReader.h"

#include "Core/Document/ClipLanes.h"
#include "Core/Readers/Common/ClipReader.h"
#include "Core/Document/NoteAttributes.h"
#include "Core/Formats/XmlNode.h"

#include <cstddef>
#include <string_view>

namespace sarnik
{
namespace
{

/** The RealPoints of a curve element that carry both time and value. */
std::vector<CurvePoint> curvePoints (const DawNode& points)
{
    std::vector<CurvePoint> result;
    // An upper bound, since children that are skipped below leave room unused.
    result.reserve (points.children.size());

    for (const auto& point : points.children)
    {
        if (! isNamed (point, "RealPoint"))
            continue;

        const auto* time = findAttribute (point, "time");
        const auto* value = findAttribute (point, "value");

        // A point needs both texts; a missing interpolation is kept as absent instead.
        if (time == nullptr || value == nullptr)
            continue;

        result.push_back ({*time, *value, attributeText (point, "interpolation")});
    }

    return result;
}

/** How many notes ahead the attribute lists are fetched into the cache: each
    note's list lies in its own block, and waiting for each in turn is most of
    the cost of reading the notes. */
constexpr std::size_t noteLookahead = 6;

/** Always inlined: a function of nothing but prefetches counts as free of
    effects to the optimiser, which would then drop every call. */
[[gnu::always_inline]] inline void prefetchAttributes (const DawNode& element) noexcept
{
    // A note's list is six attributes of one cache line each.
    const auto* bytes = reinterpret_cast<const char*> (element.attributes.data());
    // Rounds down to whole 64-byte lines, so a list under 64 bytes is not fetched at all, and of a
    // longer one at most the first six lines are.
    const auto lines = element.attributes.size() * sizeof (XmlAttribute) / 64;

    if (lines == 0)
        return;

    __builtin_prefetch (bytes);

    if (lines > 1)
        __builtin_prefetch (bytes + 64);
    if (lines > 2)
        __builtin_prefetch (bytes + 128);
    if (lines > 3)
        __builtin_prefetch (bytes + 192);
    if (lines > 4)
        __builtin_prefetch (bytes + 256);
    if (lines > 5)
        __builtin_prefetch (bytes + 320);
}

/** The bytes of a note that is yet to be built in reserved space. */
[[gnu::always_inline]] inline void prefetchForWriting (const ContentNote* place) noexcept
{
    // The four steps of 64 bytes below cover 256 bytes at most, so a larger ContentNote would need
    // more of them.
    static_assert (sizeof (ContentNote) <= 256);
    const auto* bytes = reinterpret_cast<const char*> (place);
    __builtin_prefetch (bytes, 1);
    __builtin_prefetch (bytes + 64, 1);
    __builtin_prefetch (bytes + 128, 1);
    __builtin_prefetch (bytes + 192, 1);
    // A note that does not start on a cache line boundary can reach into one line more; its last
    // byte catches that.
    __builtin_prefetch (bytes + sizeof (ContentNote) - 1, 1);
}

} // namespace

void readClipContent (Clip& clip, const DawNode& container, const std::string& unit)
{
    for (const auto& child : container.children)
    {
        // A clip inside a clip counts only when it sits in a Clips element.
        if (isNamed (child, "Clip"))
            continue;

        const auto* ownUnit = findAttribute (child, "timeUnit");
        // An element's own timeUnit overrides the inherited one for what lies below it. Binding a
        // reference avoids a text copy per child.
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (isNamed (child, "Notes"))
        {
            readNotesContent (clip, child);
        }
        else if (isNamed (child, "Audio"))
        {
            const bool inWarps = isNamed (container, "Warps");
            // Audio directly inside Warps takes its warp points from that parent. The unit passed
            // is the one in force for Warps, not a timeUnit on the Audio itself, because it
            // describes the warp times.
            readAudioContent (clip, child, inWarps ? &container : nullptr, unit);
        }
        else if (isNamed (child, "Points"))
        {
            readClipPoints (clip, child);
        }
        else if (isNamed (child, "Clips"))
        {
            for (const auto& inner : child.children)
                if (isNamed (inner, "Clip"))
                    clip.innerClips.push_back (
                        readClip (inner, ClipPlacement::inner, {}, std::nullopt, std::nullopt, childUnit));
        }
        else
        {
            // Wrapper elements, Warps among them, are entered to any depth, so content is found
            // however it is nested.
            readClipContent (clip, child, childUnit);
        }
    }
}

void readNotesContent (Clip& clip, const DawNode& notes)
{
    // Built in place: a clip's notes are the bulk of a project.
    auto& content = clip.contents.emplace_back();
    content.kind = ContentKind::notes;
    content.id = attributeText (notes, "id");

    const auto& elements = notes.children;
    const auto count = elements.size();
    // Reserved before the loop so that notes stay in place while they are added and the addresses
    // prefetched for writing lie inside the block.
    content.notes.reserve (count);

    // The main loop fetches lists only from index 6 on, so the first six are requested here.
    for (std::size_t i = 0; i < count && i < noteLookahead; ++i)
        prefetchAttributes (elements[i]);

    // Nodes are requested 12 ahead and their lists 6 ahead: at i = 0 that is node 12 and the list
    // of node 6. By the time i = 6 asks for the list of node 12, the node holding its address has
    // had six rounds to arrive.
    for (std::size_t i = 0; i < count; ++i)
    {
        // The notes themselves further ahead, so that their lists are found at once.
        if (i + 2 * noteLookahead < count)
            prefetchNode (elements[i + 2 * noteLookahead]);

        if (i + noteLookahead < count)
            prefetchAttributes (elements[i + noteLookahead]);

        // And the place of a later note, which is written in full.
        if (content.notes.size() + 3 < count)
            prefetchForWriting (content.notes.data() + content.notes.size() + 3);

        const auto& element = elements[i];

        if (! isNamed (element, "Note"))
            continue;

        const auto found = noteAttributes (element);

        // A note without time, duration or key is dropped whole, so content.notes can end up
        // shorter than the element list.
        if (found.time == nullptr || found.duration == nullptr || found.key == nullptr)
            continue;

        auto& note = content.notes.emplace_back();
        note.time = *found.time;
        note.duration = *found.duration;
        note.key = *found.key;

        // Velocity, channel and release stay unset when absent, which keeps a missing value
        // distinct from an empty one.
        if (found.vel != nullptr)
            note.vel.emplace (*found.vel);

        if (found.channel != nullptr)
            note.channel.emplace (*found.channel);

        if (found.rel != nullptr)
            note.rel.emplace (*found.rel);

        if (! element.children.empty())
            readNoteExpressions (note, element);
    }
}

void readNoteExpressions (ContentNote& note, const DawNode& element)
{
    for (const auto& child : element.children)
    {
        if (! isNamed (child, "Points"))
        {
            // Anything but Points is treated as a wrapper, and what it holds goes to the same note
            // in document order.
            readNoteExpressions (note, child);
            continue;
        }

        const auto* target = findChild (child, "Target");
        const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

        // Without a named expression the curve has nothing to apply to and is left out.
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
    content.kind = ContentKind::audio;
    content.id = attributeText (audio, "id");
    content.audioDuration = attributeText (audio, "duration");
    content.audioChannels = attributeText (audio, "channels");
    content.audioSampleRate = attributeText (audio, "sampleRate");
    content.audioAlgorithm = attributeText (audio, "algorithm");

    if (const auto* file = findChild (audio, "File"))
    {
        // A File without a path gives an empty text, while external remains absent when it is not
        // written.
        content.filePath = attributeText (*file, "path").value_or (std::string());
        content.external = attributeText (*file, "external");
    }

    // With null warps the warp fields keep their defaults, which is the case for audio outside a
    // Warps element.
    if (warps != nullptr)
    {
        content.warpTimeUnit = warpUnit;
        content.warpContentTimeUnit = attributeText (*warps, "contentTimeUnit");

        for (const auto& warp : warps->children)
        {
            if (! isNamed (warp, "Warp"))
                continue;

            const auto* time = findAttribute (warp, "time");
            const auto* contentTime = findAttribute (warp, "contentTime");

            // A warp pairs a time with a content time, so one with half of the pair is skipped.
            if (time != nullptr && contentTime != nullptr)
                content.warps.push_back ({*time, *contentTime});
        }
    }

    clip.contents.push_back (std::move (content));
}

void readClipPoints (Clip& clip, const DawNode& points)
{
    const auto unit = attributeText (points, "unit");
    const auto* target = findChild (points, "Target");
    const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

    // Named expressions become a curve with its own target. "transpose" and points without an
    // expression go to the clip's flat point list instead.
    if (expression != nullptr && *expression != "transpose")
    {
        ClipCurve curve;
        curve.expression = *expression;
        // target cannot be null here, since expression was read from it.
        curve.channel = attributeText (*target, "channel");
        curve.controller = attributeText (*target, "controller");
        curve.key = attributeText (*target, "key");
        curve.unit = unit;
        curve.points = curvePoints (points);
        clip.curves.push_back (std::move (curve));
        return;
    }

    // The flat list has no curve around it to hold the unit, so it is copied into every point.
    for (auto& point : curvePoints (points))
        clip.points.push_back (
            {std::move (point.time), std::move (point.value), std::move (point.interpolation), unit});
}

} // namespace sarnik

/*
 * Turns one clip object into a "Clip" element with its loop and a nested "Clip" for each event
 * that has a time. Control runs from convertBitwigAudioClip through convertBitwigAudioEvent and
 * makeBitwigAudioSource down to the file search. A failure on that way costs the source or the
 * event concerned, while the enclosing clip stays. The shared context gathers reasons, invalid
 * loops, missing samples and cached lookups, so reportBitwigAudioFindings belongs after the last
 * conversion that uses it.
 */
#include "Core/Readers/Bitwig/BitwigAudioClips.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <cmath>

namespace sarnik
{
namespace
{
// A new reason starts at zero in the map. The text itself is the key, so equal causes must be
// worded identically to be added up.
void countReason (BitwigAudioContext& context, const std::string& reason)
{
    ++context.missingReasons[reason];
}

// Class 1190 wins when both kinds are present; with neither the result is null, which
// readBitwigSampleFile reports as "kein Dateiverweis".
const BwObject* fileReferenceOf (const BwObjectTable& table, const BwObject* sample)
{
    if (const auto* reference = bwFindChildOfClass (table, sample, 1190))
        return reference;
    return bwFindChildOfClass (table, sample, 1191);
}

// Gives a plain "Audio" for unstretched sound, otherwise "Warps" with the points first and the
// "Audio" last. Every path that returns nothing sets reason first, because the caller counts
// whatever text stands there.
std::optional<XmlNode> makeBitwigAudioSource (const BwObjectTable& table, const BwObject* content, bool unstretched,
                                              BitwigAudioContext& context, const SampleReference& sampleTemplate,
                                              std::string& reason)
{
    // A missing field counts as not reversed; a value other than 0 refuses the source.
    if (const auto reversed = bwIntegerField (table, content, 4269); reversed && *reversed != 0)
    {
        reason = "rueckwaerts";
        return std::nullopt;
    }
    const auto* sample = bwFindChildOfClass (table, bwFindChildOfClass (table, content, 475), 1193);
    if (sample == nullptr)
    {
        reason = "kein Sample";
        return std::nullopt;
    }
    const auto rate = bwIntegerField (table, sample, 148);
    const auto channels = bwIntegerField (table, sample, 150);
    const auto length = bwNumberField (table, sample, 149);
    // An absent length and one without a text form both end up empty, so a single test below
    // covers both.
    const auto lengthText = length ? numberTextOrEmpty (*length) : std::string();
    if (! rate || *rate <= 0 || ! channels || *channels <= 0 || lengthText.empty())
    {
        reason = "Abtastrate, Kanaele oder Dauer fehlen";
        return std::nullopt;
    }
    const auto file = readBitwigSampleFile (table, sample, context);
    if (file.path.empty())
    {
        reason = file.reason;
        // The candidate is set only after a search for a plain file failed. Collection entries,
        // package files and runs without a lookup are counted by reason but not listed as missing
        // samples.
        if (! file.candidate.empty())
        {
            auto missing = sampleTemplate;
            missing.path = file.candidate;
            // The two paths can differ: with a relative path "a.wav" in project folder "/p" and a
            // stored "/old/a.wav", path is "/p/a.wav" and lookupPath "/old/a.wav".
            missing.lookupPath = file.recordedPath;
            context.missingSamples.push_back (std::move (missing));
        }
        return std::nullopt;
    }
    auto audio = makeXmlNode ("Audio",
                              { { "duration", lengthText },
                                { "sampleRate", std::to_string (*rate) },
                                { "channels", std::to_string (*channels) } },
                              {});
    audio.children.push_back (makeXmlNode ("File", { { "path", file.path }, { "external", "true" } }, {}));
    if (unstretched)
        return audio;

    std::vector<XmlNode> warps;
    for (const auto* point : bwListedObjectsOfClass (table, bwFindChildOfClass (table, content, 139), 543, 67))
    {
        auto warp = makeXmlNode ("Warp", {}, {});
        addNumberAttribute (warp, "time", bwNumberField (table, point, 687));
        addNumberAttribute (warp, "contentTime", bwNumberField (table, point, 166));
        // Fewer than two attributes means that a time was not written. One such point gives up the
        // whole source, since leaving it out would change the stretch between its neighbours.
        if (warp.attributes.size() != 2)
        {
            reason = "Warp-Punkt unvollstaendig";
            return std::nullopt;
        }
        warps.push_back (std::move (warp));
    }
    if (warps.empty())
    {
        reason = "gedehnt ohne Warp-Punkte";
        return std::nullopt;
    }
    warps.push_back (std::move (audio));
    return makeXmlNode ("Warps", { { "timeUnit", "beats" }, { "contentTimeUnit", "seconds" } }, std::move (warps));
}

// Returns nothing only for an event without a time. Any later failure still yields the element,
// without a source, and adds exactly one reason, so an event is never counted twice.
std::optional<XmlNode> convertBitwigAudioEvent (const BwObjectTable& table, const BwObject* event,
                                                BitwigAudioContext& context, const SampleReference& sampleTemplate)
{
    auto element = makeXmlNode ("Clip", {}, {});
    addNumberAttribute (element, "time", bwNumberField (table, event, 687));
    if (element.attributes.empty())
    {
        countReason (context, "Ereignis ohne Zeit");
        return std::nullopt;
    }
    addNumberAttribute (element, "duration", bwNumberField (table, event, 38));
    const auto* content = bwFindChildOfClass (table, event, 159);
    const auto mode = bwIntegerField (table, content, 1200);
    const auto offset = bwNumberField (table, event, 3076);
    if (! mode || ! offset)
    {
        countReason (context, "Dehnart oder Versatz fehlt");
        return element;
    }
    // Mode 0 alone means unstretched, with offsets in seconds. Any other value is written in beats
    // and then needs warp points.
    const bool unstretched = *mode == 0;
    element.attributes.emplace_back ("contentTimeUnit", unstretched ? "seconds" : "beats");
    addNumberAttribute (element, "playStart", offset);
    if (unstretched)
        addNumberAttribute (element, "playStop", bwNumberField (table, event, 3077));
    std::string reason;
    if (auto source = makeBitwigAudioSource (table, content, unstretched, context, sampleTemplate, reason))
        element.children.push_back (std::move (*source));
    else
        countReason (context, reason);
    return element;
}

// Refusing the backslash and the colon as well keeps a segment such as "C:" or "a\b" from bringing
// a drive or a second separator into the joined path.
bool usableSegment (const std::string& segment)
{
    return ! segment.empty() && segment != "." && segment != ".." && segment.find ('\\') == std::string::npos
           && segment.find (':') == std::string::npos;
}
} // namespace

// The clip is returned even when no event could be converted; it then has no "Clips" child, and
// the reasons are found in the context.
std::optional<XmlNode> convertBitwigAudioClip (const BwObjectTable& table, const BwObject* clip,
                                               const std::string& trackId, const std::string& slotId,
                                               BitwigAudioContext& context)
{
    auto element = makeBitwigClipElement (table, clip);
    if (! element)
    {
        countReason (context, "Clip ohne Zeit");
        return std::nullopt;
    }
    const auto* content = bwFindChildOfClassVia (table, clip, 261, { 3778 });
    const auto* loop = bwFindChildOfClass (table, clip, 615);
    // The clip's own loop object takes precedence; the content's is used only when the clip has
    // none.
    if (loop == nullptr)
        loop = bwFindChildOfClass (table, content, 615);
    if (loop != nullptr)
    {
        // The play start is written whether or not the loop is switched on.
        if (const auto* playStart = bwFindChildOfClass (table, loop, 617))
            addNumberAttribute (*element, "playStart", bwNumberField (table, playStart, 687));
        if (const auto enabled = bwIntegerField (table, loop, 2449); enabled && *enabled != 0)
        {
            const auto* region = bwFindChildOfClass (table, loop, 88);
            const auto start = bwNumberField (table, region, 687);
            const auto length = bwNumberField (table, region, 38);
            // The end is derived: start 4 and length 8 give loopStart 4 and loopEnd 12. The 0.0 is
            // a filler that the test below never lets through.
            const double end = start && length ? *start + *length : 0.0;
            // Two finite numbers can still add up to infinity, hence the separate test of end.
            // Asking for both texts beforehand ensures that loopStart and loopEnd are written
            // together or not at all.
            if (start && length && std::isfinite (*start) && std::isfinite (*length) && *length > 0.0
                && std::isfinite (end) && ! numberTextOrEmpty (*start).empty() && ! numberTextOrEmpty (end).empty())
            {
                addNumberAttribute (*element, "loopStart", start);
                addNumberAttribute (*element, "loopEnd", end);
            }
            else
                ++context.invalidLoops;
        }
    }

    SampleReference sampleTemplate;
    sampleTemplate.trackId = trackId;
    // Relies on makeBitwigClipElement having written "time". Missing samples thus carry the time
    // of the clip, not that of the event inside it.
    sampleTemplate.time = *findAttribute (*element, "time");
    sampleTemplate.slotId = slotId;

    std::vector<XmlNode> events;
    for (const auto* list : bwListedObjectsOfClass (table, bwFindChildOfClass (table, content, 1742), 6347, 206))
        for (const auto* event : bwListedObjectsOfClass (table, list, 543, 212))
            if (auto converted = convertBitwigAudioEvent (table, event, context, sampleTemplate))
                events.push_back (std::move (*converted));
    if (! events.empty())
        element->children.push_back (makeXmlNode ("Clips", {}, std::move (events)));
    return element;
}

// A sample with an entry name lies inside a collection file: path stays empty and reason stays set
// even when that file is found, and container and entry say where the sample is. Other samples go
// through the plain file search.
BwFileRef readBitwigSampleFile (const BwObjectTable& table, const BwObject* sample, BitwigAudioContext& context)
{
    const auto* entry = bwTextField (table, sample, 4024);
    const auto* reference = fileReferenceOf (table, sample);
    if (entry != nullptr && ! entry->empty())
    {
        BwFileRef result;
        result.reason = "Teil einer Sammeldatei";
        if (reference != nullptr && context.lookupFile)
        {
            const auto found = resolveBitwigFileRef (table, reference, context);
            if (! found.path.empty())
            {
                result.container = found.path;
                result.entry = *entry;
            }
        }
        return result;
    }
    if (reference == nullptr)
    {
        BwFileRef result;
        result.reason = "kein Dateiverweis";
        return result;
    }
    return resolveBitwigFileRef (table, reference, context);
}

// Collects the candidates in order of preference: beside the project, the stored list, then the
// single stored path. The first that exists wins; package folders are tried only after all of them
// failed.
BwFileRef resolveBitwigFileRef (const BwObjectTable& table, const BwObject* reference, BitwigAudioContext& context)
{
    std::vector<std::string> candidates;
    std::string recorded;
    if (const auto* relative = bwTextField (table, reference, 3386);
        relative != nullptr && ! relative->empty() && ! context.projectFolder.empty())
        candidates.push_back (context.projectFolder + "/" + *relative);
    for (const auto* stored : bwListedObjectsOfClass (table, bwFindChildOfClass (table, reference, 692), 3163, 42))
        if (const auto* path = bwTextField (table, stored, 59); path != nullptr && ! path->empty())
        {
            candidates.push_back (*path);
            // Only paths stored in the project are recorded, never the one built from the project
            // folder.
            if (recorded.empty())
                recorded = *path;
        }
    if (const auto* path = bwTextField (table, bwFindChildOfClass (table, reference, 42), 59);
        path != nullptr && ! path->empty())
    {
        candidates.push_back (*path);
        if (recorded.empty())
            recorded = *path;
    }

    BwFileRef result;
    // Without a lookup nothing can be called missing, so no candidate is given.
    if (! context.lookupFile)
    {
        result.reason = "nicht gesucht";
        return result;
    }
    for (const auto& candidate : candidates)
        if (bitwigSampleExists (context, candidate))
        {
            result.path = candidate;
            return result;
        }
    // A reference that names a package ends here, found or not; its failed candidates are not
    // passed on as missing.
    if (const auto* package = bwTextField (table, reference, 3284); package != nullptr && ! package->empty())
    {
        for (const auto& root : context.packageRoots)
        {
            const auto path = bitwigPackagePath (*package, root);
            if (! path.empty() && bitwigSampleExists (context, path))
            {
                result.path = path;
                return result;
            }
        }
        result.reason = "aus einem Bitwig-Paket";
        return result;
    }
    if (candidates.empty())
    {
        result.reason = "kein Ort genannt";
        return result;
    }
    result.reason = "Datei nicht gefunden";
    result.candidate = candidates.front();
    result.recordedPath = recorded;
    return result;
}

// Remembers both answers, so each path is asked for once per context and a file that appears
// during the conversion goes unnoticed.
bool bitwigSampleExists (BitwigAudioContext& context, const std::string& path)
{
    if (const auto found = context.existsCache.find (path); found != context.existsCache.end())
        return found->second;
    const bool exists = context.lookupFile && context.lookupFile (path);
    context.existsCache.emplace (path, exists);
    return exists;
}

// With root "/r", "a/b:7/c/d/e.wav" becomes "/r/5.0/a/b/d/e.wav". The third segment is checked but
// not used. A trailing slash leaves an empty last segment, which is refused.
std::string bitwigPackagePath (const std::string& reference, const std::string& root)
{
    std::vector<std::string> segments;
    std::size_t from = 0;
    while (true)
    {
        const auto slash = reference.find ('/', from);
        segments.push_back (reference.substr (from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    if (segments.size() < 4)
        return {};
    // The cut at the colon has to come before the check, because usableSegment refuses any colon.
    // Without one the segment is kept whole.
    const auto package = segments[1].substr (0, segments[1].find (':'));
    if (! usableSegment (segments[0]) || ! usableSegment (package) || segments[2].empty() || segments[2] == "."
        || segments[2] == "..")
        return {};
    auto path = root + "/5.0/" + segments[0] + "/" + package;
    for (std::size_t i = 3; i < segments.size(); ++i)
    {
        if (! usableSegment (segments[i]))
            return {};
        path += "/" + segments[i];
    }
    return path;
}

// The map is sorted by reason, so the detail text has a stable order: two "Clip ohne Zeit" and one
// "kein Sample" give "Clip ohne Zeit: 2; kein Sample: 1" with a total of 3.
void reportBitwigAudioFindings (const BitwigAudioContext& context, std::vector<ImportFinding>& findings)
{
    std::int64_t total = 0;
    std::string detail;
    for (const auto& [reason, count] : context.missingReasons)
    {
        total += count;
        if (! detail.empty())
            detail += "; ";
        detail += reason + ": " + std::to_string (count);
    }
    if (total > 0)
        findings.push_back (makeImportFinding ("bitwig_audio_ohne_tonquelle", std::move (detail), total));
    if (context.invalidLoops > 0)
        findings.push_back (makeImportFinding (
            "bitwig_schleife_ungueltig",
            std::to_string (context.invalidLoops) + " Bitwig audio clip loop(s) omitted: invalid or unreadable loop region",
            context.invalidLoops));
}

} // namespace sarnik

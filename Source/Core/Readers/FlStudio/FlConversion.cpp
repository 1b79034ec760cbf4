/*
 * Builds the "Project" document by running the project reader once and passing the resulting
 * FlpProject through one converter per section. The reader must succeed and the ticks per quarter
 * note must be positive before any time is written. The playlist and the scenes share one note
 * budget and one cache of beat texts, and the converters append their findings to a common list in
 * call order. The range of that list which depends on sample answers is remembered, so that
 * reconvertFlSamples can later replace just that range, the audio clips and the two sample lists.
 */
#include "Core/Readers/FlStudio/FlConversion.h"

#include "Core/Readers/FlStudio/FlChannelDevices.h"
#include "Core/Readers/FlStudio/FlChannelSamples.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlCurves.h"
#include "Core/Readers/FlStudio/FlMixerImport.h"
#include "Core/Readers/FlStudio/FlPlaylist.h"
#include "Core/Readers/FlStudio/FlScenes.h"
#include "Core/Readers/FlStudio/FlTempoCourse.h"
#include "Core/Readers/FlStudio/FlpProjectReader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace sarnik
{

const std::vector<std::string>& projectChildOrder()
{
    static const std::vector<std::string> order{"Application", "Transport", "Structure", "Arrangement", "Scenes"};
    return order;
}

// Starts from a fresh result, so whatever a failing conversion had gathered so far (findings,
// devices, version text) is dropped with it.
FlConversionResult conversionError (std::string text)
{
    FlConversionResult result;
    result.error = std::move (text);
    return result;
}

XmlNode convertFlTransport (const FlpProject& project)
{
    std::vector<XmlNode> children;
    if (project.tempoText.has_value())
        children.push_back (makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", *project.tempoText}}, {}));
    // Half a time signature is not written: the element needs both numbers, and with one missing
    // it is left out.
    if (project.numerator.has_value() && project.denominator.has_value())
        children.push_back (makeXmlNode ("TimeSignature",
                                         {{"numerator", std::to_string (*project.numerator)},
                                          {"denominator", std::to_string (*project.denominator)}},
                                         {}));
    return makeXmlNode ("Transport", {}, std::move (children));
}

std::vector<XmlNode> convertFlTracks (const FlpProject& project, const std::vector<FlAudioClip>& audioClips)
{
    // The channels that own at least one audio clip. Their tracks get the content type "audio"; a
    // channel without such a clip becomes a "notes" track.
    std::set<std::int32_t> audioChannels;
    for (const auto& clip : audioClips)
        audioChannels.insert (clip.first);
    const std::set<std::int32_t> automated (project.automatedChannels.begin(), project.automatedChannels.end());

    std::vector<XmlNode> structure;
    structure.reserve (project.channels.size());
    for (const auto& channel : project.channels)
    {
        XmlAttributes attributes{{"id", flTrackId (channel.index)}};
        if (!channel.name.empty())
            attributes.emplace_back ("name", channel.name);
        attributes.emplace_back ("contentType", audioChannels.count (channel.index) != 0 ? "audio" : "notes");
        auto track = makeXmlNode ("Track", std::move (attributes), {});
        addFlChannelMix (track, channel, project, &automated);
        structure.push_back (std::move (track));
    }
    // The inserts follow the channel tracks in the same flat list; nothing here nests one in the
    // other.
    for (auto& insert : convertFlMixerInserts (project))
        structure.push_back (std::move (insert));
    return structure;
}

std::vector<XmlNode> convertFlMarkers (const FlpProject& project, std::int32_t ppq, std::string& error)
{
    std::vector<XmlNode> markers;
    for (const auto& marker : project.markers)
    {
        if (marker.signature)
            continue;
        // flBeatsText gives no text only for a PPQ of 0 or below, which convertFlStudioProject has
        // already refused; the check serves other callers. Markers gathered so far are discarded
        // on failure.
        auto time = flBeatsText (marker.position, ppq);
        if (!time.has_value())
        {
            error = "Marker: Zeit nicht schreibbar";
            return {};
        }
        XmlAttributes attributes{{"time", std::move (*time)}};
        // A marker's action has no place in a song's markers: its name says it.
        auto name = marker.name;
        // A marker named "Drop" becomes "Drop (action)", an unnamed one carries the action's name
        // alone. A marker with neither is still written, with its time and no name.
        if (const auto* action = flMarkerActionName (marker.action))
            name = name.empty() ? std::string (action) : name + " (" + action + ")";
        if (!name.empty())
            attributes.emplace_back ("name", std::move (name));
        markers.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
    }
    return markers;
}

std::optional<XmlNode> convertFlSignatureMarkers (const FlpProject& project, std::int32_t ppq)
{
    std::vector<const FlpMarker*> signatures;
    for (const auto& marker : project.markers)
        if (marker.signature)
            signatures.push_back (&marker);
    // No signature markers gives nullopt, while unreadable ones give an empty element below. The
    // caller can tell the two apart, and the empty element still counts as content for
    // "Arrangement".
    if (signatures.empty())
        return std::nullopt;
    // Sorting puts markers of equal time next to each other, which is what lets the loop find
    // duplicates by looking at the previous entry alone.
    std::stable_sort (signatures.begin(), signatures.end(),
                      [] (const FlpMarker* a, const FlpMarker* b) { return a->position < b->position; });
    std::vector<XmlNode> points;
    for (std::size_t i = 0; i < signatures.size(); ++i)
    {
        const auto& marker = *signatures[i];
        auto time = flBeatsText (marker.position, ppq);
        // A time-signature marker stores its denominator itself (a power of two up to 16).
        const auto denominator = marker.denominatorValue.value_or (0);
        // A missing denominator was turned into 0 and fails the lower bound. The bit test keeps
        // powers of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
        const bool known = marker.numerator.has_value() && *marker.numerator >= 1 && *marker.numerator <= 99 &&
                           denominator >= 1 && denominator <= 16 && (denominator & (denominator - 1)) == 0;
        // One bad marker discards the points already built as well, because a course with a gap
        // would put the later bars under the wrong metre.
        if (!known || !time.has_value() || (i > 0 && signatures[i - 1]->position == marker.position))
            return makeXmlNode ("TimeSignatureAutomation", {}, {});
        points.push_back (makeXmlNode ("TimeSignaturePoint",
                                       {{"time", std::move (*time)},
                                        {"numerator", std::to_string (*marker.numerator)},
                                        {"denominator", std::to_string (denominator)}},
                                       {}));
    }
    return makeXmlNode ("TimeSignatureAutomation", {{"timeUnit", "beats"}}, std::move (points));
}

std::optional<XmlNode> convertFlSongTexts (const FlpProject& project)
{
    std::vector<XmlNode> children;
    // The pairs hold pointers, so the texts are not copied just to be tested; the order here is
    // the order of the elements.
    for (const auto& [name, text] : {std::pair<const char*, const std::string*>{"Title", &project.title},
                                     {"Artist", &project.artist},
                                     {"Genre", &project.genre},
                                     {"Comment", &project.comments}})
        if (!text->empty())
        {
            auto child = makeXmlNode (name, {}, {});
            child.text = *text;
            children.push_back (std::move (child));
        }
    if (children.empty())
        return std::nullopt;
    return makeXmlNode ("MetaData", {}, std::move (children));
}

FlConversionResult convertFlStudioProject (const FlpEvents& events, const std::uint8_t* start, const std::uint8_t* end,
                                           const std::string& projectFolder, const FlSampleResolver& resolver,
                                           const FlSampleRoots& roots)
{
    FlConversionResult result;
    result.versionText = events.version.text;
    // A null start or an end before the start counts as zero bytes, so the subtraction is done
    // only on an ordered range.
    const auto length = start != nullptr && end >= start ? (std::size_t) (end - start) : 0;

    FlpProject project;
    if (auto error = FlpProjectReader (events, start, length, project, result.findings); !error.empty())
    {
        auto failed = conversionError (std::move (error));
        // The reader reports failure only as text, so the budget refusal is recognised by
        // comparing with the text the same function makes for the default budget. It must read
        // failed.error, as the local string has been moved from.
        failed.overBudget = failed.error == flTooManyElements (ImportBudget{}.elements);
        return failed;
    }
    result.metadata = convertFlSongTexts (project);
    result.channelDevices = flChannelDevices (events, start, length);

    const std::int32_t ppq = events.ppq;
    // Every time below is ticks divided by this number, so a value of 0 or less ends the
    // conversion here.
    if (ppq <= 0)
        return conversionError ("der Dateikopf nennt " + std::to_string (ppq) +
                                " Ticks je Viertelnote; damit ist keine Zeit zu rechnen");

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", {{"name", "FL Studio"}, {"version", events.version.text}}, {}));
    if (auto transport = convertFlTransport (project); !transport.children.empty())
        children.push_back (std::move (transport));

    // From here to sampleFindingsEnd only the audio clip and sampler conversions may add findings.
    // A converter placed in between would have its findings erased by reconvertFlSamples. With two
    // findings so far and one from each converter, the range is 2 to 4.
    result.sampleFindingsBegin = result.findings.size();
    auto audioClips =
        convertFlAudioClips (project, ppq, projectFolder, roots, resolver, result.sampleReferences, result.findings);
    // The tracks need the audio clips to choose their content type, so this must come before the
    // clips are moved into the playlist.
    children.push_back (makeXmlNode ("Structure", {}, convertFlTracks (project, audioClips)));
    convertFlChannels (project, projectFolder, roots, resolver, result.instrumentSamples, result.sampleReferences,
                       result.findings);
    result.sampleFindingsEnd = result.findings.size();

    // One budget for the whole document: the playlist draws on it first and the scenes get what is
    // left, so swapping the two calls would change what is left out. The beat texts are shared so
    // that a tick count used in both is formatted once.
    FlNoteBudget budget{flMaxDocumentNotes};
    FlBeatsTexts beats (ppq);
    std::string error;
    auto lanes = convertFlPlaylist (project, ppq, std::move (audioClips), result.findings, error, &budget, &beats);
    if (!error.empty())
        return conversionError (std::move (error));
    auto markers = convertFlMarkers (project, ppq, error);
    if (!error.empty())
        return conversionError (std::move (error));
    auto tempo = convertFlTempoCourse (project, ppq, result.findings);
    // A clip without a link drives nothing; only a link that cannot be read leaves the tempo in doubt.
    result.tempoCourseComplete = tempo.complete && !project.automationLinksUnreadable;
    auto metre = convertFlSignatureMarkers (project, ppq);
    // An "Arrangement" without any part is not written, so reconvertFlSamples has to cope with a
    // document that has none.
    if (!lanes.empty() || !markers.empty() || tempo.automation.has_value() || metre.has_value())
    {
        std::vector<XmlNode> arrangement;
        if (!lanes.empty())
            arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
        if (!markers.empty())
            arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
        if (tempo.automation.has_value())
            arrangement.push_back (std::move (*tempo.automation));
        if (metre.has_value())
            arrangement.push_back (std::move (*metre));
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    }

    auto scenes = convertFlScenes (project, ppq, error, &budget, &beats);
    if (!error.empty())
        return conversionError (std::move (error));
    if (!scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    reportPatternsWithoutNotes (project, result.findings);
    convertFlAutomation (project, ppq, result.findings);
    // Reported after both users of the budget have run, since either of them may have left
    // something out.
    if (budget.itemsLeftOut + budget.patternsLeftOut > 0)
        result.findings.push_back ({"fl_noten_ueber_grenze",
                                    std::to_string (budget.itemsLeftOut) + " Playlist-Eintraege und " +
                                        std::to_string (budget.patternsLeftOut) +
                                        " Muster nicht uebernommen; das Projekt haette mehr als " +
                                        std::to_string (flMaxDocumentNotes) + " Noten",
                                    budget.itemsLeftOut + budget.patternsLeftOut});

    const auto& order = projectChildOrder();
    // The rank is the position in projectChildOrder: "Application" 0, "Scenes" 4. A name not in
    // the list gets 5 and goes last instead of failing.
    const auto rank = [&order] (const XmlNode& node)
    { return (std::size_t) (std::find (order.begin(), order.end(), node.name) - order.begin()); };
    std::stable_sort (children.begin(), children.end(),
                      [&rank] (const XmlNode& a, const XmlNode& b) { return rank (a) < rank (b); });
    result.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (children));
    return result;
}

void reconvertFlSamples (FlConversionResult& conversion, const FlpEvents& events, const std::uint8_t* start,
                         const std::uint8_t* end, const std::string& projectFolder, const FlSampleResolver& resolver,
                         const FlSampleRoots& roots)
{
    // The fallback for every case where the earlier result can't be patched: it replaces the whole
    // conversion, so pointers into the old document must not be used after it.
    const auto convertAnew = [&]
    { conversion = convertFlStudioProject (events, start, end, projectFolder, resolver, roots); };
    const auto length = start != nullptr && end >= start ? (std::size_t) (end - start) : 0;
    FlpProject project;
    std::vector<ImportFinding> readerFindings;
    // The stored range must still fit the findings, or the erase below would run past their end.
    // The reader's findings go to a list of their own and are dropped, because the conversion
    // already holds them from the first run.
    if (!conversion.error.empty() || !conversion.document.has_value() || events.ppq <= 0 ||
        conversion.sampleFindingsEnd > conversion.findings.size() ||
        !FlpProjectReader (events, start, length, project, readerFindings).empty())
        return convertAnew();

    std::vector<SampleReference> references;
    std::vector<InstrumentSample> instrumentSamples;
    std::vector<ImportFinding> findings;
    // The same two calls in the same order as in convertFlStudioProject; the order of the
    // references and findings depends on it.
    auto audioClips = convertFlAudioClips (project, events.ppq, projectFolder, roots, resolver, references, findings);
    convertFlChannels (project, projectFolder, roots, resolver, instrumentSamples, references, findings);

    // The playlist put each channel's audio clips, in their order, after its
    // pattern clips in the channel's lane; which items become audio clips does
    // not hang on the answers, only what the clips hold.
    std::map<std::string, std::vector<XmlNode>> clipsOfLane;
    // Clips are grouped by track id, the value the lanes carry in their "track" attribute, and
    // keep their order within a channel.
    for (auto& [channel, clip] : audioClips)
        clipsOfLane[flTrackId (channel)].push_back (std::move (clip));
    XmlNode* lanes = nullptr;
    for (auto& child : conversion.document->children)
        if (child.name == "Arrangement")
            for (auto& part : child.children)
                if (part.name == "Lanes")
                    lanes = &part;
    // Lanes are matched first and written afterwards. The pointers stay valid in between, because
    // neither the lane list nor the map is changed until all of them have been used.
    std::vector<std::pair<XmlNode*, std::vector<XmlNode>*>> replacements;
    for (auto& [track, clips] : clipsOfLane)
    {
        XmlNode* lane = nullptr;
        if (lanes != nullptr)
            for (auto& candidate : lanes->children)
                if (const auto* id = findAttribute (candidate, "track"); id != nullptr && *id == track)
                    lane = &candidate;
        // Without a lane, or with fewer children than new clips, the tail to overwrite does not
        // exist, so everything is converted again.
        if (lane == nullptr || lane->children.size() < clips.size())
            return convertAnew();
        replacements.emplace_back (lane, &clips);
    }
    // Overwrites the last clips in place: in a lane of five children with two audio clips, indexes
    // 3 and 4 are replaced and the three pattern clips before them stay.
    for (auto& [lane, clips] : replacements)
        std::move (clips->begin(), clips->end(), lane->children.end() - (std::ptrdiff_t)clips->size());

    auto& kept = conversion.findings;
    // Only the sample range goes; the new findings are put in at the same index, so findings of
    // the reader before it and of later converters after it keep their order.
    kept.erase (kept.begin() + (std::ptrdiff_t)conversion.sampleFindingsBegin,
                kept.begin() + (std::ptrdiff_t)conversion.sampleFindingsEnd);
    kept.insert (kept.begin() + (std::ptrdiff_t)conversion.sampleFindingsBegin,
                 std::make_move_iterator (findings.begin()), std::make_move_iterator (findings.end()));
    // Moving the elements out leaves the list's size as it was, so it still gives the new count. A
    // range of 2 to 4 replaced by one finding becomes 2 to 3.
    conversion.sampleFindingsEnd = conversion.sampleFindingsBegin + findings.size();
    conversion.sampleReferences = std::move (references);
    conversion.instrumentSamples = std::move (instrumentSamples);
}

} // namespace sarnik

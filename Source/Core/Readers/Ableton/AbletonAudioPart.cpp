/*
 * Attaches resolved samples to Clip elements that are already in the document and builds the table
 * of sample references. References and results are paired by position, and the header check of a
 * pair yields a state, a detail text and, for a usable file, a duration. The duration decides the
 * path: with it the target clip is looked up and gets an Audio element, bare or inside Warps;
 * without it the state alone is counted. Either way a table row is made, and repeated rows are
 * dropped. Instrument samples take the same check and row steps but leave the document alone.
 */
#include "Core/Readers/Ableton/AbletonAudioPart.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace sarnik
{
namespace
{
// Compares as numbers, so different spellings of one value match; a missing or unreadable text
// counts as unequal.
bool numberEquals (const std::optional<std::string>& text, double expected)
{
    const auto number = text ? parseNumberText (*text) : std::nullopt;
    return number && *number == expected;
}

// The length prefix keeps neighbouring fields apart: "a" and "bc" give 1:a2:bc, while "ab" and "c"
// give 2:ab1:c. A missing text is written "-" and an empty one "0:", so these differ as well.
void appendKeyPart (std::string& key, const std::optional<std::string>& text)
{
    if (text)
        key += std::to_string (text->size()) + ":" + *text;
    else
        key += "-";
}

// Needs both result.header and check.duration. checkSampleHeader sets a duration only when there
// is a header, so a caller that tests the duration has covered both.
XmlNode audioElement (const SampleResolution& result, const HeaderCheck& check, bool repitch)
{
    XmlAttributes attributes{{"duration", *check.duration},
                             {"channels", std::to_string (result.header->channels)},
                             {"sampleRate", std::to_string (result.header->sampleRate)}};
    if (repitch)
        attributes.emplace_back ("algorithm", "repitch");
    return makeXmlNode ("Audio", std::move (attributes),
                        {makeXmlNode ("File", {{"path", result.path}, {"external", "true"}}, {})});
}

// A missing value leaves its attribute out instead of writing an empty one.
XmlNode warpPoint (std::optional<std::string> time, std::optional<std::string> contentTime)
{
    XmlAttributes attributes;
    if (time)
        attributes.emplace_back ("time", std::move (*time));
    if (contentTime)
        attributes.emplace_back ("contentTime", std::move (*contentTime));
    return makeXmlNode ("Warp", std::move (attributes), {});
}

// Entries whose text equals except are left out: with counts a 3 and b 2, leaving out a gives 2.
std::int64_t sumOf (const std::vector<NameCount>& names, const char* except = nullptr)
{
    std::int64_t sum = 0;
    for (const auto& entry : names)
        if (except == nullptr || entry.text != except)
            sum += entry.count;
    return sum;
}
} // namespace

// Entries keep the list's order, as in "a: 3; b: 2".
std::string formatNameCounts (const std::vector<NameCount>& names)
{
    if (names.empty())
        return "keine";
    std::string text;
    for (const auto& entry : names)
    {
        if (!text.empty())
            text += "; ";
        text += entry.text + ": " + std::to_string (entry.count);
    }
    return text;
}

HeaderCheck checkSampleHeader (const PendingAudioClip& reference, const SampleResolution& result)
{
    // Starts from the resolver's own state and evidence, which stand unchanged if there is neither
    // a header nor a header error.
    HeaderCheck check{result.state, result.evidence, std::nullopt};
    if (result.header)
    {
        const auto& header = *result.header;
        const auto frames = std::to_string (header.frames);
        const auto rate = std::to_string (header.sampleRate);
        // A sample rate of 0 leaves the duration empty, which leads to dauer_nicht_schreibbar
        // below. Otherwise 88200 frames at 44100 give 2 seconds.
        if (header.sampleRate != 0)
            check.duration = formatNumberText ((double)header.frames / (double)header.sampleRate, true);
        if (check.duration)
        {
            // Both stored values have to match the header; one that is missing from the reference
            // is enough for gefunden_weicht_ab.
            const bool asRecorded = numberEquals (reference.standardDauer, (double)header.frames) &&
                                    numberEquals (reference.standardSampleRate, (double)header.sampleRate);
            check.state = asRecorded ? "gefunden_bestaetigt" : "gefunden_weicht_ab";
            check.detail = "Frames " + frames + "; Rate " + rate + "; Dauer " + *check.duration;
            // A proposed file keeps its state: the header says nothing about
            // whether it is the file the set meant.
            if (result.candidate)
            {
                check.state = result.state;
                check.detail = result.evidence + "; " + check.detail;
            }
            else if (result.chosenByHand)
            {
                // Unlike a candidate, a file chosen by hand keeps the state from the header
                // comparison and just has its evidence put in front.
                check.detail = result.evidence + "; " + check.detail;
            }
        }
        else
        {
            check.state = "dauer_nicht_schreibbar";
            check.detail = "Frames " + frames + "; Rate " + rate;
        }
    }
    else if (!result.headerError.empty())
    {
        // No duration is set on this path, so the clip gets no Audio element.
        check.state = "kopf_nicht_lesbar";
        check.detail = result.headerError;
    }
    return check;
}

// Takes nothing from reference.ort, so clips at different places whose sample data and check agree
// give equal rows and can share one.
SampleRefRow makeSampleRefRow (const PendingAudioClip& reference, const SampleResolution& result,
                               const HeaderCheck& check)
{
    SampleRefRow row;
    row.state = check.state;
    row.originalPath = result.storedPath;
    row.resolvedPath = result.path;
    row.evidence = check.detail;
    row.originalSize = reference.originalGroesse;
    row.searchSize = reference.suchGroesse;
    row.originalCrc = reference.originalPruefsumme;
    row.searchCrc = reference.suchPruefsumme;
    row.lastModified = reference.letzteAenderung;
    row.projectRoot = reference.projektwurzel;
    return row;
}

// Covers the ten fields makeSampleRefRow fills. A field added there has to be added here too, or
// rows that differ in it alone would be merged.
std::string sampleRefRowKey (const SampleRefRow& row)
{
    std::string key;
    appendKeyPart (key, row.state);
    appendKeyPart (key, row.originalPath);
    appendKeyPart (key, row.resolvedPath);
    appendKeyPart (key, row.evidence);
    appendKeyPart (key, row.originalSize);
    appendKeyPart (key, row.searchSize);
    appendKeyPart (key, row.originalCrc);
    appendKeyPart (key, row.searchCrc);
    appendKeyPart (key, row.lastModified);
    appendKeyPart (key, row.projectRoot);
    return key;
}

// Follows child positions from the first top element of the given name: the path 0, 2 means the
// third child of its first child. A child inserted ahead of the target after the path was noted
// would shift these positions. A position out of range, or an end node not named Clip, gives null.
XmlNode* findTargetClip (XmlNode& document, const PendingAudioClip& reference)
{
    XmlNode* node = nullptr;
    for (auto& child : document.children)
        if (child.name == reference.topElement)
        {
            node = &child;
            break;
        }
    for (const auto index : reference.indexPath)
    {
        if (node == nullptr || index >= node->children.size())
            return nullptr;
        node = &node->children[(std::size_t)index];
    }
    return node != nullptr && node->name == "Clip" ? node : nullptr;
}

std::string convertAbletonAudio (const std::vector<PendingAudioClip>& references,
                                 const std::vector<SampleResolution>& results, XmlNode& document,
                                 std::vector<ImportFinding>& findings, std::vector<SampleRefRow>& rows)
{
    if (references.size() != results.size())
        return "Sample resolution: " + std::to_string (references.size()) + " references, " +
               std::to_string (results.size()) + " results";

    std::vector<NameCount> states;
    std::vector<NameCount> reasons;
    std::int64_t warpsCount = 0;
    std::int64_t warpPoints = 0;
    std::int64_t warpedWithoutMarkers = 0;
    std::set<std::string> seenRows;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const auto& reference = references[i];
        const auto& result = results[i];
        const auto check = checkSampleHeader (reference, result);
        bool builtAudio = false;
        if (check.duration)
        {
            auto* clip = findTargetClip (document, reference);
            // Ends the whole pass. Clips handled before this one already have their audio and
            // rows, while the findings are not yet written.
            if (clip == nullptr)
                return "Sample resolution " + reference.ort + ": target clip is missing";
            builtAudio = true;
            // At rate 2 the points map 0 to 0 and 1 to 2, so 4 clip seconds read 8 sample seconds.
            // This relies on scaleByRatio having divided the loop and play range by the same
            // ratio.
            if (reference.pitched)
            {
                // A transposed clip plays the sample at its rate: one second of
                // clip time covers `rate` seconds of the file.
                clip->children.push_back (makeXmlNode (
                    "Warps", {{"contentTimeUnit", "seconds"}, {"timeUnit", "seconds"}},
                    {audioElement (result, check, true), warpPoint ("0", "0"), warpPoint ("1", reference.rate)}));
                ++warpsCount;
                warpPoints += 2;
            }
            else if (reference.warped && !reference.warpMarkers.empty())
            {
                // Audio comes first, then the points in marker order, with the beat as time and
                // the sample second as contentTime.
                std::vector<XmlNode> children;
                children.push_back (audioElement (result, check, false));
                for (const auto& marker : reference.warpMarkers)
                    children.push_back (warpPoint (marker.beatTime, marker.secTime));
                clip->children.push_back (makeXmlNode ("Warps", {{"contentTimeUnit", "seconds"}, {"timeUnit", "beats"}},
                                                       std::move (children)));
                ++warpsCount;
                warpPoints += (std::int64_t)reference.warpMarkers.size();
            }
            else
            {
                // Taken by unwarped clips that are not pitched and by warped clips without
                // markers; the latter are counted for a finding of their own.
                clip->children.push_back (audioElement (result, check, false));
                if (reference.warped)
                    ++warpedWithoutMarkers;
            }
        }
        // For a warped clip that got no audio, the state from the header check serves as the
        // reason.
        if (reference.warped && !builtAudio)
            countName (reasons, check.state);
        countName (states, check.state);

        // Made for references without audio too. seenRows starts empty, so duplicates are found
        // within this call and not against rows passed in.
        auto row = makeSampleRefRow (reference, result, check);
        if (seenRows.insert (sampleRefRowKey (row)).second)
            rows.push_back (std::move (row));
    }

    // The count is the number of references in a state other than gefunden_bestaetigt: 5
    // references with 3 confirmed give 2.
    findings.push_back ({"sampleaufloesung",
                         "Verweise: " + std::to_string (references.size()) +
                             "; Zeilen: " + std::to_string (rows.size()) + "; Zustaende: " + formatNameCounts (states),
                         sumOf (states, "gefunden_bestaetigt")});
    findings.push_back (
        {"audio_warp_zeit_uebernommen",
         "Warps-Knoten: " + std::to_string (warpsCount) + "; Warp-Punkte: " + std::to_string (warpPoints),
         (std::int64_t)warpsCount});
    const auto reasonSum = sumOf (reasons);
    // This finding and the next share a code but split the causes: no audio here, audio without
    // markers there. Both are added even when the count is 0.
    findings.push_back ({"audio_warp_zeit_nicht_uebernommen",
                         "Gewarpte Clips ohne Warps wegen fehlendem Audio: " + std::to_string (reasonSum) +
                             "; Gruende: " + formatNameCounts (reasons),
                         reasonSum});
    findings.push_back (
        {"audio_warp_zeit_nicht_uebernommen",
         "Gewarpte Clips ohne Warps wegen fehlender WarpMarker: " + std::to_string (warpedWithoutMarkers),
         warpedWithoutMarkers});
    return {};
}

void addInstrumentSampleRows (const std::vector<PendingAudioClip>& references,
                              const std::vector<SampleResolution>& results, std::vector<SampleRefRow>& rows)
{
    std::set<std::string> seenRows;
    // Starting from the present rows keeps a sample that clips and instruments share from being
    // listed twice, so this has to run after convertAbletonAudio.
    for (const auto& row : rows)
        seenRows.insert (sampleRefRowKey (row));
    // Surplus entries of the longer list are ignored, whereas convertAbletonAudio answers such a
    // mismatch with an error.
    const auto count = std::min (references.size(), results.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        auto row = makeSampleRefRow (references[i], results[i], checkSampleHeader (references[i], results[i]));
        if (seenRows.insert (sampleRefRowKey (row)).second)
            rows.push_back (std::move (row));
    }
}

} // namespace sarnik

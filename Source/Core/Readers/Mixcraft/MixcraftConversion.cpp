/*
 * Builds the Project document from a parsed Mixcraft project, together with the audio references
 * and a list of counted findings. The first marker supplies the transport's tempo and metre, the
 * later ones become Marker elements, and tracks are written with their channel values. The clips
 * are left to convertMixcraftClips, which fills the lanes and adds to the same counts, so the
 * findings are listed after it has run. Doubtful input is counted and the document is still made.
 */
#include "Core/Readers/Mixcraft/MixcraftConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Mixcraft/MixcraftClips.h"

namespace sarnik
{

// Subtracting 1 flips the lowest set bit and those below it: 8 & 7 is 0, but 6 & 5 leaves 4. Zero
// would pass that test, so it is excluded first.
bool isPowerOfTwo (std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

bool isUsableMixcraftMetre (std::uint32_t numerator, std::uint32_t denominator)
{
    // The document's metre fields are small integers; a stored word beyond
    // them would fail the whole project's check.
    return numerator >= 1 && numerator <= 255 && isPowerOfTwo (denominator) && denominator <= 64;
}

MixcraftConversion convertMixcraftProject (const MixcraftProject& project)
{
    MixcraftConversion result;
    MixcraftFindingCounts counts;
    std::vector<XmlNode> transport;
    std::vector<XmlNode> tracks;
    std::vector<XmlNode> lanes;
    std::vector<XmlNode> markers;
    bool tempoChanges = false;
    bool meterChanges = false;

    // Set before the clips are converted, since they add to the same code: an unchecked version
    // and two clips of unknown form give 3.
    if (project.versionUnchecked)
        counts["mixcraft_fassung_ungeprueft"] = 1;

    if (! project.markersRead || project.markers.empty())
        counts["mixcraft_markerliste_unbekannt"] = 1;
    else
    {
        const auto& first = project.markers.front();
        if (first.position != 0)
            counts["mixcraft_taktart_unbekannt"] = 1;
        else
        {
            if (first.tempoSet && first.tempo > 0)
                transport.push_back (makeXmlNode (
                    "Tempo", { { "unit", "bpm" }, { "value", roundNumberText (formatAttributeNumber (first.tempo)) } },
                    {}));
            if (first.meterSet && isUsableMixcraftMetre (first.numerator, first.denominator))
                transport.push_back (makeXmlNode ("TimeSignature",
                                                  { { "numerator", std::to_string (first.numerator) },
                                                    { "denominator", std::to_string (first.denominator) } },
                                                  {}));
            else
                counts["mixcraft_taktart_unbekannt"] = 1;
        }
        // Starts at 1 because the first marker describes the transport and gets no Marker element.
        // The flags record that a later marker sets a tempo or metre, even if the value is
        // unchanged.
        for (std::size_t i = 1; i < project.markers.size(); ++i)
        {
            const auto& marker = project.markers[i];
            tempoChanges = tempoChanges || marker.tempoSet;
            meterChanges = meterChanges || marker.meterSet;
            XmlAttributes attributes { { "time", formatAttributeNumber (marker.position / 500.0) } };
            // A name that cannot be decoded is counted, and the marker is still written without
            // it.
            if (auto name = readZeroTerminatedUtf8 (marker.nameBytes, 0))
                attributes.emplace_back ("name", std::move (*name));
            else
                ++counts["mixcraft_textkodierung"];
            markers.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
        }
    }

    for (std::size_t i = 0; i < project.tracks.size(); ++i)
    {
        const auto& track = project.tracks[i];
        // The Clips lanes refer to this id by the same track index, so both must be formed alike.
        XmlAttributes attributes { { "id", "mixcraft_track_" + std::to_string (i) } };
        if (auto name = readZeroTerminatedUtf8 (track.bytes, track.isAudio ? 8 : 12))
            attributes.emplace_back ("name", std::move (*name));
        else
            ++counts["mixcraft_textkodierung"];
        attributes.emplace_back ("contentType", track.isAudio ? "audio" : "notes");
        std::vector<XmlNode> children;
        if (auto values = readMixcraftChannel (project, track); ! values.empty())
            children.push_back (makeXmlNode ("Channel", {}, std::move (values)));
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
    }

    // convertMixcraftClips skips these clips silently, so they are counted here; a clip with both
    // troubles counts once under each code.
    for (const auto& clip : project.clips)
        if (! clip.hasTrack)
            ++counts["mixcraft_clip_ohne_spur"];
    for (const auto& clip : project.clips)
        if (clip.blockTreeBroken)
            ++counts["mixcraft_clip_blockbaum_kaputt"];

    // Must run before `lanes` is moved into its element. The lane indexes in the audio references
    // count the children of Lanes, so their order has to stay as it is.
    convertMixcraftClips (project, lanes, result.audioRefs, counts);

    std::vector<XmlNode> arrangement;
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    if (! markers.empty())
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    if (tempoChanges)
        arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    if (meterChanges)
        arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));

    for (const auto& [code, count] : counts)
        if (count > 0)
            result.findings.push_back ({ code, {}, count });

    // Transport and Structure are written even when empty, whereas Arrangement appears only with
    // content.
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "Mixcraft" }, { "version", "" } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    if (! arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return result;
}

} // namespace sarnik

/*
 * Converts a single Live audio clip into a Clip element and fills the record from which its sample
 * is attached later. The shared clip timing comes first, and a clip without a usable length is
 * refused before the record is touched. Then the warp flag decides the unit of the content time:
 * beats for a warped clip, seconds for an unwarped one whose playback ratio can be worked out.
 * Pitch, volume, warp mode and envelopes are counted in the tally, and the sample reference and
 * warp markers are read last.
 */
#include "Core/Readers/Ableton/AbletonAudioClip.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sarnik
{
namespace
{
// A missing Value and a text that is no number both give none, so callers test a single case.
std::optional<double> valueNumber (const XmlNode* node)
{
    const auto* text = findValueAttribute (node);
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

// Null gives false, so a missing Value counts as neither true nor false and ends in the last
// branch of convertAbletonAudioClip.
bool isFalseText (const std::string* text)
{
    return text != nullptr && (*text == "false" || *text == "0");
}

struct SecondsProbe
{
    // Seconds of the sample played per second of the clip; 2.0 is an octave up.
    double ratio = 1.0;
    // Set when either pitch value is non-zero, even if they cancel: coarse 1 with fine -100 gives
    // ratio 1.0 and still counts as pitched.
    bool pitched = false;
};

/** The playback ratio of an unwarped clip whose stored loop fits the tempo;
    none when the clip cannot be placed in seconds. Counts a rejection. */
std::optional<SecondsProbe> probeSeconds (const XmlNode& clip, const AudioClipContext& context, AudioClipTally& tally)
{
    const auto coarse = valueNumber (xmlFirstChild (&clip, "PitchCoarse"));
    const auto fine = valueNumber (xmlFirstChild (&clip, "PitchFine"));
    const auto tempo = parseNumberText (context.tempoText);
    const auto* currentStart = findValueAttribute (xmlFirstChild (&clip, "CurrentStart"));
    const auto* currentEnd = findValueAttribute (xmlFirstChild (&clip, "CurrentEnd"));
    const auto* loop = xmlFirstChild (&clip, "Loop");
    const auto* loopStartText = findValueAttribute (xmlFirstChild (loop, "LoopStart"));
    const auto* loopEndText = findValueAttribute (xmlFirstChild (loop, "LoopEnd"));
    const auto* loopOn = findValueAttribute (xmlFirstChild (loop, "LoopOn"));
    // A looping clip repeats its loop, so its stored length says nothing about the speed.
    if (!coarse || !fine || !tempo || *tempo <= 0.0 || currentStart == nullptr || currentEnd == nullptr ||
        loopStartText == nullptr || loopEndText == nullptr || !isFalseText (loopOn))
        return std::nullopt;

    // Fine counts hundredths of a coarse step, and twelve steps double the ratio: coarse 12 with
    // fine 0 gives 2.0, coarse -12 gives 0.5.
    const double ratio = std::pow (2.0, (*fine / 100.0 + *coarse) / 12.0);
    const auto start = parseNumberText (*currentStart);
    const auto end = parseNumberText (*currentEnd);
    const auto loopStart = parseNumberText (*loopStartText);
    const auto loopEnd = parseNumberText (*loopEndText);
    // These tests keep zero and negative lengths out of the divisions below. Leaving here does not
    // raise unwarpedRejected, which counts speed mismatches alone.
    if (!start || !end || !loopStart || !loopEnd || *end <= *start || *loopStart < 0.0 || *loopEnd <= *loopStart ||
        !std::isfinite (ratio) || ratio <= 0.0)
        return std::nullopt;

    // With a changing tempo the clip's beat length does not give its seconds.
    if (!context.tempoVaries)
    {
        // Loop length over clip length, both in seconds: at tempo 120, beats 0 to 8 last 4
        // seconds, so a loop from 0 to 8 gives speed 2.0, which fits coarse 12.
        const double speed = (*loopEnd - *loopStart) / ((*end - *start) * 60.0 / *tempo);
        // The tolerance is relative: with ratio 2.0, speeds from about 1.9998 to 2.0002 pass.
        if (!std::isfinite (speed) || std::abs (speed / ratio - 1.0) > 0.0001)
        {
            ++tally.unwarpedRejected;
            return std::nullopt;
        }
    }
    return SecondsProbe{ratio, *coarse != 0.0 || *fine != 0.0};
}

// Turns sample seconds into clip seconds: at ratio 2.0 a loopEnd of 8 becomes 4. This matches the
// Warp points convertAbletonAudio writes for pitched clips, where one clip second covers that many
// sample seconds. Attributes that are absent or do not parse stay as they are.
void scaleByRatio (XmlNode& element, double ratio)
{
    for (const char* name : {"playStart", "playStop", "loopStart", "loopEnd"})
        for (auto& [attributeName, attributeValue] : element.attributes)
        {
            if (attributeName != name)
                continue;
            if (const auto number = parseNumberText (attributeValue))
                if (auto scaled = formatNumberText (*number / ratio, true))
                    attributeValue = std::move (*scaled);
        }
}
} // namespace

std::vector<WarpMarkerText> readAbletonWarpMarkers (const XmlNode& clip)
{
    std::vector<WarpMarkerText> markers;
    // Document order is kept, because convertAbletonAudio writes its Warp points in this order.
    for (const auto* marker : xmlChildrenNamed (xmlFirstChild (&clip, "WarpMarkers"), "WarpMarker"))
        markers.push_back ({attributeText (*marker, "BeatTime"), attributeText (*marker, "SecTime")});
    return markers;
}

void tallyClipValue (const XmlNode& clip, std::string_view name, std::string_view defaultText, std::int32_t& counter,
                     AbletonClipTally& tally)
{
    const auto* value = findValueAttribute (xmlFirstChild (&clip, name));
    if (value == nullptr)
        countName (tally.missingNoteAttributes, std::string (name) + " fehlt");
    else if (*value != defaultText)
        ++counter;
}

void tallyWarpMode (const XmlNode& clip, AudioClipTally& tally)
{
    if (const auto* mode = findValueAttribute (xmlFirstChild (&clip, "WarpMode")))
        countName (tally.warpModes, *mode);
    else
        countName (tally.clips.missingNoteAttributes, "WarpMode fehlt");
}

std::vector<std::string> transpositionTargetIds (const XmlNode& root)
{
    return collectTranspositionTargets (root);
}

// Counts envelopes, not clips: two matching envelopes in one clip add 2. With no ids the result is
// 0.
std::int32_t countTranspositionEnvelopes (const XmlNode& clip, const std::vector<std::string>& ids)
{
    std::int32_t count = 0;
    const auto countList = [&] (const XmlNode* list, const char* entry, const char* targetName)
    {
        for (const auto* envelope : xmlChildrenNamed (list, entry))
        {
            const auto* target = findValueAttribute (xmlChildAtPath (envelope, {targetName, "PointeeId"}));
            if (target != nullptr && std::find (ids.begin(), ids.end(), *target) != ids.end())
                ++count;
        }
    };
    countList (xmlChildAtPath (&clip, {"Envelopes", "Envelopes"}), "ClipEnvelope", "EnvelopeTarget");
    // Live 8 keeps a clip's envelopes as Modulation entries.
    countList (xmlChildAtPath (&clip, {"ModulationList", "Modulations"}), "Modulation", "ModulationTarget");
    return count;
}

ClipConversion convertAbletonAudioClip (const XmlNode& clip, const AudioClipContext& context, AudioClipTally& tally,
                                        std::vector<ImportFinding>& findings, PendingAudioClip& record)
{
    auto result = readAbletonClipTiming (clip, context.trackIndex, context.clipIndex, tally.clips);
    if (!result.error.empty())
        return result;

    // A reference into result, so the attributes added below end up in the returned clip.
    auto& element = *result.clip;
    const auto* durationText = findAttribute (element, "duration");
    const auto duration = durationText != nullptr ? parseNumberText (*durationText) : std::nullopt;
    if (!duration || *duration <= 0.0)
        return {std::nullopt, "Audio clip length is not finite and greater than zero"};

    ++tally.audioNodes;

    const auto* warpText = findValueAttribute (xmlFirstChild (&clip, "IsWarped"));
    bool warped = false;
    if (warpText != nullptr && isTrueText (*warpText))
    {
        warped = true;
        ++tally.warpedClips;
        element.attributes.emplace_back ("contentTimeUnit", "beats");
    }
    else if (isFalseText (warpText))
    {
        ++tally.unwarpedClips;
        // Without a probe the clip is still converted, but it gets no contentTimeUnit, and the
        // record's pitched and rate stay as they came in.
        if (const auto probe = probeSeconds (clip, context, tally))
        {
            ++tally.unwarpedInSeconds;
            element.attributes.emplace_back ("contentTimeUnit", "seconds");
            record.pitched = probe->pitched;
            if (auto rate = formatNumberText (probe->ratio, true))
                record.rate = std::move (*rate);
            // The loop and play range count in seconds of the sample, which a
            // transposed clip plays faster or slower.
            if (record.pitched)
                scaleByRatio (element, probe->ratio);
        }
    }
    else
    {
        countName (tally.clips.missingNoteAttributes, "IsWarped fehlt oder ist ungueltig");
    }

    tallyWarpMode (clip, tally);
    tallyClipValue (clip, "PitchCoarse", "0", tally.pitchCoarseNonZero, tally.clips);
    tallyClipValue (clip, "PitchFine", "0", tally.pitchFineNonZero, tally.clips);
    tallyClipValue (clip, "SampleVolume", "1", tally.sampleVolumeNotOne, tally.clips);
    // The ids have to be there before the count below. Clearing the source afterwards makes later
    // clips reuse the list instead of walking the set again.
    if (tally.transpositionSource != nullptr &&
        xmlFirstChild (xmlChildAtPath (&clip, {"Envelopes", "Envelopes"}), "ClipEnvelope") != nullptr)
    {
        tally.transpositionTargetIds = transpositionTargetIds (*tally.transpositionSource);
        tally.transpositionSource = nullptr;
    }
    tally.transpositionEnvelopes += countTranspositionEnvelopes (clip, tally.transpositionTargetIds);

    // Has to come before the branches and the JSON texts below, which read the record it fills.
    readAbletonSampleRef (clip, context.key, context.setPath, record);
    ++tally.sampleRefClips;
    if (record.variante == "alt")
        ++tally.sampleRefOld;
    else if (record.variante == "neu")
        ++tally.sampleRefNew;
    else
        ++tally.sampleRefOther;

    auto variantKey = sampleRefVariantJson (record);
    if (std::find (tally.sampleKeys.begin(), tally.sampleKeys.end(), variantKey) == tally.sampleKeys.end())
        tally.sampleKeys.push_back (std::move (variantKey));
    // Added for each converted clip, even when its variant key is already in the list.
    findings.push_back ({"sampleverweis", sampleRefHintJson (record), std::nullopt});

    record.warped = warped;
    // Copied for unwarped clips too; convertAbletonAudio uses them only when warped is set and
    // pitched is not.
    record.warpMarkers = readAbletonWarpMarkers (clip);
    return result;
}

} // namespace sarnik

/*
 * Turns a pattern's curve points into "Points" elements, one for pitch bend and one for controller
 * 1 of a channel. buildFlCurve picks the points by channel and kind and gives up the whole curve
 * at the first point that has no valid time or value, so no partial curve is returned.
 * convertFlAutomation runs the same builder over the patterns, discards the curves and keeps only
 * the drop flags, so its findings follow the same rules as buildFlChannelCurves.
 */
#include "Core/Readers/FlStudio/FlCurves.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlScenes.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sarnik
{
namespace
{
bool isPitchPoint (const FlpCurvePoint& point)
{
    return point.kind == 4 && point.param == 0 && point.flags == 0;
}

bool isControllerPoint (const FlpCurvePoint& point)
{
    return point.kind == 1 && point.param == 128 && point.flags == 0;
}

bool sameLetters (std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal (a.begin(), a.end(), b.begin(),
                       [] (char x, char y)
                       { return std::tolower ((unsigned char)x) == std::tolower ((unsigned char)y); });
}

std::optional<std::string> pointValue (const FlpCurvePoint& point, bool pitchBend, double range)
{
    if (pitchBend)
    {
        // Maps -200 to 200 onto 0 to 1 with no bend at 0.5: 100 gives 0.75, while 201 gives 1.0025
        // and has no value. Values are refused, not clamped.
        const double value = point.value / 400.0 + 0.5;
        if (value < 0.0 || value > 1.0)
            return std::nullopt;
        return formatNumberText (value, false);
    }
    // The range also selects the scale: 127 goes through midiValueText, the other range is divided
    // by 65535.
    if (range == 127.0)
        return midiValueText (point.value);
    if (point.value < 0 || point.value > 65535)
        return std::nullopt;
    return formatNumberText (point.value / 65535.0, false);
}

} // namespace

// The highest controller value of the channel's plugin, or 0 when no scale is known for it or the
// channel is outside the list. Callers take 0 as "build no controller curve". The channel is used
// as a position in project.channels.
double flControllerRange (const FlpProject& project, std::int32_t channel)
{
    if (channel < 0 || (std::size_t)channel >= project.channels.size())
        return 0.0;
    // FL 20.8 writes "MIDI Out", older versions "MIDI out".
    const auto& plugin = project.channels[(std::size_t)channel].pluginName;
    if (sameLetters (plugin, "MIDI out"))
        return 127.0;
    if (sameLetters (plugin, "FLEX"))
        return 65535.0;
    return 0.0;
}

std::optional<XmlNode> buildFlCurve (const FlpProject& project, const FlpPattern& pattern, std::int32_t channel,
                                     std::int32_t ppq, bool pitchBend, bool& dropped,
                                     const std::vector<std::uint32_t>* pointIndexes)
{
    const double range = pitchBend ? 0.0 : flControllerRange (project, channel);
    // An unknown range is not a dropped curve: the flag stays untouched, and convertFlAutomation
    // counts such points as not interpreted instead.
    if (!pitchBend && range == 0.0)
        return std::nullopt;

    std::vector<XmlNode> children;
    if (pitchBend)
        children.push_back (makeXmlNode ("Target", {{"expression", "pitchBend"}, {"channel", "0"}}, {}));
    else
        children.push_back (
            makeXmlNode ("Target", {{"expression", "channelController"}, {"channel", "0"}, {"controller", "1"}}, {}));

    // The optional indexes only narrow the scan and must be valid positions in curvePoints. The
    // channel and kind are still checked for every point.
    const auto count = pointIndexes != nullptr ? pointIndexes->size() : pattern.curvePoints.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& point = pattern.curvePoints[pointIndexes != nullptr ? (*pointIndexes)[i] : i];
        if (channel < 0 || point.channel != (std::uint32_t)channel)
            continue;
        if (pitchBend ? !isPitchPoint (point) : !isControllerPoint (point))
            continue;
        auto time = flBeatsText (point.position, ppq);
        auto value = pointValue (point, pitchBend, range);
        if (!time.has_value() || !value.has_value())
        {
            // The flag is set but never cleared here, so a caller that wants an answer for one
            // curve must pass a fresh false.
            dropped = true;
            return std::nullopt;
        }
        children.push_back (makeXmlNode (
            "RealPoint", {{"time", std::move (*time)}, {"value", std::move (*value)}, {"interpolation", "hold"}}, {}));
    }
    // The target is the first child, so fewer than two children means that no point matched.
    if (children.size() < 2)
        return std::nullopt;
    return makeXmlNode ("Points", {}, std::move (children));
}

std::vector<XmlNode> buildFlChannelCurves (const FlpProject& project, const FlpPattern& pattern, std::int32_t channel,
                                           std::int32_t ppq, const std::vector<std::uint32_t>* pointIndexes)
{
    std::vector<XmlNode> curves;
    if (pattern.curvePoints.empty() || (pointIndexes != nullptr && pointIndexes->empty()))
        return curves;
    bool dropped = false;
    if (auto pitch = buildFlCurve (project, pattern, channel, ppq, true, dropped, pointIndexes))
        curves.push_back (std::move (*pitch));
    if (auto controller = buildFlCurve (project, pattern, channel, ppq, false, dropped, pointIndexes))
        curves.push_back (std::move (*controller));
    return curves;
}

void convertFlAutomation (const FlpProject& project, std::int32_t ppq, std::vector<ImportFinding>& findings)
{
    std::int64_t pitchDropped = 0;
    std::int64_t controllerDropped = 0;
    std::int64_t uninterpreted = 0;
    for (const auto& pattern : project.patterns)
    {
        if (pattern.curvePoints.empty())
            continue;
        const auto grouped = groupFlPattern (pattern);
        for (const auto& point : pattern.curvePoints)
        {
            // A controller point counts as taken only where its plugin has a known range; other
            // points of that kind end up in the uninterpreted count.
            const bool taken = isPitchPoint (point) || (isControllerPoint (point) &&
                                                        flControllerRange (project, (std::int32_t)point.channel) > 0.0);
            // The binary search relies on grouped.channels being in ascending order. A point on a
            // channel outside that list is counted even if its kind is understood.
            const bool withNotes =
                std::binary_search (grouped.channels.begin(), grouped.channels.end(), (std::int32_t)point.channel);
            if (!taken || !withNotes)
                ++uninterpreted;
        }
        for (const auto channel : grouped.channels)
        {
            const auto& points = grouped.pointsOf (channel);
            if (points.empty())
                continue;
            // Separate flags, so that a bad controller value isn't reported as a pitch curve.
            bool pitch = false;
            bool controller = false;
            buildFlCurve (project, pattern, channel, ppq, true, pitch, &points);
            buildFlCurve (project, pattern, channel, ppq, false, controller, &points);
            // Counts curves, not points: several bad points in one pattern and channel add 1,
            // whereas uninterpreted counts single points.
            pitchDropped += pitch ? 1 : 0;
            controllerDropped += controller ? 1 : 0;
        }
    }
    if (pitchDropped > 0)
        findings.push_back (
            {"fl_beugung_ueber_zwei_halbtoene",
             std::to_string (pitchDropped) + " Beugungskurven reichen weiter als 200 Cent und fehlen ganz",
             pitchDropped});
    if (controllerDropped > 0)
        findings.push_back (
            {"fl_regler_wert_ungueltig",
             std::to_string (controllerDropped) + " Reglerkurven mit Wert ausserhalb des Bereichs ihres Instruments",
             controllerDropped});
    if (uninterpreted > 0)
        findings.push_back ({"fl_kurven_nicht_gedeutet",
                             std::to_string (uninterpreted) +
                                 " Kurvenpunkte anderer Art oder auf Kanaelen ohne Noten nicht uebernommen",
                             uninterpreted});
}

} // namespace sarnik

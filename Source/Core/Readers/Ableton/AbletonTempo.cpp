#include "Core/Readers/Ableton/AbletonTempo.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

namespace sarnik
{
namespace
{
std::string fmt (double value)
{
    return formatNumberText (value, false).value_or ("");
}

/** True when fmt of the text's value gives the text back: plain digits with
    an optional "-" and fraction, no leading zeros, no trailing zeros after the
    point, at most 15 significant digits and a first digit between 10^-6 and
    10^20. Such a decimal reads as the one double closest to it, and no shorter
    decimal reads as that double, so the shortest form is the text itself.
    Live writes most event numbers so; checking is far cheaper than writing. */
bool isShortestPlainText (std::string_view text)
{
    // One pass that stops at the first character that rules the text out (Live's 17-digit
    // times at their 16th significant digit).
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto size = text.size();
    const bool negative = size > 0 && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    const std::size_t wholeStart = i;
    while (i < size && isDigit (text[i]))
        ++i;
    const std::size_t wholeSize = i - wholeStart;
    if (wholeSize == 0 || (wholeSize > 1 && text[wholeStart] == '0'))
        return false;
    const bool zeroWhole = wholeSize == 1 && text[wholeStart] == '0';

    if (i == size)
    {
        if (zeroWhole)
            return !negative;
        if (wholeSize > 21)
            return false;
        std::size_t significant = wholeSize;
        while (text[wholeStart + significant - 1] == '0')
            --significant;
        return significant <= 15;
    }
    if (text[i] != '.' || i + 1 == size || text[size - 1] == '0')
        return false;
    ++i;

    if (zeroWhole)
    {
        const std::size_t fractionStart = i;
        while (i < size && text[i] == '0')
            ++i;
        if (i - fractionStart > 5)
            return false;
        const std::size_t firstDigit = i;
        for (; i < size; ++i)
            if (!isDigit (text[i]) || i - firstDigit >= 15)
                return false;
        return true;
    }

    if (wholeSize > 15)
        return false;
    for (std::size_t significant = wholeSize; i < size; ++i)
        if (!isDigit (text[i]) || ++significant > 15)
            return false;
    return true;
}

/** fmt of the value, taking the text it was read from where that is already the form fmt writes. */
std::string fmtAsWritten (const std::string* written, double value)
{
    if (written != nullptr && isShortestPlainText (*written))
        return *written;
    return fmt (value);
}

/** The main track's mixer parameter; Live 8 and before name the chain "MasterChain". */
const XmlNode* mainMixerParameter (const XmlNode* mainTrack, std::string_view name)
{
    if (const auto* parameter = xmlChildAtPath (mainTrack, {"DeviceChain", "Mixer", name}))
        return parameter;
    return xmlChildAtPath (mainTrack, {"MasterChain", "Mixer", name});
}

const XmlNode* tempoParameter (const XmlNode* mainTrack)
{
    return mainMixerParameter (mainTrack, "Tempo");
}

const XmlNode* timeSignatureParameter (const XmlNode* mainTrack)
{
    return mainMixerParameter (mainTrack, "TimeSignature");
}

const std::string* manualText (const XmlNode* parameter)
{
    return findValueAttribute (xmlFirstChild (parameter, "Manual"));
}

std::optional<double> numberAttribute (const XmlNode& node, std::string_view name)
{
    const auto* text = findAttribute (node, name);
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

/** A parameter's manual text and the event lists of one kind that automate
    it (abletonParameterAutomation); a lone event at the start time of an old
    set's parameter is the value, not automation. */
struct ParameterEvents
{
    const std::string* manual = nullptr;
    std::vector<std::vector<const XmlNode*>> lists;
};

ParameterEvents parameterEvents (const XmlNode* mainTrack, const XmlNode* parameter, std::string_view eventName)
{
    ParameterEvents found;
    found.manual = abletonParameterValue (parameter);
    for (const auto& list : abletonParameterAutomation (mainTrack, parameter).lists)
    {
        auto& events = found.lists.emplace_back();
        for (const auto* event : list)
            if (event->name == eventName)
                events.push_back (event);
    }
    return found;
}

bool isAcceptedTime (double time)
{
    return time >= 0.0 || time == abletonStartTime;
}

std::optional<std::string> positiveNumberText (const std::string* text)
{
    if (text == nullptr)
        return std::nullopt;
    const auto value = parseNumberText (*text);
    if (!value.has_value() || *value <= 0.0)
        return std::nullopt;
    return *text;
}

bool readTimeSignatureAutomation (const XmlNode* mainTrack, std::vector<XmlNode>& points)
{
    const auto lists = parameterEvents (mainTrack, timeSignatureParameter (mainTrack), "EnumEvent").lists;
    for (const auto& events : lists)
    {
        for (const auto* event : events)
        {
            const auto time = numberAttribute (*event, "Time");
            const auto* value = findAttribute (*event, "Value");
            if (!time.has_value() || value == nullptr || !isAcceptedTime (*time))
                return false;
            const auto signature = decodeAbletonTimeSignature (*value);
            if (!signature.has_value() || signature->first < 1)
                return false;
            points.push_back (makeXmlNode ("TimeSignaturePoint",
                                           {{"time", fmt (*time)},
                                            {"numerator", std::to_string (signature->first)},
                                            {"denominator", std::to_string (signature->second)}},
                                           {}));
        }
    }
    if (!lists.empty() && points.empty())
        return false;

    const auto timeOf = [] (const XmlNode& point) { return numberAttribute (point, "time").value_or (0.0); };
    std::stable_sort (points.begin(), points.end(),
                      [&timeOf] (const XmlNode& a, const XmlNode& b) { return timeOf (a) < timeOf (b); });
    for (auto& point : points)
        for (auto& attribute : point.attributes)
            if (attribute.first == "time" && attribute.second == "-63072000")
                attribute.second = "0";
    return true;
}
} // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> decodeAbletonTimeSignature (const std::string& text)
{
    const std::string_view digits = std::string_view (text).substr (!text.empty() && text.front() == '-' ? 1 : 0);
    if (digits.empty() || !std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t code = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || code < 0 || code > 494)
        return std::nullopt;
    return std::make_pair (code % 99 + 1, (std::int32_t)1 << (code / 99));
}

namespace
{
/** The tempo half of readAbletonTempoAutomation: true when the tempo and its
    automation could be taken over. */
bool readTempoAutomation (const XmlNode* mainTrack, AbletonTempoReading& reading)
{
    const auto found = parameterEvents (mainTrack, tempoParameter (mainTrack), "FloatEvent");

    using Pair = AbletonTempoEvent;
    // An event read alone; a time text of null marks one that cannot be taken over.
    const auto readPair = [] (const XmlNode& event)
    {
        // The first of each name, as findAttribute gives it, in one pass over the few attributes.
        Pair pair{&event, 0.0, 0.0, nullptr, nullptr, false};
        const std::string* timeText = nullptr;
        const std::string* valueText = nullptr;
        for (const auto& [name, text] : event.attributes)
        {
            if (timeText == nullptr && std::string_view (name) == "Time")
                timeText = &text;
            else if (valueText == nullptr && std::string_view (name) == "Value")
                valueText = &text;
        }
        if (timeText == nullptr || valueText == nullptr)
            return pair;
        const auto time = parsePointNumber (*timeText);
        const auto value = parsePointNumber (*valueText);
        if (!time.has_value() || !value.has_value() || *value <= 0.0 || !isAcceptedTime (*time))
            return pair;
        return Pair{&event, *time, *value, timeText, valueText, false};
    };
    // The events of a dense course are read side by side, then the unusable ones taken out in order.
    std::vector<Pair> pairs;
    for (const auto& events : found.lists)
    {
        const auto first = pairs.size();
        pairs.resize (first + events.size());
        WorkerPool::forEachShare (events.size(), ShareSize::tempoPoints,
                                  [&events, &pairs, &readPair, first] (std::size_t begin, std::size_t end)
                                  {
                                      for (auto i = begin; i < end; ++i)
                                          pairs[first + i] = readPair (*events[i]);
                                  });
    }
    const auto usable =
        std::remove_if (pairs.begin(), pairs.end(), [] (const Pair& pair) { return pair.timeText == nullptr; });
    const bool invalidMet = usable != pairs.end();
    pairs.erase (usable, pairs.end());

    reading.tempoEnveloped = !found.lists.empty();
    if (reading.tempoEnveloped)
    {
        if (pairs.empty())
            return false;
        // Live keeps its events in time order; the sort is for the sets that do not.
        const auto earlier = [] (const Pair& a, const Pair& b) { return a.time < b.time; };
        if (!std::is_sorted (pairs.begin(), pairs.end(), earlier))
            std::stable_sort (pairs.begin(), pairs.end(), earlier);
        const auto start =
            std::find_if (pairs.begin(), pairs.end(), [] (const Pair& pair) { return pair.time == abletonStartTime; });
        if (start != pairs.end())
            reading.tempoText = fmtAsWritten (start->valueText, start->value);
        if (invalidMet)
        {
            reading.tempoPoints.clear();
            return false;
        }
        for (auto& pair : pairs)
            if (pair.time == abletonStartTime)
            {
                pair.time = 0.0;
                pair.timeText = nullptr;
            }
        if (reading.tempoText.empty())
            reading.tempoText = fmtAsWritten (pairs.front().valueText, pairs.front().value);
        // Each point ramps towards the next one's event when that is later and different.
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            pairs[i].ramps = pairs[i + 1].time > pairs[i].time && pairs[i + 1].value != pairs[i].value;
        reading.tempoEvents = std::move (pairs);
    }
    else if (const auto tempo = positiveNumberText (found.manual))
    {
        reading.tempoText = *tempo;
    }
    return true;
}
} // namespace

bool readAbletonTempoAutomationForLater (const XmlNode* mainTrack, AbletonTempoReading& reading)
{
    // The two are read apart: an unreadable metre event makes no constant
    // tempo look automated, and a refused tempo keeps a readable metre.
    reading.tempoRead = readTempoAutomation (mainTrack, reading);
    reading.timeSignatureRead = readTimeSignatureAutomation (mainTrack, reading.timeSignaturePoints);
    return reading.tempoRead && reading.timeSignatureRead;
}

bool readAbletonTempoAutomation (const XmlNode* mainTrack, AbletonTempoReading& reading)
{
    const bool verdict = readAbletonTempoAutomationForLater (mainTrack, reading);
    reading.tempoPoints = makeAbletonTempoPoints (reading.tempoEvents, false);
    reading.tempoEvents.clear();
    return verdict;
}

std::vector<XmlNode> makeAbletonTempoPoints (const std::vector<AbletonTempoEvent>& events, bool takeEvents)
{
    // Each point is made from its own event: a dense course is made side by side.
    std::vector<XmlNode> points (events.size());
    const auto makePoints = [&events, &points, takeEvents] (std::size_t first, std::size_t end)
    {
        for (auto i = first; i < end; ++i)
        {
            const auto& event = events[i];
            auto time = fmtAsWritten (event.timeText, event.time);
            auto value = fmtAsWritten (event.valueText, event.value);
            auto& point = points[i];
            point.name = "RealPoint";
            // The texts above are copies: the event's storage is free to be taken.
            if (takeEvents)
            {
                point.attributes = std::move (const_cast<XmlNode*> (event.event)->attributes);
                point.attributes.clear();
            }
            point.attributes.reserve (3);
            point.attributes.emplace_back ("time", std::move (time));
            point.attributes.emplace_back ("value", std::move (value));
            point.attributes.emplace_back ("interpolation", event.ramps ? "linear" : "hold");
        }
    };
    WorkerPool::forEachShare (events.size(), ShareSize::tempoPoints, makePoints);
    return points;
}


std::pair<std::optional<std::string>, std::int64_t> readAbletonProjectTimeSignature (const XmlNode* mainTrack)
{
    const auto found = parameterEvents (mainTrack, timeSignatureParameter (mainTrack), "EnumEvent");
    std::optional<std::string> manual;
    if (found.manual != nullptr)
        manual = *found.manual;

    std::set<std::pair<std::int32_t, std::int32_t>> distinct;
    std::optional<double> earliestTime;
    std::optional<std::string> earliest;
    for (const auto& events : found.lists)
    {
        for (const auto* event : events)
        {
            const auto* value = findAttribute (*event, "Value");
            if (value == nullptr)
                continue;
            if (const auto signature = decodeAbletonTimeSignature (*value))
                distinct.insert (*signature);
            const auto time = numberAttribute (*event, "Time");
            if (time.has_value() && (!earliestTime.has_value() || *time < *earliestTime))
            {
                earliestTime = time;
                earliest = *value;
            }
        }
    }
    if (earliest.has_value())
        return {earliest, distinct.empty() ? 0 : (std::int64_t)distinct.size() - 1};
    if (!found.lists.empty())
        return {std::nullopt, 0};
    return {manual, 0};
}

XmlNode makeAbletonTransport (const XmlNode& liveSet, std::vector<ImportFinding>& findings,
                              const std::optional<std::string>& tempoText, bool tempoRead, bool tempoEnveloped)
{
    const auto* mainTrack = findAbletonMainTrack (liveSet);
    std::vector<XmlNode> children;

    std::optional<std::string> tempo;
    if (tempoText.has_value() && !tempoText->empty())
        tempo = *tempoText;
    else if (tempoRead || !tempoEnveloped)
    {
        // Without an envelope on the tempo there is no automation to blame:
        // the manual values are the only sources, so look at both.
        tempo = positiveNumberText (manualText (tempoParameter (mainTrack)));
        if (!tempo.has_value())
            tempo = positiveNumberText (findValueAttribute (xmlChildAtPath (&liveSet, {"Mixer", "Tempo", "Manual"})));
    }
    if (tempo.has_value())
        children.push_back (makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", *tempo}}, {}));
    else
        findings.push_back ({"tempo_nicht_lesbar",
                             tempoRead || !tempoEnveloped
                                 ? "Project tempo is missing from both supported locations"
                                 : "An automation event is invalid; project tempo is left unknown",
                             std::nullopt});

    const auto [code, changes] = readAbletonProjectTimeSignature (mainTrack);
    if (code.has_value())
    {
        if (const auto signature = decodeAbletonTimeSignature (*code))
            children.push_back (makeXmlNode (
                "TimeSignature",
                {{"numerator", std::to_string (signature->first)}, {"denominator", std::to_string (signature->second)}},
                {}));
        else
            findings.push_back ({"taktart_kodierung_unbekannt",
                                 "Projekt-Taktart " + *code + " nicht uebernommen: passt nicht zu ableton-taktart@1",
                                 std::nullopt});
    }
    else
    {
        findings.push_back ({"taktart_nicht_lesbar",
                             "Projekt-Taktart fehlt: die Kurve traegt kein brauchbares Ereignis, und das Manual-Feld "
                             "gilt neben einer Kurve nicht",
                             std::nullopt});
    }
    if (changes >= 1)
        findings.push_back ({"taktart_wechsel_nicht_uebernommen",
                             "Die Taktart wechselt im Verlauf; nicht uebernommen: " + std::to_string (changes),
                             changes});

    return makeXmlNode ("Transport", {}, std::move (children));
}

} // namespace sarnik

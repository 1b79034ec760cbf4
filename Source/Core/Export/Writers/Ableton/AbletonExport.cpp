/*
 * Writes a complete Live set by filling a template document with the timeline's tempo, time
 * signature, tracks and markers, then compressing it to the target. Tempo events take a separate
 * path: they are computed early, represented by a placeholder element, and put in as text when the
 * document is written. Order matters for ids: tracks are added first, target ids are renumbered
 * next, and locators continue from the counter that this leaves. Structural failures return before
 * the target is written, while items that cannot be represented are reported and passed over.
 */
#include "Core/Export/Writers/Ableton/AbletonExport.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Ableton/AbletonTracks.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Formats/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sarnik
{
namespace
{
bool isLiveDenominator (int d)
{
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
}

int log2Of (int powerOfTwo)
{
    // Finds the smallest e with 2^e at or above the argument, so 8 gives 3 and 1 gives 0. The
    // shift limits it to small values; callers here pass denominators of 16 or less.
    int e = 0;
    while ((1 << e) < powerOfTwo)
        ++e;
    return e;
}

int liveSignatureValue (int numerator, int denominator)
{
    // Every denominator has a block of 99 values, one for each numerator from 1 to 99, so no two
    // signatures share a number. 4/4 is 2 * 99 + 3 = 201 and 6/8 is 3 * 99 + 5 = 302.
    return log2Of (denominator) * 99 + numerator - 1;
}

// Where the tempo events go in the document's text: as elements they were most of the
// writer's time on a dense envelope, so they are written as text into this place.
const char* const tempoEventsPlace = "TempoEventsPlace";

/** The tempo `FloatEvent`s as (time, value), ids from 0. */
std::vector<std::pair<double, double>> tempoEvents (const ExportTempoCourse& map, double startTempo)
{
    std::vector<std::pair<double, double>> written;
    written.reserve (map.points.size());
    bool havePrevious = false, previousJump = false;
    double previousTime = 0.0, previousTempo = 0.0;
    for (const auto& point : map.points)
    {
        const auto& row = *point.row;
        if (row.kind.value_or ("") != "tempo")
            continue;
        const auto time = point.time;
        const auto tempo = point.tempo;
        // A skipped point leaves the remembered previous one as it was, so a jump still holds
        // across it.
        if (! time || ! tempo || *time < 0.0 || *tempo <= 0.0)
            continue;
        // A jump keeps its tempo up to the next point, and Live draws lines between events, so the
        // old tempo is repeated there first. With 120 as a jump at beat 0 and 90 at beat 16, the
        // events are 120 at 0, 120 at 16 and 90 at 16.
        if (havePrevious && previousJump && previousTime < *time && *tempo != previousTempo)
            written.emplace_back (*time, previousTempo);
        written.emplace_back (*time, *tempo);
        havePrevious = true;
        previousTime = *time;
        previousTempo = *tempo;
        // Describes how this point leads to the next one, so it is stored for the following round.
        previousJump = row.form.value_or ("") == "jump";
    }
    // Live's own sets hold the tempo at beat 0 in an event before the arrangement; readers expect it.
    double atStart = startTempo;
    // Negative times were dropped above, so this picks the last event at beat 0. If the first
    // event lies later, the start tempo stands.
    for (const auto& event : written)
        if (event.first <= 0.0)
            atStart = event.second;
    written.insert (written.begin(), {liveStartTime, atStart});
    return written;
}

/** The document's text with the events in the place of their placeholder, gzipped to target. */
bool writeSetWithEvents (const juce::XmlElement& root, const std::vector<std::pair<double, double>>& events,
                         const juce::File& target)
{
    juce::MemoryOutputStream text;
    root.writeTo (text);
    const std::string_view whole (static_cast<const char*> (text.getData()), text.getDataSize());
    // Relies on XmlElement writing an element without attributes or children as "<Name/>". If the
    // text is not found, nothing is written at all.
    const auto placeholder = "<" + std::string (tempoEventsPlace) + "/>";
    const auto at = whole.find (placeholder);
    if (at == std::string_view::npos)
        return false;
    const auto lineStart = whole.rfind ('\n', at);
    // The number of characters between the start of the line and the placeholder, so the following
    // events line up under the first.
    const auto indent = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
    const auto eventsText = liveFloatEventsText (events, indent);
    // The outer two parts are views into text and the middle one into eventsText; both live until
    // the call returns, so the document is not copied again.
    return writeGzipXmlFile ({whole.substr (0, at), eventsText, whole.substr (at + placeholder.size())}, target);
}

/** False when no row gave an event and the one event written holds the start signature. */
bool writeSignatureEvents (juce::XmlElement& events, const ExportTempoCourse& map, int base, ProjectWriteResult& result)
{
    int nextId = 0;
    bool reported = false;
    for (const auto& point : map.points)
    {
        const auto& row = *point.row;
        if (row.kind.value_or ("") != "signature" || ! row.time || row.numerator <= 0 || row.denominator <= 0)
            continue;
        const auto time = point.time;
        if (! time || *time < 0.0)
            continue;
        // Changes are fitted to Live in the same way as the start signature, so 12/32 arrives here
        // as 6/16.
        const auto fitted = liveTimeSignature (row.numerator, row.denominator);
        if (! fitted.valid)
        {
            // One notice covers all the changes that were left out.
            if (! reported)
                result.notices.push_back (translatedReason ("A time signature change that Live cannot show was left out"));
            reported = true;
            continue;
        }
        auto* event = events.createNewChildElement ("EnumEvent");
        event->setAttribute ("Id", nextId++);
        event->setAttribute ("Time", liveNumberText (*time));
        event->setAttribute ("Value", liveSignatureValue (fitted.numerator, fitted.denominator));
    }
    // Keeps the envelope from being empty for a caller that decides to leave it in.
    if (nextId == 0)
    {
        auto* event = events.createNewChildElement ("EnumEvent");
        event->setAttribute ("Id", 0);
        event->setAttribute ("Time", "0");
        event->setAttribute ("Value", base);
    }
    return nextId > 0;
}

/** Removes the envelope that holds the events and numbers the others from 0 again. */
void removeEnvelopeOf (juce::XmlElement& envelopes, const juce::XmlElement& events)
{
    // Compares addresses, not contents, to find the envelope around these very events. The loop
    // must stop after the removal, since the iterator would otherwise step on from a freed
    // element.
    for (auto* envelope : envelopes.getChildWithTagNameIterator ("AutomationEnvelope"))
        if (findXmlPath (envelope, "Automation/Events") == &events)
        {
            envelopes.removeChildElement (envelope, true);
            break;
        }
    int id = 0;
    for (auto* envelope : envelopes.getChildWithTagNameIterator ("AutomationEnvelope"))
        envelope->setAttribute ("Id", id++);
}

void addTempoMapReports (const ExportTempoCourse& map, ProjectWriteResult& result)
{
    for (auto& notice : tempoRampNotices (map))
        result.notices.push_back (std::move (notice));
    // These omissions are not added to itemsOmitted here; writeAbletonExport derives that number
    // from the full list at the end.
    for (const auto& problem : map.problems)
        result.omissions.push_back ({"Tempo ramp", problem, {}});
}
} // namespace

LiveTimeSignature liveTimeSignature (int numerator, int denominator)
{
    LiveTimeSignature fit;
    // Halves both numbers while the metre keeps its length: 12/32 becomes 6/16. 7/32 cannot be
    // halved and 3/64 neither, so both end up as not valid.
    while (denominator > 16 && numerator % 2 == 0 && denominator % 2 == 0)
    {
        numerator /= 2;
        denominator /= 2;
        fit.rewritten = true;
    }
    if (numerator >= 1 && numerator <= 99 && isLiveDenominator (denominator))
    {
        // The numbers are stored only for a fit; otherwise the result keeps its default signature.
        fit.valid = true;
        fit.numerator = numerator;
        fit.denominator = denominator;
    }
    else
        fit.rewritten = false;
    return fit;
}

void applyLiveTimeSignature (ExportTimeline& timeline)
{
    // Belongs before writeAbletonExport, which fails on a signature outside Live's range and does
    // not adjust it.
    const auto fit = liveTimeSignature (timeline.numerator, timeline.denominator);
    const auto form = [] (int n, int d) { return juce::String (n) + "/" + juce::String (d); };
    // Taken before the timeline is overwritten below, so the notices can still name the original
    // signature.
    const auto old = form (timeline.numerator, timeline.denominator);
    if (! fit.valid)
        timeline.notices.push_back (juce::translate ("The time signature SIGNATURE cannot be shown in Live; 4/4 was used")
                                        .replace ("SIGNATURE", old)
                                        .toStdString());
    else if (fit.rewritten)
        timeline.notices.push_back (
            juce::translate ("The time signature SIGNATURE was written as WRITTEN because Live has no denominators above 16")
                .replace ("SIGNATURE", old)
                .replace ("WRITTEN", form (fit.numerator, fit.denominator))
                .toStdString());
    timeline.numerator = fit.numerator;
    timeline.denominator = fit.denominator;
}

juce::XmlElement* findAutomationEvents (juce::XmlElement* envelopes, const juce::String& targetId, const char* eventName)
{
    if (envelopes == nullptr)
        return nullptr;
    for (auto* envelope = envelopes->getFirstChildElement(); envelope != nullptr; envelope = envelope->getNextElement())
    {
        auto* pointee = findXmlPath (envelope, "EnvelopeTarget/PointeeId");
        // The envelope is recognised by the target id it points at, not by its position in the
        // list.
        if (pointee == nullptr || pointee->getStringAttribute ("Value") != targetId)
            continue;
        auto* events = findXmlPath (envelope, "Automation/Events");
        // The template must already hold an event of the expected kind. This shows that the
        // envelope has the right type before its contents are thrown away.
        if (events == nullptr || events->getChildByName (eventName) == nullptr)
            return nullptr;
        // The caller gets an emptied list and has to fill it again.
        events->deleteAllChildElements();
        return events;
    }
    return nullptr;
}

juce::XmlElement* findParameterEnvelopeEvents (juce::XmlElement* parameter, juce::XmlElement* envelopes,
                                               const char* eventName)
{
    // A parameter and its envelope are joined by the Id of the parameter's AutomationTarget, so
    // without that Id there is nothing to look for.
    auto* target = parameter != nullptr ? parameter->getChildByName ("AutomationTarget") : nullptr;
    if (target == nullptr || ! target->hasAttribute ("Id"))
        return nullptr;
    return findAutomationEvents (envelopes, target->getStringAttribute ("Id"), eventName);
}

bool writeAbletonLocators (juce::XmlElement& liveSet, const ExportTimeline& timeline, ProjectWriteResult& result)
{
    auto* locators = findXmlPath (&liveSet, "Locators/Locators");
    auto* nextPointee = liveSet.getChildByName ("NextPointeeId");
    // Locators draw their ids from the set's shared counter. A missing or non-positive counter is
    // refused before anything is added.
    int next = liveIntValue (nextPointee, 0);
    if (locators == nullptr || next <= 0)
        return false;
    for (const auto& marker : timeline.markers)
    {
        // A marker that is passed over uses no id.
        if (! std::isfinite (marker.position) || marker.position < 0.0)
        {
            result.omissions.push_back ({marker.name, translatedReason ("Marker has an invalid position"), {}});
            ++result.itemsOmitted;
            continue;
        }
        auto* locator = locators->createNewChildElement ("Locator");
        locator->setAttribute ("Id", next++);
        locator->createNewChildElement ("LomId")->setAttribute ("Value", "0");
        locator->createNewChildElement ("Time")->setAttribute ("Value", liveNumberText (marker.position));
        locator->createNewChildElement ("Name")->setAttribute ("Value", juce::String::fromUTF8 (marker.name.c_str()));
        locator->createNewChildElement ("Annotation")->setAttribute ("Value", "");
        locator->createNewChildElement ("IsSongStart")->setAttribute ("Value", "false");
    }
    // Stores the first free id: starting from 500, two markers take 500 and 501 and leave 502.
    nextPointee->setAttribute ("Value", next);
    return true;
}

bool renumberPointeeIds (juce::XmlElement& liveSet)
{
    auto* nextPointee = liveSet.getChildByName ("NextPointeeId");
    // Numbering starts at the set's current counter and not at 1, so the new ids lie above those
    // the template had handed out.
    int counter = liveIntValue (nextPointee, 0);
    if (counter <= 0)
        return false;
    renumberTargetsInSubtree (liveSet, counter);
    nextPointee->setAttribute ("Value", counter);
    return true;
}

bool writeGzipXmlFile (const juce::String& text, const juce::File& target)
{
    // The view points into text's own buffer, which outlives the call; the byte count leaves out
    // the terminating zero.
    return writeGzipXmlFile ({std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8())}, target);
}

std::string liveFloatEventsText (const std::vector<std::pair<double, double>>& events, std::size_t indent)
{
    // XmlElement's default format: "\r\n" line ends, and an attribute that starts
    // past 60 characters of the others goes on a line of its own.
    constexpr std::string_view tag = "<FloatEvent";
    constexpr int wrapAfter = 60;
    std::string out;
    // A rough size per event, there to avoid repeated growth; a longer event still fits because
    // the string can grow.
    out.reserve (events.size() * (indent + 48));
    const auto attribute = [&] (int& lineLength, std::string_view name, std::string_view value)
    {
        // The length is checked before an attribute is added, so one that starts below the limit
        // may run past it. Id 0 adds 7 characters and a Time of 16 adds 10, so Value begins at 17
        // and stays on the line.
        if (lineLength > wrapAfter)
        {
            out += "\r\n";
            out.append (indent + tag.size(), ' ');
            lineLength = 0;
        }
        const auto start = out.size();
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
        lineLength += (int) (out.size() - start);
    };
    std::array<char, 24> id {};
    std::string number;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        // The first event needs no indent, because the text in front of the placeholder already
        // ends with it.
        if (i > 0)
        {
            out += "\r\n";
            out.append (indent, ' ');
        }
        out += tag;
        int lineLength = 0;
        // to_chars writes no terminating zero, so the length comes from the returned end pointer.
        const auto idEnd = std::to_chars (id.data(), id.data() + id.size(), (int) i).ptr;
        attribute (lineLength, "Id", std::string_view (id.data(), (std::size_t) (idEnd - id.data())));
        // One buffer for every number: a string per number was most of the text's time.
        number.clear();
        appendNumberPlain (number, events[i].first);
        attribute (lineLength, "Time", number);
        number.clear();
        appendNumberPlain (number, events[i].second);
        attribute (lineLength, "Value", number);
        out += "/>";
    }
    return out;
}

bool writeGzipXmlFile (std::initializer_list<std::string_view> parts, const juce::File& target)
{
    // The data goes to a sibling of the target with ".tmp" added to its name. Outcomes other than
    // placed are reported to the caller as a failure.
    return writeFileIntoPlace (target, target.getSiblingFile (target.getFileName() + ".tmp"), [&parts] (juce::OutputStream& file)
    {
        // Window bits 31: the gzip container, header and trailer, not bare zlib.
        // Level 1: any level reads back alike, and on a long set level 6 took
        // over a third of the export for about a quarter smaller a file.
        juce::GZIPCompressorOutputStream gzip (file, 1, 31);
        bool written = true;
        // After a failed part the remaining ones are not attempted, and the false result is passed
        // on.
        for (const auto part : parts)
            written = written && gzip.write (part.data(), part.size());
        // Writes the trailer; a cut one is caught by the file's own stream.
        gzip.flush();
        return written;
    }) == FilePlacing::placed;
}

ProjectWriteResult writeAbletonExport (const ExportTimeline& timeline, const juce::File& target,
                                       std::string_view templateText)
{
    ProjectWriteResult result;
    // Plugins lost before the export are all counted, but they share a single omission. The total
    // at the end has to allow for that difference.
    const int lost = timeline.pluginsLost;
    result.pluginsOmitted = lost;
    if (lost > 0)
        result.omissions.push_back (
            {"Plugins", translatedReason ("Source project changed or is unavailable; plugins were omitted"), {}});
    // Returns a copy of the result so far, so reports gathered before the failure are kept along
    // with the error.
    const auto fail = [&result] (const char* error)
    {
        result.error = translatedReason (error);
        return result;
    };

    if (! timeline.ok || ! std::isfinite (timeline.tempo) || timeline.tempo <= 0.0
        || target.getFullPathName().isEmpty() || templateText.empty())
        return fail ("Export plan, target, or Live template is invalid");
    if (timeline.numerator < 1 || timeline.numerator > 99 || ! isLiveDenominator (timeline.denominator))
        return fail ("The time signature cannot be represented safely in Live 10");
    const int base = liveSignatureValue (timeline.numerator, timeline.denominator);

    const auto root = juce::parseXML (juce::String::fromUTF8 (templateText.data(), (int) templateText.size()));
    auto* liveSet = root != nullptr ? root->getChildByName ("LiveSet") : nullptr;
    // The start tempo is set in two places: as the parameter's Manual value here, and through the
    // events of its envelope below.
    if (liveSet == nullptr
        || ! setXmlPathValue (liveSet, "MasterTrack/DeviceChain/Mixer/Tempo/Manual", liveNumberText (timeline.tempo)))
        return fail ("The Live 10 template has no expected tempo structure");

    auto* envelopes = findXmlPath (liveSet, "MasterTrack/AutomationEnvelopes/Envelopes");
    auto* tempoEventsElement = findParameterEnvelopeEvents (
        findXmlPath (liveSet, "MasterTrack/DeviceChain/Mixer/Tempo"), envelopes, "FloatEvent");
    if (tempoEventsElement == nullptr)
        return fail ("Tempo cannot be set at both locations in the Live 10 template");

    // One map for the whole call: ramps that Live would read differently come back as steps.
    const auto map = buildExportTempoCourse (timeline.tempoChanges, timeline.tempo, true);
    addTempoMapReports (map, result);
    // Kept until the document is written; the placeholder below marks their place in the list that
    // was just emptied.
    const auto events = tempoEvents (map, timeline.tempo);
    tempoEventsElement->createNewChildElement (tempoEventsPlace);

    auto* signature = findXmlPath (liveSet, "MasterTrack/DeviceChain/Mixer/TimeSignature");
    auto* signatureTarget = signature != nullptr ? signature->getChildByName ("AutomationTarget") : nullptr;
    // Written out instead of calling findParameterEnvelopeEvents, but it follows the same link
    // from the target's Id to the envelope.
    auto* signatureEvents = signatureTarget != nullptr && signatureTarget->hasAttribute ("Id")
                                ? findAutomationEvents (envelopes, signatureTarget->getStringAttribute ("Id"), "EnumEvent")
                                : nullptr;
    if (signatureEvents == nullptr)
        return fail ("The time signature cannot be set in the Live 10 template");
    setXmlPathValue (signature, "Manual", juce::String (base));
    // A signature that never changes is its Manual value alone, as Live keeps an unautomated parameter;
    // an envelope would read as a changing metre.
    if (! writeSignatureEvents (*signatureEvents, map, base, result))
        removeEnvelopeOf (*envelopes, *signatureEvents);

    // Renumbering has to follow the tracks, so that the targets they bring in are covered, and it
    // has to come before the locators, which take their ids from the counter it stores.
    if (! writeAbletonTracks (*liveSet, timeline, target, abletonGroupTrackTemplate(), result)
        || ! renumberPointeeIds (*liveSet))
        return fail ("The Live 10 template has an incomplete track structure");
    if (! writeAbletonLocators (*liveSet, timeline, result))
        return fail ("The Live 10 template has no locator structure");

    omitUnwrittenCurves (timeline, result.omissions);
    // A failed write sets the error without returning, so the caller still gets the complete
    // report.
    if (! writeSetWithEvents (*root, events, target))
        result.error = translatedReason ("The Ableton Set file could not be written safely");

    result.omissions.insert (result.omissions.end(), timeline.omissions.begin(), timeline.omissions.end());
    result.notices.insert (result.notices.end(), timeline.notices.begin(), timeline.notices.end());
    // Replaces the running count with one taken from the full list, leaving out the entries for
    // plugins. With 2 plugins lost, 1 refused and 3 other omissions there are 5 entries and
    // pluginsOmitted is 3, so 5 - 1 - (3 - 2) = 3. The early returns above do not reach this and
    // keep the running count.
    result.itemsOmitted = (int) result.omissions.size() - (lost > 0 ? 1 : 0) - (result.pluginsOmitted - lost);
    return result;
}

} // namespace sarnik

/*
 * Turns the parsed tree of a Live set into the skeleton document and collects findings on the way.
 * Structural gaps such as a missing main track end the run with a failure, while lesser losses
 * become findings and the run goes on. The tracks are first sorted into recognised and unknown,
 * then read into records and assembled into a tree, to which the main track is added. The tempo is
 * read once, and that one reading feeds the transport first and the arrangement afterwards, which
 * moves the points out of it.
 */
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonLocators.h"
#include "Core/Readers/Ableton/AbletonScenes.h"
#include "Core/Readers/Ableton/AbletonTempo.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
// Splits the creator text at a fixed prefix: "Ableton Live 11.3.4" gives the name "Ableton Live"
// and the version "11.3.4". Any other text stays whole as the name, with an empty version.
XmlNode makeApplication (const std::string& creator)
{
    constexpr std::string_view prefix ("Ableton Live ");
    std::string name = creator;
    std::string version;
    // The size must exceed the prefix, so a creator that ends right after it is kept as a plain
    // name instead of giving an empty version here.
    if (creator.size() > prefix.size() && std::string_view (creator).starts_with (prefix))
    {
        name = "Ableton Live";
        version = creator.substr (prefix.size());
    }
    else if (creator.empty())
    {
        name = "Ableton Live";
    }
    return makeXmlNode ("Application", {{"name", std::move (name)}, {"version", std::move (version)}}, {});
}

// Uses up the markers and the points in `tempo`, so nothing may read those points afterwards. The
// tempo events are only tested for presence and stay in place for the caller. An element with
// events but no points is written with its time unit and no children, which differs from the bare
// element of a failed reading.
XmlNode makeArrangement (std::vector<XmlNode> markers, AbletonTempoReading& tempo)
{
    std::vector<XmlNode> children;
    if (!markers.empty())
        children.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    // An automation that could not be taken over stays as an empty element,
    // which the check leaves out and counts; each for itself.
    if (!tempo.tempoRead)
        children.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    else if (!tempo.tempoPoints.empty() || !tempo.tempoEvents.empty())
        children.push_back (makeXmlNode ("TempoAutomation", {{"timeUnit", "beats"}}, std::move (tempo.tempoPoints)));
    // Decided apart from the tempo, so a tempo that failed does not cost a readable time
    // signature, nor the other way round.
    if (!tempo.timeSignatureRead)
        children.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
    else if (!tempo.timeSignaturePoints.empty())
        children.push_back (makeXmlNode ("TimeSignatureAutomation", {{"timeUnit", "beats"}},
                                         std::move (tempo.timeSignaturePoints)));
    return makeXmlNode ("Arrangement", {}, std::move (children));
}

/** The automation lanes of the tracks' parameters, which the library does not
    keep (the tempo and the time signature go into the tempo map), and the own
    lanes of Live 8 and 9 parameters that envelopes hide. */
void addParameterLaneFindings (const std::vector<const XmlNode*>& tracks, const XmlNode& mainTrack,
                               std::vector<ImportFinding>& findings)
{
    // Gathers the tempo and time signature elements of the main track under either chain name.
    // They are later recognised by address, so they must come from the same tree as the tracks.
    std::vector<const XmlNode*> transport;
    for (const char* name : {"Tempo", "TimeSignature"})
        for (const char* chain : {"DeviceChain", "MasterChain"})
            if (const auto* parameter = xmlChildAtPath (&mainTrack, {chain, "Mixer", name}))
                transport.push_back (parameter);

    std::int64_t lanes = 0;
    std::int64_t hidden = 0;
    std::vector<const XmlNode*> all = tracks;
    // The main track is not among the recognised tracks, so it is added here to have its own
    // parameters counted too.
    all.push_back (&mainTrack);
    for (const auto* track : all)
        for (const auto& automated : abletonAutomatedParameters (*track, *track))
        {
            // Counted before the transport test: a tempo parameter whose own events are hidden
            // raises this count, although it never raises the lane count.
            hidden += automated.ownEventsIgnored ? 1 : 0;
            if (std::find (transport.begin(), transport.end(), automated.parameter) == transport.end())
                ++lanes;
        }
    if (lanes > 0)
        findings.push_back (
            {"automation_nicht_uebernommen", std::to_string (lanes) + " Automationsspur(en) von Parametern", lanes});
    if (hidden > 0)
        findings.push_back (
            {"ableton_eigene_automation_verdeckt",
             std::to_string (hidden) + " Parameter mit Huellkurve und eigenen Ereignissen; die Huellkurve gilt",
             hidden});
}
} // namespace

// The transparent comparator lets the map be searched with a string_view without building a string
// for each lookup.
std::optional<std::string> abletonTrackContentKind (std::string_view elementName)
{
    // Read-only after its thread-safe construction.
    static const std::map<std::string, std::string, std::less<>> kinds{
        {"MidiTrack", "notes"}, {"AudioTrack", "audio"}, {"GroupTrack", "tracks"}, {"ReturnTrack", "tracks"}};
    const auto found = kinds.find (elementName);
    if (found == kinds.end())
        return std::nullopt;
    return found->second;
}

AbletonConversion AbletonLiveSetReader (const XmlNode& root, std::vector<AbletonTempoEvent>* tempoEventsLater)
{
    // Exactly one LiveSet is required; none and two fail alike, which also makes the front() below
    // valid.
    const auto liveSets = xmlChildrenNamed (&root, "LiveSet");
    if (root.name != "Ableton" || liveSets.size() != 1)
        return abletonFailure ("root does not contain a LiveSet");
    const auto& liveSet = *liveSets.front();

    const auto creator = abletonCreatorText (root);
    const auto* minorVersion = findAttribute (root, "MinorVersion");
    if (minorVersion == nullptr || minorVersion->empty())
        return abletonFailure ("root attribute MinorVersion is missing");

    auto conversion = abletonEmptyConversion();
    // Every later step appends through this reference. The failures below return a new value from
    // abletonFailure, so findings gathered up to then are dropped with the local conversion.
    auto& findings = conversion.findings;

    std::vector<const XmlNode*> tracks;
    // A vector rather than a map, so the findings follow the order in which the kinds first
    // appear: two of kind A around one of kind B give A with 2, then B with 1.
    std::vector<std::pair<std::string, std::int64_t>> unknownKinds;
    bool allRecognised = true;
    for (const auto* child : xmlChildrenNamed (xmlFirstChild (&liveSet, "Tracks"), ""))
    {
        if (abletonTrackContentKind (child->name).has_value())
        {
            tracks.push_back (child);
            continue;
        }
        // Set before the name test below, so a PreHearTrack among the tracks clears the flag as
        // well, though it is not counted as an unknown kind.
        allRecognised = false;
        if (child->name == "PreHearTrack")
            continue;
        auto entry = std::find_if (unknownKinds.begin(), unknownKinds.end(),
                                   [child] (const auto& kind) { return kind.first == child->name; });
        if (entry == unknownKinds.end())
            unknownKinds.emplace_back (child->name, 1);
        else
            ++entry->second;
    }
    for (const auto& [name, count] : unknownKinds)
        findings.push_back ({"spurart_unbekannt",
                             name + ": " + std::to_string (count) + " unbekannte Spurart(en) nicht uebernommen",
                             count});

    std::vector<AbletonTrackRecord> records;
    // An empty text means success here and in the other steps that return an error text.
    if (auto error = readAbletonTrackRecords (tracks, allRecognised, records); !error.empty())
        return abletonFailure (std::move (error));
    std::vector<XmlNode> structure;
    if (auto error = assembleAbletonTrackTree (records, structure); !error.empty())
        return abletonFailure (std::move (error));

    const auto* mainTrack = findAbletonMainTrack (liveSet);
    if (mainTrack == nullptr)
        return abletonFailure ("main track is missing");
    // Added after the tree is assembled, so the main track is the last entry at the top level of
    // the structure.
    structure.push_back (makeAbletonTrackNode ("als_main_track", *mainTrack, "tracks", 0, {}));

    std::vector<XmlNode> projectChildren;
    projectChildren.push_back (makeApplication (creator));
    // Reported for every set that gets this far, since both version texts are kept side by side
    // for the reader; it carries no count.
    findings.push_back (
        {"anwendungsversion_zwei_angaben",
         "Creator: " + (creator.empty() ? std::string ("fehlt") : creator) + "; MinorVersion: " + *minorVersion,
         std::nullopt});

    AbletonTempoReading tempo;
    // A caller that passes a vector gets the events instead of finished points, so the choice of
    // reader depends on that pointer alone.
    const bool verdict = tempoEventsLater != nullptr ? readAbletonTempoAutomationForLater (mainTrack, tempo)
                                                     : readAbletonTempoAutomation (mainTrack, tempo);
    // An empty tempo text is passed on as no value, so that it is not mistaken for a tempo that
    // was read.
    const auto tempoText = tempo.tempoText.empty() ? std::nullopt : std::optional<std::string> (tempo.tempoText);
    auto transport = makeAbletonTransport (liveSet, findings, tempoText, tempo.tempoRead, tempo.tempoEnveloped);
    if (!transport.children.empty())
        projectChildren.push_back (XmlNode::move (transport));

    projectChildren.push_back (makeXmlNode ("Structure", {}, std::move (structure)));

    addParameterLaneFindings (tracks, *mainTrack, findings);

    auto markers = readAbletonLocators (liveSet, findings);
    // A false verdict is enough to write the arrangement, even with no markers and no points: a
    // tempo that was not read then still leaves its empty TempoAutomation element.
    if (!markers.empty() || !tempo.tempoPoints.empty() || !tempo.tempoEvents.empty() ||
        !tempo.timeSignaturePoints.empty() || !verdict)
        projectChildren.push_back (makeArrangement (std::move (markers), tempo));
    // Must follow makeArrangement, which looks at whether the events are empty to decide on the
    // TempoAutomation element.
    if (tempoEventsLater != nullptr)
        *tempoEventsLater = std::move (tempo.tempoEvents);

    std::vector<XmlNode> scenes;
    if (auto error = readAbletonScenes (liveSet, scenes); !error.empty())
        return abletonFailure (std::move (error));
    if (!scenes.empty())
        projectChildren.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    addSceneTempoFindings (liveSet, findings);

    // Counts the elements directly below the LiveSet, not those below "Tracks".
    if (const auto preHear = xmlChildrenNamed (&liveSet, "PreHearTrack"); !preHear.empty())
        findings.push_back ({"vorhoerspur_ausgeschlossen",
                             std::to_string (preHear.size()) + " Vorhoerspur(en) nicht als Spur uebernommen",
                             (std::int64_t)preHear.size()});

    conversion.document = makeXmlNode ("Project", {{"version", "0.1"}}, std::move (projectChildren));
    conversion.creator = creator;
    return conversion;
}

} // namespace sarnik

/*
 * Reads a binary Live set into an element tree and reshapes its LiveSet in place into the element
 * names and nesting that the import of newer sets looks up. Tracks and the master track are
 * renamed first, because the later colour step goes by the new names. What the old form holds but
 * the import does not take over is removed or counted as a finding. The result carries either a
 * document with its findings or an error text alone. Many steps hold pointers into child lists, so
 * lookups and insertions must keep their order.
 */
#include "Core/Readers/Ableton/AbletonBinaryConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Ableton/BinarySetReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace sarnik
{

namespace
{
// Returns the first direct child of that name. The pointer goes stale as soon as the node's child
// list grows or shrinks.
XmlNode* child (XmlNode& node, std::string_view name)
{
    for (auto& candidate : node.children)
        if (candidate.name == name)
            return &candidate;

    return nullptr;
}

// A null start or a missing step gives null, so calls can be chained and tested once at the end.
XmlNode* childPath (XmlNode* node, std::initializer_list<std::string_view> names)
{
    for (auto name : names)
    {
        if (node == nullptr)
            return nullptr;
        node = child (*node, name);
    }
    return node;
}

// Older parameters may lack a Manual child and keep their value in a single event instead. That
// value is taken over only if the event is the sole one and its time equals the fixed number
// exactly; otherwise the element stays as it is.
void addManualFromDefaultEvent (XmlNode& element)
{
    if (child (element, "Manual") != nullptr)
        return;

    auto* events = childPath (&element, {"ArrangerAutomation", "Events"});
    if (events == nullptr || events->children.size() != 1)
        return;

    const auto& event = events->children.front();
    const auto* value = findAttribute (event, "Value");
    const auto* time = findAttribute (event, "Time");
    if (value == nullptr || time == nullptr)
        return;

    const auto timeValue = parseNumberText (*time);
    // The value text is copied into the new node before the insertion shifts the children that
    // contain the event. Pointers the caller holds to children of this element are invalid
    // afterwards.
    if (timeValue.has_value() && *timeValue == -63072000.0)
        element.children.insert (element.children.begin(), makeValueNode ("Manual", *value));
}

void flattenFreezeSequencer (XmlNode& deviceChain)
{
    auto* freeze = child (deviceChain, "FreezeSequencer");
    if (freeze == nullptr)
        return;

    auto* sequencer = child (*freeze, "AudioSequencer");
    if (sequencer == nullptr)
        return;

    // The children are moved out first because assigning to the freeze element's list destroys the
    // sequencer that owns them. Other children of the freeze element are dropped, and the path
    // then has no AudioSequencer step.
    auto inner = std::move (sequencer->children);
    freeze->children = std::move (inner);
}

// The kind of track is decided by the one sequencer inside the PlayerDevice, which then takes the
// place of that device as MainSequencer. With none or more than one the kind is unclear, and the
// track keeps its name and shape.
void convertPlayerTrack (XmlNode& track)
{
    auto* deviceChain = child (track, "DeviceChain");
    if (deviceChain == nullptr)
        return;

    auto* player = child (*deviceChain, "PlayerDevice");
    if (player == nullptr)
        return;

    XmlNode* sequencer = nullptr;
    int sequencers = 0;
    for (auto& candidate : player->children)
        if (candidate.name == "AudioSequencer" || candidate.name == "MidiSequencer")
        {
            if (sequencer == nullptr)
                sequencer = &candidate;
            ++sequencers;
        }

    if (sequencers != 1)
        return;

    track.name = sequencer->name == "AudioSequencer" ? "AudioTrack" : "MidiTrack";
    // The sequencer is a child of the player it replaces, so it has to be moved into a local
    // before the player is overwritten.
    auto replacement = XmlNode::move (*sequencer);
    replacement.name = "MainSequencer";
    *player = std::move (replacement);

    flattenFreezeSequencer (*deviceChain);
}

void fixTrackDeviceChain (XmlNode& track)
{
    auto* deviceChain = child (track, "DeviceChain");
    if (deviceChain == nullptr)
        return;

    if (child (*deviceChain, "AudioOutputRouting") == nullptr)
        if (auto* routable = child (*deviceChain, "AudioOutputRoutable"))
            routable->name = "AudioOutputRouting";

    if (child (*deviceChain, "Mixer") != nullptr)
        return;

    // A Mixer is made only from a pan with exactly one FloatEvent that yields a Manual value, or
    // already has one. A pan with real automation, say three events, leaves the track without a
    // Mixer.
    auto* pan = childPath (deviceChain, {"TrackDevice", "Pan"});
    auto* events = childPath (pan, {"ArrangerAutomation", "Events"});
    if (events == nullptr || events->children.size() != 1 || events->children.front().name != "FloatEvent")
        return;

    addManualFromDefaultEvent (*pan);
    if (child (*pan, "Manual") == nullptr)
        return;

    // The copy is taken before the append, which may move the device chain's children and with
    // them the pan. The original pan stays below TrackDevice.
    auto panCopy = *pan;
    deviceChain->children.push_back (makeXmlNode ("Mixer", {}, {}));
    deviceChain->children.back().children.push_back (std::move (panCopy));
}

void convertOldTracks (XmlNode& liveSet)
{
    auto* tracks = child (liveSet, "Tracks");
    if (tracks == nullptr || tracks->children.empty())
        return;

    // Marking tracks with group -1 is done only if the set has no GroupTrack at all; otherwise a
    // missing TrackGroupId is left missing instead of being guessed.
    const bool hasGroups = child (*tracks, "GroupTrack") != nullptr;
    for (auto& track : tracks->children)
    {
        if (track.name == "PlayerTrack")
            convertPlayerTrack (track);
        if (track.name == "SendTrack")
            track.name = "ReturnTrack";

        fixTrackDeviceChain (track);

        if (!hasGroups && child (track, "TrackGroupId") == nullptr)
            track.children.push_back (makeValueNode ("TrackGroupId", "-1"));
    }
}

// The renames lead to DeviceChain, Mixer and Tempo below MasterTrack, the first path the tempo
// lookup tries. They change names only, so the pointers stay usable.
void convertOldMasterTrack (XmlNode& liveSet)
{
    auto* chain = childPath (&liveSet, {"MasterTrack", "MasterChain"});
    if (chain == nullptr)
        return;
    chain->name = "DeviceChain";

    auto* mixer = child (*chain, "MasterDevice");
    if (mixer == nullptr)
        return;
    mixer->name = "Mixer";

    if (auto* tempo = child (*mixer, "Tempo"))
        addManualFromDefaultEvent (*tempo);
    // Looked up again: the tempo step may have inserted a child.
    if (auto* signature = child (*mixer, "TimeSignature"))
        addManualFromDefaultEvent (*signature);
}

bool isUnsigned32Text (const std::string& text)
{
    // Ten digits are the most a 32-bit number needs, and the limit also keeps the sum far from
    // overflowing 64 bits. "4294967295" passes and "4294967296" fails.
    if (text.empty() || text.size() > 10)
        return false;

    std::uint64_t value = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (std::uint64_t) (c - '0');
    }
    return value <= 4294967295ull;
}

// The parser bounds the nesting depth, so plain recursion is safe here.
void mirrorAuPluginInfo (XmlNode& element)
{
    if (element.name == "AuPluginInfo")
    {
        static const std::array<std::string_view, 5> names{"Name", "Manufacturer", "ComponentType", "ComponentSubType",
                                                           "ComponentManufacturer"};
        for (auto name : names)
        {
            const auto* value = findAttribute (element, name);
            if (value == nullptr || value->empty() || child (element, name) != nullptr)
                continue;
            if (name.starts_with ("Component") && !isUnsigned32Text (*value))
                continue;
            element.children.push_back (makeValueNode (std::string (name), *value));
        }
    }

    for (auto& below : element.children)
        mirrorAuPluginInfo (below);
}

// Only colours on these elements enter the count. A PlayerTrack or SendTrack is not listed, so the
// tracks must have been renamed before.
bool countsOldColours (const std::string& name)
{
    static const std::array<std::string_view, 8> names{"MidiTrack",   "AudioTrack", "GroupTrack", "ReturnTrack",
                                                       "MasterTrack", "Scene",      "MidiClip",   "AudioClip"};
    return std::find (names.begin(), names.end(), name) != names.end();
}

std::int64_t removeChildren (XmlNode& element, std::string_view name)
{
    const auto before = element.children.size();
    element.children.erase (std::remove_if (element.children.begin(), element.children.end(),
                                            [name] (const XmlNode& node) { return node.name == name; }),
                            element.children.end());
    return (std::int64_t) (before - element.children.size());
}

// The old form stores the denominator as a power of two: 3 becomes "8" and 4 becomes "16". An
// unreadable value or one outside 0 to 4 has its Denominator removed, so that the exponent cannot
// be taken for the denominator itself.
void convertClipDenominators (XmlNode& clip)
{
    auto* entries = childPath (&clip, {"TimeSignature", "TimeSignatures"});
    if (entries == nullptr)
        return;

    for (auto& entry : entries->children)
    {
        auto& children = entry.children;
        const auto found = std::find_if (children.begin(), children.end(),
                                         [] (const XmlNode& node) { return node.name == "Denominator"; });
        if (found == children.end())
            continue;

        std::optional<double> exponent;
        if (const auto* value = findAttribute (*found, "Value"))
            exponent = parseNumberText (*value);

        static const std::array<const char*, 5> powers{"1", "2", "4", "8", "16"};
        bool converted = false;
        for (int power = 0; power < 5 && exponent.has_value(); ++power)
            if (*exponent == (double)power)
            {
                *found = makeValueNode ("Denominator", powers[(size_t)power]);
                converted = true;
            }

        if (!converted)
            children.erase (found);
    }
}

void dropOldColoursAndVolumes (XmlNode& element, std::int64_t& colours)
{
    // The colour index is removed from every element, counted or not.
    const auto removed = removeChildren (element, "ColorIndex");
    if (countsOldColours (element.name))
        colours += removed;

    if (element.name == "AudioClip")
        removeChildren (element, "SampleVolume");

    if (element.name == "MidiClip" || element.name == "AudioClip")
        convertClipDenominators (element);

    for (auto& below : element.children)
        dropOldColoursAndVolumes (below, colours);
}

// The cue points remain in the tree; only their number is reported.
void reportOldCuePoints (XmlNode& liveSet, std::vector<ImportFinding>& findings)
{
    const auto* cuePoints = childPath (&liveSet, {"CuePointManager", "CuePoints"});
    if (cuePoints == nullptr || cuePoints->children.empty())
        return;

    const auto count = (std::int64_t)cuePoints->children.size();
    findings.push_back (
        {"marker_art_nicht_uebernommen", "Ableton-Binaerformat: CuePoints: " + std::to_string (count), count});
}
} // namespace

XmlNode makeValueNode (std::string name, std::string value)
{
    return makeXmlNode (std::move (name), {{"Value", std::move (value)}}, {});
}

void fixOldLiveSet (XmlNode& liveSet, std::vector<ImportFinding>& findings)
{
    convertOldTracks (liveSet);
    convertOldMasterTrack (liveSet);
    mirrorAuPluginInfo (liveSet);

    std::int64_t colours = 0;
    dropOldColoursAndVolumes (liveSet, colours);
    if (colours > 0)
        findings.push_back ({"ableton_altformat_farben_nicht_uebernommen",
                             "Farbnummern der alten Fassung an Spuren, Szenen und Clips: " + std::to_string (colours),
                             colours});

    reportOldCuePoints (liveSet, findings);
}

// The document is handed over only after the repairs are done, and a tree without a LiveSet is
// returned unrepaired. Only the reader's Broken exception becomes an error text; other exceptions
// reach the caller.
BinarySetResult convertAbletonBinarySet (const void* bytes, std::size_t size)
{
    BinarySetResult result;
    try
    {
        BinarySetReader reader (bytes, size);
        auto root = parseAbletonBinarySet (reader);
        if (auto* liveSet = child (root, "LiveSet"))
            fixOldLiveSet (*liveSet, result.findings);
        result.document = std::move (root);
    }
    catch (const BinarySetReader::Broken& broken)
    {
        result.error = broken.what();
        result.findings.clear();
        result.document.reset();
    }
    return result;
}

} // namespace sarnik

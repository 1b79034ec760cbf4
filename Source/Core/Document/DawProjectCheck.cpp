#include "Core/Document/DawProjectCheck.h"

#include "Core/Document/AutomationCurveCheck.h"
#include "Core/Document/SecondsToBeats.h"

#include <algorithm>
#include <array>
#include <limits>

namespace sarnik
{
namespace
{
std::string label (std::string_view elementName)
{
    std::string text;
    text.reserve (elementName.size() + 2);
    text += '<';
    text += elementName;
    text += '>';
    return text;
}

bool holdsNonWhitespace (std::string_view text)
{
    return text.find_first_not_of (" \t\n\r") != std::string_view::npos;
}

bool contains (const std::vector<std::string_view>& names, std::string_view name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

std::int32_t countChildrenNamed (const XmlNode& element, std::string_view name)
{
    std::int32_t count = 0;

    for (const auto& child : element.children)
        if (std::string_view (child.name) == name)
            ++count;

    return count;
}

/** Byte equality without a library call for the short names attributes have. */
inline bool sameName (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;

    return true;
}

bool isLenientPointElement (std::string_view name)
{
    return name == "Points" || name == "RealPoint" || name == "TimeSignaturePoint";
}

bool isDroppableElement (std::string_view name)
{
    return name == "Clip" || name == "Note" || name == "Marker" || name == "Scene";
}

/** Lanes of a track that does not exist and that hold nothing but empty clips:
    they carry nothing to read, so they go without an error. */
bool isEmptyLanesOfUnknownTrack (const XmlNode& lanes, const DawCheckState& state)
{
    const auto* track = findAttribute (lanes, "track");

    if (track == nullptr || state.trackIds.contains (*track))
        return false;

    return std::all_of (lanes.children.begin(), lanes.children.end(),
                        [] (const XmlNode& clips)
                        {
                            return std::string_view (clips.name) == "Clips" &&
                                   std::all_of (clips.children.begin(), clips.children.end(),
                                                [] (const XmlNode& clip) {
                                                    return std::string_view (clip.name) == "Clip" &&
                                                           clip.children.empty();
                                                });
                        });
}

/** Restores the recursion-bound parts of the state when an element's check ends. */
struct ScopedElementState
{
    ScopedElementState (const XmlNode& element, DawCheckState& s) : state (s)
    {
        const std::string_view name = element.name;
        isNote = name == "Note";
        isClip = name == "Clip";
        wasInsideArrangement = state.insideArrangement;

        if (isNote)
            ++state.noteDepth;
        else if (isClip)
            ++state.clipDepth;
        else if (name == "Arrangement")
            state.insideArrangement = true;

        if (const auto* track = findAttribute (element, "track"))
        {
            ownsTrack = true;
            savedTrack = std::move (state.currentTrack);
            state.currentTrack = *track;
        }
    }

    ~ScopedElementState()
    {
        if (isNote)
            --state.noteDepth;
        else if (isClip)
            --state.clipDepth;

        state.insideArrangement = wasInsideArrangement;

        if (ownsTrack)
            state.currentTrack = std::move (savedTrack);
    }

    ScopedElementState (const ScopedElementState&) = delete;
    ScopedElementState& operator= (const ScopedElementState&) = delete;

    DawCheckState& state;
    bool isNote = false;
    bool isClip = false;
    bool wasInsideArrangement = false;
    bool ownsTrack = false;
    std::string savedTrack;
};

void checkChildren (const XmlNode& element, const DawSchemaRule& rule, DawNode& node, DawCheckState& state,
                    std::int32_t& contentCount)
{
    const std::string_view name = element.name;
    const bool isArrangement = name == "Arrangement";
    const bool isLanes = name == "Lanes";
    const bool isScenes = name == "Scenes";

    node.children.reserve (element.children.size());

    for (const auto& child : element.children)
    {
        const std::string_view childName = child.name;
        const bool isContent = rule.countsContent && isContentElement (childName);

        if (isContent)
            ++contentCount;

        if (isArrangement && childName == "TempoAutomation")
        {
            state.noteTempoAutomation = state.noteTempoAutomation || !isConstantTempoCurve (child, state);

            if (auto curve = checkDawPoints (child, node, state))
                node.children.push_back (std::move (*curve));

            continue;
        }

        if (isArrangement && childName == "TimeSignatureAutomation")
        {
            state.noteTimeSignatureAutomation = true;

            if (auto curve = checkDawPoints (child, node, state))
                node.children.push_back (std::move (*curve));

            continue;
        }

        if (isContent)
        {
            if (childName == "Lanes" && isEmptyLanesOfUnknownTrack (child, state))
                continue;

            if (childName == "Points")
            {
                if (auto curve = checkDawPoints (child, node, state))
                    node.children.push_back (std::move (*curve));

                continue;
            }

            if (childName == "Video" || childName == "Timeline")
            {
                node.leftOut.push_back ("Inhalt " + label (childName));
                continue;
            }

            if (childName == "ClipSlot" && isLanes)
            {
                node.leftOut.push_back ("<ClipSlot> in <Lanes>");
                continue;
            }
        }

        if (isScenes && childName == "Scene" && !hasOneContent (child))
        {
            const auto* id = findAttribute (child, "id");
            node.leftOut.push_back ("Szene nicht nach Schema, id=" + (id != nullptr ? *id : std::string()));
            continue;
        }

        if (isContent || contains (rule.allowedChildren, childName))
        {
            if (auto checked = checkDawElement (child, state))
                node.children.push_back (std::move (*checked));

            continue;
        }

        if (name == "Transport")
            node.leftOut.push_back ("Inhalt " + label (childName));
    }
}

void checkChildCounts (const XmlNode& element, const DawSchemaRule& rule, std::int32_t contentCount,
                       DawCheckState& state)
{
    const std::string_view name = element.name;

    for (const auto x : rule.exactlyOnce)
    {
        const auto n = countChildrenNamed (element, x);

        if (n != 1)
            state.errors.push_back (label (name) + ": found " + label (x) + " " + std::to_string (n) +
                                    " times; expected exactly once");
    }

    for (const auto x : rule.atMostOnce)
    {
        const auto n = countChildrenNamed (element, x);

        if (n > 1)
            state.errors.push_back (label (name) + ": found " + label (x) + " " + std::to_string (n) +
                                    " times; allowed at most once");
    }

    for (const auto x : rule.atLeastOnce)
        if (countChildrenNamed (element, x) == 0)
            state.errors.push_back (label (name) + ": missing " + label (x) + "; expected at least one");

    if (rule.countsContent && (contentCount < rule.minContent || contentCount > rule.maxContent))
        state.errors.push_back (label (name) + ": found " + std::to_string (contentCount) + " contents; allowed " +
                                std::to_string (rule.minContent) + " through " + std::to_string (rule.maxContent));
}
} // namespace

std::optional<DawNode> checkDawElement (const XmlNode& element, DawCheckState& state)
{
    const auto errorsBefore = state.errors.size();
    const std::string_view name = element.name;
    const auto* rule = findSchemaRule (name);

    if (rule == nullptr)
    {
        state.errors.push_back (label (name) + ": no reader rule");
        return std::nullopt;
    }

    DawNode node;
    node.name = element.name;

    if (holdsNonWhitespace (element.text))
        state.errors.push_back (label (name) + ": text is not allowed by the schema");

    checkDawAttributes (element, *rule, node, state);

    if (name == "Volume" || name == "Pan")
        if (const auto* id = findAttribute (element, "id"); id != nullptr && state.automatedParameters.contains (*id))
            node.automationLeftOut.push_back ("Automation " + element.name);

    if (name == "Tempo")
        if (const auto* value = findAttribute (element, "value"))
            state.transportTempo = *value;

    std::int32_t contentCount = 0;

    {
        const ScopedElementState scope (element, state);
        checkChildren (element, *rule, node, state, contentCount);
    }

    checkChildCounts (element, *rule, contentCount, state);

    if (name == "Clip" && findAttribute (element, "reference") != nullptr)
        node.leftOut.push_back ("Clip verweist auf anderen Inhalt (reference)");

    if (name == "Track" || name == "Tempo" || name == "TimeSignature")
    {
        auto& ids = name == "Track" ? state.trackIds : (name == "Tempo" ? state.tempoIds : state.timeSignatureIds);

        for (const auto& attribute : node.attributes)
            if (std::string_view (attribute.first) == "id")
                ids.insert (attribute.second);
    }

    // A broken clip, note, marker or scene is left out, not fatal. A duplicate id on a
    // scene is treated the same way: the import goes on without that scene.
    if (isDroppableElement (name) && state.errors.size() > errorsBefore)
    {
        state.errors.resize (errorsBefore);
        ++state.partsLeftOut;
        return std::nullopt;
    }

    return std::optional<DawNode> (std::move (node));
}

void checkDawAttributes (const XmlNode& element, const DawSchemaRule& rule, DawNode& node, DawCheckState& state)
{
    const std::string_view name = element.name;
    const bool lenient = isLenientPointElement (name);
    const bool recordsIds = name != "Channel";
    const auto ruleSize = rule.attributes.size();

    // One pass over the document's attributes finds the first of each listed name; documents
    // mostly list them in rule order, so the next rule slot is tried first.
    std::array<const std::string*, maxRuleAttributes> values{};
    std::size_t present = 0;
    std::size_t next = 0;

    for (const auto& attribute : element.attributes)
    {
        const std::string_view attributeName = attribute.first;
        std::size_t slot = ruleSize;

        if (next < ruleSize && sameName (rule.attributes[next].name, attributeName))
            slot = next;
        else
            for (std::size_t j = 0; j < ruleSize; ++j)
                if (sameName (rule.attributes[j].name, attributeName))
                {
                    slot = j;
                    break;
                }

        if (slot < ruleSize && values[slot] == nullptr)
        {
            values[slot] = &attribute.second;
            ++present;
        }

        next = slot + 1;
    }

    node.attributes.reserve (present);

    for (std::size_t j = 0; j < ruleSize; ++j)
    {
        const auto& attributeRule = rule.attributes[j];
        const auto* value = values[j];

        if (value == nullptr)
        {
            if (attributeRule.required && !lenient)
                state.errors.push_back (label (name) + ": required attribute " + std::string (attributeRule.name) +
                                        " is missing");
            continue;
        }

        const auto detail = checkAttributeValue (attributeRule.type, *value);

        if (detail.empty())
        {
            node.attributes.emplace_back (std::string (attributeRule.name), *value);

            if (recordsIds && attributeRule.name == "id")
            {
                const auto [first, isNew] = state.firstUseOfId.try_emplace (*value, element.name);

                if (!isNew)
                    state.errors.push_back (label (name) + ": duplicate id=\"" + *value + "\", first used in " +
                                            label (first->second));
            }

            if (attributeRule.type == DawValueType::TrackRef)
                state.trackReferences.emplace_back (*value, label (name));
        }
        else if (lenient)
        {
            node.attributes.emplace_back (std::string (attributeRule.name), *value);
        }
        else
        {
            state.errors.push_back (label (name) + ": " + std::string (attributeRule.name) + "=\"" + *value + "\" " +
                                    detail);
        }
    }
}

std::optional<DawNode> checkDawMetadata (const XmlNode& metadataRoot, std::vector<std::string>& errors)
{
    if (std::string_view (metadataRoot.name) != "MetaData")
    {
        errors.push_back ("metadata.xml: root is " + label (metadataRoot.name) + "; expected <MetaData>");
        return std::nullopt;
    }

    DawNode metadata;
    metadata.name = "MetaData";
    std::array<bool, metadataElementNames.size()> seen{};

    for (const auto& child : metadataRoot.children)
    {
        const auto known = std::find (metadataElementNames.begin(), metadataElementNames.end(), child.name);

        if (known == metadataElementNames.end())
            continue;

        auto& wasSeen = seen[static_cast<std::size_t> (known - metadataElementNames.begin())];

        if (wasSeen)
            errors.push_back ("metadata.xml: " + label (child.name) + " appears more than once");

        wasSeen = true;

        if (!child.children.empty())
            errors.push_back ("metadata.xml: " + label (child.name) + " has child elements; expected text only");

        DawNode entry;
        entry.name = child.name;
        entry.text = child.text;
        metadata.children.push_back (std::move (entry));
    }

    return std::optional<DawNode> (std::move (metadata));
}

DawDocumentCheck validateDawProject (const XmlNode& projectRoot, const XmlNode* metadataRoot)
{
    DawDocumentCheck result;
    DawCheckState state;

    if (std::string_view (projectRoot.name) != "Project")
    {
        state.errors.push_back ("root is " + label (projectRoot.name) + "; expected <Project>");
    }
    else
    {
        collectAutomationTargets (projectRoot, state);
        result.project = checkDawElement (projectRoot, state);
    }

    for (const auto& [value, elementLabel] : state.trackReferences)
        if (!state.trackIds.contains (value))
            state.errors.push_back (elementLabel + ": track=\"" + value + "\" does not refer to a track");

    if (metadataRoot != nullptr)
        result.metadata = checkDawMetadata (*metadataRoot, state.errors);

    if (result.project.has_value())
    {
        if (state.noteTempoAutomation)
            result.project->leftOut.push_back ("Tempo-Automation");

        if (state.noteTimeSignatureAutomation)
            result.project->leftOut.push_back ("Taktart-Automation");

        if (state.partsLeftOut > 0)
            result.project->automationLeftOut.push_back ("DAWproject-Teil: " + std::to_string (state.partsLeftOut));
    }

    result.complete = !state.tempoCurveDropped;
    result.partsLeftOut = state.partsLeftOut;

    // The trees are dropped when there are errors, so converting them would be wasted work.
    if (result.project.has_value() && !state.noteTempoAutomation && state.errors.empty())
        convertSecondsToBeats (*result.project, state.transportTempo);

    const auto total = state.errors.size();
    result.errorCount = static_cast<std::int32_t> (
        std::min<std::size_t> (total, static_cast<std::size_t> (std::numeric_limits<std::int32_t>::max())));

    if (total > static_cast<std::size_t> (maxListedDawErrors))
    {
        const auto leftOutOfList = total - static_cast<std::size_t> (maxListedDawErrors);
        state.errors.resize (static_cast<std::size_t> (maxListedDawErrors));
        state.errors.push_back ("and " + std::to_string (leftOutOfList) + " more");
    }

    result.errors = std::move (state.errors);

    if (!result.errors.empty())
    {
        result.project.reset();
        result.metadata.reset();
    }

    return result;
}

} // namespace sarnik

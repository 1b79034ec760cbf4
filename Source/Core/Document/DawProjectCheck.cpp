#include "Core/Document/DawProjectCheck.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Document/AutomationCurveCheck.h"
#include "Core/Document/SecondsToBeats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>
#include <utility>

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

std::int32_t countChildrenNamed (const XmlNode& element, std::string_view name)
{
    std::int32_t count = 0;

    for (const auto& child : element.children)
        if (std::string_view (child.name) == name)
            ++count;

    return count;
}

/** Byte equality of the short names attributes have, without a library call:
    a name of 2 to 16 bytes is compared as two overlapping words. */
inline bool sameName (std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();

    if (size != b.size())
        return false;

    const auto word = [] (const char* p, auto width)
    {
        decltype (width) value;
        std::memcpy (&value, p, sizeof value);
        return value;
    };

    if (size >= 8 && size <= 16)
        return word (a.data(), std::uint64_t()) == word (b.data(), std::uint64_t()) &&
               word (a.data() + size - 8, std::uint64_t()) == word (b.data() + size - 8, std::uint64_t());

    if (size >= 4 && size < 8)
        return word (a.data(), std::uint32_t()) == word (b.data(), std::uint32_t()) &&
               word (a.data() + size - 4, std::uint32_t()) == word (b.data() + size - 4, std::uint32_t());

    if (size >= 2 && size < 4)
        return word (a.data(), std::uint16_t()) == word (b.data(), std::uint16_t()) &&
               word (a.data() + size - 2, std::uint16_t()) == word (b.data() + size - 2, std::uint16_t());

    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;

    return true;
}

bool contains (const std::vector<std::string_view>& names, std::string_view name)
{
    for (const auto listed : names)
        if (sameName (listed, name))
            return true;

    return false;
}

/** The rules the checker treats specially, found once. Every element name has exactly
    one rule, so comparing rule pointers stands in for comparing element names. */
struct SpecialRules
{
    const DawSchemaRule* note = findSchemaRule ("Note");
    const DawSchemaRule* notes = findSchemaRule ("Notes");
    const DawSchemaRule* clip = findSchemaRule ("Clip");
    const DawSchemaRule* clips = findSchemaRule ("Clips");
    const DawSchemaRule* marker = findSchemaRule ("Marker");
    const DawSchemaRule* scene = findSchemaRule ("Scene");
    const DawSchemaRule* clipSlot = findSchemaRule ("ClipSlot");
    const DawSchemaRule* target = findSchemaRule ("Target");
    const DawSchemaRule* scenes = findSchemaRule ("Scenes");
    const DawSchemaRule* arrangement = findSchemaRule ("Arrangement");
    const DawSchemaRule* lanes = findSchemaRule ("Lanes");
    const DawSchemaRule* transport = findSchemaRule ("Transport");
    const DawSchemaRule* volume = findSchemaRule ("Volume");
    const DawSchemaRule* pan = findSchemaRule ("Pan");
    const DawSchemaRule* tempo = findSchemaRule ("Tempo");
    const DawSchemaRule* timeSignature = findSchemaRule ("TimeSignature");
    const DawSchemaRule* track = findSchemaRule ("Track");
    const DawSchemaRule* points = findSchemaRule ("Points");
    const DawSchemaRule* realPoint = findSchemaRule ("RealPoint");
    const DawSchemaRule* timeSignaturePoint = findSchemaRule ("TimeSignaturePoint");

    bool isLenient (const DawSchemaRule* r) const { return r == points || r == realPoint || r == timeSignaturePoint; }
    bool isDroppable (const DawSchemaRule* r) const { return r == clip || r == note || r == marker || r == scene; }
};

const SpecialRules& specialRules()
{
    static const SpecialRules rules;
    return rules;
}

bool isDigitText (std::string_view text)
{
    return !text.empty() && std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

/** True for the common forms that checkAttributeValue certainly accepts, so that the
    bulk of a document (note times, keys, flags) is judged without building a detail
    text. False says nothing: such values get the full check. */
bool isCertainlyValid (DawValueType type, std::string_view value)
{
    switch (type)
    {
    case DawValueType::Text:
        return true;

    case DawValueType::Number:
    {
        // A plain decimal this short can neither overflow nor underflow.
        if (value.size() > 64)
            return false;

        std::size_t i = !value.empty() && value.front() == '-' ? 1 : 0;
        const std::size_t integerStart = i;

        while (i < value.size() && value[i] >= '0' && value[i] <= '9')
            ++i;

        if (i == integerStart)
            return false;

        if (i == value.size())
            return true;

        if (value[i] != '.')
            return false;

        const std::size_t fractionStart = ++i;

        while (i < value.size() && value[i] >= '0' && value[i] <= '9')
            ++i;

        return i > fractionStart && i == value.size();
    }

    case DawValueType::Integer:
        // Up to nine digits always lie within xs:int.
        if (!value.empty() && (value.front() == '-' || value.front() == '+'))
            value.remove_prefix (1);

        return value.size() <= 9 && isDigitText (value);

    case DawValueType::Boolean:
        return value == "true" || value == "false" || value == "1" || value == "0";

    case DawValueType::TimeUnit:
        return value == "beats" || value == "seconds";

    default:
        return false;
    }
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

/** The timeUnit of an arrangement's first Lanes, which its tempo curves follow when they name none. */
std::string lanesTimeUnit (const XmlNode& arrangement)
{
    for (const auto& child : arrangement.children)
        if (std::string_view (child.name) == "Lanes")
        {
            const auto* unit = findAttribute (child, "timeUnit");
            return unit != nullptr ? *unit : std::string();
        }

    return {};
}

/** Restores the recursion-bound parts of the state when an element's check ends. */
struct ScopedElementState
{
    ScopedElementState (const XmlNode& element, const DawSchemaRule& rule, DawCheckState& s) : state (s)
    {
        const auto& special = specialRules();
        isNote = &rule == special.note;
        isClip = &rule == special.clip;
        wasInsideArrangement = state.insideArrangement;
        wasInsideScene = state.insideScene;
        if (&rule == special.scene)
            state.insideScene = true;

        if (isNote)
            ++state.noteDepth;
        else if (isClip)
            ++state.clipDepth;
        else if (&rule == special.arrangement)
        {
            state.insideArrangement = true;
            state.arrangementTimeUnit = lanesTimeUnit (element);
        }

        if (&rule == special.lanes)
            if (const auto* unit = findAttribute (element, "timeUnit"))
            {
                ownsLanesUnit = true;
                savedLanesUnit = std::move (state.lanesTimeUnit);
                state.lanesTimeUnit = *unit;
            }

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
        state.insideScene = wasInsideScene;

        if (ownsTrack)
            state.currentTrack = std::move (savedTrack);

        if (ownsLanesUnit)
            state.lanesTimeUnit = std::move (savedLanesUnit);
    }

    ScopedElementState (const ScopedElementState&) = delete;
    ScopedElementState& operator= (const ScopedElementState&) = delete;

    DawCheckState& state;
    bool isNote = false;
    bool isClip = false;
    bool wasInsideArrangement = false;
    bool wasInsideScene = false;
    bool ownsTrack = false;
    std::string savedTrack;
    bool ownsLanesUnit = false;
    std::string savedLanesUnit;
};

bool checkElementInto (XmlNode& element, DawCheckState& state, DawNode& node);

/** A Note whose check reads nothing of the state that a fresh state would not give, and
    leaves nothing in it but errors it takes back (a broken note is dropped) and the count of
    parts left out: one without children, or with Points children that hold only childless
    Target and RealPoint elements, no track and no parameter. Such a curve inside a note is an
    expression curve, judged by the note alone. */
bool isSelfContainedNote (const XmlNode& element)
{
    if (std::string_view (element.name) != "Note")
        return false;

    for (const auto& curve : element.children)
    {
        if (std::string_view (curve.name) != "Points" || findAttribute (curve, "track") != nullptr)
            return false;

        for (const auto& point : curve.children)
        {
            const std::string_view pointName = point.name;

            if (!point.children.empty())
                return false;

            if (pointName == "Target" ? findAttribute (point, "parameter") != nullptr : pointName != "RealPoint")
                return false;
        }
    }

    return true;
}

/** The elements a clip checked before the walk may hold: those the rules let lie inside a
    clip, but for ClipSlot, which its Lanes keep only inside a scene (and the walk knows
    whether a scene encloses the clip). Their checks read nothing of the walk's state that a
    fresh state would not give, so long as none has a track attribute and no Target names a
    parameter: the track, tempo and metre a curve refers to are the walk's. */
bool isSelfContainedClipPart (const DawSchemaRule* rule)
{
    return rule != nullptr && rule->mayLieInsideClip && rule != specialRules().clipSlot;
}

/** Appends the element's id when its rule records ids: the ids of the whole document, taken
    together, tell which appear more than once. */
void noteOwnId (const XmlNode& element, const DawSchemaRule* rule, std::vector<std::string_view>& ids)
{
    if (rule != nullptr && rule->recordsId)
        if (const auto* id = findAttribute (element, "id"))
            ids.push_back (*id);
}

void noteOwnId (const XmlNode& element, std::vector<std::string_view>& ids)
{
    noteOwnId (element, findSchemaRule (element.name), ids);
}

/** True when the clip's subtree holds only self-contained clip parts; their ids are appended
    (also when it is not, and then the caller takes them back). */
bool gatherClipShape (const XmlNode& element, std::vector<std::string_view>& ids, std::size_t& elements)
{
    ++elements;
    const auto* rule = findSchemaRule (element.name);

    if (!isSelfContainedClipPart (rule) || findAttribute (element, "track") != nullptr)
        return false;

    if (rule == specialRules().target && findAttribute (element, "parameter") != nullptr)
        return false;

    noteOwnId (element, rule, ids);

    for (const auto& child : element.children)
        if (!gatherClipShape (child, ids, elements))
            return false;

    return true;
}

/** The children of a Notes or Clips element whose self-contained children were checked ahead:
    what the loop of checkChildren builds for such an element, which keeps the children of
    the one allowed name that pass and drops every other child silently. The other children
    of that name are checked here, in place. */
void takePrecheckedChildren (XmlNode& element, std::string_view childName,
                             DawPrecheckedChildren& prechecked, DawNode& node, DawCheckState& state)
{
    auto& nodes = prechecked.nodes;
    std::size_t kept = 0;
    state.partsLeftOut += prechecked.partsLeftOut;

    for (std::size_t i = 0; i < element.children.size(); ++i)
    {
        auto& child = element.children[i];
        bool keep = false;

        switch (prechecked.outcomes[i])
        {
        case DawPrecheckedChildren::passed:
            keep = true;
            break;

        case DawPrecheckedChildren::dropped:
            break;

        case DawPrecheckedChildren::leftToWalk:
            keep = std::string_view (child.name) == childName && checkElementInto (child, state, nodes[i]);
            break;
        }

        if (!keep)
            continue;

        if (kept != i)
            nodes[kept] = std::move (nodes[i]);

        ++kept;
    }

    nodes.resize (kept);
    node.children = std::move (nodes);
}

/** A childless point of a curve: the point rules record no id, refer to no track and are never
    dropped, so its check reads nothing of the walk's state and leaves in it only the errors it
    finds. */
bool isLonePoint (const XmlNode& child)
{
    if (!child.children.empty())
        return false;

    const auto* rule = findSchemaRule (child.name);
    return rule != nullptr && (rule == specialRules().realPoint || rule == specialRules().timeSignaturePoint);
}

/** The errors that the lone points of one share found, each point's in order. */
struct ShareErrors
{
    std::size_t firstPlace = 0;
    std::vector<std::string> errors;
    /** The place of each point with errors and the end of its errors in the list. */
    std::vector<std::pair<std::size_t, std::size_t>> ends;
};

/** What checkChildren does for an element whose rule counts no content and treats no child
    apart, when it holds many children (a long curve): each allowed child is checked into its
    place, the lone points side by side, each share with a state of its own, and their errors
    are taken over in document order while the other children are checked here, in order. */
void checkLongChildList (XmlNode& element, const DawSchemaRule& rule, DawNode& node, DawCheckState& state)
{
    auto& children = element.children;
    constexpr std::uint8_t notKept = 0, walked = 1, ahead = 2;
    std::vector<std::uint8_t> kinds (children.size(), notKept);
    WorkerPool::forEachShare (children.size(), ShareSize::curvePoints,
                              [&] (std::size_t first, std::size_t end)
                              {
                                  for (auto i = first; i < end; ++i)
                                      if (contains (rule.allowedChildren, children[i].name))
                                          kinds[i] = isLonePoint (children[i]) ? ahead : walked;
                              });
    std::vector<std::size_t> childOf;
    childOf.reserve (children.size());

    for (std::size_t i = 0; i < children.size(); ++i)
        if (kinds[i] != notKept)
            childOf.push_back (i);

    auto& nodes = node.children;
    nodes.resize (childOf.size());
    std::vector<std::uint8_t> passed (childOf.size(), 1);
    std::mutex sharesLock;
    std::vector<ShareErrors> shareErrors;

    WorkerPool::forEachShare (childOf.size(), ShareSize::curvePoints,
                              [&] (std::size_t first, std::size_t end)
                              {
                                  DawCheckState own;
                                  ShareErrors found;
                                  found.firstPlace = first;

                                  for (auto place = first; place < end; ++place)
                                  {
                                      const auto child = childOf[place];

                                      if (kinds[child] != ahead)
                                          continue;

                                      const auto before = own.errors.size();
                                      passed[place] = checkElementInto (children[child], own, nodes[place]) ? 1 : 0;

                                      if (own.errors.size() > before)
                                          found.ends.emplace_back (place, own.errors.size());
                                  }

                                  if (found.ends.empty())
                                      return;

                                  found.errors = std::move (own.errors);
                                  const std::lock_guard<std::mutex> hold (sharesLock);
                                  shareErrors.push_back (std::move (found));
                              });

    std::sort (shareErrors.begin(), shareErrors.end(),
               [] (const ShareErrors& a, const ShareErrors& b) { return a.firstPlace < b.firstPlace; });
    auto share = shareErrors.begin();
    std::size_t end = 0;
    std::size_t taken = 0;
    std::size_t kept = 0;

    for (std::size_t place = 0; place < childOf.size(); ++place)
    {
        const auto child = childOf[place];

        if (kinds[child] == ahead)
        {
            if (share != shareErrors.end() && end < share->ends.size() && share->ends[end].first == place)
            {
                const auto upTo = share->ends[end].second;
                const auto from = share->errors.begin();
                state.errors.insert (state.errors.end(), std::make_move_iterator (from + (std::ptrdiff_t) taken),
                                     std::make_move_iterator (from + (std::ptrdiff_t) upTo));
                taken = upTo;

                if (++end == share->ends.size())
                {
                    ++share;
                    end = 0;
                    taken = 0;
                }
            }
        }
        else
        {
            passed[place] = checkElementInto (children[child], state, nodes[place]) ? 1 : 0;
        }

        if (passed[place] == 0)
            continue;

        if (kept != place)
            nodes[kept] = std::move (nodes[place]);

        ++kept;
    }

    nodes.resize (kept);
}

void checkChildren (XmlNode& element, const DawSchemaRule& rule, DawNode& node, DawCheckState& state,
                    std::int32_t& contentCount)
{
    const auto& special = specialRules();
    const bool isArrangement = &rule == special.arrangement;
    const bool isLanes = &rule == special.lanes;
    const bool isScenes = &rule == special.scenes;

    if ((&rule == special.notes || &rule == special.clips) && !state.precheckedChildren.empty())
    {
        if (const auto found = state.precheckedChildren.find (&element); found != state.precheckedChildren.end())
        {
            takePrecheckedChildren (element, &rule == special.notes ? "Note" : "Clip", found->second, node,
                                              state);
            state.precheckedChildren.erase (found);
            return;
        }
    }

    // The other rules' children are treated apart below; notes and clips are checked ahead.
    if (!rule.countsContent && !isArrangement && !isScenes && &rule != special.transport && &rule != special.notes &&
        &rule != special.clips && WorkerPool::shares (element.children.size(), ShareSize::curvePoints) >= 2)
    {
        checkLongChildList (element, rule, node, state);
        return;
    }

    node.children.reserve (element.children.size());

    for (auto& child : element.children)
    {
        const std::string_view childName = child.name;
        const bool isContent = rule.countsContent && isContentElement (childName);

        if (isContent)
            ++contentCount;

        if (isArrangement && childName == "TempoAutomation")
        {
            state.noteTempoAutomation =
                state.noteTempoAutomation || (!curveHoldsOnlyTargets (child) && !isConstantTempoCurve (child, state));

            if (auto curve = checkDawPoints (child, node, state))
                node.children.push_back (std::move (*curve));

            continue;
        }

        if (isArrangement && childName == "TimeSignatureAutomation")
        {
            state.noteTimeSignatureAutomation = state.noteTimeSignatureAutomation || !curveHoldsOnlyTargets (child);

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

            // Content the rules name without a rule of its own (Video, Timeline) is not read.
            if (findSchemaRule (childName) == nullptr)
            {
                node.leftOut.push_back ("Inhalt " + label (childName));
                continue;
            }

            // A scene's Lanes hold its clip slots (one per track), as the lane walk reads them.
            if (childName == "ClipSlot" && isLanes && ! state.insideScene)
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
            // Checked in place: the list was reserved for every child, so the slot stays put.
            if (! checkElementInto (child, state, node.children.emplace_back()))
                node.children.pop_back();

            continue;
        }

        if (&rule == special.transport)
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

namespace
{
/** Which attributes of the element the checked node keeps, in the rule's order:
    the position in the element's list plus one, 0 for none. */
struct KeptAttributes
{
    // Only the first `count` entries are ever read, so the rest stays uninitialised.
    std::array<std::size_t, maxRuleAttributes> positions;
    std::size_t count = 0;
};

/** The attribute check without writing the node: errors, ids and track references
    are recorded, and which of the element's attributes the node keeps. */
void judgeAttributes (const XmlNode& element, const DawSchemaRule& rule, bool lenient, DawCheckState& state,
                      KeptAttributes& kept)
{
    const std::string_view name = element.name;
    const auto ruleSize = rule.attributes.size();

    // One pass over the document's attributes finds the first of each listed name; documents
    // mostly list them in rule order, so the next rule slot is tried first.
    std::array<std::size_t, maxRuleAttributes> found{};
    std::size_t next = 0;

    for (std::size_t position = 0; position < element.attributes.size(); ++position)
    {
        const std::string_view attributeName = element.attributes[position].first;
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

        if (slot < ruleSize && found[slot] == 0)
            found[slot] = position + 1;

        next = slot + 1;
    }

    for (std::size_t j = 0; j < ruleSize; ++j)
    {
        const auto& attributeRule = rule.attributes[j];

        if (found[j] == 0)
        {
            if (attributeRule.required && !lenient)
                state.errors.push_back (label (name) + ": required attribute " + std::string (attributeRule.name) +
                                        " is missing");
            continue;
        }

        const auto& value = element.attributes[found[j] - 1].second;
        std::string detail;

        if (!isCertainlyValid (attributeRule.type, value))
            detail = checkAttributeValue (attributeRule.type, value);

        if (detail.empty())
        {
            kept.positions[kept.count++] = found[j];

            if (rule.recordsId && attributeRule.name == "id")
            {
                const auto [first, isNew] = state.firstUseOfId.try_emplace (value, element.name);

                if (!isNew)
                    state.errors.push_back (label (name) + ": duplicate id=\"" + value + "\", first used in " +
                                            label (first->second));
            }

            if (attributeRule.type == DawValueType::TrackRef)
                state.trackReferences.emplace_back (value, label (name));
        }
        else if (lenient)
        {
            kept.positions[kept.count++] = found[j];
        }
        else
        {
            state.errors.push_back (label (name) + ": " + std::string (attributeRule.name) + "=\"" + value + "\" " +
                                    detail);
        }
    }
}

/** The kept attributes moved into the node; when the node keeps the element's whole
    list in its order (the usual case), the list itself changes hands. */
void moveKeptAttributes (XmlNode& element, const KeptAttributes& kept, DawNode& node)
{
    bool wholeList = kept.count == element.attributes.size();

    for (std::size_t i = 0; wholeList && i < kept.count; ++i)
        wholeList = kept.positions[i] == i + 1;

    if (wholeList)
    {
        node.attributes = std::move (element.attributes);
        return;
    }

    // Otherwise the list is put into the rule's order in place and cut after the kept ones,
    // so that it still changes hands without a new allocation.
    constexpr std::size_t inPlaceLimit = 32;
    auto& attributes = element.attributes;

    if (attributes.size() <= inPlaceLimit)
    {
        // Which original entry sits at each place, and where each original entry sits now.
        std::array<std::uint8_t, inPlaceLimit> originalAt;
        std::array<std::uint8_t, inPlaceLimit> placeOf;

        for (std::size_t i = 0; i < attributes.size(); ++i)
            originalAt[i] = placeOf[i] = static_cast<std::uint8_t> (i);

        for (std::size_t i = 0; i < kept.count; ++i)
        {
            const auto wanted = static_cast<std::uint8_t> (kept.positions[i] - 1);
            const auto from = placeOf[wanted];

            if (from == i)
                continue;

            std::swap (attributes[i], attributes[from]);
            const auto displaced = originalAt[i];
            originalAt[i] = wanted;
            originalAt[from] = displaced;
            placeOf[wanted] = static_cast<std::uint8_t> (i);
            placeOf[displaced] = from;
        }

        attributes.erase (attributes.begin() + static_cast<std::ptrdiff_t> (kept.count), attributes.end());
        node.attributes = std::move (attributes);
        return;
    }

    node.attributes.reserve (kept.count);

    for (std::size_t i = 0; i < kept.count; ++i)
        node.attributes.push_back (std::move (element.attributes[kept.positions[i] - 1]));
}

/** checkDawElement into a node the caller provides (empty on entry): false where
    checkDawElement gives none, and the node is then to be discarded. The element's
    attributes are moved into the node once nothing reads them any more. */
bool checkElementInto (XmlNode& element, DawCheckState& state, DawNode& node)
{
    const auto errorsBefore = state.errors.size();
    const std::string_view name = element.name;
    const auto* rule = findSchemaRule (name);

    if (rule == nullptr)
    {
        state.errors.push_back (label (name) + ": no reader rule");
        return false;
    }

    node.name = element.name;

    if (holdsNonWhitespace (element.text))
        state.errors.push_back (label (name) + ": text is not allowed by the schema");

    const auto& special = specialRules();
    KeptAttributes kept;
    judgeAttributes (element, *rule, special.isLenient (rule), state, kept);

    if (rule == special.volume || rule == special.pan)
        if (const auto* id = findAttribute (element, "id"); id != nullptr && state.automatedParameters.contains (*id))
            node.automationLeftOut.push_back ("Automation " + element.name);

    if (rule == special.tempo)
        if (const auto* value = findAttribute (element, "value"))
            state.transportTempo = *value;

    std::int32_t contentCount = 0;

    {
        const ScopedElementState scope (element, *rule, state);
        checkChildren (element, *rule, node, state, contentCount);
    }

    checkChildCounts (element, *rule, contentCount, state);

    if (rule == special.clip && findAttribute (element, "reference") != nullptr)
        node.leftOut.push_back ("Clip verweist auf anderen Inhalt (reference)");

    // The element's own attributes are not read after this point.
    moveKeptAttributes (element, kept, node);

    if (rule == special.track || rule == special.tempo || rule == special.timeSignature)
    {
        auto& ids = rule == special.track ? state.trackIds
                                          : (rule == special.tempo ? state.tempoIds : state.timeSignatureIds);

        for (const auto& attribute : node.attributes)
            if (std::string_view (attribute.first) == "id")
                ids.insert (attribute.second);
    }

    // A broken clip, note, marker or scene is left out, not fatal. A duplicate id on a
    // scene is treated the same way: the import goes on without that scene.
    if (special.isDroppable (rule) && state.errors.size() > errorsBefore)
    {
        state.errors.resize (errorsBefore);
        ++state.partsLeftOut;
        return false;
    }

    return true;
}
} // namespace

std::optional<DawNode> checkDawElement (XmlNode&& element, DawCheckState& state)
{
    std::optional<DawNode> node (std::in_place);

    if (!checkElementInto (element, state, *node))
        node.reset();

    return node;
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

namespace
{
/** The self-contained clips of one Clips element. */
struct ClipList
{
    XmlNode* element = nullptr;

    struct Candidate
    {
        std::size_t child = 0;
        /** The clip's ids: this range of the share's ids. */
        std::size_t firstId = 0;
        std::size_t endId = 0;
    };

    std::vector<Candidate> candidates;
    /** The candidates whose ids appear nowhere else in the document, by child index. */
    std::vector<std::size_t> accepted;
    /** Their result, when any was accepted; sized by the calling thread. */
    DawPrecheckedChildren* result = nullptr;
};

/** What the children of an element lie inside, for the clips checked ahead: a note or a clip. */
bool childrenLieInsideNoteOrClip (bool insideNoteOrClip, std::string_view name)
{
    return insideNoteOrClip || name == "Note" || name == "Clip";
}

/** One subtree of the work done before the walk, with what it found. */
struct AheadShare
{
    XmlNode* root = nullptr;
    /** The root lies inside a Note or a Clip. */
    bool rootInsideNoteOrClip = false;
    std::vector<std::string> parameters;
    /** The id of every element of the subtree whose rule records ids. */
    std::vector<std::string_view> ids;
    /** The elements the gathering met: the weight of the share's check ahead. */
    std::size_t elements = 0;
    /** The Notes elements of the subtree that hold self-contained notes. */
    std::vector<XmlNode*> notesElements;
    /** Their results, in the same order; sized by the calling thread. */
    std::vector<DawPrecheckedChildren*> results;
    /** The Clips elements of the subtree that hold self-contained clips. */
    std::vector<ClipList> clipLists;
};

/** The parameter of every Target of the subtree (as collectAutomationTargets gathers them),
    the ids of the subtree, the Notes elements with self-contained notes and the Clips elements
    with clips that may be self-contained: those not inside a note or another clip whose
    subtree holds only self-contained clip parts. Such a note or clip holds no Target with a
    parameter. */
void gatherAhead (XmlNode& element, AheadShare& share, bool insideNoteOrClip)
{
    const std::string_view name = element.name;
    ++share.elements;

    if (name == "Target")
        if (const auto* parameter = findAttribute (element, "parameter"))
            share.parameters.push_back (*parameter);

    noteOwnId (element, share.ids);

    const bool isNotes = name == "Notes";
    const bool isClips = name == "Clips" && !insideNoteOrClip;
    const bool childrenInside = childrenLieInsideNoteOrClip (insideNoteOrClip, name);
    bool holdsSelfContainedNotes = false;

    for (std::size_t i = 0; i < element.children.size(); ++i)
    {
        auto& child = element.children[i];

        if (isNotes && isSelfContainedNote (child))
        {
            ++share.elements;
            holdsSelfContainedNotes = true;
            continue;
        }

        if (isClips && std::string_view (child.name) == "Clip")
        {
            const auto firstId = share.ids.size();

            if (gatherClipShape (child, share.ids, share.elements))
            {
                if (share.clipLists.empty() || share.clipLists.back().element != &element)
                    share.clipLists.emplace_back().element = &element;

                share.clipLists.back().candidates.push_back ({i, firstId, share.ids.size()});
                continue;
            }

            share.ids.resize (firstId);
        }

        gatherAhead (child, share, childrenInside);
    }

    if (holdsSelfContainedNotes)
        share.notesElements.push_back (&element);
}

/** Checks the share's self-contained notes and accepted clips into their results, one node per
    child in child order (an empty one for a child left to the walk). Each leaves the state as
    it found it but for the count of parts left out and the ids it records, which appear
    nowhere else: so one state serves the whole share. */
void precheckAhead (AheadShare& share)
{
    DawCheckState own;

    for (std::size_t n = 0; n < share.notesElements.size(); ++n)
    {
        auto& children = share.notesElements[n]->children;
        auto& result = *share.results[n];
        const auto partsBefore = own.partsLeftOut;

        for (std::size_t i = 0; i < children.size(); ++i)
        {
            auto& node = result.nodes.emplace_back();

            if (isSelfContainedNote (children[i]))
                result.outcomes[i] = checkElementInto (children[i], own, node)
                                         ? DawPrecheckedChildren::passed
                                         : DawPrecheckedChildren::dropped;
        }

        result.partsLeftOut = own.partsLeftOut - partsBefore;
    }

    for (auto& list : share.clipLists)
    {
        if (list.result == nullptr)
            continue;

        auto& children = list.element->children;
        auto& result = *list.result;
        const auto partsBefore = own.partsLeftOut;
        result.nodes.resize (children.size());

        for (const auto i : list.accepted)
            result.outcomes[i] = checkElementInto (children[i], own, result.nodes[i])
                                     ? DawPrecheckedChildren::passed
                                     : DawPrecheckedChildren::dropped;

        result.partsLeftOut = own.partsLeftOut - partsBefore;
    }
}

/** Cuts the tree into shares: the elements this deep, and Notes elements above that, when they
    have children. The ids of the elements outside the shares go to `ids`. */
void splitAhead (XmlNode& element, std::size_t depth, bool insideNoteOrClip,
                 std::vector<AheadShare>& shares, std::vector<std::string_view>& ids, DawCheckState& state)
{
    constexpr std::size_t shareDepth = 3;
    const std::string_view name = element.name;
    const bool startsShare = depth == shareDepth || name == "Notes";

    // A childless element, such as each point of a long tempo curve, gathers only its Target
    // parameter and its id: taken here, without a share of its own.
    if (startsShare && !element.children.empty())
    {
        auto& share = shares.emplace_back();
        share.root = &element;
        share.rootInsideNoteOrClip = insideNoteOrClip;
        return;
    }

    if (name == "Target")
        if (const auto* parameter = findAttribute (element, "parameter"))
            state.automatedParameters.insert (*parameter);

    noteOwnId (element, ids);

    for (auto& child : element.children)
        splitAhead (child, depth + 1, childrenLieInsideNoteOrClip (insideNoteOrClip, name), shares, ids,
                              state);
}

/** Runs the step for every subtree, on the analysis threads when there are many. A failed
    allocation is handed back to the caller. */
template <typename Step> void forEachShare (std::size_t shareCount, const Step& step)
{
    WorkerPool::forEachShare (shareCount, ShareSize::checkedSubtrees,
                              [&step] (std::size_t first, std::size_t end)
                              {
                                  for (auto i = first; i < end; ++i)
                                      step (i);
                              });
}

/** The ids that appear more than once in the document, sorted. */
std::vector<std::string_view> repeatedIds (std::vector<std::string_view> ids)
{
    std::sort (ids.begin(), ids.end());
    std::vector<std::string_view> repeated;

    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == ids[i - 1] && (repeated.empty() || repeated.back() != ids[i]))
            repeated.push_back (ids[i]);

    return repeated;
}

/** The work before the walk: the automated parameters, and the self-contained notes and clips
    checked ahead. Their check reads nothing of the state that a fresh one would not give and
    leaves in it only errors it takes back, the count of parts left out, which
    takePrecheckedChildren adds when the walk reaches their Notes or Clips element, and, for a
    clip, the ids it records. A clip is only checked ahead when none of its ids appears
    anywhere else in the document, so those ids can never make another element's error. So
    the trees, errors and counts are the walk's own. The node lists of the elements checked ahead
    are allocated here, by the calling thread, before the map is shared: the helpers only fill
    them in. */
void prepareCheck (XmlNode& root, DawCheckState& state)
{
    std::vector<AheadShare> shares;
    std::vector<std::string_view> ids;
    splitAhead (root, 0, false, shares, ids, state);
    forEachShare (shares.size(),
                  [&shares] (std::size_t i)
                  { gatherAhead (*shares[i].root, shares[i], shares[i].rootInsideNoteOrClip); });

    std::size_t listCount = 0;

    for (const auto& share : shares)
    {
        listCount += share.notesElements.size() + share.clipLists.size();
        ids.insert (ids.end(), share.ids.begin(), share.ids.end());
    }

    const auto repeated = repeatedIds (std::move (ids));
    const auto isRepeated = [&repeated] (std::string_view id)
    { return std::binary_search (repeated.begin(), repeated.end(), id); };

    state.precheckedChildren.reserve (listCount);

    for (auto& share : shares)
    {
        for (auto& parameter : share.parameters)
            state.automatedParameters.insert (std::move (parameter));

        share.results.reserve (share.notesElements.size());

        for (const auto* element : share.notesElements)
        {
            auto& result = state.precheckedChildren[element];
            result.nodes.reserve (element->children.size());
            result.outcomes.assign (element->children.size(), DawPrecheckedChildren::leftToWalk);
            share.results.push_back (&result);
        }

        for (auto& list : share.clipLists)
        {
            for (const auto& candidate : list.candidates)
                if (std::none_of (share.ids.begin() + (std::ptrdiff_t) candidate.firstId,
                                  share.ids.begin() + (std::ptrdiff_t) candidate.endId, isRepeated))
                    list.accepted.push_back (candidate.child);

            if (list.accepted.empty())
                continue;

            auto& result = state.precheckedChildren[list.element];
            result.nodes.reserve (list.element->children.size());
            result.outcomes.assign (list.element->children.size(), DawPrecheckedChildren::leftToWalk);
            list.result = &result;
        }
    }

    // The map is not changed while the shares fill their entries in. Weighed by what the
    // gathering met: the long clips of an arrangement would otherwise share one thread.
    WorkerPool::forEachWeightedShare (shares.size(), ShareSize::checkedSubtrees,
                                      [&shares] (std::size_t i) { return shares[i].elements; },
                                      [&shares] (std::size_t first, std::size_t end)
                                      {
                                          for (auto i = first; i < end; ++i)
                                              precheckAhead (shares[i]);
                                      });
}

DawDocumentCheck validate (XmlNode& projectRoot, const XmlNode* metadataRoot)
{
    DawDocumentCheck result;
    DawCheckState state;

    if (std::string_view (projectRoot.name) != "Project")
    {
        state.errors.push_back ("root is " + label (projectRoot.name) + "; expected <Project>");
    }
    else
    {
        prepareCheck (projectRoot, state);
        result.project.emplace();

        if (! checkElementInto (projectRoot, state, *result.project))
            result.project.reset();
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
} // namespace

DawDocumentCheck validateDawProject (XmlNode&& projectRoot, const XmlNode* metadataRoot)
{
    return validate (projectRoot, metadataRoot);
}

} // namespace sarnik

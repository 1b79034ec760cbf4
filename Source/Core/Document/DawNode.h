#pragma once

// The checked document: the node of a checked DAWproject-form tree, the result
// that the document checker hands to every import wrapper, and the working
// state of one check, which the automation curve check and the seconds-to-beats
// conversion share with the checker.

#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sarnik
{

/** One checked element. A plain value that owns its subtree. Its first four
    fields match XmlNode in order and type, so the node lookups serve both. */
struct DawNode
{
    DawNode() = default;
    DawNode (const DawNode&) = default;
    DawNode& operator= (const DawNode&) = default;

    /** Takes over all six fields and leaves the source empty. */
    DawNode (DawNode&& other) noexcept;
    DawNode& operator= (DawNode&& other) noexcept;

    ~DawNode() = default;

    std::string name;
    /** Only the attributes the element's rule lists and that were present, in the rule's order. */
    XmlAttributes attributes;
    /** The children that passed, in document order. */
    std::vector<DawNode> children;
    /** Empty in the project tree; the text of Title, Artist, Genre and Comment in the metadata tree. */
    std::string text;
    /** What of this element's content was not taken over (German texts). */
    std::vector<std::string> leftOut;
    /** Automation of this element that was not taken over; on the Project node also
        "DAWproject-Teil: " and the number of parts left out. */
    std::vector<std::string> automationLeftOut;
};

/** What the node takes beside itself but without its children's own: its texts, its
    attributes, its lists of what was left out and the room of its lists. */
std::uint64_t dawNodeOwnHeapBytes (const DawNode& node) noexcept;

/** Every byte the node's subtree takes beside the node itself. */
std::uint64_t dawTreeHeapBytes (const DawNode& node);

/** The result of validateDawProject. When errors is not empty, project and metadata are none. */
struct DawDocumentCheck
{
    std::optional<DawNode> project;
    /** None also when no metadata document was given. */
    std::optional<DawNode> metadata;
    /** At most 20 error texts, then "and " N " more" with N the number of texts left out of the list. */
    std::vector<std::string> errors;
    /** Clips, notes, markers, scenes and tempo or time-signature curve points dropped for breaking the rules. */
    std::int32_t partsLeftOut = 0;
    /** False only when a tempo or time-signature curve was dropped. */
    bool complete = true;
    /** The real number of errors found, also those left out of the list; 0 when the document passed. */
    std::int32_t errorCount = 0;
};

/** The children of one Notes or Clips element that were checked before the walk reached the
    element: the notes and the clips whose check needs nothing of the walk's state. */
struct DawPrecheckedChildren
{
    enum Outcome : std::uint8_t
    {
        leftToWalk,
        passed,
        dropped
    };

    /** One node per child of the element; filled in for the children that passed. */
    std::vector<DawNode> nodes;
    /** One outcome per child of the element. */
    std::vector<Outcome> outcomes;
    /** The parts that the checked children left out: the dropped ones and what the passed
        ones dropped inside them. */
    std::int32_t partsLeftOut = 0;
};

/** The working state of one validateDawProject call; never shared. */
struct DawCheckState
{
    std::vector<std::string> errors;
    /** Every valid track reference met, with the label "<" name ">" of its element. */
    std::vector<std::pair<std::string, std::string>> trackReferences;
    /** Every valid id of an element whose rule records ids, to the name of the element that used it first. */
    std::unordered_map<std::string, std::string> firstUseOfId;
    std::unordered_set<std::string> trackIds;
    std::unordered_set<std::string> tempoIds;
    /** The value of the last Tempo element met; empty when none. */
    std::string transportTempo;
    std::unordered_set<std::string> timeSignatureIds;
    /** The parameter of every Target of the document, gathered before the check. */
    std::unordered_set<std::string> automatedParameters;
    /** Puts "Tempo-Automation" on the Project node and turns the seconds-to-beats conversion off. */
    bool noteTempoAutomation = false;
    /** Puts "Taktart-Automation" on the Project node. */
    bool noteTimeSignatureAutomation = false;
    /** A tempo or time-signature curve was dropped; the check's complete flag is its negation. */
    bool tempoCurveDropped = false;
    std::int32_t partsLeftOut = 0;
    /** Note and Clip elements being checked around the current element. */
    std::int32_t noteDepth = 0;
    std::int32_t clipDepth = 0;
    bool insideArrangement = false;
    /** The timeUnit of the first Lanes of the Arrangement being checked; empty when it has none. */
    std::string arrangementTimeUnit;
    /** The timeUnit of the nearest enclosing Lanes that names one; empty when none. */
    std::string lanesTimeUnit;
    /** A Scene encloses the current element: its Lanes hold the scene's clip slots. */
    bool insideScene = false;
    /** The track attribute of the nearest enclosing element that has one; empty when none. */
    std::string currentTrack;
    /** Notes and Clips elements with self-contained children, whose check leaves nothing in
        the state but the count of parts left out: checked ahead of the walk, by element. An
        entry is taken out when the walk reaches its element. */
    std::unordered_map<const XmlNode*, DawPrecheckedChildren> precheckedChildren;
};

} // namespace sarnik

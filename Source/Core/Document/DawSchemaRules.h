#pragma once

// The fixed rules by which the document checker judges a DAWproject-form tree:
// for each of the 44 element names the reader understands, which attributes it
// keeps (with a small type system for their values), which are required, which
// children it may hold and how often, and how many content children it may
// hold, and what follows from the table (which elements record ids, which may
// lie inside a clip). Beside the table: the content, timeline and metadata name
// lists.
//
// The table is built on first use and never changed afterwards, so every
// thread may read it without a lock.

#include "Core/Formats/XmlNode.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** What an attribute value must look like; checkAttributeValue says what each accepts. */
enum class DawValueType
{
    Text,
    Number,
    Integer,
    Boolean,
    Id,
    TrackRef,
    TimeUnit,
    Unit,
    ContentTypes,
    Interpolation
};

struct DawAttributeRule
{
    std::string_view name;
    DawValueType type = DawValueType::Text;
    bool required = false;
};

struct DawSchemaRule
{
    std::string_view element;
    /** The checker visits, reports and keeps attributes in this order. */
    std::vector<DawAttributeRule> attributes;
    /** Children that may appear any number of times; content children need not be listed. */
    std::vector<std::string_view> allowedChildren;
    std::vector<std::string_view> exactlyOnce;
    std::vector<std::string_view> atMostOnce;
    std::vector<std::string_view> atLeastOnce;
    /** Content children are counted against minContent..maxContent and handled specially. */
    bool countsContent = false;
    std::int32_t minContent = 0;
    /** 2147483647 puts no upper limit. */
    std::int32_t maxContent = std::numeric_limits<std::int32_t>::max();

    // Worked out from the table once it is built.

    /** The element has an id attribute of type Id: the check records it, and a repeat is an error. */
    bool recordsId = false;
    /** The rules let the element lie inside a Clip, at some depth: the children lists and,
        for rules that count content, the content names reach it from Clip. */
    bool mayLieInsideClip = false;
};

using DawSchema = std::vector<DawSchemaRule>;

/** No rule lists more attributes than this; the checker keeps one slot per listed attribute. */
constexpr std::size_t maxRuleAttributes = 16;

/** The 44 rules in table order. */
const DawSchema& dawSchema();

/** The rule for exactly that element name (bytes, case-sensitive), or null. */
const DawSchemaRule* findSchemaRule (std::string_view elementName);

/** Empty when the value is valid for the type, otherwise the detail text that
    follows the quoted value in the checker's error. */
std::string checkAttributeValue (DawValueType type, std::string_view value);

/** Content elements: counted by rules with countsContent. Note "markers" in lower case. */
inline constexpr std::array<std::string_view, 10> contentElementNames{
    "Lanes", "Notes", "Clips", "ClipSlot", "markers", "Warps", "Audio", "Points", "Video", "Timeline"};

/** Elements whose timeUnit the seconds-to-beats conversion follows. */
inline constexpr std::array<std::string_view, 10> timelineElementNames{
    "Lanes",   "Clips",   "ClipSlot", "Notes",           "Warps",
    "markers", "Markers", "Points",   "TempoAutomation", "TimeSignatureAutomation"};

/** The children of MetaData that the metadata check takes over. */
inline constexpr std::array<std::string_view, 4> metadataElementNames{"Title", "Artist", "Genre", "Comment"};

bool isContentElement (std::string_view elementName);
bool isTimelineElement (std::string_view elementName);

/** Whether exactly one of the element's direct children is a content element. */
bool hasOneContent (const XmlNode& element);

} // namespace sarnik

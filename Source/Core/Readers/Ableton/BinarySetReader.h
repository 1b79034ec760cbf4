#pragma once

// Parser of the binary Live sets of Live 5 to 7. Such a file brings its own
// schema: a header, a table of class build plans, then the values of the root
// object in the order the plans prescribe. The parser turns it into an element
// tree shaped like the XML of later sets: "Ableton" holding "LiveSet", element
// names taken from the file's member and class names, scalars in "Value"
// attributes.
//
// Every read goes through one bounded cursor with the file's byte order; no
// read passes the end, no count is trusted before the bytes it claims are
// there (a count of plans or members the bytes left cannot hold is refused
// before the first is read), and nothing is allocated by a claimed count.
// Recursion is bounded by the nesting limit, and the memory of the tree and of
// the build plans by a limit proportional to the file size, counted at what
// every list and text really takes and held against the read's memory budget
// (plans can describe objects that take no bytes, so without it a small file
// could describe an enormous tree).

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Formats/XmlTreeCharge.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The state of one parse. It views the bytes and never copies them; the
    bytes must outlive it. */
class BinarySetReader
{
public:
    /** Every defect of the file ends the parse with one of these. */
    class Broken : public std::runtime_error
    {
    public:
        explicit Broken (const std::string& message) : std::runtime_error (message) {}
    };

    struct PlanMember
    {
        /** Converted from the file's UTF-16. */
        std::string name;
        std::uint8_t marker = 0;
        /** Only for marker 0x00: the class of the object member. */
        std::string className;
    };

    struct BuildPlan
    {
        /** 0 for a plain class; -1, -2 or -3 for a collection. */
        std::int32_t kind = 0;
        /** Always empty for a collection kind. */
        std::vector<PlanMember> members;
    };

    static constexpr int maximumLevel = 256;

    /** Claims the largest tree the file may describe from the memory budget of the
        calling thread's read. */
    BinarySetReader (const void* fileBytes, std::size_t fileSize);

    const std::uint8_t* bytes;
    std::uint64_t size;
    std::uint64_t position = 0;
    bool bigEndian = false;
    std::map<std::string, BuildPlan, std::less<>> plans;
    /** What the tree being read and the plans take; the finished tree hands its share to the read. */
    XmlTreeCharge tree;

    // The reading steps; each advances the position past what it reads.
    void requireBytes (std::uint64_t count) const;
    std::uint8_t readU8();
    std::uint32_t readU32();
    std::uint64_t readU64();
    std::string readClassReference();
    /** The name part of a class reference: a length byte and that many printable ASCII bytes. */
    std::string readAsciiName();
    std::string readUtf16Text (std::uint32_t unitCount);
    void readBuildPlan();
    const BuildPlan& findBuildPlan (std::string_view className) const;
    static void checkMeasuredMarkers (const std::string& className, const BuildPlan& plan);
    std::optional<std::string> readTypedValue (std::uint8_t marker);
    void readObjectValues (XmlNode& element, const BuildPlan& plan, bool attributeMode, int level);
    XmlNode readObjectMember (const PlanMember& member, int level);
    void readCollection (XmlNode& element, std::int32_t kind, int level);
    static std::string elementNameOfMember (std::string_view memberName);

private:
    /** A cursor over the next count bytes, which the position moves past. */
    ByteCursor take (std::uint64_t count);

    /** Appends to the tree, failing once it would pass its limit. */
    void appendChild (XmlNode& parent, XmlNode&& child);
    void appendAttribute (XmlNode& element, std::string name, std::string value);
};

/** True when the bytes start with ab 1e 56 78 or ab 1e 12 34; reads nothing else. */
bool isAbletonBinarySet (const void* bytes, std::size_t size) noexcept;

/** The "Ableton" root element of the whole file; throws BinarySetReader::Broken
    on any defect. The reader must stand at position 0 with no plans. */
XmlNode parseAbletonBinarySet (BinarySetReader& reader);

} // namespace sarnik

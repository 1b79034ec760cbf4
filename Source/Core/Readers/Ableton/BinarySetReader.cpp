// Parser of the binary Live sets of Live 5 to 7 (see the header).

#include "Core/Readers/Ableton/BinarySetReader.h"
#include "Core/Formats/Utf8.h"

#include "Core/Formats/NumberText.h"

#include <bit>
#include <cstring>

namespace sarnik
{

namespace
{
// Being noreturn, it lets a function such as readTypedValue end in a call to it with no return
// value after.
[[noreturn]] void fail (const std::string& message)
{
    throw BinarySetReader::Broken (message);
}

std::string decimal (std::uint64_t value)
{
    return std::to_string (value);
}

// Must list the same markers as the cases of readTypedValue: one accepted only here would pass in
// the plan and fail later, when a value is read. Marker 0x00 is not among them because a class
// name follows it in the plan.
bool isScalarMarker (std::uint8_t marker)
{
    switch (marker)
    {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x20:
    case 0x31:
        return true;
    default:
        return false;
    }
}

// The markers that the members of two classes were measured to have; a plan
// that disagrees is not a Live set of the known kind.
const std::map<std::string, std::map<std::string, std::uint8_t>>& measuredMarkers()
{
    static const std::map<std::string, std::map<std::string, std::uint8_t>> table{
        {"MidiNoteEvent",
         {{"Time", 0x17}, {"Duration", 0x17}, {"Velocity", 0x12}, {"OffVelocity", 0x12}, {"IsEnabled", 0x10}}},
        {"KeyTrack", {{"MidiKey", 0x11}}},
    };
    return table;
}

// When formatNumberText gives none, the bytes have been read all the same and the callers leave
// the value out of the tree.
std::optional<std::string> numberText (double value)
{
    return formatNumberText (value, true);
}

std::string treeTooLargeText (std::uint64_t fileSize)
{
    return "element tree too large for a file of " + decimal (fileSize) + " bytes";
}

/** The fewest bytes of a plan member: its name's unit count and its marker. */
constexpr std::uint64_t minimumMemberBytes = 5;

/** The fewest bytes a build plan is read from: a class reference, which fails when its name is empty. */
constexpr std::uint64_t minimumPlanBytes = 3;

/** What one plan takes in the map beside its texts: the node's links and its value. */
constexpr std::uint64_t planNodeBytes = 32 + sizeof (std::pair<const std::string, BinarySetReader::BuildPlan>);
} // namespace

BinarySetReader::BinarySetReader (const void* fileBytes, std::size_t fileSize)
    : bytes (static_cast<const std::uint8_t*> (fileBytes)), size (fileSize), tree (binaryTreeLimit (fileSize))
{
}

void BinarySetReader::requireBytes (std::uint64_t count) const
{
    // The position is tested first so that the unsigned subtraction cannot wrap, and subtracting
    // avoids a sum of position and count that could overflow. With size 10, position 8 and count
    // 4, 2 bytes are left and the read fails.
    if (position > size || size - position < count)
        fail ("value extends past end of file at byte " + decimal (position));
}

ByteCursor BinarySetReader::take (std::uint64_t count)
{
    requireBytes (count);
    ByteCursor part (bytes + position, (std::size_t) count);
    // The position moves by the whole count, however much the caller then reads from the cursor.
    position += count;
    return part;
}

std::uint8_t BinarySetReader::readU8()
{
    return take (1).u8();
}

// The byte order must be set before the first call. The bytes 00 00 00 05 are 5 in big-endian
// order but 83886080 in little-endian order.
std::uint32_t BinarySetReader::readU32()
{
    auto field = take (4);
    return bigEndian ? field.u32be() : field.u32le();
}

std::uint64_t BinarySetReader::readU64()
{
    auto field = take (8);
    return bigEndian ? field.u64be() : field.u64le();
}

// Reads a 00 byte, a byte of any value, a length and the name. An empty name is returned as it is,
// since its meaning depends on the caller: it ends a list in readCollection but is an error in
// readBuildPlan.
std::string BinarySetReader::readClassReference()
{
    if (readU8() != 0)
        fail ("class reference does not start with 00 before byte " + decimal (position));

    readU8();
    return readAsciiName();
}

std::string BinarySetReader::readAsciiName()
{
    const auto length = readU8();
    const auto start = position;
    const auto name = take (length).text (length);

    for (const auto c : name)
        if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7e)
            fail ("class name is not ASCII at byte " + decimal (start));

    return std::string (name);
}

std::string BinarySetReader::readUtf16Text (std::uint32_t unitCount)
{
    const auto start = position;

    // Halving the bytes left avoids doubling the count. With 5 bytes left, 5 / 2 gives 2, so a
    // text of 3 units is refused.
    if (position > size || (size - position) / 2 < unitCount)
        fail ("text extends past end of file at byte " + decimal (start));

    // The count is widened before it is doubled; in 32 bits, 0x80000000 units would come out as 0
    // bytes.
    const auto units = take (2 * (std::uint64_t)unitCount).rest();
    auto decoded = bigEndian ? decodeUtf16Be (units.data(), units.size()) : decodeUtf16Le (units.data(), units.size());

    if (!decoded.wellFormed)
        fail ("text is not valid UTF-16 at byte " + decimal (start));

    // A member of a local object is not moved implicitly on return, so without the move the text
    // would be copied.
    return std::move (decoded.text);
}

// Reads one class of the file's schema: its name, then a word that is either a member count or a
// collection kind. Member classes are not looked up here, so a plan may name a class whose own
// plan comes later or even its own class.
void BinarySetReader::readBuildPlan()
{
    auto className = readClassReference();

    if (className.empty())
        fail ("build plan has no name before byte " + decimal (position));

    // The map would silently keep the first plan of a name, so a second one is refused before it
    // gets there.
    if (plans.find (className) != plans.end())
        fail ("duplicate build plan: " + className);

    BuildPlan plan;
    const auto count = readU32();

    // The top bit separates the two meanings: 5 is a count of five members, while 0xffffffff read
    // as a signed number is kind -1.
    if (count < 0x80000000u)
    {
        // A count the bytes left cannot hold is refused before any member is read; below it,
        // no reserve: the count is only believed member by member.
        if (count > (size - position) / minimumMemberBytes)
            fail ("value extends past end of file at byte " + decimal (position));

        for (std::uint32_t i = 0; i < count; ++i)
        {
            PlanMember member;
            member.name = readUtf16Text (readU32());
            member.marker = readU8();

            if (member.marker == 0x00)
            {
                // The marker 00 just read is also the byte a class reference starts with, so only
                // its second byte and the name are left to read.
                readU8();
                member.className = readAsciiName();
            }
            else if (!isScalarMarker (member.marker))
            {
                fail ("unknown type marker " + decimal (member.marker) + " at " + className + "." + member.name);
            }

            // The plans are held with the tree: a file of many small members would otherwise
            // take some fifteen times its size beside the tree's limit.
            if (!tree.count (stringHeapBytes (member.name.size()) + stringHeapBytes (member.className.size()))
                || !tree.roomForOneMore (plan.members))
                fail (treeTooLargeText (size));

            plan.members.push_back (std::move (member));
        }
    }
    else
    {
        plan.kind = std::bit_cast<std::int32_t> (count);

        // Since no other kind gets into the map, readCollection can treat whatever is neither -2
        // nor -3 as -1.
        if (plan.kind != -1 && plan.kind != -2 && plan.kind != -3)
            fail ("unknown collection kind " + std::to_string (plan.kind) + " at " + className);
    }

    checkMeasuredMarkers (className, plan);
    if (!tree.count (heapBlockBytes (planNodeBytes) + stringHeapBytes (className.size())))
        fail (treeTooLargeText (size));
    plans.emplace (std::move (className), std::move (plan));
}

// The reference points into the map and stays good during the reading of the values, because all
// plans are added before that begins.
const BinarySetReader::BuildPlan& BinarySetReader::findBuildPlan (std::string_view className) const
{
    const auto found = plans.find (className);

    if (found == plans.end())
        fail ("class has no build plan: " + std::string (className));

    return found->second;
}

void BinarySetReader::checkMeasuredMarkers (const std::string& className, const BuildPlan& plan)
{
    const auto& table = measuredMarkers();
    const auto measured = table.find (className);

    if (measured == table.end())
        return;

    for (const auto& member : plan.members)
    {
        const auto expected = measured->second.find (member.name);

        // Only a contradiction fails: members the table does not know pass, and so does a plan
        // that lacks one of the measured members.
        if (expected != measured->second.end() && expected->second != member.marker)
            fail ("type marker " + decimal (member.marker) + " at " + className + "." + member.name +
                  " differs from measurement");
    }
}

// Reads one scalar and returns it as text. An empty result still means that the value's bytes were
// consumed, so the next read starts in the right place.
std::optional<std::string> BinarySetReader::readTypedValue (std::uint8_t marker)
{
    switch (marker)
    {
    case 0x10:
    {
        const auto value = readU8();

        if (value > 1)
            fail ("yes/no field has value " + decimal (value) + " before byte " + decimal (position));

        return std::string (value == 1 ? "true" : "false");
    }
    case 0x11:
        return std::to_string (std::bit_cast<std::int32_t> (readU32()));
    case 0x12:
        // The text is made from the widened number, so a stored 0.1 is formatted as the double
        // nearest to it in value, about 0.10000000149.
        return numberText ((double)std::bit_cast<float> (readU32()));
    case 0x14:
        return readUtf16Text (readU32());
    case 0x16:
        // The sixteen bytes give no text, but they must be stepped over or every later value would
        // be read from the wrong place.
        take (16);
        return std::nullopt;
    case 0x17:
        return numberText (std::bit_cast<double> (readU64()));
    case 0x18:
        return std::to_string (std::bit_cast<std::int64_t> (readU64()));
    case 0x20:
        return readClassReference();
    case 0x31:
    {
        const auto count = readU32();
        // Taking the bytes first proves that the count fits the file, so the reserve below cannot
        // be driven by a false count. Each byte becomes two digits, high half first: 0x3f gives
        // "3F".
        const auto raw = take (count).bytes (count);
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve (2 * (std::size_t)count);

        for (const auto byte : raw)
        {
            text += digits[byte >> 4];
            text += digits[byte & 0x0f];
        }

        return text;
    }
    default:
        fail ("unknown type marker " + decimal (marker));
    }
}

void BinarySetReader::appendChild (XmlNode& parent, XmlNode&& child)
{
    if (!tree.appendChild (parent, std::move (child)))
        fail (treeTooLargeText (size));
}

void BinarySetReader::appendAttribute (XmlNode& element, std::string name, std::string value)
{
    if (!tree.appendAttribute (element, std::move (name), std::move (value)))
        fail (treeTooLargeText (size));
}

// Reads the values of one object in the order of its plan, since the file holds no names beside
// them. With attributeMode on, scalars become attributes of the element; with it off, each becomes
// a child element with a "Value".
void BinarySetReader::readObjectValues (XmlNode& element, const BuildPlan& plan, bool attributeMode, int level)
{
    // A plan can contain its own class, so this check is what ends such a recursion. The root is
    // level 0, an object member of it level 1, and the entries of a collection in that member
    // level 2.
    if (level > maximumLevel)
        fail ("nesting exceeds " + std::to_string (maximumLevel));

    for (const auto& member : plan.members)
    {
        if (member.marker == 0x00)
        {
            // Stays off for the rest of this object. For an entry with members scalar, object,
            // scalar, the first becomes an attribute, and the last a child element after the
            // object.
            attributeMode = false;
            appendChild (element, readObjectMember (member, level + 1));
            continue;
        }

        auto value = readTypedValue (member.marker);

        if (!value)
            continue;

        if (attributeMode)
        {
            appendAttribute (element, member.name, std::move (*value));
        }
        else
        {
            XmlNode child;
            child.name = elementNameOfMember (member.name);
            appendAttribute (child, "Value", std::move (*value));
            appendChild (element, std::move (child));
        }
    }
}

XmlNode BinarySetReader::readObjectMember (const PlanMember& member, int level)
{
    const auto& plan = findBuildPlan (member.className);
    XmlNode element;
    element.name = elementNameOfMember (member.name);

    // A collection's plan has no members, so its contents are described by the data itself and not
    // by the plan.
    if (plan.kind != 0)
    {
        // A class that only wraps one scalar called "Value" is folded into its element. Otherwise
        // the element would hold a child "Value" that carries the attribute "Value".
        readCollection (element, plan.kind, level);
    }
    else if (plan.members.size() == 1 && plan.members.front().name == "Value" && plan.members.front().marker != 0x00)
    {
        if (auto value = readTypedValue (plan.members.front().marker))
            appendAttribute (element, "Value", std::move (*value));
    }
    else
    {
        readObjectValues (element, plan, false, level);
    }

    return element;
}

void BinarySetReader::readCollection (XmlNode& element, std::int32_t kind, int level)
{
    // The count is present for all three kinds and must be read even where it is not used.
    const auto count = readU32();

    if (kind == -2)
    {
        if (count != 0)
            fail ("collection kind -2 has " + decimal (count) + " entries");

        return;
    }

    if (kind == -3)
    {
        // Entries of this kind share one class, named once before them. The name is there even
        // when the count is 0, so it is read before the return below, and its class must have a
        // plan.
        const auto className = readClassReference();
        const auto& plan = findBuildPlan (className);

        if (plan.kind != 0)
            fail ("collection class used as an entry: " + className);

        if (count == 0)
            return;

        // A class without members takes no bytes, so nothing in the file would limit the loop. For
        // other classes the count may not exceed the bytes left: 1000 entries with 10 bytes to go
        // are refused.
        if (plan.members.empty() || count > size - position)
            fail ("count " + decimal (count) + " does not fit " + className);

        for (std::uint32_t i = 0; i < count; ++i)
        {
            XmlNode entry;
            entry.name = className;
            readObjectValues (entry, plan, true, level + 1);
            appendChild (element, std::move (entry));
        }

        return;
    }

    // Kind -1: the count is not used; an empty class reference ends the list.
    for (;;)
    {
        // Each entry names its own class, so one list can mix classes. Every round reads at least
        // three bytes, so a list without an end mark runs into the end of the file and fails.
        const auto className = readClassReference();

        if (className.empty())
            return;

        const auto& plan = findBuildPlan (className);

        if (plan.kind != 0)
            fail ("collection class used as an entry: " + className);

        XmlNode entry;
        entry.name = className;
        // The number lies between the class name and the values, so it has to be read before
        // readObjectValues.
        appendAttribute (entry, "Id", decimal (readU32()));
        readObjectValues (entry, plan, true, level + 1);
        appendChild (element, std::move (entry));
    }
}

// Turns an indexed member name into an element name: "Pad[3]" becomes "Pad.3". Other characters
// pass unchanged.
std::string BinarySetReader::elementNameOfMember (std::string_view memberName)
{
    std::string name;
    name.reserve (memberName.size());

    for (auto c : memberName)
    {
        if (c == '[')
            name += '.';
        else if (c != ']')
            name += c;
    }

    return name;
}

bool isAbletonBinarySet (const void* bytes, std::size_t size) noexcept
{
    if (size < 4)
        return false;

    const auto* p = static_cast<const std::uint8_t*> (bytes);
    return p[0] == 0xab && p[1] == 0x1e && ((p[2] == 0x56 && p[3] == 0x78) || (p[2] == 0x12 && p[3] == 0x34));
}

// Works through the file once, front to back: four header bytes, five version bytes, the root
// class, the table of plans, then the values. The plans must be complete before the first value,
// since they alone tell how the values are laid out.
XmlNode parseAbletonBinarySet (BinarySetReader& reader)
{
    reader.position = 0;
    // The header and version are read through the bare pointer below, up to index 8, so all nine
    // bytes are checked here. The header test itself asks for only four.
    reader.requireBytes (9);

    const auto* p = reader.bytes;

    if (!isAbletonBinarySet (p, (std::size_t)reader.size))
        fail ("no header ab 1e 56 78 or 1e 12 34");

    // The header test leaves only 0x56 or 0x12 for this byte, so it settles the byte order for all
    // the wider reads that follow.
    reader.bigEndian = p[2] == 0x12;

    std::string version = "binaer-";
    static constexpr char digits[] = "0123456789abcdef";

    for (int i = 4; i < 9; ++i)
    {
        version += digits[p[i] >> 4];
        version += digits[p[i] & 0x0f];
    }

    // Reading through the pointer did not move the position, so it is set past the nine bytes by
    // hand.
    reader.position = 9;
    const auto rootClass = reader.readClassReference();

    if (rootClass != "LiveDocument")
        fail ("root is " + rootClass + ", not LiveDocument");

    const auto planCount = reader.readU32();

    // With 10 bytes left, 10 / 3 allows at most 3 plans; a larger count is refused before the
    // loop.
    if (planCount > (reader.size - reader.position) / minimumPlanBytes)
        fail ("value extends past end of file at byte " + decimal (reader.position));

    for (std::uint32_t i = 0; i < planCount; ++i)
        reader.readBuildPlan();

    const auto& rootPlan = reader.findBuildPlan ("LiveDocument");
    auto liveSet = makeXmlNode ("LiveSet", {}, {});
    // The root starts with attributeMode off, so its scalars become child elements and not
    // attributes of "LiveSet".
    reader.readObjectValues (liveSet, rootPlan, false, 0);

    // Bytes left over mean that the values did not fill the file as the plans describe it, so the
    // tree is refused.
    if (reader.position != reader.size)
        fail ("extra data after the last value at byte " + decimal (reader.position));

    // The tree is moved into a vector because a braced list would copy it: the elements of an
    // initializer list are const.
    std::vector<XmlNode> children;
    children.push_back (std::move (liveSet));
    auto root = makeXmlNode ("Ableton", {{"MajorVersion", "4"}, {"MinorVersion", std::move (version)}},
                             std::move (children));
    // The tree lives on in the converted set: its memory stays held until the read ends.
    reader.tree.keepForRead();
    return root;
}

} // namespace sarnik

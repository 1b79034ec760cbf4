/*
 * Checks the reader of Live's binary sets against files built byte by byte with SetBytes. A file
 * holds a header, a list of build plans that describe classes, and then the bare values in the
 * order the plans give. Tests pass such bytes through parse and compare either the compact text of
 * the tree from describe or, through errorOf, the message of the exception. Two sample files,
 * tempoFile and richFile, also serve the tests that truncate or damage a file, so a change to
 * either of them shifts expectations elsewhere.
 */
#include "Core/Readers/Ableton/BinarySetReader.h"

#include "Support/BinarySetBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

using sarnik::BinarySetReader;
using sarnik::XmlNode;

namespace
{
using sarnik::test::SetBytes;
using Member = SetBytes::Member;

// A compact text of a tree: name[attr=value,...]{children}.
std::string describe (const XmlNode& node)
{
    // Works depth first, so children appear in document order. Nothing is escaped: a member called
    // A[1] with the value 3 prints as A[1]=3 inside the brackets of its element, and expected
    // texts must be written the same way.
    std::string text = node.name;
    if (!node.attributes.empty())
    {
        text += "[";
        for (size_t i = 0; i < node.attributes.size(); ++i)
            text += (i > 0 ? "," : "") + node.attributes[i].first + "=" + node.attributes[i].second;
        text += "]";
    }
    if (!node.children.empty())
    {
        text += "{";
        for (size_t i = 0; i < node.children.size(); ++i)
            text += (i > 0 ? " " : "") + describe (node.children[i]);
        text += "}";
    }
    return text;
}

XmlNode parse (const std::vector<std::uint8_t>& bytes)
{
    // The reader is given a bare pointer and a size, so the bytes must outlive it. The tree is
    // returned after the reader is gone and has to stand on its own.
    BinarySetReader reader (bytes.data(), bytes.size());
    return sarnik::parseAbletonBinarySet (reader);
}

std::string liveSetOf (const std::vector<std::uint8_t>& bytes)
{
    // Drops the Ableton root, whose attributes come from the header, so tests of values need not
    // repeat them. With at(0) a root without children ends in an exception rather than an invalid
    // access.
    const auto root = parse (bytes);
    return describe (root.children.at (0));
}

std::string errorOf (const std::vector<std::uint8_t>& bytes)
{
    // Only the parser's own Broken is turned into text. Another exception leaves the helper and
    // fails the test, and a file that parses gives "(parsed)", which matches none of the expected
    // messages.
    try
    {
        parse (bytes);
    }
    catch (const BinarySetReader::Broken& broken)
    {
        return broken.what();
    }
    return "(parsed)";
}

// The worked example of a minimal file: one float64 member Tempo of 120.
std::vector<std::uint8_t> tempoFile()
{
    SetBytes set;
    set.header().u32 (1).plan ("LiveDocument", {{u"Tempo", 0x17}}).f64 (120.0);
    return set.bytes;
}

// One file that touches every marker, all three collection kinds and the
// single-Value shortcut, written in either byte order.
std::vector<std::uint8_t> richFile (bool big)
{
    SetBytes set (big);
    // The five header bytes come back in hex at the end of MinorVersion, here as 070012abff. The 6
    // is the number of plans that follow and must be kept in step with them: LiveDocument,
    // FloatValue, three collections and Event.
    set.header ({0x07, 0x00, 0x12, 0xab, 0xff}).u32 (6);
    // A marker other than 0 makes the member a scalar of that type; marker 0 makes it an object of
    // the class named beside it. The values below carry no names, so they must be written in
    // exactly this order.
    set.plan ("LiveDocument", {{u"On", 0x10},
                               {u"Count", 0x11},
                               {u"Gain", 0x12},
                               {u"Name", 0x14},
                               {u"Skip", 0x16},
                               {u"Time", 0x17},
                               {u"Big", 0x18},
                               {u"Kind", 0x20},
                               {u"Blob", 0x31},
                               {u"Volume", 0, "FloatValue"},
                               {u"Events", 0, "EventList"},
                               {u"Notes", 0, "NoteList"},
                               {u"Empty", 0, "Nothing"}});
    // A class whose one member is called Value folds into its parent element: Volume becomes
    // Volume[Value=0.25] without a child node.
    set.plan ("FloatValue", {{u"Value", 0x12}});
    set.collection ("EventList", -1);
    set.collection ("NoteList", -3);
    set.collection ("Nothing", -2);
    set.plan ("Event", {{u"Time", 0x17}, {u"Level", 0x11}});
    // values
    set.u8 (1)
        .u32 ((std::uint32_t)-7)
        .f32 (0.5f)
        .text (u"Bass\u00e9")
        .raw ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // These are Time, Big, Kind and Blob. Kind is a class reference whose name becomes the value,
    // and Blob is a byte count of 2 followed by its bytes, shown as 0FA0.
    set.f64 (1.5e300).u64 ((std::uint64_t)-42).ref ("Clip").u32 (2).raw ({0x0f, 0xa0});
    set.f32 (0.25f);
    // A kind -1 list: a count that the reader leaves unused (99 for two entries), then for each
    // entry a class reference, its Id and its members, up to an empty reference. The 9 inside that
    // last reference is the byte that is skipped.
    set.u32 (99).ref ("Event").u32 (5).f64 (4.0).u32 (3).ref ("Event").u32 (6).f64 (8.0).u32 (4).raw ({0, 9, 0});
    // A kind -3 list has a count that matters and names the entry class once. Its entries have no
    // Ids, just the members one after another.
    set.u32 (2).ref ("Event").f64 (1.0).u32 (60).f64 (2.0).u32 (61);
    // A kind -2 collection is a lone count that has to be 0.
    set.u32 (0);
    return set.bytes;
}

const char* const richLiveSet =
    "LiveSet{On[Value=true] Count[Value=-7] Gain[Value=0.5] Name[Value=Bass\xc3\xa9] Time[Value=1.5e+300] "
    "Big[Value=-42] Kind[Value=Clip] Blob[Value=0FA0] Volume[Value=0.25] "
    "Events{Event[Id=5,Time=4,Level=3] Event[Id=6,Time=8,Level=4]} "
    "Notes{Event[Time=1,Level=60] Event[Time=2,Level=61]} Empty}";
} // namespace

TEST (BinarySetReader, ReadsTheMinimalTempoFile)
{
    const auto bytes = tempoFile();
    // The sum is 24 bytes of header with the root reference, 4 for the plan count, 15 for the
    // class reference, 4 for the member count, 15 for the member (4 for its length, 10 for five
    // UTF-16 units, 1 for the marker) and 8 for the value. Several expected byte positions further
    // down rest on the same layout.
    ASSERT_EQ (bytes.size(), 70u);
    EXPECT_EQ (describe (parse (bytes)),
               "Ableton[MajorVersion=4,MinorVersion=binaer-0000000000]{LiveSet{Tempo[Value=120]}}");
}

TEST (BinarySetReader, RecognisesBothSignaturesOnly)
{
    const std::uint8_t little[] = {0xab, 0x1e, 0x56, 0x78};
    const std::uint8_t big[] = {0xab, 0x1e, 0x12, 0x34, 0x00};
    const std::uint8_t gzip[] = {0x1f, 0x8b, 0x08, 0x00};
    EXPECT_TRUE (sarnik::isAbletonBinarySet (little, 4));
    EXPECT_TRUE (sarnik::isAbletonBinarySet (big, 5));
    // The array holds a full signature, but the size passed says 3, so the answer must go by the
    // size and not look at the fourth byte.
    EXPECT_FALSE (sarnik::isAbletonBinarySet (little, 3));
    EXPECT_FALSE (sarnik::isAbletonBinarySet (gzip, 4));
}

TEST (BinarySetReader, BothByteOrdersGiveTheSameTree)
{
    const auto little = parse (richFile (false));
    const auto big = parse (richFile (true));
    EXPECT_EQ (describe (little.children.at (0)), richLiveSet);
    // Comparing the two trees alone would miss a mistake made in both byte orders, so the little
    // one is first held against a fixed text.
    EXPECT_EQ (describe (big), describe (little));
    EXPECT_EQ (describe (little).substr (0, 60), "Ableton[MajorVersion=4,MinorVersion=binaer-070012abff]{LiveS");
}

TEST (BinarySetReader, EveryTruncationFailsWithAnEndOfFileMessage)
{
    for (const auto& bytes : {tempoFile(), richFile (false), richFile (true)})
    {
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const std::vector<std::uint8_t> cut (bytes.begin(), bytes.begin() + (long)length);
            const auto error = errorOf (cut);
            // Which message comes depends on whether the cut falls in a text or in another value.
            // The count of 2 can only be that of the rich file's NoteList, its one kind -3 list.
            const bool endOfFile = error.starts_with ("value extends past end of file at byte ") ||
                                   error.starts_with ("text extends past end of file at byte ");
            // A kind -3 count is checked against the bytes left before its entries are read.
            EXPECT_TRUE (endOfFile || error == "count 2 does not fit Event") << length << ": " << error;

            // From 4 to 8 bytes the signature is complete but the five bytes after it are not. The
            // error still points at the start of the file and not at byte 4.
            if (length >= 4 && length <= 8)
            {
                EXPECT_EQ (error, "value extends past end of file at byte 0");
            }
        }
    }
    EXPECT_EQ (errorOf ({}), "value extends past end of file at byte 0");
}

TEST (BinarySetReader, ScalarsWithoutValueAddNothing)
{
    SetBytes set;
    // Skip, Nan and Inf add no element, since a skipped member has no value and the other two have
    // no finite number. An empty Blob does count as a value. The brackets of A[1] cannot stand in
    // an element name, so it becomes A.1.
    set.header().u32 (3).plan ("LiveDocument", {{u"Skip", 0x16},
                                                {u"Nan", 0x12},
                                                {u"Inf", 0x17},
                                                {u"Blob", 0x31},
                                                {u"A[1]", 0x11},
                                                {u"Box", 0, "Holder"},
                                                {u"Hidden", 0, "Holder"}});
    set.plan ("Holder", {{u"Value", 0x16}});
    set.plan ("Unused", {});
    // The 16 bytes behind marker 0x16 must be stepped over even though they add nothing, or the
    // values after them would be read from the wrong place.
    for (int i = 0; i < 16; ++i)
        set.u8 (0xee);
    set.f32 (std::nanf ("")).f64 (HUGE_VAL).u32 (0).u32 (9);
    // Sixteen bytes each for Box and Hidden. Their Value member is skipped, yet the objects
    // themselves remain as bare elements.
    for (int i = 0; i < 32; ++i)
        set.u8 (0);
    EXPECT_EQ (liveSetOf (set.bytes), "LiveSet{Blob[Value=] A.1[Value=9] Box Hidden}");
}

TEST (BinarySetReader, EntriesTakeScalarsAsAttributesUntilTheFirstObject)
{
    SetBytes set;
    set.header().u32 (4).plan ("LiveDocument", {{u"Items", 0, "List"}});
    set.collection ("List", -1);
    // Scalars of an entry are attributes until an object has been added as a child; after that
    // they become child elements. A[1] comes before Inner and turns into an attribute that keeps
    // its brackets, whereas Last comes after it and turns into Last[Value=x].
    set.plan ("Item", {{u"A[1]", 0x11}, {u"Inner", 0, "Box"}, {u"Last", 0x14}});
    set.plan ("Box", {{u"Value", 0x10}});
    // The Id has all bits set and must print unsigned, as 4294967295. The empty reference at the
    // end closes the list.
    set.u32 (1).ref ("Item").u32 (0xffffffff).u32 (3).u8 (0).text (u"x").ref ("");
    EXPECT_EQ (liveSetOf (set.bytes), "LiveSet{Items{Item[Id=4294967295,A[1]=3]{Inner[Value=false] Last[Value=x]}}}");
}

TEST (BinarySetReader, EmptyCollections)
{
    {
        SetBytes set;
        set.header().u32 (2).plan ("LiveDocument", {{u"Items", 0, "List"}}).collection ("List", -1);
        // The count says 7, but the empty reference straight after it ends the list, so no entry
        // is read.
        set.u32 (7).raw ({0, 0x55, 0});
        EXPECT_EQ (liveSetOf (set.bytes), "LiveSet{Items}");
    }
    {
        // A kind -3 list of no entries still names its entry class, which must be a plain class.
        SetBytes set;
        set.header().u32 (3).plan ("LiveDocument", {{u"Items", 0, "List"}}).collection ("List", -3);
        set.plan ("Item", {{u"A", 0x11}});
        // The three files share their plans and differ in the values, so each one goes on from its
        // own copy of the builder.
        auto good = set;
        good.u32 (0).ref ("Item");
        EXPECT_EQ (liveSetOf (good.bytes), "LiveSet{Items}");
        auto missing = set;
        missing.u32 (0).ref ("Ghost");
        EXPECT_EQ (errorOf (missing.bytes), "class has no build plan: Ghost");
        auto collection = set;
        collection.u32 (0).ref ("List");
        EXPECT_EQ (errorOf (collection.bytes), "collection class used as an entry: List");
    }
}

TEST (BinarySetReader, TextsDecodeSurrogatePairsAndRejectBrokenOnes)
{
    auto fileWithText = [] (const std::u16string& text)
    {
        SetBytes set;
        set.header().u32 (1).plan ("LiveDocument", {{u"N", 0x14}}).text (text);
        return set.bytes;
    };
    // The expected text is split in two because a hex escape takes in all hex digits that follow,
    // and the b would become part of \xb5.
    EXPECT_EQ (liveSetOf (fileWithText (u"a\U0001F3B5b")), "LiveSet{N[Value=a\xf0\x9f\x8e\xb5"
                                                           "b]}");
    // The explicit length of 3 is needed, as a string made from the bare literal would end at the
    // zero unit.
    const auto zero = parse (fileWithText (std::u16string (u"a\0b", 3)));
    EXPECT_EQ (zero.children[0].children[0].attributes[0].second, std::string ("a\0b", 3));

    // 54 bytes of header and plan, then the unit count: the first unit lies at 58.
    EXPECT_EQ (errorOf (fileWithText (u"ab\xd83c")), "text is not valid UTF-16 at byte 58");
    // A low surrogate without a high one before it, then a high one followed by a plain letter.
    // The position is the start of the text and not the broken unit: in "ab" plus a lone high
    // surrogate that unit lies at 62, and the error says 58.
    EXPECT_EQ (errorOf (fileWithText (u"\xdf00z")), "text is not valid UTF-16 at byte 58");
    EXPECT_EQ (errorOf (fileWithText (u"\xd83cz")), "text is not valid UTF-16 at byte 58");
}

TEST (BinarySetReader, NestingOf256LevelsIsReadAndOneMoreFails)
{
    // Builds depth + 1 plans: LiveDocument, the links C1 to C(depth - 1), and a last class that
    // holds the number X. The links have no bytes of their own, so a single value of 5 fills the
    // whole chain.
    auto chain = [] (int depth)
    {
        SetBytes set;
        set.header().u32 ((std::uint32_t)depth + 1);
        set.plan ("LiveDocument", {{u"L", 0, "C1"}});
        for (int i = 1; i < depth; ++i)
            set.plan ("C" + std::to_string (i), {{u"L", 0, "C" + std::to_string (i + 1)}});
        set.plan ("C" + std::to_string (depth), {{u"X", 0x11}});
        set.u32 (5);
        return set.bytes;
    };
    const auto deep = parse (chain (256));
    const XmlNode* node = &deep.children[0];
    int levels = 0;
    // Stops at the element whose child is X, so levels counts the L elements below LiveSet.
    while (!node->children.empty() && node->children[0].name == "L")
    {
        node = &node->children[0];
        ++levels;
    }
    EXPECT_EQ (levels, 256);
    EXPECT_EQ (describe (*node), "L{X[Value=5]}");
    EXPECT_EQ (errorOf (chain (257)), "nesting exceeds 256");

    // A class that holds itself runs into the same limit instead of the stack's end.
    SetBytes self;
    // Loop reads no bytes, so running out of file could not stop this recursion; the nesting limit
    // has to.
    self.header().u32 (2).plan ("LiveDocument", {{u"L", 0, "Loop"}}).plan ("Loop", {{u"L", 0, "Loop"}});
    EXPECT_EQ (errorOf (self.bytes), "nesting exceeds 256");
}

TEST (BinarySetReader, DefectsGiveTheirMessages)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };

    // The builder calls hand back a reference to the temporary SetBytes. The lambda returns by
    // value, so the move takes the contents over before the temporary ends.
    auto withPlans = [] (std::uint32_t count) { return std::move (SetBytes().header().u32 (count)); };
    std::vector<Case> cases;

    // Ten bytes are more than the nine that come before the root reference, so it is the signature
    // that fails and not the length.
    cases.push_back ({"gzip header", SetBytes().raw ({0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0}).bytes,
                      "no header ab 1e 56 78 or 1e 12 34"});
    cases.push_back ({"wrong root", SetBytes().raw ({0xab, 0x1e, 0x56, 0x78, 0, 0, 0, 0, 0}).ref ("Song").bytes,
                      "root is Song, not LiveDocument"});
    // In these messages "before byte" gives the position after the offending byte: the 1 lies at
    // byte 9 and the reader has moved on to 10. "At byte" gives the start of the item, as in the
    // next case, where the name begins at 12 and the bad byte lies at 13.
    cases.push_back ({"root class reference", SetBytes().raw ({0xab, 0x1e, 0x56, 0x78, 0, 0, 0, 0, 0, 1}).bytes,
                      "class reference does not start with 00 before byte 10"});
    cases.push_back ({"control byte in a class name",
                      SetBytes().raw ({0xab, 0x1e, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 2, 'A', 0x7f}).bytes,
                      "class name is not ASCII at byte 12"});
    cases.push_back ({"plan without name", withPlans (1).ref ("").bytes, "build plan has no name before byte 31"});
    cases.push_back ({"duplicate plan", withPlans (2).plan ("A", {}).plan ("A", {}).bytes, "duplicate build plan: A"});
    cases.push_back ({"unknown marker", withPlans (1).plan ("A", {{u"M\u00fc", 0x13}}).bytes,
                      "unknown type marker 19 at A.M\xc3\xbc"});
    cases.push_back ({"unknown kind", withPlans (1).collection ("A", -4).bytes, "unknown collection kind -4 at A"});
    cases.push_back ({"note time as float32", withPlans (1).plan ("MidiNoteEvent", {{u"Time", 0x12}}).bytes,
                      "type marker 18 at MidiNoteEvent.Time differs from measurement"});
    // Both members have the text marker, but the error is about MidiKey alone: certain members
    // must have a given type, and others of the same class are free.
    cases.push_back ({"key as text", withPlans (1).plan ("KeyTrack", {{u"Other", 0x14}, {u"MidiKey", 0x14}}).bytes,
                      "type marker 20 at KeyTrack.MidiKey differs from measurement"});
    cases.push_back ({"no root plan", withPlans (1).plan ("A", {}).bytes, "class has no build plan: LiveDocument"});
    cases.push_back ({"no member plan", withPlans (1).plan ("LiveDocument", {{u"X", 0, "Gone"}}).bytes,
                      "class has no build plan: Gone"});
    cases.push_back ({"kind -2 with entries",
                      withPlans (2).plan ("LiveDocument", {{u"X", 0, "N"}}).collection ("N", -2).u32 (3).bytes,
                      "collection kind -2 has 3 entries"});
    cases.push_back (
        {"kind -1 entry is a collection",
         withPlans (2).plan ("LiveDocument", {{u"X", 0, "N"}}).collection ("N", -1).u32 (1).ref ("N").bytes,
         "collection class used as an entry: N"});
    cases.push_back (
        {"kind -1 entry without plan",
         withPlans (2).plan ("LiveDocument", {{u"X", 0, "N"}}).collection ("N", -1).u32 (1).ref ("Q").bytes,
         "class has no build plan: Q"});
    // An entry without members takes up no bytes, so the size of the file could not bound the
    // count. Even a count of 1 is refused.
    cases.push_back ({"kind -3 entry without members",
                      withPlans (3)
                          .plan ("LiveDocument", {{u"X", 0, "N"}})
                          .collection ("N", -3)
                          .plan ("E", {})
                          .u32 (1)
                          .ref ("E")
                          .bytes,
                      "count 1 does not fit E"});
    // Each entry takes one byte and two bytes are left, so three entries cannot fit and none is
    // read.
    cases.push_back ({"kind -3 count beyond the file",
                      withPlans (3)
                          .plan ("LiveDocument", {{u"X", 0, "N"}})
                          .collection ("N", -3)
                          .plan ("E", {{u"B", 0x10}})
                          .u32 (3)
                          .ref ("E")
                          .u8 (1)
                          .u8 (0)
                          .bytes,
                      "count 3 does not fit E"});
    cases.push_back ({"yes/no value 2", withPlans (1).plan ("LiveDocument", {{u"B", 0x10}}).u8 (2).bytes,
                      "yes/no field has value 2 before byte 55"});
    cases.push_back ({"trailing byte",
                      []
                      {
                          auto b = tempoFile();
                          b.push_back (0);
                          return b;
                      }(),
                      "extra data after the last value at byte 70"});
    // A count of plans or members the bytes left cannot hold fails where the list would begin.
    cases.push_back ({"garbled plan count", withPlans (0xfffffff0).plan ("LiveDocument", {}).bytes,
                      "value extends past end of file at byte 28"});
    cases.push_back ({"garbled member count",
                      withPlans (1).ref ("LiveDocument").u32 (0x7fffffff).text (u"A").u8 (0x11).bytes,
                      "value extends past end of file at byte 47"});
    cases.push_back ({"a member count beyond as many members as the file holds",
                      [&]
                      {
                          // The 100,000 members here are well formed, but the count asks for over
                          // two billion of at least five bytes each. The error at byte 47, the
                          // start of the list, shows that the count is refused before any member
                          // is read.
                          auto set = withPlans (1).ref ("LiveDocument").u32 (0x7fffffff);
                          for (int member = 0; member < 100000; ++member)
                              set.text (u"").u8 (0x11);
                          return set.bytes;
                      }(),
                      "value extends past end of file at byte 47"});
    // The class reference and the member count end at 47 and the length takes four more bytes, so
    // the text would begin at 51.
    cases.push_back ({"garbled text length",
                      withPlans (1).ref ("LiveDocument").u32 (1).u32 (0xffffffff).raw ({'A', 0}).bytes,
                      "text extends past end of file at byte 51"});
    cases.push_back ({"garbled byte block length",
                      withPlans (1).plan ("LiveDocument", {{u"D", 0x31}}).u32 (0xfffffffe).raw ({1, 2}).bytes,
                      "value extends past end of file at byte 58"});
    cases.push_back ({"garbled kind -3 count",
                      withPlans (3)
                          .plan ("LiveDocument", {{u"X", 0, "N"}})
                          .collection ("N", -3)
                          .plan ("E", {{u"B", 0x10}})
                          .u32 (0xffffffff)
                          .ref ("E")
                          .u8 (1)
                          .bytes,
                      "count 4294967295 does not fit E"});

    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.bytes), c.message) << c.what;
}

TEST (BinarySetReader, PlansThatDescribeHugeTreesFromNoBytesAreRefused)
{
    // Each class holds two members of the next one and the last holds nothing:
    // 2^40 elements described by a few hundred bytes.
    SetBytes set;
    // One plan for LiveDocument and one for each of C1 to C40 make 41. The chain is 40 deep, far
    // below the nesting limit, and has no values to run out of, so a bound on the size of the tree
    // must stop it.
    set.header().u32 (41).plan ("LiveDocument", {{u"A", 0, "C1"}});
    for (int i = 1; i < 40; ++i)
    {
        const auto next = "C" + std::to_string (i + 1);
        set.plan ("C" + std::to_string (i), {{u"A", 0, next}, {u"B", 0, next}});
    }
    set.plan ("C40", {});
    // The first 36 characters end just before the file size, so the test does not depend on how
    // many bytes the plans take.
    EXPECT_EQ (errorOf (set.bytes).substr (0, 36), "element tree too large for a file of");
}

TEST (BinarySetReader, BuildPlansAreHeldWithTheTree)
{
    // A plan of 100,000 members of five bytes each, which no value uses: the members take some
    // fifteen times the file, counted with the tree before each list grows.
    SetBytes set;
    set.header().u32 (2).plan ("LiveDocument", {});
    // The plan is written by hand as a reference, a count and the members; an empty name takes
    // four bytes for its length and one for the marker.
    set.ref ("Unused").u32 (100000);
    for (int member = 0; member < 100000; ++member)
        set.text (u"").u8 (0x11);
    // The reader is kept here instead of calling parse, because its plans and its byte count are
    // looked at after the tree is done.
    BinarySetReader reader (set.bytes.data(), set.bytes.size());
    const auto root = sarnik::parseAbletonBinarySet (reader);
    EXPECT_EQ (describe (root.children.at (0)), "LiveSet");
    EXPECT_EQ (reader.plans.at ("Unused").members.size(), 100000u);
    // The lower bound shows that the members of an unused plan are counted with the tree; the
    // upper one shows that such a file still stays within the limit.
    EXPECT_GE (reader.tree.bytes(), 100000u * sizeof (BinarySetReader::PlanMember));
    EXPECT_LE (reader.tree.bytes(), reader.tree.limit());
}

namespace
{
/** The bytes of the rich file that the format leaves unused: the skipped
    byte of every class reference, the count of the id list, and the member
    that marker 0x16 skips (its name and its 16 bytes). */
std::vector<bool> unusedBytesOfRichFile (const std::vector<std::uint8_t>& file)
{
    std::vector<bool> unused (file.size(), false);
    // Marks count bytes, starting at offset from, in each place where the pattern occurs. The
    // search moves on by one byte after a match, so overlapping matches are found too. A pattern
    // that is not met fails the test, which catches a rich file that was changed without this
    // list. The patterns with numbers or UTF-16 text are written in little-endian order and fit
    // richFile (false).
    const auto mark = [&] (const std::vector<std::uint8_t>& pattern, std::size_t from, std::size_t count)
    {
        int found = 0;
        for (auto at = file.begin(); (at = std::search (at, file.end(), pattern.begin(), pattern.end())) != file.end();
             ++at, ++found)
            for (std::size_t i = 0; i < count; ++i)
                unused[(std::size_t) (at - file.begin()) + from + i] = true;
        EXPECT_GT (found, 0);
    };

    for (const std::string name : {"LiveDocument", "FloatValue", "EventList", "NoteList", "Nothing", "Event", "Clip"})
    {
        std::vector<std::uint8_t> reference {0x00, 0x00, (std::uint8_t) name.size()};
        reference.insert (reference.end(), name.begin(), name.end());
        mark (reference, 1, 1);
    }
    // The 2, 0, 0, 0 is the count of NoteList, which comes next; it just makes the pattern
    // specific, and only the 9 is marked.
    mark ({0x00, 0x09, 0x00, 2, 0, 0, 0}, 1, 1); // the empty reference that ends the id list
    mark ({99, 0, 0, 0, 0x00, 0x00, 5, 'E'}, 0, 4);
    // The eight bytes of the name are marked, but not its length or marker, since those decide
    // where the following values are read.
    mark ({'S', 0, 'k', 0, 'i', 0, 'p', 0}, 0, 8);
    mark ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0, 16);
    return unused;
}
} // namespace

TEST (BinarySetReader, DamagedFilesNeverParseSilentlyWrongOrCrash)
{
    // A damaged file either breaks with the parser's own message or reads as
    // a tree that shows the damage; it reads as the original only when the
    // damage lies in bytes that the format leaves unused.
    const auto original = richFile (false);
    const auto originalTree = describe (parse (original));
    const auto unused = unusedBytesOfRichFile (original);

    int trees = 0;
    int broken = 0;
    const auto check = [&] (const std::vector<std::uint8_t>& bytes, const std::string& what)
    {
        // Damage is found by comparison and not assumed, as a change may hit an unused byte or
        // write the value already there. Callers change bytes in place, so the copy has the length
        // of the original and both indexes stay valid.
        bool damaged = false;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            damaged = damaged || (bytes[i] != original[i] && ! unused[i]);

        try
        {
            const auto tree = describe (parse (bytes));
            ++trees;
            if (damaged)
                EXPECT_NE (tree, originalTree) << what << " read a damaged file as the original";
            else
                EXPECT_EQ (tree, originalTree) << what;
        }
        catch (const BinarySetReader::Broken& error)
        {
            // Breaking is accepted for a change in unused bytes as well; only a parsed tree is
            // compared. An exception of another type is not caught and fails the test.
            ++broken;
            EXPECT_STRNE (error.what(), "") << what;
        }
    };

    // Every byte after the magic, one at a time, set to a few telling values.
    for (std::size_t at = 4; at < original.size(); ++at)
        for (const int value : {0x00, 0x01, 0x02, 0x7f, 0x80, 0xff, original[at] ^ 0x01, original[at] ^ 0x40})
            if (value != original[at])
            {
                // A fresh copy for each value keeps the changes from adding up, so a failure names
                // the one byte that caused it.
                auto bytes = original;
                bytes[at] = (std::uint8_t) value;
                check (bytes, "byte " + std::to_string (at) + " = " + std::to_string (value));
            }

    // And a few bytes at once.
    std::mt19937 random (1234);
    // The seed is fixed and the output of mt19937 is laid down by the C++ standard, so a failing
    // round can be repeated by its number.
    for (int round = 0; round < 3000; ++round)
    {
        auto bytes = original;
        const int flips = 1 + (int) (random() % 4);
        // Adding 4 leaves the signature intact, so the damage gets past the first check. An
        // assignment evaluates its right side first since C++17, so the value is drawn before the
        // position and the sequence does not vary between compilers. A position may be drawn
        // twice, so flips is an upper bound.
        for (int i = 0; i < flips; ++i)
            bytes[4 + random() % (bytes.size() - 4)] = (std::uint8_t) random();
        check (bytes, "round " + std::to_string (round));
    }

    // Both outcomes are met, so the damage reaches past the first checks.
    EXPECT_GT (trees, 100);
    EXPECT_GT (broken, 100);
}

// The two forms of a Tracktion edit: the binary value tree with its typed
// values, limits and defects, the repair of character references and of
// "base64:" attribute names in XML text, and the loader that tells them apart.

#include "Core/Readers/Tracktion/TracktionTree.h"

#include "Core/Readers/Common/ElementText.h"
#include "Core/Readers/Tracktion/TracktionTestEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
using namespace tracktiontest;
using test::elementText;

// Turns a tree into one line of text, name(attributes){children}, so that a whole edit compares as
// a string. Refused data becomes "invalid", and the error list is checked on the way, so the tests
// for defects need not look at it.
std::string readBinary (const std::string& bytes)
{
    const auto result = readTracktionBinaryEdit (bytes.data(), bytes.size());
    if (!result.root)
    {
        EXPECT_EQ (result.errors, (std::vector<std::string>{"Invalid ValueTree binary data"}));
        return "invalid";
    }
    return elementText (*result.root);
}

TEST (TracktionTree, binaryValuesBecomeAttributeTexts)
{
    // The second "i" is kept beside the first, in file order. NaN, the array (type 7) and the blob
    // (type 8) leave no attribute, while a value of size 0 and an empty text both leave an empty
    // one. The bytes of "l" have a 1 in fifth place, least significant first: 2^32 = 4294967296.
    const Node root{"EDIT",
                    {{"i", intValue (-42)},
                     {"t", value (2, "")},
                     {"f", value (3, "")},
                     {"d", doubleValue (0.5)},
                     {"nan", doubleValue (std::numeric_limits<double>::quiet_NaN())},
                     {"s", textValue ("Drums \xC3\xA4")},
                     {"empty", textValue ("")},
                     {"l", value (6, std::string ("\x00\x00\x00\x00\x01\x00\x00\x00", 8))},
                     {"none", compressed (0)},
                     {"array", value (7, "xyz")},
                     {"blob", value (8, std::string (20, 'b'))},
                     {"i", intValue (7)}},
                    {{"", {}, {}}, {"TRACK", {{"name", textValue ("A")}}, {}}}};
    EXPECT_EQ (readBinary (binaryEdit (root)),
               "EDIT(i=-42,t=1,f=0,d=0.5,s=Drums \xC3\xA4,empty=,l=4294967296,none=,i=7){()TRACK(name=A)}");
}

TEST (TracktionTree, binaryDefectsAreRefusedWhole)
{
    const auto good = binaryEdit ({"EDIT", {}, {}});
    // The smallest edit is the magic with its zero, then a property count of 0 and a child count
    // of 0, seven bytes in all. Several cases below are built from it or from its first five
    // bytes.
    EXPECT_EQ (good, std::string ("EDIT\0\0\0", 7));
    EXPECT_EQ (readBinary (good), "EDIT()");

    // Counts are held against the bytes that remain: a property takes at least three (a one-letter
    // name, its zero, a size of 0), so 20 bytes cannot hold 1000. The five magnitude bytes are
    // refused for their number, although the value they spell is just 1.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"magic alone", std::string ("EDIT\0", 5)},
        {"a byte left over", good + "x"},
        {"no magic", std::string ("EDITS\0\0", 7)},
        {"flag with a payload", binaryEdit ({"EDIT", {{"t", value (2, "x")}}, {}})},
        {"int of three bytes", binaryEdit ({"EDIT", {{"i", value (1, "abc")}}, {}})},
        {"text without its zero", binaryEdit ({"EDIT", {{"s", value (5, "abc")}}, {}})},
        {"empty property name", binaryEdit ({"EDIT", {{"", intValue (1)}}, {}})},
        {"size beyond the data",
         std::string ("EDIT\0", 5) + compressed (1) + "a" + std::string (1, '\0') + compressed (50)},
        {"count beyond a third", std::string ("EDIT\0", 5) + compressed (1000) + std::string (20, 'x')},
        {"child count beyond a quarter",
         std::string ("EDIT\0", 5) + compressed (0) + compressed (9) + std::string (20, '\0')},
        {"negative count", std::string ("EDIT\0", 5) + compressed (-1) + compressed (0)},
        {"five magnitude bytes", std::string ("EDIT\0", 5) + std::string ("\x05\x01\x00\x00\x00\x00", 6)},
        {"magnitude of 2^31", std::string ("EDIT\0", 5) + std::string ("\x04\x00\x00\x00\x80", 5) + compressed (0)},
        {"child name without zero", std::string ("EDIT\0", 5) + compressed (0) + compressed (1) + "ABCD"},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ (readBinary (bytes), "invalid") << what;

    // Nodes 64 deep are read; a node at depth 64 with a child is not.
    const auto nested = [] (int depth)
    {
        // The depth includes the root: the first N and the EDIT around it make two, and the loop
        // adds depth - 2 more. nested (3) gives EDIT, N, N.
        Node node{"N", {}, {}};
        for (int i = 2; i < depth; ++i)
            node = Node{"N", {}, {node}};
        return Node{"EDIT", {}, {node}};
    };
    EXPECT_NE (readBinary (binaryEdit (nested (tracktionMaxBinaryDepth))), "invalid");
    EXPECT_EQ (readBinary (binaryEdit (nested (tracktionMaxBinaryDepth + 1))), "invalid");
}

TEST (TracktionTree, characterReferencesXmlForbidsBecomeTheReplacementCharacter)
{
    // Forbidden are zero, surrogates such as D800, and numbers above 10FFFF; 1114112 is the first
    // of those. A malformed reference ends the repair, so the &#0; behind "&#x;" stays. The first
    // expected text is split because a "b" or "c" right after \xBD would be read as part of the
    // escape.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a&#0;b&#xD800;c&#65;&#x41;&#1114112;", "a\xEF\xBF\xBD"
                                                 "b\xEF\xBF\xBD"
                                                 "c&#65;&#x41;\xEF\xBF\xBD"},
        {"<!-- &#0; -->&#1;<![CDATA[&#2;]]>", "<!-- &#0; -->\xEF\xBF\xBD<![CDATA[&#2;]]>"},
        {"&#x;&#0;", "&#x;&#0;"},
        {"&#0", "&#0"},
        {"&#99999999999999999999;", "\xEF\xBF\xBD"},
        {"plain", "plain"},
        {"&", "&"},
    };
    for (const auto& [input, expected] : cases)
    {
        // The repair works in place, so it gets a copy and the input stays available for the
        // failure message.
        auto text = input;
        cleanCharacterReferences (text);
        EXPECT_EQ (text, expected) << input;
    }
}

TEST (TracktionTree, base64AttributeNamesAreRepairedOnlyInTags)
{
    // The same prefix stands in text, attribute values, a comment, a CDATA section and a
    // processing instruction. Just the attribute name in the tag may change, its colon becoming an
    // underscore.
    const std::string text =
        "base64:x <P base64:layout=\"base64:v\" a='base64:w'><!-- base64:c --><![CDATA[ base64:d ]]>"
        "<?pi base64:e?> base64:f</P>";
    EXPECT_EQ (prepareTracktionEditText (text.data(), text.size()),
               "base64:x <P base64_layout=\"base64:v\" a='base64:w'><!-- base64:c --><![CDATA[ base64:d ]]>"
               "<?pi base64:e?> base64:f</P>");
}

TEST (TracktionTree, theLoaderTellsTheTwoFormsApart)
{
    // The edit needs both repairs before it can be parsed, so this also shows that the loader
    // applies them to the XML form.
    const std::string xml = "<EDIT appVersion=\"12\"><PLUGIN type=\"vst\" base64:layout=\"1.A.\" n=\"&#1;\"/></EDIT>";
    const auto loaded = loadTracktionEditTree (xml.data(), xml.size());
    ASSERT_TRUE (loaded.root) << (loaded.errors.empty() ? "" : loaded.errors.front());
    EXPECT_EQ (elementText (*loaded.root), "EDIT(appVersion=12){PLUGIN(type=vst,base64_layout=1.A.,n=\xEF\xBF\xBD)}");

    const auto binary = std::string ("EDIT\0\0\0", 7);
    EXPECT_TRUE (loadTracktionEditTree (binary.data(), binary.size()).root);
    // Four bytes "EDIT" are text, and no XML.
    EXPECT_FALSE (loadTracktionEditTree ("EDIT", 4).root);
    // No data is no defect: the result has neither a root nor an error. A caller must therefore
    // check that the list is not empty before taking its first entry.
    const auto none = loadTracktionEditTree (nullptr, 0);
    EXPECT_FALSE (none.root);
    EXPECT_TRUE (none.errors.empty());
}
} // namespace
} // namespace sarnik

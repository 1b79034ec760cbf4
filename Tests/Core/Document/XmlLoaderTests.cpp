/*
 * Pins down which XML the loader accepts, the exact message for each refusal and the tree it
 * builds. Most inputs are written inline and run through parseXmlText; the refusal table also
 * sends each one through parseXmlBytes, which must agree. The helpers turn a result into a plain
 * string, with a marker in angle brackets for an unexpected outcome, so that one comparison covers
 * both cases. Several inputs break two rules at once and thereby fix the order of the loader's
 * checks.
 */
#include "Core/Document/XmlLoader.h"

#include <gtest/gtest.h>

using sarnik::XmlLoadResult;
using sarnik::parseXmlBytes;
using sarnik::parseXmlText;

namespace
{
// A prefix only: the parser's own description follows it, so those rows also depend on pugixml's
// wording. The other messages are compared whole and must match the loader letter for letter.
const std::string unreadable = "XML nicht lesbar: ";
const std::string badCharacter = "Ungueltiges UTF-8 oder verbotenes XML-Zeichen";
const std::string badReference = "Unbekannte oder verbotene Ersetzung";
const std::string secondRoot = "Mehr als ein Wurzelelement";
// Also expected for a processing instruction after the root, as in <a/><?pi x?>, and for a
// DOCTYPE.
const std::string beforeRoot = "Nicht erlaubter XML-Knoten vor der Wurzel";
const std::string tooDeep = "XML zu tief verschachtelt";
const std::string badName = "Nicht erlaubter XML-Name";
const std::string badAttribute = "Nicht erlaubtes XML-Attribut";
const std::string duplicateAttribute = "Doppeltes XML-Attribut";
const std::string badNode = "Nicht erlaubter XML-Knoten";
const std::string mixed = "Gemischter Inhalt";

// Wraps the innermost text in the given number of elements: nested (2, "x") gives <e><e>x</e></e>.
// An element passed as innermost adds one more level.
std::string nested (int levels, const char* innermost = "")
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<e>";
    text += innermost;
    for (int i = 0; i < levels; ++i)
        text += "</e>";
    return text;
}

/** The text of the single root, or a marker that says why there is none. */
std::string rootText (const XmlLoadResult& result)
{
    // The marker keeps an unexpected refusal from dereferencing an empty optional; it appears as a
    // readable mismatch instead.
    if (! result.root.has_value())
        return "<no root>";
    return result.root->text;
}

// Returns the message only if the load failed with exactly one error, so comparing with it also
// proves that no root was returned and that nothing else was reported.
std::string onlyError (const XmlLoadResult& result)
{
    if (result.root.has_value())
        return "<has root>";
    // Covers zero errors too, which keeps front() below from reading an empty list.
    if (result.errors.size() != 1)
        return "<" + std::to_string (result.errors.size()) + " errors>";
    return result.errors.front();
}
} // namespace

TEST (XmlLoader, refusesEveryBrokenRuleWithItsOwnMessage)
{
    struct Case
    {
        // A std::string and not a char pointer, so that the row with a zero byte keeps its full
        // length: 3 bytes for <a>, the zero, and 4 for </a> make 8.
        std::string xml;
        std::string message;
    };
    // Rows with two faults show which check runs first. An unclosed comment or CDATA section gives
    // the reference message and not pugixml's, so references are scanned before parsing. A DOCTYPE
    // with an unknown entity also fails on the reference, before the top level is walked. Among
    // the bytes, E0 82 80 would decode to 80 hex, which fits in two bytes, and F4 90 80 80 to
    // 110000 hex, one past the last code point.
    const Case cases[] = {
        // pugixml's verdict on text that is not well formed
        { "", unreadable + "No document element found" },
        { "<!-- only a comment -->", unreadable + "No document element found" },
        { "<?xml version=\"1.0\"?>", unreadable + "No document element found" },
        { "<a>", unreadable + "Start-end tags mismatch" },
        { "<a></b>", unreadable + "Start-end tags mismatch" },
        { "<a x=1/>", unreadable + "Error parsing element attribute" },
        { "< a/>", unreadable + "Could not determine tag type" },

        // UTF-8 and XML characters
        { "<a>\xC3\x28</a>", badCharacter },             // lead byte without continuation
        { "<a>\xE0\x82\x80</a>", badCharacter },         // overlong three-byte form
        { "<a>\xC0\x80</a>", badCharacter },             // overlong two-byte lead
        { "<a>\xC1\xBF</a>", badCharacter },             // overlong two-byte lead
        { "<a>\xF0\x8F\xBF\xBF</a>", badCharacter },     // overlong four-byte form
        { "<a>\xED\xA0\x80</a>", badCharacter },         // surrogate D800
        { "<a>\xED\xBF\xBF</a>", badCharacter },         // surrogate DFFF
        { "<a>\xF4\x90\x80\x80</a>", badCharacter },     // above 10FFFF
        { "<a>\xF5\x80\x80\x80</a>", badCharacter },     // lead byte F5
        { "<a>\x80</a>", badCharacter },                 // stray continuation byte
        { "<a>\xE2\x82</a>", badCharacter },             // sequence cut by '<'
        { "<a/>\xE2\x82", badCharacter },                // sequence cut by the end
        { "<a/>\xF0", badCharacter },                    // lead byte at the end
        { "<a>\xEF\xBF\xBE</a>", badCharacter },         // FFFE
        { "<a>\xEF\xBF\xBF</a>", badCharacter },         // FFFF
        { "<a>\x01</a>", badCharacter },                 // control character
        { "<a b=\"\x1F\"/>", badCharacter },             // control character in an attribute
        { std::string ("<a>\0</a>", 8), badCharacter }, // zero byte

        // entity and character references
        { "<a>&nbsp;</a>", badReference },
        { "<a>&#0;</a>", badReference },
        { "<a>&#x0;</a>", badReference },
        { "<a>&#1;</a>", badReference },
        { "<a>&#;</a>", badReference },
        { "<a>&#x;</a>", badReference },
        { "<a>&#65</a>", badReference },                 // no semicolon
        { "<a>&#x4G;</a>", badReference },
        { "<a>&#x110000;</a>", badReference },           // above 10FFFF
        { "<a>&#1114112;</a>", badReference },           // the same in decimal
        { "<a>&#x0000000000110000;</a>", badReference },
        { "<a>&#xD800;</a>", badReference },             // surrogate
        { "<a>&#xFFFE;</a>", badReference },
        { "<a>&amp</a>", badReference },
        { "<a>& b</a>", badReference },
        { "<a>&AMP;</a>", badReference },
        { "<a b=\"&custom;\"/>", badReference },         // in an attribute too
        { "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", badReference },
        { "<a><!-- never closed </a>", badReference },
        { "<a><!--></a>", badReference },                // "-->" must follow the opening four bytes
        { "<a><![CDATA[never closed</a>", badReference },

        // top-level structure
        { "<a/><b/>", secondRoot },
        { "<a/><!-- c --><a/>", secondRoot },
        { "<x:a/><b/>", secondRoot },                    // the top level is walked before the conversion
        { "<a/><b/><?pi x?>", secondRoot },              // the first fault in document order wins
        { "<!DOCTYPE a><a/>", beforeRoot },
        { "<a/><?pi x?>", beforeRoot },
        { "<?pi x?><a/><b/>", beforeRoot },
        { "<?xml version=\"1.0\"?><?xml-stylesheet href=\"s\"?><a/>", beforeRoot },

        // names, attributes and nodes inside the tree
        { "<x:a/>", badName },
        { "<a><b><x:c/></b></a>", badName },
        { "<a xmlns=\"urn:x\"/>", badAttribute },
        { "<a xmlns:x=\"urn:x\"/>", badAttribute },
        { "<a xml:lang=\"de\"/>", badAttribute },
        { "<a b=\"1\" b=\"2\"/>", duplicateAttribute },
        { "<a b=\"1\" c=\"1\" b=\"1\"/>", duplicateAttribute },
        { "<a><?pi x?></a>", badNode },
        { "<a><b><?pi?></b></a>", badNode },
        { "<a>t<b/></a>", mixed },
        { "<a><b/>t</a>", mixed },
        { "<a><b/> t </a>", mixed },
        { "<a><b/><![CDATA[x]]></a>", mixed },
        { "<a>t<x:b/></a>", badName }, // the children are converted before the text is judged

        // depth
        { nested (201), tooDeep },
        { nested (201, "<x:a/>"), tooDeep }, // the depth check comes first
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (onlyError (parseXmlText (c.xml)), c.message) << c.xml;
        // The explicit size lets the zero byte and the sequences cut off at the end reach the
        // loader as they stand.
        EXPECT_EQ (onlyError (parseXmlBytes (c.xml.data(), c.xml.size())), c.message) << c.xml;
    }
}

TEST (XmlLoader, keepsTextPiecesAsTheRulesSay)
{
    struct Case
    {
        std::string xml;
        std::string text;
    };
    // Text and CDATA pieces are joined across comments, and references are decoded in text but not
    // in CDATA. Whitespace is dropped only when the whole text consists of it; otherwise it stays,
    // apart from the line ends, where \r\n and a lone \r both become \n.
    const Case cases[] = {
        { "<a/>", "" },
        { "<a>x<!--c-->y</a>", "xy" },
        { "<a> x </a>", " x " },                             // not trimmed
        { "<a>   </a>", "" },                                // whitespace-only text is dropped
        { "<a>\t\r\n </a>", "" },
        { "<a><![CDATA[1 < 2]]></a>", "1 < 2" },
        { "<a>x<![CDATA[<&>]]>y</a>", "x<&>y" },
        { "<a><![CDATA[&nbsp;]]><!-- &bogus; --></a>", "&nbsp;" }, // no reference check inside either
        { "<a>&#x41;&amp;</a>", "A&" },
        { "<a>&lt;&gt;&quot;&apos;&#65;&#x62;&#x4A;</a>", "<>\"'AbJ" },
        // The upper-case form passes the reference check, but pugixml decodes only "&#x" and keeps it as written.
        { "<a>&#X42;</a>", "&#X42;" },
        { "<a>&#x10FFFF;&#9;</a>", "\xF4\x8F\xBF\xBF\t" },
        { "<a>x\r\ny\rz</a>", "x\ny\nz" },                  // end-of-line normalisation
        { "<a>\x7F\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5</a>", "\x7F\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5" },
        { "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA4</a>", "\xC3\xA4" }, // declared encoding ignored
        { "<!-- before --><?xml-none?>", "<no root>" },
    };

    for (const auto& c : cases)
    {
        const auto result = parseXmlText (c.xml);
        EXPECT_EQ (rootText (result), c.text) << c.xml;
        // The last row expects no root, so the demand for an empty error list applies only where a
        // tree came back.
        if (result.root.has_value())
        {
            EXPECT_TRUE (result.errors.empty()) << c.xml;
        }
    }
}

TEST (XmlLoader, buildsTheTreeInDocumentOrder)
{
    // Comments and indentation surround the elements on purpose: neither may turn into a child,
    // into text or into an error about mixed content.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!-- before -->\n"
                            "<Project version=\"1.0\" name=\"A &amp; B\" tab=\"x\ty\">\n"
                            "  <Track id=\"t1\"><Name>Lead</Name></Track>\n"
                            "  <!-- between -->\n"
                            "  <Track id=\"t2\" empty=\"\"/>\n"
                            "  <Arrangement/>\n"
                            "</Project>\n"
                            "<!-- after -->\n";

    const auto result = parseXmlText (xml);
    // Has to be an ASSERT, because the root is dereferenced below. onlyError is called only if
    // this fails and then supplies the loader's message.
    ASSERT_TRUE (result.root.has_value()) << onlyError (result);
    EXPECT_TRUE (result.errors.empty());

    const auto& project = *result.root;
    EXPECT_EQ (project.name, "Project");
    // The line breaks and spaces between the children are whitespace only, so they are dropped and
    // do not count as text beside elements.
    EXPECT_TRUE (project.text.empty());
    // The counts here and for the children are asserted before indexing, since a short vector
    // would otherwise be read past its end.
    ASSERT_EQ (project.attributes.size(), 3u);
    EXPECT_EQ (project.attributes[0], (sarnik::XmlAttribute { "version", "1.0" }));
    EXPECT_EQ (project.attributes[1], (sarnik::XmlAttribute { "name", "A & B" }));
    EXPECT_EQ (project.attributes[2], (sarnik::XmlAttribute { "tab", "x y" })); // tab in a value becomes a space

    // Two tracks and the arrangement; the comment between the tracks leaves no node behind.
    ASSERT_EQ (project.children.size(), 3u);
    EXPECT_EQ (project.children[0].name, "Track");
    EXPECT_EQ (*sarnik::findAttribute (project.children[0], "id"), "t1");
    ASSERT_EQ (project.children[0].children.size(), 1u);
    EXPECT_EQ (project.children[0].children[0].text, "Lead");
    // An attribute with an empty value is kept, and at its own position after id.
    EXPECT_EQ (project.children[1].attributes[1], (sarnik::XmlAttribute { "empty", "" }));
    EXPECT_EQ (project.children[2].name, "Arrangement");
}

TEST (XmlLoader, bytesSkipOneByteOrderMarkAndRefuseAMissingBuffer)
{
    const std::string plain = "<a b=\"1\"><c/></a>";
    // The three bytes of the UTF-8 byte order mark, placed before the same document so that both
    // results can be compared.
    const std::string withMark = "\xEF\xBB\xBF" + plain;

    const auto fromText = parseXmlText (plain);
    const auto fromBytes = parseXmlBytes (withMark.data(), withMark.size());
    ASSERT_TRUE (fromText.root.has_value());
    ASSERT_TRUE (fromBytes.root.has_value()) << onlyError (fromBytes);
    // A mark that was not skipped would be character data ahead of the root; the name, attributes
    // and child must come out as without it.
    EXPECT_EQ (fromBytes.root->name, "a");
    EXPECT_EQ (fromBytes.root->attributes, fromText.root->attributes);
    ASSERT_EQ (fromBytes.root->children.size(), 1u);
    EXPECT_EQ (fromBytes.root->children[0].name, "c");

    // A null pointer is refused with its own message only when a length is claimed. With length 0
    // it counts as empty input and gets the same message as an empty string.
    EXPECT_EQ (onlyError (parseXmlBytes (nullptr, 5)), "Keine XML-Bytes");
    EXPECT_EQ (onlyError (parseXmlBytes (nullptr, 0)), unreadable + "No document element found");
    // Once the mark is skipped nothing is left, so this too ends as an empty document.
    EXPECT_EQ (onlyError (parseXmlBytes ("\xEF\xBB\xBF", 3)), unreadable + "No document element found");
    EXPECT_EQ (onlyError (parseXmlBytes ("\xEF\xBB", 2)), badCharacter); // too short to be a mark
}

TEST (XmlLoader, acceptsTwoHundredLevelsAndRefusesDeeperTreesWithoutOverflowing)
{
    // 200 is the last depth accepted; the refusal table has 201 as the first one refused, so
    // together they fix the limit exactly.
    const auto deepest = parseXmlText (nested (200, "bottom"));
    ASSERT_TRUE (deepest.root.has_value()) << onlyError (deepest);
    const auto* node = &*deepest.root;
    // Starts at 1 because the root is itself a level; each step down adds one.
    int levels = 1;
    // Following the first child is enough, as each nested element has at most one. The innermost
    // holds only text, which ends the loop.
    while (! node->children.empty())
    {
        node = &node->children.front();
        ++levels;
    }
    EXPECT_EQ (levels, 200);
    EXPECT_EQ (node->text, "bottom");

    // Far deeper than any stack would take in a recursive descent.
    EXPECT_EQ (onlyError (parseXmlText (nested (100000))), tooDeep);

    // The limit counts element levels only, not siblings.
    std::string wide = "<a>";
    // All 5000 elements lie on level 2. A counter that went up per element without coming down
    // again would pass 200 here and refuse the document.
    for (int i = 0; i < 5000; ++i)
        wide += "<b/>";
    wide += "</a>";
    const auto wideResult = parseXmlText (wide);
    ASSERT_TRUE (wideResult.root.has_value());
    EXPECT_EQ (wideResult.root->children.size(), 5000u);
}

TEST (XmlLoader, findsADuplicateAttributeAmongMany)
{
    // The tag is left open so that each case below can add further attributes and close it.
    std::string many = "<a";
    // Gives n0="0" to n99="99", all distinct, so the list is valid until a name is repeated.
    for (int i = 0; i < 100; ++i)
        many += " n" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    const auto fine = parseXmlText (many + "/>");
    ASSERT_TRUE (fine.root.has_value());
    EXPECT_EQ (fine.root->attributes.size(), 100u);
    // The last index still holds the last attribute written, so a long list keeps its order.
    EXPECT_EQ (fine.root->attributes[99], (sarnik::XmlAttribute { "n99", "99" }));

    // The repeated name matches one near the start, with 96 others in between; the next case
    // repeats the name directly before it. The values differ, so the name alone makes a duplicate.
    EXPECT_EQ (onlyError (parseXmlText (many + " n3=\"again\"/>")), duplicateAttribute);
    EXPECT_EQ (onlyError (parseXmlText (many + " n99=\"again\"/>")), duplicateAttribute);
}

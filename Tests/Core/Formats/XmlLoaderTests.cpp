#include "Core/Formats/XmlLoader.h"

#include "Core/Platform/WorkerPool.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <vector>

using sarnik::XmlLoadResult;
using sarnik::parseXmlBytes;
using sarnik::parseXmlText;

namespace
{
const std::string unreadable = "XML nicht lesbar: ";
const std::string badCharacter = "Ungueltiges UTF-8 oder verbotenes XML-Zeichen";
const std::string badReference = "Unbekannte oder verbotene Ersetzung";
const std::string secondRoot = "Mehr als ein Wurzelelement";
const std::string beforeRoot = "Nicht erlaubter XML-Knoten vor der Wurzel";
const std::string tooDeep = "XML zu tief verschachtelt";
const std::string badName = "Nicht erlaubter XML-Name";
const std::string badAttribute = "Nicht erlaubtes XML-Attribut";
const std::string duplicateAttribute = "Doppeltes XML-Attribut";
const std::string badNode = "Nicht erlaubter XML-Knoten";
const std::string mixed = "Gemischter Inhalt";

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
    if (! result.root.has_value())
        return "<no root>";
    return result.root->text;
}

std::string onlyError (const XmlLoadResult& result)
{
    if (result.root.has_value())
        return "<has root>";
    if (result.errors.size() != 1)
        return "<" + std::to_string (result.errors.size()) + " errors>";
    return result.errors.front();
}
} // namespace

TEST (XmlLoader, refusesEveryBrokenRuleWithItsOwnMessage)
{
    struct Case
    {
        std::string xml;
        std::string message;
    };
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
        // An element's own faults come before its children's, a child's before a node after it.
        { "<a b=\"1\" b=\"2\"><x:c/></a>", duplicateAttribute },
        { "<a x:b=\"1\"><?pi?></a>", badAttribute },
        { "<a><x:b/><?pi?></a>", badName },
        { "<a><?pi?><x:b/></a>", badNode },
        { "<a>t<?pi?><b/></a>", badNode },
        { "<a><b/><c><?pi?></c><x:d/></a>", badNode },

        // depth
        { nested (201), tooDeep },
        { nested (201, "<x:a/>"), tooDeep }, // the depth check comes first
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (onlyError (parseXmlText (c.xml)), c.message) << c.xml;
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
    const Case cases[] = {
        { "<a/>", "" },
        { "<a>x<!--c-->y</a>", "xy" },
        { "<a> x </a>", " x " },                             // not trimmed
        { "<a>   </a>", "" },                                // whitespace-only text is dropped
        { "<a>\t\r\n </a>", "" },
        { "<a><![CDATA[ ]]><b/><![CDATA[\t]]></a>", "" },    // whitespace beside child elements is dropped
        { "<a><![CDATA[ ]]></a>", " " },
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
        if (result.root.has_value())
        {
            EXPECT_TRUE (result.errors.empty()) << c.xml;
        }
    }
}

TEST (XmlLoader, buildsTheTreeInDocumentOrder)
{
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
    ASSERT_TRUE (result.root.has_value()) << onlyError (result);
    EXPECT_TRUE (result.errors.empty());

    const auto& project = *result.root;
    EXPECT_EQ (project.name, "Project");
    EXPECT_TRUE (project.text.empty());
    ASSERT_EQ (project.attributes.size(), 3u);
    EXPECT_EQ (project.attributes[0], (sarnik::XmlAttribute { "version", "1.0" }));
    EXPECT_EQ (project.attributes[1], (sarnik::XmlAttribute { "name", "A & B" }));
    EXPECT_EQ (project.attributes[2], (sarnik::XmlAttribute { "tab", "x y" })); // tab in a value becomes a space

    ASSERT_EQ (project.children.size(), 3u);
    EXPECT_EQ (project.children[0].name, "Track");
    EXPECT_EQ (*sarnik::findAttribute (project.children[0], "id"), "t1");
    ASSERT_EQ (project.children[0].children.size(), 1u);
    EXPECT_EQ (project.children[0].children[0].text, "Lead");
    EXPECT_EQ (project.children[1].attributes[1], (sarnik::XmlAttribute { "empty", "" }));
    EXPECT_EQ (project.children[2].name, "Arrangement");
}

TEST (XmlLoader, bytesSkipOneByteOrderMarkAndRefuseAMissingBuffer)
{
    const std::string plain = "<a b=\"1\"><c/></a>";
    const std::string withMark = "\xEF\xBB\xBF" + plain;

    const auto fromText = parseXmlText (plain);
    const auto fromBytes = parseXmlBytes (withMark.data(), withMark.size());
    ASSERT_TRUE (fromText.root.has_value());
    ASSERT_TRUE (fromBytes.root.has_value()) << onlyError (fromBytes);
    EXPECT_EQ (fromBytes.root->name, "a");
    EXPECT_EQ (fromBytes.root->attributes, fromText.root->attributes);
    ASSERT_EQ (fromBytes.root->children.size(), 1u);
    EXPECT_EQ (fromBytes.root->children[0].name, "c");

    EXPECT_EQ (onlyError (parseXmlBytes (nullptr, 5)), "Keine XML-Bytes");
    EXPECT_EQ (onlyError (parseXmlBytes (nullptr, 0)), unreadable + "No document element found");
    EXPECT_EQ (onlyError (parseXmlBytes ("\xEF\xBB\xBF", 3)), unreadable + "No document element found");
    EXPECT_EQ (onlyError (parseXmlBytes ("\xEF\xBB", 2)), badCharacter); // too short to be a mark
}

TEST (XmlLoader, acceptsTwoHundredLevelsAndRefusesDeeperTreesWithoutOverflowing)
{
    const auto deepest = parseXmlText (nested (200, "bottom"));
    ASSERT_TRUE (deepest.root.has_value()) << onlyError (deepest);
    const auto* node = &*deepest.root;
    int levels = 1;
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
    for (int i = 0; i < 5000; ++i)
        wide += "<b/>";
    wide += "</a>";
    const auto wideResult = parseXmlText (wide);
    ASSERT_TRUE (wideResult.root.has_value());
    EXPECT_EQ (wideResult.root->children.size(), 5000u);
}

TEST (XmlLoader, findsADuplicateAttributeAmongMany)
{
    std::string many = "<a";
    for (int i = 0; i < 100; ++i)
        many += " n" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    const auto fine = parseXmlText (many + "/>");
    ASSERT_TRUE (fine.root.has_value());
    EXPECT_EQ (fine.root->attributes.size(), 100u);
    EXPECT_EQ (fine.root->attributes[99], (sarnik::XmlAttribute { "n99", "99" }));

    EXPECT_EQ (onlyError (parseXmlText (many + " n3=\"again\"/>")), duplicateAttribute);
    EXPECT_EQ (onlyError (parseXmlText (many + " n99=\"again\"/>")), duplicateAttribute);
}

namespace
{
/** Text put in an element's content, and the loader's message for it: empty when it loads. */
struct PlacedText
{
    std::string text;
    std::string message;
};

/** Long runs are checked in blocks: each text is put at every position of a block in a
    run of plain bytes, and must get its verdict wherever it stands. */
void expectVerdictsWhereverTheyStand (const std::vector<PlacedText>& cases)
{
    for (const auto& c : cases)
    {
        for (std::size_t at = 0; at <= 40; ++at)
        {
            std::string text (48, 'x');
            text.insert (at, c.text);
            const auto result = parseXmlText ("<a>" + text + "</a>");
            if (c.message.empty())
            {
                EXPECT_TRUE (result.root.has_value()) << c.text << " at " << at << ": " << onlyError (result);
            }
            else
            {
                EXPECT_EQ (onlyError (result), c.message) << c.text << " at " << at;
            }
        }
    }
}
} // namespace

TEST (XmlLoader, checksEveryCharacterOfLongTextsWhereverItStands)
{
    const std::string allowed;
    expectVerdictsWhereverTheyStand ({
        { "\x01", badCharacter }, { "\x1F", badCharacter }, { "\x08", badCharacter }, { "\x80", badCharacter },
        { "\xFF", badCharacter }, { "\xC3\x28", badCharacter }, { "\xEF\xBF\xBE", badCharacter },
        { "\xED\xA0\x80", badCharacter }, { "\t", allowed }, { "\n", allowed }, { "\r", allowed }, { "\x7F", allowed },
        { "\xC3\xA4", allowed }, { "\xE2\x82\xAC", allowed }, { "\xF0\x9F\x8E\xB5", allowed },
        // a character right after another, across a block's end as well
        { "\xF0\x9F\x8E\xB5\xC3\xA4", allowed }, { "\xC3\xA4\x80", badCharacter }, { "\xE2\x82\xAC\x01", badCharacter },
        { "\xE2\x82\xAC\xF0\x9F\x8E", badCharacter },
    });
}

TEST (XmlLoader, checksEveryReferenceOfLongTextsWhereverItStands)
{
    // What a comment or CDATA section holds is passed over.
    const std::string allowed;
    expectVerdictsWhereverTheyStand ({
        { "&amp;", allowed }, { "&#x41;&#65;", allowed }, { "!", allowed }, { "&lt;!&gt;", allowed },
        { "<!-- & -->", allowed }, { "<![CDATA[ &x; ]]>", allowed }, { "<!-- a -->&quot;<!-- b -->", allowed },
        { "&", badReference }, { "&nbsp;", badReference }, { "&amp;&", badReference }, { "<!-- a -->&b;", badReference },
        { "&amp;<!-- never closed", badReference }, { "<![CDATA[ never closed", badReference },
    });
}

namespace
{
/** The plain tree pugixml sees, with none of the loader's checks: what an accepted document must become. */
void appendReference (const pugi::xml_node& element, sarnik::XmlNode& out)
{
    out.name = element.name();
    for (auto attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        out.attributes.emplace_back (attribute.name(), attribute.value());

    std::string text;
    for (auto child = element.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_element)
            appendReference (child, out.children.emplace_back());
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    if (out.children.empty())
        out.text = text;
}

sarnik::XmlNode referenceTree (const std::string& xml)
{
    pugi::xml_document document;
    document.load_buffer (xml.data(), xml.size(), pugi::parse_full, pugi::encoding_utf8);
    sarnik::XmlNode root;
    appendReference (document.document_element(), root);
    return root;
}

/** Empty when both trees are equal; else where they part. */
std::string difference (const sarnik::XmlNode& a, const sarnik::XmlNode& b, const std::string& path)
{
    if (a.name != b.name)
        return path + ": name '" + a.name + "' / '" + b.name + "'";
    if (a.attributes != b.attributes)
        return path + "/" + a.name + ": attributes";
    if (a.text != b.text)
        return path + "/" + a.name + ": text '" + a.text + "' / '" + b.text + "'";
    if (a.children.size() != b.children.size())
        return path + "/" + a.name + ": " + std::to_string (a.children.size()) + " / "
               + std::to_string (b.children.size()) + " children";
    for (std::size_t i = 0; i < a.children.size(); ++i)
    {
        auto inner = difference (a.children[i], b.children[i], path + "/" + a.name + "[" + std::to_string (i) + "]");
        if (! inner.empty())
            return inner;
    }
    return {};
}

std::string differenceFromReference (const std::string& xml)
{
    const auto loaded = parseXmlText (xml);
    if (! loaded.root.has_value())
        return "refused: " + onlyError (loaded);
    return difference (*loaded.root, referenceTree (xml), "");
}

/** A document of more than a MiB, large enough for its subtrees to be converted on the helper
    threads; track 60 is far larger than the rest. 'inserts' puts text at the end of the
    tracks given, and under key -1 at the end of the root. */
std::string largeDocument (const std::map<int, std::string>& inserts = {})
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project version=\"1.0\">\n";
    for (int track = 0; track < 120; ++track)
    {
        const auto id = std::to_string (track);
        xml += "  <Track id=\"" + id + "\" note=\"a &gt; b\">\n";
        if (track % 7 == 0)
            xml += "    <!-- <Fake/> -->\n";
        if (track % 11 == 0)
            xml += "    <Data><![CDATA[</Track>]]> &amp; more</Data>\n";
        const int clips = track == 60 ? 1500 : 100;
        for (int clip = 0; clip < clips; ++clip)
            xml += "    <Clip time=\"" + std::to_string (clip) + "\" name=\"&lt;x&gt; &#x41;\r\n\">"
                   + "<Notes><Note key=\"60\"/><Note key='61'/></Notes><Name>Take &amp; " + id + "</Name></Clip>\n";
        if (const auto found = inserts.find (track); found != inserts.end())
            xml += found->second;
        xml += "  </Track>\n";
    }
    if (const auto found = inserts.find (-1); found != inserts.end())
        xml += found->second;
    return xml + "</Project>\n";
}
} // namespace

TEST (XmlLoader, convertsEveryAcceptedDocumentIntoPugixmlsTree)
{
    std::string many = "<a";
    for (int i = 0; i < 40; ++i)
        many += " n" + std::to_string (i) + "=\"&#x41;" + std::to_string (i) + "\"";
    many += "/>";

    const std::string cases[] = {
        "<a/>",
        "<?xml version=\"1.0\"?>\n<!-- c --><a b=\"1\" c='2'/><!-- d -->",
        "<a b=\"x\ty\nz\r\nw\"> x <!-- c --> y </a>",
        "<a>1<![CDATA[2]]>3<!--4-->5</a>",
        "<a>\n  <b/>\n  <!-- c -->\n  <c>t&amp;&lt;&#65;</c>\n  <![CDATA[ \r\n ]]>\n</a>",
        "<a><b><c><d>deep</d></c></b><b k=\"\"/></a>",
        "<A-b.c_1 d-e.f_2=\"x\">a really rather long text that is not stored in place</A-b.c_1>",
        "<\xC3\xA4 \xC3\xB6=\"\xE2\x82\xAC\"/>",
        many,
        nested (200, "x"),
    };
    for (const auto& xml : cases)
        EXPECT_EQ (differenceFromReference (xml), "") << xml;

    const auto large = largeDocument();
    ASSERT_GT (large.size(), std::size_t (1) << 20);
    EXPECT_EQ (differenceFromReference (large), "");
}

TEST (XmlLoader, findsTheFirstFaultOfALargeDocumentInDocumentOrder)
{
    const std::string duplicate = "<Bad a=\"1\" a=\"2\"/>";
    const std::string colonName = "<x:Bad/>";
    const std::string mixedChild = "<Bad>text<More/></Bad>";

    const struct
    {
        std::map<int, std::string> inserts;
        std::string message;
    } cases[] = {
        { { { 40, duplicate }, { 100, colonName } }, duplicateAttribute },
        { { { 40, colonName }, { 100, duplicate } }, badName },
        { { { 0, mixedChild }, { 119, colonName } }, mixed },
        { { { 119, colonName }, { 0, "<Ok/>" } }, badName },
        // Track 60 is large: its own text, its nodes and its children's faults all in order.
        { { { 60, "stray text" }, { 61, colonName } }, mixed },
        { { { 60, colonName + "stray text" } }, badName },
        { { { 60, "<?pi?>" }, { 90, duplicate } }, badNode },
        { { { 10, mixedChild }, { 60, "<?pi?>" } }, mixed },
        { { { 100, nested (199) }, { 110, duplicate } }, tooDeep },
        { { { 100, duplicate }, { 110, nested (199) } }, duplicateAttribute },
        // Text beside the root's children is seen after all of them.
        { { { -1, "stray text" }, { 119, duplicate } }, duplicateAttribute },
        { { { -1, "stray text" } }, mixed },
        { { { -1, "<a xmlns=\"u\"/>" } }, badAttribute },
        // The text checks and pugixml's own refusal keep their order too.
        { { { 50, "\x01" } }, badCharacter },
        { { { 50, "&nbsp;" } }, badReference },
        { { { 30, "&nbsp;" }, { 90, "\xC3\x28" } }, badCharacter },
        { { { 30, "</Wrong>" }, { 90, "&nbsp;" } }, badReference },
        { { { 30, "</Wrong>" }, { 90, "\x01" } }, badCharacter },
        { { { 30, "</Wrong>" } }, unreadable + "Start-end tags mismatch" },
    };
    for (const auto& c : cases)
    {
        const auto xml = largeDocument (c.inserts);
        ASSERT_GT (xml.size(), std::size_t (1) << 20);
        EXPECT_EQ (onlyError (parseXmlText (xml)), c.message) << c.inserts.begin()->second;
    }
}

namespace
{
/** One list of tens of thousands of small events, comments and line breaks between them and
    now and then an event with children, as a dense automation course is written; 'inserts'
    puts text before the events given. */
std::string longListDocument (const std::map<int, std::string>& inserts = {})
{
    std::string xml = "<Set><Head a=\"1\"/><Events>\n";
    for (int event = 0; event < 40000; ++event)
    {
        if (const auto found = inserts.find (event); found != inserts.end())
            xml += found->second;
        if (event % 97 == 0)
            xml += "<!-- " + std::to_string (event) + " -->";
        if (event % 1000 == 999)
            xml += "<Event Id=\"" + std::to_string (event) + "\"><Inner v=\"x\"/><Inner v=\"y\"/></Event>\n";
        else
            xml += "<Event Id=\"" + std::to_string (event) + "\" Time=\"" + std::to_string (event * 0.25)
                   + "\" Value=\"120\"/>\n";
    }
    return xml + "</Events><Tail/></Set>";
}
} // namespace

TEST (XmlLoader, aLongListOfSmallElementsIsConvertedWholeAndItsFirstFaultFound)
{
    const auto xml = longListDocument();
    ASSERT_GT (xml.size(), std::size_t (1) << 20);
    EXPECT_EQ (differenceFromReference (xml), "");

    const std::string duplicate = "<Bad a=\"1\" a=\"2\"/>";
    const std::string colonName = "<x:Bad/>";
    const struct
    {
        std::map<int, std::string> inserts;
        std::string message;
    } cases[] = {
        { { { 30000, duplicate }, { 39999, colonName } }, duplicateAttribute },
        { { { 1, colonName }, { 20000, duplicate } }, badName },
        { { { 25000, "<?pi?>" } }, badNode },
        { { { 12345, "text" } }, mixed },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onlyError (parseXmlText (longListDocument (c.inserts))), c.message) << c.inserts.begin()->second;
}

namespace
{
/** What parseOwnedXmlBytes makes of the text, given its own copy of the bytes. */
XmlLoadResult parseOwnedCopy (const std::string& xml)
{
    std::vector<std::uint8_t> bytes (xml.begin(), xml.end());
    return sarnik::parseOwnedXmlBytes (bytes);
}

/** Empty when the parse in owned bytes answers as parseXmlBytes does: the same tree or the same error. */
std::string ownedParseDifference (const std::string& xml)
{
    const auto readOnly = parseXmlBytes (xml.data(), xml.size());
    const auto owned = parseOwnedCopy (xml);
    if (readOnly.root.has_value() != owned.root.has_value())
        return "read only: " + onlyError (readOnly) + ", owned: " + onlyError (owned);
    if (! readOnly.root.has_value())
        return readOnly.errors == owned.errors ? "" : "read only: " + onlyError (readOnly) + ", owned: " + onlyError (owned);
    return difference (*readOnly.root, *owned.root, "");
}

/** A document of one long text of the given character, past the size from which the checks are shared out. */
std::string longTextDocument (const std::string& character)
{
    std::string text;
    while (text.size() < (std::size_t (3) << 19))
        text += character;
    return "<a>" + text + "</a>";
}
} // namespace

TEST (XmlLoader, parsesOwnedBytesInPlaceWithTheAnswersOfTheReadOnlyParse)
{
    std::vector<std::string> cases = {
        "",
        "<a/>",
        "\xEF\xBB\xBF<a b=\"1\">t&amp;&#65;</a>",
        "\xEF\xBB\xBF",
        "<a>\x01</a>",
        "<a>&nbsp;</a>",
        "<a><b></a>",
        "<a b=\"1\" b=\"2\"/>",
        largeDocument(),
        "\xEF\xBB\xBF" + largeDocument(),
        largeDocument ({ { 40, "<Bad a=\"1\" a=\"2\"/>" }, { 100, "<x:Bad/>" } }),
        largeDocument ({ { 30, "</Wrong>" }, { 90, "&nbsp;" } }),
        largeDocument ({ { 30, "&nbsp;" }, { 90, "\xC3\x28" } }),
        largeDocument ({ { 60, "<!-- open comment" } }),
        largeDocument ({ { -1, "<![CDATA[ unclosed" } }),
    };

    // Multi-byte characters everywhere, so that the pieces of the shared character check
    // meet them wherever they begin; four-byte ones leave no plain byte to cut at.
    for (const std::string character : { "\xC3\xA4x", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5", "a\xE2\x82\xAC\xC3\xB6" })
        cases.push_back (longTextDocument (character));

    // One bad byte at each place where a piece may begin, and one just before it.
    const auto valid = longTextDocument ("\xE2\x82\xAC");
    const auto pieces = (std::size_t) sarnik::WorkerPool::helperCount() + 1;
    for (std::size_t k = 1; k < pieces; ++k)
        for (const std::size_t shift : { 0, 1, 2, 3 })
        {
            auto broken = valid;
            broken[broken.size() * k / pieces + shift - 1] = '\xFF';
            cases.push_back (broken);
        }

    for (const auto& xml : cases)
        EXPECT_EQ (ownedParseDifference (xml), "") << xml.substr (0, 60);

    EXPECT_TRUE (parseOwnedCopy (longTextDocument ("\xF0\x9F\x8E\xB5")).root.has_value());
    EXPECT_EQ (onlyError (parseOwnedCopy (valid.substr (0, valid.size() - 6) + "\xE2\x82</a>")), badCharacter);
}

TEST (XmlLoader, refusesATextBeyondItsBudgetOfElementsAndAttributesBeforeBuildingAnything)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::size_t elements;
        std::size_t attributes;
    };

    // Children placed at every offset from a 16-byte block's start, so that a '<' at the
    // end of a block meets the '/' at the start of the next one.
    std::string shifted = "<r>";
    for (int i = 0; i < 40; ++i)
        shifted += std::string ((std::size_t) i % 17, ' ') + "<c k=\"v\"></c>";
    shifted += "</r>";

    const std::vector<Case> cases{
        {"one empty element", "<a/>", 1, 0},
        {"end tags do not count", "<a x=\"1\" y=\"2\"><b></b></a>", 2, 2},
        {"children at every offset", shifted, 41, 40},
        {"a declaration and a comment count, so does what the comment holds",
         "<?xml version=\"1.0\"?><a><!-- <b> x=y --></a>", 4, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const sarnik::XmlBudget exact{c.elements, c.attributes};
        EXPECT_TRUE (parseXmlText (c.xml, exact).root.has_value());

        const sarnik::XmlBudget fewerElements{c.elements - 1, c.attributes};
        const auto elementsText = "Zu viele XML-Elemente: mehr als " + std::to_string (c.elements - 1);
        EXPECT_EQ (onlyError (parseXmlText (c.xml, fewerElements)), elementsText);
        EXPECT_EQ (onlyError (parseXmlBytes (c.xml.data(), c.xml.size(), fewerElements)), elementsText);
        std::vector<std::uint8_t> owned (c.xml.begin(), c.xml.end());
        EXPECT_EQ (onlyError (sarnik::parseOwnedXmlBytes (owned, fewerElements)), elementsText);

        if (c.attributes > 0)
        {
            const sarnik::XmlBudget fewerAttributes{c.elements, c.attributes - 1};
            EXPECT_EQ (onlyError (parseXmlText (c.xml, fewerAttributes)),
                       "Zu viele XML-Attribute: mehr als " + std::to_string (c.attributes - 1));
        }
    }

    // The budget comes before every other rule: a text beyond it is not even parsed.
    EXPECT_EQ (onlyError (parseXmlText ("<a><b>\x01</a>", sarnik::XmlBudget{1, 0})),
               "Zu viele XML-Elemente: mehr als 1");

    // Nor does a bad character hide the elements after it.
    std::string faultFirst = "<a>\x01";
    for (int i = 0; i < 40; ++i)
        faultFirst += "<b/>";
    faultFirst += "</a>";
    EXPECT_EQ (onlyError (parseXmlText (faultFirst, sarnik::XmlBudget{10, 0})), "Zu viele XML-Elemente: mehr als 10");
    std::vector<std::uint8_t> ownedFaultFirst (faultFirst.begin(), faultFirst.end());
    EXPECT_EQ (onlyError (sarnik::parseOwnedXmlBytes (ownedFaultFirst, sarnik::XmlBudget{10, 0})),
               "Zu viele XML-Elemente: mehr als 10");
}

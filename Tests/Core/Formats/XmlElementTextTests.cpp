/*
 * Checks that XML text written by the project's own code matches what juce::XmlElement writes,
 * byte for byte. List entries can skip the element tree: an XmlListText collects them as text,
 * XmlListTexts ties that text to the element it belongs under, and the writer or stream is then
 * given both the tree and the lists. The lists must therefore be filled and added before anything
 * is written. Most comparisons build the same content once as elements and once as list text; the
 * stream is held against the text written in one piece.
 */
#include "Core/Formats/XmlElementText.h"

#include <gtest/gtest.h>

namespace
{
// The reference text. writeTo gets no format, so the header, line ends, indentation and wrapping
// are the framework's defaults.
std::string frameworkText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out);
    return out.toString().toStdString();
}
} // namespace

TEST (XmlElementText, isByteForByteTheFrameworksDefaultText)
{
    juce::XmlElement root ("Project");
    root.setAttribute ("version", "1.0");
    auto& many = *root.createNewChildElement ("Many");
    // Twelve attributes on one element make its start tag wrap more than once.
    for (int i = 0; i < 12; ++i)
        many.setAttribute ("attribute" + juce::String (i), juce::String (i * 1000.25));
    many.createNewChildElement ("Empty");
    auto& text = *root.createNewChildElement ("Texts");
    // Holds the characters that matter to escaping in an attribute: both quotes, ampersand, angle
    // brackets, tab and line ends.
    text.setAttribute ("quotes", "\"a\" & 'b' <c> d\te\r\nf");
    // Two-, three- and four-byte characters and 0x7F; fromUTF8 is needed because the plain
    // juce::String constructor expects ASCII.
    text.setAttribute ("letters", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb9 \x7f"));
    text.setAttribute ("plain", " .,;:-()_+=?!$#@[]/|*%~{}'\\`^");
    // Text, an element and text again under one parent, so that line breaks and indentation are
    // compared in mixed content as well.
    text.addTextElement ("inline <text>\n& more");
    text.createNewChildElement ("AfterText")->setAttribute ("x", "1");
    text.addTextElement ("tail");
    auto* deep = root.createNewChildElement ("A");
    // Leaves deep at Level5, below Project, A and five other levels, so its indentation is
    // compared too.
    for (int level = 0; level < 6; ++level)
        deep = deep->createNewChildElement ("Level" + juce::String (level));
    // The name has 49 bytes and the value 35, so this attribute alone passes the 60 at which the
    // line wraps and the next one starts a new line.
    deep->setAttribute ("aVeryLongAttributeNameThatAloneFillsMostOfTheLine", "and a value that passes sixty bytes");
    deep->setAttribute ("next", "wrapped");
    deep->setAttribute ("third", "");

    // An inner element is written as a document of its own, with header and without its parents'
    // indentation.
    for (const auto* element : { &root, &many, deep })
        EXPECT_EQ (sarnik::xmlElementText (*element, 64), frameworkText (*element));
    // Compared with a literal and not with the framework, which pins the header, the empty line
    // after it and the \r\n at the end.
    EXPECT_EQ (sarnik::xmlElementText (juce::XmlElement ("MetaData")),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MetaData/>\r\n");
}

TEST (XmlElementText, aListWrittenFromItsTextIsTheTextOfTheSameElements)
{
    // Short and long attributes (wrapped past 60 bytes), escapes and letters outside ASCII, at two depths.
    const std::vector<std::vector<std::pair<std::string, std::string>>> elements = {
        { { "time", "0" }, { "duration", "0.25" } },
        { { "time", "1234.56789012345" }, { "duration", "0.123456789012345" }, { "channel", "15" }, { "key", "127" },
          { "vel", "0.7874015748031497" }, { "rel", "0.787402" } },
        { { "name", "\"a\" & <b>\r\n\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb9" }, { "aVeryLongAttributeNameThatAloneFillsMostOfTheLine", "x" },
          { "next", "wrapped" } },
    };
    // Two trees with the same parents: this one gets real Note elements, the other leaves its
    // Notes without them and takes their text from the list.
    juce::XmlElement asElements ("Project");
    auto& elementList = *asElements.createNewChildElement ("Deep")->createNewChildElement ("Notes");
    elementList.setAttribute ("id", "id1");
    juce::XmlElement asText ("Project");
    auto& textList = *asText.createNewChildElement ("Deep")->createNewChildElement ("Notes");
    textList.setAttribute ("id", "id1");
    sarnik::XmlListText list;
    for (const auto& attributes : elements)
    {
        auto& element = *elementList.createNewChildElement ("Note");
        // An entry is built in a fixed order: open, its attributes, close.
        list.open ("Note");
        for (const auto& [name, value] : attributes)
        {
            element.setAttribute (juce::Identifier (name.c_str()), juce::String::fromUTF8 (value.c_str()));
            // The list gets the raw UTF-8 value, unescaped, and must do the escaping itself to
            // match the framework.
            list.attribute (name, value);
        }
        list.close();
    }
    // A sibling after the list shows that the list's text lands inside Notes and not at the end of
    // the document.
    asText.createNewChildElement ("After")->setAttribute ("x", "1");
    asElements.createNewChildElement ("After")->setAttribute ("x", "1");
    sarnik::XmlListTexts lists;
    // The list is moved in and not used afterwards; the same lists object has to be handed to the
    // writer below.
    lists.add (textList, std::move (list));

    EXPECT_EQ (sarnik::xmlElementText (asText, 0, &lists), frameworkText (asElements));
    // Written without its texts, the tree holds only the list's mark.
    EXPECT_EQ (sarnik::xmlElementText (asText).find ("<Note "), std::string::npos);
}

TEST (XmlElementText, aStreamReadsTheSameTextInAnyReadSize)
{
    // Lists at two depths, one beside another, one with a wrapped line, and the tree's own text between them.
    const auto listOf = [] (int notes, bool wrapped)
    {
        sarnik::XmlListText list;
        for (int i = 0; i < notes; ++i)
        {
            list.open ("Note");
            // Numbers go in either as a double, formatted by the list, or as text already made, as
            // in the next line.
            list.numberAttribute ("time", i * 0.15);
            list.numberAttribute ("duration", std::string_view ("0.125"));
            list.attribute ("name", wrapped ? "a name long enough that the line wraps past sixty bytes & more" : "<n>");
            list.numberAttribute ("key", std::string_view ("60"));
            list.close();
        }
        return list;
    };
    juce::XmlElement root ("Project");
    auto& first = *root.createNewChildElement ("Track")->createNewChildElement ("Notes");
    auto& second = *root.createNewChildElement ("Deep")->createNewChildElement ("Deeper")->createNewChildElement ("Notes");
    root.createNewChildElement ("After")->setAttribute ("x", "1");
    sarnik::XmlListTexts lists;
    // Two lists go to the same element, one with short lines and one with wrapped ones.
    lists.add (first, listOf (3, false));
    lists.add (first, listOf (1, true));
    lists.add (second, listOf (4, true));
    const auto whole = sarnik::xmlElementText (root, 0, &lists);
    // These words occur in the list entries alone, so finding them proves that the reference holds
    // the lists' text and the comparisons below mean something.
    ASSERT_NE (whole.find ("wraps past"), std::string::npos);

    // Sizes from a single byte up to more than the whole text.
    for (const int readSize : { 1, 2, 3, 7, 64, 4096 })
    {
        sarnik::XmlTextStream stream (root, lists, 16);
        // The length must be right before anything has been read.
        EXPECT_EQ (stream.getTotalLength(), (juce::int64) whole.size()) << readSize;
        std::string read;
        std::vector<char> buffer ((std::size_t) readSize);
        while (! stream.isExhausted())
        {
            const int got = stream.read (buffer.data(), readSize);
            // Stops the test if a stream that is not exhausted gives nothing, which would
            // otherwise loop forever.
            ASSERT_GT (got, 0) << readSize;
            read.append (buffer.data(), (std::size_t) got);
        }
        EXPECT_EQ (read, whole) << readSize;
        EXPECT_EQ (stream.read (buffer.data(), readSize), 0);

        // Back to a place in the middle and from there to the end again.
        const auto middle = whole.size() / 2 + (std::size_t) readSize % 13;
        // The start shifts by 1, 2, 3, 7, 12 and 1 bytes over the read sizes. The text is plain
        // ASCII, so it can be cut at any byte.
        ASSERT_TRUE (stream.setPosition ((juce::int64) middle));
        EXPECT_EQ (stream.getPosition(), (juce::int64) middle);
        EXPECT_EQ (stream.readEntireStreamAsString().toStdString(), whole.substr (middle)) << readSize;
    }
}

TEST (XmlElementText, aNumberElementMadeInOneStepIsTheTextOfTheSameElement)
{
    // None, short, wrapped once and wrapped twice; each list line after the first starts with a line end.
    const std::vector<std::vector<std::pair<std::string_view, std::string_view>>> elements = {
        {},
        { { "time", "0" } },
        { { "time", "1234.56789012345" }, { "duration", "0.123456789012345" }, { "channel", "15" }, { "key", "127" },
          { "vel", "0.7874015748031497" }, { "rel", "0.787402" } },
        { { "aVeryLongNumberNameThatAloneFillsMostOfTheLineAndMore", "-1.5e-07" }, { "b", "2" },
          { "anotherVeryLongNumberNameThatFillsTheSecondLineToo", "3" }, { "c", "+4" } },
    };
    juce::XmlElement asElements ("Notes");
    sarnik::XmlListText list;
    // In the last row the first name has 53 bytes and ="-1.5e-07" adds 11, which makes 64 and
    // passes 60, so "b" starts a new line.
    for (const auto& attributes : elements)
    {
        auto& element = *asElements.createNewChildElement ("Note");
        // Pointer and size are passed together because a string_view need not end in a zero.
        for (const auto& [name, value] : attributes)
            element.setAttribute (juce::Identifier (juce::String (name.data(), name.size())),
                                  juce::String (value.data(), value.size()));
        // A braced list has its length fixed in the source, so the row's size picks the call. The
        // default reads six attributes: a row of a new size needs a case of its own.
        switch (attributes.size())
        {
            case 0: list.numberElement ("Note", {}); break;
            case 1: list.numberElement ("Note", { attributes[0] }); break;
            case 4: list.numberElement ("Note", { attributes[0], attributes[1], attributes[2], attributes[3] }); break;
            default:
                list.numberElement ("Note", { attributes[0], attributes[1], attributes[2], attributes[3], attributes[4],
                                              attributes[5] });
        }
    }
    // Here the root itself is the element that the list belongs to.
    juce::XmlElement asText ("Notes");
    sarnik::XmlListTexts lists;
    lists.add (asText, std::move (list));
    EXPECT_EQ (sarnik::xmlElementText (asText, 0, &lists), frameworkText (asElements));
    const auto whole = sarnik::xmlElementText (asText, 0, &lists);
    // The stream is read in one go, with its last argument left at the default.
    sarnik::XmlTextStream stream (asText, lists);
    EXPECT_EQ (stream.readEntireStreamAsString().toStdString(), whole);
}

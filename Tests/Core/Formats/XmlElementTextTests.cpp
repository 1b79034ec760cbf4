#include "Core/Formats/XmlElementText.h"

#include <gtest/gtest.h>

namespace
{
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
    for (int i = 0; i < 12; ++i)
        many.setAttribute ("attribute" + juce::String (i), juce::String (i * 1000.25));
    many.createNewChildElement ("Empty");
    auto& text = *root.createNewChildElement ("Texts");
    text.setAttribute ("quotes", "\"a\" & 'b' <c> d\te\r\nf");
    text.setAttribute ("letters", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb9 \x7f"));
    text.setAttribute ("plain", " .,;:-()_+=?!$#@[]/|*%~{}'\\`^");
    text.addTextElement ("inline <text>\n& more");
    text.createNewChildElement ("AfterText")->setAttribute ("x", "1");
    text.addTextElement ("tail");
    auto* deep = root.createNewChildElement ("A");
    for (int level = 0; level < 6; ++level)
        deep = deep->createNewChildElement ("Level" + juce::String (level));
    deep->setAttribute ("aVeryLongAttributeNameThatAloneFillsMostOfTheLine", "and a value that passes sixty bytes");
    deep->setAttribute ("next", "wrapped");
    deep->setAttribute ("third", "");

    for (const auto* element : { &root, &many, deep })
        EXPECT_EQ (sarnik::xmlElementText (*element, 64), frameworkText (*element));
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
        list.open ("Note");
        for (const auto& [name, value] : attributes)
        {
            element.setAttribute (juce::Identifier (name.c_str()), juce::String::fromUTF8 (value.c_str()));
            list.attribute (name, value);
        }
        list.close();
    }
    asText.createNewChildElement ("After")->setAttribute ("x", "1");
    asElements.createNewChildElement ("After")->setAttribute ("x", "1");
    sarnik::XmlListTexts lists;
    lists.add (textList, std::move (list));

    EXPECT_EQ (sarnik::xmlElementText (asText, 0, &lists), frameworkText (asElements));
    // Written without its texts, the tree holds only the list's mark.
    EXPECT_EQ (sarnik::xmlElementText (asText).find ("<Note "), std::string::npos);
}

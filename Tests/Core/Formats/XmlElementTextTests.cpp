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

#pragma once

// A juce::XmlElement tree as text, byte for byte as the framework's writeTo
// gives it with its default format: the UTF-8 declaration, two spaces of
// indentation per level, an element's attributes wrapped onto a new line once
// a line of them passes 60 bytes, CR LF line ends, and every character outside
// the framework's short list of plain ones written as a reference. The
// framework hands each character to a virtual stream call, which for a
// document of millions of attributes costs as long as compressing it; this
// appends to one string reserved ahead.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

class XmlListTexts;

/** The whole document text; expectedSize reserves room ahead. The lists put
    into the tree through addXmlListText are written from their texts. */
std::string xmlElementText (const juce::XmlElement& root, std::size_t expectedSize = 0,
                            const XmlListTexts* lists = nullptr);

/** Elements without children, written as xmlElementText writes them at
    indentation 0: for lists of many like elements, which as elements of
    their own cost far more to build, free and walk than their text. */
class XmlListText
{
public:
    void reserve (std::size_t bytes) { text.reserve (bytes); }
    void open (std::string_view tag);
    /** Escaped as xmlElementText escapes attribute values; whole UTF-8 characters. */
    void attribute (std::string_view name, std::string_view value);
    void close();

private:
    friend class XmlListTexts;
    std::string text;
    std::size_t tagLength = 0;
    int lineLength = 0;
};

/** The texts of the lists in one tree, held beside it. */
class XmlListTexts
{
public:
    /** The list's elements become the last children of the parent wherever
        xmlElementText writes the tree with these texts, each line at the
        children's indentation. The tree holds only a mark in their place. */
    void add (juce::XmlElement& parent, XmlListText&& list);
    /** The text a mark stands for; none for any other element. */
    const std::string* textOf (const juce::XmlElement& element) const;

private:
    std::vector<std::string> texts;
};

} // namespace sarnik

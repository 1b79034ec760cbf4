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
#include <initializer_list>
#include <utility>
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
    /** A value of digits, signs, points and exponents only (any number text), which
        needs no escaping. */
    void numberAttribute (std::string_view name, std::string_view value);
    /** The value in the shortest plain form that reads back (appendNumberPlain). */
    void numberAttribute (std::string_view name, double value);
    /** A whole element of number attributes, as open, numberAttribute for each and close
        write it, made in one step: lists hold millions of these. */
    void numberElement (std::string_view tag,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> attributes);
    void close();

private:
    friend class XmlListTexts;
    std::size_t beginAttribute (std::string_view name);
    void endAttribute (std::size_t start);

    std::string text;
    std::size_t tagLength = 0;
    std::size_t lineBreaks = 0;
    int lineLength = 0;
    std::string number;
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
    friend class XmlTextStream;
    std::vector<std::string> texts;
    std::vector<std::size_t> lineBreaks;
};

/** The text xmlElementText gives for the tree and its lists, read as a stream:
    the tree's own text is made whole, the lists' texts are read where they
    stand, so the long document is never joined into one more copy. */
class XmlTextStream : public juce::InputStream
{
public:
    XmlTextStream (const juce::XmlElement& root, XmlListTexts lists, std::size_t expectedSize = 0);

    juce::int64 getTotalLength() override { return (juce::int64) totalLength; }
    /** Also at the end of the pieces, so a miscounted length never keeps a reader waiting. */
    bool isExhausted() override
    {
        return position >= totalLength || (! inList && place == places.size() && textPosition >= text.size());
    }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return (juce::int64) position; }
    bool setPosition (juce::int64 newPosition) override;

    struct ListPlace
    {
        std::size_t offset = 0;
        const std::string* text = nullptr;
        int indentation = 0;
    };

private:
    void rewind();

    XmlListTexts lists;
    std::vector<ListPlace> places;
    std::string text;
    std::size_t totalLength = 0;
    std::size_t position = 0;

    // Where reading stands: in the tree's text before places[place], or inside that list.
    std::size_t textPosition = 0;
    std::size_t place = 0;
    bool inList = false;
    std::string_view listRest;
    int pendingBreak = 0;
    int pendingSpaces = 0;
};

} // namespace sarnik

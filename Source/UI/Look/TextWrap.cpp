#include "UI/Look/TextWrap.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <vector>

namespace sarnik
{
namespace
{
bool isJapanese (juce::juce_wchar c)
{
    return hasJapaneseLetters (juce::String::charToString (c));
}

/** Marks that never begin a line: closing brackets, stops, small kana, the long vowel mark. */
bool neverStartsLine (juce::juce_wchar c)
{
    static const juce::String marks (juce::CharPointer_UTF8 (
        "\xe3\x80\x81\xe3\x80\x82\xef\xbc\x8c\xef\xbc\x8e\xe3\x80\x8d\xe3\x80\x8f\xef\xbc\x89\xe3\x80\x91\xe3\x80\x95"
        "\xef\xbc\x81\xef\xbc\x9f\xe3\x83\xbc\xe3\x80\x85\xe3\x83\xbb\xef\xbc\x9a\xef\xbc\x9b"
        "\xe3\x81\x81\xe3\x81\x83\xe3\x81\x85\xe3\x81\x87\xe3\x81\x89\xe3\x81\xa3\xe3\x82\x83\xe3\x82\x85\xe3\x82\x87"
        "\xe3\x82\xa1\xe3\x82\xa3\xe3\x82\xa5\xe3\x82\xa7\xe3\x82\xa9\xe3\x83\x83\xe3\x83\xa3\xe3\x83\xa5\xe3\x83\xa7"
        // 〉》］｝ ’” …‥ 〜 ゎヮヵヶ ゝゞヽヾ
        "\xe3\x80\x89\xe3\x80\x8b\xef\xbc\xbd\xef\xbd\x9d\xe2\x80\x99\xe2\x80\x9d\xe2\x80\xa6\xe2\x80\xa5\xe3\x80\x9c"
        "\xe3\x82\x8e\xe3\x83\xae\xe3\x83\xb5\xe3\x83\xb6\xe3\x82\x9d\xe3\x82\x9e\xe3\x83\xbd\xe3\x83\xbe"
        ")]}.,:;!?%"));
    return marks.containsChar (c);
}

/** Marks that never end a line: opening brackets. */
bool neverEndsLine (juce::juce_wchar c)
{
    // 「『（【〔 〈《［｛ ‘“
    static const juce::String marks (juce::CharPointer_UTF8 ("\xe3\x80\x8c\xe3\x80\x8e\xef\xbc\x88\xe3\x80\x90\xe3\x80\x94"
                                                             "\xe3\x80\x88\xe3\x80\x8a\xef\xbc\xbb\xef\xbd\x9b\xe2\x80\x98\xe2\x80\x9c([{"));
    return marks.containsChar (c);
}

bool isSpace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t';
}

bool isDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 0xff10 && c <= 0xff19);
}

/** A web address or a file path: a run without spaces holding "://" or starting with "/". */
bool isAddress (const juce::String& word)
{
    return word.contains ("://") || (word.startsWithChar ('/') && word.length() > 1);
}

/** Whether the text holds an address, whose lines the framework would break anywhere. */
bool hasAddress (const juce::String& text)
{
    for (const auto& word : juce::StringArray::fromTokens (text, " \t\n", ""))
        if (isAddress (word))
            return true;
    return false;
}

/** Where a line may end: index i means between character i - 1 and i. */
std::vector<bool> breakChances (const juce::String& text)
{
    const int n = text.length();
    std::vector<bool> chance ((size_t) n + 1, false);
    // An address breaks only after a slash of its path ("https://" and the host stay whole).
    for (int start = 0; start < n;)
    {
        int end = start;
        while (end < n && !isSpace (text[end]) && text[end] != '\n')
            ++end;
        if (end > start && isAddress (text.substring (start, end)))
            for (int i = start + 1; i < end; ++i)
                chance[(size_t) i] = text[i - 1] == '/' && text[i] != '/';
        start = end + 1;
    }
    for (int i = 1; i < n; ++i)
    {
        const auto before = text[i - 1], after = text[i];
        if (after == '\n' || before == '\n')
            continue;
        if (before == '/' && chance[(size_t) i])
            continue;
        if (isSpace (before) && !isSpace (after))
        {
            // A count keeps its counter word: "12 件" stays on one line.
            int j = i - 1;
            while (j > 0 && isSpace (text[j - 1]))
                --j;
            chance[(size_t) i] = !(j > 0 && isDigit (text[j - 1]) && isJapanese (after));
            continue;
        }
        if (isSpace (after) || isSpace (before))
            continue;
        if (!(isJapanese (before) || isJapanese (after)))
            continue;
        if (neverStartsLine (after) || neverEndsLine (before))
            continue;
        if (isDigit (before) && isJapanese (after))
            continue;
        if (!isJapanese (before) && !isJapanese (after))
            continue;
        // Latin letters and digits stay together; a break falls where the scripts meet.
        chance[(size_t) i] = true;
    }
    return chance;
}

/** The breaks for text whose character i is measured by width (from, to). */
template <typename Measure>
std::vector<int> lineEnds (const juce::String& text, float width, Measure&& measure)
{
    std::vector<int> ends;
    const auto chance = breakChances (text);
    const int n = text.length();
    int lineStart = 0, lastChance = -1;
    for (int i = 0; i < n; ++i)
    {
        if (text[i] == '\n')
        {
            lineStart = i + 1;
            lastChance = -1;
            continue;
        }
        if (i > lineStart && chance[(size_t) i])
            lastChance = i;
        // The line up to and with character i, without the spaces it may end in.
        int end = i + 1;
        while (end > lineStart && isSpace (text[end - 1]))
            --end;
        if (end > lineStart && measure (lineStart, end) > width && lastChance > lineStart)
        {
            ends.push_back (lastChance);
            lineStart = lastChance;
            lastChance = -1;
        }
    }
    return ends;
}

juce::String withBreaks (const juce::String& text, const std::vector<int>& ends)
{
    juce::String out;
    int from = 0;
    for (const auto end : ends)
    {
        out << text.substring (from, end).trimEnd() << "\n";
        from = end;
        while (from < text.length() && isSpace (text[from]))
            ++from;
    }
    out << text.substring (from);
    return out;
}
} // namespace

juce::String breakLines (const juce::String& text, const juce::Font& font, float width)
{
    if (width <= 0.0f || !(hasJapaneseLetters (text) || hasAddress (text)))
        return text;
    const auto shown = fontForText (font, text);
    const auto ends = lineEnds (text, width, [&] (int from, int to)
                                { return shown.getStringWidthFloat (text.substring (from, to)); });
    return withBreaks (text, ends);
}

juce::AttributedString breakLines (const juce::AttributedString& text, float width)
{
    const auto& whole = text.getText();
    if (width <= 0.0f || !(hasJapaneseLetters (whole) || hasAddress (whole)))
        return text;
    // The font of each character, from the attributes (ranges in characters).
    const int n = whole.length();
    std::vector<int> attributeOf ((size_t) n, -1);
    for (int a = 0; a < text.getNumAttributes(); ++a)
    {
        const auto range = text.getAttribute (a).range;
        for (int i = juce::jmax (0, range.getStart()); i < juce::jmin (n, range.getEnd()); ++i)
            attributeOf[(size_t) i] = a;
    }
    const auto fontAt = [&] (int i)
    {
        const int a = attributeOf[(size_t) i];
        const auto font = a >= 0 ? text.getAttribute (a).font : juce::Font();
        return fontForText (font, whole);
    };
    const auto ends = lineEnds (whole, width, [&] (int from, int to)
    {
        float sum = 0.0f;
        for (int i = from; i < to;)
        {
            int j = i + 1;
            while (j < to && attributeOf[(size_t) j] == attributeOf[(size_t) i])
                ++j;
            sum += fontAt (i).getStringWidthFloat (whole.substring (i, j));
            i = j;
        }
        return sum;
    });
    if (ends.empty())
        return text;

    // Rebuilt part by part, each break a line feed in the part it falls in.
    juce::AttributedString broken (text);
    broken.clear();
    size_t next = 0;
    for (int a = 0; a < text.getNumAttributes(); ++a)
    {
        const auto& attribute = text.getAttribute (a);
        const auto range = attribute.range.getIntersectionWith ({0, n});
        juce::String part;
        int from = range.getStart();
        while (next < ends.size() && ends[next] <= range.getEnd())
        {
            const int end = ends[next++];
            if (end < from)
                continue;
            part << whole.substring (from, end).trimEnd() << "\n";
            from = end;
            while (from < range.getEnd() && isSpace (whole[from]))
                ++from;
        }
        part << whole.substring (from, range.getEnd());
        broken.append (part, attribute.font, attribute.colour);
    }
    return broken;
}

void createWrappedLayout (juce::TextLayout& layout, const juce::AttributedString& text, float width)
{
    layout.createLayout (breakLines (text, width), width);
}

void addWrappedText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, float x,
                     float y, float width, juce::Justification justification)
{
    glyphs.addJustifiedText (fontForText (font, text), breakLines (text, font, width), x, y, width, justification);
}

std::vector<int> lineBreakChances (const juce::String& text)
{
    const auto chance = breakChances (text);
    std::vector<int> at;
    for (size_t i = 0; i < chance.size(); ++i)
        if (chance[i])
            at.push_back ((int) i);
    return at;
}

void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification, int maxLines)
{
    const auto font = fontForText (g.getCurrentFont(), text);
    if (!hasJapaneseLetters (text) && !hasAddress (text))
    {
        // Unsqueezed: a text given more lines takes them before it is narrowed to fewer.
        g.drawFittedText (text, area, justification, maxLines, 1.0f);
        return;
    }
    auto lines = juce::StringArray::fromLines (breakLines (text, font, (float) area.getWidth()));
    if (maxLines > 0 && lines.size() > maxLines)
    {
        lines.removeRange (maxLines, lines.size());
        lines.set (maxLines - 1, lines[maxLines - 1] + juce::String::charToString ((juce::juce_wchar) 0x2026));
    }
    g.setFont (font);
    g.drawFittedText (lines.joinIntoString ("\n"), area, justification, lines.size(), 1.0f);
}
} // namespace sarnik

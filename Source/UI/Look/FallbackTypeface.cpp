/*
 * Splits a text into runs by the face that draws each character, hands measuring and layout of
 * each run to that face, and joins the results. Layout packs the face's index into the glyph
 * numbers it returns, and the outline and edge table calls unpack it to reach the same face again.
 * Both ways rest on faceIndexFor, which probes the faces once for a character and remembers the
 * answer. The order of the faces must therefore stay as the constructor set it.
 */
#include "UI/Look/FallbackTypeface.h"

namespace sarnik
{
namespace
{
/** A code point no face has: each face answers it with its missing-glyph box. */
constexpr juce::juce_wchar missingCharacter = 0x10ffff;
constexpr int planeZeroSize = 0x10000;
// The low 22 bits, 4194303. A code point needs at most 21 bits, so a glyph number that is the
// character itself still fits under the face index.
constexpr int ownGlyphMask = (1 << FallbackTypeface::glyphNumberBits) - 1;

// Gives -1 when the face returns no glyph at all, which typefaceHasCharacter counts as missing.
int glyphNumberOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    return glyphs.isEmpty() ? -1 : glyphs.getFirst();
}
} // namespace

bool typefaceHasCharacter (juce::Typeface& face, juce::juce_wchar c)
{
    const int glyph = glyphNumberOf (face, c);
    const int missing = glyphNumberOf (face, missingCharacter);
    // A face that answers with its box's number is settled here; the costlier outline comparison
    // below is for faces whose numbers differ though the drawing is the same.
    if (glyph < 0 || glyph == missing)
        return false;
    // On Linux a glyph number is the character itself, and a missing one gets the box's outline.
    juce::Path letter, box;
    face.getOutlineForGlyph (glyph, letter);
    face.getOutlineForGlyph (missing, box);
    return letter != box;
}

FallbackTypeface::FallbackTypeface (std::vector<juce::Typeface::Ptr> chain)
    : juce::Typeface ({}, {}), planeZero (new std::atomic<std::uint8_t>[planeZeroSize])
{
    // At most 255 faces are kept, because planeZero stores the index plus one in a byte: the last
    // index, 254, becomes 255.
    for (auto& face : chain)
        if (face != nullptr && faces.size() < 255)
            faces.push_back (std::move (face));
    jassert (!faces.empty());
    name = faces.front()->getName();
    style = faces.front()->getStyle();
    // A new array of atomics is not reliably zeroed, and any other value would pass for a known
    // face.
    for (int i = 0; i < planeZeroSize; ++i)
        planeZero[(size_t)i].store (0, std::memory_order_relaxed);
}

int FallbackTypeface::faceIndexFor (juce::juce_wchar c)
{
    const bool inPlaneZero = c >= 0 && c < planeZeroSize;
    // Known characters are answered without the lock. Relaxed order is enough, since the byte is
    // the whole answer and no other data depends on it.
    if (inPlaneZero)
        if (const auto known = planeZero[(size_t)c].load (std::memory_order_relaxed); known != 0)
            return known - 1;
    // Guards the map and the probing of the faces. Two threads may both miss the same byte and
    // probe in turn, but they store the same index.
    const juce::ScopedLock locked (lookup);
    if (!inPlaneZero)
        if (const auto found = beyondPlaneZero.find (c); found != beyondPlaneZero.end())
            return found->second;
    // Stays 0 when no face has the character, so the first face draws its own box for it.
    int index = 0;
    // The first face is asked first and answers nearly every character of an interface text.
    for (size_t i = 0; i < faces.size(); ++i)
        if (typefaceHasCharacter (*faces[i], c))
        {
            index = (int)i;
            break;
        }
    if (inPlaneZero)
        planeZero[(size_t)c].store ((std::uint8_t) (index + 1), std::memory_order_relaxed);
    else
        beyondPlaneZero[c] = index;
    return index;
}

template <typename Use> void FallbackTypeface::forEachRun (const juce::String& text, Use&& use)
{
    auto p = text.getCharPointer();
    bool single = true;
    // Stops at the first character of another face. An empty text leaves single true and is passed
    // on as one empty run.
    for (auto q = p; !q.isEmpty() && single;)
        single = faceIndexFor (q.getAndAdvance()) == 0;
    if (single)
    {
        use (0, text);
        return;
    }
    // With "A", a Japanese letter and "b", the runs are (0, "A"), (1, the letter) and (0, "b"): a
    // face may come back, and the order of the text is kept.
    while (!p.isEmpty())
    {
        const auto start = p;
        const int index = faceIndexFor (p.getAndAdvance());
        while (!p.isEmpty())
        {
            // Looks ahead on a copy, so a character of another face is left for the next run.
            auto next = p;
            if (faceIndexFor (next.getAndAdvance()) != index)
                break;
            p = next;
        }
        use (index, juce::String (start, p));
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;
    forEachRun (text,
                [&] (int index, const juce::String& run) { width += faces[(size_t)index]->getStringWidth (run); });
    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    // The framework's own faces start the offsets with 0 and add one per character.
    bool first = true;
    float x = 0.0f;
    forEachRun (text,
                [&] (int index, const juce::String& run)
                {
                    // The whole text belongs to the first face, which then fills the caller's
                    // arrays itself, leading 0 included.
                    if (index == 0 && first && run.length() == text.length())
                    {
                        faces.front()->getGlyphPositions (text, glyphs, xOffsets);
                        first = false;
                        return;
                    }
                    juce::Array<int> runGlyphs;
                    juce::Array<float> runOffsets;
                    faces[(size_t)index]->getGlyphPositions (run, runGlyphs, runOffsets);
                    if (first)
                        xOffsets.add (0.0f);
                    first = false;
                    // Offset i + 1 is the right edge of glyph i within its run, and x moves it
                    // behind the earlier runs. If they end at 1.0 and this glyph is 1.0 wide, 2.0
                    // is added.
                    for (int i = 0; i < runGlyphs.size(); ++i)
                    {
                        const int glyph = runGlyphs.getUnchecked (i);
                        // Glyph 5 of face 1 becomes 5 + 4194304 = 4194309; a number outside the
                        // mask is passed on unmarked.
                        glyphs.add (glyph >= 0 && glyph <= ownGlyphMask ? glyph | (index << glyphNumberBits) : glyph);
                        xOffsets.add (x + runOffsets[i + 1]);
                    }
                    x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
                });
    if (first)
        xOffsets.add (0.0f);
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // 4194309 gives index 1 here and glyph 5 below. A negative number carries no index and goes
    // unchanged to the first face.
    const int index = glyphNumber >= 0 ? glyphNumber >> glyphNumberBits : 0;
    if (index >= (int)faces.size())
        return false;
    return faces[(size_t)index]->getOutlineForGlyph (glyphNumber >= 0 ? glyphNumber & ownGlyphMask : glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    // Unpacks the number just as getOutlineForGlyph does; the two must change together with the
    // packing in getGlyphPositions.
    const int index = glyphNumber >= 0 ? glyphNumber >> glyphNumberBits : 0;
    if (index >= (int)faces.size())
        return nullptr;
    return faces[(size_t)index]->getEdgeTableForGlyph (glyphNumber >= 0 ? glyphNumber & ownGlyphMask : glyphNumber,
                                                       transform, fontHeight);
}
} // namespace sarnik

#pragma once

// A typeface that draws each letter in the first of its faces that has it. The framework
// draws a whole run of text in the one face its font names, and a face without a letter
// draws its missing-glyph box for it (on Linux the framework's own fallback never comes in,
// since the box counts as a glyph): names in Japanese, Chinese or Korean under a Latin
// interface face were rows of boxes. The look hands out these typefaces for every font, so
// every view and text field gets the letters without asking.
//
// Invariants:
// - A text whose letters the first face has is measured and drawn by that face alone, as
//   if it stood by itself: Latin text keeps its look and its speed.
// - Glyph numbers carry the index of their face above glyphNumberBits; the first face's
//   glyph numbers are its own.
// - The metrics (ascent, descent, hinting) are the first face's.

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{
/** Whether the face has a letter of its own for the character, not the box it draws for one
    it lacks. A face whose missing-glyph box is empty counts its blank letters as missing. */
bool typefaceHasCharacter (juce::Typeface& face, juce::juce_wchar c);

class FallbackTypeface : public juce::Typeface
{
public:
    /** The faces in order of preference; the first gives the name, the style and the metrics.
        Null faces are left out, and at least one must remain. */
    explicit FallbackTypeface (std::vector<juce::Typeface::Ptr> faces);

    /** The bits of a glyph number that belong to its face's own glyph number. */
    static constexpr int glyphNumberBits = 22;

    /** The index of the face that draws the character: the first that has it, else 0. */
    int faceIndexFor (juce::juce_wchar c);
    juce::Typeface& face (int index) const { return *faces[(size_t)index]; }
    int faceCount() const { return (int)faces.size(); }

    float getAscent() const override { return faces.front()->getAscent(); }
    float getDescent() const override { return faces.front()->getDescent(); }
    float getHeightToPointsFactor() const override { return faces.front()->getHeightToPointsFactor(); }
    bool isHinted() const override { return faces.front()->isHinted(); }
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

private:
    /** Calls use (face index, run) for each run of the text drawn by one face, in order; a
        text of the first face's letters alone is one run, the text itself. */
    template <typename Use> void forEachRun (const juce::String& text, Use&& use);

    std::vector<juce::Typeface::Ptr> faces;
    /** The face of each character of the Basic Multilingual Plane plus one; 0 not yet known. */
    std::unique_ptr<std::atomic<std::uint8_t>[]> planeZero;
    std::map<juce::juce_wchar, int> beyondPlaneZero;
    juce::CriticalSection lookup;
};
} // namespace sarnik

#pragma once

// What a picture of text shows: the letters of a text drawn in a font, or the boxes a face
// draws for letters it lacks. Both are found by comparing the picture with the text drawn
// here in the same font, as the share of the text's colour each pixel holds, at eight steps
// of a pixel's fraction (the views start words between pixels).

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>
#include <vector>

namespace sarnik::test
{
/** How much of the text's colour each pixel holds over the background, 0 to 1. */
struct Coverage
{
    int width = 0, height = 0;
    std::vector<float> values;

    float at (int x, int y) const { return values[(size_t)(y * width + x)]; }
    bool isEmpty() const { return width == 0 || height == 0; }
};

/** The area of a picture of text in the colour: the background is the area's most common colour. */
inline Coverage coverageOf (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour text)
{
    area = area.getIntersection (picture.getBounds());
    Coverage c;
    if (area.isEmpty())
        return c;
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];
    juce::uint32 common = 0;
    int most = -1;
    for (const auto& [argb, n] : counts)
        if (n > most)
        {
            most = n;
            common = argb;
        }
    const auto lightness = [] (juce::Colour colour)
    { return ((float)colour.getRed() + (float)colour.getGreen() + (float)colour.getBlue()) / 3.0f; };
    const float back = lightness (juce::Colour (common)), span = lightness (text) - back;
    c.width = area.getWidth();
    c.height = area.getHeight();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            c.values.push_back (std::abs (span) < 1.0f
                                    ? 0.0f
                                    : juce::jlimit (0.0f, 1.0f, (lightness (picture.getPixelAt (x, y)) - back) / span));
    return c;
}

/** The text drawn in the font from a fraction of a pixel, cut to its ink. */
inline Coverage drawnText (const juce::String& text, const juce::Font& font, float fraction)
{
    const int width = (int)std::ceil (font.getStringWidthFloat (text)) + 8,
              height = (int)std::ceil (font.getHeight()) * 2 + 8;
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 4.0f + fraction, std::ceil (font.getHeight()) + 4.0f);
        glyphs.draw (g);
    }
    juce::Rectangle<int> ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 12)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({x, y, 1, 1});
    Coverage c;
    c.width = ink.getWidth();
    c.height = ink.getHeight();
    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            c.values.push_back ((float)image.getPixelAt (x, y).getAlpha() / 255.0f);
    return c;
}

/** The places where one of the patterns lies in the picture: a place counts when the mean
    difference over the pattern's box is below the tolerance, and places do not overlap. */
inline int placesOf (const Coverage& picture, const std::vector<Coverage>& patterns, float tolerance = 0.12f)
{
    std::vector<juce::Rectangle<int>> found;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (const auto& pattern : patterns)
            {
                if (pattern.isEmpty() || x + pattern.width > picture.width || y + pattern.height > picture.height)
                    continue;
                const juce::Rectangle<int> place (x, y, pattern.width, pattern.height);
                bool overlaps = false;
                for (const auto& other : found)
                    overlaps = overlaps || other.intersects (place);
                if (overlaps)
                    continue;
                const float allowed = tolerance * (float)(pattern.width * pattern.height);
                float difference = 0.0f;
                for (int j = 0; j < pattern.height && difference <= allowed; ++j)
                    for (int i = 0; i < pattern.width; ++i)
                        difference += std::abs (picture.at (x + i, y + j) - pattern.at (i, j));
                if (difference <= allowed)
                    found.push_back (place);
            }
    return (int)found.size();
}

/** The text in the font at eight fractions of a pixel. */
inline std::vector<Coverage> drawnAtEachFraction (const juce::String& text, const juce::Font& font)
{
    std::vector<Coverage> patterns;
    for (int eighth = 0; eighth < 8; ++eighth)
        patterns.push_back (drawnText (text, font, (float)eighth / 8.0f));
    return patterns;
}

/** How many of the boxes the font draws for a letter no face of it has are in the picture. */
inline int missingLetterBoxes (const Coverage& picture, const juce::Font& font)
{
    return placesOf (picture, drawnAtEachFraction (juce::String::charToString ((juce::juce_wchar)0x10ffff), font));
}

/** Whether the text drawn in the font is in the picture. */
inline bool showsText (const Coverage& picture, const juce::String& text, const juce::Font& font)
{
    return placesOf (picture, drawnAtEachFraction (text, font)) > 0;
}
} // namespace sarnik::test

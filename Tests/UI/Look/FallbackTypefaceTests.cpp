// The letters of every script in the look's fonts: names in Japanese, Chinese and Korean
// under the Latin interface face, and the signs a Japanese interface face lacks, are drawn
// in a face that has them, not as boxes; Latin text keeps its face, pixel for pixel.

#include "Tests/UI/DrawnLetters.h"
#include "Tests/UI/InterfaceLanguage.h"

#include "UI/Look/FallbackTypeface.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

constexpr juce::uint32 background = 0xff17191c, textColour = 0xffe6e8ea;

/** The text as a view draws it: one line in the font, light on the window's background. */
juce::Image drawnLine (const juce::String& text, const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 420, 40, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (textColour));
    g.setFont (font);
    g.drawText (text, 6, 0, 408, 40, juce::Justification::centredLeft, false);
    return image;
}

test::Coverage coverageOf (const juce::Image& image)
{
    return test::coverageOf (image, image.getBounds(), juce::Colour (textColour));
}

/** The face the framework finds for the font by itself, without the faces behind it. */
juce::Font bareFace (const juce::Font& font)
{
    return juce::Font (juce::Font::getDefaultTypefaceForFont (font)).withHeight (font.getHeight());
}

/** The face of Japanese text, as the Japanese interface draws it. */
juce::Font japaneseFace (float height, bool bold)
{
    return juce::Font (japaneseTypefaceName(), height, bold ? juce::Font::bold : juce::Font::plain)
        .withTypefaceStyle (bold ? "Bold" : "Regular");
}

int letterCount (const juce::String& text)
{
    int count = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        count += p.getAndAdvance() > 0x2e80 ? 1 : 0;
    return count;
}
} // namespace

TEST (FallbackTypeface, NamesInJapaneseChineseAndKoreanAreDrawnInTheirLettersUnderTheLatinInterface)
{
    const InterfaceLanguage english ("en");
    const juce::String names[] = {utf8 ("テスト曲 夜の街"), utf8 ("中文歌曲"), utf8 ("노래 한국어"),
                                  utf8 ("Bass ライン 2"), utf8 ("「夜」・ドラム　ループ")};
    for (const auto& name : names)
        for (const float height : {10.0f, 12.0f, 13.0f})
            for (const bool bold : {false, true})
            {
                const auto where = name + " at " + juce::String (height) + (bold ? " bold" : "");
                const auto font = uiFont (height, bold);
                ASSERT_NE (font.getTypefacePtr()->getName(), japaneseTypefaceName()) << "the interface face is Latin";
                // The face alone draws a box for each letter it lacks; the detector finds each.
                EXPECT_EQ (test::missingLetterBoxes (coverageOf (drawnLine (name, bareFace (font))), font),
                           letterCount (name))
                    << where;

                const auto drawn = coverageOf (drawnLine (name, font));
                EXPECT_EQ (test::missingLetterBoxes (drawn, font), 0) << where;
                // Each word of letters as the Japanese face draws it.
                for (const auto& word : juce::StringArray::fromTokens (name, juce::String (" ") + utf8 ("　"), ""))
                    if (letterCount (word) == word.length())
                    {
                        EXPECT_TRUE (test::showsText (drawn, word, japaneseFace (height, bold)))
                            << where << ": " << word;
                    }
            }
    // Measured as drawn: a name cut to fit its column is cut by the width of its letters.
    const auto chinese = utf8 ("中文歌曲");
    EXPECT_FLOAT_EQ (uiFont (12.0f, true).getStringWidthFloat (chinese),
                     japaneseFace (12.0f, true).getStringWidthFloat (chinese));
}

TEST (FallbackTypeface, LatinTextKeepsTheInterfaceFacePixelForPixel)
{
    const InterfaceLanguage english ("en");
    for (const auto& text : {utf8 ("Ünïcödé Song 12 – Mix (2024)"), juce::String ("Live sets / example-120.als"),
                             utf8 ("Ελληνικά и кириллица")})
        for (const bool bold : {false, true})
        {
            const auto font = uiFont (12.0f, bold);
            const auto bare = bareFace (font);
            const auto ours = drawnLine (text, font), theirs = drawnLine (text, bare);
            int differing = 0;
            for (int y = 0; y < ours.getHeight(); ++y)
                for (int x = 0; x < ours.getWidth(); ++x)
                    differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << text;
            EXPECT_FLOAT_EQ (font.getStringWidthFloat (text), bare.getStringWidthFloat (text)) << text;
        }
}

TEST (FallbackTypeface, TheJapaneseInterfaceDrawsKoreanAndTheSignsItsFaceLacks)
{
    const InterfaceLanguage japanese ("ja");
    const auto font = uiFont (13.0f, false);
    ASSERT_EQ (font.getTypefacePtr()->getName(), japaneseTypefaceName());
    // "▸" has no letter in Noto Sans CJK JP: it came out as the face's box.
    for (const auto& text : {utf8 ("▸ 詳しく"), utf8 ("노래 한국어"), utf8 ("中文歌曲 Ünïcödé")})
    {
        EXPECT_EQ (test::missingLetterBoxes (coverageOf (drawnLine (text, font)), font), 0) << text;
    }
}

TEST (FallbackTypeface, EachLetterComesFromTheFirstFaceThatHasItAndAMissingOneFromTheFirst)
{
    const InterfaceLanguage english ("en");
    auto face = uiFont (12.0f, false).getTypefacePtr();
    auto* chain = dynamic_cast<FallbackTypeface*> (face.get());
    ASSERT_NE (chain, nullptr);
    const struct
    {
        juce::juce_wchar letter;
        bool ownFace;
    } cases[] = {{'A', true},     {' ', true},     {0xe9, true},    {0x3b1, true},   {0x30c6, false},
                 {0x4e2d, false}, {0xd55c, false}, {0x3000, false}, {0x10ffff, true}};
    for (const auto& c : cases)
    {
        const int index = chain->faceIndexFor (c.letter);
        EXPECT_EQ (index == 0, c.ownFace) << (int)c.letter;
        if (c.letter != 0x10ffff)
        {
            EXPECT_TRUE (typefaceHasCharacter (chain->face (index), c.letter)) << (int)c.letter;
        }
    }
    // A glyph of a face behind the first draws that face's outline.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    chain->getGlyphPositions (utf8 ("A中"), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 2);
    ASSERT_EQ (offsets.size(), 3);
    juce::Path drawn, own;
    ASSERT_TRUE (chain->getOutlineForGlyph (glyphs[1], drawn));
    auto& behind = chain->face (chain->faceIndexFor (0x4e2d));
    juce::Array<int> ownGlyphs;
    juce::Array<float> ownOffsets;
    behind.getGlyphPositions (utf8 ("中"), ownGlyphs, ownOffsets);
    behind.getOutlineForGlyph (ownGlyphs[0], own);
    EXPECT_TRUE (drawn == own);
    EXPECT_FLOAT_EQ (offsets[2] - offsets[1], ownOffsets[1]);

    // A family that is not installed has no letters to fall back from: it measures and draws as before.
    const juce::Font missing ("Sarnik Missing Family", 12.0f, juce::Font::plain);
    EXPECT_GE (missing.getStringWidthFloat (utf8 ("中文 Song")), 0.0f);
    drawnLine (utf8 ("中文 Song"), missing);
}
} // namespace sarnik

// The line breaks put into text that the framework's layouts would not wrap: Japanese
// sentences break between their letters as Japanese does, a count keeps its counter
// word, and every other text is left to the framework as before.

#include "UI/Look/TextWrap.h"

#include "App/Shell/UiLanguage.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The bytes have to be decoded explicitly, as juce::String's plain constructor from char pointers
// is meant for ASCII only.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The widest line of a layout. */
float widestLine (const juce::TextLayout& layout)
{
    // Starting from zero, a layout without lines measures 0. The length of each line's horizontal
    // range is taken, so the result does not depend on where the line is placed.
    float widest = 0.0f;
    for (int i = 0; i < layout.getNumLines(); ++i)
        widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getLength());
    return widest;
}

// Wrapping by word is set on purpose: it is the framework's own breaking, which finds few places
// in a sentence almost without spaces. The tests compare that with the breaks added by the code
// under test.
juce::AttributedString attributed (const juce::String& text, const juce::Font& font)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font, juce::Colours::white);
    return s;
}
} // namespace

TEST (TextWrap, AJapaneseSentenceBreaksBetweenItsLettersAndStaysInsideItsWidth)
{
    // One Japanese letter is enough to have the font chosen for Japanese text. The same font must
    // serve for measuring and for the layouts, or the widths compared below would belong to
    // different faces.
    const auto font = fontForText (uiFont (14.0f, false), utf8 ("\xe6\x97\xa5"));
    // The tour's first text as the Japanese file has it: no space for the framework to break at.
    const auto sentence = utf8 ("\xe4\xbd\x95\xe5\xb9\xb4\xe3\x82\x82\xe5\x89\x8d\xe3\x81\xab\xe4\xbd\x9c\xe3\x81\xa3"
                                "\xe3\x81\x9f\xe3\x83\xa1\xe3\x83\xad\xe3\x83\x87\xe3\x82\xa3\xe3\x83\xbc\xe3\x80\x81"
                                "\xe3\x82\xb3\xe3\x83\xbc\xe3\x83\x89\xe9\x80\xb2\xe8\xa1\x8c\xe3\x80\x81\xe3\x83\x93"
                                "\xe3\x83\xbc\xe3\x83\x88\xe3\x80\x81\xe3\x82\xb5\xe3\x83\xb3\xe3\x83\x97\xe3\x83\xab"
                                "\xe3\x81\x8c\xe3\x80\x81\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb8\xe3\x82\xa7\xe3\x82\xaf"
                                "\xe3\x83\x88\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xae\xe4\xb8\xad"
                                "\xe3\x81\xab\xe5\x9f\x8b\xe3\x82\x82\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe"
                                "\xe3\x81\x99\xe3\x80\x82Sarnik \xe3\x81\xaf\xe3\x81\x9d\xe3\x82\x8c\xe3\x82\x89\xe3"
                                "\x82\x92\xe5\x86\x8d\xe3\x81\xb3\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x91\xe5\x87\xba\xe3"
                                "\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82");
    for (const float width : {120.0f, 200.0f, 333.0f})
    {
        juce::TextLayout plain;
        plain.createLayout (attributed (sentence, font), width);
        juce::TextLayout wrapped;
        createWrappedLayout (wrapped, attributed (sentence, font), width);
        // Half a pixel of slack covers rounding in the summed letter widths.
        EXPECT_LE (widestLine (wrapped), width + 0.5f) << width;
        EXPECT_GT (wrapped.getNumLines(), 1) << width;
        // This is the control: if the plain layout fitted by itself, the checks on the wrapped one
        // would prove nothing about the added breaks.
        EXPECT_GT (widestLine (plain), width) << "the framework alone runs past the width";

        const auto lines = juce::StringArray::fromLines (breakLines (sentence, font, width));
        // Spaces are taken out on both sides because a line that ends at a space may lose it;
        // every other letter must survive in its order.
        EXPECT_EQ (lines.joinIntoString ({}).removeCharacters (" "), sentence.removeCharacters (" "))
            << "nothing is lost";
        // Japanese lines never start with a closing mark or a small kana.
        for (const auto& line : lines)
        {
            // The set holds the comma, the full stop, the long vowel mark and the small tsu, all
            // of which occur in the sentence.
            EXPECT_FALSE (utf8 ("\xe3\x80\x81\xe3\x80\x82\xe3\x83\xbc\xe3\x81\xa3").containsChar (line[0])) << line;
            EXPECT_LE (font.getStringWidthFloat (line), width + 0.5f) << line;
        }
    }
}

TEST (TextWrap, JapaneseBreaksBetweenLettersButNeverBeforeAClosingMarkOrAfterAnOpeningOne)
{
    // Each text with "|" where a line may end.
    const char* cases[] = {
        "今|日|は、|晴|れ。",
        "「ファ|イ|ル」|を|開|く",
        "コー|ヒー|（ホッ|ト）",
        "〈作|品〉|と|《曲》…|で|す",
        "［設|定］|と|｛値｝",
        "“引|用”|で|す",
        "三ヶ|月",
        "わゎ|い",
        "こゝ|ろ",
        "待|つ〜",
        // A count keeps its counter word; Latin words break at their spaces only.
        "合|計 |12 件|の|曲",
        "Sarnik |は |MIDI |を|読|む",
    };
    for (const auto* marked : cases)
    {
        const auto expected = utf8 (marked);
        // The marked text serves as both input and expectation: without its bars it is what gets
        // broken, with them it is what must come out.
        const auto text = expected.removeCharacters ("|");
        juce::String shown;
        int from = 0;
        // Chances are character positions in ascending order, not byte offsets, because they go
        // straight into substring. For "三ヶ|月" the text is "三ヶ月" and the one chance is 2: the slice
        // 0 to 2 gets a bar, and the rest follows after the loop.
        for (const int at : lineBreakChances (text))
        {
            shown << text.substring (from, at) << "|";
            from = at;
        }
        // The tail after the last chance gets no bar. A chance reported at the very start or end
        // of the text would therefore show as a stray bar and fail the comparison.
        shown << text.substring (from);
        EXPECT_EQ (shown, expected) << marked;
    }
}

TEST (TextWrap, ACountKeepsItsCounterWordAndOtherTextsAreLeftToTheFramework)
{
    const auto font = fontForText (uiFont (11.0f, false), utf8 ("\xe4\xbb\xb6"));
    // "12 件は更新できず、以前の状態のままです。": wherever the line ends, "12" and "件" stay together.
    const auto counted = utf8 ("\xe5\x90\x88\xe8\xa8\x88 12 \xe4\xbb\xb6\xe3\x81\xaf\xe6\x9b\xb4\xe6\x96\xb0\xe3\x81"
                               "\xa7\xe3\x81\x8d\xe3\x81\x9a\xe3\x80\x81\xe4\xbb\xa5\xe5\x89\x8d\xe3\x81\xae\xe7\x8a"
                               "\xb6\xe6\x85\x8b\xe3\x81\xae\xe3\x81\xbe\xe3\x81\xbe\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82");
    for (float width = 30.0f; width < 200.0f; width += 3.0f)
        for (const auto& line : juce::StringArray::fromLines (breakLines (counted, font, width)))
        {
            // The line may keep the space that followed the number, so it is trimmed first.
            // Together with the next check this covers both sides of a split: the number left
            // behind, or the counter word carried over. The widths, stepped by 3 pixels, move the
            // line end through the text.
            EXPECT_FALSE (line.trimEnd().endsWith ("12")) << width << ": " << line;
            EXPECT_FALSE (line.startsWith (utf8 ("\xe4\xbb\xb6"))) << width << ": " << line;
        }

    const juce::String english = "Restart Sarnik to use the new language.";
    // The text must come back without any added break, even at a narrow width. The overload for
    // attributed text, checked below, has to leave it alone in the same way.
    EXPECT_EQ (breakLines (english, uiFont (11.0f, false), 60.0f), english) << "spaces are the framework's to break at";
    const auto plain = attributed (english, uiFont (11.0f, false));
    EXPECT_EQ (breakLines (plain, 60.0f).getText(), english);
}

TEST (TextWrap, AnAddressBreaksOnlyAfterTheSlashesOfItsPath)
{
    const auto font = uiFont (13.0f, false);
    const juce::String address = "https://www.example-music-tools.com/downloads/manuals/Sarnik_Manual.pdf";
    const juce::String host = "www.example-music-tools.com";
    const auto message = "The system could not open it. You find it here: " + address;
    // From the room of the host with its scheme to a line that holds nearly all.
    for (float width = font.getStringWidthFloat ("https://" + host + "/") + 2.0f; width < 520.0f; width += 7.0f)
    {
        // The narrowest width tried is the measured scheme, host and first slash plus 2 pixels, so
        // the host can always stand on one line and there is never a need to cut it.
        const auto lines = juce::StringArray::fromLines (breakLines (message, font, width));
        // Joining with a space restores the breaks made at spaces but adds one where the address
        // was broken. "com/" and "downloads/" join as "com/ downloads/", and the replacement
        // closes that gap. It works because the message itself has no slash followed by a space.
        EXPECT_EQ (lines.joinIntoString (" ").replace ("/ ", "/"), message) << width << ": nothing is lost";
        for (const auto& line : lines)
        {
            // Each line fits, so the framework breaks none of them again.
            EXPECT_LE (font.getStringWidthFloat (line), width + 0.5f) << width << ": " << line;
            // This is the last word of the line, or the whole line when it has no space, as for a
            // line that holds only a piece of the address.
            const auto last = line.fromLastOccurrenceOf (" ", false, false);
            // The final line is left out because it ends with the file name, not with a slash.
            // Words of the sentence before the address do not occur in it and are skipped too.
            if (line != lines[lines.size() - 1] && address.contains (last) && last.isNotEmpty())
            {
                EXPECT_TRUE (last.endsWithChar ('/')) << width << ": the address breaks inside \"" << last << "\"";
            }
        }
        // The lines are joined with line breaks, so a host cut in two would no longer be found as
        // one piece.
        EXPECT_TRUE (lines.joinIntoString ("\n").contains (host)) << width << ": the host name stays whole";
    }
    // A slash between words is no address.
    EXPECT_EQ (breakLines ("Open the folder and/or the file with another program", font, 80.0f),
               "Open the folder and/or the file with another program");
}

TEST (TextWrap, ATextWithRoomForTwoLinesTakesThemInsteadOfBeingSqueezed)
{
    const juce::String text = "Datenbank, Protokoll und zwischengespeicherte Bilder liegen hier.";
    const auto font = uiFont (11.0f, false);
    // At 85 percent of its natural length the text cannot stand on one line unsqueezed, while two
    // lines have ample room for it.
    const int width = (int) (font.getStringWidthFloat (text) * 0.85f);
    juce::Image image (juce::Image::ARGB, width, 28, true);
    {
        // The inner scope ends the drawing before the pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        drawWrappedText (g, text, {0, 0, width, 28}, juce::Justification::topLeft, 2);
    }
    int secondLine = 0;
    // The text starts at the top, so an 11 pixel font leaves the rows from 16 down to a second
    // line. A single squeezed line would keep them nearly empty. Alpha above 100 leaves out faint
    // letter edges.
    for (int y = 16; y < 28; ++y)
        for (int x = 0; x < width; ++x)
            secondLine += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
    EXPECT_GT (secondLine, 20) << "the rest of the text on the second line, at its own width";
}

TEST (TextWrap, JapaneseTextIsDrawnInAJapaneseTypefaceWithItsBoldFace)
{
    const auto japanese = utf8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    EXPECT_TRUE (hasJapaneseLetters (japanese));
    EXPECT_FALSE (hasJapaneseLetters ("Deutsch"));
    const auto name = japaneseTypefaceName();
    // Outside a Japanese interface the language menu still draws the language's own name.
    EXPECT_EQ (fontForText (uiFont (12.0f, false), japanese).getTypefaceName(), name);
    // Text without Japanese letters keeps the typeface of the font passed in.
    EXPECT_EQ (fontForText (uiFont (12.0f, false), "Deutsch").getTypefaceName(), uiFont (12.0f, false).getTypefaceName());

    // The look of the tests that follow is theirs again afterwards.
    auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
    SarnikLookAndFeel look;
    // uiFont takes no look as an argument, so the new look is made the default before its typeface
    // is set and fonts are asked for.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    look.setInterfaceTypeface (name);
    const auto regular = uiFont (13.0f, false).getTypefacePtr();
    const auto bold = uiFont (13.0f, true).getTypefacePtr();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), name);
    // The styles are checked only when this family is the one in use, as the name is asked for at
    // run time and another family may name its styles differently.
    if (name == "Noto Sans CJK JP")
    {
        EXPECT_EQ (bold->getName(), name);
        EXPECT_EQ (bold->getStyle(), "Bold") << "a real bold face, not the regular one";
        EXPECT_EQ (regular->getStyle(), "Regular");
    }
    look.setInterfaceTypeface ({});
    // The default has to be put back before the local look is destroyed at the end of the test.
    juce::LookAndFeel::setDefaultLookAndFeel (&previous);
}
} // namespace sarnik

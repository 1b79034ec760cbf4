/*
 * Checks the conversion between doubles and decimal text in both directions, along with a few
 * small name and scale lookups. The early tests compare fixed tables of texts and values, then
 * generated texts, against std::from_chars. The later ones push values through checkValue, which
 * formats a double, reads the text back, compares the bits and holds the digits against
 * std::to_chars. runRoundTrips feeds it several kinds of values from one seed and stops at the
 * first fatal failure. It runs once under the process's own locale and once while GermanLocale is
 * alive, since neither direction may depend on the locale's decimal sign.
 */
#include "Core/Formats/NumberText.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Model/ValueOrigin.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using sarnik::formatNumberPlain;
using sarnik::formatNumberText;
using sarnik::parseNumberText;

namespace
{
// Values are compared as bit patterns because == calls 0.0 and -0.0 equal, which would let a lost
// sign of zero pass.
std::uint64_t bitsOf (double value)
{
    return std::bit_cast<std::uint64_t> (value);
}

std::string describe (const std::optional<std::string>& text)
{
    return text.has_value() ? "\"" + *text + "\"" : std::string ("none");
}

std::string zeros (int count)
{
    return std::string ((std::size_t) count, '0');
}

// This is 2^-1074, about 4.94e-324, and its shortest text is "5e-324". Half of it is the point
// where a text starts rounding to zero.
const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
const double largest = std::numeric_limits<double>::max();
const double infinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

//==============================================================================
TEST (NumberText, grammarAcceptsOnlyWholeNumberForms)
{
    // Form alone decides here, not range: "1e-400" is below any double and still accepted. INF,
    // -INF and NaN also count as number texts, although parseNumberText gives no value for them.
    const char* accepted[] = { "0",    "5.",   ".5",     "-.5",  "+.5", "5.e3", "007", "1.5",
                               "-0",   "1E+3", "1e-400", "2e09", "INF", "-INF", "NaN", "+7",
                               "1.e0", "0.0",  "123456789012345678901234567890" };
    for (const auto* text : accepted)
        EXPECT_TRUE (sarnik::isNumberText (text)) << text;

    // The special texts match only in their exact spelling: "inf", "Inf", "+INF" and "-NaN" are
    // refused although INF, -INF and NaN are accepted.
    const char* refused[] = { "",    ".",   "-",   "+",    "+-5",  "1e",  "1e+",   "e5",    "1,5",
                              "0x10", " 1",  "1 ",  "inf",  "nan",  "+INF", "-NaN",  "Inf",   "1.2.3",
                              "1e5.0", "--1", "1e--5", "5-", "1_0",  ".e5",  "1d5" };
    for (const auto* text : refused)
        EXPECT_FALSE (sarnik::isNumberText (text)) << "\"" << text << "\"";

    // Embedded zero bytes are characters like any other.
    EXPECT_FALSE (sarnik::isNumberText (std::string_view ("1\0", 2)));
}

TEST (NumberText, parseGivesCorrectlyRoundedValues)
{
    struct Case
    {
        std::string text;
        double value;
    };

    // Half the smallest subnormal is 2.47032822920623272...e-324, so the text ending in 8 rounds
    // up to it and the one ending in 7 rounds down to zero. Exponents too long for any integer
    // type must still give zero when negative or when the digits are zero. The single 1 after 300
    // zeros breaks the tie upwards, so a reader may not drop far digits.
    const std::vector<Case> cases {
        { "1.5", 1.5 },
        { "+2", 2.0 },
        { ".5", 0.5 },
        { "-.5", -0.5 },
        { "5.", 5.0 },
        { "5.e3", 5000.0 },
        { "1E+3", 1000.0 },
        { "1e-3", 0.001 },
        { "007", 7.0 },
        { "-0", -0.0 },
        { "0", 0.0 },
        { "0e99999999999999999999", 0.0 },
        { "1e-400", 0.0 },
        { "-1e-400", -0.0 },
        { "1e-99999999999999999999", 0.0 },
        { "0." + zeros (400) + "1", 0.0 },
        { "5e-324", smallestSubnormal },
        { "3e-324", smallestSubnormal },
        { "2.4703282292062328e-324", smallestSubnormal },
        { "2.4703282292062327e-324", 0.0 },
        { "2.2250738585072014e-308", std::numeric_limits<double>::min() },
        { "1.7976931348623157e308", largest },
        { "-1.7976931348623157e308", -largest },
        { "0." + zeros (323) + "5", smallestSubnormal },
        { "1" + zeros (308), 1e308 },
        // A long exact tie between two doubles: rounds to even, as strtod does.
        { "9007199254740993", 9007199254740992.0 },
        { "9007199254740993" + std::string (".") + zeros (300) + "1", 9007199254740994.0 },
        { "0.1", 0.1 },
        { "100", 100.0 },
    };

    for (const auto& c : cases)
    {
        const auto value = parseNumberText (c.text);
        // The assertion stops the test before the empty optional would be dereferenced below.
        // Texts are cut to 60 characters because some cases hold hundreds of zeros.
        ASSERT_TRUE (value.has_value()) << c.text.substr (0, 60);
        EXPECT_EQ (bitsOf (*value), bitsOf (c.value)) << c.text.substr (0, 60) << " gave " << *value;
    }
}

TEST (NumberText, shortPlainDecimalsReadAsFromChars)
{
    // Texts of up to 15 digits without exponent, where rounding is hardest (halves,
    // thirds, long fractions), at the digit limit and one past it, with signs.
    const auto reference = [] (std::string_view text)
    {
        // std::from_chars takes a minus sign but no plus sign, so "+.25" has to be passed on as
        // ".25".
        if (! text.empty() && text.front() == '+')
            text.remove_prefix (1);
        double value = 0;
        std::from_chars (text.data(), text.data() + text.size(), value);
        return value;
    };

    // The entries sit on both sides of the digit limit: 999999999999999 has 15 digits and
    // 9999999999999999 has 16. Leading zeros count as characters too, as in "00000000000000.1".
    std::vector<std::string> texts { "0.1",  "0.2",  "0.3",   "2.675", "1.005", "0.333333333333333", "-0.0",
                                     "-0.",  "+.25", "00000000000000.1", "0.000000000000001",
                                     "0.0000000000000001", "999999999999999", "9999999999999999",
                                     "123456789.012345", "-98765.4321", "0.015625", "1234567890123.45" };

    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random (7);
    for (int i = 0; i < 2000; ++i)
    {
        // The remainder is below 10^15, so the text has at most 15 digits.
        const auto digits = std::to_string (random() % 1000000000000000ull);
        // The point may land at either end: for "1234", position 0 gives ".1234" and position 4
        // gives "1234.", both of which the grammar accepts.
        const auto point = random() % (digits.size() + 1);
        texts.push_back ((i % 3 == 0 ? "-" : "") + digits.substr (0, point) + "." + digits.substr (point));
    }

    for (const auto& text : texts)
    {
        const auto value = parseNumberText (text);
        ASSERT_TRUE (value.has_value()) << text;
        EXPECT_EQ (bitsOf (*value), bitsOf (reference (text))) << text;
    }
}

// Acceptance is tested as well as the value: a text that the grammar refuses must give no value,
// and any other must give the same bits as std::from_chars.
TEST (NumberText, parseOfRandomTextsMatchesTheGrammarAndFromChars)
{
    // Texts near the plain decimals that are read without from_chars: signs and
    // points doubled, misplaced or missing, 15 and more digits, exponents, and
    // the special texts. Each is judged by the grammar and read by from_chars.
    const auto reference = [] (std::string_view text, bool& comparable) -> std::optional<double>
    {
        // Stays true for refused texts, because "no value" is an expectation that can be checked
        // like any other.
        comparable = true;

        // The three special texts pass the grammar but are not finite numbers, so the expected
        // result is no value.
        if (! sarnik::isNumberText (text) || text == "INF" || text == "-INF" || text == "NaN")
            return std::nullopt;

        if (text.front() == '+')
            text.remove_prefix (1);

        double value = 0;
        const auto end = text.data() + text.size();
        const auto result = std::from_chars (text.data(), end, value, std::chars_format::general);
        // On overflow or underflow std::from_chars reports an error and leaves the value at its
        // initial 0, which is no usable expectation. An inserted digit can cause this by turning
        // "e+39" into "e+939", for example.
        comparable = result.ptr == end && result.ec == std::errc() && std::isfinite (value);
        return value;
    };

    std::vector<std::string> texts { "+-1", "-+1", "++1", "--1", "+", "-", ".", "+.", "-.", "1..2", ".1.",
                                     "1.2.3", "+1.5", "+.5", "5.", "-5.", "INF", "-INF", "NaN", "+INF", "1e5",
                                     "1.e5", ".5e-3", "+1E+2", "e5", "1e", "1e+", " 1", "1 ", "0x10", "1,5" };

    std::mt19937_64 random (11);
    const std::string alphabet = "0123456789.+-eE";

    for (int i = 0; i < 20000; ++i)
    {
        std::string text;

        // Two texts in three get a sign, plus or minus with equal chance.
        if (random() % 3 != 0)
            text += "+-"[random() % 2];

        // The count is drawn once, in the loop's initialiser, and gives 0 to 18 digits. With as
        // many again after the point, the texts fall below, at and far above 15 digits.
        for (auto n = random() % 19; n > 0; --n)
            text += (char) ('0' + random() % 10);

        if (random() % 2 == 0)
            text += '.';

        for (auto n = random() % 19; n > 0; --n)
            text += (char) ('0' + random() % 10);

        // One text in five gets an exponent from 0 to 39 with an explicit sign. If no digits came
        // before it, the result is something like "e+7", which must be refused.
        if (random() % 5 == 0)
            text += std::string ("e") + "+-"[random() % 2] + std::to_string (random() % 40);

        // Up to two stray characters go in, each only if another one-in-three draw succeeds; the
        // first failed draw ends the loop. The position runs from 0 to the size inclusive, so an
        // empty text works and a character may also land at the end.
        for (auto n = random() % 3; n > 0 && random() % 3 == 0; --n)
            text.insert (text.begin() + (std::ptrdiff_t) (random() % (text.size() + 1)),
                         alphabet[random() % alphabet.size()]);

        texts.push_back (std::move (text));
    }

    int compared = 0;

    for (const auto& text : texts)
    {
        bool comparable = true;
        const auto expected = reference (text, comparable);

        if (! comparable)
            continue;

        const auto value = parseNumberText (text);
        // Presence is compared before the value, so both accepting a bad text and refusing a good
        // one fail here.
        ASSERT_EQ (value.has_value(), expected.has_value()) << text;

        if (value.has_value())
        {
            EXPECT_EQ (bitsOf (*value), bitsOf (*expected)) << text;
        }

        ++compared;
    }

    // Guards against a test that passes by skipping: of the 20031 texts, at most 1030 may be left
    // out as not comparable.
    EXPECT_GT (compared, 19000);
}

TEST (NumberText, parseRefusesNonNumbersInfinitiesAndOverflow)
{
    // Overflow gives no value, while underflow gives zero. 1.7976931348623159e308 lies just past
    // the point where rounding would still reach the largest double, and "1" followed by 309 zeros
    // is 1e309, too large without any exponent.
    const std::vector<std::string> refused {
        "1e400", "-1e400", "1.7976931348623159e308", "1" + zeros (309), "1e99999999999999999999",
        "INF",   "-INF",   "NaN",   "inf",   "",    " 1",  "1 ",  "1,5",  "0x10", "++1",
        "+-1",   "1e",     "1e+",   "infinity", "nan(1)",
        "\xef\xbc\x91", // a fullwidth digit one
    };

    for (const auto& text : refused)
        EXPECT_FALSE (parseNumberText (text).has_value()) << "\"" << text.substr (0, 60) << "\"";

    // A view is read only up to its length, never to a terminator.
    const char buffer[] = "12345";
    EXPECT_EQ (parseNumberText (std::string_view (buffer, 2)), 12.0);
}

// The form switches at fixed magnitudes: 1e20 is still written plain and 1e21 is scientific;
// 0.000001 is plain and 0.0000001 becomes "1e-7".
TEST (NumberText, formatGivesTheShortestTextPlainOrScientific)
{
    struct Case
    {
        double value;
        // Empty only for infinities and NaN, which have no text in either form.
        std::optional<std::string> withExponent;
        // Also empty where the number would need an exponent, so a caller of this form must be
        // ready for no text with finite values such as 1e21.
        std::optional<std::string> withoutExponent;
    };

    // Negative zero is written "0", so its sign does not survive formatting. (double) 0.1f shows
    // that the digits are those of the double: widening the float exposes its error, and the text
    // is not cut back to "0.1".
    const std::vector<Case> cases {
        { 0.0, "0", "0" },
        { -0.0, "0", "0" },
        { 0.1, "0.1", "0.1" },
        { 100.0, "100", "100" },
        { 1.0 / 3.0, "0.3333333333333333", "0.3333333333333333" },
        { 123456789012345678.0, "123456789012345680", "123456789012345680" },
        { 1e20, "100000000000000000000", "100000000000000000000" },
        { 1e21, "1e+21", std::nullopt },
        { 2.5e22, "2.5e+22", std::nullopt },
        { 0.000001, "0.000001", "0.000001" },
        { 0.0000001, "1e-7", std::nullopt },
        { 0.00000123, "0.00000123", "0.00000123" },
        { 1.5e-7, "1.5e-7", std::nullopt },
        { -1.25, "-1.25", "-1.25" },
        { -2.5e22, "-2.5e+22", std::nullopt },
        { 120.0, "120", "120" },
        { 0.5, "0.5", "0.5" },
        { 1234.5678, "1234.5678", "1234.5678" },
        { 9.87654321e20, "987654321000000000000", "987654321000000000000" },
        { 5e-324, "5e-324", std::nullopt },
        { -5e-324, "-5e-324", std::nullopt },
        { largest, "1.7976931348623157e+308", std::nullopt },
        { 1e100, "1e+100", std::nullopt },
        { 0.3, "0.3", "0.3" },
        { 0.1 + 0.2, "0.30000000000000004", "0.30000000000000004" },
        { 8192.0 / 16383.0, "0.5000305194408838", "0.5000305194408838" },
        { (double) 0.1f, "0.10000000149011612", "0.10000000149011612" },
        // A power of two whose gap below is half the gap above: the correctly rounded
        // 16 digits fall outside it, so 17 are written where a shortest-digits writer
        // would pick the 16-digit neighbour above ("7.120236347223045e-307").
        { std::ldexp (1.0, -1017), "7.1202363472230444e-307", std::nullopt },
        { infinity, std::nullopt, std::nullopt },
        { -infinity, std::nullopt, std::nullopt },
        { notANumber, std::nullopt, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // Each case is formatted with and without leave to use an exponent; the flag decides
        // whether a number outside the plain range gets scientific text or none.
        EXPECT_EQ (formatNumberText (c.value, true), c.withExponent)
            << c.value << " gave " << describe (formatNumberText (c.value, true));
        EXPECT_EQ (formatNumberText (c.value, false), c.withoutExponent)
            << c.value << " gave " << describe (formatNumberText (c.value, false));
        // The attribute forms leave the attribute empty where no text exists.
        EXPECT_EQ (sarnik::formatAttributeNumber (c.value), c.withExponent.value_or (""));
        EXPECT_EQ (sarnik::formatPlainAttributeNumber (c.value), c.withoutExponent.value_or (""));
    }
}

// Unlike formatNumberText without exponent, this form has a text for each finite value here,
// whatever its size. The digits of 1.5e-7 are kept and zeros are put in front, giving
// "0.00000015".
TEST (NumberText, plainFormMovesTheExponentIntoTheDigits)
{
    struct Case
    {
        double value;
        std::optional<std::string> text;
    };

    const std::vector<Case> cases {
        { 1e21, "1000000000000000000000" },
        { 0.0000001, "0.0000001" },
        { -2.5e22, "-25000000000000000000000" },
        { 1.5e-7, "0.00000015" },
        { 1.2345e-10, "0.00000000012345" },
        { smallestSubnormal, "0." + zeros (323) + "5" },
        { 0.0, "0" },
        { -0.0, "0" },
        { 12.5, "12.5" },
        { 1e20, "100000000000000000000" },
        { infinity, std::nullopt },
        { notANumber, std::nullopt },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (formatNumberPlain (c.value), c.text) << c.value;
        // The appending form adds the same text after what is there, and nothing where there is none.
        std::string out = "x=";
        // The return value tells whether anything was appended; on false the string must still be
        // exactly "x=".
        EXPECT_EQ (sarnik::appendNumberPlain (out, c.value), c.text.has_value()) << c.value;
        EXPECT_EQ (out, "x=" + c.text.value_or ("")) << c.value;
    }

    // The largest double has 309 integer digits and reads back unchanged.
    const auto big = formatNumberPlain (largest);
    ASSERT_TRUE (big.has_value());
    // The largest double is about 1.797e308, so it has 308 digits after the first, 309 in all.
    EXPECT_EQ (big->size(), 309u);
    EXPECT_EQ (big->substr (0, 17), "17976931348623157");
    EXPECT_EQ (parseNumberText (*big), largest);
}

// Rounding goes to three decimals with halves away from zero, so "0.0005" becomes "0.001" and
// "-0.0005" becomes "-0.001". Trimming only removes zeros from the text and computes nothing.
TEST (NumberText, roundingAndTrimmingOfTexts)
{
    struct Case
    {
        std::string text;
        // The expected text; the trimming table below uses the same field for its trimmed result.
        std::string rounded;
    };

    // Texts that are no plain number, such as "abc" and "1,5", come back unchanged, and so do
    // 1e300 and 1e306. "-0.0004" gives "0" without a minus sign. The 24-digit number keeps all its
    // integer digits, more than a double holds, and loses only its last zero.
    const std::vector<Case> rounding {
        { "1.23456", "1.235" },
        { "2.5000", "2.5" },
        { "0.0004", "0" },
        { "-0.0004", "0" },
        { "12", "12" },
        { "abc", "abc" },
        { "1e300", "1e300" },
        { "0.0005", "0.001" },
        { "-0.0005", "-0.001" },
        { "120.0", "120" },
        { "+1.5", "1.5" },
        { "", "" },
        { "1e306", "1e306" },
        { "NaN", "NaN" },
        { "1,5", "1,5" },
        { "99.9996", "100" },
        { "123456789012345678901234.50", "123456789012345678901234.5" },
    };

    for (const auto& c : rounding)
        EXPECT_EQ (sarnik::roundNumberText (c.text), c.rounded) << c.text;

    // Only texts with digits before the point and no exponent are shortened: ".50" and "1.50e3"
    // stay as they are. A plus sign is kept here, whereas rounding drops it.
    const std::vector<Case> trimming {
        { "1.500", "1.5" },     { "2.000", "2" },     { "2.", "2" },           { "-3.10", "-3.1" }, { "0.0", "0" },
        { ".50", ".50" },       { "-.50", "-.50" },   { "1.50e3", "1.50e3" },  { "10", "10" },      { "NaN", "NaN" },
        { "1.50E3", "1.50E3" }, { "abc.0", "abc.0" }, { "100.010", "100.01" }, { "+2.50", "+2.5" }, { "", "" },
    };

    for (const auto& c : trimming)
        EXPECT_EQ (sarnik::trimNumberText (c.text), c.rounded) << c.text;
}

// Numbers without a name, negative ones included, give "unknown" rather than a null pointer or a
// read outside the names.
TEST (NumberText, originNamesHaveAFallback)
{
    EXPECT_STREQ (sarnik::valueOriginName (0), "file");
    EXPECT_STREQ (sarnik::valueOriginName (3), "filesystem");
    EXPECT_STREQ (sarnik::valueOriginName (7), "unknown");
    EXPECT_STREQ (sarnik::valueOriginName (-1), "unknown");
}

TEST (NumberText, pitchInKeyFollowsTheScales)
{
    const std::vector<int> major { 0, 2, 4, 5, 7, 9, 11 };
    // The minor set holds both sevenths, 10 and 11, and so has eight steps where major has seven.
    const std::vector<int> minor { 0, 2, 3, 5, 7, 8, 10, 11 };

    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (int step = 0; step < 12; ++step)
        {
            // The pitch wraps within the octave, so the function has to find the step again from
            // both arguments. Tonic 9 and step 4 give pitch 1, which must count as step 4 and so
            // belong to the major key.
            const auto pitch = (tonic + step) % 12;
            const bool inMajor = std::find (major.begin(), major.end(), step) != major.end();
            const bool inMinor = std::find (minor.begin(), minor.end(), step) != minor.end();
            EXPECT_EQ (sarnik::isPitchInKey (pitch, tonic, false), inMajor) << "tonic " << tonic << " step " << step;
            EXPECT_EQ (sarnik::isPitchInKey (pitch, tonic, true), inMinor) << "tonic " << tonic << " step " << step;
        }
    }

    EXPECT_TRUE (sarnik::isPitchInKey (10, 0, true));
    EXPECT_TRUE (sarnik::isPitchInKey (11, 0, true));
    EXPECT_FALSE (sarnik::isPitchInKey (10, 0, false));
    EXPECT_TRUE (sarnik::isPitchInKey (11, 0, false));

    // Out of the expected range: a negative remainder is no step, and nothing overflows.
    EXPECT_FALSE (sarnik::isPitchInKey (-20, 0, false));
    // The difference of these two does not fit an int, so a plain int subtraction would be
    // undefined behaviour.
    EXPECT_FALSE (sarnik::isPitchInKey (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true));
    // Pitches above 11 are reduced to their octave: 24 is the tonic two octaves up.
    EXPECT_TRUE (sarnik::isPitchInKey (24, 0, false));
}

// One matching name is enough, and absent names are passed over. "CongaLine" counts although no
// separator follows the drum word, while "custom", which ends in "tom", does not.
TEST (NumberText, drumWordsAreFoundAsWholeWordsOfNames)
{
    using Names = std::vector<std::optional<std::string>>;

    EXPECT_TRUE (sarnik::hasDrumWord (Names { std::nullopt, std::string ("Hi-Hat Loop") }));
    EXPECT_FALSE (sarnik::hasDrumWord (Names { std::string ("Lead") }));
    EXPECT_FALSE (sarnik::hasDrumWord (Names { std::nullopt, std::nullopt }));
    EXPECT_FALSE (sarnik::hasDrumWord (Names {}));
    EXPECT_FALSE (sarnik::hasDrumWord (Names { std::string ("") }));

    // Whole words in any ASCII case, also in path texts; a plural "s" counts.
    for (const auto* name : { "Samples/Drums/loop.wav", "BIG KICK", "Snare 2", "Shaker", "bongos",
                              "Maracas", "CongaLine", "crash", "Ride", "cymbals", "clap", "perc", "tom" })
        EXPECT_TRUE (sarnik::hasDrumWord (Names { std::string (name) })) << name;

    // Only A-Z is lowercased: a non-ASCII capital stays as it is.
    // Inside longer words a drum word does not count.
    for (const auto* name : { "Bass", "Pad", "Strings", "K\xc4\xb0" "CK", "Vocal Chop", "custom", "PRIMARY" })
        EXPECT_FALSE (sarnik::hasDrumWord (Names { std::string (name) })) << name;
}

//==============================================================================
namespace
{
// A common form in which plain and scientific texts of one number compare equal. "0.00123" and
// "1.23e-3" both become digits "123" with exponent -3.
struct DigitsAndExponent
{
    std::string digits;
    int exponent = 0;
};

/** The significant digits and the exponent of the first digit of any text this
    code writes, plain or scientific. */
DigitsAndExponent digitsOf (const std::string& text)
{
    DigitsAndExponent result;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;

    int beforePoint = 0;
    bool seenPoint = false;
    int leadingZeros = 0;
    for (; i < text.size() && text[i] != 'e'; ++i)
    {
        const char c = text[i];
        if (c == '.')
        {
            seenPoint = true;
            continue;
        }
        if (result.digits.empty() && c == '0')
        {
            // Only zeros between the point and the first significant digit move the exponent; a
            // zero before the point carries no information.
            if (seenPoint)
                ++leadingZeros;
            continue;
        }
        result.digits.push_back (c);
        if (! seenPoint)
            ++beforePoint;
    }

    // With digits before the point, "120" has three and gives exponent 2. Without any, "0.00123"
    // has two leading zeros and gives -(2 + 1) = -3.
    result.exponent = beforePoint > 0 ? beforePoint - 1 : -(leadingZeros + 1);
    // The loop stops early only at an 'e', so text left over here is the exponent. std::stoi
    // accepts its plus sign, and "2.5e+22" gives 0 + 22.
    if (i < text.size())
        result.exponent += std::stoi (text.substr (i + 1));

    // Drops the zeros that only hold places, so "120" yields the same digits as "1.2e+2". This has
    // to come after the exponent, which counted them.
    while (! result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();

    return result;
}

/** What std::to_chars writes for the value at that precision, read the same way. */
DigitsAndExponent toCharsDigits (double magnitude, int precision)
{
    char buffer[64];
    // A negative precision selects the overload that writes the shortest digits that read back.
    // Otherwise the precision counts digits after the point, so 16 gives 17 significant digits.
    const auto written =
        precision < 0
            ? std::to_chars (buffer, buffer + sizeof (buffer), magnitude, std::chars_format::scientific)
            : std::to_chars (buffer, buffer + sizeof (buffer), magnitude, std::chars_format::scientific, precision);
    return digitsOf (std::string (buffer, written.ptr));
}

// Tells whether the correctly rounded text with precision + 1 significant digits gives the same
// double again.
bool readsBack (double magnitude, int precision)
{
    char buffer[64];
    const auto written =
        std::to_chars (buffer, buffer + sizeof (buffer), magnitude, std::chars_format::scientific, precision);
    double back = 0.0;
    std::from_chars (buffer, written.ptr, back);
    return back == magnitude;
}

struct RoundTripTally
{
    int checked = 0;
    // Counts values whose text has more digits than the shortest one that reads back, as for
    // 2^-1017 in the table above.
    int longerThanShortest = 0;
};

/** Every form of the value must read back bit for bit; the digits must be the
    shortest round-trip digits of std::to_chars, or longer by exactly the case
    where the correctly rounded digits of that length do not read back. */
void checkValue (double value, RoundTripTally& tally)
{
    // Negative zero is written as "0" and would fail the bit comparison; infinities and NaN, which
    // random bit patterns do produce, have no text.
    if (value == 0.0 || ! std::isfinite (value))
        return;

    ++tally.checked;
    const auto text = formatNumberText (value, true);
    // A failed ASSERT only returns from this function, so callers must ask HasFatalFailure
    // themselves after each call.
    ASSERT_TRUE (text.has_value()) << value;

    const auto back = parseNumberText (*text);
    ASSERT_TRUE (back.has_value()) << *text;
    ASSERT_EQ (bitsOf (*back), bitsOf (value)) << *text;

    const auto ours = digitsOf (*text);
    const auto shortest = toCharsDigits (std::fabs (value), -1);
    if (ours.digits != shortest.digits || ours.exponent != shortest.exponent)
    {
        // Other digits are allowed in one case only. The text must be longer than the shortest,
        // the correctly rounded digits of the shortest length must fail to read back, and the
        // digits written must be the correctly rounded ones at their own length. The size minus
        // one is passed because precision leaves out the first digit.
        ASSERT_GT (ours.digits.size(), shortest.digits.size()) << *text;
        ASSERT_FALSE (readsBack (std::fabs (value), (int) shortest.digits.size() - 1)) << *text;
        const auto rounded = toCharsDigits (std::fabs (value), (int) ours.digits.size() - 1);
        ASSERT_EQ (ours.digits, rounded.digits) << *text;
        ++tally.longerThanShortest;
    }

    // The limits match the table cases: 0.000001 has exponent -6 and 1e20 has exponent 20, and one
    // step beyond either needs an 'e'.
    const bool plainRange = ours.exponent >= -6 && ours.exponent <= 20;
    ASSERT_EQ (text->find ('e') == std::string::npos, plainRange) << *text;

    const auto withoutExponent = formatNumberText (value, false);
    ASSERT_EQ (withoutExponent.has_value(), plainRange) << *text;
    if (plainRange)
    {
        ASSERT_EQ (*withoutExponent, *text);
    }

    const auto plain = formatNumberPlain (value);
    ASSERT_TRUE (plain.has_value()) << *text;
    ASSERT_EQ (plain->find ('e'), std::string::npos) << *plain;
    // The check applies only with a point in the text, since whole numbers such as "100" rightly
    // end in zero.
    if (plain->find ('.') != std::string::npos)
    {
        ASSERT_NE (plain->back(), '0') << *plain;
    }
    ASSERT_NE (plain->back(), '.') << *plain;
    const auto plainBack = parseNumberText (*plain);
    ASSERT_TRUE (plainBack.has_value()) << *plain;
    ASSERT_EQ (bitsOf (*plainBack), bitsOf (value)) << *plain;
    // Starting from a non-empty string shows that the text is added and does not replace what was
    // there.
    std::string appended = "-";
    ASSERT_TRUE (sarnik::appendNumberPlain (appended, value)) << *plain;
    ASSERT_EQ (appended, "-" + *plain);
}

/** Bit-pattern doubles over the whole range, subnormals on their own, and
    decimals of up to 15 digits (which must come back as written). */
void runRoundTrips (std::uint64_t seed)
{
    std::mt19937_64 random (seed);
    RoundTripTally tally;

    for (int i = 0; i < 200000; ++i)
    {
        // Random bits make all binary exponents equally likely, so very small and very large
        // values come up as often as ordinary ones. About one pattern in 2048 is an infinity or
        // NaN and is skipped.
        checkValue (std::bit_cast<double> (random()), tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    const auto signBit = std::uint64_t (1) << 63;
    const auto mantissaMask = (std::uint64_t (1) << 52) - 1;
    for (int i = 0; i < 50000; ++i)
    {
        // Clearing the eleven exponent bits leaves a subnormal of either sign, or a zero, which
        // checkValue skips. The loop above would hit these only about once in 2048 draws.
        const auto pattern = (random() & (mantissaMask | signBit));
        checkValue (std::bit_cast<double> (pattern), tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Every power of two: where the gap below a value is half the gap above it.
    for (int e = -1074; e <= 1023; ++e)
    {
        // std::ldexp is exact here: the loop runs from the smallest subnormal to the largest
        // finite power of two, 2098 values in all.
        checkValue (std::ldexp (1.0, e), tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Doubles of random bit patterns between 10^-6 and 10^16, where the plain texts of
    // most readers' numbers lie (17-digit times of automation events among them), and
    // the doubles next to the edges of that band.
    const auto low = std::bit_cast<std::uint64_t> (1e-6);
    // Bit patterns of positive doubles sort in the same order as their values, so a whole number
    // drawn between these two is the pattern of a double within the band.
    const auto high = std::bit_cast<std::uint64_t> (1e16);
    std::uniform_int_distribution<std::uint64_t> band (low, high);
    for (int i = 0; i < 100000; ++i)
    {
        const auto value = std::bit_cast<double> (band (random));
        checkValue ((i & 1) != 0 ? -value : value, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The last two are 2^53 and 2^52. Neighbouring doubles lie 0.5 apart just below 2^52, 1 apart
    // between the two and 2 apart above 2^53, so the number of decimals needed changes there.
    for (const double edge : { 1e-5, 1e15, 9007199254740992.0, 4503599627370496.0 })
        for (const double value : { std::nextafter (edge, 0.0), edge, std::nextafter (edge, 1e300) })
        {
            checkValue (value, tally);
            if (::testing::Test::HasFatalFailure())
                return;
        }

    // A decimal of up to 15 significant digits survives the trip through a double in this range,
    // which is what lets the digits be compared exactly below.
    std::uniform_int_distribution<int> digitCount (1, 15);
    std::uniform_int_distribution<int> digit (0, 9);
    // The range reaches past both limits of the plain form, -6 and 20, so both kinds of text are
    // written.
    std::uniform_int_distribution<int> exponentPick (-12, 26);
    for (int i = 0; i < 100000; ++i)
    {
        // The first digit must not be zero, or the exponent would no longer belong to it. The
        // remainder maps 0 to 9 onto '1' to '9'.
        std::string digits (1, (char) ('1' + digit (random) % 9));
        const auto count = digitCount (random);
        while ((int) digits.size() < count)
            digits.push_back ((char) ('0' + digit (random)));
        // digitsOf drops trailing zeros, so the source digits must have none either, or "120"
        // would be compared with "12".
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();

        const auto exponent = exponentPick (random);
        // Digits "123" and exponent 4 give "1.23e4". A single digit gives "7.e4", which relies on
        // the grammar allowing a point with nothing after it.
        const auto source = digits.substr (0, 1) + "." + digits.substr (1) + "e" + std::to_string (exponent);
        const auto value = parseNumberText ((random() & 1) != 0 ? "-" + source : source);
        ASSERT_TRUE (value.has_value()) << source;

        checkValue (*value, tally);
        if (::testing::Test::HasFatalFailure())
            return;

        // The optional can be dereferenced because checkValue has already asserted that this value
        // has a text.
        const auto written = digitsOf (*formatNumberText (*value, true));
        ASSERT_EQ (written.digits, digits) << source;
        ASSERT_EQ (written.exponent, exponent) << source;
    }

    // The loops offer 452110 values; the bound makes sure that skipping zeros and non-finite
    // patterns has not emptied the run.
    EXPECT_GT (tally.checked, 300000);
    // The power-of-two boundary cases are rare; a flood would mean the search is wrong.
    EXPECT_LT (tally.longerThanShortest, 200) << tally.longerThanShortest;
}

/** Sets the German locale for the whole process while it lives. */
class GermanLocale
{
public:
    GermanLocale()
    {
        // A null name only asks for the current locale. The answer is copied because a later
        // setlocale call may overwrite the string it points to.
        if (const auto* current = std::setlocale (LC_ALL, nullptr))
            previous = current;
        // Systems spell the name differently. A failed call returns null and leaves the locale
        // unchanged, so the next name can simply be tried.
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
            if (std::setlocale (LC_ALL, name) != nullptr)
            {
                active = true;
                break;
            }
    }

    // Restoring in the destructor also covers tests that leave early through ASSERT or a skip, so
    // later tests do not inherit the locale.
    ~GermanLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    // Stays false if none of the names is installed; the test must check it, or it would run
    // without the decimal comma.
    bool active = false;

private:
    std::string previous { "C" };
};
} // namespace

TEST (NumberText, randomValuesReadBackBitForBit)
{
    runRoundTrips (0x5a12'0c0f'fee0'0001ULL);
}

TEST (NumberText, randomValuesReadBackUnderAGermanLocale)
{
    GermanLocale german;
    if (! german.active)
    {
        // On a build server with CI set, whatever its value, a missing locale is a failure, so
        // this coverage cannot vanish unnoticed; elsewhere the test is skipped.
        if (std::getenv ("CI") != nullptr)
            FAIL() << "the locale de_DE.UTF-8 is missing; generate it with localedef -i de_DE -f UTF-8 de_DE.UTF-8";
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    }

    // The locale really is in force: the C library now writes a decimal comma.
    char buffer[16];
    std::snprintf (buffer, sizeof (buffer), "%.1f", 1.5);
    ASSERT_STREQ (buffer, "1,5");

    EXPECT_EQ (formatNumberText (1.5, true), "1.5");
    EXPECT_EQ (formatNumberText (2.5e22, true), "2.5e+22");
    EXPECT_EQ (parseNumberText ("1.5"), 1.5);
    EXPECT_FALSE (parseNumberText ("1,5").has_value());
    EXPECT_EQ (sarnik::roundNumberText ("1.23456"), "1.235");

    // Repeats the bit-for-bit checks with another seed, so this run also covers values that the
    // first did not.
    runRoundTrips (0x5a12'0c0f'fee0'0002ULL);
}

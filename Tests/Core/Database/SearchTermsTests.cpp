/*
 * Feeds search text to parseSearchTerms and checks the terms that come back. A table covers the
 * syntax, with every result flattened to one string by describe. A second test reads the terms
 * directly, because the table's C strings end at the first NUL. In the expected strings 0 is a
 * plain term, 1 one marked by + or AND, and 2 one marked by a minus.
 */
#include "Core/Database/SearchTerms.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
std::string describe (const std::vector<SearchTerm>& terms)
{
    // Each term as mode, a "q" for a phrase, and the text in brackets.
    std::string out;

    for (const auto& term : terms)
        out += std::to_string (term.mode) + (term.quoted ? "q" : "") + "[" + term.text + "]";

    return out;
}
} // namespace

TEST (SearchTermsTest, SplitsTextIntoTerms)
{
    struct Case
    {
        const char* text;
        const char* terms;
    };

    // A minus wins over a neighbouring AND, and AND reaches past pieces that yield no term: "bass
    // AND ... kick" still marks both words. Quotes or a plus turn AND itself into a term.
    for (const auto& [text, terms] : std::vector<Case> {
             { "", "" },
             { " \t\n\v\f\r ", "" },
             { "bass", "0[bass]" },
             { "  bass\tkick\r\nsnare ", "0[bass]0[kick]0[snare]" },
             { "bass AND kick", "1[bass]1[kick]" },
             { "bass -kick", "0[bass]2[kick]" },
             { "-bass AND kick", "2[bass]1[kick]" },
             { "bass AND -kick", "1[bass]2[kick]" },
             { "+bass kick", "1[bass]0[kick]" },
             { "a AND b AND c", "1[a]1[b]1[c]" },
             { "a AND b c", "1[a]1[b]0[c]" },
             { "AND bass", "0[bass]" },
             { "AND AND bass", "0[bass]" },
             { "bass AND", "0[bass]" },
             { "bass and kick", "0[bass]0[and]0[kick]" },
             { "bass And kick", "0[bass]0[And]0[kick]" },
             { "bass +AND kick", "0[bass]1[AND]0[kick]" },
             { "bass \"AND\" kick", "0[bass]0q[AND]0[kick]" },
             { "bass ANDkick", "0[bass]0[ANDkick]" },
             { "\"deep house\"", "0q[deep house]" },
             { "-\"deep house\" +\"lo fi\"", "2q[deep house]1q[lo fi]" },
             { "\"deep house", "0q[deep house]" },
             { "\"deep  house  ", "0q[deep  house  ]" },
             { "\"a\"b", "0q[a]0[b]" },
             { "\"\" bass", "0[bass]" },
             { "\"...\" bass", "0[bass]" },
             { "+ bass", "0[bass]" },
             { "bass - kick", "0[bass]0[kick]" },
             { "-", "" },
             { "+", "" },
             { "--bass", "2[-bass]" },
             { "+-", "" },
             { "... !!! ???", "" },
             { "c#", "0[c#]" },
             { "bass AND ... kick", "1[bass]1[kick]" },
             { "bass AND \"\" kick", "1[bass]1[kick]" },
             { "Fläche AND Streicher", "1[Fläche]1[Streicher]" },
             { "\xC3\xA9", "0[\xC3\xA9]" },
             { "- \xE2\x80\x94", "0[\xE2\x80\x94]" },
             { "808", "0[808]" },
         })
    {
        // The text names the failing row, since all rows share this line.
        EXPECT_EQ (describe (parseSearchTerms (text)), terms) << text;
    }
}

TEST (SearchTermsTest, KeepsEmbeddedNulBytes)
{
    // Without the length 5 the string would end at the NUL and hold only "a".
    const std::string text ("a\0b c", 5);
    const auto terms = parseSearchTerms (text);
    // Stops here on a wrong count, because the next lines index both terms.
    ASSERT_EQ (terms.size(), 2u);
    EXPECT_EQ (terms[0].text, std::string ("a\0b", 3));
    EXPECT_EQ (terms[1].text, "c");
}

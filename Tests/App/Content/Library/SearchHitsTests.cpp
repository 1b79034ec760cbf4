// The search terms of a search text and how the hits of the terms combine; the
// filter studio's expansion of hits on projects, tracks and samples.

#include "App/Content/Library/SearchHits.h"

#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using Ids = std::set<std::int64_t>;
// Short names for the tables below. In the output of describe they appear as 0 for plain, 1 for
// required and 2 for excluded.
constexpr auto optional = SearchTerm::plain;
constexpr auto required = SearchTerm::required;
constexpr auto excluded = SearchTerm::excluded;

// Writes a term as its mode, a q if it was quoted, and its text, so that a whole list can be
// compared as one string.
juce::String describe (const std::vector<SearchTerm>& terms)
{
    juce::StringArray parts;
    for (const auto& t : terms)
        parts.add (juce::String (t.mode) + (t.quoted ? "q:" : ":") + juce::String::fromUTF8 (t.text.c_str()));
    return parts.joinIntoString (" ");
}
} // namespace

TEST (SearchHits, ASearchTextBecomesItsTerms)
{
    // AND makes the terms on both sides required, but a minus after it still excludes. An AND with
    // nothing before it is dropped. Words of punctuation alone yield no term, and an AND before
    // such a word carries over to the next one. A phrase without a closing quote runs to the end.
    const struct
    {
        const char* text;
        const char* terms;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"!! ??", ""},
        {"dub techno", "0:dub 0:techno"},
        {"+dub +template", "1:dub 1:template"},
        {"dub AND template", "1:dub 1:template"},
        {"AND dub", "0:dub"},
        {"dub -template", "0:dub 2:template"},
        {"\"dub techno\" loop", "0q:dub techno 0:loop"},
        {"\"open phrase", "0q:open phrase"},
        {"dub AND -x", "1:dub 2:x"},
        {"dub AND !! x", "1:dub 1:x"},
        {"\"!!\" x", "0:x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (searchTermsOf (c.text)), c.terms) << c.text;
}

TEST (SearchHits, TermsThatNameAKeyAloneOrAsAPairCarryIt)
{
    // German names are needed here because H-Dur is B major while B-Dur is B flat, stored as A#
    // major. English names are still understood. The destructor restores English for later tests.
    struct German
    {
        German() { applyUiLanguage ("de", "en"); }
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    // The key of each term, "-" for none.
    const struct
    {
        const char* text;
        const char* keys;
    } cases[] = {
        {"H-Dur", "B major"},
        {"dub h-moll", "-, B minor"},
        {"B-Dur Pad", "A# major, -"},
        // Two words that name a key together: both terms carry it.
        {"B major", "B major, B major"},
        {"pad B minor loop", "-, B minor, B minor, -"},
        {"C major minor", "C major, C major, -"},
        {"+B +major", "B major, B major"},
        {"\"B major\"", "B major"},
        // A quoted word or two modes keep the words apart.
        {"\"B\" major", "-, -"},
        {"+B major", "-, -"},
        {"H-Dur B-Dur", "B major, A# major"},
        {"dub techno", "-, -"},
    };
    for (const auto& c : cases)
    {
        const auto terms = searchTermsOf (c.text);
        const auto keys = searchKeysOf (terms);
        // The keys run parallel to the terms, with an empty entry where a term names none. In "C
        // major minor" the first two words form the pair and minor is left without a key.
        ASSERT_EQ (keys.size(), terms.size()) << c.text;
        juce::StringArray shown;
        for (const auto& key : keys)
            shown.add (key ? juce::String (keyName (*key)) : juce::String ("-"));
        EXPECT_EQ (shown.joinIntoString (", "), c.keys) << c.text;
    }
}

TEST (SearchHits, TermsCombineTheirHitSets)
{
    // The full set matters only when there are neither required nor plain terms to start from;
    // with no terms at all the result is empty, not everything.
    const Ids all{1, 2, 3, 4, 5, 6};
    // Required sets are intersected, plain sets are united, and excluded ids are taken away. When
    // both kinds are present an id needs both: {1, 2, 3, 4} with {1} or {4, 5} leaves {1, 4}.
    const struct
    {
        const char* what;
        std::vector<int> modes;
        std::vector<Ids> hits;
        Ids expected;
    } cases[] = {
        {"no terms", {}, {}, {}},
        {"either word", {optional, optional}, {{1, 2}, {2, 3}}, {1, 2, 3}},
        {"both words", {required, required}, {{1, 2}, {2, 3}}, {2}},
        {"required and one of the optional", {required, optional, optional}, {{1, 2, 3, 4}, {1}, {4, 5}}, {1, 4}},
        {"only excluded starts from all", {excluded}, {{2, 3}}, {1, 4, 5, 6}},
        {"excluded wins", {required, excluded}, {{1, 2}, {2}}, {1}},
        {"order does not matter", {excluded, optional, required}, {{2}, {1, 2, 5}, {2, 5}}, {5}},
        {"a required term without hits", {required, optional}, {{}, {1}}, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<SearchTerm> terms;
        // Only the mode varies; the hit sets are given directly, so the text is just a filler.
        for (const auto mode : c.modes)
            terms.push_back ({"x", false, mode});
        EXPECT_EQ (combineSearchHits (terms, c.hits, all), c.expected) << c.what;
    }
}

TEST (SearchHits, StudioHitsExpandToTheItemsOfTheirProjectsTracksAndSamples)
{
    // An item is given as its own id, its project and its track: 10 and 11 lie in project 1 on
    // tracks 100 and 101. The second list maps sample 500 to the items 12 and 11.
    const auto index = buildSearchIndex ({{10, 1, 100}, {11, 1, 101}, {12, 2, 200}}, {{500, {12, 11}}});
    TermHits hits;
    hits.clipIds = {10, 99};
    EXPECT_EQ (expandSearchHits (index, hits), (Ids{10})) << "a clip that is no studio item yields nothing";
    // Hits are emptied before each new case, or the ids of the previous one would add their items
    // to the result.
    hits = {};
    hits.trackIds = {101};
    // Track 101 and sample 500 both lead to item 11, which appears once in the set. Sample 501 is
    // not in the index and adds nothing.
    hits.sampleIds = {500, 501};
    EXPECT_EQ (expandSearchHits (index, hits), (Ids{11, 12}));
    hits = {};
    hits.projectIds = {1};
    EXPECT_EQ (expandSearchHits (index, hits), (Ids{10, 11}));
}
} // namespace sarnik

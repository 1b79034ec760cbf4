// The full-text search: the prefix and phrase queries built from a search text,
// the project tables of the read-only connection, the document search and its
// ranked pages. Search texts are user input: whatever they hold stays one phrase.

#include "Core/Database/FullTextSearch.h"

#include "Support/StoredProjects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
using test::StoredLibrary;
using test::StoredProject;

std::vector<std::int64_t> sorted (std::vector<std::int64_t> ids)
{
    std::sort (ids.begin(), ids.end());
    return ids;
}

struct SearchLibrary : StoredLibrary
{
    SearchLibrary()
    {
        StoredProject a{1, "/music/Warehouse Nights/night.als"};
        a.title = "Midnight Groove";
        a.artist = juce::String::fromUTF8 ("Café Ensemble");
        StoredProject b{2, "/music/Other/dub.als"};
        b.title = "Dub Techno";
        StoredProject c{3, "/music/Old/removed.als"};
        c.title = "Removed Dub";
        c.removedAt = 10;
        for (const auto& p : {a, b, c})
            add (p);
        addDocument (1, "project", 1, "Midnight Groove");
        addDocument (1, "track", 11, "Bass Line");
        addDocument (1, "clip", 21, "Bassline Intro");
        addDocument (2, "sample", 31, "dub_chord.wav");
        addDocument (2, "track", 12, "Dub Delay");
        addDocument (3, "track", 13, "Dub Removed");
    }
};
} // namespace

TEST (FullTextSearch, TheSearchTextBecomesOneQuotedPhrase)
{
    const struct
    {
        const char* text;
        const char* prefix;
        const char* phrase;
    } cases[] = {
        {"dub", "\"dub\"*", "\"dub\""},
        {"dub techno", "\"dub techno\"*", "\"dub techno\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"*", "\"say \"\"hi\"\"\""},
        {"-x", "\"-x\"*", "\"-x\""},
        {") OR name:*", "\") OR name:*\"*", "\") OR name:*\""},
        {"   ", "", "\"   \""},
        {"!?", "", "\"!?\""},
        {"", "", "\"\""},
        {"é", "\"é\"*", "\"é\""},
        {"\xe3\x83\x86\xe3\x82\xaf", "\"\xe3\x83\x86\xe3\x82\xaf\"*", "\"\xe3\x83\x86\xe3\x82\xaf\""},
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (ftsPrefixQuery (text), juce::String::fromUTF8 (c.prefix)) << c.text;
        EXPECT_EQ (ftsPhraseQuery (text), juce::String::fromUTF8 (c.phrase)) << c.text;
    }
    EXPECT_FALSE (hasLetterOrDigit (juce::String::fromUTF8 ("\xe2\x80\xa6 \xe3\x80\x82")))
        << "an ellipsis and an ideographic full stop are no letters";
}

TEST (FullTextSearch, ProjectSearchNeedsItsTablesAndFindsRemovedProjectsToo)
{
    SearchLibrary lib;
    std::vector<std::int64_t> ids{99};
    EXPECT_TRUE (matchStudioProjects (lib.db, "dub", ids).contains ("studio_projects"))
        << "the tables are built before the first search";
    ASSERT_EQ (rebuildStudioProjectIndex (lib.db), "");
    ASSERT_EQ (rebuildStudioProjectIndex (lib.db), "") << "a second rebuild drops the first tables";

    const struct
    {
        const char* text;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"dub", {2, 3}},             // trigram phrase: the title and the file name
        {"du", {2, 3}},              // two letters: word prefix
        {"ware", {1}},               // inside the folder name "Warehouse Nights"
        {"cafe", {1}},               // the artist, without its accent
        {"night", {1}},              // title and folder
        {"ight", {1}},               // inside a word: trigrams
        {"ig", {}},                  // two letters only match the start of a word
        {"\"", {}},                  // a lone quote finds nothing and fails nothing
        {"dub\" OR \"night", {}},    // stays one phrase
        {"name:dub", {}},            // no column filter syntax
        {"...", {}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ (matchStudioProjects (lib.db, c.text, ids), "") << c.text;
        EXPECT_EQ (sorted (ids), c.expected) << c.text;
    }
}

TEST (FullTextSearch, DocumentSearchSortsHitsByKindAndSkipsRemovedProjects)
{
    SearchLibrary lib;
    std::vector<std::int64_t> clips, tracks, samples;
    ASSERT_EQ (searchDocuments (lib.db, "bass", clips, tracks, samples), "");
    EXPECT_EQ (clips, std::vector<std::int64_t> ({21}));
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({11}));
    EXPECT_TRUE (samples.empty());

    ASSERT_EQ (searchDocuments (lib.db, "dub", clips, tracks, samples), "");
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({12})) << "the removed project's track is not found";
    EXPECT_EQ (samples, std::vector<std::int64_t> ({31}));

    ASSERT_EQ (searchDocuments (lib.db, "mi", clips, tracks, samples), "");
    EXPECT_TRUE (clips.empty() && tracks.empty() && samples.empty()) << "a project document is never returned";

    ASSERT_EQ (searchDocuments (lib.db, "line", clips, tracks, samples), "");
    EXPECT_EQ (clips, std::vector<std::int64_t> ({21})) << "inside \"Bassline\"";
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({11}));

    clips = {1};
    ASSERT_EQ (searchDocuments (lib.db, "  ", clips, tracks, samples), "");
    EXPECT_TRUE (clips.empty());
}

TEST (FullTextSearch, ProjectsAreFoundByTheNamesOfTheirTracksClipsAndSamples)
{
    SearchLibrary lib;
    const struct
    {
        const char* text;
        std::vector<std::int64_t> expected;
    } cases[] = {{"bass", {1}}, {"dub", {2}}, {"midnight", {}}, {"ba", {1}}, {"..", {}}};
    for (const auto& c : cases)
    {
        std::vector<std::int64_t> ids;
        ASSERT_EQ (matchDocumentProjects (lib.db, c.text, ids), "") << c.text;
        EXPECT_EQ (sorted (ids), c.expected) << c.text << ": removed projects and project titles do not count";
    }
}

TEST (FullTextSearch, RankedPagesContinueAfterTheirLastHit)
{
    StoredLibrary lib;
    lib.add (1, "/m/a.als");
    for (int i = 0; i < 230; ++i)
        lib.addDocument (1, i % 2 == 0 ? "track" : "clip", i, i % 7 == 0 ? "pad pad pad" : "warm pad " + juce::String (i));
    lib.addDocument (1, "track", 1000, "lead");

    SearchPageRequest request;
    request.text = "pad";
    std::vector<SearchDocumentHit> page, all;
    for (;;)
    {
        ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
        all.insert (all.end(), page.begin(), page.end());
        if ((int) page.size() < searchPageSize)
            break;
        request.firstPage = false;
        request.lastScore = page.back().score;
        request.lastDocumentId = page.back().documentId;
    }
    ASSERT_EQ (all.size(), 230u);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE (all[i - 1].score < all[i].score ||
                     (all[i - 1].score == all[i].score && all[i - 1].documentId < all[i].documentId))
            << i;
    EXPECT_EQ (all.front().name, "pad pad pad") << "more matches rank first";

    request = {};
    request.text = "pad";
    request.kind = "clip";
    ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
    EXPECT_EQ (page.size(), 100u);
    EXPECT_TRUE (std::all_of (page.begin(), page.end(), [] (const auto& h) { return h.kind == "clip"; }));
    request.text = "&";
    ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
    EXPECT_TRUE (page.empty());
}
} // namespace sarnik

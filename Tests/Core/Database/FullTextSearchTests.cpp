// The full-text search: the prefix and phrase queries built from a search text,
// the project tables of the read-only connection, the document search and its
// ranked pages. Search texts are user input: whatever they hold stays one phrase.

#include "Core/Database/FullTextSearch.h"

#include "Core/Database/LibraryFiles.h"
#include "Core/Database/SchemaSteps.h"
#include "Support/StoredProjects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
using test::StoredLibrary;
using test::StoredProject;

// Works on a copy, so the caller's list keeps its order. Duplicates stay, so an id returned twice
// still fails a comparison.
std::vector<std::int64_t> sorted (std::vector<std::int64_t> ids)
{
    std::sort (ids.begin(), ids.end());
    return ids;
}

// Six projects, of which the third is removed, with documents in the first three. Tracks have ref
// ids from 11, clips from 21 and samples from 31, so an id in the wrong list shows at once.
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
        // A removed project keeps its row and its documents; this mark alone makes the document
        // search pass over it.
        c.removedAt = 10;
        StoredProject d{4, "/music/Beats/loop.rpp"};
        d.title = "Loop";
        d.format = "reaper";
        StoredProject e{5, "/music/Songs/tune.xrns"};
        e.title = "Tune";
        e.format = "renoise";
        StoredProject f{6, "/music/Songs/old.cwp"};
        f.title = "Old";
        f.format = "sonar";
        for (const auto& p : {a, b, c, d, e, f})
            add (p);
        // Repeats the project's title as a document, so tests can show that such a hit is not
        // returned as a clip, track or sample.
        addDocument (1, "project", 1, "Midnight Groove");
        addDocument (1, "track", 11, "Bass Line");
        addDocument (1, "clip", 21, "Bassline Intro");
        addDocument (2, "sample", 31, "dub_chord.wav");
        addDocument (2, "track", 12, "Dub Delay");
        addDocument (3, "track", 13, "Dub Removed");
    }
};

/** The documents of every kind, with ids as the import writer codes them, in present
    projects and a removed one; the key of coded ids stays. */
struct CodedLibrary : StoredLibrary
{
    CodedLibrary()
    {
        StoredProject a{1, "/music/a.als"};
        a.title = "Bassline Session";
        StoredProject b{2, "/music/b.als"};
        b.title = "Other";
        StoredProject gone{3, "/music/gone.als"};
        gone.title = "Gone";
        gone.removedAt = 10;
        for (const auto& p : {a, b, gone})
            add (p);
        const struct
        {
            std::int64_t project;
            const char* kind;
            // The kind's number in the coded id, which is ref * 4 + code. Track 7 is 29, clip 7 is
            // 30 and sample 7 is 31, so equal ref ids of different kinds do not collide.
            int code;
            std::int64_t ref;
            const char* name;
        } documents[] = {
            {1, "project", 0, 1, "Bassline Session"},  {1, "track", 1, 7, "Bass"},
            {1, "clip", 2, 7, "Bass Intro"},           {1, "sample", 3, 7, "bass_hit.wav"},
            {1, "clip", 2, 8, "Chorus"},               {2, "track", 1, 9, "Basement Keys"},
            {2, "sample", 3, 4, "Café Bass.wav"},     {2, "track", 1, 3, "Dub"},
            {3, "track", 1, 2, "Bass Gone"},           {3, "clip", 2, 9, "Removed Dub"},
            {3, "sample", 3, 1, "bass_old.wav"},
        };
        // The id is written out instead of being left to SQLite, as the coded search reads kind
        // and ref id from it. Names go into the statement unescaped and so must not hold a single
        // quote.
        for (const auto& d : documents)
            sql ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES (" +
                 juce::String (d.ref * 4 + d.code) + ", " + juce::String (d.project) + ", '" + d.kind + "', " +
                 juce::String (d.ref) + ", '" + juce::String::fromUTF8 (d.name) + "')");
    }

    // Only a stored "1" counts as coded; a deleted key reads as not coded.
    bool coded()
    {
        return test::queryText (db, juce::String ("SELECT value FROM app_config WHERE key = '") +
                                        schema::codedSearchIdsKey + "'") == "1";
    }
};

// The comparison looks at the order within each list, so the lists are sorted before they are
// compared.
struct DocumentHits
{
    std::vector<std::int64_t> clips, tracks, samples;
    bool operator== (const DocumentHits&) const = default;
};

/** The hits of searchDocuments, each list sorted; the error is the test's failure. */
DocumentHits searchSorted (SarnikDatabase& db, const juce::String& text)
{
    DocumentHits hits;
    EXPECT_EQ (searchDocuments (db, text, hits.clips, hits.tracks, hits.samples), "") << text;
    return {sorted (hits.clips), sorted (hits.tracks), sorted (hits.samples)};
}

std::ostream& operator<< (std::ostream& out, const std::vector<std::int64_t>& ids)
{
    for (const auto id : ids)
        out << id << " ";
    return out;
}

std::ostream& operator<< (std::ostream& out, const DocumentHits& hits)
{
    return out << "clips " << hits.clips << "tracks " << hits.tracks << "samples " << hits.samples;
}
} // namespace

TEST (FullTextSearch, TheSearchTextBecomesOneQuotedPhrase)
{
    // Quotes in the text are doubled and the whole is put in quotes, so operators such as OR or
    // name: lose their meaning. A star after the closing quote makes the prefix query. Text
    // without a letter or digit gives an empty prefix query, while the phrase is still built.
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
    // The 99 is no project's id. The same vector serves every search below, so an id left from an
    // earlier call would show up as a wrong hit.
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
        {"reaper", {4}},             // the workstation's name, whatever the file is called
        {"Renoise", {5}},
        {"re", {3, 4, 5}},           // two letters: "Removed" and the start of two workstation names
        {"ableton live", {1, 2, 3}},
        {"cakewalk", {6}},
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

    // In another language the workstation is found by the name the window shows as well.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Test\ncountries: xx\n\"Cakewalk Sonar\" = \"Sonar von Cakewalk\"\n", false));
    // The rebuild must run while the test language is set, as it writes the translated names into
    // the tables. The searches below run after the language is reset and still find them.
    const auto rebuilt = rebuildStudioProjectIndex (lib.db);
    // Reset before the result is asserted, because a failing ASSERT leaves the test and would hand
    // the language on to later tests. JUCE owns the mappings object and deletes it here.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    ASSERT_EQ (rebuilt, "");
    // One text comes from the translation and the other from the untranslated name, so the index
    // must hold both.
    for (const char* text : {"von cakewalk", "cakewalk sonar"})
    {
        ASSERT_EQ (matchStudioProjects (lib.db, text, ids), "") << text;
        EXPECT_EQ (ids, std::vector<std::int64_t> ({6})) << text;
    }
}

TEST (FullTextSearch, DocumentSearchSortsHitsByKindAndSkipsRemovedProjects)
{
    SearchLibrary lib;
    std::vector<std::int64_t> clips, tracks, samples;
    // The clip "Bassline Intro" and the track "Bass Line" both match, and each goes to the list of
    // its kind.
    ASSERT_EQ (searchDocuments (lib.db, "bass", clips, tracks, samples), "");
    EXPECT_EQ (clips, std::vector<std::int64_t> ({21}));
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({11}));
    EXPECT_TRUE (samples.empty());

    ASSERT_EQ (searchDocuments (lib.db, "dub", clips, tracks, samples), "");
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({12})) << "the removed project's track is not found";
    EXPECT_EQ (samples, std::vector<std::int64_t> ({31}));

    // "Midnight Groove" is the one stored name with a word that starts with "mi", and it is a
    // project document.
    ASSERT_EQ (searchDocuments (lib.db, "mi", clips, tracks, samples), "");
    EXPECT_TRUE (clips.empty() && tracks.empty() && samples.empty()) << "a project document is never returned";

    ASSERT_EQ (searchDocuments (lib.db, "line", clips, tracks, samples), "");
    EXPECT_EQ (clips, std::vector<std::int64_t> ({21})) << "inside \"Bassline\"";
    EXPECT_EQ (tracks, std::vector<std::int64_t> ({11}));

    // A leftover id is put in first, so the test sees that blank text empties the lists rather
    // than returning early with old hits.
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
    // Several hits in one project count once: "bass" matches a track and a clip of project 1, and
    // "dub" a sample and a track of project 2.
    for (const auto& c : cases)
    {
        std::vector<std::int64_t> ids;
        ASSERT_EQ (matchDocumentProjects (lib.db, c.text, ids), "") << c.text;
        EXPECT_EQ (sorted (ids), c.expected) << c.text << ": removed projects and project titles do not count";
    }
}

TEST (FullTextSearch, KeysFindTheProjectsTheListShowsInThemAndTheClipsOfPresentProjects)
{
    StoredLibrary lib;
    // Here song is the key computed for the project and declared the one from its file. Project 4
    // has both, and they differ, so it shows which one decides.
    const struct
    {
        std::int64_t id;
        std::optional<juce::String> song, declared;
        bool removed;
    } projects[] = {
        {1, "B major", std::nullopt, false},
        {2, "A# major", std::nullopt, false},
        {3, std::nullopt, "Bb major", false},
        {4, "B major", "F# minor", false}, // the key from the file stands before the computed one
        {5, "B major", std::nullopt, true},
        {6, std::nullopt, std::nullopt, false},
    };
    for (const auto& p : projects)
    {
        StoredProject stored{p.id, "/music/" + juce::String (p.id) + ".als"};
        stored.songKey = p.song;
        stored.declaredKey = p.declared;
        if (p.removed)
            stored.removedAt = 10;
        lib.add (stored);
        // Each project gets one track with the project's own id, which the clip below refers to.
        lib.sql ("INSERT INTO tracks (id, project_id, daw_id, position) VALUES (" + juce::String (p.id) + ", " +
                 juce::String (p.id) + ", 't', 0)");
    }
    // Clip 10 + n lies in project n, in the key of the project's song.
    for (const auto& p : projects)
    {
        const auto clip = juce::String (10 + p.id);
        lib.sql ("INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                 "content_hash) VALUES (" + clip + ", " + juce::String (p.id) + ", " + juce::String (p.id) +
                 ", 'arrangement', 0, 'use', 1, 'hash')");
        // Either the key or the reason for its absence is set, and the other is NULL. Clips 13 and
        // 16 have no key, as their projects have no computed one.
        lib.sql ("INSERT INTO clip_analysis (clip_id, note_count_reason, pitch_reason, key, key_reason, "
                 "fingerprint_reason, used_reason) VALUES (" + clip + ", 'k', 'k', " +
                 (p.song ? "'" + *p.song + "', NULL" : juce::String ("NULL, 'keine_noten'")) + ", 'k', 'k')");
    }

    // Project 4 is found by its declared "F# minor", yet its clip 14 is in "B major", so the two
    // lists differ. Clip 15 is left out because project 5 is removed. Several keys are joined by
    // "or", the comparison is case-sensitive, and an empty list of keys finds nothing.
    const struct
    {
        std::vector<juce::String> keys;
        std::vector<std::int64_t> projects, clips;
    } cases[] = {
        {{"B major"}, {1, 5}, {11, 14}},
        {{"A# major", "Bb major"}, {2, 3}, {12}},
        {{"F# minor"}, {4}, {}},
        {{"b major"}, {}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
    {
        const auto name = juce::StringArray (c.keys.data(), (int) c.keys.size()).joinIntoString ("|");
        // Both lists start with an id that does not exist, so a search that finds nothing must
        // still clear them.
        std::vector<std::int64_t> projectIds{99}, clipIds{99};
        ASSERT_EQ (matchKeyProjects (lib.db, c.keys, projectIds), "") << name;
        // Compared without sorting, so the project ids must come in ascending order; the clip ids
        // below may come in any order.
        EXPECT_EQ (projectIds, c.projects) << name << ": removed projects are found, as by their names";
        ASSERT_EQ (matchKeyClips (lib.db, c.keys, clipIds), "") << name;
        EXPECT_EQ (sorted (clipIds), c.clips) << name << ": clips of removed projects are not";
    }
}

TEST (FullTextSearch, RankedPagesContinueAfterTheirLastHit)
{
    StoredLibrary lib;
    lib.add (1, "/m/a.als");
    // Of the 230 names that match, 115 belong to tracks and 115 to clips. Every seventh holds the
    // word three times, which gives different scores as well as many equal ones.
    for (int i = 0; i < 230; ++i)
        lib.addDocument (1, i % 2 == 0 ? "track" : "clip", i, i % 7 == 0 ? "pad pad pad" : "warm pad " + juce::String (i));
    // Does not hold the searched word, so it must not appear in the total of 230.
    lib.addDocument (1, "track", 1000, "lead");

    SearchPageRequest request;
    request.text = "pad";
    std::vector<SearchDocumentHit> page, all;
    for (;;)
    {
        ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
        all.insert (all.end(), page.begin(), page.end());
        // A page that is not full is the last one. With pages of 100 the loop reads 100, 100 and
        // 30 hits. A total that divides evenly would end with an empty page, which is why this
        // check stands before page.back().
        if ((int) page.size() < searchPageSize)
            break;
        request.firstPage = false;
        // The next page starts after this pair. The score alone is not enough: hits with equal
        // scores on both sides of the page border would be repeated or lost without the document
        // id.
        request.lastScore = page.back().score;
        request.lastDocumentId = page.back().documentId;
    }
    ASSERT_EQ (all.size(), 230u);
    // Lower scores are better, and equal scores are ordered by document id. As the order is
    // strict, this also shows that no hit appears on two pages.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE (all[i - 1].score < all[i].score ||
                     (all[i - 1].score == all[i].score && all[i - 1].documentId < all[i].documentId))
            << i;
    EXPECT_EQ (all.front().name, "pad pad pad") << "more matches rank first";

    // A fresh request goes back to the first page; the loop above left the old one pointing behind
    // its last hit.
    request = {};
    request.text = "pad";
    request.kind = "clip";
    ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
    // All 115 clips match, so the first page is full. The kind must therefore be applied before
    // the page is cut, not to a page of mixed hits.
    EXPECT_EQ (page.size(), 100u);
    EXPECT_TRUE (std::all_of (page.begin(), page.end(), [] (const auto& h) { return h.kind == "clip"; }));
    // Text without a letter or digit is no error, and it must clear the 100 hits left in page.
    request.text = "&";
    ASSERT_EQ (searchDocumentPage (lib.db, request, page), "");
    EXPECT_TRUE (page.empty());
}
TEST (FullTextSearch, CodedIdsAndTheJoinedRowsGiveTheSameHits)
{
    CodedLibrary lib;
    ASSERT_TRUE (lib.coded()) << "a new file starts with coded ids";
    const struct
    {
        const char* text;
        DocumentHits expected;
    } cases[] = {
        {"ba", {{7}, {7, 9}, {4, 7}}},   // word prefixes; the removed project's names are left out
        {"bass", {{7}, {7}, {4, 7}}},    // trigram phrase, also inside "bass_hit"
        {"dub", {{}, {3}, {}}},
        {"cafe", {{}, {}, {4}}},         // without the accent
        {"session", {}},                 // only a project's title
        {"ch", {{8}, {}, {}}},
        {"gone", {}},                    // one hit, of the removed project: looked up by itself
        {"zz", {}},
    };
    // The coded pass has to come first: the second one deletes the key from the same library, and
    // nothing puts it back.
    for (const bool coded : {true, false})
    {
        // Without the key the search reads kind and ref id from the documents' rows.
        if (!coded)
            lib.sql ("DELETE FROM app_config WHERE key = 'search_ids_coded'");
        for (const auto& c : cases)
            EXPECT_EQ (searchSorted (lib.db, juce::String::fromUTF8 (c.text)), c.expected)
                << c.text << (coded ? " (coded)" : " (joined)");
    }
}

TEST (FullTextSearch, aDocumentStoredWithAnotherIdTurnsTheCodedSearchOff)
{
    CodedLibrary lib;
    // Its id follows the largest (9 * 4 + 1 = 37): 38 would decode as a clip of ref 9.
    lib.addDocument (2, "track", 40, "Bass Extra");
    // The insert alone has to clear the key, since no search or reopening lies in between.
    EXPECT_FALSE (lib.coded());
    // Track 40 is listed with its stored kind and ref id, and the clips stay at 7, so the hit was
    // not decoded from its document id.
    EXPECT_EQ (searchSorted (lib.db, "bass"), (DocumentHits{{7}, {7, 40}, {4, 7}}));
}

TEST (FullTextSearch, anUpgradedLibraryFindsWhatItFoundBeforeWithCodedIdsWhereTheyFit)
{
    const struct
    {
        const char* what;
        // One step beyond searchRefIdLimit, so this row cannot take a coded id and the library
        // must go on with the joined search.
        std::int64_t hugeRef; // a track of this ref id, 0 for none
        bool codedAfter;
    } cases[] = {
        {"ids that fit", 0, true},
        {"a ref id beyond the limit", schema::searchRefIdLimit + 1, false},
    };
    // before[i] belongs to texts[i], so the order here ties the searches before and after the
    // upgrade together.
    const char* const texts[] = {"ba", "bass", "dub", "cafe", "ch", "session"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::TempFolder temp;
        const auto file = temp.file ("sarnik.db");
        ASSERT_EQ (test::buildLibraryFile (file, 25), juce::String()); // the last version before coded ids
        std::vector<DocumentHits> before;
        {
            test::DirectConnection direct (file);
            ASSERT_TRUE (direct.ok()) << direct.error;
            // The documents below name projects 1, 2 and 3, so these inserts must run in this
            // order on the empty file.
            for (const auto* uid : {"uid-1", "uid-2", "uid-3"})
                ASSERT_GT (test::insertProject (direct.db, uid, juce::String ("/music/") + uid + ".als"), 0);
            // Ids as the writer gave them before: in the order of insertion.
            juce::String sql = "INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES "
                               "('uid-3', 10, 10);"
                               "INSERT INTO search_documents (project_id, kind, ref_id, name) VALUES "
                               "(1, 'project', 1, 'Bassline Session'), (1, 'track', 7, 'Bass'), "
                               "(1, 'clip', 7, 'Bass Intro'), (1, 'sample', 7, 'bass_hit.wav'), (1, 'clip', 8, 'Chorus'), "
                               "(2, 'track', 9, 'Basement Keys'), (2, 'sample', 4, 'Café Bass.wav'), "
                               "(2, 'track', 3, 'Dub'), (3, 'track', 2, 'Bass Gone'), (3, 'clip', 9, 'Removed Dub')";
            if (c.hugeRef != 0)
                sql << ", (2, 'track', " << c.hugeRef << ", 'Dub Huge')";
            ASSERT_TRUE (direct.db.exec (sql.toRawUTF8())) << direct.db.lastError();
            // The search runs on the old schema too, and its answers are the reference for the
            // upgraded file. The block then closes this connection before the writer opens the
            // file.
            for (const auto* text : texts)
                before.push_back (searchSorted (direct.db, juce::String::fromUTF8 (text)));
        }
        // Pins one answer to known ids, so that the later comparison cannot pass with lists that
        // are empty on both sides.
        ASSERT_EQ (before[0], (DocumentHits{{7}, {7, 9}, {4, 7}})) << "the search before the upgrade";

        SarnikDatabase writer;
        // Set before open, so that the upgrade sees a fixed 2^40 bytes of free space whatever the
        // test machine has left.
        writer.freeSpaceProvider = [] (const juce::File&) { return (juce::int64) 1 << 40; };
        ASSERT_TRUE (writer.open (file, SarnikDatabase::writerConnection)) << writer.lastError();
        // Counts the documents whose id is not the coded one. With the huge ref id it is exactly
        // one: the other rows are recoded even though the key stays unset.
        EXPECT_EQ (test::queryText (writer, "SELECT count(*) FROM search_documents WHERE id <> ref_id * 4 + CASE kind "
                                            "WHEN 'project' THEN 0 WHEN 'track' THEN 1 WHEN 'clip' THEN 2 ELSE 3 END"),
                   c.hugeRef != 0 ? "1" : "0");
        EXPECT_EQ (test::queryText (writer, "SELECT value FROM app_config WHERE key = 'search_ids_coded'"),
                   c.codedAfter ? "1" : "");
        EXPECT_TRUE (writer.ftsIntegrityCheck()) << writer.lastError();
        // With rank 1 FTS5 also compares the index with its external content table, so a document
        // whose id changed without its index entry would fail here.
        EXPECT_TRUE (writer.exec ("INSERT INTO search_fts_inner (search_fts_inner, rank) VALUES ('integrity-check', 1)"))
            << writer.lastError();
        for (size_t i = 0; i < std::size (texts); ++i)
            EXPECT_EQ (searchSorted (writer, juce::String::fromUTF8 (texts[i])), before[i]) << texts[i];
        // The huge ref id must still be found by the joined search; in the other case no such name
        // was stored.
        EXPECT_EQ (searchSorted (writer, "huge").tracks.size(), c.hugeRef != 0 ? 1u : 0u);
    }
}

TEST (FullTextSearch, theInnerIndexOfAnUpgradedLibraryFindsTheSameAndKeepsNoSizesPerName)
{
    test::TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    // Built one version behind the current one, so that opening it below runs the last upgrade
    // step alone.
    ASSERT_EQ (test::buildLibraryFile (file, currentSchemaVersion - 1), juce::String());
    // "ass" and "hor" occur only inside words, "ba" is too short for a trigram, and the rest start
    // a word.
    const char* const texts[] = {"ba", "bass", "ass", "cafe", "hor", "dub"};
    std::vector<DocumentHits> before;
    std::vector<std::int64_t> projectsBefore;
    {
        test::DirectConnection direct (file);
        ASSERT_TRUE (direct.ok()) << direct.error;
        for (const auto* uid : {"uid-1", "uid-2"})
            ASSERT_GT (test::insertProject (direct.db, uid, juce::String ("/music/") + uid + ".als"), 0);
        // These ids are already coded as ref * 4 + kind: track 7 is 29, clip 8 is 34 and sample 4
        // is 19. The upgrade under test concerns the index, not the ids.
        ASSERT_TRUE (direct.db.exec ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES "
                                     "(29, 1, 'track', 7, 'Bass'), (30, 1, 'clip', 7, 'Bass Intro'), "
                                     "(34, 1, 'clip', 8, 'Chorus'), (31, 1, 'sample', 7, 'bass_hit.wav'), "
                                     "(13, 2, 'track', 3, 'Dub'), (19, 2, 'sample', 4, 'Café Bass.wav')"))
            << direct.db.lastError();
        for (const auto* text : texts)
            before.push_back (searchSorted (direct.db, juce::String::fromUTF8 (text)));
        ASSERT_EQ (matchDocumentProjects (direct.db, "ass", projectsBefore), "");
    }
    // before[2] is the answer for "ass", the case that needs matches inside words.
    ASSERT_EQ (before[2], (DocumentHits{{7}, {7}, {4, 7}})) << "the search inside words before the upgrade";

    SarnikDatabase writer;
    writer.freeSpaceProvider = [] (const juce::File&) { return (juce::int64) 1 << 40; };
    ASSERT_TRUE (writer.open (file, SarnikDatabase::writerConnection)) << writer.lastError();
    // FTS5 keeps the sizes of each row in a table with this suffix, so its absence shows that the
    // rebuilt index stores none.
    EXPECT_EQ (test::queryText (writer, "SELECT count(*) FROM sqlite_master WHERE name = 'search_fts_inner_docsize'"), "0");
    for (size_t i = 0; i < std::size (texts); ++i)
        EXPECT_EQ (searchSorted (writer, juce::String::fromUTF8 (texts[i])), before[i]) << texts[i];
    std::vector<std::int64_t> projects;
    ASSERT_EQ (matchDocumentProjects (writer, "ass", projects), "");
    // Both sides are sorted, as the upgrade has to keep the set of projects and not their order.
    EXPECT_EQ (sorted (projects), sorted (projectsBefore));

    // Names written and deleted after the upgrade keep the index in step with its documents.
    ASSERT_TRUE (writer.exec ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES "
                              "(21, 2, 'track', 5, 'Bassoon')"))
        << writer.lastError();
    // "asso" occurs only in the new name, so this hit proves that the insert reached the index.
    // The id 21 decodes to track 5.
    EXPECT_EQ (searchSorted (writer, "asso").tracks, (std::vector<std::int64_t>{5}));
    // Deleting the project has to take its documents and their index entries along; the next
    // searches no longer find "Bassoon" or sample 4.
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 2")) << writer.lastError();
    EXPECT_EQ (searchSorted (writer, "asso"), DocumentHits{});
    EXPECT_EQ (searchSorted (writer, "ass"), (DocumentHits{{7}, {7}, {7}}));
    // Checks the index against the remaining documents, which also reveals entries that the
    // searches above would not touch.
    EXPECT_TRUE (writer.exec ("INSERT INTO search_fts_inner (search_fts_inner, rank) VALUES ('integrity-check', 1)"))
        << writer.lastError();
}
} // namespace sarnik

/*
 * Checks how projects are read with their content hashes for version grouping, and how table rows
 * are then arranged under the newest version of each group. The reading tests fill a fresh library
 * by plain SQL, let loadVersionGroupData collect the files and compare them as text. The arranging
 * tests need no database: hand-made rows go through arrangeVersionGroups and come back as one
 * line. Between them stand checks of the folder rule and of the packed hash list, which must
 * return its hashes unchanged.
 */
#include "Core/Update/Store/VersionGroupData.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using sarnik::arrangeVersionGroups;
using sarnik::loadVersionGroupData;
using sarnik::versionFolderOf;
using sarnik::VersionGroupData;
using sarnik::test::StoreLibrary;

namespace
{
// Inserts rows directly instead of storing whole projects, so a test can choose ids, order and
// states freely. Values are pasted into the SQL as they are and must not contain a single quote.
struct VersionLibrary : StoreLibrary
{
    // Some tests also add clips for project ids that have no row, which enforced foreign keys
    // would refuse.
    VersionLibrary() { exec ("PRAGMA foreign_keys=OFF"); } // clips without their tracks

    // Both kinds of project get a row of user data, so a removed one is told by its removed_at
    // value and not by the mere presence of that row.
    void project (int id, const juce::String& path, const juce::String& checksum, bool removed = false)
    {
        const auto uid = "uid-" + juce::String (id);
        exec ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
              "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) VALUES (" +
              juce::String (id) + ", '" + uid + "', '" + path + "', 1, 'studioone', '" + checksum +
              "', 1, 1, 0, 0, 1, '[]')");
        if (removed)
            exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + uid + "', 9, 9)");
        else
            exec ("INSERT INTO user_project_data (project_uid, display_name, updated_at) VALUES ('" + uid +
                  "', 'x', 9)");
    }

    // Clip ids count up in call order, across all projects, and the tests expect a project's
    // hashes back in that order. A null hash makes an inner clip under clip 1.
    void clip (int projectId, const char* hash)
    {
        const auto n = juce::String (++clips);
        if (hash == nullptr) // only inner clips go without a hash
            exec ("INSERT INTO clips (id, project_id, parent_clip_id, track_id, placement) VALUES (" + n + ", " +
                  juce::String (projectId) + ", 1, 1, 'inner')");
        else
            exec (
                "INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                "content_hash) VALUES (" +
                n + ", " + juce::String (projectId) + ", 1, 'arrangement', " + n + ", 'k" + n + "', 1, '" + hash +
                "')");
    }

    int clips = 0;
};

// One line per file, with each text in brackets so that an empty one stays visible, as in "4 []
// [sum-b] [] [/loose] []". The length is passed with each hash, so its bytes need no closing zero.
juce::String describe (const sarnik::VersionFile& file)
{
    juce::StringArray hashes;
    for (const auto hash : file.contentHashes)
        hashes.add (juce::String::fromUTF8 (hash.data(), (int)hash.size()));
    return juce::String (file.projectId) + " [" + file.folder + "] [" + file.sourceChecksum + "] [" +
           hashes.joinIntoString (",") + "] [" + file.songKey + "] [" + file.autosaveOf + "]";
}

/** A project row with the fields the arrangement reads and writes. */
struct Row
{
    juce::String uid;
    juce::String path;
    // A larger value means a newer version.
    juce::int64 sourceModified = 0;
    // Stays 0 for a row that stands alone, even if its uid has a group.
    juce::int64 versionGroupId = 0;
    int otherVersions = 0;
    bool isVersionMember = false;
    bool versionGroupOpen = false;
};

/** "uid" for a plain row, "uid*N" for a head with N others ("+" when open), "  uid" for a member. */
std::string shown (const std::vector<Row>& rows)
{
    std::string out;
    for (const auto& row : rows)
    {
        out += out.empty() ? "" : " | ";
        // Must be asked before the group id, since members carry one too and would otherwise be
        // printed as heads.
        if (row.isVersionMember)
            out += "  " + row.uid.toStdString() + "@" + std::to_string (row.versionGroupId);
        else if (row.versionGroupId != 0)
            out += row.uid.toStdString() + "*" + std::to_string (row.otherVersions) +
                   (row.versionGroupOpen ? "+" : "") + "@" + std::to_string (row.versionGroupId);
        else
            out += row.uid.toStdString();
    }
    return out;
}
} // namespace

TEST (VersionGroupData, theFolderIsThePathBeforeItsLastSeparator)
{
    // Both kinds of separator count. A file directly under the root gives an empty folder, not
    // "/", and a trailing separator is simply the last one, so "/music/" gives "/music".
    const std::pair<const char*, const char*> cases[] = {
        {"C:/Music/Song/Song.song", "C:/Music/Song"},
        {"C:\\Music\\Song\\Song.song", "C:\\Music\\Song"},
        {"/a.als", ""},
        {"\\a.als", ""},
        {"a.als", ""},
        {"", ""},
        {"/music/", "/music"},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ (versionFolderOf (path), folder) << path;
}

TEST (VersionGroupData, aProjectsHashesComeBackAsTheyWereAddedWhateverTheirLengths)
{
    // An empty list and a list holding one empty hash must stay distinct. The lengths 300 and
    // 70000 exceed what one and two bytes can count.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "h1", ""},
        {std::string (64, 'e'), "h1", std::string (64, 'e')},
        {std::string (300, 'a'), std::string (70000, 'b'), "c"},
    };
    for (const auto& hashes : cases)
    {
        const sarnik::VersionHashes packed (hashes);
        EXPECT_EQ (packed.empty(), hashes.empty());
        std::vector<std::string> back;
        for (const auto hash : packed)
            back.emplace_back (hash);
        EXPECT_EQ (back, hashes);

        // Two halves appended make the whole list.
        const auto half = hashes.begin() + (std::ptrdiff_t) (hashes.size() / 2);
        // The split rounds down: three hashes part into one and two, and a single hash leaves the
        // first half empty, so appending to an empty list is covered as well.
        sarnik::VersionHashes joined (std::vector<std::string> (hashes.begin(), half));
        joined.append (sarnik::VersionHashes (std::vector<std::string> (half, hashes.end())));
        EXPECT_TRUE (joined == packed) << hashes.size();
    }
}

TEST (VersionGroupData, everyProjectNotRemovedIsReadWithItsHashesAndSongKeys)
{
    VersionLibrary lib;
    lib.project (3, "C:/Music/Song/History/Song (2).song", "sum-a");
    lib.project (1, "/music/beat.als", "");
    lib.project (2, "/music/removed.als", "sum-r", true);
    lib.project (4, "loose.als", "sum-b");
    // The repeated h2 must come back twice and in place. The clip without a hash adds nothing, and
    // the clips of removed project 2 and of the absent project 99 must not reach any file.
    lib.clip (3, "h2");
    lib.clip (3, "h1");
    lib.clip (3, "h2");
    lib.clip (3, nullptr);
    lib.clip (2, "gone");
    lib.clip (1, "h9");
    lib.clip (99, "orphan");

    VersionGroupData data;
    // Two blank entries stand in the list beforehand; the read has to replace them, or they would
    // show up as extra lines below.
    data.files.resize (2);
    ASSERT_EQ (loadVersionGroupData (lib.db, data), juce::String());

    juce::StringArray lines;
    for (const auto& file : data.files)
        lines.add (describe (file));
    // Sorting makes the comparison independent of the order in which the files were read.
    lines.sort (false);
    // The song key is the folder, a slash and the name without its extension, hence "/loose" for
    // an empty folder. For project 3 the autosave origin also drops the History folder and the "
    // (2)", giving C:/Music/Song/Song.
    EXPECT_EQ (lines.joinIntoString ("\n"),
               "1 [/music] [] [h9] [/music/beat] []\n"
               "3 [C:/Music/Song/History] [sum-a] [h2,h1,h2] [C:/Music/Song/History/Song (2)] [C:/Music/Song/Song]\n"
               "4 [] [sum-b] [] [/loose] []");
    std::map<juce::int64, juce::String> uids;
    for (const auto& file : data.files)
        uids[file.projectId] = file.uid;
    // The size is compared before the lookup by index, which would itself insert a missing id.
    EXPECT_EQ (uids.size(), 3u);
    EXPECT_EQ (uids[3], juce::String ("uid-3"));
    EXPECT_EQ (uids.count (2), 0u);

    // The read runs in a transaction of its own, which is over afterwards.
    EXPECT_TRUE (lib.db.exec ("BEGIN")) << lib.db.lastError();
    EXPECT_TRUE (lib.db.exec ("ROLLBACK"));
}

TEST (VersionGroupData, aProjectsHashesAreReadWhereverItsClipsStandAndWhateverItsId)
{
    // Clips stand in the order they were stored, which need not keep a project's
    // together; ids may lie close or far apart, and clips may name ids no project has.
    const std::vector<std::pair<const char*, std::vector<int>>> libraries = {
        {"close ids", {5, 6, 8}},
        {"far ids", {5, 2000000000, 8}},
    };
    for (const auto& [name, ids] : libraries)
    {
        VersionLibrary lib;
        for (const auto id : ids)
            lib.project (id, "/m/p" + juce::String (id) + ".als", "");
        // The clips of the first two projects are interleaved, and the third has none. Ids 3 and
        // 2000000001 lie below and above every project id in both libraries, and the closing "a1"
        // repeats a hash far from its first place.
        lib.clip (ids[0], "a1");
        lib.clip (ids[1], "b1");
        lib.clip (ids[0], "a2");
        lib.clip (3, "below");
        lib.clip (ids[1], "b2");
        lib.clip (ids[1], "b3");
        lib.clip (ids[0], "a3");
        lib.clip (2000000001, "above");
        lib.clip (ids[0], "a1");

        VersionGroupData data;
        ASSERT_EQ (loadVersionGroupData (lib.db, data), juce::String()) << name;
        std::map<juce::int64, std::string> hashesOf;
        for (const auto& file : data.files)
            for (const auto hash : file.contentHashes)
                hashesOf[file.projectId] += (hashesOf[file.projectId].empty() ? "" : ",") + std::string (hash);
        EXPECT_EQ (data.files.size(), 3u) << name;
        EXPECT_EQ (hashesOf[ids[0]], "a1,a2,a3,a1") << name;
        EXPECT_EQ (hashesOf[ids[1]], "b1,b2,b3") << name;
        // A missing entry also reads as empty here; the count of three files above is what shows
        // that this project was read.
        EXPECT_EQ (hashesOf[ids[2]], "") << name;
    }
}

TEST (VersionGroupData, aFailedReadReturnsTheConnectionsError)
{
    VersionLibrary lib;
    lib.project (1, "/music/a.als", "s");
    // The projects table remains, so the error text has to come from reading the clips.
    lib.exec ("DROP TABLE clips");
    VersionGroupData data;
    const auto error = loadVersionGroupData (lib.db, data);
    EXPECT_TRUE (error.contains ("clips")) << error;

    // A read that cannot begin reads nothing.
    EXPECT_TRUE (lib.db.exec ("BEGIN"));
    // SQLite does not nest BEGIN, so the transaction opened above makes the read's own fail.
    // Clearing the list first lets the check below show that nothing was added, and the final
    // ROLLBACK shows that the outer transaction was left open.
    data.files.clear();
    EXPECT_NE (loadVersionGroupData (lib.db, data), juce::String());
    EXPECT_TRUE (data.files.empty());
    EXPECT_TRUE (lib.db.exec ("ROLLBACK"));
}

TEST (VersionGroupData, theNewestVersionStandsForItsGroup)
{
    struct Case
    {
        const char* name;
        std::vector<Row> rows; // in the table's sort order
        // Maps uid to group id and may name uids that are not among the rows.
        std::unordered_map<juce::String, juce::int64> groups;
        std::set<juce::int64> open;
        // The uid of the current row, or empty for none.
        const char* current;
        const char* expected;
    };
    // With times 10, 30 and 20, "new" is the head and keeps its own place after x, while the
    // earlier place of "old" disappears. Only members present in the rows count: p1 without p2
    // prints plain although group 3 is open. In the last case b1 (5) and a2 (2) head their groups,
    // so group 2 comes first.
    const std::vector<Case> cases = {
        {"rows without a group stay as they are", {{"a", "/a", 1}, {"b", "/b", 2}}, {}, {}, "", "a | b"},
        {"the head stands where the newest file falls, even after older versions",
         {{"old", "/s/1", 10}, {"x", "/x", 5}, {"new", "/s/2", 30}, {"mid", "/s/3", 20}},
         {{"old", 7}, {"new", 7}, {"mid", 7}},
         {},
         "",
         "x | new*2@7"},
        {"an opened group shows its others newest first under the head",
         {{"old", "/s/1", 10}, {"x", "/x", 5}, {"new", "/s/2", 30}, {"mid", "/s/3", 20}},
         {{"old", 7}, {"new", 7}, {"mid", 7}},
         {7},
         "",
         "x | new*2+@7 |   mid@7 |   old@7"},
        {"equal times: the greater path first",
         {{"p1", "/s/a.song", 10}, {"p2", "/s/b.song", 10}},
         {{"p1", 3}, {"p2", 3}},
         {3},
         "",
         "p2*1+@3 |   p1@3"},
        {"a group whose other members are filtered out is a plain row",
         {{"p1", "/s/a", 10}, {"y", "/y", 1}},
         {{"p1", 3}, {"p2", 3}},
         {3},
         "",
         "p1 | y"},
        {"a closed group opens for its current non-head member",
         {{"p1", "/s/a", 10}, {"p2", "/s/b", 20}},
         {{"p1", 3}, {"p2", 3}},
         {},
         "p1",
         "p2*1+@3 |   p1@3"},
        {"a closed group stays closed for its current head",
         {{"p1", "/s/a", 10}, {"p2", "/s/b", 20}},
         {{"p1", 3}, {"p2", 3}},
         {},
         "p2",
         "p2*1@3"},
        {"groups keep apart",
         {{"a1", "/a1", 1}, {"b1", "/b1", 5}, {"a2", "/a2", 2}, {"b2", "/b2", 4}},
         {{"a1", 1}, {"a2", 1}, {"b1", 2}, {"b2", 2}},
         {1, 2},
         "",
         "b1*1+@2 |   b2@2 | a2*1+@1 |   a1@1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (shown (arrangeVersionGroups (c.rows, c.groups, c.open, c.current)), c.expected) << c.name;
}

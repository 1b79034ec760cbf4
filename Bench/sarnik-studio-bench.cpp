// The filter studio on a generated library file, by default of 1,000,000 clips
// in 10,000 projects (--clips=N sets another size: a hundred clips to a
// project, a fifth as many samples as clips): fingerprints shared by ten clips
// each across ten projects of one tempo, labels, similarity features, samples
// with sound features:
//
// - the snapshot load (readStudioSnapshot and derive) beside its eight reads
//   stepped bare, every column read and the feature texts decoded;
// - the time to the first tiles: the loader thread reads the clip side, the
//   controller takes it and shows the pattern tiles while the rest is read;
//   then the time until the rest is taken too, each beside the bare reads of
//   its part; and the memory the loaded studio holds (bytes of the heap in use,
//   and the resident size, beside those before the load);
// - the filter pass, from applying the filters up to the tiles handed to a
//   view that only keeps them, for patterns bare, with a tempo band and a key,
//   and for files bare, each beside the least a pass does over the loaded
//   snapshot: every pattern tested bare and the kept ones taken in the order by
//   their count (made once with the load, as the studio makes it), for files
//   every row in the order by uses with its keys, applications, kind, projects
//   and uses counted, and for patterns every facet's counts, the marked projects
//   and the plugins' counts as plain counters, checked against the pass's.
//
// Each figure is printed beside its floor, measured in the same run so that a
// busy machine slows both alike. The data folder is SARNIK_DATA_DIR when set,
// else a temporary folder.

#include "BenchFigures.h"
#include "BenchRunFolder.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioFilePass.h"
#include "App/FilterStudio/StudioLoader.h"
#include "App/FilterStudio/StudioSnapshot.h"
#include "App/FilterStudio/StudioTypes.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"
#include "Core/Analysis/Sound/SoundFeatures.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Platform/MessageDispatch.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace
{
using namespace sarnik;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

int clipCount = 1000000;
int projectCount = clipCount / 100;
int sampleCount = clipCount / 5;

/** Bytes of the heap in use. */
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

/** The resident size in bytes. */
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * (double) sysconf (_SC_PAGESIZE);
}

/** The peak resident size in bytes since the last resetPeakResident, or since the start. */
double peakResidentBytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::atof (line.c_str() + 6) * 1024.0;
    return 0.0;
}

/** Starts the peak anew from the present resident size (Linux 4.0 and later). */
void resetPeakResident()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

constexpr double mib = 1024.0 * 1024.0;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "sarnik-studio-bench: %s\n", what.c_str());
    throw std::runtime_error (what);
}

void exec (sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        fail (sql.substr (0, 60) + ": " + (message != nullptr ? message : "?"));
}

std::string quoted (const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string ("''") : std::string (1, c);
    return out + "'";
}

/** Keeps the tiles, shows the first page of them and answers nothing else. */
struct KeepingViews final : StudioViews
{
    /** About what a full-screen window shows at once, with the tiles near it. */
    static constexpr std::size_t pageTiles = 48;
    StudioTileRecords tiles;
    std::size_t textsTaken = 0;
    void setResults (std::vector<StudioItem> list, const juce::String&, const juce::String&) override { tiles.assign (std::move (list)); }
    void setResultIds (const std::vector<std::int64_t>& ids, const juce::String&, const juce::String&) override
    {
        tiles.assignIds (ids);
    }
    void setTileTexts (std::vector<StudioItem> list) override
    {
        for (auto& item : list)
            for (std::size_t i = 0; i < std::min (pageTiles, tiles.size()); ++i)
                if (tiles[i].id == item.id)
                {
                    tiles.fill (i) = std::move (item);
                    ++textsTaken;
                    break;
                }
    }
    void showMessage (const juce::String&) override {}
    void chooseTile (std::int64_t, bool) override {}
    void setTileWaveform (std::int64_t, std::vector<PeakRecord>, const juce::String&) override {}
    void setTileNotes (std::int64_t, std::shared_ptr<const NotePicture>, const juce::String&) override {}
    bool hasPeaks (std::int64_t) override { return false; }
    std::vector<std::int64_t> visibleTileIds() override
    {
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < std::min (pageTiles, tiles.size()); ++i)
            ids.push_back (tiles[i].id);
        return ids;
    }
    void tilePlayhead (std::int64_t, std::optional<double>, double) override {}
    void setSearchTerms (std::vector<std::pair<juce::String, juce::String>>) override {}
    void setSimilarSource (const juce::String&, int) override {}
    void setMode (int) override {}
    void setSortIndex (int) override {}
    void resetSort() override {}
    void setGroupSameNotes (bool) override {}
    void setLoading (bool) override {}
    void setPanelWidth (int) override {}
    void setFiltersShown (bool) override {}
    void setDockWidth (int) override {}
    void setPanelsHidden (bool) override {}
    void setFilterChoices (std::vector<StudioFilterChoice>, std::vector<StudioFilterChoice>) override {}
    void setFilters (StudioFacetTexts) override {}
    void setTypeChoices (StudioTypeSection) override {}
    std::vector<std::int32_t> pluginCounts;
    void setPlugins (std::vector<StudioPluginFacetRow> rows) override
    {
        pluginCounts.clear();
        for (const auto& row : rows)
            pluginCounts.push_back (row.countText.getIntValue());
    }
    void setPluginSelection (const juce::String&, int, bool) override {}
    juce::String choiceText (int, int) override { return {}; }
    juce::String panelState() override { return {}; }
    void restorePanelState (const juce::String&) override {}
    void setDockContent (StudioDetails) override {}
    void setDockHeading (const juce::String&) override {}
    void setDockNotes (std::shared_ptr<const NotePicture>, const juce::String&) override {}
    void setSimilarItems (std::vector<StudioSimilarClip>, bool, const juce::String&) override {}
    void setSimilarNotes (std::int64_t, std::shared_ptr<const NotePicture>) override {}
    void setSimilarPeaks (std::int64_t, std::vector<PeakRecord>) override {}
    void setSimilarProgress (std::size_t, std::size_t) override {}
    void setSimilarPlayingSample (const juce::String&, std::optional<double>) override {}
    std::vector<std::int64_t> similarIds() override { return {}; }
    void setGridSource (std::int64_t) override {}
    std::int64_t selectedKey() override { return 1; }
    std::int64_t dockItemId() override { return 1; }
    bool dockDismissed() override { return true; }
    std::int64_t firstTileId() override { return 0; }
};

struct NoLibrary final : LibraryPort
{
    LibraryOutcome outcome() override { return {}; }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
};

/** Writes the library file once per run and opens a reader on it. */
class GeneratedLibrary
{
public:
    GeneratedLibrary()
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("SARNIK_DATA_DIR", {});
        const auto base = root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("sarnik-bench").getChildFile (sarnik::bench::ofThisRun ("studio"));
        folder.deleteRecursively();
        folder.createDirectory();
        file = folder.getChildFile ("sarnik.db");
        {
            SarnikDatabase writer;
            if (!writer.open (file, SarnikDatabase::writerConnection))
                fail (writer.lastError().toStdString());
            fill (writer.connection);
            writer.analyze();
        }
        if (!reader.open (file, SarnikDatabase::readerConnection))
            fail (reader.lastError().toStdString());
    }

    ~GeneratedLibrary()
    {
        reader.close();
        folder.deleteRecursively();
        // The shared parent goes once no other bench's folder is left in it.
        folder.getParentDirectory().deleteFile();
    }

    SarnikDatabase reader;
    juce::File file;

private:
    static void fill (sqlite3* db)
    {
        const auto upTo = [] (int last) { return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (last) + ") "; };
        exec (db, "BEGIN");
        exec (db, upTo (projectCount) +
                      "INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                      "source_size, title, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, "
                      "application_name, imported_at, import_findings) SELECT i, 'uid-' || i, 'C:\\Music\\Set ' || i "
                      "|| '.als', 1, 'ableton', 'sum' || i, 1700000000000 + i, 1000, 'Set ' || i, CASE (i - 1) % 5 "
                      "WHEN 0 THEN '86' WHEN 1 THEN '98' WHEN 2 THEN '120' WHEN 3 THEN '128' ELSE '140' END, 0, '4', '4', 0, CASE i % 4 WHEN 0 THEN 'Live' WHEN 1 THEN 'Bitwig Studio' WHEN 2 THEN "
                      "'REAPER' ELSE 'FL Studio' END, 1700000000000, '[]' FROM n");
        exec (db, "INSERT INTO tracks (id, project_id, daw_id, position, name) SELECT id * 2 + t.p, id, 't' || t.p, "
                  "t.p, CASE t.p WHEN 0 THEN 'Bass' ELSE 'Keys' END FROM projects, (SELECT 0 AS p UNION ALL SELECT 1) t");
        // The ten clips of one fingerprint (i modulo a tenth of the clips) lie in ten
        // projects five apart, which share their tempo.
        const auto projects = std::to_string (projectCount);
        const auto fingerprints = std::to_string (clipCount / 10);
        exec (db, upTo (clipCount) +
                      "INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, "
                      "use_ordinal, content_hash, name) SELECT i, p, p * 2 + i % 2, 'arrangement', i / 1000, 'k' || "
                      "i, 1, 'h', 'Clip ' || (i % 500) FROM (SELECT i, 1 + (i % " + projects + " + 5 * (i / " +
                      fingerprints + ")) % " + projects + " AS p FROM n)");
        exec (db, "INSERT INTO contents (id, project_id, clip_id, position, kind, notes_pack, note_count_raw) SELECT "
                  "id, project_id, id, 0, 'notes', X'00', 8 FROM clips");
        exec (db, "INSERT INTO clip_analysis (clip_id, note_count, pitch_low, pitch_high, key, fingerprint, used_ticks, "
                  "key_fits, key_fits_reason) SELECT id, 8, 36 + id % 24, 36 + id % 24 + (id * 7) % 24, 'C major', "
                  "'fp' || (id % " + fingerprints + "), 3840 * (1 + id % 8), (id * 2654435761) % 16777216, NULL FROM clips");
        exec (db, "INSERT INTO clip_labels (clip_id, label, source) SELECT id, CASE id % 3 WHEN 0 THEN 'bass' ELSE "
                  "'keys' END, 'clip_name' FROM clips");
        const std::vector<std::int8_t> melody{2, 2, 1, -5, 3, 2, -2, 1};
        const std::vector<float> rhythm{1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.25f, 0.25f};
        exec (db, "INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord) SELECT id, " +
                      quoted (featuresText (melody)) + ", " + quoted (featuresText (rhythm)) + ", " +
                      quoted (featuresText (melody)) + " FROM clips");
        // Sample s plays in clip s, of the same project.
        exec (db, "INSERT INTO samples (id, project_id, path, external, file_name, sample_key) SELECT id, project_id, "
                  "'C:\\Samples\\' || printf ('s%06d', id) || '.wav', 'C:\\Samples', printf ('s%06d', id) || '.wav', "
                  "'ext:C:\\Samples\\' || printf ('s%06d', id) || '.wav' FROM clips WHERE id <= " +
                      std::to_string (sampleCount));
        exec (db, "INSERT INTO contents (id, project_id, clip_id, position, kind, sample_id) SELECT " + std::to_string (2 * clipCount) + " + id, "
                  "project_id, id, 1, 'audio', id FROM samples");
        exec (db, "INSERT INTO sample_analysis (sample_id, tempo_from_name_reason, key_from_name_reason, "
                  "header_duration_seconds, header_channels, header_sample_rate) SELECT id, 'keine', 'keine', 0.2 + "
                  "(id % 40) * 0.25, 2, 44100 FROM samples");
        TimbreVector timbre{};
        for (std::size_t i = 0; i < timbre.size(); ++i)
            timbre[i] = 0.01f * (float) i;
        const auto image = imageFeaturesText (std::vector<float> (640, -10.0f), {0.1f, 0.2f, 0.8f, 0.4f, 0.5f});
        exec (db, "INSERT INTO sample_sound_features (sample_key, calc_version, source_size, source_modified, timbre, "
                  "image) SELECT sample_key, " + std::to_string (currentCalcVersion (soundFeaturesCalc)) +
                      ", 1, 1, " + quoted (timbreFeaturesText (timbre)) + ", " + quoted (image) + " FROM samples");
        exec (db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4) INSERT INTO "
                  "project_devices (project_id, position, format, role, enabled, name, name_key) SELECT p.id, n.i, "
                  "'vst3', CASE n.i WHEN 0 THEN 'instrument' ELSE 'audioFX' END, 1, 'Plugin ' || ((p.id + n.i) % 60), "
                  "'plugin ' || ((p.id + n.i) % 60) FROM projects p, n");
        for (const char* name : {"fingerabdruck", "wie-benutzt", "tonumfang", "tonart-c", "tonart-passt", "notenzahl",
                                 "clip-typ", "aehnlichkeit-c"})
            exec (db, "INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at) SELECT id, " +
                          quoted (name) + ", " + std::to_string (currentCalcVersion (name)) + ", 1 FROM projects");
        exec (db, "COMMIT");
    }

    juce::File folder;
};

GeneratedLibrary& library()
{
    static GeneratedLibrary generated;
    return generated;
}

/** Steps a statement to its end, reading every column as its type; the number of rows. */
template <typename EachRow> int stepBare (SarnikDatabase& db, const char* sql, EachRow eachRow)
{
    SarnikDatabase::Statement statement (db, sql);
    if (statement.stmt == nullptr)
        fail (std::string ("cannot prepare: ") + sql);
    int rows = 0;
    std::int64_t sum = 0;
    while (sqlite3_step (statement.stmt) == SQLITE_ROW)
    {
        for (int c = 0, n = sqlite3_column_count (statement.stmt); c < n; ++c)
            if (sqlite3_column_type (statement.stmt, c) == SQLITE_TEXT)
                sum += sqlite3_column_bytes (statement.stmt, c);
            else
                sum += sqlite3_column_int64 (statement.stmt, c);
        eachRow (statement.stmt);
        ++rows;
    }
    benchmark::DoNotOptimize (sum);
    return rows;
}

std::string_view textOf (sqlite3_stmt* stmt, int column)
{
    const auto* text = (const char*) sqlite3_column_text (stmt, column);
    return text == nullptr ? std::string_view() : std::string_view (text, (std::size_t) sqlite3_column_bytes (stmt, column));
}

const auto nothing = [] (sqlite3_stmt*) {};

/** The reads of the clip side as plain statements: the clips with their analysis and project
    values, the plugins and the project names. */
void clipSideFloor (SarnikDatabase& db)
{
    stepBare (db,
              "SELECT c.id,c.project_id,c.name,t.name,p.application_name,a.used_ticks,a.pitch_low,a.pitch_high,a.key,"
              "a.fingerprint,a.key_reason,p.time_sig_num,p.time_sig_den,p.time_sig_automated,p.tempo,"
              "p.tempo_automated,a.key_fits,c.enable,a.note_count FROM clips c JOIN projects p ON p.id=c.project_id "
              "JOIN tracks t ON t.id=c.track_id LEFT JOIN clip_analysis a ON a.clip_id=c.id LEFT JOIN "
              "user_project_data u ON u.project_uid=p.uid WHERE c.placement<>'inner' AND u.removed_at IS NULL ORDER "
              "BY c.id",
              nothing);
    stepBare (db, "SELECT project_id,format,role,enabled,name,plugin_id,vendor,file_name FROM project_devices", nothing);
    stepBare (db,
              "SELECT p.id,p.path,p.title,p.application_name,p.source_format,u.display_name FROM projects p LEFT "
              "JOIN user_project_data u ON u.project_uid=p.uid WHERE u.removed_at IS NULL ORDER BY p.id",
              nothing);
}

/** The snapshot's eight reads as plain statements: what a load can cost at least. */
void snapshotFloor (SarnikDatabase& db)
{
    stepBare (db, "BEGIN", nothing);
    clipSideFloor (db);
    stepBare (db,
              "SELECT c.id,c.project_id,c.track_id FROM clips c JOIN projects p ON p.id=c.project_id LEFT JOIN "
              "user_project_data u ON u.project_uid=p.uid WHERE c.placement<>'inner' AND u.removed_at IS NULL ORDER "
              "BY c.id",
              nothing);
    std::size_t decoded = 0;
    stepBare (db,
              "SELECT c.id,s.melody,s.rhythm,s.chord,s.similarity_reason FROM clips c JOIN projects p ON "
              "p.id=c.project_id LEFT JOIN clip_similarity_features s ON s.clip_id=c.id LEFT JOIN user_project_data "
              "u ON u.project_uid=p.uid WHERE c.placement<>'inner' AND u.removed_at IS NULL ORDER BY c.id",
              [&] (sqlite3_stmt* s)
              {
                  decoded += parseFeaturesText (textOf (s, 1)).size() + parseRhythmText (textOf (s, 2)).size() +
                             parseFeaturesText (textOf (s, 3)).size();
              });
    stepBare (db,
              "SELECT s.id,s.project_id,s.sample_key,p.uid,p.path,s.path,s.external,s.file_name,"
              "sa.header_duration_seconds,sa.tempo_from_name,sa.key_from_name,sa.header_reason,"
              "(SELECT COUNT(*) FROM contents x WHERE x.sample_id=s.id) FROM samples s JOIN projects p ON "
              "p.id=s.project_id LEFT JOIN sample_analysis sa ON sa.sample_id=s.id LEFT JOIN user_project_data u ON "
              "u.project_uid=p.uid WHERE u.removed_at IS NULL ORDER BY s.sample_key",
              nothing);
    stepBare (db, "SELECT id,sample_key FROM samples WHERE sample_key IS NOT NULL", nothing);
    std::vector<float> image, envelope;
    const auto features = "SELECT sf.sample_key,sf.timbre,sf.image FROM sample_sound_features sf JOIN samples s ON "
                          "s.sample_key=sf.sample_key JOIN projects p ON p.id=s.project_id LEFT JOIN user_project_data "
                          "u ON u.project_uid=p.uid WHERE sf.timbre IS NOT NULL AND u.removed_at IS NULL AND "
                          "sf.calc_version=" + std::to_string (currentCalcVersion (soundFeaturesCalc));
    stepBare (db, features.c_str(),
              [&] (sqlite3_stmt* s)
              {
                  decoded += parseTimbreFeatures (textOf (s, 1)).has_value() ? 1 : 0;
                  parseImageFeatures (textOf (s, 2), image, envelope);
                  decoded += image.size() + envelope.size();
              });
    stepBare (db, "COMMIT", nothing);
    benchmark::DoNotOptimize (decoded);
}

/** What the pattern floor gives, as plain counters: every facet's counts by place (key bit,
    length and pitch bucket, application bit, kind slot, tempo slot, type bit), the items
    hidden for want of a fact, the marked project places, and per plugin its marked projects. */
struct PatternFloorCounts
{
    /** For files: the kept rows by place, and the counters of their result. */
    std::vector<std::uint32_t> rows;
    std::vector<std::int32_t> programCounts, kindCounts;
    std::int64_t clipUses = 0, instrumentUses = 0;
    std::int32_t knownKeys = 0, shared = 0;
    std::vector<std::uint64_t> kept;
    std::array<std::int32_t, 24> keys{};
    std::array<std::int32_t, 7> lengths{};
    std::array<std::int32_t, 4> pitches{};
    std::array<std::int32_t, 64> programs{};
    std::array<std::int32_t, 15> types{};
    std::vector<std::int32_t> kinds, tempos, plugins;
    std::int32_t several = 0, single = 0, unnamed = 0, typesTotal = 0, typesKnown = 0, notReadAgain = 0;
    std::int32_t hiddenAll = 0, hiddenWithoutTempo = 0, hiddenWithoutKey = 0, hiddenWithoutNotes = 0;
    std::vector<std::uint8_t> marked;
    std::size_t projects = 0;
};

/** Per plugin name, the places of its projects each once: what the studio makes of the
    devices when it takes a load, before any pass. */
std::vector<std::vector<std::uint32_t>> pluginProjectPlaces (const StudioData& data)
{
    const auto& ids = data.model.projectIds;
    std::map<std::string, std::set<std::uint32_t>> byName;
    for (const auto& row : data.devices)
        if (const auto at = std::lower_bound (ids.begin(), ids.end(), row.projectId); at != ids.end() && *at == row.projectId)
            byName[row.device.name].insert ((std::uint32_t) (at - ids.begin()));
    std::vector<std::vector<std::uint32_t>> places;
    for (const auto& [name, set] : byName)
        places.emplace_back (set.begin(), set.end());
    return places;
}

/** The orders a pass takes its kept ones in, made once with the load as the studio makes
    them: the groups by their count, the sample rows by their uses, a tie by place (groups
    and rows come by representative and by sample key). */
struct FloorOrders
{
    std::vector<std::uint32_t> groupsByCount, samplesByUses;
};

FloorOrders floorOrders (const StudioData& data)
{
    const auto byKey = [] (std::size_t count, auto weight)
    {
        std::vector<std::uint64_t> keys;
        keys.reserve (count);
        for (std::size_t i = 0; i < count; ++i)
            keys.push_back (((0xffffffffu - (std::uint64_t) weight (i)) << 32) | i);
        std::sort (keys.begin(), keys.end());
        std::vector<std::uint32_t> places;
        places.reserve (count);
        for (const auto key : keys)
            places.push_back ((std::uint32_t) (key & 0xffffffffu));
        return places;
    };
    FloorOrders orders;
    orders.groupsByCount = byKey (data.model.groupFacts.size(), [&] (std::size_t g) { return data.model.groupFacts[g].memberCount; });
    orders.samplesByUses = byKey (data.samples.size(), [&] (std::size_t i)
                                  { return data.samples[i].clipCount + data.samples[i].instrumentCount; });
    return orders;
}

/** The least a filter pass must do over the loaded snapshot for the same result: every
    pattern tested bare from the packed facts, the kept ones taken in the order by count
    (made with the load, as the studio's own), and for files, where no filter is set, every
    row in the order by uses, counted from the snapshot's packed columns. For patterns also what the result holds beside the kept ones:
    each facet counts the groups that pass every test but its own (so the tempo facet counts
    the four fifths that fail the tempo band alone, the keys those that fail only the key),
    the groups hidden for want of a fact, the projects of the passing groups marked by place,
    and every plugin's marked projects; all as plain counters, by place, whose texts the pass
    makes once per place. The pass also hands the view a tile record for every kept one and
    makes the texts of the first page and of the facets, which this leaves out, so the ratio
    counts that work as the pass's own overhead. The filter pass alone, as many bare tile
    records made afresh (200,000 of them outgrow what the heap keeps, so each making maps and
    fills them anew) and as many refilled where a view keeps them are printed beside. */
int passFloor (const StudioData& data, int mode, bool tempoAndKey, const std::vector<std::vector<std::uint32_t>>& plugins,
               const FloorOrders& orders, PatternFloorCounts& out)
{
    if (mode == 1)
    {
        // No filter is set: every row is kept, in the order by uses made with the load, and
        // counted from the packed columns the snapshot makes of the rows: its keys by bit, its
        // applications, its kind, its projects marked, its uses.
        const auto& c = *data.fileColumns;
        out = {};
        out.rows.reserve (orders.samplesByUses.size());
        out.programCounts.assign (c.names.size(), 0);
        out.kindCounts.assign (c.kinds.size(), 0);
        out.marked.assign (c.placeIds.size(), 0);
        std::vector<std::int64_t> elsewhere;
        for (const auto p : orders.samplesByUses)
        {
            const auto keys = c.keys[p];
            if ((keys & StudioFileColumns::keyKnownBit) != 0)
            {
                ++out.knownKeys;
                for (auto bits = keys & ~StudioFileColumns::keyKnownBit; bits != 0; bits &= bits - 1)
                    ++out.keys[(std::size_t) std::countr_zero (bits)];
            }
            for (auto j = c.projectStart[p]; j < c.projectStart[p + 1]; ++j)
                if (c.projectPlaces[j] >= 0)
                    out.marked[(std::size_t) c.projectPlaces[j]] = 1;
                else
                    elsewhere.push_back (c.projectIds[j]);
            for (auto j = c.programStart[p]; j < c.programStart[p + 1]; ++j)
                ++out.programCounts[(std::size_t) c.programs[j]];
            ++out.kindCounts[c.kindOf[p]];
            out.rows.push_back (p);
            out.shared += c.shared[p] != 0;
            out.clipUses += c.clipCounts[p];
            out.instrumentUses += c.instrumentCounts[p];
        }
        for (const auto m : out.marked)
            out.projects += m;
        std::sort (elsewhere.begin(), elsewhere.end());
        out.projects += (std::size_t) (std::unique (elsewhere.begin(), elsewhere.end()) - elsewhere.begin());
        return (int) out.rows.size();
    }
    // C major is bit 0 of the key fits; band 2 is 110 to 129 BPM. Test bits: 1 tempo, 2 key,
    // 4 kind (the pass shows notes only).
    const auto& model = data.model;
    out = {};
    const auto notes = std::find (model.kindNames.begin(), model.kindNames.end(), "notes");
    const auto notesSlot = notes == model.kindNames.end() ? -2 : (int) (notes - model.kindNames.begin());
    std::vector<std::uint8_t> tempoFails (model.tempoValues.size() + 1, tempoAndKey ? 1 : 0);
    for (std::size_t slot = 0; slot < model.tempoValues.size(); ++slot)
        tempoFails[slot + 1] = tempoAndKey && !(model.tempoValues[slot] >= 110 && model.tempoValues[slot] < 130);
    out.tempos.assign (model.tempoValues.size() + 1, 0);
    out.kinds.assign (model.kindNames.size(), 0);
    out.marked.assign (model.projectIds.size(), 0);
    std::array<std::array<std::int32_t, 256>, 3> keyBytes{};
    std::vector<std::uint8_t> keptMark (model.groupFacts.size(), 0);
    for (std::size_t g = 0; g < model.groupFacts.size(); ++g)
    {
        const auto& f = model.groupFacts[g];
        const unsigned failed = tempoFails[(std::size_t) (f.tempoSlot + 1)]
                                | (tempoAndKey && !(f.keyFitKnown && (f.keyFit & 1) != 0) ? 2u : 0u)
                                | (f.kindSlot != notesSlot ? 4u : 0u);
        if (f.noNotes)
        {
            out.hiddenWithoutNotes += failed == 0;
            continue;
        }
        if ((failed & ~3u) == 0)
        {
            if ((failed & 2) == 0)
                out.tempos[(std::size_t) (f.tempoSlot + 1)] += 1;
            if ((failed & 1) == 0 && f.keyFitKnown)
                for (std::size_t part = 0; part < 3; ++part)
                    ++keyBytes[part][(f.keyFit >> (8 * part)) & 0xffu];
        }
        if (failed == 4 && f.kindSlot >= 0)
            ++out.kinds[(std::size_t) f.kindSlot];
        if (failed != 0)
        {
            // Hidden when it lacks the tempo or the key fit and fails nothing else.
            const unsigned lacking = (tempoAndKey && f.tempoSlot < 0 ? 1u : 0u) | (tempoAndKey && !f.keyFitKnown ? 2u : 0u);
            if (lacking != 0 && (failed & ~lacking) == 0)
            {
                ++out.hiddenAll;
                ++((f.tempoSlot >= 0 && !f.keyFitKnown) ? out.hiddenWithoutKey : out.hiddenWithoutTempo);
            }
            continue;
        }
        keptMark[g] = 1;
        if (f.kindSlot >= 0)
            ++out.kinds[(std::size_t) f.kindSlot];
        if (f.lengthKnown && f.length >= 0 && f.length < 7)
            ++out.lengths[(std::size_t) f.length];
        if (f.pitchKnown && f.pitchRange >= 0 && f.pitchRange < 4)
            ++out.pitches[(std::size_t) f.pitchRange];
        for (auto bits = f.applicationBits; bits != 0; bits &= bits - 1)
            ++out.programs[(std::size_t) std::countr_zero (bits)];
        ++(f.projectCount > 1 ? out.several : out.single);
        out.unnamed += !f.named;
        ++out.typesTotal;
        const auto types = f.hasTypes ? f.typeBits & 0x7fffu : 0u;
        for (auto bits = types; bits != 0; bits &= bits - 1)
            ++out.types[(std::size_t) std::countr_zero (bits)];
        out.typesKnown += types != 0;
        out.notReadAgain += !f.hasTypes;
        for (auto j = model.groupSlotStarts[g]; j < model.groupSlotStarts[g + 1]; ++j)
            out.marked[model.groupProjectSlots[j]] = 1;
    }
    // The kept ones in the order by count made with the load.
    out.kept.reserve (model.groupFacts.size());
    for (const auto g : orders.groupsByCount)
        if (keptMark[g] != 0)
            out.kept.push_back (((0xffffffffu - (std::uint64_t) model.groupFacts[g].memberCount) << 32) | g);
    for (std::size_t part = 0; part < 3; ++part)
        for (std::size_t value = 1; value < 256; ++value)
            for (std::size_t bit = 0; bit < 8; ++bit)
                if ((value >> bit) & 1u)
                    out.keys[8 * part + bit] += keyBytes[part][value];
    for (const auto m : out.marked)
        out.projects += m;
    out.plugins.assign (plugins.size(), 0);
    for (std::size_t p = 0; p < plugins.size(); ++p)
        for (const auto place : plugins[p])
            out.plugins[p] += out.marked[place];
    return (int) out.kept.size();
}

/** Fails unless the files floor gave what the pass gave: its rows in their order, the uses,
    the known keys and the keys' and applications' counts. */
void checkFileFloorCounts (const StudioData& data, const PatternFloorCounts& floor, const StudioFilePassResult& result)
{
    const auto& c = *data.fileColumns;
    const std::vector<std::size_t> rows (floor.rows.begin(), floor.rows.end());
    std::map<std::string, std::int32_t> keys, programs;
    for (std::size_t b = 0; b < 24; ++b)
        if (floor.keys[b] > 0)
            keys[keyName (Key{(int) b % 12, b >= 12})] += floor.keys[b];
    for (std::size_t i = 0; i < floor.programCounts.size(); ++i)
        if (floor.programCounts[i] > 0)
            programs[c.names[i]] += floor.programCounts[i];
    if (rows != result.positions || floor.clipUses != result.clipUses || floor.instrumentUses != result.instrumentUses
        || floor.knownKeys != result.filesWithKnownKey || keys != result.facets.keys || programs != result.facets.programs)
        fail ("the files floor differs from the pass");
}

/** Fails unless the pattern floor gave what the pass gave: its kept groups in their order,
    every facet's counts, the hidden ones, the marked projects and the plugins' counts. */
void checkFloorCounts (const StudioData& data, const PatternFloorCounts& floor, const StudioFacetCounts& facets,
                       const StudioKeptGroups& kept, std::vector<std::int32_t> pluginCounts)
{
    const auto& model = data.model;
    const auto expect = [] (bool same, const char* what)
    {
        if (!same)
            fail (std::string ("the floor's ") + what + " differ from the pass's");
    };
    std::vector<std::int64_t> ids;
    for (const auto key : floor.kept)
        ids.push_back (model.groupFacts[key & 0xffffffffu].representativeId);
    expect (ids == kept.ids, "kept groups");
    // The floor's counters by place, under the texts the pass counts them by.
    const auto byText = [] (std::size_t places, auto count, auto text)
    {
        std::map<std::string, std::int32_t> counts;
        for (std::size_t i = 0; i < places; ++i)
            if (const std::int32_t n = count (i); n > 0)
                counts[text (i)] += n;
        return counts;
    };
    expect (byText (24, [&] (std::size_t b) { return floor.keys[b]; },
                    [] (std::size_t b) { return keyName (Key{(int) b % 12, b >= 12}); }) == facets.keys, "keys");
    expect (byText (7, [&] (std::size_t b) { return floor.lengths[b]; },
                    [] (std::size_t b) { return lengthCountKey ((int) b).toStdString(); }) == facets.lengths, "lengths");
    expect (byText (4, [&] (std::size_t b) { return floor.pitches[b]; },
                    [] (std::size_t b) { return pitchCountKey ((int) b).toStdString(); }) == facets.pitches, "pitches");
    expect (byText (std::min<std::size_t> (64, model.applicationNames.size()), [&] (std::size_t i) { return floor.programs[i]; },
                    [&] (std::size_t i) { return model.applicationNames[i]; }) == facets.programs, "programs");
    expect (byText (model.kindNames.size(), [&] (std::size_t i) { return floor.kinds[i]; },
                    [&] (std::size_t i) { return model.kindNames[i]; }) == facets.kinds, "kinds");
    expect (byText (model.tempoValues.size(), [&] (std::size_t s) { return floor.tempos[s + 1]; },
                    [&] (std::size_t s) { return formatNumberText (model.tempoValues[s], true).value_or (""); })
                == facets.tempos, "tempos");
    std::map<std::int32_t, std::int32_t> bands;
    for (std::size_t s = 0; s < model.tempoValues.size(); ++s)
        if (floor.tempos[s + 1] > 0)
            bands[tempoClass (model.tempoValues[s])] += floor.tempos[s + 1];
    expect (bands == facets.tempoBands, "tempo bands");
    std::map<std::string, std::int32_t> several;
    if (floor.several > 0)
        several["yes"] = floor.several;
    if (floor.single > 0)
        several["no"] = floor.single;
    expect (several == facets.several && floor.unnamed == facets.unnamed, "several and unnamed counts");
    std::array<std::int32_t, 15> types{};
    for (const auto& [key, count] : facets.typeCounts)
        if (const auto bit = studioTypeBit (key); bit != 0 && bit <= 0x7fffu)
            types[(std::size_t) std::countr_zero (bit)] = count;
    expect (types == floor.types && floor.typesTotal == facets.typesTotal && floor.typesKnown == facets.typesKnown
                && floor.typesTotal - floor.typesKnown == facets.noType && floor.notReadAgain == facets.notReadAgain,
            "type counts");
    expect (floor.hiddenAll == facets.hiddenAll && floor.hiddenWithoutTempo == facets.hiddenWithoutTempo
                && floor.hiddenWithoutKey == facets.hiddenWithoutKey && floor.hiddenWithoutNotes == facets.hiddenWithoutNotes,
            "hidden counts");
    expect (floor.projects == facets.matchingProjects.size(), "marked projects");
    auto floorPlugins = floor.plugins;
    std::sort (floorPlugins.begin(), floorPlugins.end());
    std::sort (pluginCounts.begin(), pluginCounts.end());
    expect (floorPlugins == pluginCounts, "plugin counts");
}

std::vector<double> loadMs, loadFloorMs;
std::size_t loadedClips = 0, loadedSamples = 0;

void loadBench (benchmark::State& state)
{
    auto& db = library().reader;
    for (auto _ : state)
    {
        auto data = std::make_shared<StudioData>();
        const double load = millisecondsOf (
            [&]
            {
                if (const auto error = readStudioSnapshot (db, *data, {}); error.isNotEmpty())
                    fail (error.toStdString());
                data->derive (true);
            });
        loadedClips = data->model.clips.size();
        loadedSamples = data->samples.size();
        const double floor = millisecondsOf ([&] { snapshotFloor (db); });
        loadMs.push_back (load);
        loadFloorMs.push_back (floor);
        state.SetIterationTime (load / 1000.0);
    }
}

std::vector<double> firstTilesMs, firstTilesFloorMs, wholeMs, heldHeapBytes, heldResidentBytes, firstHeapBytes, peakBytes,
    processBytes;
double heapBefore = 0.0, residentBefore = 0.0;

/** From the request of a load to the first tiles handed to the view, and to the rest taken
    too, through the loader thread; and what the studio then holds. */
void firstTilesBench (benchmark::State& state)
{
    auto& generated = library();
    const auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    for (auto _ : state)
    {
        malloc_trim (0);
        heapBefore = heapBytes();
        residentBefore = residentBytes();
        resetPeakResident();
        NoLibrary noLibrary;
        StudioShell shell;
        KeepingViews views;
        FilterStudioController controller (noLibrary, shell);
        controller.setViews (&views);
        const auto take = [&controller] (int g, std::shared_ptr<StudioData> data, const juce::String& error)
        {
            if (error.isNotEmpty())
                fail (error.toStdString());
            controller.takeStudioData (g, std::move (data), error);
        };
        StudioLoader loader (generated.file, take, take);
        controller.loadHook = [&loader] (std::int32_t g, bool grouped) { loader.load (g, grouped); };
        double first = 0.0;
        const double whole = millisecondsOf (
            [&]
            {
                const double start = juce::Time::getMillisecondCounterHiRes();
                controller.reloadStudio();
                const auto shown = [&] { return controller.data() != nullptr && !views.tiles.empty(); };
                if (!dispatcher->drainUntil (shown, 600000))
                    fail ("no tiles");
                first = juce::Time::getMillisecondCounterHiRes() - start;
                firstHeapBytes.push_back (heapBytes() - heapBefore);
                if (!dispatcher->drainUntil ([&] { return controller.data()->complete(); }, 600000))
                    fail ("the rest did not come");
            });
        firstTilesMs.push_back (first);
        wholeMs.push_back (whole);
        heldHeapBytes.push_back (heapBytes() - heapBefore);
        heldResidentBytes.push_back (residentBytes() - residentBefore);
        processBytes.push_back (residentBytes());
        peakBytes.push_back (peakResidentBytes());
        firstTilesFloorMs.push_back (millisecondsOf (
            [&]
            {
                stepBare (generated.reader, "BEGIN", nothing);
                clipSideFloor (generated.reader);
                stepBare (generated.reader, "COMMIT", nothing);
            }));
        state.SetIterationTime (first / 1000.0);
    }
    platform::setMessageDispatcher (previous);
}

struct Run
{
    const char* name;
    const char* filters;
    int mode;
    bool tempoAndKey;
    std::vector<double> pass, floor;
    /** The filter pass alone (the file pass, or the model's for patterns), without the
        controller's tile records and texts; and the bare making of as many tile records
        handed to the view, which frees the last ones; and as many records refilled in a list
        that keeps them between passes, as the view does with tiles by id. */
    std::vector<double> alone, records, refilled;
    std::size_t tiles = 0;
    int floorRows = 0;
};

Run runs[] = {{"patterns, bare", R"({"mode":0})", 0, false, {}, {}, {}, {}, {}, 0, 0},
              {"patterns, tempo band and key", R"({"mode":0,"tempoBand":2,"key":"C major"})", 0, true, {}, {}, {}, {}, {}, 0, 0},
              {"files, bare", R"({"mode":1})", 1, false, {}, {}, {}, {}, {}, 0, 0}};

void passBench (benchmark::State& state, Run* run)
{
    auto& db = library().reader;
    NoLibrary noLibrary;
    StudioShell shell;
    KeepingViews views;
    FilterStudioController controller (noLibrary, shell);
    controller.setViews (&views);
    RestoredUiState restored;
    restored.studioFilters = run->filters;
    controller.restoreState (restored);
    std::int32_t generation = 0;
    controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
    controller.reloadStudio();
    auto data = std::make_shared<StudioData>();
    if (const auto error = readStudioSnapshot (db, *data, {}); error.isNotEmpty())
        fail (error.toStdString());
    data->derive (true);
    controller.takeStudioData (generation, data, {});
    StudioTileRecords heldTiles;
    // The bare records go to a view of their own: the studio's view stays as its last pass left it.
    KeepingViews bareViews;
    const auto plugins = pluginProjectPlaces (*data);
    const auto orders = floorOrders (*data);
    PatternFloorCounts floorCounts;
    for (auto _ : state)
    {
        const double pass = millisecondsOf ([&] { controller.applyStudioFilters(); });
        const double floor = millisecondsOf ([&] { run->floorRows = passFloor (*data, run->mode, run->tempoAndKey, plugins, orders, floorCounts); });
        {
            StudioFilters filters;
            if (run->mode == 0)
                filters.kind = "notes";
            if (run->tempoAndKey)
            {
                filters.tempoBand = 2;
                filters.key = "C major";
            }
            std::size_t kept = 0;
            if (run->mode == 1)
            {
                StudioFilePassInput input;
                input.filters = &filters;
                StudioFilePassResult result;
                run->alone.push_back (millisecondsOf ([&] { result = runStudioFilePass (*data, input); }));
                kept = result.positions.size();
                checkFileFloorCounts (*data, floorCounts, result);
            }
            else
            {
                // As the controller asks for them: by id.
                StudioFacetCounts facets;
                StudioKeptGroups ids;
                run->alone.push_back (millisecondsOf (
                    [&]
                    {
                        data->model.filterGroups (filters, 0, facets, &ids);
                        kept = ids.ids.size();
                    }));
                checkFloorCounts (*data, floorCounts, facets, ids, views.pluginCounts);
            }
            benchmark::DoNotOptimize (kept);
            run->records.push_back (millisecondsOf (
                [&]
                {
                    std::vector<StudioItem> tiles;
                    tiles.reserve (kept);
                    for (std::size_t i = 0; i < kept; ++i)
                    {
                        auto& tile = tiles.emplace_back();
                        tile.id = ~static_cast<std::int64_t> (i);
                        tile.isFile = run->mode == 1;
                    }
                    bareViews.setResults (std::move (tiles), {}, {});
                }));
            std::vector<std::int64_t> ids (kept);
            for (std::size_t i = 0; i < kept; ++i)
                ids[i] = run->mode == 1 ? ~static_cast<std::int64_t> (i) : static_cast<std::int64_t> (i);
            run->refilled.push_back (millisecondsOf ([&] { heldTiles.assignIds (ids); }));
        }
        run->pass.push_back (pass);
        run->floor.push_back (floor);
        run->tiles = views.tiles.size();
        state.SetIterationTime (pass / 1000.0);
    }
}

BENCHMARK (loadBench)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (firstTilesBench)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK_CAPTURE (passBench, patterns, &runs[0])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK_CAPTURE (passBench, tempoKey, &runs[1])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK_CAPTURE (passBench, files, &runs[2])->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    // --clips=N: the size of the library; the rest goes to the benchmark library.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--clips=", 8) == 0)
        {
            clipCount = std::max (1000, std::atoi (argv[i] + 8));
            projectCount = clipCount / 100;
            sampleCount = clipCount / 5;
        }
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf ("\nmedians, ms, on a library of %d clips in %d projects and %d samples:\n", clipCount, projectCount,
                 sampleCount);
    std::printf ("  %-30s %8s %8s   %5s   %s\n", "", "floor", "studio", "ratio", "rows (studio / floor)");
    const double loadFloor = median (loadFloorMs), load = median (loadMs);
    std::printf ("  %-30s %8.2f %8.2f   %5.2f   %zu clips, %zu samples (limit 3)\n", "snapshot load and derive",
                 loadFloor, load, loadFloor > 0 ? load / loadFloor : 0.0, loadedClips, loadedSamples);
    std::printf ("  %-30s %8.2f %8.2f   %5.2f   (target: within 3,000 ms; floor: the bare reads of the clip side)\n",
                 "first tiles", median (firstTilesFloorMs), median (firstTilesMs),
                 median (firstTilesFloorMs) > 0 ? median (firstTilesMs) / median (firstTilesFloorMs) : 0.0);
    std::printf ("  %-30s %8.2f %8.2f   %5.2f   (floor: the bare reads of the whole snapshot)\n",
                 "the rest taken too", loadFloor, median (wholeMs), loadFloor > 0 ? median (wholeMs) / loadFloor : 0.0);
    std::printf ("memory the loaded studio holds, MiB: heap in use %.0f (before the load %.0f), resident %.0f "
                 "(before %.0f) (target: under 1,024)\n",
                 median (heldHeapBytes) / mib, heapBefore / mib, median (heldResidentBytes) / mib, residentBefore / mib);
    std::printf ("  heap in use with the first tiles %.0f MiB\n", median (firstHeapBytes) / mib);
    std::printf ("  the whole process once loaded: resident %.0f MiB, at its peak during the load %.0f MiB\n",
                 median (processBytes) / mib, median (peakBytes) / mib);
    for (const auto& run : runs)
    {
        const double floor = median (run.floor), pass = median (run.pass);
        std::printf ("  %-30s %8.2f %8.2f   %5.2f   %zu / %d (limit 2)\n", run.name, floor, pass,
                     floor > 0 ? pass / floor : 0.0, run.tiles, run.floorRows);
        if (!run.alone.empty())
            std::printf ("  %-30s %8.2f %8.2f   %5.2f   (the filter pass without the tile records)\n", "  of which the filter pass",
                         floor, median (run.alone), floor > 0 ? median (run.alone) / floor : 0.0);
        if (!run.records.empty())
            std::printf ("  %-30s %8.2f %8.2f   %5.2f   (as many bare tile records handed over)\n", "  and the tile records",
                         floor, median (run.records), floor > 0 ? median (run.records) / floor : 0.0);
        if (!run.refilled.empty())
            std::printf ("  %-30s %8.2f %8.2f   %5.2f   (as many records refilled where they are kept)\n", "  or refilled",
                         floor, median (run.refilled), floor > 0 ? median (run.refilled) / floor : 0.0);
    }
    return 0;
}

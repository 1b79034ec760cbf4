// The export of a Live set with dense tempo automation to every target,
// beside the bare work as its floor, measured in the same run: a set of 8
// MIDI tracks whose master tempo has 100,000 automation points
// (SARNIK_TEMPO_POINTS sets another count), a ramp every one to four beats
// from a slow tempo to a fast one or back, as a real dense set has them, stored
// in a library of its own. The floor: the project's tempo, clip and content
// rows stepped by a bare SELECT each, the packed tempo row decoded by bare code
// (its frame and CRC checked by zlib, each change's fields split, its time and
// tempo parsed to numbers), the source's tempo points formatted, one each, as the
// target holds a point (its two numbers as text, REAPER's in seconds summed point
// by point; in Logic's file a 32-byte event of the tick and the tempo, in FL's a
// record of the two), and the export's file written to a new file with its own
// tempo points (REAPER's "PT" lines, Live's float events, DAWproject's real points,
// the tempo events of Logic's event sequences) replaced by those formatted (a gzip
// file's text, or a zip file's entries, deflated by zlib first at the level the
// writer uses; a package folder's files written as one). So the floor is sized by
// the source: a writer that cuts the set into more points than it holds pays for
// them in its ratio.
// Target: every export within 3 times the floor. The import of the set is
// timed beside, for the export's cost against reading the same points.
// The REAPER and Logic exports sync their files to the disk before they take
// their final names, as the FL export does, so that a crash never leaves a cut
// project: their floors are timed once more with the same sync of the bytes
// (one file, moved into place), and both figures are printed.
// First the read of the set beside the bare inflate of its file, the least
// work a read must do: target 12 inflates (6 times zcat).

#include "BenchBareWork.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        // A folder of this run's own: another run beside it would remove its files.
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-tempo-export-bench-" + juce::String (juce::int64 (::getpid())));
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

int tempoPoints()
{
    const auto* text = std::getenv ("SARNIK_TEMPO_POINTS");
    const auto count = text != nullptr ? std::atoi (text) : 100000;
    return count > 1 ? count : 100000;
}

/** The set as a file, written once. */
const juce::File& liveSetFile()
{
    static const auto file = []
    {
        const auto bytes = generateDenseTempoSet (tempoPoints());
        const auto f = benchFolder().getChildFile ("Dense tempo.als");
        if (! f.replaceWithData (bytes.data(), bytes.size()))
            fail ("the set could not be written");
        return f;
    }();
    return file;
}

ScanResult importOnce()
{
    auto scan = scanProjectFile (liveSetFile(), nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        fail ("import: " + scan.error.toStdString());
    return scan;
}

/** The set stored in a library of its own; the open library and the project's id. */
struct StoredSet
{
    SarnikDatabase db;
    std::int64_t id = 0;
};

StoredSet& storedSet()
{
    static StoredSet stored;
    if (stored.id != 0)
        return stored;
    if (! stored.db.open (benchFolder().getChildFile ("library.db"), SarnikDatabase::writerConnection))
        fail ("library not opened");
    const auto scan = importOnce();
    std::size_t rows = 0;
    for (const auto& row : scan.project.tempoChanges)
        rows += row.kind == "tempo" ? 1 : 0;
    std::printf ("Live set: %d tempo points read as %zu tempo rows, %lld bytes\n", tempoPoints(), rows,
                 (long long) liveSetFile().getSize());
    ProjectWriter::Result written;
    stored.db.exec ("BEGIN IMMEDIATE");
    if (storeScannedProject (stored.db, scan.project, written).isNotEmpty())
        fail ("the set could not be stored");
    stored.db.exec ("COMMIT");
    stored.id = written.projectId;
    return stored;
}

/** What the floor writes: the export's bytes, or the texts it deflates first. */
struct ExportedBytes
{
    std::string bytes;
    std::vector<std::string> texts;
    int level = 0;
    int windowBits = 0;
    /** The bytes or the texts without the file's own tempo points, for the floor. */
    std::string bytesWithoutPoints;
    std::vector<std::string> textsWithoutPoints;
};

ExportedBytes exportedBytes (const juce::File& file)
{
    ExportedBytes exported;
    if (file.isDirectory())
    {
        // As bytes: read as text, a binary file would end at its first zero byte.
        for (const auto& child : file.findChildFiles (juce::File::findFiles, true))
        {
            juce::MemoryBlock block;
            child.loadFileAsData (block);
            exported.bytes.append (static_cast<const char*> (block.getData()), block.getSize());
        }
        return exported;
    }
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block) || block.getSize() < 4)
        fail ("the export's file cannot be read back");
    exported.bytes.assign (static_cast<const char*> (block.getData()), block.getSize());
    const auto* head = reinterpret_cast<const unsigned char*> (exported.bytes.data());
    if (head[0] == 0x1f && head[1] == 0x8b)
    {
        const auto* tail = head + exported.bytes.size() - 4;
        exported.texts.push_back (gunzip (exported.bytes, (std::size_t) tail[0] | ((std::size_t) tail[1] << 8)
                                                              | ((std::size_t) tail[2] << 16) | ((std::size_t) tail[3] << 24)));
        // The Live writer deflates at level 1: a floor at level 6 would flatter it.
        exported.level = 1;
        exported.windowBits = 15 + 16;
    }
    else if (head[0] == 'P' && head[1] == 'K')
    {
        const ZipReader reader (exported.bytes.data(), exported.bytes.size());
        for (const char* name : {"project.xml", "metadata.xml"})
            if (const auto entry = reader.extract (name); entry.bytes)
                exported.texts.emplace_back (entry.bytes->begin(), entry.bytes->end());
        exported.level = 1;
        exported.windowBits = -15;
    }
    return exported;
}

/** One tempo point of the packed row: its time in beats, its tempo, whether it ramps. */
struct BarePoint
{
    double beat = 0.0;
    double bpm = 0.0;
    bool ramp = false;
};

/** The packed tempo row decoded bare: the frame ("SRTC", version, count, CRC-32 of all
    before its last four bytes), then per change the length-prefixed time and tempo, the
    kind, form and origin (a length of 255 repeats the change before's), and two 32-bit
    numbers. The tempo changes' time and tempo parsed. */
std::vector<BarePoint> decodeTempoPackBare (const unsigned char* bytes, std::size_t size, std::int64_t count)
{
    const auto le32 = [] (const unsigned char* at)
    { return (std::uint32_t) at[0] | ((std::uint32_t) at[1] << 8) | ((std::uint32_t) at[2] << 16) | ((std::uint32_t) at[3] << 24); };
    if (size < 14 || std::memcmp (bytes, "SRTC", 4) != 0 || (bytes[4] | (bytes[5] << 8)) != 1
        || le32 (bytes + 6) != (std::uint32_t) count
        || crc32 (0L, bytes, (uInt) (size - 4)) != le32 (bytes + size - 4))
        fail ("the tempo pack does not decode");
    std::vector<BarePoint> points;
    points.reserve ((std::size_t) count);
    const auto* at = bytes + 10;
    const auto* end = bytes + size - 4;
    std::string_view kind, form;
    const auto text = [&] (std::string_view& field, bool repeatable)
    {
        if (at >= end)
            fail ("the tempo pack ends inside a change");
        const auto length = *at++;
        if (repeatable && length == 255)
            return;
        if (end - at < length)
            fail ("the tempo pack ends inside a change");
        field = std::string_view ((const char*) at, length);
        at += length;
    };
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::string_view time, tempo, origin;
        text (time, false);
        text (tempo, false);
        text (kind, true);
        text (form, true);
        text (origin, true);
        if (end - at < 8)
            fail ("the tempo pack ends inside a change");
        at += 8;
        if (kind != "tempo")
            continue;
        BarePoint point;
        std::from_chars (time.data(), time.data() + time.size(), point.beat);
        std::from_chars (tempo.data(), tempo.data() + tempo.size(), point.bpm);
        point.ramp = form == "ramp";
        points.push_back (point);
    }
    return points;
}

/** The tempo events in a Logic package's ProjectData, walked bare: a 24-byte file
    header, then blocks of a 36-byte header (its payload's length at 28) and a payload;
    an event sequence ("EvSq", stored reversed) of tempo events holds 32-byte events
    that begin with 0x60. */
std::size_t logicTempoEvents (const juce::File& package)
{
    std::size_t events = 0;
    for (const auto& file : package.findChildFiles (juce::File::findFiles, true, "ProjectData"))
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block))
            continue;
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        const auto size = block.getSize();
        for (std::size_t at = 24; at + 36 <= size;)
        {
            std::uint64_t length = 0;
            for (int i = 7; i >= 0; --i)
                length = (length << 8) | bytes[at + 28 + (std::size_t) i];
            if (length > size - at - 36)
                break;
            if (std::memcmp (bytes + at, "qSvE", 4) == 0)
                for (std::size_t event = at + 36; event + 32 <= at + 36 + length && bytes[event] == 0x60; event += 32)
                    ++events;
            at += 36 + (std::size_t) length;
        }
    }
    return events;
}

/** The tempo points the export's file holds, by the text each begins with or, in Logic's
    ProjectData, its tempo events; 0 for FL's binary file, whose points are not counted. */
std::size_t exportedPointCount (const ExportedBytes& exported, const juce::File& file, ExportFormat format)
{
    const auto count = [] (const std::string& text, std::string_view mark)
    {
        std::size_t found = 0;
        for (auto at = text.find (mark); at != std::string::npos; at = text.find (mark, at + mark.size()))
            ++found;
        return found;
    };
    switch (format)
    {
        case ExportFormat::reaperProject: return count (exported.bytes, "\n    PT ");
        case ExportFormat::abletonLiveSet: return exported.texts.empty() ? 0 : count (exported.texts[0], "<FloatEvent ");
        case ExportFormat::dawProject: return exported.texts.empty() ? 0 : count (exported.texts[0], "<RealPoint ");
        case ExportFormat::logicProProject: return logicTempoEvents (file);
        case ExportFormat::flStudioProject: return 0;
    }
    return 0;
}

/** The text without every piece that begins with `mark` and ends after `end`. */
std::string withoutMarked (const std::string& text, std::string_view mark, std::string_view end)
{
    std::string out;
    out.reserve (text.size());
    std::size_t from = 0;
    for (auto at = text.find (mark); at != std::string::npos; at = text.find (mark, from))
    {
        const auto close = text.find (end, at + mark.size());
        if (close == std::string::npos)
            break;
        out.append (text, from, at - from);
        from = close + end.size();
    }
    out.append (text, from, std::string::npos);
    return out;
}

/** The export without its own tempo points: the rest of the file the floor writes around
    the source's points. Logic's events are taken off the package's bytes by their count;
    FL's binary points are not found, so its file is written whole, as it is. */
void removeExportedPoints (ExportedBytes& exported, std::size_t points, ExportFormat format)
{
    exported.textsWithoutPoints.clear();
    switch (format)
    {
        case ExportFormat::reaperProject:
            // Each "PT" line from its leading line feed up to the next one.
            exported.bytesWithoutPoints = withoutMarked (exported.bytes, "\n    PT ", "\n");
            return;
        case ExportFormat::abletonLiveSet:
        case ExportFormat::dawProject:
            for (std::size_t i = 0; i < exported.texts.size(); ++i)
                exported.textsWithoutPoints.push_back (
                    i == 0 ? withoutMarked (exported.texts[i], format == ExportFormat::dawProject ? "<RealPoint " : "<FloatEvent ", "/>")
                           : exported.texts[i]);
            return;
        case ExportFormat::logicProProject:
            exported.bytesWithoutPoints = exported.bytes.substr (0, exported.bytes.size() - std::min (exported.bytes.size(), 32 * points));
            return;
        case ExportFormat::flStudioProject:
            return;
    }
}

/** `count` points as the target holds them, the decoded points spread over them in
    order: their numbers as text (REAPER's time in seconds, summed point by point, its
    ramps linear in time), or for the binary files a record of the tick and the tempo each. */
std::string formatPointsBare (const std::vector<BarePoint>& points, std::size_t count, ExportFormat format)
{
    std::string out;
    if (points.empty())
        return out;
    const bool binary = format == ExportFormat::logicProProject || format == ExportFormat::flStudioProject;
    const std::size_t record = format == ExportFormat::logicProProject ? 32 : 16;
    out.resize (count * (binary ? record : 56));
    auto* at = out.data();
    double seconds = 0.0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto i = k * points.size() / count;
        const auto& point = points[i];
        if (binary)
        {
            // Logic's event: kind, tick and tempo in ten-thousandths; FL's: tick and tempo.
            const auto tick = (std::uint32_t) (point.beat * 960.0 + 0.5);
            std::memset (at, 0, record);
            if (record == 32)
            {
                const auto tempo = (std::uint32_t) (point.bpm * 10000.0 + 0.5);
                at[0] = 0x60;
                std::memcpy (at + 4, &tick, 4);
                std::memcpy (at + 16, &tempo, 4);
            }
            else
            {
                std::memcpy (at, &tick, 4);
                std::memcpy (at + 8, &point.bpm, 8);
            }
            at += record;
            continue;
        }
        double time = point.beat;
        if (format == ExportFormat::reaperProject)
        {
            if (i > 0 && (k == 0 || (k - 1) * points.size() / count != i))
            {
                const auto& before = points[i - 1];
                const auto beats = point.beat - before.beat;
                seconds += before.ramp ? 120.0 * beats / (before.bpm + point.bpm) : 60.0 * beats / before.bpm;
            }
            time = seconds;
        }
        at = std::to_chars (at, out.data() + out.size(), time).ptr;
        *at++ = ' ';
        at = std::to_chars (at, out.data() + out.size(), point.bpm).ptr;
        *at++ = '\n';
    }
    out.resize ((std::size_t) (at - out.data()));
    return out;
}

/** The floor: the project's rows read bare, its tempo pack decoded and each of its
    points formatted, and the export's bytes written around them in place of the file's
    own points (and synced when asked), its texts deflated bare first. The points formatted. */
std::size_t bareReadAndWrite (StoredSet& stored, const ExportedBytes& exported, ExportFormat format,
                              const juce::File& file, bool sync)
{
    std::int64_t sum = 0;
    for (const auto* sql : {"SELECT * FROM project_tempo_changes WHERE project_id = ?",
                            "SELECT * FROM clips WHERE project_id = ?",
                            "SELECT * FROM contents WHERE project_id = ?"})
        sum += stepRows (stored.db, sql, stored.id);
    benchmark::DoNotOptimize (sum);
    std::size_t formatted = 0;
    std::string pointsText;
    {
        SarnikDatabase::Statement pack (stored.db, "SELECT change_count, changes_pack FROM project_tempo_packs "
                                                   "WHERE project_id = ?");
        if (pack.stmt == nullptr)
            fail ("the tempo pack cannot be asked for");
        sqlite3_bind_int64 (pack.stmt, 1, stored.id);
        while (sqlite3_step (pack.stmt) == SQLITE_ROW)
        {
            const auto points = decodeTempoPackBare (static_cast<const unsigned char*> (sqlite3_column_blob (pack.stmt, 1)),
                                                     (std::size_t) sqlite3_column_bytes (pack.stmt, 1),
                                                     sqlite3_column_int64 (pack.stmt, 0));
            pointsText += formatPointsBare (points, points.size(), format);
            formatted += points.size();
        }
    }
    std::string written;
    if (format == ExportFormat::flStudioProject)
        written = exported.bytes; // its own points are not found in it: the file as it is
    else if (exported.texts.empty())
        written = exported.bytesWithoutPoints + pointsText;
    else
        for (std::size_t i = 0; i < exported.textsWithoutPoints.size(); ++i)
        {
            const auto text = i == 0 ? exported.textsWithoutPoints[i] + pointsText : exported.textsWithoutPoints[i];
            written += deflateBytes (text.data(), text.size(), exported.level, exported.windowBits);
        }
    if (sync)
        writeSyncedAndMove (written, file);
    else
    {
        file.deleteFile();
        if (! file.replaceWithData (written.data(), written.size()))
            fail ("the floor's file could not be written");
    }
    return formatted;
}

void exportBesideImport (benchmark::State& state, ExportFormat format, bool syncedFloor = false)
{
    auto& stored = storedSet();
    const auto target = benchFolder().getChildFile ("exports");
    int runs = 0;
    DawExportResult last;
    DawExportRequest request;
    request.projectId = stored.id;
    request.projectName = "Dense tempo";
    request.format = (int) format;
    request.dataFolder = benchFolder();
    const auto exportOnce = [&]
    {
        // A folder of its own each time: removing the last export is no part of the next.
        request.targetFolder = target.getChildFile (juce::String (++runs));
        last = exportProjectToDaw (stored.db, request, [] { return false; }, {}, {}, {});
        if (last.error.isNotEmpty())
            fail ("export: " + last.error.toStdString());
    };
    exportOnce();
    const auto written = juce::File (last.reportFile).getParentDirectory();
    const auto file = written.getChildFile (written.getFileName() + exportFormatExtension (format));
    auto exported = exportedBytes (file);
    const auto floorFile = benchFolder().getChildFile ("floor.bytes");
    std::size_t formatted = 0;
    const auto points = exportedPointCount (exported, file, format);
    removeExportedPoints (exported, points, format);
    const auto figures = measureSideBySide (
        state, syncedFloor ? "bare_synced" : "bare", "export",
        [&] { formatted = bareReadAndWrite (stored, exported, format, floorFile, syncedFloor); }, exportOnce);
    std::vector<double> imports;
    for (int i = 0; i < 3; ++i)
        imports.push_back (millisecondsOf ([] { benchmark::DoNotOptimize (importOnce()); }));
    // A package's bytes are those of every file in it.
    std::printf ("\n%s: %lld bytes, %.0f a tempo point; the file holds %s tempo points, the floor formats the "
                 "source's %zu",
                 exportFormatName (format).toRawUTF8(), (long long) exported.bytes.size(),
                 (double) exported.bytes.size() / tempoPoints(),
                 points > 0 ? std::to_string (points).c_str() : "uncounted", formatted);
    target.deleteRecursively();
    printRatioFigures (figures,
                       exportFormatName (format).toStdString() + " export beside the bare work"
                           + (syncedFloor ? ", its bytes synced, " : ", ") + std::to_string (tempoPoints())
                           + " tempo points",
                       syncedFloor ? "rows read, points formatted, written, synced"
                                   : "rows read, points formatted, bytes written (bare)",
                       "exportProjectToDaw",
                       syncedFloor ? "export as a multiple of the synced bare work"
                                   : "export as a multiple of the bare work",
                       3.0);
    const double import = median (imports);
    std::printf ("  %-30s%8.1f\nexport as a multiple of the import: %.2f\n", "import of the set", import,
                 import > 0 ? figures.work / import : 0.0);
}

/** The read itself beside its floor, zlib's inflate of the file in this process. Live writes
    its sets gzipped; a read within 6 times zcat of the file is the target, and zcat (a process
    of its own, writing to a pipe) takes about twice the inflate here, so 12 inflates. */
void readBesideInflate (benchmark::State& state)
{
    const auto set = liveSetFile();
    juce::MemoryBlock bytes;
    if (! set.loadFileAsData (bytes))
        fail ("the set could not be read back");
    const std::string packed (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // A gzip member ends with its unpacked size (modulo 2^32), little-endian.
    if (packed.size() < 18)
        fail ("the set is no gzip file");
    std::size_t size = 0;
    for (int i = 1; i <= 4; ++i)
        size = (size << 8) | (unsigned char) packed[packed.size() - (std::size_t) i];
    const auto figures = measureSideBySide (
        state, "inflate", "read", [&] { benchmark::DoNotOptimize (gunzip (packed, size)); },
        [] { benchmark::DoNotOptimize (importOnce()); });
    printRatioFigures (figures, "The read of the set beside its inflate, " + std::to_string (tempoPoints()) + " tempo points",
                       "inflate in process (floor)", "scanProjectFile", "read as a multiple of the inflate", 12.0);
    // zcat as the yardstick, in the same run.
    std::vector<double> zcat;
    const auto command = "zcat '" + set.getFullPathName().toStdString() + "' > /dev/null";
    for (int i = 0; i < 5; ++i)
        zcat.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (std::system (command.c_str())); }));
    std::printf ("zcat of the file: %.1f ms; the read as a multiple of zcat (target: at most 6): %.2f\n", median (zcat),
                 figures.work / median (zcat));
}

BENCHMARK (readBesideInflate)->Name ("ReadBesideInflate")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

void liveExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::abletonLiveSet); }
void reaperExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::reaperProject); }
void dawprojectExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::dawProject); }
void logicExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::logicProProject); }
void reaperExportSynced (benchmark::State& state) { exportBesideImport (state, ExportFormat::reaperProject, true); }
void logicExportSynced (benchmark::State& state) { exportBesideImport (state, ExportFormat::logicProProject, true); }
void flExport (benchmark::State& state) { exportBesideImport (state, ExportFormat::flStudioProject); }

BENCHMARK (liveExport)->Name ("LiveBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (reaperExport)->Name ("ReaperBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (reaperExportSynced)->Name ("ReaperBesideSyncedWork")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (dawprojectExport)->Name ("DawprojectBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (logicExport)->Name ("LogicBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (logicExportSynced)->Name ("LogicBesideSyncedWork")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (flExport)->Name ("FlBesideImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}

// The first read of a library of many small projects, and the read again of
// the same unchanged files.
//
// REAPER projects (four tracks with a plugin each, two MIDI items of sixteen
// notes per track, markers and a tempo): 5,000 and then 20,000 distinct ones in
// folders of forty, then 2,000 and 8,000 of them in one folder, as exports and
// downloads pile up. The target is 1,000 projects a second, with the time per
// project at 20,000 no more than a fifth above that at 5,000, and at 8,000 in
// one folder no more than 1.3 times that at 2,000: the search next to one
// project costs what it finds, not what its folder holds. Then 2,000 and 8,000
// copies of one project's bytes in folders of forty ("copies:N"), as a folder
// copied again and again: every store looks for a copy whose user data it takes
// over, and the time per project at 8,000 is no more than a fifth above that at
// 2,000.
//
// The mix a real folder holds ("mix:N"): in each folder of forty projects
// twenty REAPER projects, ten Live sets (MIDI and audio clips on samples that
// are not there) and ten DAWproject files, beside forty files that are no
// project (bounces and notes).
//
// Live sets among many files ("live:N"): N Live sets in one folder alone, then
// the same sets beside nine times as many one-byte files; the read beside the
// files takes at most 1.3 times the read alone. "crowded:N:M" puts M one-byte
// files of no kind the read takes into the sets' own folder instead, and prints
// what each of them adds to the first read beside what the walk with stat pays
// for an entry, when the files add more than the runs scatter by (the nine times
// of "live:N" are too few for that). The same for Sidplayer songs
// ("sid:N"), every other one with its .str file, beside files in their folder.
//
// For the mix, the same read once more with no writer queue, every store refused
// at once: what the reads and the scan thread's hand-over allow on their own.
//
// Cubase projects beside one audio folder ("cubase:N"): N versions of a project
// (four audio clips each) in one folder beside the "Audio" folder they share,
// first with only the four files the clips name, then beside nine times as many
// one-byte files in it; the read beside the files takes at most 1.3 times the
// read alone.
//
// Each read is a real library update into a fresh library, timed from its start
// until its last job has been stored, with the peak memory of the process while
// it ran, and the CPU that the scan thread and the writer, which every project
// passes one at a time, spent on it: on a busy machine the update's rate says
// little, each of these what that thread alone allows. Beside the writer's CPU
// its commits (how many projects shared a transaction), and the CPU of all the
// process's threads. Then the same update again, nothing changed, timed until
// it ends.
//
// Beside each, in the same run, the floors: for the first read the same
// project files read whole, inflated where they are packed and parsed bare
// (zlib and pugixml for Live sets and DAWproject files, the line split for
// REAPER projects) on as many threads as the pool has; for the read again one
// walk of the tree that takes every entry's time and size, as find with stat
// does.
//
// Sizes may be given as arguments (project counts; "one:N" for N REAPER
// projects in one folder, "mix:N", "live:N", "sid:N", "cubase:N"). The data folder is
// SARNIK_DATA_DIR when set, else a temporary folder.

#include "BenchFigures.h"
#include "BenchLibrary.h"
#include "BenchReaperProject.h"

#include "Core/Platform/SarnikLog.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"

#include <juce_core/juce_core.h>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using sarnik::bench::Lcg;
using sarnik::bench::millisecondsOf;
using sarnik::bench::smallReaperProject;

/** A small DAWproject document: a tempo, two instrument tracks of two note clips and the master. */
std::string smallDawProject (int number)
{
    Lcg random { 0xda70000u + (std::uint32_t) number * 104729u };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Project version=\"1.0\">\n"
                      "  <Application name=\"Bench\" version=\"1.0\"/>\n  <Transport>\n"
                      "    <Tempo max=\"666\" min=\"20\" unit=\"bpm\" value=\""
                      + std::to_string (70 + number % 100)
                      + "\" id=\"id0\" name=\"Tempo\"/>\n"
                        "    <TimeSignature denominator=\"4\" numerator=\"4\" id=\"id1\"/>\n  </Transport>\n"
                        "  <Structure>\n";
    for (int t = 0; t < 2; ++t)
    {
        const auto id = std::to_string (10 + t * 10);
        xml += "    <Track contentType=\"notes\" loaded=\"true\" id=\"id" + id + "\" name=\"Song " + std::to_string (number)
               + " inst " + std::to_string (t + 1) + "\">\n      <Channel audioChannels=\"2\" destination=\"id91\" "
               "role=\"regular\" solo=\"false\" id=\"id" + id + "1\">\n        <Mute value=\"false\" id=\"id" + id
               + "2\" name=\"Mute\"/>\n        <Volume max=\"2\" min=\"0\" unit=\"linear\" value=\"0.5\" id=\"id" + id
               + "3\" name=\"Volume\"/>\n      </Channel>\n    </Track>\n";
    }
    xml += "    <Track contentType=\"audio notes\" loaded=\"true\" id=\"id90\" name=\"Master\">\n"
           "      <Channel audioChannels=\"2\" role=\"master\" solo=\"false\" id=\"id91\">\n"
           "        <Volume max=\"2\" min=\"0\" unit=\"linear\" value=\"1\" id=\"id92\" name=\"Volume\"/>\n"
           "      </Channel>\n    </Track>\n  </Structure>\n"
           "  <Arrangement id=\"id100\">\n    <Lanes timeUnit=\"beats\" id=\"id101\">\n";
    for (int t = 0; t < 2; ++t)
    {
        xml += "      <Lanes track=\"id" + std::to_string (10 + t * 10) + "\" id=\"id" + std::to_string (110 + t)
               + "\">\n        <Clips id=\"id" + std::to_string (120 + t) + "\">\n";
        for (int c = 0; c < 2; ++c)
        {
            xml += "          <Clip time=\"" + std::to_string (c * 8) + ".0\" duration=\"8.0\" playStart=\"0.0\">\n"
                   "            <Notes id=\"id" + std::to_string (130 + t * 2 + c) + "\">\n";
            for (int n = 0; n < 16; ++n)
                xml += "              <Note time=\"" + std::to_string (n * 0.5) + "\" duration=\"0.25\" channel=\"0\" key=\""
                       + std::to_string (36 + random.below (48)) + "\" vel=\"0.78\" rel=\"0.5\"/>\n";
            xml += "            </Notes>\n          </Clip>\n";
        }
        xml += "        </Clips>\n      </Lanes>\n";
    }
    xml += "    </Lanes>\n  </Arrangement>\n</Project>\n";
    return xml;
}

const std::string dawMetadata = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<MetaData>\n"
                                "  <Title></Title>\n  <Artist></Artist>\n</MetaData>\n";

constexpr sarnik::bench::LiveSketchShape liveSketch { 3, 1, 2, 16 };

/** The file written and dated an hour back, as a project saved before the read: a file
    written in the second of its read is read once more at the next read. */
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (bytes.data(), bytes.size())
        || ! file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)))
        sarnik::bench::fail ("cannot write " + file.getFullPathName().toStdString());
}

void writeLiveSet (const juce::File& file, int number)
{
    writeBytes (file, sarnik::bench::gzipBytes (sarnik::bench::generateLiveSketchXml (
                          liveSketch, 0x1153e000u + (std::uint32_t) number * 6151u)));
}

void writeDawProject (const juce::File& file, int number)
{
    juce::ZipFile::Builder zip;
    const auto project = smallDawProject (number);
    zip.addEntry (new juce::MemoryInputStream (project.data(), project.size(), true), 6, "project.xml", {});
    zip.addEntry (new juce::MemoryInputStream (dawMetadata.data(), dawMetadata.size(), true), 6, "metadata.xml", {});
    juce::MemoryOutputStream out;
    if (! zip.writeToStream (out, nullptr))
        sarnik::bench::fail ("cannot pack " + file.getFullPathName().toStdString());
    writeBytes (file, std::string (static_cast<const char*> (out.getData()), out.getDataSize()));
}

/** The REAPER projects of a case, forty to a folder or all in one. */
void writeReaperProjects (const juce::File& folder, int count, bool oneFolder, bool copies = false)
{
    for (int i = 0; i < count; ++i)
    {
        const auto file = (oneFolder ? folder : folder.getChildFile ("Album " + juce::String (i / 40)))
                              .getChildFile ("Song " + juce::String (i) + ".rpp");
        writeBytes (file, smallReaperProject (copies ? 0 : i));
    }
}

/** Folders of forty projects of the three kinds, each beside forty files that are no project. */
void writeMix (const juce::File& folder, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto album = folder.getChildFile ("Album " + juce::String (i / 40));
        const auto name = "Song " + juce::String (i);
        switch (i % 4)
        {
            case 0:
            case 1: writeBytes (album.getChildFile (name + ".rpp"), smallReaperProject (i)); break;
            case 2: writeLiveSet (album.getChildFile (name + ".als"), i); break;
            default: writeDawProject (album.getChildFile (name + ".dawproject"), i); break;
        }
        writeBytes (album.getChildFile ("Bounces/" + name + " mix.wav"), "x");
        writeBytes (album.getChildFile (name + " notes.txt"), "lyrics");
    }
}

/** The Live sets of a case in one folder, with `others` one-byte files in its samples
    folder, or with `crowding` one-byte files of no kind the read takes beside them. */
void writeLiveSets (const juce::File& folder, int count, int others, int crowding = 0)
{
    for (int i = 0; i < count; ++i)
        writeLiveSet (folder.getChildFile ("Set " + juce::String (i) + ".als"), i);
    for (int i = 0; i < others; ++i)
        writeBytes (folder.getChildFile ("Samples/Imported/Take " + juce::String (i) + ".wav"), "x");
    for (int i = 0; i < crowding; ++i)
        writeBytes (folder.getChildFile ("Note " + juce::String (i) + ".txt"), "x");
}

/** A Sidplayer song (or its .str file) of three voices, each a quarter note or a rest before the halt. */
std::string sidplayerSong (bool voiceOnePlays)
{
    const std::string note { '\x10', '\x19' }, rest { '\x10', '\x00' }, halt { '\x01', '\x4F' };
    std::string bytes { '\0', '\0' };
    for (int voice = 0; voice < 3; ++voice)
        bytes += std::string { '\x04', '\0' };
    for (int voice = 0; voice < 3; ++voice)
        bytes += ((voice == 0) == voiceOnePlays ? note : rest) + halt;
    return bytes;
}

/** The Sidplayer songs of a case in one folder, every other one with its .str
    file, and `others` one-byte files in the same folder. */
void writeSidplayerSongs (const juce::File& folder, int count, int others)
{
    for (int i = 0; i < count; ++i)
    {
        const auto name = "Song " + juce::String (i);
        writeBytes (folder.getChildFile (name + ".mus"), sidplayerSong (true));
        if (i % 2 == 0)
            writeBytes (folder.getChildFile (name + ".str"), sidplayerSong (false));
    }
    for (int i = 0; i < others; ++i)
        writeBytes (folder.getChildFile ("Take " + juce::String (i) + ".wav"), "x");
}

/** Versions of a Cubase project with four audio clips each, beside one "Audio" folder
    that holds the files they name and `others` one-byte files more. */
void writeCubaseProjects (const juce::File& folder, int count, int others)
{
    using namespace sarnik::cubasetest;
    for (int i = 0; i < count; ++i)
    {
        TrackPlan track { "MAudioTrackEvent", "Audio" };
        for (int c = 0; c < 4; ++c)
        {
            ClipPlan clip;
            clip.name = "Take " + std::to_string (c);
            clip.path = clip.name + ".wav";
            clip.folder = "D:\\Song\\Audio\\";
            clip.timeBase = 10;
            track.entries.push_back (defining (clip, 1920.0 * (c + i % 97)));
        }
        const auto bytes = cubaseProject (ProjectWriter().arrangement ({ track }));
        writeBytes (folder.getChildFile ("Song v" + juce::String (i) + ".cpr"),
                    std::string (bytes.begin(), bytes.end()));
    }
    for (int c = 0; c < 4; ++c)
        writeBytes (folder.getChildFile ("Audio/Take " + juce::String (c) + ".wav"), "x");
    for (int i = 0; i < others; ++i)
        writeBytes (folder.getChildFile ("Audio/Recording " + juce::String (i) + ".wav"), "x");
}

juce::MemoryBlock readWhole (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        sarnik::bench::fail ("cannot read " + file.getFullPathName().toStdString());
    return bytes;
}

bool bareXmlParse (const void* text, std::size_t size)
{
    pugi::xml_document document;
    return (bool) document.load_buffer (text, size, pugi::parse_full, pugi::encoding_utf8);
}

/** The bare work of one project file: read whole; a Live set inflated and parsed, a
    DAWproject file's two documents inflated and parsed, a Sidplayer song with the .str
    file of its exact name, a Cubase project read whole, a REAPER project cut into lines. */
bool readBare (const juce::File& file)
{
    const auto bytes = readWhole (file);
    if (file.hasFileExtension ("mus"))
    {
        const auto sidecar = file.withFileExtension ("str");
        return bytes.getSize() > 8 && (! sidecar.existsAsFile() || readWhole (sidecar).getSize() > 8);
    }
    if (file.hasFileExtension ("cpr"))
        return bytes.getSize() > 0;
    if (file.hasFileExtension ("als"))
    {
        z_stream stream {};
        if (inflateInit2 (&stream, 15 + 16) != Z_OK)
            return false;
        std::string text (bytes.getSize() * 8, '\0');
        stream.next_in = static_cast<Bytef*> (const_cast<void*> (bytes.getData()));
        stream.avail_in = (uInt) bytes.getSize();
        int status = Z_OK;
        while (status == Z_OK)
        {
            if (stream.total_out == text.size())
                text.resize (text.size() * 2);
            stream.next_out = reinterpret_cast<Bytef*> (text.data() + stream.total_out);
            stream.avail_out = (uInt) (text.size() - stream.total_out);
            status = inflate (&stream, Z_NO_FLUSH);
        }
        text.resize (stream.total_out);
        inflateEnd (&stream);
        return status == Z_STREAM_END && bareXmlParse (text.data(), text.size());
    }
    if (file.hasFileExtension ("dawproject"))
    {
        juce::MemoryInputStream source (bytes, false);
        juce::ZipFile zip (source);
        for (const auto* name : { "project.xml", "metadata.xml" })
        {
            std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
            if (entry == nullptr)
                return false;
            juce::MemoryBlock text;
            entry->readIntoMemoryBlock (text);
            if (! bareXmlParse (text.getData(), text.getSize()))
                return false;
        }
        return true;
    }
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    std::vector<std::string_view> lines;
    lines.reserve (size / 16);
    for (std::size_t start = 0; start < size;)
    {
        const auto* feed = static_cast<const char*> (std::memchr (text + start, '\n', size - start));
        const auto end = feed == nullptr ? size : (std::size_t) (feed - text);
        lines.emplace_back (text + start, end - start);
        start = end + 1;
    }
    return ! lines.empty();
}

/** The first read's floor: every project file of the folder read bare on the pool's threads. */
int readAlone (const juce::File& folder)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, true, "*.rpp;*.als;*.dawproject;*.mus;*.cpr");
    std::atomic<int> read { 0 };
    sarnik::WorkerPool::parallelFor ((std::size_t) files.size(),
                                     [&] (std::size_t i)
                                     {
                                         if (readBare (files[(int) i]))
                                             ++read;
                                     });
    return read.load();
}

/** The read again's floor: one walk of the tree taking every entry's time and size. */
int walkWithStat (const juce::File& folder)
{
    namespace fs = std::filesystem;
    int files = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator walk (folder.getFullPathName().toStdString(), error), end;
         ! error && walk != end; walk.increment (error))
    {
        struct stat facts {};
        if (::stat (walk->path().c_str(), &facts) == 0 && S_ISREG (facts.st_mode))
            ++files;
    }
    return files;
}

/** The most memory the process has held since the last call (Linux: VmHWM, then reset). */
double peakMegabytesSinceLast()
{
    double kilobytes = 0.0;
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            kilobytes = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    juce::File ("/proc/self/clear_refs").replaceWithText ("5");
    return kilobytes / 1024.0;
}

/** Drops every line: the read without a writer logs each refused store, and a log
    line opens and closes the log file, which a busy disk holds up. */
class SilentLog : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

struct UpdateFigures
{
    double ms = 0.0;
    int stored = 0;
    int unchanged = 0;
    int failed = 0;
    /** CPU of the two threads every project passes one at a time: the scan thread,
        until its last hand-over, and the writer. Each alone allows 1,000 / (ms per
        project) projects a second, however many cores the reads have. */
    double scanCpuMs = 0.0;
    double writerCpuMs = 0.0;
    /** The writer's commits while the update ran: how many projects share one. */
    int commits = 0;
    /** Of every thread of the process while the update ran. */
    double processCpuMs = 0.0;
};

/** One library update of the folder into the library, until its last job is stored. */
UpdateFigures readIntoLibrary (const juce::File& folder, sarnik::bench::BenchLibrary& library,
                               sarnik::bench::WakingDispatcher& completions, bool withWriter = true)
{
    UpdateFigures figures;
    std::unique_ptr<sarnik::FolderScan> scan;
    std::shared_ptr<sarnik::FolderScan::Tally> tally;
    double writerCpuBefore = 0.0;
    static std::atomic<int> commits { 0 };
    library.runJob (completions,
                    [&writerCpuBefore] (sarnik::SarnikDatabase& db)
                    {
                        sqlite3_commit_hook (db.connection, [] (void*) { return ++commits, 0; }, nullptr);
                        writerCpuBefore = sarnik::bench::threadCpuMilliseconds();
                        return juce::String();
                    });
    commits = 0;
    std::atomic<double> scanCpu { 0.0 };
    const auto processBefore = sarnik::bench::processCpuMilliseconds();
    figures.ms = millisecondsOf (
        [&]
        {
            scan = std::make_unique<sarnik::FolderScan> (folder, library.databaseFile(),
                                                         withWriter ? library.writeQueue() : nullptr, false,
                                                         false, juce::StringArray(), juce::StringArray(),
                                                         std::vector<sarnik::SampleChoice>());
            tally = scan->sharedTally();
            scan->setHandOverHook ([&scanCpu] { scanCpu = sarnik::bench::threadCpuMilliseconds(); });
            if (! scan->start())
                sarnik::bench::fail ("the read did not start");
            completions.runUntil ([&] { return ! tally->running && tally->pendingStores.load() == 0; });
        });
    figures.processCpuMs = sarnik::bench::processCpuMilliseconds() - processBefore;
    scan.reset();
    double writerCpuAfter = 0.0;
    library.runJob (completions,
                    [&writerCpuAfter] (sarnik::SarnikDatabase& db)
                    {
                        writerCpuAfter = sarnik::bench::threadCpuMilliseconds();
                        sqlite3_commit_hook (db.connection, nullptr, nullptr);
                        return juce::String();
                    });
    // The job that took the figures committed too.
    figures.commits = commits.load() - 1;
    figures.scanCpuMs = scanCpu.load();
    figures.writerCpuMs = writerCpuAfter - writerCpuBefore;
    figures.stored = tally->read.load();
    figures.unchanged = tally->unchanged.load();
    figures.failed = tally->failed.load();
    return figures;
}

/** Cases this small are read three times. */
constexpr int smallCaseSize = 1000;

enum class Kind
{
    reaper,
    reaperInOne,
    reaperCopies,
    mix,
    liveAlone,
    liveAmongFiles,
    sidAlone,
    sidAmongFiles,
    cubaseAlone,
    cubaseAmongFiles
};

struct Case
{
    int size = 0;
    Kind kind = Kind::reaper;
    /** The other files of an "among files" case: nine times the projects in their samples
        folder when negative, else this many in the projects' own folder. */
    int others = -1;

    int otherFiles() const { return others >= 0 ? others : 9 * size; }
};

const char* layoutOf (Kind kind)
{
    switch (kind)
    {
        case Kind::reaper: return "REAPER, of 40";
        case Kind::reaperInOne: return "REAPER, one";
        case Kind::reaperCopies: return "REAPER copies";
        case Kind::mix: return "mix, of 40";
        case Kind::liveAlone: return "Live alone";
        case Kind::liveAmongFiles: return "Live, 9x files";
        case Kind::sidAlone: return "Sidplayer alone";
        case Kind::sidAmongFiles: return "Sid, 9x files";
        case Kind::cubaseAlone: return "Cubase alone";
        case Kind::cubaseAmongFiles: return "Cubase, 9x files";
    }
    return "";
}

void writeCase (const juce::File& folder, const Case& c)
{
    switch (c.kind)
    {
        case Kind::reaper: writeReaperProjects (folder, c.size, false); break;
        case Kind::reaperInOne: writeReaperProjects (folder, c.size, true); break;
        case Kind::reaperCopies: writeReaperProjects (folder, c.size, false, true); break;
        case Kind::mix: writeMix (folder, c.size); break;
        case Kind::liveAlone: writeLiveSets (folder, c.size, 0); break;
        case Kind::liveAmongFiles:
            if (c.others >= 0)
                writeLiveSets (folder, c.size, 0, c.others);
            else
                writeLiveSets (folder, c.size, 9 * c.size);
            break;
        case Kind::sidAlone: writeSidplayerSongs (folder, c.size, 0); break;
        case Kind::sidAmongFiles: writeSidplayerSongs (folder, c.size, 9 * c.size); break;
        case Kind::cubaseAlone: writeCubaseProjects (folder, c.size, 0); break;
        case Kind::cubaseAmongFiles: writeCubaseProjects (folder, c.size, 9 * c.size); break;
    }
    // Saved before the read, as the folder's files are.
    if (! folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)))
        sarnik::bench::fail ("cannot date " + folder.getFullPathName().toStdString());
}

} // namespace

int main (int argc, char* argv[])
{
    std::vector<Case> cases;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto size = argument.fromLastOccurrenceOf (":", false, false).getIntValue();
        if (argument.startsWith ("crowded:"))
        {
            const auto sets = argument.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (":", false, false);
            cases.push_back ({ sets.getIntValue(), Kind::liveAlone });
            cases.push_back ({ sets.getIntValue(), Kind::liveAmongFiles, size });
        }
        else if (argument.startsWith ("one:"))
            cases.push_back ({ size, Kind::reaperInOne });
        else if (argument.startsWith ("copies:"))
            cases.push_back ({ size, Kind::reaperCopies });
        else if (argument.startsWith ("mix:"))
            cases.push_back ({ size, Kind::mix });
        else if (argument.startsWith ("live:"))
        {
            cases.push_back ({ size, Kind::liveAlone });
            cases.push_back ({ size, Kind::liveAmongFiles });
        }
        else if (argument.startsWith ("sid:"))
        {
            cases.push_back ({ size, Kind::sidAlone });
            cases.push_back ({ size, Kind::sidAmongFiles });
        }
        else if (argument.startsWith ("cubase:"))
        {
            cases.push_back ({ size, Kind::cubaseAlone });
            cases.push_back ({ size, Kind::cubaseAmongFiles });
        }
        else
            cases.push_back ({ size, Kind::reaper });
    }
    if (cases.empty())
        cases = { { 5000, Kind::reaper },      { 20000, Kind::reaper },        { 2000, Kind::reaperInOne },
                  { 8000, Kind::reaperInOne }, { 2000, Kind::reaperCopies }, { 8000, Kind::reaperCopies },
                  { 5000, Kind::mix },            { 1000, Kind::liveAlone },
                  { 1000, Kind::liveAmongFiles }, { 1000, Kind::sidAlone },      { 1000, Kind::sidAmongFiles },
                  { 1000, Kind::cubaseAlone },   { 1000, Kind::cubaseAmongFiles } };

    sarnik::bench::Completions completions;
    const sarnik::bench::ScratchFolder scratch ("first-read");
    SarnikLog log (scratch.folder);
    juce::Logger::setCurrentLogger (&log);

    std::printf ("first read of small projects on %d threads (pool helpers and the caller), then the read again:\n",
                 sarnik::WorkerPool::helperCount() + 1);
    std::printf ("  %-8s %-15s %10s %10s %9s %9s %7s %8s | %9s %9s %7s\n", "projects", "layout", "floor ms",
                 "update ms", "floor /s", "update /s", "ratio", "peak MB", "walk ms", "again ms", "ratio");
    // The first size of each REAPER layout is the one the others of that layout compare with.
    double firstPerProject[3] = {};
    int firstSize[3] = {};
    double liveAloneMs = 0.0, liveAloneSpreadMs = 0.0, sidAloneMs = 0.0, cubaseAloneMs = 0.0;
    bool allStored = true;
    for (const auto& c : cases)
    {
        const auto size = c.size;
        const auto music = scratch.folder.getChildFile ("music-" + juce::String (size) + "-" + juce::String ((int) c.kind));
        writeCase (music, c);
        peakMegabytesSinceLast();
        int floorRead = 0;
        const double floorMs = millisecondsOf ([&] { floorRead = readAlone (music); });
        const auto dataFolder = scratch.folder.getChildFile ("data-" + juce::String (size));
        dataFolder.createDirectory();
        UpdateFigures update, again;
        double slowestMs = 0.0;
        int walked = 0;
        double walkMs = 0.0;
        // A read of 1,000 small projects lasts a few tenths of a second, in which another
        // process's moment shows: the fastest of three, each into a new library, for both
        // sides of a ratio.
        const int runs = size <= smallCaseSize ? 3 : 1;
        for (int run = 0; run < runs; ++run)
        {
            dataFolder.deleteRecursively();
            dataFolder.createDirectory();
            sarnik::bench::BenchLibrary library (dataFolder);
            const auto thisUpdate = readIntoLibrary (music, library, *completions.dispatcher);
            int thisWalked = 0;
            const double thisWalkMs = millisecondsOf ([&] { thisWalked = walkWithStat (music); });
            const auto thisAgain = readIntoLibrary (music, library, *completions.dispatcher);
            slowestMs = std::max (slowestMs, thisUpdate.ms);
            if (run == 0 || thisUpdate.ms < update.ms)
            {
                update = thisUpdate;
                again = thisAgain;
                walked = thisWalked;
                walkMs = thisWalkMs;
            }
        }
        const auto peak = peakMegabytesSinceLast();
        if (floorRead != size || update.stored != size || again.unchanged != size || walked == 0)
        {
            std::printf ("  %d projects: %d read bare, %d stored, %d failed, %d unchanged at the read again; see %s\n",
                         size, floorRead, update.stored, update.failed, again.unchanged,
                         log.getLogFile().getFullPathName().toRawUTF8());
            allStored = false;
        }
        std::printf ("  %-8d %-15s %10.0f %10.0f %9.0f %9.0f %7.2f %8.0f | %9.0f %9.0f %7.1f\n", size,
                     c.others >= 0 ? "Live, crowded" : layoutOf (c.kind), floorMs, update.ms, 1000.0 * size / floorMs, 1000.0 * size / update.ms, update.ms / floorMs, peak,
                     walkMs, again.ms, again.ms / walkMs);
        std::printf ("  %-8s first read's CPU per project: scan thread %.3f ms (alone %.0f /s), writer %.3f ms "
                     "(alone %.0f /s) in %d commits of %.1f projects; all threads %.3f ms\n",
                     "", update.scanCpuMs / size, 1000.0 * size / update.scanCpuMs, update.writerCpuMs / size,
                     1000.0 * size / update.writerCpuMs, update.commits,
                     update.commits > 0 ? (double) size / update.commits : 0.0, update.processCpuMs / size);
        if (c.kind == Kind::mix)
        {
            // The reads and the scan thread's hand-over without the writer's limit: with no
            // queue every store is refused at once and nothing is written.
            const auto bareData = scratch.folder.getChildFile ("data-bare-" + juce::String (size));
            bareData.createDirectory();
            UpdateFigures bare;
            {
                sarnik::bench::BenchLibrary library (bareData);
                SilentLog silent;
                juce::Logger::setCurrentLogger (&silent);
                bare = readIntoLibrary (music, library, *completions.dispatcher, false);
                juce::Logger::setCurrentLogger (&log);
            }
            std::printf ("  %-8s without the writer (each store refused): %.0f ms, %.0f /s, %.2f times the floor; "
                         "CPU per project: scan thread %.3f ms, all threads %.3f ms (%.1f cores busy)\n",
                         "", bare.ms, 1000.0 * size / bare.ms, bare.ms / floorMs, bare.scanCpuMs / size,
                         bare.processCpuMs / size, bare.processCpuMs / bare.ms);
            if (bare.failed != size)
                allStored = false;
            bareData.deleteRecursively();
        }
        const double perProject = update.ms / size;
        if (c.kind == Kind::reaper || c.kind == Kind::reaperInOne || c.kind == Kind::reaperCopies)
        {
            const int layout = c.kind == Kind::reaperInOne ? 1 : c.kind == Kind::reaperCopies ? 2 : 0;
            if (firstSize[layout] == 0)
            {
                firstSize[layout] = size;
                firstPerProject[layout] = perProject;
            }
            else
                std::printf ("  time per project at %d against %d%s: %.2f (target: at most %.1f)\n", size,
                             firstSize[layout], layout == 1 ? " in one folder" : layout == 2 ? " of one project's copies" : "",
                             perProject / firstPerProject[layout], layout == 1 ? 1.3 : 1.2);
        }
        if (c.kind == Kind::liveAlone)
        {
            liveAloneMs = update.ms;
            liveAloneSpreadMs = slowestMs - update.ms;
        }
        if (c.kind == Kind::liveAmongFiles && liveAloneMs > 0.0)
        {
            std::printf ("  %d Live sets beside %d files against alone: %.2f (target: at most 1.3)\n", size,
                         c.otherFiles(), update.ms / liveAloneMs);
            // A difference of two fastest reads carries a cost a file only when the files add
            // more than the runs scatter by: "crowded:N:M" with many files gives it.
            const auto files = std::max (1, c.otherFiles());
            const auto addedMs = update.ms - liveAloneMs;
            const auto spreadMs = liveAloneSpreadMs + (slowestMs - update.ms);
            if (c.others >= 0 && addedMs > spreadMs)
                std::printf ("  %-8s each other file adds %.2f us to the first read (the runs scatter by %.2f us a "
                             "file); the walk with stat %.2f us an entry\n",
                             "", 1000.0 * addedMs / files, 1000.0 * spreadMs / files, 1000.0 * walkMs / std::max (1, walked));
            else if (c.others >= 0)
                std::printf ("  %-8s what the other files add (%.0f ms) is within the runs' scatter (%.0f ms): more files "
                             "would tell it\n",
                             "", addedMs, spreadMs);
        }
        if (c.kind == Kind::sidAlone)
            sidAloneMs = update.ms;
        if (c.kind == Kind::sidAmongFiles && sidAloneMs > 0.0)
            std::printf ("  %d Sidplayer songs beside %d files against alone: %.2f (target: at most 1.3)\n", size,
                         9 * size, update.ms / sidAloneMs);
        if (c.kind == Kind::cubaseAlone)
            cubaseAloneMs = update.ms;
        if (c.kind == Kind::cubaseAmongFiles && cubaseAloneMs > 0.0)
            std::printf ("  %d Cubase projects beside %d files in their audio folder against alone: %.2f (target: at most 1.3)\n",
                         size, 9 * size, update.ms / cubaseAloneMs);
        music.deleteRecursively();
        dataFolder.deleteRecursively();
    }
    std::printf ("projects a second of the update (target: 2,000 or more on seven cores for 5,000 small REAPER projects "
                 "in folders of 40): see \"update /s\"\n");
    std::printf ("cases of %d projects or fewer: the fastest of three updates, each into a new library\n", smallCaseSize);
    std::printf ("the read again of 20,000 unchanged projects: target under 1 s, see \"again ms\"\n");
    juce::Logger::setCurrentLogger (nullptr);
    return allStored ? 0 : 1;
}

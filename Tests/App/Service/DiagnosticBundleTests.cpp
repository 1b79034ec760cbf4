// The diagnostic zip read back with python3's zipfile: entries and their order, the
// text's lines, the log byte for byte, a missing log, the second name of one second,
// what never goes in; the crash sources over fixture folders and fake event tools; and
// the Downloads folder from user-dirs.dirs.

#include "App/Service/DiagnosticBundle.h"
#include "App/Service/DownloadsFolder.h"
#include "App/Usage/UsageSender.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

// What readZip found in one archive: the entry names in the archive's own order, and the folder
// they were extracted to. Tests compare the names as a whole list, so an extra entry or a changed
// order fails as well as a missing one.
struct ZipRead
{
    juce::StringArray names;
    juce::File folder;
    /** The bytes of an entry as python3 extracted them. */
    std::string bytes (const juce::String& name) const
    {
        // The string is built with the block's size, not as a C string, so zero bytes inside a log
        // survive the comparison.
        juce::MemoryBlock block;
        folder.getChildFile (name).loadFileAsData (block);
        return std::string ((const char*) block.getData(), block.getSize());
    }
};

/** Lists and extracts the zip with python3; a damaged archive (a bad CRC) fails. */
ZipRead readZip (const juce::File& zip, const juce::File& into)
{
    ZipRead read;
    read.folder = into;
    juce::ChildProcess python;
    // testzip gives the name of the first damaged entry or None, so a bad CRC trips the assert and
    // python ends with a nonzero exit code, which is checked below. The two arguments are the zip
    // and the folder to extract into.
    const juce::String script = "import zipfile, sys\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "assert z.testzip() is None\n"
                                "z.extractall(sys.argv[2])\n"
                                "print('\\n'.join(z.namelist()))\n";
    EXPECT_TRUE (python.start (juce::StringArray {"python3", "-c", script, zip.getFullPathName(), into.getFullPathName()}));
    // Reading the output runs until python closes it, so this comes before the exit code is asked
    // for. The trim drops the newline print adds, which would otherwise become an empty last name.
    read.names.addLines (python.readAllProcessOutput().trim());
    EXPECT_EQ (python.getExitCode(), 0u);
    return read;
}

// Writes a report with one fixed screen line, so the report's screen section can be predicted, and
// records any error as a test failure. It uses EXPECT because ASSERT cannot return from a function
// with a result; the caller gets the file even after a failure.
juce::File writeOrFail (const juce::File& data, const juce::File& target, const sarnik::CrashSources& sources = {})
{
    juce::String error;
    const auto zip = sarnik::writeDiagnosticReport (data, target, {"main: total 0 0 1920 1080 | usable 0 0 1920 1040 | scale 1.00 | dpi 96"},
                                                    sources, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return zip;
}

// Follows one report from a data folder with a log to the extracted entries. The log holds bytes
// that are not valid UTF-8, a zero byte and a CRLF, so any text conversion or line-ending change
// on the way would show.
TEST (DiagnosticBundle, EntriesTextLinesAndTheLogByteForByte)
{
    TempFolder temp;
    const auto data = temp.file ("data"), downloads = temp.file ("Downloads");
    std::string log = "Start | log open\n";
    // The length is given because the zero byte would end a plain C string: 3 raw bytes, 10
    // characters of text and the CRLF make 15.
    log += std::string ("\xff\xfe\x00 raw bytes\r\n", 15);
    ASSERT_TRUE (writeBytes (data.getChildFile ("logs/sarnik.log"), log));
    const auto zip = writeOrFail (data, downloads);
    ASSERT_TRUE (zip.existsAsFile());
    EXPECT_EQ (zip.getParentDirectory(), downloads) << "the missing target folder is made";
    EXPECT_TRUE (zip.getFileName().matchesWildcard ("Sarnik_Diagnostic_*-*-*_*-*-*.zip", false)) << zip.getFileName();

    const auto read = readZip (zip, temp.file ("out"));
    EXPECT_EQ (read.names, juce::StringArray ({"Sarnik_Diagnostic.txt", "sarnik.log"}));
    EXPECT_EQ (read.bytes ("sarnik.log"), log);
    juce::StringArray lines;
    // Splitting keeps an empty string after a final newline; the line count at the end of this
    // block relies on that.
    lines.addLines (juce::String::fromUTF8 (read.bytes ("Sarnik_Diagnostic.txt").c_str()));
    // Stops here on a short report, instead of failing once for each line below.
    ASSERT_GE (lines.size(), 13);
    EXPECT_EQ (lines[0], "Sarnik Diagnostic Report");
    EXPECT_TRUE (lines[1].startsWith ("Generated: ")) << lines[1];
    EXPECT_EQ (lines[2], "");
    EXPECT_EQ (lines[3], "Sarnik: " + sarnik::buildInfoText());
    EXPECT_TRUE (lines[4].startsWith ("Language: "));
    EXPECT_TRUE (lines[5].startsWith ("OS: Linux")) << lines[5];
    EXPECT_TRUE (lines[6].startsWith ("CPU: ") && lines[6].endsWith (" cores)")) << lines[6];
    EXPECT_TRUE (lines[7].startsWith ("RAM: ") && lines[7].endsWith (" GB")) << lines[7];
    EXPECT_TRUE (lines[8].startsWith ("JUCE: JUCE v")) << lines[8];
    EXPECT_EQ (lines[9], "Screens (logical pixels):");
    EXPECT_EQ (lines[10], "  main: total 0 0 1920 1080 | usable 0 0 1920 1040 | scale 1.00 | dpi 96");
    EXPECT_EQ (lines[11], "Data folder: " + data.getFullPathName() + " (folder, writable)");
    EXPECT_EQ (lines[12], "Log: present");
    // Thirteen lines of text plus the empty string after the last newline make 14, so a line added
    // to the report must be counted here too.
    EXPECT_EQ (lines.size(), 14) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[13], "") << "the last line ends too";

    // Sizes and dpi are rounded to whole numbers and the scale keeps two decimals: 144.2 gives 144
    // and 95.5 gives 96, while in the second call 0.4 becomes 0 and 1279.6 becomes 1280. The first
    // argument picks "main" or "aux".
    EXPECT_EQ (sarnik::describeScreen (true, {0, 0, 2560, 1440}, {0, 0, 2560, 1392}, 1.5, 144.2),
               "main: total 0 0 2560 1440 | usable 0 0 2560 1392 | scale 1.50 | dpi 144");
    EXPECT_EQ (sarnik::describeScreen (false, {2560, 0.4, 1279.6, 1024}, {2560, 0, 1280, 1000}, 1.0, 95.5),
               "aux: total 2560 0 1280 1024 | usable 2560 0 1280 1000 | scale 1.00 | dpi 96");
}

// Covers the reports made under poor conditions: no log, a name already taken, a data path that is
// a file or is missing, and a target that cannot be created. The first four still give a readable
// zip; the last gives an error.
TEST (DiagnosticBundle, AMissingLogADataFolderThatIsAFileAndTwoZipsInOneSecond)
{
    TempFolder temp;
    const auto data = temp.file ("data");
    ASSERT_TRUE (data.createDirectory());
    // Two zips in the same second: the second is named with "_2".
    juce::File first, second;
    // The clock may pass to the next second between the two calls, which gives two unrelated
    // names, so the pair is tried up to five times. A name ending in 10-20-30 followed by one
    // ending in 10-20-30_2 passes the prefix test and ends the loop.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        first = writeOrFail (data, temp.file ("dl"));
        second = writeOrFail (data, temp.file ("dl"));
        if (second.getFileNameWithoutExtension().startsWith (first.getFileNameWithoutExtension()))
            break;
    }
    EXPECT_EQ (second.getFileName(), first.getFileNameWithoutExtension() + "_2.zip");
    // The data folder is empty, so the archive has no log entry and the text says so in its last
    // line.
    const auto read = readZip (first, temp.file ("out"));
    EXPECT_EQ (read.names, juce::StringArray ({"Sarnik_Diagnostic.txt"}));
    const auto text = juce::String::fromUTF8 (read.bytes ("Sarnik_Diagnostic.txt").c_str());
    EXPECT_TRUE (text.endsWith ("\nLog: missing\n")) << text;

    // A plain file where the data folder should be is described in the report and does not stop
    // it.
    const auto fileData = temp.file ("plain");
    ASSERT_TRUE (fileData.replaceWithText ("x"));
    const auto other = readZip (writeOrFail (fileData, temp.file ("dl")), temp.file ("out2"));
    EXPECT_TRUE (juce::String::fromUTF8 (other.bytes ("Sarnik_Diagnostic.txt").c_str())
                     .contains ("Data folder: " + fileData.getFullPathName() + " (not a folder)\n"));
    // This path was never created; the report is written all the same and marks it as missing.
    const auto missing = readZip (writeOrFail (temp.file ("nowhere"), temp.file ("dl")), temp.file ("out3"));
    EXPECT_TRUE (juce::String::fromUTF8 (missing.bytes ("Sarnik_Diagnostic.txt").c_str()).contains (" (missing)\n"));

    // A target that cannot be made: the error names the path and nothing is left.
    juce::String error;
    // A folder cannot be made below a plain file, so creating the target fails whatever rights the
    // test runs with. The call then returns an empty File and fills in the error.
    const auto blocked = temp.file ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("a file"));
    EXPECT_EQ (sarnik::writeDiagnosticReport (data, blocked.getChildFile ("sub"), {}, {}, error), juce::File());
    EXPECT_TRUE (error.startsWith ("could not write " + blocked.getChildFile ("sub").getFullPathName())) << error;
}

// Plants a token and a marker word in the places a real run leaves them, then searches each entry
// of the zip. The token may appear nowhere. The marker may appear in the log, which is copied as
// it is, but not in the report text.
TEST (DiagnosticBundle, TokenSettingsAndLibraryStayOutAndTheMarkerIsOnlyInTheLog)
{
    TempFolder temp;
    const auto data = temp.file ("data");
    // The token is "7c" 32 times, 64 characters, and the marker is an invented word, so neither
    // can turn up in a report by chance.
    const juce::String token = juce::String::repeatedString ("7c", 32), marker = "Quokkasong";
    {
        // A run that talked to the loopback server with the token, with settings and a
        // project path holding the marker in the library.
        auto dispatcher = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
        // The previous dispatcher is kept because the setting is global to the process and must be
        // put back for the tests that follow.
        const auto previous = sarnik::platform::setMessageDispatcher (dispatcher);
        sarnik::test::LoopbackHttpServer server;
        sarnik::LibraryStore store (data);
        ASSERT_EQ (store.open(), "");
        sarnik::AppConfig settings (store);
        settings.write ("usage_ingest_token", token);
        settings.write ("download_folder_address", server.address ("/downloads/sarnik/"));
        settings.write ("last_folder", "/music/" + marker);
        // Waits for the key written last to read back before going on.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return settings.read ("last_folder").contains (marker); }));
        int status = -1;
        sarnik::UsageSender sender (sarnik::usageRequestFor ("{\"about\": \"" + marker + "\"}",
                                                             server.address ("/sarnik/usage"), token),
                                    sarnik::makeServiceTransport(), [&] (int s) { status = s; });
        // The sender reports through the dispatcher, so the queue has to be drained on this thread
        // for the status to change from -1.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return status == 200; }));
        store.close();
        // Runs what is still queued while the locals its callbacks may refer to exist, and before
        // the previous dispatcher returns.
        dispatcher->drain();
        sarnik::platform::setMessageDispatcher (previous);
    }
    ASSERT_TRUE (writeBytes (data.getChildFile ("logs/sarnik.log"), ("Import | read /music/" + marker + "/a.als\n").toStdString()));
    // This file and the next lie directly in the data folder, so a report that gathered the
    // folder's contents would carry them along.
    ASSERT_TRUE (data.getChildFile ("usage.json").replaceWithText ("{\"token\": \"" + token + "\"}"));
    ASSERT_TRUE (data.getChildFile ("dna_summary.json").replaceWithText ("{\"" + marker + "\": 1}"));

    const auto read = readZip (writeOrFail (data, temp.file ("dl")), temp.file ("out"));
    EXPECT_EQ (read.names, juce::StringArray ({"Sarnik_Diagnostic.txt", "sarnik.log"}));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    for (const auto& name : read.names)
    {
        const auto text = juce::String::fromUTF8 (read.bytes (name).c_str());
        EXPECT_FALSE (text.contains (token)) << name;
        EXPECT_FALSE (text.contains ("download_folder_address") || text.contains ("127.0.0.1")) << name;
        // An equality, not a plain absence check: the marker must be found in the log, which
        // proves the search works, and must be absent from the report text.
        EXPECT_EQ (text.contains (marker), name == "sarnik.log") << name;
        if (name == "Sarnik_Diagnostic.txt")
        {
            juce::StringArray lines;
            lines.addLines (text);
            // A line may contain the home path if it is the data folder line; any other line
            // holding it fails.
            for (const auto& line : lines)
                EXPECT_TRUE (!line.contains (home) || line.startsWith ("Data folder: ")) << line;
        }
    }
}

// Checks both edges of the size rule and both sides of the age rule. One fixed "now" serves for
// the file times and for the call, so a slow run cannot shift a case across the limit.
TEST (DiagnosticBundle, IsRecentSmallFile)
{
    TempFolder temp;
    const auto now = juce::Time::getCurrentTime();
    const auto days = [] (double n) { return juce::RelativeTime::days (n); };
    struct Case
    {
        size_t bytes;
        juce::Time modified;
        juce::int64 limit;
        bool counts;
    };
    // The size limit is inclusive: with a limit of 100, files of 1 and 100 bytes count, while 0
    // and 101 do not. The age limit lies at seven days, tried at 6.9 and 7.1.
    const Case cases[] = {{0, now, 100, false}, {1, now, 100, true}, {100, now, 100, true}, {101, now, 100, false},
                          {10, now - days (6.9), 100, true}, {10, now - days (7.1), 100, false}};
    int i = 0;
    for (const auto& c : cases)
    {
        const auto file = temp.file ("f" + juce::String (i++));
        ASSERT_TRUE (writeBytes (file, std::string (c.bytes, 'x')));
        // Set after the write, because writing the file would reset its time to the present.
        ASSERT_TRUE (file.setLastModificationTime (c.modified));
        EXPECT_EQ (sarnik::isRecentSmallFile (file, c.limit, now), c.counts) << i;
    }
    EXPECT_FALSE (sarnik::isRecentSmallFile (temp.file ("none"), 100, now));
    // A folder does not count, even when it is recent and the size limit is 1 GiB.
    EXPECT_FALSE (sarnik::isRecentSmallFile (temp.folder, 1 << 30, now));
}

/** A fake event tool: a shell script with the given body. */
juce::StringArray fakeTool (const juce::File& folder, const juce::String& name, const juce::String& body)
{
    // The extra arguments reach the script as parameters, which the bodies used here ignore.
    const auto script = folder.getChildFile (name);
    writeBytes (script, ("#!/bin/sh\n" + body + "\n").toStdString());
    script.setExecutePermission (true);
    return {script.getFullPathName(), "qe", "Application"};
}

// Builds crash dumps, report folders and an event tool out of plain files and scripts, so the
// collecting can be tested without Windows. Each fixture that must stay out differs from an
// accepted one in some respect, which shows the rule it tests.
TEST (DiagnosticBundle, CrashSourcesOverFixtureFoldersAndFakeTools)
{
    TempFolder temp;
    const auto now = juce::Time::getCurrentTime();
    const auto days = [] (double n) { return juce::RelativeTime::days (n); };
    const auto dumps = temp.file ("CrashDumps");
    // One dump is expected in the zip: yesterday's, with 4 MiB. The others are empty, 6 MiB large,
    // eight days old, named without the Sarnik prefix, or not a .dmp file.
    const std::tuple<const char*, size_t, juce::Time> dumpFiles[] = {
        {"Sarnik_empty.dmp", 0, now}, {"Sarnik_big.dmp", 6 * 1024 * 1024, now},
        {"Sarnik_yesterday.dmp", 4 * 1024 * 1024, now - days (1)}, {"Sarnik_old.dmp", 100, now - days (8)},
        {"Other.dmp", 100, now}, {"Sarnik_note.txt", 100, now}};
    for (const auto& [name, bytes, time] : dumpFiles)
    {
        ASSERT_TRUE (writeBytes (dumps.getChildFile (name), std::string (bytes, 'd')));
        ASSERT_TRUE (dumps.getChildFile (name).setLastModificationTime (time));
    }
    const auto archive = temp.file ("WER/ReportArchive"), queue = temp.file ("WER/ReportQueue");
    // This report is the one expected in the zip. Its neighbours name another program or have
    // another extension, and the one in AppCrash_2 spells the program in lower case.
    ASSERT_TRUE (writeBytes (archive.getChildFile ("AppCrash_1/Report.wer"), "AppName=Sarnik.exe\n"));
    ASSERT_TRUE (writeBytes (archive.getChildFile ("AppCrash_1/Other.wer"), "AppName=notepad.exe\n"));
    ASSERT_TRUE (writeBytes (archive.getChildFile ("AppCrash_1/Report.txt"), "Sarnik\n"));
    ASSERT_TRUE (writeBytes (archive.getChildFile ("AppCrash_2/Report.wer"), "AppName=sarnik.exe\n"));
    ASSERT_TRUE (writeBytes (queue.getChildFile ("Old_3/Report.wer"), "AppName=Sarnik.exe\n"));
    // Set after the report is written, since adding a file renews its folder's time. The report
    // inside is still new; the folder's own age of eight days is what sets it apart.
    ASSERT_TRUE (queue.getChildFile ("Old_3").setLastModificationTime (now - days (8)));

    // The middle event names Sarnik. The wrapper, the other programs' events and the spaces around
    // the match must all be gone from the exported text.
    const juce::String events = "<Events><Event><System>1000</System><Data>notepad.exe</Data></Event>\n"
                                "  <Event><Data>Sarnik.exe</Data></Event>  \n"
                                "<Event><Data>explorer.exe</Data></Event></Events>";
    const auto eventsFile = temp.file ("events.xml");
    ASSERT_TRUE (eventsFile.replaceWithText (events));
    sarnik::CrashSources sources;
    sources.dumpFolder = dumps;
    // The last folder does not exist and must be passed over without an error.
    sources.reportFolders = {archive, queue, temp.file ("WER/missing")};
    // Printing a file keeps the XML's angle brackets and newlines out of the shell script.
    sources.eventTool = fakeTool (temp.folder, "events.sh", "cat '" + eventsFile.getFullPathName() + "'");

    const auto zip = writeOrFail (temp.file ("data"), temp.file ("dl"), sources);
    const auto read = readZip (zip, temp.file ("out"));
    // The order is part of the check: text, dumps, reports, then events. The data folder was never
    // created, so there is no log. A report's entry name joins its folder and file name, as in
    // WER_AppCrash_1_Report.wer.
    EXPECT_EQ (read.names, juce::StringArray ({"Sarnik_Diagnostic.txt", "CrashDump_Sarnik_yesterday.dmp",
                                               "WER_AppCrash_1_Report.wer", "Windows_EventLog_Sarnik.txt"}));
    EXPECT_EQ (read.bytes ("CrashDump_Sarnik_yesterday.dmp"), std::string (4 * 1024 * 1024, 'd'));
    EXPECT_EQ (read.bytes ("Windows_EventLog_Sarnik.txt"), "<Event><Data>Sarnik.exe</Data></Event>\n\n");

    // The tool's other outcomes, each a one-line reason; a hanging tool is ended in time.
    struct Case
    {
        const char* name;
        juce::String body;
        juce::String text;
    };
    // The hanging script prints a matching event before it sleeps, so the expected text also shows
    // that partial output is dropped once the time runs out.
    const Case cases[] = {
        {"silent.sh", "exit 0", "wevtutil returned no output."},
        {"others.sh", "echo '<Event>notepad.exe</Event><Event>x</Event>'",
         "No Sarnik entry among the newest 200 application-error events of the last 7 days."},
        {"hangs.sh", "echo '<Event>Sarnik</Event>'; sleep 60", "wevtutil did not end within 1 s and was ended."},
    };
    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (sarnik::exportApplicationErrorEvents (fakeTool (temp.folder, c.name, c.body), 1000), c.text) << c.name;
        // The limit of 4000 ms leaves room above the tool's own 1000 ms but is far below the
        // script's 60 s sleep, so waiting for the script to end would fail.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 4000.0) << c.name;
    }
    // A program that does not exist and an empty command line give the same answer.
    EXPECT_EQ (sarnik::exportApplicationErrorEvents ({temp.file ("no-such-tool").getFullPathName()}),
               "wevtutil could not be started.");
    EXPECT_EQ (sarnik::exportApplicationErrorEvents ({}), "wevtutil could not be started.");

    // This platform has no crash sources of its own, so ordinary reports here contain none of
    // these entries.
    const auto linux = sarnik::platformCrashSources();
    EXPECT_EQ (linux.dumpFolder, juce::File());
    EXPECT_TRUE (linux.reportFolders.isEmpty());
    EXPECT_TRUE (linux.eventTool.isEmpty());
}

// Each case writes its own user-dirs.dirs and compares the folder chosen. Home and the config
// folder are passed in, so the user's real settings play no part until the last check.
TEST (DownloadsFolder, XdgDownloadDirWhenItIsAFolderElseDownloadsInHome)
{
    TempFolder temp;
    const auto home = temp.file ("home"), config = temp.file ("home/.config");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "chargements" would be read as part of \xa9.
    const juce::String local = juce::CharPointer_UTF8 ("T\xc3\xa9l\xc3\xa9" "chargements");
    ASSERT_TRUE (home.getChildFile (local).createDirectory());
    ASSERT_TRUE (temp.file ("elsewhere/dl").createDirectory());
    // Never created here, so the fallback is returned whether or not it exists.
    const auto fallback = home.getChildFile ("Downloads");
    // A value is taken when it is quoted, absolute or below $HOME, and names an existing folder.
    // Comments, other keys, home itself, missing quotes and relative paths lead to the fallback.
    // In the last case the first line names a missing folder and the usable line after it still
    // wins.
    const std::pair<juce::String, juce::File> cases[] = {
        {"", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOME/" + local + "\"", home.getChildFile (local)},
        {"# XDG_DOWNLOAD_DIR=\"$HOME/x\"\nXDG_MUSIC_DIR=\"$HOME/" + local + "\"", fallback},
        {"XDG_DOWNLOAD_DIR=\"" + temp.file ("elsewhere/dl").getFullPathName() + "\"", temp.file ("elsewhere/dl")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/gone\"", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"", fallback},
        {"XDG_DOWNLOAD_DIR=$HOME/" + local, fallback},
        {"XDG_DOWNLOAD_DIR=\"relative/dl\"", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOME/" + local, fallback},
        {"  XDG_DOWNLOAD_DIR = \"$HOME/gone\\\"s\"\nXDG_DOWNLOAD_DIR=\"$HOME/" + local + "\"", home.getChildFile (local)},
    };
    for (const auto& [text, expected] : cases)
    {
        // Removes the previous case's file, so the case with empty text runs with no file at all.
        config.getChildFile ("user-dirs.dirs").deleteFile();
        if (text.isNotEmpty())
        {
            ASSERT_TRUE (writeBytes (config.getChildFile ("user-dirs.dirs"), text.toStdString()));
        }
        EXPECT_EQ (sarnik::downloadsFolderIn (home, config).getFullPathName(), expected.getFullPathName()) << text;
    }
    // Uses the real environment, where the folder differs by user, so the check asks for no more
    // than an absolute path.
    EXPECT_TRUE (sarnik::downloadsFolder().isAbsolutePath (sarnik::downloadsFolder().getFullPathName()));
}
} // namespace

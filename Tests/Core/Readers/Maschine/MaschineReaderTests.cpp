// The Maschine reader on projects the test writer builds: the container's
// tests, the archive's primitives, and whole projects of the short and the
// long archive layout read back with what was written.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineContainer.h"
#include "Core/Readers/Maschine/MaschineLevels.h"
#include "Core/Readers/Maschine/MaschineProjectReader.h"
#include "MaschineTestProjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sarnik::maschine
{
namespace
{
namespace writer = test::maschine;

MaschineReadResult parse (const std::string& file)
{
    return parseMaschineProject (reinterpret_cast<const std::uint8_t*> (file.data()), file.size());
}

std::string containerError (const std::string& file)
{
    return openMaschineContainer (reinterpret_cast<const std::uint8_t*> (file.data()), file.size()).errorText;
}

void putLittle (std::string& file, std::size_t offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        file[offset + (std::size_t)i] = (char)((value >> (8 * i)) & 0xff);
}

TEST (MaschineContainer, LocatesTheArchiveAndTheVersionText)
{
    const std::string archive = "any archive bytes";
    const auto file = writer::maschineContainer (archive, "2.18.2");
    const auto container = openMaschineContainer (reinterpret_cast<const std::uint8_t*> (file.data()), file.size());
    ASSERT_EQ (container.errorText, "");
    EXPECT_EQ (container.versionText, "2.18.2");
    EXPECT_EQ (file.substr ((std::size_t)container.archiveOffset, (std::size_t)container.archiveSize), archive);
}

TEST (MaschineContainer, DamageGivesTheContainersTwoTexts)
{
    const auto good = writer::maschineContainer ("archive", "2.18.2");
    const std::string notMaschine = "not a Maschine project";
    const std::string corrupt = "corrupt Maschine container";
    struct Case
    {
        const char* what;
        std::string file;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back ({ "15 bytes", good.substr (0, 15), notMaschine });
    auto sizeOff = good;
    putLittle (sizeOff, 0, good.size() - 1);
    cases.push_back ({ "size field one short", sizeOff, notMaschine });
    auto sixteen = good.substr (0, 16);
    putLittle (sixteen, 0, 16);
    cases.push_back ({ "16 valid bytes", sixteen, corrupt });
    auto signature = good;
    signature[202] = 'X';
    cases.push_back ({ "other signature", signature, notMaschine });
    auto brokenFirst = signature;
    brokenFirst[48] = 'X';
    cases.push_back ({ "other signature behind a broken block", brokenFirst, corrupt });
    cases.push_back ({ "one byte appended", good + '\0', notMaschine });
    auto longer = good + '\0';
    putLittle (longer, 0, longer.size());
    putLittle (longer, 210, longer.size() - 210);
    cases.push_back ({ "appended with both sizes raised", longer, corrupt });
    auto archiveSize = good;
    archiveSize[good.size() - 16 - 7 - 4] ^= 1;
    cases.push_back ({ "archive size disagrees", archiveSize, corrupt });
    auto tooLong = good;
    tooLong[278 + 5] = 100;
    cases.push_back ({ "version text of 100 units", tooLong, corrupt });
    for (const auto& c : cases)
        EXPECT_EQ (containerError (c.file), c.error) << c.what;

    // A version text of 99 units, and one that is not plain ASCII.
    EXPECT_EQ (containerError (writer::maschineContainer ("a", std::string (99, 'v'))), "");
    auto wide = good;
    wide[278 + 9 + 1] = 1;
    const auto container = openMaschineContainer (reinterpret_cast<const std::uint8_t*> (wide.data()), wide.size());
    EXPECT_EQ (container.errorText, "");
    EXPECT_EQ (container.versionText, "");
}

TEST (MaschineContainer, EveryCutAndLongerLengthIsRefused)
{
    const auto good = writer::maschineContainer ("archive", "2.18.2");
    for (std::size_t cut = 0; cut < good.size(); ++cut)
    {
        auto file = good.substr (0, cut);
        if (file.size() >= 8)
            putLittle (file, 0, file.size());
        EXPECT_NE (containerError (file), "") << cut;
    }
    // Every block's length field one larger.
    for (std::size_t i = 0; i + 4 <= good.size(); ++i)
    {
        if (good.compare (i, 4, "DSIN") != 0)
            continue;
        auto file = good;
        const auto lengthAt = i + 8 + (file[i + 8] == 1 && file[i + 9] == 0 ? 4 : 0);
        file[lengthAt] = (char)(file[lengthAt] + 1);
        EXPECT_EQ (containerError (file), "corrupt Maschine container") << i;
    }
}

TEST (MaschineArchive, NumbersTextsAndPaths)
{
    struct NumberCase
    {
        std::string bytes;
        bool ok;
        std::int64_t value;
    };
    const NumberCase numbers[] {
        { std::string ("\x00", 1), true, 0 },
        { "\x01\x01", true, 1 },
        { "\x01\xff", true, 255 },
        { std::string ("\x02\x00\x01", 3), true, 256 },
        { "\xff\x01", true, -1 },
        { std::string ("\xff\x00", 2), true, 0 },
        { std::string ("\x80\x00", 2), false, 0 },
        { std::string ("\x09", 1) + std::string (9, '\x01'), false, 0 },
        { std::string ("\x08", 1) + std::string (7, '\x00') + "\x80", false, 0 },
        { std::string ("\x08", 1) + std::string (7, '\xff') + "\x7f", true, 0x7fffffffffffffffLL },
        { "\x02\x01", false, 0 },
    };
    for (const auto& c : numbers)
    {
        const ArchiveView view { reinterpret_cast<const std::uint8_t*> (c.bytes.data()), c.bytes.size() };
        const auto number = tryNumberAt (view, 0);
        EXPECT_EQ (number.ok, c.ok) << testing::PrintToString (c.bytes);
        if (c.ok)
        {
            EXPECT_EQ (number.value, c.value);
        }
    }
    EXPECT_EQ (encodeArchiveNumber (0), std::string ("\x00", 1));
    EXPECT_EQ (encodeArchiveNumber (255), "\x01\xff");
    EXPECT_EQ (encodeArchiveNumber (256), std::string ("\x02\x00\x01", 3));
    EXPECT_EQ (encodeArchiveNumber (-1), "\xff\x01");

    const std::string texts = writer::text ("tab\there") + writer::text ("Grüße") + writer::text ("");
    const ArchiveView view { reinterpret_cast<const std::uint8_t*> (texts.data()), texts.size() };
    EXPECT_FALSE (tryTextAt (view, 0, 80).ok);
    const auto umlauts = tryTextAt (view, 10, 80);
    ASSERT_TRUE (umlauts.ok);
    EXPECT_EQ (umlauts.text, "Grüße");
    ArchiveCursor cursor (view, umlauts.end);
    EXPECT_EQ (cursor.readText(), "");
    EXPECT_EQ (cursor.position(), texts.size());
    EXPECT_THROW (cursor.readNumber(), Unreadable);

    EXPECT_TRUE (looksLikeSamplePath ("C:\\Samples\\Kick.WAV"));
    EXPECT_TRUE (looksLikeSamplePath ("a/b.aiff"));
    EXPECT_FALSE (looksLikeSamplePath ("Kick.wav"));
    EXPECT_FALSE (looksLikeSamplePath ("folder/wav"));
    EXPECT_FALSE (looksLikeSamplePath ("a/b.txt"));

    const std::string twice = "NI::X::Y" + writer::number (5) + writer::text ("NI::X::Y");
    const ArchiveView twiceView { reinterpret_cast<const std::uint8_t*> (twice.data()), twice.size() };
    try
    {
        findNamedClassHeader (twiceView, "NI::X::Y");
        ADD_FAILURE() << "no exception";
    }
    catch (const Unreadable& failure)
    {
        EXPECT_STREQ (failure.what(), "Y introduced more than once");
    }
}

TEST (MaschineArchive, ByteSearchFindsEveryPlaceAPlainSearchFinds)
{
    // Archive-like bytes: size bytes and small values at almost every place, a
    // class name and its encoded numbers now and then, and a match at the very end.
    std::string bytes;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const auto pick = (seed >> 16) % 11;
        if (pick == 0)
            bytes += writer::text ("NI::MASCHINE::DATA::NoteEvent");
        else if (pick == 1)
            bytes += std::string ("\x01\x05\x01\x05\x00", 5);
        else
            bytes += writer::number ((std::int64_t)((seed >> 8) % 300) - 40);
    }
    bytes += std::string ("\x01\x05\x00", 3);
    const ArchiveView view { reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() };
    const auto plain = [&bytes] (std::string_view pattern, std::uint64_t from, std::uint64_t to)
    {
        std::vector<std::uint64_t> found;
        to = std::min<std::uint64_t> (to, bytes.size());
        for (auto i = from; i + pattern.size() <= to; ++i)
            if (std::string_view (bytes).substr (i, pattern.size()) == pattern)
                found.push_back (i);
        return found;
    };
    const std::string patterns[] {
        std::string ("\x01\x05", 2),          // no byte but size bytes: overlapping places
        std::string ("\x01\x05\x00", 3),      // ends with a zero
        std::string ("\x00", 1),
        "NI::MASCHINE::DATA::NoteEvent",
        std::string ("\x01\x1dNI::MASCHINE", 14),
        std::string ("\x01\xff", 2),
        "not there",
    };
    const std::pair<std::uint64_t, std::uint64_t> ranges[] {
        { 0, bytes.size() }, { 3, bytes.size() - 1 }, { 17, 17 + 40 }, { 0, 1 }, { bytes.size() - 3, bytes.size() }
    };
    for (const auto& pattern : patterns)
        for (const auto& [from, to] : ranges)
            EXPECT_EQ (findAllBytes (view, pattern, from, to), plain (pattern, from, to))
                << testing::PrintToString (pattern) << " from " << from << " to " << to;

    for (const std::int64_t value : { 0LL, 1LL, -1LL, 255LL, 256LL, -65536LL, 0x7fffffffffffffffLL })
        EXPECT_EQ (encodedArchiveNumberSize (value), encodeArchiveNumber (value).size()) << value;
}

TEST (MaschineArchive, HeadLayoutsAndTheirFailures)
{
    for (const std::uint32_t version : { 10u, 12u, 17u, 18u, 19u, 20u })
    {
        writer::Project project;
        project.version = version;
        project.numerator = 7;
        project.exponent = 3;
        const auto head = writer::archiveHead (project);
        const auto read = readMaschineArchive ({ reinterpret_cast<const std::uint8_t*> (head.data()), head.size() });
        EXPECT_EQ (read.version, version);
        EXPECT_EQ (read.tempo, 120.0);
        EXPECT_EQ (read.numerator, 7);
        EXPECT_EQ (read.denominator, 8);
    }
    struct Case
    {
        std::uint32_t version;
        float tempo;
        std::int64_t numerator;
        std::int64_t exponent;
        const char* error;
        std::int32_t denominator;
    };
    const Case cases[] {
        { 16, 120.0f, 4, 2, "version", 0 },  { 12, 0.0f, 4, 2, "Tempo", 0 },   { 12, 1000.0f, 4, 2, "Tempo", 0 },
        { 20, NAN, 4, 2, "Tempo", 0 },        { 12, 120.0f, 0, 2, nullptr, 0 }, { 12, 120.0f, 128, 2, nullptr, 0 },
        { 20, 120.0f, 4, 6, nullptr, 0 },     { 20, 120.0f, 4, 2, nullptr, 4 },
    };
    for (const auto& c : cases)
    {
        writer::Project project;
        project.version = c.version;
        project.tempo = c.tempo;
        project.numerator = c.numerator;
        project.exponent = c.exponent;
        const auto head = writer::archiveHead (project);
        const ArchiveView view { reinterpret_cast<const std::uint8_t*> (head.data()), head.size() };
        if (c.error != nullptr)
        {
            try
            {
                readMaschineArchive (view);
                ADD_FAILURE() << c.error;
            }
            catch (const Unreadable& failure)
            {
                EXPECT_STREQ (failure.what(), c.error);
            }
        }
        else
            EXPECT_EQ (readMaschineArchive (view).denominator, c.denominator) << c.numerator << "/" << c.exponent;
    }
    // Tempo written twice with different values.
    writer::Project project;
    auto head = writer::archiveHead (project);
    const auto tempoAt = head.find (writer::float32 (120.0f));
    head.replace (tempoAt + 4, 4, writer::float32 (121.0f));
    EXPECT_THROW (readMaschineArchive ({ reinterpret_cast<const std::uint8_t*> (head.data()), head.size() }), Unreadable);
}

TEST (MaschineLevels, FaderPositionsBecomeGains)
{
    const std::pair<double, std::optional<double>> cases[] {
        { 0.75, 1.0 },     { 1.0, 3.162278 },       { 1.00005, 3.162278 }, { 0.5, 0.26452 },
        { 0.9, 1.995262 }, { 18.0 / 99, 0.025846 }, { 0.00005, 0.0 },      { 0.1, std::nullopt },
        { 1.0002, std::nullopt },
    };
    for (const auto& [position, gain] : cases)
    {
        const auto result = maschineLevelToGain (position);
        ASSERT_EQ (result.has_value(), gain.has_value()) << position;
        if (gain)
        {
            EXPECT_NEAR (*result, *gain, 1e-9) << position;
        }
    }
}

class MaschineProjects : public testing::TestWithParam<std::uint32_t>
{
};

TEST_P (MaschineProjects, TheBandReadsBackAsWritten)
{
    const auto version = GetParam();
    writer::Layout layout;
    const auto file = writer::maschineFile (writer::bandProject (version), &layout);
    const auto read = parse (file);
    ASSERT_TRUE (read.project.has_value()) << read.error;
    const auto& project = *read.project;
    EXPECT_EQ (project.versionText, "2.18.2");
    EXPECT_EQ (project.archiveVersion, version);
    EXPECT_EQ (project.tempo, 96.0);
    EXPECT_EQ (project.numerator, 3);
    EXPECT_EQ (project.denominator, 4);
    EXPECT_EQ (project.unreadableNotes, 0);

    ASSERT_EQ (project.patterns.size(), 3u);
    EXPECT_EQ (project.patterns[0].name, "Verse Beat");
    EXPECT_EQ (project.patterns[1].length, 1536);
    EXPECT_EQ (project.patterns[2].objectNumber, writer::patternNumber (1, 0));
    const auto& verse = project.patterns[0];
    ASSERT_TRUE (verse.slots[0].hasNoteList);
    EXPECT_FALSE (verse.slots[3].hasNoteList);
    const auto& kickNotes = project.noteLists.at (verse.slots[0].noteList);
    ASSERT_EQ (kickNotes.size(), 3u);
    EXPECT_EQ (kickNotes[1].start, 960);
    EXPECT_EQ (kickNotes[1].key, 36);
    EXPECT_EQ (kickNotes[2].velocity, 90);
    EXPECT_EQ (project.noteLists.at (project.patterns[2].slots[0].noteList).size(), 3u);
    const auto& audio = project.audioEventLists.at (verse.slots[2].noteList);
    ASSERT_EQ (audio.size(), 1u);
    EXPECT_EQ (audio[0].start, 960);
    const auto& module = project.audioModuleFiles.at (audio[0].reference);
    EXPECT_EQ (module.owner, writer::soundNumber (0, 2));
    EXPECT_EQ (module.samplePath, "/Users/me/Loops/Beat.wav");
    EXPECT_EQ (module.length, std::optional<double> (8.0));

    ASSERT_EQ (project.sounds.size(), 4u);
    const auto& kick = project.sounds.at (writer::soundNumber (0, 0));
    EXPECT_EQ (kick.name, std::optional<std::string> ("Kick"));
    EXPECT_EQ (kick.samplePaths, std::vector<std::string> { "/Users/me/Samples/Kick.wav" });
    const auto& snare = project.sounds.at (writer::soundNumber (0, 1));
    EXPECT_EQ (snare.samplePaths,
               (std::vector<std::string> { "//Samples/Snare.wav", "C:/Users/me/Library/Loops/Snare Roll.wav" }));
    if (version == 20)
    {
        EXPECT_EQ (kick.volume, std::optional<double> (1.0));
        EXPECT_EQ (kick.pan, std::optional<double> (-1.0));
    }
    else
    {
        EXPECT_FALSE (kick.volume.has_value());
        EXPECT_FALSE (kick.pan.has_value());
    }

    ASSERT_EQ (project.plugins.size(), 2u);
    const auto& crusher = project.plugins[0];
    EXPECT_EQ (crusher.device.format, "vst3");
    EXPECT_EQ (crusher.device.role, std::optional<std::string> ("audioFX"));
    EXPECT_EQ (crusher.device.pluginId, "vst3:0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (crusher.device.vendor, "Acme");
    EXPECT_EQ (crusher.device.name, "Crusher");
    EXPECT_EQ (crusher.device.enabled, std::optional<bool> (true));
    EXPECT_EQ (crusher.hostObject, std::optional<std::int64_t> (writer::soundNumber (0, 0) + 100));
    const auto& grand = project.plugins[1];
    EXPECT_EQ (grand.device.format, "vst2");
    EXPECT_EQ (grand.device.pluginId, "vst2:1234");
    EXPECT_EQ (grand.device.role, std::optional<std::string> ("instrument"));
    EXPECT_EQ (grand.device.enabled, std::optional<bool> (false));
    ASSERT_EQ (layout.states.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& plugin = project.plugins[i];
        EXPECT_EQ (plugin.stateOffset, layout.stateOffsets[i]);
        EXPECT_EQ (file.substr ((std::size_t)(project.archiveOffset + plugin.stateOffset), (std::size_t)plugin.stateSize),
                   layout.states[i]);
    }

    ASSERT_EQ (project.groups.size(), 2u);
    EXPECT_EQ (project.groups[0].name, std::optional<std::string> ("Drums"));
    EXPECT_EQ (project.groups[0].sounds.size(), 3u);
    EXPECT_EQ (project.groups[1].name, std::optional<std::string> ("Keys"));
    EXPECT_EQ (project.groups[0].volume.has_value(), version == 20);

    ASSERT_TRUE (project.scenesRead);
    ASSERT_EQ (project.scenes.size(), 2u);
    EXPECT_EQ (project.scenes[0].name, "Intro");
    EXPECT_EQ (project.scenes[0].patterns,
               (std::vector<std::int64_t> { writer::patternNumber (0, 0), writer::patternNumber (1, 0) }));
    EXPECT_EQ (project.scenes[1].name, "");
    ASSERT_TRUE (project.songRead);
    ASSERT_EQ (project.sections.size(), 3u);
    EXPECT_FALSE (project.sections[1].hasScene);
    EXPECT_EQ (project.sections[2].length, 3840);
    EXPECT_EQ (songClipCount (project, project.sections), 6);
}

TEST_P (MaschineProjects, SamplePathsOfEveryLengthAndEndingAreFound)
{
    // Lengths below 0x20, printable lengths and two-byte lengths place the size
    // byte differently before the text; endings in any case, and dots before them.
    const std::vector<std::string> paths {
        "/a/K.wav",
        "/Users/me/Samples/Drums/Kick Hard.AIFF",
        "/Users/me/" + std::string (300, 'x') + "/Long.flac",
        "/Users/me/take.wav.old/v2.0/Snare.Ogg",
        "C:\\Samples\\Hat.mp3",
    };
    auto band = writer::bandProject (GetParam());
    band.groups[0].sounds[0].samples = paths;
    const auto read = parse (writer::maschineFile (band));
    ASSERT_TRUE (read.project.has_value()) << read.error;
    EXPECT_EQ (read.project->sounds.at (writer::soundNumber (0, 0)).samplePaths, paths);
    EXPECT_EQ (read.project->sounds.at (writer::soundNumber (0, 1)).samplePaths,
               (std::vector<std::string> { "//Samples/Snare.wav", "C:/Users/me/Library/Loops/Snare Roll.wav" }));
}

INSTANTIATE_TEST_SUITE_P (ArchiveVersions, MaschineProjects, testing::Values (12u, 20u));

} // namespace
} // namespace sarnik::maschine

namespace sarnik::maschine
{
namespace
{
TEST (MaschineProjectDamage, ScenesAndSongFailAlone)
{
    const auto band = writer::bandProject (12);
    writer::Layout layout;
    const auto archive = writer::maschineArchive (band, &layout);
    struct Case
    {
        const char* what;
        std::string archive;
        bool scenes;
        bool song;
    };
    std::vector<Case> cases;
    // The second scene no longer stands behind the scene class.
    auto sceneClass = archive;
    const auto second = sceneClass.find (writer::numbers ({ writer::sceneClass, 0x7040 }), layout.scenesStart);
    ASSERT_NE (second, std::string::npos);
    sceneClass[second + 1] = 0x7f;
    cases.push_back ({ "scene class", sceneClass, false, false });
    auto clips = archive + writer::number (29) + "NI::MASCHINE::DATA::ClipEvent";
    cases.push_back ({ "clip events", clips, true, false });
    auto longSong = band;
    longSong.sections = { { 1, 100000000 } };
    cases.push_back ({ "song too long", writer::maschineArchive (longSong), true, false });
    auto exact = band;
    exact.sections = { { 1, 1536 * 5000 } };
    cases.push_back ({ "10,000 repetitions", writer::maschineArchive (exact), true, true });
    auto noSong = band;
    noSong.sections.clear();
    cases.push_back ({ "no sections", writer::maschineArchive (noSong), true, true });
    for (const auto& c : cases)
    {
        const auto read = parse (writer::maschineContainer (c.archive));
        ASSERT_TRUE (read.project.has_value()) << c.what << ": " << read.error;
        EXPECT_EQ (read.project->scenesRead, c.scenes) << c.what;
        EXPECT_EQ (read.project->songRead, c.song) << c.what;
        EXPECT_EQ (read.project->patterns.size(), 3u) << c.what;
    }
}

TEST (MaschineProjectDamage, FatalFaultsGiveTheReadersTexts)
{
    const auto band = writer::bandProject (20);
    const auto archive = writer::maschineArchive (band);
    auto version = archive;
    version[25] = 9;
    EXPECT_EQ (parse (writer::maschineContainer (version)).error, "unknown Maschine version");
    EXPECT_EQ (parse (writer::maschineContainer (writer::archiveHead (band))).error,
               "Maschine project without notes and audio");
    auto signature = archive;
    signature[3] = 'X';
    EXPECT_EQ (parse (writer::maschineContainer (signature)).error, "Maschine archive not readable: Archivkennung fehlt");
    // A later note list whose class no longer matches is found nowhere.
    auto list = archive;
    const auto second = list.find (writer::numbers ({ writer::listClass, 0x0A00 + 0x10 + 4 * 3 }));
    ASSERT_NE (second, std::string::npos);
    list[second + 1] = 0x7e;
    EXPECT_EQ (parse (writer::maschineContainer (list)).error,
               "Maschine archive not readable: note list 2588 found at 0 places");
}

TEST (MaschineProjectDamage, EveryCutOfTheArchiveEndsInATextOrAProject)
{
    for (const std::uint32_t version : { 12u, 20u })
    {
        writer::Layout layout;
        const auto archive = writer::maschineArchive (writer::bandProject (version), &layout);
        for (std::size_t cut = 0; cut < archive.size(); ++cut)
        {
            const auto read = parse (writer::maschineContainer (archive.substr (0, cut)));
            if (read.project)
            {
                // A cut before the scenes leaves none, and one before the song's end no song.
                EXPECT_FALSE (read.project->scenesRead && cut < layout.scenesStart) << cut;
                EXPECT_FALSE (read.project->songRead && cut < layout.songStart) << cut;
                continue;
            }
            const bool known = read.error.rfind ("Maschine archive not readable: ", 0) == 0 ||
                               read.error == "Maschine project without notes and audio" ||
                               read.error == "unknown Maschine version";
            EXPECT_TRUE (known) << cut << ": " << read.error;
        }
    }
}
} // namespace
} // namespace sarnik::maschine

namespace sarnik::maschine
{
namespace
{
TEST (MaschineProjectTexts, NamesThatAreNotUtf8AreReadAsWindows1252)
{
    auto band = writer::bandProject (20);
    band.groups[0].patterns[0].name = "Caf\xe9 Beat";
    band.groups[1].patterns[0].name = "Gr\xc3\xbc\xc3\x9f" "e";
    band.scenes[0].name = "\x80 Intro";
    band.groups[0].sounds[0].plugins[0].name = "Crush\xa9";
    const auto read = parse (writer::maschineFile (band));
    ASSERT_TRUE (read.project.has_value()) << read.error;
    EXPECT_EQ (read.project->patterns[0].name, "Caf\xc3\xa9 Beat");
    EXPECT_EQ (read.project->patterns[2].name, "Gr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ (read.project->scenes[0].name, "\xe2\x82\xac Intro");
    EXPECT_EQ (read.project->plugins[0].device.name, "Crush\xc2\xa9");
}
} // namespace
} // namespace sarnik::maschine

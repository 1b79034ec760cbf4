/*
 * Checks how audio headers are read from memory, from files and from ZIP archives, and how Project
 * turns them into sample facts. The helpers in the first unnamed namespace assemble WAV files
 * field by field, and describe joins a header into one string for comparison. The archive tests
 * share hostileArchive, whose many records name one member, and watch an UnpackBudget to see what
 * each read costs. Throughout, an empty text means success and any other text is the reason for
 * the refusal.
 */
#include "Core/Media/AudioHeaderReader.h"

#include "Core/Model/Project.h"
#include "Support/Fifos.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Appends the low byte first, as RIFF requires. Bits above the lower 16 are dropped, which put32
// relies on for neither half, as it splits the value itself.
void put16 (std::string& out, std::uint32_t v)
{
    out.push_back ((char) (v & 0xFF));
    out.push_back ((char) ((v >> 8) & 0xFF));
}

void put32 (std::string& out, std::uint32_t v)
{
    put16 (out, v & 0xFFFF);
    put16 (out, v >> 16);
}

// The id must have at least four characters, as exactly four are copied. The size field holds the
// length without the pad byte: "abc" gives a size of 3 but takes 8 + 3 + 1 = 12 bytes.
std::string chunk (const char* id, const std::string& body)
{
    std::string out (id, 4);
    put32 (out, (std::uint32_t) body.size());
    out += body;
    if (body.size() % 2 == 1)
        out.push_back ('\0');
    return out;
}

// Unless given, blockAlign and byteRate follow from the other fields: 2 channels of 24 bits give 2
// * 24 / 8 = 6. A test overrides one of them to make just that field wrong, or to keep it
// plausible when the derived value would be 0 or rounded down, as for 12 bits.
std::string fmtBody (std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                     std::optional<std::uint32_t> blockAlign = {}, std::optional<std::uint32_t> byteRate = {})
{
    const auto align = blockAlign.value_or (channels * bits / 8);
    std::string body;
    put16 (body, tag);
    put16 (body, channels);
    put32 (body, rate);
    put32 (body, byteRate.value_or (rate * align));
    put16 (body, align);
    put16 (body, bits);
    return body;
}

// Extends the 16 common bytes to 40. The rate is fixed at 48000, and validBits is independent of
// bits so that the two can be made to disagree.
std::string extensibleBody (std::uint32_t channels, std::uint32_t bits, std::uint32_t validBits, std::uint8_t guidFirst)
{
    auto body = fmtBody (0xFFFE, channels, 48000, bits);
    // The extension size counts what follows it: 2 bytes of valid bits, 4 of channel mask and 16
    // of GUID.
    put16 (body, 22);
    put16 (body, validBits);
    put32 (body, 3);
    // Only the first byte varies: 0x01 is PCM and 0x03 is IEEE float. The other 15 are the fixed
    // part the two share.
    const std::uint8_t guid[16] = { guidFirst, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
    body.append ((const char*) guid, 16);
    return body;
}

/** RIFF/WAVE with the chunks given; the RIFF size is not read. */
std::string wave (const std::string& chunks)
{
    std::string out = "RIFF";
    put32 (out, (std::uint32_t) (4 + chunks.size()));
    return out + "WAVE" + chunks;
}

std::string probe (const std::string& file, AudioHeader& header)
{
    return probeAudioHeaderInMemory (file.data(), file.size(), header);
}

// Gives for instance "wav|pcm|250|2|44100|16": container, coding, frames, channels, rate and bits.
// Changing the order or the separator breaks the expected strings in several tests.
std::string describe (const AudioHeader& h)
{
    return h.container + "|" + h.coding + "|" + std::to_string (h.frames) + "|" + std::to_string (h.channels) + "|"
           + std::to_string (h.sampleRate) + "|" + std::to_string (h.bitsPerSample);
}
} // namespace

TEST (AudioHeaderReader, pcmFloatAndExtensibleWavesGiveTheirHeader)
{
    struct Case
    {
        const char* label;
        std::string file;
        const char* header;
    };
    // The frame counts follow from the data: 1000 / 4 = 250 for 16-bit stereo and 40 / 4 = 10 for
    // 32-bit mono. The cut file declares 0x000F4240 = 1,000,000 bytes but holds 400, which gives
    // 100 frames. Its size field is built with an explicit length because its last byte is zero.
    const Case cases[] = {
        { "16-bit stereo", wave (chunk ("fmt ", fmtBody (1, 2, 44100, 16)) + chunk ("data", std::string (1000, '\0'))),
          "wav|pcm|250|2|44100|16" },
        { "float with a chunk before the format",
          wave (chunk ("LIST", "abc") + chunk ("fmt ", fmtBody (3, 1, 96000, 32)) + chunk ("data", std::string (40, '\0'))),
          "wav|ieee-float|10|1|96000|32" },
        { "data cut by the end of the file",
          wave (chunk ("fmt ", fmtBody (1, 2, 44100, 16)) + "data" + std::string ("\x40\x42\x0f\x00", 4)
                + std::string (400, '\0')),
          "wav|pcm|100|2|44100|16" },
        { "extensible pcm with 24 valid bits", wave (chunk ("fmt ", extensibleBody (2, 32, 24, 0x01)) + chunk ("data", std::string (80, '\0'))),
          "wav|pcm|10|2|48000|32" },
        { "extensible float", wave (chunk ("fmt ", extensibleBody (1, 64, 64, 0x03)) + chunk ("data", std::string (80, '\0'))),
          "wav|ieee-float|10|1|48000|64" },
    };
    for (const auto& c : cases)
    {
        AudioHeader header;
        EXPECT_EQ (probe (c.file, header), "") << c.label;
        EXPECT_EQ (describe (header), c.header) << c.label;
    }
}

TEST (AudioHeaderReader, everyOtherFileOrCodingIsRefusedWithItsDiagnostic)
{
    const auto data = chunk ("data", std::string (8, '\0'));
    struct Case
    {
        const char* label;
        std::string file;
        // A std::string is needed here: the FORM case expects the four zero bytes of the type
        // inside the text, and a C string would end at the first of them.
        std::string text;
    };
    // Each file has one fault that decides the text. The "no channels" case, for example, passes a
    // blockAlign of 1, since the derived one would be 0 and have a diagnostic of its own.
    const Case cases[] = {
        { "three bytes", "RIF", "Audio: zu kurz (3 Bytes)" },
        { "big-endian RIFX", "RIFX" + std::string (40, '\0'), "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)" },
        { "FORM of no AIFF type", "FORM" + std::string (40, '\0'), std::string ("AIFF: FORM-Typ ") + std::string (4, '\0') + " wird nicht unterstuetzt" },
        { "eleven bytes of RIFF", "RIFF" + std::string (7, '\0'), "WAV: mindestens 12 Bytes erwartet, nur 11 vorhanden" },
        { "no WAVE", "RIFF" + std::string (4, '\0') + "AVI " + data, "WAV: WAVE-Kennung fehlt" },
        { "no format", wave (data), "WAV: fmt-Chunk fehlt" },
        { "two formats", wave (chunk ("fmt ", fmtBody (1, 1, 8000, 8)) + chunk ("fmt ", fmtBody (1, 1, 8000, 8)) + data),
          "WAV: fmt-Chunk kommt 2-mal vor" },
        { "no data", wave (chunk ("fmt ", fmtBody (1, 1, 8000, 8))), "WAV: data-Chunk fehlt" },
        { "short format", wave (chunk ("fmt ", std::string (14, '\0')) + data),
          "WAV: fmt-Chunk ist 14 Bytes lang, mindestens 16 erwartet" },
        { "no channels", wave (chunk ("fmt ", fmtBody (1, 0, 8000, 8, 1)) + data), "WAV: fmt-Chunk nennt 0 Kanaele" },
        { "rate 0", wave (chunk ("fmt ", fmtBody (1, 1, 0, 8)) + data), "WAV: fmt-Chunk nennt eine Abtastrate von 0" },
        { "MS-ADPCM without its extension", wave (chunk ("fmt ", fmtBody (2, 1, 8000, 4, 256)) + data),
          "WAV MS-ADPCM: fmt-Block ohne Erweiterung" },
        { "12-bit pcm", wave (chunk ("fmt ", fmtBody (1, 1, 8000, 12, 2)) + data),
          "WAV: PCM mit 12 Bits pro Sample wird nicht unterstuetzt" },
        { "24-bit float", wave (chunk ("fmt ", fmtBody (3, 1, 8000, 24)) + data),
          "WAV: IEEE float mit 24 Bits pro Sample wird nicht unterstuetzt" },
        { "wrong block align", wave (chunk ("fmt ", fmtBody (1, 2, 44100, 24, 8)) + data),
          "WAV: blockAlign 8, erwartet 6 fuer 2 Kanaele und 24 Bits" },
        { "wrong byte rate", wave (chunk ("fmt ", fmtBody (1, 1, 8000, 8, 1, 7999)) + data),
          "WAV: byteRate 7999, erwartet 8000" },
        { "extensible too short", wave (chunk ("fmt ", fmtBody (0xFFFE, 1, 8000, 8)) + data),
          "WAV: extensible fmt-Chunk ist 16 Bytes lang, mindestens 40 erwartet" },
        { "extensible valid bits", wave (chunk ("fmt ", extensibleBody (1, 16, 24, 0x01)) + data),
          "WAV: extensible validBitsPerSample 24 passt nicht zu 16" },
        { "extensible other GUID", wave (chunk ("fmt ", extensibleBody (1, 16, 16, 0x02)) + data),
          "WAV: extensible SubFormat-GUID ist weder PCM noch IEEE float" },
    };
    for (const auto& c : cases)
    {
        AudioHeader header;
        header.container = "untouched";
        EXPECT_EQ (probe (c.file, header), c.text) << c.label;
        // The header of a refused file must stay as the caller left it.
        EXPECT_EQ (header.container, "untouched") << c.label;
    }

    AudioHeader header;
    std::uint64_t need = 99;
    // The pointer is judged before the lengths ask for more bytes, and need is reset from 99 to 0.
    EXPECT_EQ (probeAudioHeader (nullptr, 0, 10, header, need), "Audio: Eingabe ist null");
    EXPECT_EQ (need, 0u);
    const std::string bytes (10, 'x');
    EXPECT_EQ (probeAudioHeader (bytes.data(), 10, 8, header, need), "Audio: mehr gelesene Bytes (10) als Dateilaenge (8)");
    const auto file = wave (chunk ("fmt ", fmtBody (1, 1, 8000, 8)) + data);
    // The claimed length of 100 is more than the string holds. That does no harm, because the
    // reader is told that only 4 and then 12 bytes are present, and it asks instead of reading on.
    EXPECT_EQ (probeAudioHeader (file.data(), 4, 100, header, need),
               "WAV: der gelesene Anfang reicht nicht, noetig sind 12 Bytes");
    EXPECT_EQ (need, 12u);
    EXPECT_EQ (probeAudioHeader (file.data(), 12, 100, header, need),
               "WAV: der gelesene Anfang reicht nicht, noetig sind 20 Bytes");
    EXPECT_EQ (need, 20u);
}

TEST (AudioHeaderReader, filesAreReadAsFarAsTheHeaderNeedsAndArchiveEntriesWhole)
{
    sarnik::test::TempFolder temp;
    // A large chunk in front of the format makes the reader ask beyond the first 64 KiB.
    const auto late = wave (chunk ("JUNK", std::string (100000, '\0')) + chunk ("fmt ", fmtBody (1, 1, 22050, 16))
                            + chunk ("data", std::string (400, '\0')));
    ASSERT_TRUE (temp.file ("late.wav").replaceWithData (late.data(), late.size()));
    AudioHeader header;
    EXPECT_EQ (readAudioHeaderFromFile (temp.file ("late.wav"), header), "");
    EXPECT_EQ (describe (header), "wav|pcm|200|1|22050|16");

    // The expected path uses forward slashes, so the text is the same on Windows.
    const auto unreadable = [&temp] (const char* name)
    { return "Datei nicht lesbar: " + temp.file (name).getFullPathName().replaceCharacter ('\\', '/').toStdString(); };
    // An empty file can be opened and read, so it gets the diagnostic for a short file and not the
    // one for an unreadable file.
    ASSERT_TRUE (temp.file ("empty.wav").create());
    EXPECT_EQ (readAudioHeaderFromFile (temp.file ("empty.wav"), header), "Audio: zu kurz (0 Bytes)");
    EXPECT_EQ (readAudioHeaderFromFile (temp.file ("missing.wav"), header), unreadable ("missing.wav"));
    ASSERT_TRUE (temp.file ("text.wav").replaceWithText ("not audio at all"));
    EXPECT_EQ (readAudioHeaderFromFile (temp.file ("text.wav"), header), "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)");
    // A FIFO or a folder under a sample's name is never opened like a file.
    ASSERT_TRUE (sarnik::test::makeFifo (temp.file ("pipe.wav")));
    ASSERT_TRUE (temp.file ("folder.wav").createDirectory());
    std::string pipeAnswer;
    // Opening a FIFO for reading normally waits for a writer. The time limit turns such a wait
    // into a failed test.
    EXPECT_TRUE (sarnik::test::returnsWithin (5000, { temp.file ("pipe.wav") },
                                              [&] { pipeAnswer = readAudioHeaderFromFile (temp.file ("pipe.wav"), header); }));
    EXPECT_EQ (pipeAnswer, unreadable ("pipe.wav"));
    EXPECT_EQ (readAudioHeaderFromFile (temp.file ("folder.wav"), header), unreadable ("folder.wav"));

    const auto archive = sarnik::test::ZipWriter()
                             .add ("audio/a.wav", sarnik::test::pcmWave (10, 2, 48000))
                             .add ("audio/empty.wav", std::string())
                             .bytes();
    EXPECT_EQ (readAudioHeaderFromArchive (archive.data(), archive.size(), "audio/a.wav", header), "");
    EXPECT_EQ (describe (header), "wav|pcm|10|2|48000|16");
    // An entry without bytes gives the same text as an empty file on disk, while a name that is
    // not in the archive gets a text of its own.
    EXPECT_EQ (readAudioHeaderFromArchive (archive.data(), archive.size(), "audio/empty.wav", header),
               "Audio: zu kurz (0 Bytes)");
    EXPECT_EQ (readAudioHeaderFromArchive (archive.data(), archive.size(), "audio/none.wav", header),
               "Eintrag nicht im Archiv: audio/none.wav");
}

namespace
{
// A header at the front needs the first 64 KiB of the file; an empty chunk
// behind the sound data makes the reader walk to the very last byte.
const std::string frontWave = sarnik::test::pcmWave (250000, 2, 44100);
// The explicit length of 8 keeps the four zero bytes of the size field. This constant must stay
// below frontWave, because constants of one source file are initialised in the order of their
// definition.
const std::string behindWave = frontWave + std::string ("LIST\0\0\0\0", 8);

/** front.wav, stored.wav (the same, stored), behind.wav with 300 more records
    naming its member, and two records naming it with a wrong CRC-32. */
std::string hostileArchive()
{
    // The order of the calls matters. The 300 copies are added right after behind.wav and before
    // the wrong CRC-32 comes in, and bad-too.wav follows bad.wav because it is expected to fail in
    // the same way.
    sarnik::test::ZipWriter zip;
    zip.add ("audio/front.wav", frontWave).add ("audio/stored.wav", frontWave, true);
    zip.add ("audio/behind.wav", behindWave);
    for (int i = 0; i < 300; ++i)
        zip.alias ("audio/copy" + std::to_string (i) + ".wav");
    zip.alias ("audio/bad.wav", 1).alias ("audio/bad-too.wav");
    return zip.bytes();
}
} // namespace

TEST (AudioHeaderReader, anArchiveMemberIsUnpackedOnceAndOnlyAsFarAsItsHeaderNeeds)
{
    const auto bytes = hostileArchive();
    const ZipReader zip (bytes.data(), bytes.size());
    ASSERT_EQ (zip.listing().error, "");
    UnpackBudget budget;
    // The reader charges this budget, so budget.used() shows after each read how many bytes were
    // unpacked so far.
    ArchiveAudioHeaders headers (zip, budget);
    const std::uint64_t firstRead = 65536;

    struct Case
    {
        std::string entry;
        std::string text;
        // A running total over the whole list and not the cost of one entry, so the cases depend
        // on their order.
        std::uint64_t unpackedAfter;
    };
    // front.wav and stored.wav cost 65536 bytes each, whether stored or compressed. behind.wav
    // costs its full size once: the bytes of its first read are not counted again when the reader
    // goes on.
    std::vector<Case> cases = {
        { "audio/front.wav", "", firstRead },
        { "audio/stored.wav", "", 2 * firstRead },
        { "audio/behind.wav", "", 2 * firstRead + behindWave.size() },
    };
    // The copies name a member whose header is known already, so the total stays where it was.
    // Unpacking anew would add about a million bytes for each of the 300.
    for (int i = 0; i < 300; ++i)
        cases.push_back ({ "audio/copy" + std::to_string (i) + ".wav", "", 2 * firstRead + behindWave.size() });
    // The different CRC-32 prevents the reuse of the earlier result, so the member is unpacked
    // once more and the check fails. bad-too.wav then adds nothing, although the text names its
    // own entry.
    cases.push_back ({ "audio/bad.wav", "Eintrag audio/bad.wav nicht entpackt (CRC-32 check failed)",
                       2 * firstRead + 2 * behindWave.size() });
    cases.push_back ({ "audio/bad-too.wav", "Eintrag audio/bad-too.wav nicht entpackt (CRC-32 check failed)",
                       2 * firstRead + 2 * behindWave.size() });
    // Asking for front.wav again costs nothing, and neither does a name the archive does not have.
    cases.push_back ({ "audio/front.wav", "", 2 * firstRead + 2 * behindWave.size() });
    cases.push_back (
        { "audio/none.wav", "Eintrag nicht im Archiv: audio/none.wav", 2 * firstRead + 2 * behindWave.size() });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        AudioHeader header;
        EXPECT_EQ (headers.read (c.entry, header), c.text);
        if (c.text.empty())
        {
            EXPECT_EQ (describe (header), "wav|pcm|250000|2|44100|16");
        }
        EXPECT_EQ (budget.used(), c.unpackedAfter);
    }
}

TEST (AudioHeaderReader, whatAnImportUnpacksStopsAtItsBudget)
{
    const auto bytes = hostileArchive();
    const ZipReader zip (bytes.data(), bytes.size());
    // The limit leaves 1000 bytes after behind.wav has been unpacked, too few for the first 65536
    // bytes of another member.
    UnpackBudget budget (behindWave.size() + 1000);
    ArchiveAudioHeaders headers (zip, budget);

    AudioHeader header;
    EXPECT_EQ (headers.read ("audio/behind.wav", header), "");
    const auto limitText = " nicht entpackt: der Import entpackt mehr als die Grenze von "
                           + std::to_string (behindWave.size() + 1000) + " Bytes";
    // bad.wav is stopped by the limit, so its text speaks of the budget and not of the CRC-32.
    for (const auto* entry : { "audio/front.wav", "audio/stored.wav", "audio/bad.wav" })
        EXPECT_EQ (headers.read (entry, header), "Eintrag " + std::string (entry) + limitText);
    // A copy is still answered with the budget nearly used up, because its member was unpacked for
    // behind.wav.
    EXPECT_EQ (headers.read ("audio/copy7.wav", header), "");
    EXPECT_LE (budget.used(), budget.limitBytes());

    // Whole extraction counts against the same budget.
    const auto extracted = zip.extract ("audio/front.wav", &budget);
    EXPECT_FALSE (extracted.bytes.has_value());
    EXPECT_EQ (extracted.error, "Eintrag audio/front.wav" + limitText);
}

TEST (AudioHeaderReader, sampleHeadersBecomeKnownFactsOrReasons)
{
    Project project;
    for (const auto* path : { "ok.wav", "bad.wav", "fast.wav", "limit.wav" })
    {
        project.sampleAnalyses.push_back ({});
        project.sampleAnalyses.back().path = path;
    }

    std::vector<std::string> asked;
    // Stands in for the real reader: an empty return means the header was filled in, any other
    // text is the reason. The return type is spelled out because the branches return a literal and
    // an empty initialiser.
    const auto reader = [&asked] (const std::string& path, AudioHeader& header) -> std::string
    {
        asked.push_back (path);
        if (path == "bad.wav")
            return "Datei fehlt";
        header.frames = 66150;
        header.channels = 2;
        // 2147483647 is the largest rate a signed 32-bit value can hold; the other file lies one
        // above it.
        header.sampleRate = path == "fast.wav" ? 2147483648LL : path == "limit.wav" ? 2147483647LL : 44100;
        return {};
    };
    project.readSampleHeaders (reader);
    // The second call shows what happens on repetition: the four paths are asked again, which
    // makes 8, while project.calcs still has one entry below.
    project.readSampleHeaders (reader);

    EXPECT_EQ (asked.size(), 8u);
    const auto& ok = project.sampleAnalyses[0];
    EXPECT_TRUE (ok.headerDuration.known);
    // 66150 frames / 44100 per second = 1.5 seconds.
    EXPECT_DOUBLE_EQ (ok.headerDuration.value, 1.5);
    EXPECT_EQ (ok.headerChannels.value, 2);
    EXPECT_EQ (ok.headerSampleRate.value, 44100);
    EXPECT_EQ (ok.headerSampleRate.origin, 0);
    EXPECT_EQ (ok.headerSampleRate.reason, "");

    const auto& bad = project.sampleAnalyses[1];
    EXPECT_FALSE (bad.headerDuration.known);
    // The text of the reader becomes the reason of the fact, and the value stays 0.
    EXPECT_EQ (bad.headerChannels.reason, "Datei fehlt");
    EXPECT_EQ (bad.headerSampleRate.value, 0);

    EXPECT_EQ (project.sampleAnalyses[2].headerSampleRate.reason, "Abtastrate zu gross: 2147483648");
    // The duration is unknown as well, since it is derived from the rate that was refused.
    EXPECT_FALSE (project.sampleAnalyses[2].headerDuration.known);
    EXPECT_EQ (project.sampleAnalyses[3].headerSampleRate.value, 2147483647);

    ASSERT_EQ (project.calcs.size(), 1u);
    EXPECT_EQ (project.calcs[0].name, "audio-header");
    EXPECT_EQ (project.calcs[0].version, 4);
}

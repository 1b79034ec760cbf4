/*
 * Builds small audio files as byte strings and checks the header or the German diagnostic that
 * AudioHeaderProbe gives for them. Three helpers drive the reader: probe makes one call with
 * chosen read and file lengths, probeByRetries repeats it with a longer beginning until nothing
 * more is needed, and probeStream goes through a stream. Each returns a Probe, whose empty text
 * means success and whose nonzero need is the number of leading bytes to supply next. The
 * container starts as "untouched", so a refusal that writes into the header is noticed.
 */
#include "Core/Media/AudioHeaderProbe.h"

#include "Core/Media/WavHeader.h"

#include "Core/Media/AudioBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Look at text and need together: a request for more bytes also carries a text, so a non-empty
// text is a final refusal only while need is 0.
struct Probe
{
    std::string text;
    AudioHeader header;
    std::uint64_t need = 0;
};

// Left out, both lengths are the size of the string, as for a file read whole. A smaller bytesRead
// plays a partial read. It must stay within the string, because the reader gets a bare pointer and
// has no other bound.
Probe probe (const std::string& file, std::optional<std::uint64_t> bytesRead = {},
             std::optional<std::uint64_t> fileLength = {})
{
    Probe p;
    p.header.container = "untouched";
    p.text = AudioHeaderProbe::probeAudioHeader (file.data(), bytesRead.value_or (file.size()),
                                                 fileLength.value_or (file.size()), p.header, p.need);
    return p;
}

/** Reads the file the way the library update does: 64 KiB, then what the reader asks for. */
Probe probeByRetries (const std::string& file)
{
    std::uint64_t bytesRead = std::min<std::uint64_t> (file.size(), 65536);
    // Ten rounds are the limit, so a reader that keeps asking ends in a failed test and not in an
    // endless loop.
    for (int round = 0; round < 10; ++round)
    {
        auto p = probe (file, bytesRead);
        if (p.need == 0)
            return p;
        // The request is capped at the file size, since the next call passes this number as the
        // count of bytes behind the pointer.
        bytesRead = std::min<std::uint64_t> (file.size(), p.need);
    }
    // Giving up also returns an empty text, the sign of success. expectHeader still fails then,
    // because this container is empty and not "wav".
    return {};
}

Probe probeStream (const std::string& file)
{
    // With false the stream refers to the bytes of the string and does not copy them, so the
    // string has to outlive the stream; here it does.
    juce::MemoryInputStream stream (file.data(), file.size(), false);
    Probe p;
    p.header.container = "untouched";
    // The stream call has no need argument, so need keeps its initial 0. The last argument is the
    // text expected back when the stream itself fails.
    p.text = AudioHeaderProbe::readFromStream (stream, p.header, "unreadable");
    return p;
}

// The data body is dataBytes zeros. When declared is given, it goes into the size field in place
// of the true length, which lets a test claim more data than the file holds.
std::string pcmWav (std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::uint32_t dataBytes,
                    std::optional<std::uint32_t> declared = {})
{
    return riffFile (riffChunk ("fmt ", fmtBody (1, channels, rate, bits)) +
                     riffChunk ("data", std::string (dataBytes, '\0'), declared));
}

// The body has 16 common bytes, then the extension size, the samples per block, the number of
// coefficient pairs and the pairs. Seven pairs of 4 bytes give an extension size of 4 * 7 + 4 = 32
// and a body of 16 + 2 + 32 = 50 bytes. Tests cut this body at chosen places, so its layout
// matters to them.
std::string adpcmFmt (std::uint32_t channels, std::uint32_t blockAlign, std::uint32_t samplesPerBlock,
                      std::uint32_t bits = 4, std::uint32_t coefficients = 7)
{
    auto body = fmtBody (2, channels, 22050, bits, blockAlign, 11025) + le16 (4 * coefficients + 4) +
                le16 (samplesPerBlock) + le16 (coefficients);
    for (std::uint32_t i = 0; i < coefficients; ++i)
        body += le16 (256) + le16 (0);
    return body;
}

// Without a fact value the chunk is left out entirely, which is a different case from a fact of 0.
// The 1000 data bytes are three whole blocks of 256 and a last one of 232.
std::string adpcmWav (std::optional<std::uint32_t> fact, std::uint32_t channels = 1)
{
    std::string chunks = riffChunk ("fmt ", adpcmFmt (channels, 256, 500));
    if (fact.has_value())
        chunks += riffChunk ("fact", le32 (*fact));
    return riffFile (chunks + riffChunk ("data", std::string (1000, '\0')));
}

// These are EXPECT checks, so one wrong field does not hide the others. The text comes first
// because it names the reason when the header was refused.
void expectHeader (const Probe& p, const char* container, const char* coding, std::int64_t frames,
                   std::int32_t channels, std::int64_t rate, std::int32_t bits)
{
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.container, container);
    EXPECT_EQ (p.header.coding, coding);
    EXPECT_EQ (p.header.frames, frames);
    EXPECT_EQ (p.header.channels, channels);
    EXPECT_EQ (p.header.sampleRate, rate);
    EXPECT_EQ (p.header.bitsPerSample, bits);
}
} // namespace

TEST (AudioHeaderProbe, EntryChecks)
{
    AudioHeader header;
    header.container = "untouched";
    // Starting at 99 shows that the call resets need to 0 even when it refuses a null pointer.
    std::uint64_t need = 99;
    EXPECT_EQ (AudioHeaderProbe::probeAudioHeader (nullptr, 10, 10, header, need), "Audio: Eingabe ist null");
    EXPECT_EQ (need, 0u);
    EXPECT_EQ (header.container, "untouched");

    const std::string ten (10, 'x');
    EXPECT_EQ (probe (ten, 10, 8).text, "Audio: mehr gelesene Bytes (10) als Dateilaenge (8)");
    // Three bytes are the whole file here, so reading more cannot help and the answer is final.
    EXPECT_EQ (probe ("RIF").text, "Audio: zu kurz (3 Bytes)");
    EXPECT_EQ (probe ("", 0, 0).text, "Audio: zu kurz (0 Bytes)");
    // Two bytes of a file of 100 are a different matter: the container cannot be told yet, so the
    // reader asks for 4 bytes.
    auto p = probe (ten, 2, 100);
    EXPECT_EQ (p.text, "Audio: der gelesene Anfang reicht nicht, noetig sind 4 Bytes");
    EXPECT_EQ (p.need, 4u);

    EXPECT_EQ (probe ("RIFX" + std::string (40, '\0')).text, "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)");
    // "ID3" and a frame sync go to the length probe even when nothing follows.
    EXPECT_EQ (probe ("ID3" + std::string (40, '\0')).text, "MP3: kein unterstuetzter Layer-III-Rahmen");
    // The length is passed to std::string so that exactly the two bytes of the sync are taken.
    EXPECT_EQ (probe (std::string ("\xFF\xE0", 2) + std::string (40, '\0')).text,
               "MP3: kein unterstuetzter Layer-III-Rahmen");
}

TEST (AudioHeaderProbe, RetriesUntilTheHeadersAreRead)
{
    const auto file = pcmWav (2, 44100, 16, 1000000);
    // Four bytes identify RIFF, so the diagnostic now begins with "WAV" and asks for the 12 bytes
    // up to the end of "WAVE". With those present, the next request is 12 + 8 = 20, the end of the
    // first chunk header.
    auto p = probe (file, 4, file.size());
    EXPECT_EQ (p.text, "WAV: der gelesene Anfang reicht nicht, noetig sind 12 Bytes");
    EXPECT_EQ (p.need, 12u);
    p = probe (file, 12, file.size());
    EXPECT_EQ (p.need, 20u);
    EXPECT_EQ (p.header.container, "untouched");

    // A stereo frame of 16 bits takes 4 bytes, so 1,000,000 data bytes are 250,000 frames.
    expectHeader (probeByRetries (file), "wav", "pcm", 250000, 2, 44100, 16);

    // A data chunk that claims 2,000,000 bytes of which 1,000,000 are present.
    expectHeader (probe (pcmWav (2, 44100, 16, 1000000, 2000000u)), "wav", "pcm", 250000, 2, 44100, 16);
}

TEST (AudioHeaderProbe, WavFormats)
{
    expectHeader (probe (pcmWav (1, 8000, 8, 100)), "wav", "pcm", 100, 1, 8000, 8);
    // Frames are data bytes divided by the bytes of one frame: 600 / (2 * 3) = 100 here, and 80 /
    // 8 = 10 for the 64-bit mono file below.
    expectHeader (probe (pcmWav (2, 96000, 24, 600)), "wav", "pcm", 100, 2, 96000, 24);
    expectHeader (probe (pcmWav (1, 48000, 64, 80)), "wav", "pcm", 10, 1, 48000, 64);
    expectHeader (
        probe (riffFile (riffChunk ("fmt ", fmtBody (3, 2, 48000, 32)) + riffChunk ("data", std::string (80, 0)))),
        "wav", "ieee-float", 10, 2, 48000, 32);
    // Extensible with the PCM SubFormat, a 32-bit container and 24 valid bits.
    expectHeader (probe (riffFile (riffChunk ("fmt ", extensibleBody (2, 48000, 32, 24, 0x01)) +
                                   riffChunk ("data", std::string (80, 0)))),
                  "wav", "pcm", 10, 2, 48000, 32);
    // The reported bits are the container width. The extensible file above with 24 valid bits
    // therefore gives 32 and 80 / (2 * 4) = 10 frames.
    expectHeader (probe (riffFile (riffChunk ("fmt ", extensibleBody (1, 44100, 64, 64, 0x03)) +
                                   riffChunk ("data", std::string (80, 0)))),
                  "wav", "ieee-float", 10, 1, 44100, 64);
}

TEST (AudioHeaderProbe, WavRefusals)
{
    const auto data = riffChunk ("data", std::string (16, 0));
    // Puts the format body in front of a sound data chunk, so that the format is the one thing
    // wrong with the file.
    const auto fmt = [&] (const std::string& body) { return riffFile (riffChunk ("fmt ", body) + data); };
    // The byte rate case with rate 0xFFFFFFFF and blockAlign 16 expects 4294967295 * 16 =
    // 68719476720, which does not fit 32 bits, so the product has to be formed in 64. The last
    // cases show that tags 2 and 7 have length and channel diagnostics of their own, worded
    // "fmt-Block".
    const struct
    {
        std::string file;
        const char* text;
    } cases[] = {
        {"RIFF" + le32 (2), "WAV: mindestens 12 Bytes erwartet, nur 8 vorhanden"},
        {riffFile (data, "AVI "), "WAV: WAVE-Kennung fehlt"},
        {riffFile (data), "WAV: fmt-Chunk fehlt"},
        {riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16))), "WAV: data-Chunk fehlt"},
        {riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + data),
         "WAV: fmt-Chunk kommt 2-mal vor"},
        {riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + data + data), "WAV: data-Chunk kommt 2-mal vor"},
        {fmt (fmtBody (1, 1, 8000, 16).substr (0, 14)), "WAV: fmt-Chunk ist 14 Bytes lang, mindestens 16 erwartet"},
        {fmt (fmtBody (1, 0, 8000, 16, 2)), "WAV: fmt-Chunk nennt 0 Kanaele"},
        {fmt (fmtBody (1, 1, 0, 16)), "WAV: fmt-Chunk nennt eine Abtastrate von 0"},
        {fmt (fmtBody (1, 1, 8000, 16, 0)), "WAV: fmt-Chunk nennt blockAlign 0"},
        {fmt (fmtBody (1, 1, 8000, 12, 2)), "WAV: PCM mit 12 Bits pro Sample wird nicht unterstuetzt"},
        {fmt (fmtBody (1, 1, 8000, 40)), "WAV: PCM mit 40 Bits pro Sample wird nicht unterstuetzt"},
        {fmt (fmtBody (3, 1, 8000, 24)), "WAV: IEEE float mit 24 Bits pro Sample wird nicht unterstuetzt"},
        {fmt (fmtBody (1, 2, 8000, 24, 8)), "WAV: blockAlign 8, erwartet 6 fuer 2 Kanaele und 24 Bits"},
        {fmt (fmtBody (1, 1, 8000, 16, 2, 1234)), "WAV: byteRate 1234, erwartet 16000"},
        {fmt (fmtBody (1, 2, 0xFFFFFFFFu, 64, 16, 0)), "WAV: byteRate 0, erwartet 68719476720"},
        {fmt (fmtBody (0x11, 1, 8000, 4, 256)), "WAV: Format 17 wird nicht unterstuetzt (nur PCM 1 und IEEE float 3)"},
        {fmt (extensibleBody (2, 48000, 32, 24, 0x01).substr (0, 38)),
         "WAV: extensible fmt-Chunk ist 38 Bytes lang, mindestens 40 erwartet"},
        {fmt (extensibleBody (2, 48000, 32, 24, 0x01, 20)),
         "WAV: extensible fmt-Erweiterung hat ungueltige Groesse 20"},
        {fmt (extensibleBody (2, 48000, 32, 24, 0x01, 30)),
         "WAV: extensible fmt-Erweiterung hat ungueltige Groesse 30"},
        {fmt (extensibleBody (2, 48000, 32, 33, 0x01)), "WAV: extensible validBitsPerSample 33 passt nicht zu 32"},
        {fmt (extensibleBody (2, 48000, 32, 0, 0x01)), "WAV: extensible validBitsPerSample 0 passt nicht zu 32"},
        {fmt (extensibleBody (2, 48000, 32, 32, 0x02)), "WAV: extensible SubFormat-GUID ist weder PCM noch IEEE float"},
        {fmt (fmtBody (0x55, 2, 44100, 0, 1, 16000)), "WAV: MP3 in der WAV-Huelle, Laenge nicht belegt"},
        {fmt (fmtBody (7, 2, 8000, 16, 2)), "WAV \xC2\xB5-law: erwartet 8 Bits und ein Byte je Kanal"},
        {fmt (fmtBody (7, 0, 8000, 8, 1)), "WAV: fmt-Block nennt 0 Kanaele, Rate oder blockAlign"},
        {fmt (fmtBody (2, 1, 8000, 4, 256).substr (0, 15)), "WAV: fmt-Block zu kurz"},
    };
    for (const auto& c : cases)
    {
        const auto p = probe (c.file);
        EXPECT_EQ (p.text, c.text);
        EXPECT_EQ (p.header.container, "untouched") << c.text;
        // A need of 0 marks the refusal as final: the whole file was given, and a caller that
        // retries must stop here.
        EXPECT_EQ (p.need, 0u) << c.text;
    }
}

TEST (AudioHeaderProbe, ConvertedCodings)
{
    // mu-law: one byte per channel.
    expectHeader (
        probe (riffFile (riffChunk ("fmt ", fmtBody (7, 1, 8000, 8)) + riffChunk ("data", std::string (8000, 0)))),
        "wav", "mu-law", 8000, 1, 8000, 8);

    // MS-ADPCM mono, blockAlign 256 (500 samples per block), 1,000 data bytes: 1,952 samples in the blocks.
    expectHeader (probe (adpcmWav (1501u)), "wav", "ms-adpcm", 1501, 1, 22050, 4);
    // A mono block of 256 bytes holds 2 samples in its 7-byte header and two in each further byte:
    // 2 + 2 * 249 = 500. The last 232 bytes give 2 + 2 * 225 = 452, so the total is 1500 + 452 =
    // 1952. A fact value must end inside the last block, which leaves 1501 to 1952; 1500 and 1953
    // lie just outside.
    expectHeader (probe (adpcmWav (1952u)), "wav", "ms-adpcm", 1952, 1, 22050, 4);
    EXPECT_EQ (probe (adpcmWav (1500u)).text, "WAV MS-ADPCM: fact 1500 passt nicht zu 1952 Werten in den Bloecken");
    EXPECT_EQ (probe (adpcmWav (1953u)).text, "WAV MS-ADPCM: fact 1953 passt nicht zu 1952 Werten in den Bloecken");
    EXPECT_EQ (probe (adpcmWav (std::nullopt)).text, "WAV MS-ADPCM: fact-Block fehlt, Laenge nicht belegt");

    // The parameter hides the fmtBody helper inside this lambda. The fact of 10 lies in the first
    // of the two blocks.
    const auto adpcm = [] (const std::string& fmtBody)
    {
        return riffFile (riffChunk ("fmt ", fmtBody) + riffChunk ("fact", le32 (10)) +
                         riffChunk ("data", std::string (512, 0)));
    };
    // The bits test comes before the channel test.
    EXPECT_EQ (probe (adpcm (adpcmFmt (3, 256, 500, 8))).text, "WAV MS-ADPCM: 8 Bits je Wert, erwartet 4");
    EXPECT_EQ (probe (adpcm (adpcmFmt (3, 256, 500))).text, "WAV MS-ADPCM: 3 Kanaele, hoechstens 2");
    // Byte 20 is the end of the samples per block, so the number of coefficient pairs is missing.
    EXPECT_EQ (probe (adpcm (adpcmFmt (1, 256, 500).substr (0, 20))).text, "WAV MS-ADPCM: fmt-Block ohne Erweiterung");
    // After 22 bytes up to the table, 40 leaves room for 18 bytes, while seven pairs need 28.
    EXPECT_EQ (probe (adpcm (adpcmFmt (1, 256, 500).substr (0, 40))).text,
               "WAV MS-ADPCM: Koeffiziententabelle passt nicht in den fmt-Block");
    EXPECT_EQ (probe (adpcm (adpcmFmt (1, 256, 501))).text,
               "WAV MS-ADPCM: blockAlign und Werte je Block passen nicht zusammen");
    // Two channels need 14 bytes of block header, more than the 10 bytes of this block.
    EXPECT_EQ (probe (adpcm (adpcmFmt (2, 10, 2))).text,
               "WAV MS-ADPCM: blockAlign und Werte je Block passen nicht zusammen");

    std::string twoFacts = riffFile (riffChunk ("fmt ", adpcmFmt (1, 256, 500)) + riffChunk ("fact", le32 (1)) +
                                     riffChunk ("fact", le32 (1)) + riffChunk ("data", std::string (100, 0)));
    EXPECT_EQ (probe (twoFacts).text, "WAV: fact-Chunk kommt 2-mal vor");
}

TEST (AudioHeaderProbe, FindWavFormatTag)
{
    // The LIST body has an odd length, so a pad byte follows it. A walk that forgets the pad looks
    // for "fmt " one byte too early.
    const auto file = riffFile (riffChunk ("LIST", std::string (5, 'x')) + riffChunk ("fmt ", fmtBody (2, 1, 8000, 4)));
    EXPECT_EQ (findWavFormatTag (bytesOf (file), file.size()), std::optional<std::uint16_t> (2));
    // The first 20 bytes end right after the LIST header, in front of the format chunk.
    EXPECT_EQ (findWavFormatTag (bytesOf (file), 20), std::nullopt);
    EXPECT_EQ (findWavFormatTag (nullptr, 100), std::nullopt);
    // A body of one byte cannot hold the tag, which takes two.
    const auto tiny = riffFile (riffChunk ("fmt ", "a"));
    EXPECT_EQ (findWavFormatTag (bytesOf (tiny), tiny.size()), std::nullopt);
    EXPECT_EQ (legacyCodingOf (2), LegacyCoding::msAdpcm);
    EXPECT_EQ (legacyCodingOf (7), LegacyCoding::muLaw);
    EXPECT_EQ (legacyCodingOf (0x55), LegacyCoding::mp3);
    EXPECT_EQ (legacyCodingOf (1), LegacyCoding::none);
}

TEST (AudioHeaderProbe, OggInsideWav)
{
    // The first page opens the stream and the second closes it at position 4410, which becomes the
    // frame count.
    const auto ogg =
        oggPage (0x02, 0, 5, vorbisIdentification (2, 44100)) + oggPage (0x04, 4410, 5, std::string (50, 'a'));
    // The format chunk gives 0 bits and a blockAlign and byteRate of 1, and the file is still
    // accepted. Channels and rate do count: they have to agree with the Ogg stream.
    const auto wav = [&] (std::uint32_t channels, std::uint32_t rate, const std::string& data)
    { return riffFile (riffChunk ("fmt ", fmtBody (0x6771, channels, rate, 0, 1, 1)) + riffChunk ("data", data)); };
    expectHeader (probe (wav (2, 44100, ogg)), "wav", "vorbis", 4410, 2, 44100, 0);
    EXPECT_EQ (probe (wav (1, 44100, ogg)).text,
               "WAV mit Ogg-Kennung: Kanaele oder Rate im fmt-Block widersprechen dem Ogg-Strom");
    // An Ogg page header has 27 bytes. Twenty are too few for one, while the 40 below are enough
    // but do not begin with "OggS".
    EXPECT_EQ (probe (wav (2, 44100, std::string (20, 'x'))).text,
               "WAV mit Ogg-Kennung: data-Block zu kurz fuer eine Ogg-Seite");
    EXPECT_EQ (probe (wav (2, 44100, std::string (40, 'x'))).text,
               "WAV mit Ogg-Kennung: data-Block ist kein Ogg-Strom");
    EXPECT_EQ (probe (wav (2, 44100, ogg.substr (0, ogg.size() - 4))).text,
               "WAV mit Ogg-Kennung: Ogg: Seite unvollstaendig");

    const auto file = wav (2, 44100, ogg);
    // The 60 bytes reach into the first Ogg page. The frame count stands in the last page, so the
    // reader asks for everything up to the end of the data, here the end of the file.
    const auto p = probe (file, 60, file.size());
    EXPECT_EQ (p.text, "WAV mit Ogg-Kennung: der gelesene Anfang reicht nicht, noetig sind " +
                           std::to_string (file.size()) + " Bytes");
}

TEST (AudioHeaderProbe, BadInputNeverReadsOutside)
{
    // Truncated, garbled and lying headers: each gives its container's
    // diagnostic from the bytes given, and the stream form agrees.
    const auto good = pcmWav (2, 44100, 16, 400);
    // The three cuts of the sound file end inside the RIFF header, inside the format body and one
    // byte before the end of the data chunk header. Strings with zero bytes are given their
    // length, as they would otherwise end at the first zero.
    const std::string cases[] = {
        good.substr (0, 11),
        good.substr (0, 30),
        good.substr (0, 43),
        "RIFF" + le32 (0xFFFFFFFFu) + "WAVE" + "fmt " + le32 (0xFFFFFFF0u),
        "FORM" + be32 (0xFFFFFFFFu) + "AIFF" + "COMM" + be32 (0xFFFFFFF0u) + std::string (18, '\xFF'),
        "FORM" + be32 (30) + "AIFC" + iffChunk ("COMM", commBody (0xFFFF, 0xFFFFFFFFu, 64, 44100)) + "SSND" +
            be32 (0xFFFFFFFFu),
        "fLaC" + std::string (38, '\xFF'),
        "OggS" + std::string (23, '\0') + std::string (1, '\xFF'),
        "OggS" + std::string (60, '\xFF'),
        std::string ("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10),
        std::string ("\xFF\xFB\x90\x00", 4) + std::string (200, '\xFF'),
        std::string (64, '\0'),
    };
    for (const auto& file : cases)
    {
        const auto p = probe (file);
        EXPECT_FALSE (p.text.empty()) << file.size();
        // Calling rfind with position 0 can match only at the start, so this tests for a prefix.
        const bool named = p.text.rfind ("Audio: ", 0) == 0 || p.text.rfind ("WAV: ", 0) == 0 ||
                           p.text.rfind ("AIFF: ", 0) == 0 || p.text.rfind ("AIFC: ", 0) == 0 ||
                           p.text.rfind ("FLAC: ", 0) == 0 || p.text.rfind ("MP3: ", 0) == 0 ||
                           p.text.rfind ("Ogg: ", 0) == 0;
        EXPECT_TRUE (named) << p.text;
        EXPECT_EQ (p.header.container, "untouched");
        const auto s = probeStream (file);
        // Both forms must word a refusal alike, so a change to one path has to be made in the
        // other.
        EXPECT_EQ (s.text, p.text);
    }
    // A data chunk that claims 4 GiB counts only the bytes present.
    const auto lying = probe ("RIFF" + le32 (36) + "WAVE" + riffChunk ("fmt ", fmtBody (1, 2, 44100, 16)) + "data" +
                              le32 (0xFFFFFFFFu) + std::string (400, '\0'));
    // The RIFF size of 36 leaves no room for data either. The length of the file decides: 400
    // bytes / 4 = 100 frames.
    expectHeader (lying, "wav", "pcm", 100, 2, 44100, 16);
}

TEST (AudioHeaderProbe, StreamFormWalksByPositionedReads)
{
    // The stream form reads a field where it lies, so it answers at once what
    // the retry protocol answers after several rounds.
    const auto tagged =
        riffFile (riffChunk ("fmt ", fmtBody (1, 2, 44100, 16)) + riffChunk ("data", std::string (300000, 0)) +
                  riffChunk ("LIST", std::string (33, 'i')) + riffChunk ("id3 ", std::string (10, 't')));
    // The data starts at byte 44, so the first 64 KiB lead to a request for 44 + 300000 + 8 =
    // 300052 bytes. The LIST body of 33 and its pad byte then put the end of the "id3 " header at
    // 300094.
    const auto byRetries = probeByRetries (tagged);
    expectHeader (byRetries, "wav", "pcm", 75000, 2, 44100, 16);
    expectHeader (probeStream (tagged), "wav", "pcm", 75000, 2, 44100, 16);

    // A failing stream gives the caller's text.
    struct FailingStream : juce::InputStream
    {
        // The stream promises 1 MiB and accepts any position, but read delivers nothing. The
        // failure therefore shows in the reads and not in the length.
        juce::int64 getTotalLength() override { return 1 << 20; }
        bool isExhausted() override { return false; }
        int read (void*, int) override { return 0; }
        juce::int64 getPosition() override { return 0; }
        bool setPosition (juce::int64) override { return true; }
    } failing;
    AudioHeader header;
    EXPECT_EQ (AudioHeaderProbe::readFromStream (failing, header, "unreadable"), "unreadable");
}

TEST (AudioHeaderProbe, ChunksBehindAHugeDataChunkAreReachedBySeeking)
{
    // A sparse file of 3 GiB: a WAV whose LIST chunk lies behind its data. The
    // retry protocol would need nearly the whole file in memory; the file
    // reader seeks to each chunk header instead.
#if JUCE_WINDOWS
    GTEST_SKIP() << "NTFS would write the hole out";
#endif
    TempFolder temp;
    const auto file = temp.file ("huge.wav");
    // 3 GiB fit the unsigned 32-bit size field but not a signed one, so a reader that keeps sizes
    // in a signed 32-bit value fails here.
    const std::uint64_t dataBytes = 3ull << 30;
    std::string head = "RIFF" + le32 (0xFFFFFFF0u) + "WAVE" + riffChunk ("fmt ", fmtBody (1, 2, 48000, 16)) + "data" +
                       le32 ((std::uint32_t) dataBytes);
    {
        // Writing past the end leaves a hole: the file takes no room on disk.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.write (head.data(), head.size());
        ASSERT_TRUE (out.setPosition ((juce::int64) (head.size() + dataBytes)));
        const auto list = riffChunk ("LIST", std::string (20, 'x'));
        out.write (list.data(), list.size());
        out.flush();
        // Write errors are collected in the status, so it is checked once, after the flush.
        ASSERT_TRUE (out.getStatus().wasOk());
    }

    AudioHeader header;
    EXPECT_EQ (AudioHeaderProbe::readFromFile (file, header), "");
    EXPECT_EQ (header.container, "wav");
    // Four bytes per frame give 805,306,368 frames.
    EXPECT_EQ (header.frames, (std::int64_t) (dataBytes / 4));

    // The leading-bytes protocol asks for the LIST header behind the data.
    std::uint64_t need = 0;
    AudioHeader unused;
    // Only the 44 header bytes are passed, together with the true file length, so the size of the
    // data is known but the chunk behind it is out of reach.
    const auto text =
        AudioHeaderProbe::probeAudioHeader (head.data(), head.size(), (std::uint64_t) file.getSize(), unused, need);
    EXPECT_EQ (need, head.size() + dataBytes + 8);
    EXPECT_FALSE (text.empty());

    EXPECT_EQ (AudioHeaderProbe::readFromFile (temp.file ("missing.wav"), header),
               "Datei nicht lesbar: " + temp.file ("missing.wav").getFullPathName().toStdString());
}

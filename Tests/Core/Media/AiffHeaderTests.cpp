/*
 * Builds small AIFF and AIFC files in memory and checks what the header reader gets out of them:
 * the fields of the header, the message of a refusal, or the number of bytes it wants to see
 * first. The tests put chunks together with the builders from AudioBytes.h, pass the string
 * through readAiff and compare the result; an empty text means success. Refusal messages are
 * compared whole, so rewording one in the reader breaks the test that expects it.
 */
#include "Core/Media/AiffHeader.h"

#include "Core/Media/AudioBytes.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Everything one reader call gives back: text is empty on success, and need is the byte count the
// reader asks for when the part it was given is too short.
struct Read
{
    std::string text;
    AudioHeader header;
    std::uint64_t need = 0;
};

// Without bytesRead the reader is told that it has the whole file. With it, only the stated count
// shrinks; the full file size is still passed, so the reader can tell a short read from a short
// file.
Read readAiff (const std::string& file, std::optional<std::uint64_t> bytesRead = {})
{
    Read r;
    r.text = readAiffHeader (bytesOf (file), bytesRead.value_or (file.size()), file.size(), r.header, r.need);
    return r;
}

// Folds both outcomes into one string, so a test line can expect either the rate in digits or the
// refusal message.
std::string rateText (const std::string& field)
{
    std::uint64_t rate = 0;
    auto text = readAiffSampleRate (bytesOf (field), rate);
    return text.empty() ? std::to_string (rate) : text;
}

// Appends the AIFC part to the 18 bytes of a plain COMM body: the 4-character type, then a Pascal
// string, which is a count byte followed by the name.
std::string aifcComm (const char* type, const std::string& name, std::uint32_t frames = 100)
{
    std::string body = commBody (2, frames, 16, 44100) + type;
    body.push_back ((char) name.size());
    body += name;
    // Count byte and name together must fill an even number of bytes. "abc" takes 1 + 3 = 4 and
    // needs no pad, while "" takes 1 and gets one.
    if ((1 + name.size()) % 2 == 1)
        body.push_back ('\0');
    return body;
}
} // namespace

TEST (AiffHeader, SampleRates)
{
    // The exponent is biased by 16383, so 16398 means 2^15. The top 16 mantissa bits, 0xAC44, then
    // form the whole part: 44100. In the next case the bit just below them adds 0.5, and 16382
    // with only the top bit set is 0.5 itself.
    EXPECT_EQ (rateText (extended (16398, 0xAC44000000000000ull)), "44100");
    EXPECT_EQ (rateText (extended (16398, 0xAC44800000000000ull)),
               "AIFF: COMM-Abtastrate ist nicht ganzzahlig; keine Rundung");
    EXPECT_EQ (rateText (extended (16382, 0x8000000000000000ull)),
               "AIFF: COMM-Abtastrate ist nicht ganzzahlig; keine Rundung");
    EXPECT_EQ (rateText (std::string (10, '\0')), "AIFF: COMM-Abtastrate ist keine normalisierte endliche Zahl");
    // The top mantissa bit is clear although the exponent is not zero, so the number is not
    // normalised.
    EXPECT_EQ (rateText (extended (16383, 0x4000000000000000ull)),
               "AIFF: COMM-Abtastrate ist keine normalisierte endliche Zahl");
    // Negative zero: the sign has to be judged before the check for a normalised number, or this
    // would get the other message.
    EXPECT_EQ (rateText (extended (0x8000, 0)), "AIFF: COMM-Abtastrate ist negativ");
    EXPECT_EQ (rateText (extended (0x7FFF, 0x8000000000000000ull)), "AIFF: COMM-Abtastrate ist unendlich oder NaN");
    // 2^53 is the first value refused and 2^53 - 1 the last one accepted. Exponent 16446 below
    // stands for 2^63.
    EXPECT_EQ (rateText (extendedOf (1ull << 53)), "AIFF: COMM-Abtastrate liegt ausserhalb sicherer Ganzzahlen");
    EXPECT_EQ (rateText (extendedOf ((1ull << 53) - 1)), "9007199254740991");
    EXPECT_EQ (rateText (extended (16446, 0x8000000000000000ull)),
               "AIFF: COMM-Abtastrate liegt ausserhalb sicherer Ganzzahlen");
    EXPECT_EQ (rateText (extendedOf (1)), "1");
}

TEST (AiffHeader, CodingNames)
{
    for (const auto* t : {"NONE", "twos", "sowt", "in24", "in32"})
        EXPECT_EQ (aifcCodingName (t), "pcm") << t;
    for (const auto* t : {"fl32", "FL32", "fl64", "FL64"})
        EXPECT_EQ (aifcCodingName (t), "ieee-float") << t;
    // Case matters here: "sowt" is pcm but "SOWT" is unknown, while fl32 and fl64 are known in
    // both spellings.
    for (const auto* t : {"ulaw", "SOWT", "able", "ima4"})
        EXPECT_EQ (aifcCodingName (t), "unknown") << t;
}

TEST (AiffHeader, FramesAreLimitedBySoundData)
{
    // 24-bit stereo, COMM says 100,000 frames, SSND holds 8 + 0 + 60,000 bytes.
    const auto file = formFile (iffChunk ("COMM", commBody (2, 100000, 24, 44100)) +
                                iffChunk ("SSND", be32 (0) + be32 (0) + std::string (60000, '\0')));
    const auto r = readAiff (file);
    EXPECT_EQ (r.text, "");
    EXPECT_EQ (r.header.container, "aiff");
    EXPECT_EQ (r.header.coding, "pcm");
    // A frame takes 2 channels x 3 bytes = 6 bytes, so 60,000 bytes hold 10,000 frames, and this
    // smaller count wins over the one in COMM.
    EXPECT_EQ (r.header.frames, 10000);
    EXPECT_EQ (r.header.channels, 2);
    EXPECT_EQ (r.header.sampleRate, 44100);
    EXPECT_EQ (r.header.bitsPerSample, 24);

    // A file cut inside its sound data reports the frames it really has.
    const auto cut = readAiff (file.substr (0, file.size() - 30000));
    // The chunk still declares all its bytes, but only 30,000 of sound are left in the file:
    // 30,000 / 6 = 5,000.
    EXPECT_EQ (cut.header.frames, 5000);

    // Without SSND the COMM count stands.
    EXPECT_EQ (readAiff (formFile (iffChunk ("COMM", commBody (1, 777, 16, 8000)))).header.frames, 777);
}

TEST (AiffHeader, AifcCompressionNames)
{
    // 400 bytes of sound are exactly 100 frames of 16-bit stereo, the count that aifcComm declares
    // by default.
    const auto ssnd = iffChunk ("SSND", be32 (0) + be32 (0) + std::string (400, '\0'));
    auto r = readAiff (formFile (iffChunk ("COMM", aifcComm ("sowt", "abc")) + ssnd, "AIFC"));
    EXPECT_EQ (r.text, "");
    EXPECT_EQ (r.header.container, "aifc");
    EXPECT_EQ (r.header.coding, "pcm");
    EXPECT_EQ (r.header.frames, 100);

    // A 3-character name needs 23 + 3 body bytes, a 4-character one 23 + 4 + 1.
    const auto shortName = aifcComm ("sowt", "abc");
    EXPECT_EQ (shortName.size(), 26u);
    EXPECT_EQ (aifcComm ("sowt", "abcd").size(), 28u);
    // Drops only the pad byte: 18 + 4 + 1 + 4 = 27. The pad that iffChunk adds for the odd body
    // lies outside the declared size, so it does not make up for the missing one.
    auto cutName = aifcComm ("sowt", "abcd").substr (0, 27);
    r = readAiff (formFile (iffChunk ("COMM", cutName) + ssnd, "AIFC"));
    EXPECT_EQ (r.text, "AIFC: Pascal-Kompressionsname reicht ueber den COMM-Chunk hinaus");

    // 18 + 4 = 22 bytes: the type is there, but not even the count byte of the name follows.
    r = readAiff (formFile (iffChunk ("COMM", commBody (2, 100, 16, 44100) + "sowt") + ssnd, "AIFC"));
    EXPECT_EQ (r.text, "AIFC: COMM-Chunk ist 22 Bytes lang, Kompressionsname fehlt");

    // Unknown compression: the COMM count stands unless the sound data is cut.
    r = readAiff (formFile (iffChunk ("COMM", aifcComm ("ulaw", "")) + ssnd, "AIFC"));
    EXPECT_EQ (r.text, "");
    EXPECT_EQ (r.header.coding, "unknown");
    EXPECT_EQ (r.header.frames, 100);
    const auto cutFile = formFile (iffChunk ("COMM", aifcComm ("ulaw", "")) + ssnd, "AIFC");
    // With an unknown coding the remaining 300 bytes cannot be turned into frames, so the reader
    // refuses instead of trusting COMM.
    r = readAiff (cutFile.substr (0, cutFile.size() - 100));
    EXPECT_EQ (r.text, "AIFC: Tondaten abgeschnitten, Kompression unbekannt, Laenge unbekannt");
}

TEST (AiffHeader, Refusals)
{
    const auto ssnd = iffChunk ("SSND", be32 (0) + be32 (0) + std::string (40, '\0'));
    // Each file breaks one rule, and the rest of it is kept plain so that no other check answers
    // first. The first is a complete file of 8 bytes, so its message speaks of the file's size and
    // not of a short read.
    const struct
    {
        std::string file;
        const char* text;
    } cases[] = {
        {"FORM" + be32 (4), "AIFF: mindestens 12 Bytes erwartet, nur 8 vorhanden"},
        {"RIFF" + be32 (4) + "AIFF", "AIFF: FORM-Kennung fehlt"},
        {formFile ("", "AIFX"), "AIFF: FORM-Typ AIFX wird nicht unterstuetzt"},
        {formFile (ssnd), "AIFF: COMM-Chunk fehlt"},
        {formFile (iffChunk ("COMM", commBody (1, 1, 16, 8000)) + iffChunk ("COMM", commBody (1, 1, 16, 8000))),
         "AIFF: COMM-Chunk kommt 2-mal vor"},
        {formFile (iffChunk ("COMM", std::string (10, '\0'))),
         "AIFF: COMM-Chunk ist 10 Bytes lang, mindestens 18 erwartet"},
        {formFile (iffChunk ("COMM", commBody (0, 1, 16, 8000))), "AIFF: COMM-Chunk nennt 0 Kanaele"},
        {formFile (iffChunk ("COMM", commBody (1, 1, 65, 8000))), "AIFF: COMM-Chunk nennt ungueltige Sample-Breite 65"},
        {formFile (iffChunk ("COMM", commBody (1, 1, 16, 8000)) + ssnd + ssnd), "AIFF: SSND-Chunk kommt 2-mal vor"},
        {formFile (iffChunk ("COMM", commBody (1, 1, 16, 8000)) + iffChunk ("SSND", "abcd")),
         "AIFF: SSND-Chunk ist 4 Bytes lang, mindestens 8 erwartet"},
        {formFile (iffChunk ("COMM", commBody (1, 1, 16, 8000)) +
                   iffChunk ("SSND", be32 (41) + be32 (0) + std::string (40, '\0'))),
         "AIFF: SSND-Offset 41 liegt hinter den 40 Datenbytes"},
    };
    for (const auto& c : cases)
    {
        const auto r = readAiff (c.file);
        EXPECT_EQ (r.text, c.text);
        // A refused file must not leave a container name behind that a caller could take for a
        // result.
        EXPECT_EQ (r.header.container, "") << c.text;
    }
}

TEST (AiffHeader, AsksForMoreBytes)
{
    const auto file = formFile (iffChunk ("COMM", commBody (1, 100, 16, 8000)) +
                                iffChunk ("SSND", be32 (0) + be32 (0) + std::string (200, '\0')));
    // The file itself is long enough, so 8 bytes read lead to a request for more, unlike the
    // 8-byte file in Refusals.
    auto r = readAiff (file, 8);
    EXPECT_EQ (r.text, "AIFF: der gelesene Anfang reicht nicht, noetig sind 12 Bytes");
    EXPECT_EQ (r.need, 12u);
    // After the 12-byte form header the reader wants the first chunk header: 12 + 8 = 20.
    r = readAiff (file, 12);
    EXPECT_EQ (r.need, 20u);
    // COMM ends at 20 + 18 = 38 and the SSND header at 46; the offset field takes the next 4
    // bytes.
    r = readAiff (file, 46); // all chunk headers, but not the SSND offset
    EXPECT_EQ (r.text, "AIFF: SSND-Chunk: der gelesene Anfang reicht nicht, noetig sind 50 Bytes");
    // 50 bytes are enough because the sound itself is never needed: its 200 bytes, at 2 a frame,
    // follow from the chunk size.
    r = readAiff (file, 50);
    EXPECT_EQ (r.text, "");
    EXPECT_EQ (r.header.frames, 100);
}

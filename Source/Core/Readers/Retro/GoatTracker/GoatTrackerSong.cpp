/*
 * Parses the bytes of a GoatTracker song into orderlists, instrument names and patterns, bringing
 * the three-byte rows of GTS! files into the four-byte form of the later ones.
 * parseGoatTrackerSong chooses a layout by the identifier, and both layout readers begin with
 * readHeader. For GTS3 to GTS5 the voice count is found by trying six and then three voices, with
 * the structure and the exact end of the file as the test. A failed attempt leaves its song half
 * filled, so each attempt gets a song of its own.
 */
#include "Core/Readers/Retro/GoatTracker/GoatTrackerSong.h"

#include "Core/Formats/ByteCursor.h"

#include <cstring>

namespace sarnik
{
namespace
{
/** A fixed-width text: up to its first zero byte, blanks at its end removed, bytes as they stand. */
std::string fieldText (std::span<const std::uint8_t> field)
{
    std::size_t end = 0;
    while (end < field.size() && field[end] != 0)
        ++end;
    // Blanks are cut back from the first zero byte, not from the field's end: "AB", two blanks and
    // zeros give "AB".
    while (end > 0 && field[end - 1] == 0x20)
        --end;
    return std::string (reinterpret_cast<const char*> (field.data()), end);
}

// The voice count is the caller's assumption. A wrong one makes later lists start at the wrong
// bytes, which the tests on each list are there to notice.
bool readHeader (ByteCursor& cursor, GoatTrackerSong& song, int voices)
{
    song.identifier = std::string (cursor.text (4));
    song.name = fieldText (cursor.bytes (32));
    song.author = fieldText (cursor.bytes (32));
    song.copyright = fieldText (cursor.bytes (32));
    const int subtuneCount = cursor.u8();
    if (! cursor.ok() || subtuneCount < 1 || subtuneCount > 32)
        return false;

    song.subtunes.assign ((std::size_t) subtuneCount, {});
    for (auto& subtune : song.subtunes)
        for (int voice = 0; voice < voices; ++voice)
        {
            // The length byte includes the end mark but not the restart byte behind it: length 3
            // means two entries, 0xFF and the restart, four bytes in all.
            const int length = cursor.u8();
            const auto list = cursor.bytes ((std::uint64_t) length + 1);
            if (! cursor.ok() || length < 1 || list[(std::size_t) length - 1] != 0xFF)
                return false;
            // A voice left empty in a subtune holds the end mark alone, restarting at 0.
            const bool empty = length == 1 && list[1] == 0;
            // The restart must name an entry before the end mark. For length 3, 0 and 1 pass,
            // while 2 is the mark itself and would jump to itself for good.
            if (! empty && list[(std::size_t) length] >= length - 1)
                return false;
            // The restart byte stays in the list as its last element; the conversion relies on
            // finding it there.
            subtune.emplace_back (list.begin(), list.end());
        }
    return true;
}

/** The rows before the end row, when the end row (whose note byte is the mark) is the last and not the only one. */
template <typename Row, typename Mark>
bool endsRight (const std::vector<Row>& rows, Mark isEnd)
{
    if (rows.size() < 2 || ! isEnd (rows.back()))
        return false;
    // An end mark further up means that the stated row count and the data disagree.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (isEnd (rows[i]))
            return false;
    return true;
}
} // namespace

// b1 packs two values, the upper five bits for the row's second byte and the lower three for the
// command: 0x1F gives 3 and command 7.
GoatTrackerRow goatTrackerLegacyRow (std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    std::uint8_t note = 0;
    // 0x5E needs its own case, as the sum below would turn it into 0xBD and lose the key-off.
    // Bytes 0x00 to 0x5C become 0x60 to 0xBC, the range the conversion plays as notes.
    if (b0 == 0x5E)
        note = 0xBE;
    else if (b0 == 0x5F)
        note = 0xBD;
    else
    {
        note = (std::uint8_t) ((b0 + 0x60) & 0xFF);
        if (note > 0xBC)
            note = 0xBD;
    }

    // Command 7 is split by its data: 0xF4 becomes command 0x0D with data 4, while 0x06 becomes
    // command 0x0F with data 6. The other commands keep their data byte whole.
    std::uint8_t command = b1 & 7;
    if (command == 5)
        command = 0x0A;
    else if (command == 7)
        command = b2 >= 0xF0 ? 0x0D : 0x0F;
    const std::uint8_t data = command == 0x0D ? (std::uint8_t) (b2 & 0x0F) : b2;
    return { note, (std::uint8_t) (b1 >> 3), command, data };
}

// The song must come in empty, since names and patterns are appended. cutOff is only ever set to
// true here, so the caller clears it first.
bool readGoatTrackerLayout (const void* bytes, std::size_t length, int voices, GoatTrackerSong& song, bool& cutOff,
                            bool tolerateCutOff, int tables)
{
    ByteCursor cursor (bytes, length);
    song.voiceCount = voices;
    if (! readHeader (cursor, song, voices))
        return false;

    const int instruments = cursor.u8();
    if (! cursor.ok() || instruments > 63)
        return false;
    for (int i = 0; i < instruments; ++i)
    {
        cursor.skip (9);
        song.instrumentNames.push_back (fieldText (cursor.bytes (16)));
    }
    for (int t = 0; t < tables; ++t)
    {
        // A table is a row count followed by two bytes per row: a count of 10 is followed by 20
        // bytes.
        const int rows = cursor.u8();
        cursor.skip (2 * (std::uint64_t) rows);
    }

    const int patternCount = cursor.u8();
    // The instruments and tables are read without tests of their own, which relies on ok() staying
    // false after an overrun.
    if (! cursor.ok() || patternCount > 208)
        return false;
    for (int p = 0; p < patternCount; ++p)
    {
        const bool countMissing = cursor.remaining() < 1;
        const int rowCount = countMissing ? 0 : cursor.u8();
        // Ten rows need 40 bytes, so with 30 left the pattern is dropped whole. Orderlist entries
        // naming it or a later one are reported by the conversion when its walk reaches them.
        if (countMissing || rowCount == 0 || ! cursor.fits ((std::uint64_t) rowCount, 4))
        {
            // The end of the file took the rest of the pattern area.
            if (! tolerateCutOff || song.patterns.empty())
                return false;
            cutOff = true;
            return true;
        }
        std::vector<GoatTrackerRow> rows ((std::size_t) rowCount);
        for (auto& row : rows)
            for (auto& b : row)
                b = cursor.u8();
        if (! endsRight (rows, [] (const GoatTrackerRow& row) { return row[0] == 0xFF; }))
            return false;
        // The end row is not played, and the conversion takes the pattern's size as its length in
        // rows.
        rows.pop_back();
        song.patterns.push_back (std::move (rows));
    }
    // Bytes left over mean that the assumed voices or tables do not fit the file.
    return cursor.atEnd();
}

bool readGoatTrackerLegacyLayout (const void* bytes, std::size_t length, GoatTrackerSong& song)
{
    ByteCursor cursor (bytes, length);
    song.voiceCount = 3;
    if (! readHeader (cursor, song, 3))
        return false;

    for (int i = 0; i < 31; ++i)
    {
        cursor.skip (7);
        // The table's length stands before the name but the table itself behind it, so the skip
        // has to wait until the name is read.
        const int tableLength = cursor.u8();
        song.instrumentNames.push_back (fieldText (cursor.bytes (16)));
        cursor.skip ((std::uint64_t) tableLength);
    }

    const int patternCount = cursor.u8();
    if (! cursor.ok() || patternCount > 208)
        return false;
    for (int p = 0; p < patternCount; ++p)
    {
        const int byteLength = cursor.u8();
        const auto area = cursor.bytes ((std::uint64_t) byteLength);
        if (! cursor.ok() || byteLength < 3)
            return false;
        // A length of 64 gives 21 rows, and the odd byte at the end is passed over.
        std::vector<std::array<std::uint8_t, 3>> raw ((std::size_t) byteLength / 3);
        for (std::size_t r = 0; r < raw.size(); ++r)
            raw[r] = { area[3 * r], area[3 * r + 1], area[3 * r + 2] };
        // Tested on the raw bytes because goatTrackerLegacyRow would turn the 0xFF mark into 0x5F.
        if (! endsRight (raw, [] (const std::array<std::uint8_t, 3>& row) { return row[0] == 0xFF; }))
            return false;
        raw.pop_back();
        std::vector<GoatTrackerRow> rows;
        rows.reserve (raw.size());
        for (const auto& row : raw)
            rows.push_back (goatTrackerLegacyRow (row[0], row[1], row[2]));
        song.patterns.push_back (std::move (rows));
    }
    cursor.skip (256);
    return cursor.atEnd();
}

GoatTrackerParseResult parseGoatTrackerSong (const void* bytes, std::size_t length)
{
    GoatTrackerParseResult result;
    // The identifier test below compares four bytes, so shorter input has to leave here.
    if (bytes == nullptr || length < 4)
    {
        result.error = "The GoatTracker file is shorter than its four-byte identifier";
        return result;
    }

    const auto* head = static_cast<const char*> (bytes);
    const auto is = [head] (const char* identifier) { return std::memcmp (head, identifier, 4) == 0; };

    if (is ("GTS!"))
    {
        GoatTrackerSong song;
        if (readGoatTrackerLegacyLayout (bytes, length, song))
            result.song = std::move (song);
        else
            result.error = "The GTS! file does not end exactly after its legacy layout";
        return result;
    }
    if (is ("GTS2"))
    {
        GoatTrackerSong song;
        bool cutOff = false;
        if (readGoatTrackerLayout (bytes, length, 3, song, cutOff, false, 3))
            result.song = std::move (song);
        else
            result.error = "The GTS2 file does not end exactly after its legacy layout";
        return result;
    }
    if (is ("GTS3") || is ("GTS4") || is ("GTS5"))
    {
        GoatTrackerSong six;
        bool cutOff = false;
        // Six voices must fit to the last byte, with no cut-off allowed. If three voices fit as
        // well, even as a cut-off file, the song is refused rather than guessed.
        if (readGoatTrackerLayout (bytes, length, 6, six, cutOff, false, 4))
        {
            GoatTrackerSong three;
            bool threeCutOff = false;
            if (readGoatTrackerLayout (bytes, length, 3, three, threeCutOff, true, 4))
                result.error = "The GoatTracker file fits both the three-voice and the six-voice layout";
            else
                result.song = std::move (six);
            return result;
        }

        GoatTrackerSong three;
        cutOff = false;
        // Only the three-voice reading may end early, and then the patterns read in full are kept
        // and a finding tells of the loss.
        if (! readGoatTrackerLayout (bytes, length, 3, three, cutOff, true, 4))
        {
            result.error = "The GoatTracker file has an incomplete or inconsistent three-voice layout";
            return result;
        }
        result.song = std::move (three);
        if (cutOff)
            result.findings.push_back ({ "goattracker_muster_unlesbar", "A pattern row was cut off", 1 });
        return result;
    }

    result.error = "The .sng file does not have a supported GoatTracker identifier";
    return result;
}

} // namespace sarnik

/*
 * Finds audio file entries, soundbites and audio events by scanning the bytes for marks, since no
 * table gives their positions here. The layers depend on each other: a soundbite names its file by
 * position in the file list and takes its sample rate from there, and an event names its soundbite
 * by id. Files therefore have to be found first, then soundbites, then events. Each scan draws on
 * a shared work budget and stops when it is spent, keeping the complete items found so far.
 */
#include "Core/Readers/DigitalPerformer/DpAudio.h"

#include "Core/Formats/Utf8.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

constexpr auto fileEntryMark = "\x01\xFF\xFF\xFF\xFF"sv;
constexpr auto sectionMarker = "\x7F\xFF\xFF\xFF\0\0\0\x0B\0\0\0\0\x05\x02\0\0"sv;

// Builds the six bytes that open a soundbite; for kind 6 they are 05 00 06 00 00 00. The explicit
// lengths keep the zero bytes, which a plain C string would cut off.
std::string soundbiteMark (std::uint8_t kind)
{
    return std::string ("\x05\0", 2) + (char) kind + std::string (3, '\0');
}

// Looks backwards from the entry for the mark that precedes its sample rate, nearest distance
// first. The first mark found decides: a rate outside 8000 to 384000 gives 0 and the search does
// not go on. With the mark 20 bytes before i, the rate is read from i - 10.
std::uint32_t classicEntryRate (const DpBytes& bytes, std::size_t i)
{
    for (std::size_t back = 20; back <= 160 && back <= i; ++back)
    {
        const auto p = i - back;
        if (dpMatches (bytes, p, bytes.size, "\0\0\0\x50\0\x03"sv))
        {
            const auto rate = dpU32 (bytes, p + 10);
            return rate >= 8000 && rate <= 384000 ? rate : 0;
        }
    }
    return 0;
}

bool isSubRecordType (std::uint16_t type)
{
    return type == 0 || type == 2 || type == 14 || type == 15 || type == 18 || type == 19;
}

/** The main-layout entry at i, or none when it names no file. */
std::optional<DpAudioFileEntry> mainEntryAt (const DpBytes& bytes, std::size_t i, bool classic, DpWorkBudget& budget)
{
    DpAudioFileEntry entry;
    entry.offset = i;
    // A rate of 0 means unknown. The entry is still returned, because dropping it would shift the
    // positions by which soundbites name their files.
    entry.sampleRate = classic ? classicEntryRate (bytes, i) : (i >= 59 ? dpU16 (bytes, i - 59) : 0);

    // The entry is searched in at most 1029 bytes from its mark, so a stray mark cannot pull in
    // names from far away.
    const auto window = std::min (i + 1029, bytes.size);
    std::optional<std::size_t> start;
    for (auto s = i + 5; s + 12 <= window; ++s)
    {
        if (! budget.spend())
            return std::nullopt;
        if (dpMatches (bytes, s, window, "\xFF\xFF\xFF\xFF"sv))
        {
            // The sub-records begin 12 bytes after the start of the FF run: the four FF bytes and
            // eight more are skipped.
            start = s + 12;
            break;
        }
    }
    if (! start)
        return std::nullopt;

    for (auto pos = *start; pos + 4 <= window;)
    {
        if (! budget.spend())
            return std::nullopt;
        if (bytes.data[pos] == 0xFF && bytes.data[pos + 1] == 0xFF)
            break;
        // The mark of the next entry ends this one, so that its sub-records are not taken for this
        // entry's.
        if (dpMatches (bytes, pos, bytes.size, fileEntryMark))
            break;
        const auto type = dpU16 (bytes, pos);
        const std::size_t length = dpU16 (bytes, pos + 2);
        // Anything that is not a plausible sub-record is stepped over one byte at a time until the
        // reading falls into step again.
        if (! isSubRecordType (type) || length == 0 || pos + 4 + length > window)
        {
            ++pos;
            continue;
        }
        const auto* payload = bytes.data + pos + 4;
        // The name's payload starts with two bytes that are skipped, followed by big-endian UTF-16
        // up to a zero unit. If type 14 occurs again, the later name replaces the earlier one.
        if (type == 14)
            entry.fileName =
                length < 2 ? std::string() : decodeUtf16Be (payload + 2, length - 2, Utf16End::zeroUnit).text;
        else if (type == 18)
            entry.fileText18.assign ((const char*) payload, length);
        else if (type == 19)
            entry.fileText19.assign ((const char*) payload, length);
        // Payloads are padded to an even length: one of 5 bytes advances by 4 + 5 + 1 = 10.
        pos += 4 + length + (length % 2);
    }
    if (entry.fileName.empty())
        return std::nullopt;
    return entry;
}

/** The older-layout entry of classic files at c, or none. */
std::optional<DpAudioFileEntry> olderEntryAt (const DpBytes& bytes, std::size_t c)
{
    // At least 80 bytes must lie before c, which keeps the backward reads for the second text in
    // range for every j up to 31.
    if (c < 80 || ! dpMatches (bytes, c, bytes.size, "\0\x02\0\x01\0"sv) || (bytes.data[c + 5] != 1 && bytes.data[c + 5] != 2)
        || ! dpMatches (bytes, c + 6, bytes.size, "\0\0"sv) || ! dpMatches (bytes, c - 4, c, "\0\0\0\0"sv))
        return std::nullopt;
    const auto rate = dpU16 (bytes, c + 8);
    if (rate < 8000)
        return std::nullopt;

    // The fields before c are read backwards, trying each length until the stored length agrees.
    // With a text of 4 and a name of 8 characters, the text lies at c - 8, its 32-bit length at c
    // - 12, the name at c - 20 and the name's length byte at c - 21.
    for (std::size_t j = 1; j <= 31; ++j)
    {
        if (dpU32 (bytes, c - 8 - j) != j || ! dpPrintable (bytes, c - 4 - j, c - 4))
            continue;
        for (std::size_t k = 1; k <= 63 && c >= 9 + j + k; ++k)
            if (bytes.data[c - 9 - j - k] == k && dpPrintable (bytes, c - 8 - j - k, c - 8 - j))
                return DpAudioFileEntry { c, macRomanToUtf8 (bytes.data + c - 8 - j - k, k), {}, {}, rate };
        // The first text length that fits is final; without a matching name before it there is no
        // entry.
        return std::nullopt;
    }
    return std::nullopt;
}

/** The entries that lie just before the cluster of soundbites. */
std::vector<DpAudioFileEntry> keepNearSoundbites (const DpBytes& bytes, std::vector<DpAudioFileEntry> entries,
                                                  std::uint8_t kind, DpWorkBudget& budget)
{
    const auto mark = soundbiteMark (kind);
    std::optional<std::size_t> clusterStart, previous;
    if (bytes.size > 64)
        for (std::size_t f = 0; f + 64 < bytes.size; ++f)
        {
            if (! budget.spend())
                break;
            if (bytes.data[f] != 0x05 || ! dpMatches (bytes, f, bytes.size, mark) || bytes.data[f + 32] == 0
                || ! dpMatches (bytes, f + 29, bytes.size, "\0\0\0"sv))
                continue;
            // A gap of more than 4096 bytes starts a new cluster, so the last one in the file
            // counts. Soundbites at 1000, 3000 and 9000 give a cluster start of 9000.
            if (! clusterStart || f - *previous > 4096)
                clusterStart = f;
            previous = f;
        }
    // Without a soundbite no file entry can be placed, and the empty list makes the soundbite
    // search reject everything too.
    if (! clusterStart)
        return {};

    std::vector<DpAudioFileEntry> kept;
    // Walks back from the cluster and stops at the first gap above 2304 bytes; this needs entries
    // in ascending offset order. With entries at 100, 5000 and 6000 and a cluster at 7000, the
    // last two are kept. The distance from the last entry to the cluster itself is not limited.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (entry->offset >= *clusterStart)
            continue;
        if (! kept.empty() && kept.back().offset - entry->offset > 2304)
            break;
        kept.push_back (std::move (*entry));
    }
    std::reverse (kept.begin(), kept.end());
    return kept;
}
} // namespace

std::vector<DpAudioFileEntry> findDpAudioFiles (const DpBytes& bytes, std::uint8_t kind, bool classic,
                                                DpWorkBudget& budget)
{
    std::vector<DpAudioFileEntry> entries;
    for (std::size_t i = 0; i + 13 < bytes.size; ++i)
    {
        if (! budget.spend())
            break;
        if (bytes.data[i] == 0x01 && dpMatches (bytes, i, bytes.size, fileEntryMark))
            if (auto entry = mainEntryAt (bytes, i, classic, budget); entry && budget.keep())
                entries.push_back (std::move (*entry));
    }
    if (classic)
    {
        for (std::size_t c = 0; c + 10 <= bytes.size; ++c)
        {
            if (! budget.spend())
                break;
            if (bytes.data[c] == 0x00 && bytes.data[c + 1] == 0x02)
                if (auto entry = olderEntryAt (bytes, c); entry && budget.keep())
                    entries.push_back (std::move (*entry));
        }
        // The two passes each append in file order, so their results have to be merged by offset
        // before the neighbour distances are measured.
        std::stable_sort (entries.begin(), entries.end(),
                          [] (const DpAudioFileEntry& a, const DpAudioFileEntry& b) { return a.offset < b.offset; });
    }
    return keepNearSoundbites (bytes, std::move (entries), kind, budget);
}

DpSoundbiteList findDpSoundbites (const DpBytes& bytes, const std::vector<DpAudioFileEntry>& audioFiles,
                                  std::uint8_t kind, DpWorkBudget& budget)
{
    DpSoundbiteList list;
    const auto mark = soundbiteMark (kind);
    // The fixed fields up to the name length at q + 32 are in range through this condition; the
    // variable part is checked once that length is known.
    for (std::size_t q = 0; q + 64 < bytes.size; ++q)
    {
        if (! budget.spend())
            break;
        if (bytes.data[q] != 0x05 || ! dpMatches (bytes, q, bytes.size, mark))
            continue;
        DpSoundbiteEntry entry;
        entry.offset = q;
        entry.firstFrame = dpU64 (bytes, q + 7);
        entry.endFrame = dpU64 (bytes, q + 15);
        entry.audioFile = dpU16 (bytes, q + 23);
        const std::size_t nameLength = bytes.data[q + 32];
        // The frame range is half-open and must not be empty, so its length can later be had by
        // subtraction without wrapping. The last term covers name and id: a name of 5 puts the id
        // at q + 88 and needs 104 bytes from q.
        if (entry.endFrame <= entry.firstFrame || entry.audioFile >= audioFiles.size() || nameLength < 1
            || q + nameLength + 99 > bytes.size)
            continue;
        entry.sampleRate = audioFiles[entry.audioFile].sampleRate;
        if (entry.sampleRate == 0)
            continue;
        if (! budget.keep())
            break;
        entry.name = macRomanToUtf8 (bytes.data + q + 33, nameLength);
        std::memcpy (entry.id.data(), bytes.data + q + 83 + nameLength, 16);
        // A repeated id keeps its first index, as emplace does not overwrite; the later soundbite
        // still gets its own entry.
        list.firstById.emplace (entry.id, list.entries.size());
        list.entries.push_back (std::move (entry));
    }
    return list;
}

void readDpAudioEvents (const DpBytes& bytes, std::size_t sectionStart, std::size_t sectionEnd,
                        std::uint64_t audioTrack, const DpSoundbiteList& soundbites, DigitalPerformerProject& project,
                        DpWorkBudget& budget)
{
    if (sectionStart > sectionEnd || sectionEnd > bytes.size)
    {
        ++project.unreadableAudioSections;
        return;
    }
    // Events are gathered here and reach the project only when the whole section has read. A
    // section that breaks off adds none of them, though unknown soundbites counted on the way stay
    // counted.
    std::vector<DpAudioEvent> events;
    double time = 0.0;
    for (auto pos = sectionStart; pos < sectionEnd;)
    {
        double delta = 0.0;
        // An event is a packed time delta followed by 18 bytes: F0 7F and the 16-byte soundbite
        // id. Reading the number moves pos to those bytes.
        if (! budget.spend() || ! readDpPackedNumber (bytes.data, sectionEnd, pos, delta) || sectionEnd - pos < 18
            || ! dpMatches (bytes, pos, sectionEnd, "\xF0\x7F"sv))
        {
            ++project.unreadableAudioSections;
            return;
        }
        // Times are running sums: deltas of 480 and 240 place events at 480 and 720. The sum also
        // advances for an unknown soundbite, or all later events would come too early.
        time += delta;
        if (! budget.keep())
        {
            ++project.unreadableAudioSections;
            return;
        }
        std::array<std::uint8_t, 16> id {};
        std::memcpy (id.data(), bytes.data + pos + 2, 16);
        if (const auto found = soundbites.firstById.find (id); found != soundbites.firstById.end())
        {
            const auto& soundbite = soundbites.entries[found->second];
            events.push_back ({ audioTrack, found->second, time, soundbite.firstFrame,
                                soundbite.endFrame - soundbite.firstFrame, soundbite.sampleRate });
        }
        else
            ++project.unreadableSoundbites;
        pos += 18;
    }
    project.audioEvents.insert (project.audioEvents.end(), events.begin(), events.end());
}

void addDpSoundbites (const DpSoundbiteList& soundbites, const std::vector<DpAudioFileEntry>& audioFiles,
                      DigitalPerformerProject& project)
{
    // No entry may be skipped or reordered, because events store the index in the list's entries
    // and it has to fit the project's soundbites.
    for (const auto& entry : soundbites.entries)
    {
        const auto& file = audioFiles[entry.audioFile];
        project.soundbites.push_back ({ entry.name, file.fileName, file.fileText18, file.fileText19 });
    }
}

void readDpVersion12Audio (const DpBytes& bytes, const std::vector<DpTrackSpan>& tracks,
                           DigitalPerformerProject& project, DpWorkBudget& budget)
{
    const auto conductor = std::find_if (tracks.begin(), tracks.end(),
                                         [] (const DpTrackSpan& track) { return track.name == "Conductor"; });
    // Unlike the classic reader, which falls back to the first list, this one reads no audio
    // without a conductor track.
    if (conductor == tracks.end())
        return;

    const auto audioFiles = findDpAudioFiles (bytes, 11, false, budget);
    const auto soundbites = findDpSoundbites (bytes, audioFiles, 11, budget);
    addDpSoundbites (soundbites, audioFiles, project);

    for (auto track = conductor; track != tracks.end(); ++track)
    {
        // Named before its events are looked for, so a track without any still takes its place in
        // the numbering.
        project.audioTrackNames.push_back (track->name);
        const auto index = (std::uint64_t) project.audioTrackNames.size() - 1;
        const auto end = std::min (track->contentEnd, bytes.size);
        std::optional<std::size_t> after;
        for (auto pos = track->contentStart; pos + 4 <= end; ++pos)
        {
            if (! budget.spend())
                return;
            if (dpMatches (bytes, pos, end, "TPmt"sv))
            {
                after = pos + 4;
                break;
            }
        }
        if (! after || *after >= end || end - *after < 20)
            continue;
        // The first section after the tag is the only one read. It starts with a 32-bit length at
        // at, then the 16-byte marker at at + 4, so its events begin at at + 20.
        for (auto at = *after; at + 20 <= end; ++at)
        {
            if (! budget.spend())
                return;
            if (! dpMatches (bytes, at + 4, end, sectionMarker))
                continue;
            const std::uint64_t length = dpU32 (bytes, at);
            // Compared by subtraction: end is at least at + 20 here, so the difference cannot
            // wrap, whatever length the file gives.
            if (length > end - (at + 20))
                ++project.unreadableAudioSections;
            else
                readDpAudioEvents (bytes, at + 20, at + 20 + (std::size_t) length, index, soundbites, project, budget);
            break;
        }
    }
}

} // namespace sarnik

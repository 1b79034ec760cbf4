/*
 * Locates the header of each sound that a pattern slot names, sorts the headers by position and
 * gives each sound the stretch up to the next header. Names and sample paths are then looked for
 * inside those stretches. Texts that look like sample paths are found once for the whole archive
 * and shared by all sounds. Names take two passes, because a name is accepted only at the distance
 * from its sound that is most common in the archive. A sound whose header is missing or ambiguous
 * fails the read, while a missing name, path or length leaves just that value out.
 */
#include "Core/Readers/Maschine/MaschineSounds.h"

#include "Core/Formats/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace sarnik::maschine
{
namespace
{
struct FileHeader
{
    bool found = false;
    std::int64_t classNumber = 0;
    std::int64_t objectNumber = 0;
    std::int64_t kind = 0;
};

// Looks for a class number, object number and kind directly before the text, and falls back to the
// general object header search. Either way the class must be one of those given, so a path text in
// another kind of object is not taken as a file.
FileHeader findFileHeaderBefore (ArchiveView view, std::uint64_t textPosition, const std::set<std::int64_t>& classes)
{
    FileHeader header;
    if (const auto run = readNumberChainBefore (view, textPosition, 3))
    {
        const auto& r = *run;
        if (classes.count (r[0]) != 0 && r[1] >= 1 && r[2] >= 0 && r[2] <= 2)
            return { true, r[0], r[1], r[2] };
    }
    const auto object = findObjectHeaderBefore (view, textPosition);
    if (object.found && classes.count (object.classNumber) != 0)
        return { true, object.classNumber, object.objectNumber, object.kind };
    return header;
}

/** The bytes that every sample path text at `position` has: size byte 1 or 2,
    a length of 5 to 4096 within the archive, and a last byte that ends a sample
    file ending. Almost every place fails here, so it stays inline. */
inline bool mayBePathTextAt (ArchiveView view, std::uint64_t position)
{
    const auto* d = view.data;
    // The position must lie inside the archive: this byte is read without a check, and the
    // subtraction below relies on it too.
    const auto sizeByte = d[position];
    if (sizeByte != 1 && sizeByte != 2)
        return false;
    const auto rest = view.size - position - 1;
    // Makes sure the length bytes themselves exist before they are read.
    if (rest < sizeByte)
        return false;
    // The low byte comes first: 0x10 followed by 0x01 is 16 + 256 = 272.
    const std::uint64_t length = sizeByte == 1 ? d[position + 1] : d[position + 1] | ((std::uint64_t)d[position + 2] << 8);
    if (length < 5 || length > 4096 || length > rest - sizeByte)
        return false;
    // Setting bit 0x20 turns a capital letter into a small one and leaves the digit 3 as it is.
    // Other bytes may slip through; isPathTextAt checks the full ending.
    const auto last = (char)(d[position + 1 + sizeByte + length - 1] | 0x20);
    return last == 'v' || last == 'f' || last == 'c' || last == 'g' || last == '3';
}

// Runs the checks from cheapest to dearest. The text may have been overwritten even when the
// result is false, so use it only after true.
bool isPathTextAt (ArchiveView view, std::uint64_t position, TextAt& text)
{
    if (!mayBePathTextAt (view, position))
        return false;
    // The ending first: only a text that ends like a sample file is checked byte by byte.
    const auto length = tryNumberAt (view, position);
    if (!length.ok || length.value < 5 || length.value > 4096 || (std::uint64_t)length.value > view.size - length.end)
        return false;
    const std::string_view content ((const char*)view.data + length.end, (std::size_t)length.value);
    // Every ending's last letter is one of these: most numbers are turned away by one byte.
    const auto last = (char)(content.back() | 0x20);
    if ((last != 'v' && last != 'f' && last != 'c' && last != 'g' && last != '3') || !hasSampleFileEnding (content))
        return false;
    text = tryTextAt (view, position, 4096);
    return text.ok && text.text.size() >= 5 && looksLikeSamplePath (text.text);
}

/** Every place where isPathTextAt holds, in archive order. Such a text ends
    with a sample file ending, so the search runs from its dots: the text lies
    in a run of bytes of 0x20 and more, and its size byte (1 or 2, below 0x20)
    stands one to three bytes before that run. */
std::vector<std::uint64_t> findPathTexts (ArchiveView view)
{
    std::vector<std::uint64_t> places;
    const auto* d = view.data;
    // The last byte below 0x20 before `scanned`, for the run that ends there.
    std::uint64_t scanned = 0;
    // Stays unset until a low byte has been met; the run then starts at the beginning of the
    // archive.
    std::optional<std::uint64_t> lastLow;
    for (std::uint64_t x = 0; x < view.size;)
    {
        const void* hit = std::memchr (d + x, '.', (std::size_t)(view.size - x));
        if (hit == nullptr)
            break;
        x = (std::uint64_t)((const std::uint8_t*)hit - d);
        // A text ending in .aiff matches .aif as well and can give the same place twice, which is
        // removed at the end.
        for (const std::string_view ending : { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" })
        {
            if (view.size - x < ending.size())
                continue;
            bool same = true;
            for (std::size_t i = 1; i < ending.size() && same; ++i)
            {
                auto c = (char)d[x + i];
                if (c >= 'A' && c <= 'Z')
                    c = (char)(c - 'A' + 'a');
                same = c == ending[i];
            }
            if (!same)
                continue;
            const auto end = x + ending.size();
            if (end < scanned)
            {
                // Not met with ascending ends; found again from the start all the same.
                scanned = 0;
                lastLow.reset();
            }
            // Continues where the last search stopped, so the bytes are not scanned again for each
            // dot.
            for (; scanned < end; ++scanned)
                if (d[scanned] < 0x20)
                    lastLow = scanned;
            const auto runStart = lastLow ? *lastLow + 1 : 0;
            // How far back the size byte lies depends on the length bytes. Length 42 is 0x2A and
            // belongs to the run, so the size byte is one before it. Length 16 is below 0x20, so
            // it is two before. A length of two bytes has a high byte of at most 0x10, which puts
            // it three before.
            for (std::uint64_t back = 3; back >= 1; --back)
            {
                TextAt text;
                if (runStart >= back && isPathTextAt (view, runStart - back, text))
                    places.push_back (runStart - back);
            }
        }
        ++x;
    }
    // Callers search this list with lower_bound and take its first fitting entry, so the order
    // matters.
    std::sort (places.begin(), places.end());
    places.erase (std::unique (places.begin(), places.end()), places.end());
    return places;
}

// The first path text with an object header of another class than the audio-module files decides.
// Without one, no sample class is known.
std::optional<std::int64_t> findSamplePathClass (ArchiveView view, const std::vector<std::uint64_t>& pathTexts,
                                                 std::optional<std::int64_t> audioModuleFileClass)
{
    for (const auto i : pathTexts)
    {
        const auto header = findObjectHeaderBefore (view, i);
        if (header.found && (!audioModuleFileClass || header.classNumber != *audioModuleFileClass))
            return header.classNumber;
    }
    return std::nullopt;
}

/** A header candidate of a sound class occurrence: where the number after the
    object number starts. */
struct HeaderCandidate
{
    std::uint64_t occurrence = 0;
    std::uint64_t after = 0;
};

/** The occurrences of one sound class, indexed once by the object number they name. */
struct ClassOccurrences
{
    std::map<std::int64_t, std::vector<HeaderCandidate>> direct;
    std::map<std::int64_t, std::vector<HeaderCandidate>> versioned;
};

// Scans the archive once per class, so that looking up many sounds costs no further scans. A
// direct entry has the object number right after the class; a versioned one has 1 and a version
// from 0 to 19 in between. An occurrence followed by 1 can be entered in both maps, since it may
// be sound 1 or the start of the long form.
ClassOccurrences indexClassOccurrences (ArchiveView view, std::int64_t soundClass)
{
    ClassOccurrences index;
    const auto pattern = encodeArchiveNumber (soundClass);
    for (const auto o : findAllBytes (view, pattern, 0, view.size))
    {
        const auto n = tryNumberAt (view, o + pattern.size());
        if (!n.ok)
            continue;
        index.direct[n.value].push_back ({ o, n.end });
        if (n.value != 1)
            continue;
        const auto version = tryNumberAt (view, n.end);
        if (!version.ok || version.value < 0 || version.value > 19)
            continue;
        const auto again = tryNumberAt (view, version.end);
        if (again.ok && again.value != 1)
            index.versioned[again.value].push_back ({ o, again.end });
    }
    return index;
}

// Counts the occurrences before bound whose next number is 2. The position is that of the last
// match and is left alone without one, so it identifies a header only when the count is 1.
int countCandidates (ArchiveView view, const std::map<std::int64_t, std::vector<HeaderCandidate>>& index,
                     std::int64_t sound, std::uint64_t bound, std::uint64_t& position)
{
    int count = 0;
    const auto found = index.find (sound);
    if (found == index.end())
        return 0;
    for (const auto& candidate : found->second)
    {
        // Relies on the candidates standing in archive order, as the index was filled.
        if (candidate.occurrence >= bound)
            break;
        const auto next = tryNumberAt (view, candidate.after);
        if (next.ok && next.value == 2)
        {
            ++count;
            position = candidate.occurrence;
        }
    }
    return count;
}
} // namespace

// Builds a full path from a file name and the folder text stored after it. Position is moved past
// the texts used on success and is unchanged when nothing is returned.
std::optional<std::string> joinSplitSamplePath (ArchiveView view, std::uint64_t& position, std::string_view path)
{
    auto at = position;
    auto base = tryTextAt (view, at, 4096);
    // Two zeros may stand before the folder text; anything else there means this is not a split
    // path.
    if (!base.ok || base.text.empty())
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto zero = tryNumberAt (view, at);
            if (!zero.ok || zero.value != 0)
                return std::nullopt;
            at = zero.end;
        }
        base = tryTextAt (view, at, 4096);
    }
    // A folder must contain a slash, and a text that is itself a sample path belongs to another
    // file.
    if (!base.ok || base.text.empty() || base.text.find ('/') == std::string_view::npos ||
        looksLikeSamplePath (base.text))
        return std::nullopt;
    // This text is not part of the result. It must be present and free of slashes to confirm the
    // layout, and its end is where reading goes on.
    const auto last = tryTextAt (view, base.end, 4096);
    if (!last.ok || last.text.empty() || last.text.find ('/') != std::string_view::npos)
        return std::nullopt;
    // Leaves exactly one slash at the joint: "/Drums/" and "Kick.wav" give "/Drums/Kick.wav", and
    // a folder of just "/" gives "/Kick.wav".
    auto folder = base.text;
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix (1);
    position = last.end;
    return std::string (folder) + "/" + std::string (path);
}

// Accepts the length only when the numbers around it fit: a number p above 1, possibly after 1 and
// 0, then p + 1 to p + 4, a zero and the same float twice. For p = 30 the four are 31 to 34.
std::optional<double> readAudioModuleLength (ArchiveView view, std::uint64_t position)
{
    try
    {
        ArchiveCursor cursor (view, position);
        auto p = cursor.readNumber();
        if (p == 1)
        {
            cursor.expectNumber (0);
            p = cursor.readNumber();
        }
        if (p <= 1)
            return std::nullopt;
        for (std::int64_t i = 1; i <= 4; ++i)
        {
            const auto expected = checkedAdd (p, i);
            if (!expected || cursor.readNumber() != *expected)
                return std::nullopt;
        }
        cursor.expectNumber (0);
        const auto a = cursor.readFloat();
        const auto b = cursor.readFloat();
        // NaN is turned away as well, since it is unequal to itself.
        if (a != b || !std::isfinite (a) || a <= 0.0f)
            return std::nullopt;
        return (double)a;
    }
    catch (const Unreadable&)
    {
        // Running out of data or meeting a wrong number costs only the length, not the project.
        return std::nullopt;
    }
}

SoundTable readMaschineSounds (ArchiveView view, std::uint32_t version, const std::vector<PatternRecord>& patterns,
                               std::optional<std::int64_t> audioModuleFileClass)
{
    SoundTable table;
    // For each sound, the start of the first pattern in the list that names it. Its header, name
    // and paths must lie before that point.
    std::map<std::int64_t, std::uint64_t> bounds;
    std::map<std::int64_t, std::int64_t> soundClasses;
    for (const auto& pattern : patterns)
        for (const auto& slot : pattern.slots)
            if (bounds.emplace (slot.sound, pattern.start).second)
                soundClasses[slot.sound] = pattern.soundClass;

    // One index per sound class, built when the first sound of that class comes up.
    std::map<std::int64_t, ClassOccurrences> occurrences;
    struct Located
    {
        std::uint64_t header = 0;
        std::int64_t sound = 0;
    };
    std::vector<Located> located;
    for (const auto& [sound, bound] : bounds)
    {
        // The first pattern starting at the bound names the class; the slots' class is that pattern's.
        const auto soundClass = soundClasses[sound];
        auto found = occurrences.find (soundClass);
        if (found == occurrences.end())
            found = occurrences.emplace (soundClass, indexClassOccurrences (view, soundClass)).first;
        std::uint64_t position = 0;
        auto count = countCandidates (view, found->second.direct, sound, bound, position);
        // For sound 1 the long form is left out, because the index does not enter object number 1
        // there.
        if (sound != 1)
        {
            std::uint64_t longForm = 0;
            const auto more = countCandidates (view, found->second.versioned, sound, bound, longForm);
            if (count == 0)
                position = longForm;
            count += more;
        }
        // Both forms count together, so one header of each form is as ambiguous as two of the
        // same.
        if (count != 1)
            throw Unreadable ("header of a sound not unique");
        located.push_back ({ position, sound });
    }
    // The sounds were visited by object number. Sorting by position makes the following entry the
    // end of each sound's stretch.
    std::sort (located.begin(), located.end(), [] (const Located& a, const Located& b)
               { return a.header != b.header ? a.header < b.header : a.sound < b.sound; });

    std::set<std::int64_t> fileClasses;
    const auto pathTexts = findPathTexts (view);
    if (const auto pathClass = findSamplePathClass (view, pathTexts, audioModuleFileClass))
        fileClasses.insert (*pathClass);
    if (audioModuleFileClass)
        fileClasses.insert (*audioModuleFileClass);

    struct NameCandidate
    {
        std::string name;
        std::int64_t offset = 0;
    };
    std::map<std::int64_t, NameCandidate> candidates;
    std::map<std::int64_t, int> offsetCounts;
    // First pass: each sound's first readable object name casts a vote for the difference between
    // the two object numbers.
    for (std::size_t k = 0; k < located.size(); ++k)
    {
        const auto s = located[k].sound;
        const auto h = located[k].header;
        const auto next = k + 1 < located.size() ? located[k + 1].header : view.size;
        // The search stops at the next sound or the first pattern using this one, whichever comes
        // first. The stored region is wider and runs to the next header.
        const auto limit = std::min (next, bounds[s]);
        table.regions[s] = { h, next };
        for (auto j = h; j < limit; ++j)
        {
            const auto name = readObjectName (view, j, version);
            if (!name.ok)
                continue;
            // The first readable name ends the search even when it crosses the limit; such a sound
            // casts no vote.
            if (name.end <= limit)
                if (const auto offset = checkedSubtract (name.objectNumber, s))
                {
                    candidates[s] = { name.name, *offset };
                    ++offsetCounts[*offset];
                }
            break;
        }
    }
    int best = 0;
    for (const auto& [offset, count] : offsetCounts)
        if (count > best)
        {
            best = count;
            table.nameOffset = offset;
        }
    // A tie for first place leaves no offset valid, and then no sound gets a name. With offset 7
    // from fourteen sounds and 9 from two, 7 wins and the two stay unnamed.
    table.nameOffsetFound = best > 0 && std::count_if (offsetCounts.begin(), offsetCounts.end(), [best] (const auto& entry)
                                                       { return entry.second == best; }) == 1;

    for (std::size_t k = 0; k < located.size(); ++k)
    {
        const auto s = located[k].sound;
        const auto h = located[k].header;
        const auto next = k + 1 < located.size() ? located[k + 1].header : view.size;
        const auto limit = std::min (next, bounds[s]);
        MaschineSound sound;
        sound.objectNumber = s;
        const auto candidate = candidates.find (s);
        if (candidate != candidates.end() && table.nameOffsetFound && candidate->second.offset == table.nameOffset &&
            !looksLikeSamplePath (candidate->second.name))
            sound.name = candidate->second.name;
        // A path's own bytes are not searched again for another.
        std::uint64_t resume = h;
        if (!fileClasses.empty())
            for (auto place = std::lower_bound (pathTexts.begin(), pathTexts.end(), h);
                 place != pathTexts.end() && *place < limit; ++place)
            {
                const auto i = *place;
                if (i < resume)
                    continue;
                TextAt text;
                if (!isPathTextAt (view, i, text) || text.end > limit)
                    continue;
                // Without a header resume stays put, so a later place overlapping this text is
                // still tried.
                const auto header = findFileHeaderBefore (view, i, fileClasses);
                if (!header.found)
                    continue;
                // A split path moves this past its folder texts, so that the length is read from
                // behind everything that belongs to the path.
                auto after = text.end;
                std::optional<std::string> path;
                if (header.kind == 2)
                    path = joinSplitSamplePath (view, after, text.text);
                else
                    path = std::string (text.text);
                // A path that is not UTF-8 names no file this program can find.
                if (path && !isWellFormedUtf8 (*path))
                    path.reset();
                if (path)
                {
                    // A repeated path is listed once, but its audio-module file is still recorded
                    // below, since events refer to files by object number.
                    if (std::find (sound.samplePaths.begin(), sound.samplePaths.end(), *path) == sound.samplePaths.end())
                        sound.samplePaths.push_back (*path);
                    if (audioModuleFileClass && *audioModuleFileClass == header.classNumber)
                        table.audioModuleFiles[header.objectNumber] = {
                            s, *path, header.kind == 1 ? std::nullopt : readAudioModuleLength (view, after)
                        };
                }
                // Also reached when the path was rejected, so the bytes of an unusable path are
                // not taken for another one.
                resume = text.end;
            }
        table.sounds[s] = std::move (sound);
        table.positions[s] = h;
    }
    return table;
}

} // namespace sarnik::maschine

#include "Core/Readers/Cubase/CubaseAudioEvents.h"

#include "Core/Readers/Cubase/CubaseGlobalTracks.h"

#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
bool endsWith (const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare (text.size() - tail.size(), tail.size(), tail) == 0;
}

const std::uint8_t warpTag[14] = { 0, 0, 0, 0x0A, 'W', 'a', 'r', 'p', 's', 'c', 'a', 'l', 'e', 0 };

void readWarpScale (CubaseArchiveReader& reader, std::uint64_t from, std::uint64_t clipEnd, CubaseAudioEvent& event,
                    std::uint64_t key)
{
    for (auto at = from; at + 16 <= clipEnd; ++at)
    {
        if (std::memcmp (reader.data + at, warpTag, 14) != 0)
            continue;
        auto typeAt = at + 14;
        if (reader.readArchiveNumber (typeAt, 2) != 34)
            throw cubase::Failure ("warp scale type");
        auto headAt = at + 16;
        const auto head = reader.readObjectHead (headAt);
        reader.checkInsideParent (head, clipEnd);
        if (head.className != "PAudioWarpScale")
            throw cubase::Failure ("warp scale class");
        const auto a = head.start;
        const auto b = head.end;
        auto countAt = a;
        const auto count = b - a >= 4 ? reader.readArchiveNumber (countAt, 4) : 0;
        if (b - a < 4 || count == 0 || (b - a - 4) / 24 < count || b - a != 24 * count + 36)
            throw cubase::Failure ("warp scale size");
        auto points = std::make_shared<std::vector<CubaseWarpPoint>>();
        points->reserve ((std::size_t) count);
        auto pointAt = a + 4;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            CubaseWarpPoint point;
            point.contentSamples = reader.readArchiveReal (pointAt, 8);
            point.time = reader.readArchiveReal (pointAt, 8);
            if (! std::isfinite (point.contentSamples) || ! std::isfinite (point.time)
                || (! points->empty()
                    && (! (point.contentSamples > points->back().contentSamples) || ! (point.time > points->back().time))))
                throw cubase::Failure ("warp scale points");
            points->push_back (point);
        }
        event.warpPoints = points;
        reader.clipWarpPoints[key] = points;
        return;
    }
}
} // namespace

namespace
{
/** An FNPath object's path and, when its texts agree on the file's type,
    the folder it names. */
CubaseArchiveReader::FilePath readFilePath (CubaseArchiveReader& reader, const CubaseObjectHead& pathObject)
{
    CubaseArchiveReader::FilePath file;
    auto pathAt = pathObject.start;
    file.path = reader.readArchiveText (pathAt);
    if (pathObject.end < pathAt)
        throw cubase::Failure ("FNPath boundary exceeded");
    CubaseLimitScope pathScope (reader, pathObject.end);
    reader.checkArchiveRange (pathAt, 4);
    pathAt += 4;
    const auto t2 = reader.readArchiveText (pathAt);
    const auto t3 = reader.readArchiveText (pathAt);
    reader.readArchiveText (pathAt);
    reader.checkArchiveRange (pathAt, 6);
    pathAt += 6;
    const auto t5 = reader.readArchiveText (pathAt);
    const auto x = "." + t2;
    if (! t2.empty() && t2 == t3 && x.size() < file.path.size() && endsWith (file.path, x) && ! t5.empty()
        && (t5.back() == '/' || t5.back() == '\\'))
        file.folder = t5;
    return file;
}

/** The path of the FNPath whose length word is at the key, read before or
    read there now; the slot holding the key is where a failure points. */
CubaseArchiveReader::FilePath filePathAtKey (CubaseArchiveReader& reader, std::uint64_t key, std::uint64_t slot)
{
    if (const auto found = reader.filePaths.find (key); found != reader.filePaths.end())
        return found->second;
    const auto object = cubaseObjectAtKey (reader, key, "FNPath");
    if (! object)
        reader.failAt (slot, ": reference to no FNPath");
    auto file = readFilePath (reader, *object);
    reader.filePaths[key] = file;
    return file;
}

/** A word with the top bit clear and not 0 in an object slot names an object
    written before, by the key of its length word: nothing else follows it. */
bool holdsReference (const CubaseArchiveReader& reader, std::uint64_t slot)
{
    const auto word = reader.wordAt (slot);
    return word != 0 && ! reader.topBitSet (word);
}

/** A PAudioClip's payload [clipStart, clipEnd), its length word at the key:
    its name, time base, path, folder and warp points, into the event and the
    reader's maps. */
void readAudioClip (CubaseArchiveReader& reader, std::uint64_t key, std::uint64_t clipStart, std::uint64_t clipEnd,
                    CubaseAudioEvent& event)
{
    CubaseLimitScope clipScope (reader, clipEnd);
    auto cursor = clipStart;
    event.name = reader.readArchiveText (cursor);
    reader.clipNames[key] = event.name;
    const auto timeWord = reader.readArchiveNumber (cursor, 4);
    event.timeBase = timeWord == 10 ? 1 : timeWord == 0 ? 2 : 0;
    reader.clipTimeBases[key] = event.timeBase;
    if (timeWord == 10)
    {
        // A linear clip stores the length of one sample: its seconds are known without its file.
        const auto sampleSeconds = reader.readArchiveReal (cursor, 8);
        if (std::isfinite (sampleSeconds) && sampleSeconds > 0.0 && sampleSeconds < 1.0)
        {
            event.sampleSeconds = sampleSeconds;
            reader.clipSampleSeconds[key] = sampleSeconds;
        }
    }
    else
    {
        // Two object slots, as after a list node's time base: the first clip
        // that needs an object shared with others holds it whole in a slot.
        reader.readOptionalObject (cursor);
        reader.readOptionalObject (cursor);
    }
    auto hitpointsAt = cursor;
    const auto hitpoints = reader.readArchiveNumber (hitpointsAt, 4);
    if (clipEnd < hitpointsAt || (clipEnd - hitpointsAt) / (reader.wordWidth + 1) < hitpoints)
        throw cubase::Failure ("hitpoint count exceeds PAudioClip");
    cursor = hitpointsAt;
    for (std::uint64_t i = 0; i < hitpoints; ++i)
    {
        if (holdsReference (reader, cursor))
        {
            cursor += reader.wordWidth;
            continue;
        }
        const auto hitpoint = reader.readObjectHead (cursor);
        reader.checkInsideParent (hitpoint, clipEnd);
    }
    CubaseArchiveReader::FilePath file;
    if (holdsReference (reader, cursor))
    {
        // A second clip of a file refers to the FNPath the first one wrote.
        file = filePathAtKey (reader, reader.wordAt (cursor), cursor);
        cursor += reader.wordWidth;
    }
    else
    {
        const auto pathObject = reader.readObjectHead (cursor);
        reader.checkInsideParent (pathObject, clipEnd);
        if (pathObject.className != "FNPath")
            throw cubase::Failure ("FNPath is missing");
        file = readFilePath (reader, pathObject);
        reader.filePaths[pathObject.start - reader.wordWidth] = file;
    }
    event.path = file.path;
    event.folder = file.folder;
    reader.clipPaths[key] = event.path;
    reader.clipFolders[key] = event.folder;
    readWarpScale (reader, cursor, clipEnd, event, key);
}

/** A clip named by its key before the event that holds it (or held in a place
    the reader passes over) is read where the key says, when the class text
    before it names a PAudioClip. False when there is none or it does not read. */
bool readAudioClipAtKey (CubaseArchiveReader& reader, std::uint64_t key)
{
    const auto object = cubaseObjectAtKey (reader, key, "PAudioClip");
    if (! object.has_value())
        return false;
    CubaseAudioEvent clip;
    try
    {
        readAudioClip (reader, key, object->start, object->end, clip);
    }
    catch (const cubase::Failure&)
    {
        reader.clipPaths.erase (key);
        reader.clipNames.erase (key);
        reader.clipTimeBases.erase (key);
        reader.clipFolders.erase (key);
        reader.clipWarpPoints.erase (key);
        reader.clipSampleSeconds.erase (key);
        return false;
    }
    return true;
}
} // namespace

CubaseAudioEvent readCubaseAudioEvent (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    CubaseAudioEvent event;
    const auto start = head.start;
    const auto end = head.end;
    if (end - start < 26)
        reader.failAt (start, ": audio header is cut off");
    auto offset = start;
    const auto eventHead = reader.readEventHead (offset);
    event.flags = eventHead.flags;
    event.start = eventHead.start;
    event.length = eventHead.length;
    event.offset = eventHead.offset;
    const auto slot = start + 26;
    if (end < slot || end - slot < reader.wordWidth)
    {
        ++reader.archive.counts["cubase_audio_inneres_ungueltig"];
        return event;
    }

    const auto word = reader.wordAt (slot);
    if (! reader.topBitSet (word))
    {
        const auto key = word;
        auto path = reader.clipPaths.find (key);
        if (path == reader.clipPaths.end() && readAudioClipAtKey (reader, key))
            path = reader.clipPaths.find (key);
        if (path == reader.clipPaths.end())
            ++reader.archive.counts["cubase_audio_verweis_vor_erklaerung"];
        else
            event.path = path->second;
        if (const auto found = reader.clipFolders.find (key); found != reader.clipFolders.end())
            event.folder = found->second;
        if (const auto found = reader.clipNames.find (key); found != reader.clipNames.end())
            event.name = found->second;
        if (const auto found = reader.clipTimeBases.find (key); found != reader.clipTimeBases.end())
            event.timeBase = found->second;
        if (const auto found = reader.clipWarpPoints.find (key); found != reader.clipWarpPoints.end())
            event.warpPoints = found->second;
        if (const auto found = reader.clipSampleSeconds.find (key); found != reader.clipSampleSeconds.end())
            event.sampleSeconds = found->second;
        return event;
    }

    CubaseLimitScope eventScope (reader, end);
    auto at = slot;
    const auto className = reader.readClassName (at);
    const auto key = at;
    const auto length = reader.readArchiveNumber (at, reader.wordWidth);
    const auto clipStart = at;
    if (end < clipStart || reader.limit - clipStart < length || end - clipStart < length)
        reader.failAt (clipStart, ": MAudioEvent exceeds its parent object");
    const auto clipEnd = clipStart + length;
    reader.clipPaths[key] = std::nullopt;
    if (className != "PAudioClip")
    {
        ++reader.archive.counts["cubase_audio_inneres_ungueltig"];
        return event;
    }
    readAudioClip (reader, key, clipStart, clipEnd, event);
    return event;
}

} // namespace sarnik

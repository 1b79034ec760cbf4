/*
 * Decodes the tempo, time signature and marker records of an archive and walks the end of the root
 * object that names their tracks. The root walk meets a track either in place or as a key, the
 * offset of an object's length word. For a key, the class name is looked up in the bytes before it
 * and the body goes to dispatchCubaseObject. Results and counters live in the shared reader, whose
 * tempo and signature counts keep a second track of either kind out. Bad tempo, signature or root
 * data goes to failAt, while an unreadable marker or track reference is passed over.
 */
#include "Core/Readers/Cubase/CubaseGlobalTracks.h"

#include "Core/Readers/Cubase/CubaseTracks.h"

#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
// Both names count as one kind, so the guard in readCubaseObjectAtKey holds for either layout of
// the root.
bool isTempoClass (const std::string& name)
{
    return name == "MTempoTrackEvent" || name == "TTempoTrack";
}

bool isSignatureClass (const std::string& name)
{
    return name == "MSignatureTrackEvent" || name == "TSignatureTrack";
}
} // namespace

void readCubaseTempoTrack (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    // Raised before the body is parsed, because the root tail and readCubaseObjectAtKey test it to
    // detect a second tempo track.
    ++reader.tempoTrackCount;
    auto offset = head.start;
    const auto count = reader.readArchiveNumber (offset, 4);
    const auto recordsStart = offset;
    // Dividing the space left avoids an overflow in 22 * count, and testing the end first keeps
    // the subtraction from wrapping. With 50 bytes left, 50 / 22 gives 2, so a count of 3 fails
    // before a record is read.
    if (count == 0 || head.end < recordsStart || (head.end - recordsStart) / 22 < count)
        reader.failAt (recordsStart, ": invalid tempo count");
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto at = recordsStart + 22 * i;
        const auto record = at;
        CubaseTempoEvent event;
        event.beatSeconds = reader.readArchiveReal (at, 4);
        // Infinity would pass the second test, so the finite test is needed too; NaN, zero and
        // negative values are refused as well.
        if (! std::isfinite (event.beatSeconds) || ! (event.beatSeconds > 0.0))
            reader.failAt (record, ": invalid tempo");
        event.seconds = reader.readArchiveReal (at, 8);
        event.ticks = reader.readArchiveReal (at, 8);
        event.rampType = (std::uint16_t) reader.readArchiveNumber (at, 2);
        reader.archive.tempoEvents.push_back (event);
    }
    auto tail = recordsStart + 22 * count;
    const auto tailStart = tail;
    reader.archive.fixedTempo = (float) reader.readArchiveReal (tail, 4);
    reader.archive.tempoMode = (std::uint16_t) reader.readArchiveNumber (tail, 2);
    // The count check above covers the records alone, so the 4 + 2 bytes behind them need their
    // own check against the body's end.
    if (head.end < tailStart + 6)
        reader.failAt (tailStart, ": truncated tempo data");
}

// Takes 4 + 2 + 2 bytes from a record whatever its size; with a size of 16 the index arithmetic
// steps over the other 8. The size must not be zero, since it divides the space left.
void readCubaseSignatureTrack (CubaseArchiveReader& reader, const CubaseObjectHead& head, std::uint32_t recordSize)
{
    ++reader.signatureTrackCount;
    auto offset = head.start;
    const auto count = reader.readArchiveNumber (offset, 4);
    const auto recordsStart = offset;
    if (count == 0 || head.end < recordsStart || (head.end - recordsStart) / recordSize < count)
        reader.failAt (recordsStart, ": invalid time signature count");
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto at = recordsStart + recordSize * i;
        const auto record = at;
        CubaseSignatureEvent event;
        event.position = (double) reader.readArchiveNumber (at, 4);
        event.numerator = (std::int32_t) reader.readArchiveNumber (at, 2);
        event.denominator = (std::int32_t) reader.readArchiveNumber (at, 2);
        if (event.denominator == 0)
            reader.failAt (record, ": time signature denominator is zero");
        reader.archive.signatureEvents.push_back (event);
    }
    const auto end = recordsStart + (std::uint64_t) recordSize * count;
    // Records of 8 bytes must fill the body exactly: 3 of them behind the 4 byte count make a body
    // of 28 bytes. Larger records may be followed by more data.
    if (recordSize == 8 && end != head.end)
        reader.failAt (end, ": unknown time signature size");
}

void readCubaseMarker (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    // Bounds the reads below by the marker's own body, so a wrong text length cannot run on into
    // the next object.
    CubaseLimitScope scope (reader, head.end);
    try
    {
        auto offset = head.start;
        CubaseMarker marker;
        marker.name = reader.readArchiveText (offset);
        reader.checkArchiveRange (offset, 6);
        offset += 6;
        marker.start = reader.readArchiveReal (offset, 8);
        marker.length = reader.readArchiveReal (offset, 8);
        // NaN < 0.0 is false, so the range tests alone would let NaN through.
        if (! std::isfinite (marker.start) || ! std::isfinite (marker.length) || marker.start < 0.0 || marker.length < 0.0)
            throw cubase::Failure ("invalid marker time");
        marker.isRange = head.className == "MRangeMarkerEvent";
        // Stored last, so a marker that fails above leaves nothing behind but the raised count.
        reader.archive.markers.push_back (std::move (marker));
    }
    catch (const cubase::Failure&)
    {
        ++reader.archive.unreadMarkers;
    }
}

void readCubaseRootTail (CubaseArchiveReader& reader, const CubaseObjectHead& root, std::uint64_t offset)
{
    const auto end = root.end;
    const auto count = reader.readArchiveNumber (offset, 4);
    // A field takes at least 6 bytes, 4 before its type and 2 for the type, which bounds a damaged
    // count before the loop.
    if (end < offset || (end - offset) / 6 < count)
        reader.failAt (offset, ": invalid root fields");
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto field = offset;
        auto typeAt = field + 4;
        const auto type = reader.readArchiveNumber (typeAt, 2);
        // typeAt has already moved past the type to the value. Types 1 and 4 carry 8 bytes;
        // otherwise the low four bits decide, so 0x12 and 0x18 both hold an object slot that may
        // be empty.
        if (type == 1 || type == 4)
        {
            if (typeAt > reader.limit || reader.limit - typeAt < 8)
                reader.failAt (typeAt, ": file is cut off");
            offset = typeAt + 8;
        }
        else if ((type & 0xF) == 2 || (type & 0xF) == 8)
        {
            offset = typeAt;
            if (const auto slot = reader.readOptionalObject (offset))
                reader.checkInsideParent (*slot, end);
        }
        else
            reader.failAt (field + 4, ": unknown root field type");
    }

    reader.checkArchiveRange (offset, 2);
    offset += 2;
    // This word tells two layouts apart. With the top bit clear, a counted list of groups comes
    // first; with it set, the word already belongs to the FNPath object. The same flag selects the
    // class names expected for the tempo and signature slots.
    const bool groups = ! reader.topBitSet (reader.wordAt (offset));
    if (groups)
    {
        const auto groupCount = reader.readArchiveNumber (offset, 4);
        if (end < offset || (end - offset) / reader.wordWidth < groupCount)
            reader.failAt (offset, ": invalid group count");
        for (std::uint64_t i = 0; i < groupCount; ++i)
        {
            const auto head = reader.readObjectHead (offset);
            reader.checkInsideParent (head, end);
        }
    }
    for (const char* expected : { "FNPath", "PPool" })
    {
        const auto head = reader.readObjectHead (offset);
        reader.checkInsideParent (head, end);
        if (head.className != expected)
            reader.failAt (head.start, std::string (": ") + expected + " is missing");
    }

    // Error texts use the first list in both layouts; the class checks use the second.
    const char* firstNames[] = { "MMarkerTrackEvent", "MTempoTrackEvent", "MSignatureTrackEvent" };
    const char* expectedNames[] = { "MMarkerTrackEvent", groups ? "MTempoTrackEvent" : "TTempoTrack",
                                    groups ? "MSignatureTrackEvent" : "TSignatureTrack" };
    for (int slot = 0; slot < 3; ++slot)
    {
        const std::string name = firstNames[slot];
        const std::string expected = expectedNames[slot];
        const auto slotOffset = offset;
        const auto word = reader.wordAt (offset);
        // A set top bit means the object is stored right here; otherwise the word is the key of an
        // object stored elsewhere.
        if (reader.topBitSet (word))
        {
            const auto head = reader.readObjectHead (offset);
            reader.checkInsideParent (head, end);
            if (head.className != expected)
                reader.failAt (head.start, ": " + name + " is missing");
            // Without this, the events of a second track would be appended behind those of the
            // first.
            if ((slot == 1 && reader.tempoTrackCount > 0) || (slot == 2 && reader.signatureTrackCount > 0))
                reader.failAt (head.start, ": " + name + " is duplicated");
            dispatchCubaseObject (reader, head, nullptr);
            continue;
        }
        // The call returns quietly when the key leads to no such object or a track of that kind
        // was read before. The lookup after it turns this into a failure, and also catches a key
        // whose object has another class.
        if (reader.objectClasses.count (word) == 0)
            readCubaseObjectAtKey (reader, word, expected);
        const auto found = reader.objectClasses.find (word);
        if (found == reader.objectClasses.end() || found->second != expected)
            reader.failAt (slotOffset, ": reference to " + name + " has no target");
        // A reference takes one word in the root, however long its target is.
        offset = slotOffset + reader.wordWidth;
    }
}

std::string classNameBeforeObject (CubaseArchiveReader& reader, std::uint64_t key,
                                   std::initializer_list<const char*> candidates)
{
    const auto w = reader.wordWidth;
    try
    {
        // A set top bit here means readClassName can resolve the name from this word. If that
        // fails, the search for a spelled-out name still runs. The class returned need not be one
        // of the candidates, so callers compare it themselves.
        if (key >= w && reader.topBitSet (reader.wordAt (key - w)))
        {
            auto at = key - w;
            return reader.readClassName (at);
        }
    }
    catch (const cubase::Failure&)
    {
    }
    for (const char* candidate : candidates)
    {
        const auto nameLength = std::strlen (candidate);
        // A spelled-out name is an all ones word, a text and 2 more bytes before the key; the
        // stored length may be one more than the name's. For "TTempoTrack", 11 characters, length
        // 12 puts the text at key - 18, and reading it must end at key - 2.
        for (const auto length : { nameLength + 1, nameLength })
        {
            try
            {
                // Keeps the subtractions below from wrapping: with 4 byte words and a length of 12
                // the key must be at least 22.
                if (key < w + length + 6)
                    continue;
                const auto textAt = key - length - 6;
                if (reader.wordAt (textAt - w) != reader.allOnes())
                    continue;
                auto at = textAt;
                const auto text = reader.readArchiveText (at);
                if (text == candidate && at == key - 2)
                    return candidate;
            }
            catch (const cubase::Failure&)
            {
            }
        }
    }
    return {};
}

std::optional<CubaseObjectHead> cubaseObjectAtKey (CubaseArchiveReader& reader, std::uint64_t key,
                                                   const std::string& className)
{
    const auto w = reader.wordWidth;
    if (key < w || key >= reader.limit || reader.limit - key < w)
        return std::nullopt;
    if (classNameBeforeObject (reader, key, { className.c_str() }) != className)
        return std::nullopt;
    auto at = key;
    const auto length = reader.readArchiveNumber (at, w);
    if (reader.limit - at < length)
        return std::nullopt;
    // With 4 byte words, a key of 100 and a length of 40 give a body from 104 to 144.
    return CubaseObjectHead { className, at, at + length };
}

// Unlike cubaseObjectAtKey, this reports a body that runs past the limit as a failure; a key
// without the expected class is still ignored.
void readCubaseObjectAtKey (CubaseArchiveReader& reader, std::uint64_t key, const std::string& expected)
{
    if (key < reader.wordWidth || key >= reader.limit)
        return;
    if (classNameBeforeObject (reader, key, { expected.c_str() }) != expected)
        return;
    auto at = key;
    const auto length = reader.readArchiveNumber (at, reader.wordWidth);
    if (reader.limit - at < length)
        reader.failAt (at, ": file is cut off");
    if ((isTempoClass (expected) && reader.tempoTrackCount > 0)
        || (isSignatureClass (expected) && reader.signatureTrackCount > 0))
        return;
    dispatchCubaseObject (reader, { expected, at, at + length }, nullptr);
}

void readCubaseTrackReference (CubaseArchiveReader& reader, std::uint64_t offset)
{
    // Failures while looking for the track are dropped without a count; failures while reading it
    // are counted by the inner handler.
    try
    {
        const auto word = reader.wordAt (offset);
        // Leaves out a zero slot, an object stored in place, one already known and a key outside
        // the readable range. A key smaller than one word has no room for a class before it.
        if (word == 0 || reader.topBitSet (word) || reader.objectClasses.count (word) != 0 || word < reader.wordWidth
            || word >= reader.limit)
            return;
        const auto name = classNameBeforeObject (reader, word,
                                                 { "MInstrumentTrackEvent", "MMidiTrackEvent", "MAudioTrackEvent",
                                                   "MDrumTrackEvent", "MSamplerTrackEvent", "MFolderTrack" });
        // Passing the candidates is not enough, since a name resolved from a class word comes back
        // even when it is not among them.
        if (name != "MInstrumentTrackEvent" && name != "MMidiTrackEvent" && name != "MAudioTrackEvent"
            && name != "MDrumTrackEvent" && name != "MSamplerTrackEvent" && name != "MFolderTrack")
            return;
        const auto folder = reader.currentFolder;
        try
        {
            auto at = word;
            const auto length = reader.readArchiveNumber (at, reader.wordWidth);
            if (reader.limit - at < length)
                reader.failAt (at, ": object is cut off");
            dispatchCubaseObject (reader, { name, at, at + length }, nullptr);
        }
        catch (const cubase::Failure&)
        {
            // A track that breaks off partway may have changed the current folder, which would
            // misplace the tracks read after it.
            reader.currentFolder = folder;
            ++reader.archive.counts["cubase_audio_spur_verweis_unlesbar"];
        }
    }
    catch (const cubase::Failure&)
    {
    }
}

} // namespace sarnik

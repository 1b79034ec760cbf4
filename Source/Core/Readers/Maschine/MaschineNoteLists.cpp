/*
 * Locates the event classes of an archive and reads its note lists with them. A class is written
 * with its name and version at its first use and with its bare number afterwards, so the table
 * keeps the position of each such header along with the number. locateEventClasses has to run
 * first, since both list readers depend on its table. Events have no length field, so each known
 * kind is read number by number, and whatever doesn't fit ends the reading. readFirstNoteList
 * reports this by throwing Unreadable, readNoteList by a result without ok.
 */
#include "Core/Readers/Maschine/MaschineNoteLists.h"

#include <algorithm>
#include <set>

namespace sarnik::maschine
{
namespace
{
const char* const noteEventName = "NI::MASCHINE::DATA::NoteEvent";
const char* const audioEventName = "NI::MASCHINE::DATA::AudioEvent";
const char* const midiEventName = "NI::MASCHINE::DATA::MidiEvent";
const char* const modulationEventName = "NI::MASCHINE::DATA::FloatModulationEvent";
// Bounds a count taken from the file before it drives a loop.
constexpr std::int64_t maximumEvents = 1000000;
constexpr std::int64_t maximumLength = 100000000;

bool isInRange (std::int64_t value, std::int64_t maximum)
{
    return value >= 0 && value <= maximum;
}

/** Appends a valid note or counts a skipped one. */
void readNoteEvent (ArchiveCursor& cursor, std::uint32_t version, bool firstOfClass, std::int64_t start,
                    NoteListRecord& list)
{
    // The first note of a version-20 archive carries two more numbers. Length is at index 1 in
    // both forms, while key and velocity are the last two, so they are indexed from the end.
    const int n = (version == 20 && firstOfClass) ? 6 : 4;
    std::int64_t numbers[6] {};
    for (int i = 0; i < n; ++i)
    {
        // Version 20 has one extra byte just before the key: ahead of index 4 in the long form and
        // of index 2 in the short one.
        if (version == 20 && i == n - 2)
            cursor.readByte();
        numbers[i] = cursor.readNumber();
    }
    const auto length = numbers[1];
    const auto key = numbers[(std::size_t)n - 2];
    const auto velocity = numbers[(std::size_t)n - 1];
    // All numbers have been consumed by now, so a note out of range can be dropped without losing
    // the position of the next event.
    if (start >= 0 && isInRange (length, maximumLength) && isInRange (key, 127) && isInRange (velocity, 127))
        list.notes.push_back ({ start, length, (std::int32_t)key, (std::int32_t)velocity });
    else
        ++list.skipped;
}

AudioEventRecord readAudioEvent (ArchiveCursor& cursor, const EventClassTable& table, std::int64_t start)
{
    AudioEventRecord event;
    event.start = start;
    event.first = cursor.readNumber();
    event.second = cursor.readNumber();
    const auto c = cursor.readNumber();
    // Without a known file class, a positive number is all that can be demanded.
    if (table.audioModuleFileFound ? c != table.audioModuleFileClass : c <= 0)
        throw Unreadable ("class in an audio event");
    event.reference = cursor.readNumber();
    if (event.reference <= 0)
        throw Unreadable ("reference in an audio event");
    return event;
}

// After two unchecked numbers and a -1, the list ends with another -1, or with a known event class
// followed by an object number that belongs to this list. Anything else means the events before
// were misread.
template <typename Contains>
void checkListEnd (ArchiveCursor& cursor, const std::vector<std::int64_t>& known, const Contains& contains)
{
    cursor.readNumber();
    cursor.readNumber();
    cursor.expectNumber (-1);
    const auto r = cursor.readNumber();
    if (r == -1)
        return;
    if (std::find (known.begin(), known.end(), r) == known.end())
        throw Unreadable ("list end");
    const auto object = cursor.readNumber();
    if (!contains (object))
        throw Unreadable ("list end reference");
}

void checkListEnd (ArchiveCursor& cursor, const std::vector<std::int64_t>& known,
                   const std::vector<std::int64_t>& objects)
{
    checkListEnd (cursor, known, [&objects] (std::int64_t object)
                  { return std::find (objects.begin(), objects.end(), object) != objects.end(); });
}

/** The object numbers of a note list, checked as they come: from the list's
    own number on they run without a gap; smaller ones are only kept. */
class ListObjects
{
public:
    explicit ListObjects (std::int64_t listNumber) : first (listNumber), next (listNumber) {}

    void add (std::int64_t object)
    {
        // For list 50, the numbers 50, 51, 52 move next to 53. A 30 is set aside in below, and a
        // 54 arriving while 53 is due throws.
        if (object < first)
        {
            below.push_back (object);
            return;
        }
        // An overflow of the successor is treated like a gap.
        const auto following = checkedAdd (next, 1);
        if (object != next || !following)
            throw Unreadable ("object numbers of a note list have gaps");
        next = *following;
    }

    void add (ArchiveCursor& cursor, int count)
    {
        for (int i = 0; i < count; ++i)
            add (cursor.readNumber());
    }

    /** Whether the number was added; only asked while there was no gap. */
    bool contains (std::int64_t object) const
    {
        // Numbers without a gap need just two comparisons, so only the smaller ones are searched
        // and a long list costs no extra memory.
        return (object >= first && object < next) || std::find (below.begin(), below.end(), object) != below.end();
    }

private:
    std::int64_t first;
    // The number due next, one past the last accepted.
    std::int64_t next;
    std::vector<std::int64_t> below;
};

void appendNumbers (ArchiveCursor& cursor, std::vector<std::int64_t>& objects, int count)
{
    for (int i = 0; i < count; ++i)
        objects.push_back (cursor.readNumber());
}
} // namespace

// Derives the class from the one place where the AudioModule name stands: a sample path close
// behind it must belong to the object numbered one above the module. The result is empty when the
// name is not unique or the paths found don't agree on one class.
std::optional<std::int64_t> findAudioModuleFileClass (ArchiveView view)
{
    const std::string_view name = "NI::MASCHINE::DATA::AudioModule";
    const auto found = findAllBytes (view, name, 0, view.size);
    if (found.size() != 1)
        return std::nullopt;
    auto at = found.front() + name.size();
    std::int64_t numbers[3] {};
    for (auto& number : numbers)
    {
        const auto decoded = tryNumberAt (view, at);
        if (!decoded.ok)
            return std::nullopt;
        number = decoded.value;
        at = decoded.end;
    }
    // The first number must be 1, and the third is taken as the module's object number.
    if (numbers[0] != 1 || numbers[2] <= 0)
        return std::nullopt;
    const auto module = numbers[2];
    std::set<std::int64_t> classes;
    // Tries 64 start positions. Most of them are not the start of a text, hence the cheap test of
    // the first byte before decoding.
    for (auto p = at; p <= at + 63 && p < view.size; ++p)
    {
        if (view.data[p] != 1 && view.data[p] != 2)
            continue;
        const auto text = tryTextAt (view, p, 4096);
        if (!text.ok || text.text.size() < 5 || !looksLikeSamplePath (text.text))
            continue;
        const auto header = findObjectHeaderBefore (view, p);
        // With module 200, the path's object must be 201. Collecting into a set lets several hits
        // with the same class count once.
        if (header.found && isSum (header.objectNumber, module, 1))
            classes.insert (header.classNumber);
    }
    if (classes.size() != 1)
        return std::nullopt;
    return *classes.begin();
}

// Throws when neither notes nor audio events exist, or when the first list can't be pinned down.
// Modulation and MIDI classes may be absent.
EventClassTable locateEventClasses (ArchiveView view)
{
    EventClassTable table;
    const auto note = findNamedClassHeader (view, noteEventName);
    const auto audio = findNamedClassHeader (view, audioEventName);
    if (!note.found && !audio.found)
        throw Unreadable ("no notes and no audio");
    table.noteFound = note.found;
    table.noteClass = note.classNumber;
    table.notePosition = note.position;
    table.audioFound = audio.found;
    table.audioClass = audio.classNumber;
    table.audioPosition = audio.position;
    // The earlier of the two class headers marks the first event, and the header of the first list
    // must end exactly there.
    const auto p = (note.found && (!audio.found || note.position < audio.position)) ? note.position : audio.position;
    if (const auto fileClass = findAudioModuleFileClass (view))
    {
        table.audioModuleFileFound = true;
        table.audioModuleFileClass = *fileClass;
    }

    int candidates = 0;
    // The list header has no marker of its own, so each start within the 80 bytes before p is
    // tried; for p = 1000 these are 920 to 999. The condition on p avoids wrapping below zero.
    for (auto i = p > 80 ? p - 80 : 0; i < p; ++i)
    {
        try
        {
            ArchiveCursor cursor (view, i);
            const auto listClass = cursor.readNumber();
            cursor.expectNumber (1);
            cursor.expectNumber (0);
            if (cursor.readNumber() <= 0)
                continue;
            cursor.expectNumber (0);
            cursor.readNumber();
            const auto count = cursor.readNumber();
            for (int k = 0; k < 4; ++k)
                cursor.expectNumber (0);
            const auto start = cursor.readNumber();
            // A plausible header that stops short of the first event, or runs past it, is a chance
            // match.
            if (start < 0 || count < 1 || count > maximumEvents || cursor.position() != p)
                continue;
            ++candidates;
            table.listClass = listClass;
            table.firstListPosition = i;
        }
        catch (const Unreadable&)
        {
        }
    }
    // With two matching starts there is no telling which is real, so neither is used.
    if (candidates != 1)
        throw Unreadable ("header of the first note list not unique");

    const auto modulation = findNamedClassHeader (view, modulationEventName);
    if (modulation.found)
    {
        table.modulationFound = true;
        table.modulationClass = modulation.classNumber;
        table.modulationPosition = modulation.position;
        // The version stands behind the class number, the name and a 1. It decides the layout of
        // every modulation event, so a failure here isn't caught and ends the search.
        ArchiveCursor cursor (view, modulation.position);
        cursor.readNumber();
        cursor.readText();
        cursor.expectNumber (1);
        table.modulationVersion = cursor.readNumber();
    }
    const auto midi = findNamedClassHeader (view, midiEventName);
    table.midiFound = midi.found;
    table.midiClass = midi.classNumber;
    table.midiPosition = midi.position;
    return table;
}

// Reads the list that holds the first class header, with the same header layout that
// locateEventClasses probed for.
NoteListRecord readFirstNoteList (ArchiveView view, std::uint32_t version, const EventClassTable& table)
{
    NoteListRecord list;
    ArchiveCursor cursor (view, table.firstListPosition);
    cursor.expectNumber (table.listClass);
    cursor.expectNumber (1);
    cursor.expectNumber (0);
    list.listNumber = cursor.readNumber();
    cursor.expectNumber (0);
    cursor.readNumber();
    const auto count = cursor.readNumber();
    for (int k = 0; k < 4; ++k)
        cursor.expectNumber (0);
    // The start time of an event precedes its class number, so the first one is read before the
    // kind of event is known.
    const auto firstStart = cursor.readNumber();
    std::vector<std::int64_t> objects { list.listNumber };
    list.start = table.firstListPosition;

    // An audio class header right here means that the list opens with an audio event; this form is
    // accepted with a single event.
    if (table.audioFound && table.audioPosition == cursor.position())
    {
        cursor.expectNumber (table.audioClass);
        if (count != 1)
            throw Unreadable ("first list with more than one audio event");
        if (cursor.readText() != audioEventName)
            throw Unreadable ("name of AudioEvent");
        cursor.expectNumber (1);
        cursor.expectNumber (1);
        appendNumbers (cursor, objects, 1);
        cursor.expectNumber (1);
        cursor.expectNumber (0);
        appendNumbers (cursor, objects, 1);
        cursor.expectNumber (1);
        cursor.expectNumber (0);
        appendNumbers (cursor, objects, 1);
        list.audioEvents.push_back (readAudioEvent (cursor, table, firstStart));
        cursor.expectNumber (1);
        cursor.expectNumber (0);
        checkListEnd (cursor, { table.audioClass }, objects);
        list.end = cursor.position();
        return list;
    }

    cursor.expectNumber (table.noteClass);
    if (cursor.readText() != noteEventName)
        throw Unreadable ("name of NoteEvent");
    cursor.expectNumber (1);
    cursor.expectNumber (version == 20 ? 1 : 0);
    // In this first note the three object numbers are separated by pairs of 1 and 0; in later
    // notes they follow one another directly.
    appendNumbers (cursor, objects, 1);
    cursor.expectNumber (1);
    cursor.expectNumber (0);
    appendNumbers (cursor, objects, 1);
    cursor.expectNumber (1);
    cursor.expectNumber (0);
    appendNumbers (cursor, objects, 1);
    readNoteEvent (cursor, version, true, firstStart, list);
    cursor.expectNumber (1);
    cursor.expectNumber (0);
    for (std::int64_t k = 1; k < count; ++k)
    {
        // Each later note adds four object numbers, one before its start time and three after its
        // class. For list 100, the first note takes 101 to 103 and the second 104 to 107.
        appendNumbers (cursor, objects, 1);
        const auto start = cursor.readNumber();
        cursor.expectNumber (table.noteClass);
        appendNumbers (cursor, objects, 3);
        readNoteEvent (cursor, version, false, start, list);
    }
    checkListEnd (cursor, { table.noteClass }, objects);
    // Numbers without a gap confirm that no event was misread.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!isSum (objects[i], list.listNumber, (std::int64_t)i))
            throw Unreadable ("object numbers of the first note list");
    list.end = cursor.position();
    return list;
}

// Tries to read a list at a position that may not hold one. ok is set for an empty list or once
// everything has been checked; without it, the notes gathered so far may be partial and must not
// be used.
NoteListRecord readNoteList (ArchiveView view, std::uint64_t position, std::uint32_t version,
                             const EventClassTable& table)
{
    NoteListRecord list;
    try
    {
        ArchiveCursor cursor (view, position);
        cursor.expectNumber (table.listClass);
        list.listNumber = cursor.readNumber();
        const auto count = cursor.readNumber();
        auto start = cursor.readNumber();
        // An empty list still stores a start number, followed by two -1 instead of the usual list
        // end.
        if (count == 0)
        {
            cursor.expectNumber (-1);
            cursor.expectNumber (-1);
            list.ok = true;
            list.start = position;
            list.end = cursor.position();
            return list;
        }
        if (count < 0 || count > maximumEvents)
            return list;
        // Each event takes several bytes, so the room is bounded by what remains.
        const auto room = std::min ((std::uint64_t)count, (view.size - cursor.position()) / 8);
        ListObjects objects (list.listNumber);
        objects.add (list.listNumber);
        // A claimed count of 1000000 with 800 bytes left reserves room for 100 notes.
        list.notes.reserve ((std::size_t)room);
        std::vector<std::int64_t> known;
        known.reserve (4);
        // Only classes that were found may be named at the list end; the number of an absent class
        // has no meaning.
        for (const auto& [found, number] : { std::pair { table.noteFound, table.noteClass },
                                             std::pair { table.modulationFound, table.modulationClass },
                                             std::pair { table.midiFound, table.midiClass },
                                             std::pair { table.audioFound, table.audioClass } })
            if (found)
                known.push_back (number);

        for (std::int64_t k = 0; k < count; ++k)
        {
            if (k > 0)
            {
                objects.add (cursor, 1);
                start = cursor.readNumber();
            }
            const auto p = cursor.position();
            const auto c = cursor.readNumber();
            if (table.noteFound && c == table.noteClass)
            {
                // The position, not the class number, tells whether the name and version follow
                // here.
                const bool header = p == table.notePosition;
                if (header)
                {
                    if (cursor.readText() != noteEventName)
                        return list;
                    cursor.expectNumber (1);
                    cursor.expectNumber (version == 20 ? 1 : 0);
                }
                objects.add (cursor, 3);
                readNoteEvent (cursor, version, header, start, list);
            }
            else if (table.modulationFound && c == table.modulationClass)
            {
                const bool header = p == table.modulationPosition;
                if (header)
                {
                    if (cursor.readText() != modulationEventName)
                        return list;
                    cursor.expectNumber (1);
                    cursor.expectNumber (table.modulationVersion);
                    // The header form puts two zeros between the two object numbers; otherwise
                    // they are adjacent.
                    objects.add (cursor, 1);
                    cursor.expectNumber (0);
                    cursor.expectNumber (0);
                    objects.add (cursor, 1);
                }
                else
                    objects.add (cursor, 2);
                cursor.skipNumbers (3);
                // The version fixes how many values follow. For an unknown one the next event
                // can't be located, so the list is given up.
                if (table.modulationVersion == 0)
                    cursor.readFloat();
                else if (table.modulationVersion == 1)
                {
                    if (header)
                        for (int i = 0; i < 4; ++i)
                            cursor.expectNumber (0);
                    for (int twice = 0; twice < 2; ++twice)
                    {
                        cursor.expectNumber (4);
                        for (int i = 0; i < 4; ++i)
                            cursor.readFloat();
                    }
                }
                else
                    throw Unreadable ("version of FloatModulationEvent");
            }
            else if (table.midiFound && c == table.midiClass)
            {
                if (p == table.midiPosition)
                {
                    if (cursor.readText() != midiEventName)
                        return list;
                    cursor.expectNumber (1);
                    cursor.expectNumber (0);
                }
                // MIDI events are not kept, but their object numbers must be counted, or the next
                // event would look like a gap.
                objects.add (cursor, 2);
                cursor.skipNumbers (4);
            }
            else if (table.audioFound && c == table.audioClass)
            {
                if (p == table.audioPosition)
                {
                    if (cursor.readText() != audioEventName)
                        return list;
                    cursor.expectNumber (1);
                    cursor.expectNumber (1);
                }
                objects.add (cursor, 3);
                // A negative start rejects the whole list here, whereas a note with one is merely
                // counted as skipped.
                if (start < 0)
                    return list;
                list.audioEvents.push_back (readAudioEvent (cursor, table, start));
            }
            else
                return list;
        }
        checkListEnd (cursor, known, [&objects] (std::int64_t object) { return objects.contains (object); });
        // Notes have to be in order of start time, with equal starts allowed; a step back is taken
        // as a sign of a false list.
        for (std::size_t i = 1; i < list.notes.size(); ++i)
            if (list.notes[i].start < list.notes[i - 1].start)
                return list;
        list.ok = true;
        list.start = position;
        list.end = cursor.position();
    }
    catch (const Unreadable&)
    {
        // Running off the data or meeting an unexpected number is an ordinary outcome of trying a
        // position, so it becomes a plain negative result.
        list.ok = false;
    }
    return list;
}

} // namespace sarnik::maschine

/*
 * Encodes plan structs into big-endian bytes in memory, from single fields up to a complete
 * project file. ArchiveWriter appends numbers, strings and length-prefixed objects to one buffer.
 * ProjectWriter walks the track and part plans recursively through one ArchiveWriter, so class
 * references and object keys are offsets into that buffer. A key exists only once its object has
 * been written, so whatever names it must come later in the same archive. The finished bytes go to
 * cubaseProject, which places them behind a version archive and wraps both in chunks; both stages
 * must be given the same word width.
 */
#pragma once

// Cubase project files built in the tests from the container and archive
// layout: RIFF or RIF2 chunks, a Version archive, and an Arrangement1 archive
// of class-named objects (class words defined once and referenced after),
// with track lists, MIDI parts of MMidiNote objects and note-on events,
// folders, global tracks and the root tail. Written from the layout, not from
// the reader under test.

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

namespace sarnik::cubasetest
{

using Bytes = std::vector<std::uint8_t>;

// Append-only buffer for one archive. Offsets in it serve as class references and object keys, so
// bytes holding either stay valid only at the position where they were written. Joining the output
// of two writers inside one archive would break them.
class ArchiveWriter
{
public:
    // The width is 4 or 8 bytes and affects class words, object lengths and keys. String lengths
    // and counts stay 4 bytes at both widths.
    explicit ArchiveWriter (std::uint32_t wordWidth = 4) : w (wordWidth) {}

    // Writes the low width bytes, highest first: number (0x0304, 2) gives 03 04. Higher bytes are
    // dropped silently, and width must not exceed 8 because the shift would then reach past the
    // 64-bit value.
    void number (std::uint64_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
    }
    void word (std::uint64_t value) { number (value, (int) w); }
    // The bit pattern goes through number, so the byte order is the same on every host: 1.0
    // becomes 3F F0 followed by six zero bytes.
    void real (double value) { number (std::bit_cast<std::uint64_t> (value), 8); }
    void real32 (float value) { number (std::bit_cast<std::uint32_t> (value), 4); }
    void text (const std::string& value, bool zero = true)
    {
        // The stored length includes the terminator when there is one. "ab" becomes 00 00 00 03 61
        // 62 00, and an empty string still takes five bytes, with length 1 and the zero.
        number (value.size() + (zero ? 1 : 0), 4);
        out.insert (out.end(), value.begin(), value.end());
        if (zero)
            out.push_back (0);
    }
    void raw (const Bytes& bytes) { out.insert (out.end(), bytes.begin(), bytes.end()); }
    void zeros (std::size_t count) { out.insert (out.end(), count, 0); }
    std::uint64_t allOnes() const { return w == 8 ? ~0ull : 0xFFFFFFFFull; }

    /** The class word: a definition the first time, a reference after. */
    void classWord (const std::string& name)
    {
        if (const auto found = definitions.find (name); found != definitions.end())
        {
            // A reference is the offset of the definition's all-ones word with the top bit set: a
            // class defined at offset 24 is named by 80000018 at width 4. Offsets have to stay
            // below that bit, or the two could no longer be told apart.
            word (found->second | (1ull << (8 * w - 1)));
            return;
        }
        // The offset is taken before the all-ones word goes out, so it points at the start of the
        // definition. It is also recorded before the payload is written, which makes a nested
        // object of the same class a reference.
        definitions[name] = out.size();
        word (allOnes());
        text (name);
        number (0, 2);
    }

    /** An object of the class whose payload the function writes; gives its key. */
    std::uint64_t object (const std::string& className, const std::function<void()>& payload)
    {
        classWord (className);
        // The key is the offset of the length word, not of the class word. A first "PPool" object
        // at offset 0 has a 16-byte definition at width 4 (4 ones, 4 length, 6 text, 2 zeros), so
        // its key is 16.
        const auto key = out.size();
        word (0);
        const auto start = out.size();
        // The payload runs right here, before object returns, so lambdas may capture the caller's
        // locals by reference. It may call object again, and the inner objects then count towards
        // the outer length.
        payload();
        const auto length = out.size() - start;
        // The length is known only now, so it is patched over the placeholder. Indexing from key
        // is needed because the payload may have made the vector reallocate, which would
        // invalidate a pointer or iterator kept from before.
        for (std::uint32_t i = 0; i < w; ++i)
            out[key + i] = (std::uint8_t) ((length >> (8 * (w - 1 - i))) & 0xFF);
        return key;
    }

    // Takes 26 bytes: two for the flags and eight for each of the three doubles. Part, track,
    // marker and audio events all begin with it.
    void eventHead (std::uint16_t flags, double start, double length, double offset)
    {
        number (flags, 2);
        real (start);
        real (length);
        real (offset);
    }

    std::uint32_t w;
    Bytes out;
    std::map<std::string, std::uint64_t> definitions;
};

// One note for either encoding in writeNote. The channel should stay within 0 to 15, since the
// event form merges it into the status byte.
struct NotePlan
{
    double start;
    double length;
    std::uint8_t pitch;
    std::uint8_t velocity;
    std::uint8_t channel;
};

struct PartPlan
{
    // The constructor lets tests give just the leading fields in braces. Controllers, a shared key
    // and flags are not among its parameters and have to be set on the plan afterwards.
    PartPlan (std::string partName = {}, double partStart = 0, double partLength = 1920, std::vector<NotePlan> partNotes = {},
              bool noteOnEvents = false)
        : name (std::move (partName)), start (partStart), length (partLength), notes (std::move (partNotes)), asEvents (noteOnEvents)
    {
    }

    std::string name;
    double start = 0;
    double length = 1920;
    std::vector<NotePlan> notes;
    /** The notes as note-on events (status 0x9n) instead of MMidiNote objects. */
    bool asEvents = false;
    /** Controller events (status 0xB0) as (time, controller, value). */
    std::vector<std::tuple<double, std::uint8_t, std::uint8_t>> controllers;
    /** Write a plain word naming this earlier part's key instead of a part. */
    std::optional<std::uint64_t> sharedKey;
    std::uint16_t flags = 0;
};

struct TrackPlan
{
    // Children may be a vector of the type still being declared, because std::vector accepts an
    // incomplete element type for a member since C++17. Patterns, tail, entries and list slots are
    // set after construction.
    TrackPlan (std::string trackClass = "MMidiTrackEvent", std::string trackName = {}, std::vector<PartPlan> trackParts = {},
               std::vector<TrackPlan> inside = {})
        : className (std::move (trackClass)), name (std::move (trackName)), parts (std::move (trackParts)), children (std::move (inside))
    {
    }

    std::string className = "MMidiTrackEvent";
    std::string name;
    std::vector<PartPlan> parts;
    /** For a folder ("MFolderTrack"): the tracks inside it. */
    std::vector<TrackPlan> children;
    /** Payloads of MPatternEvent objects in the track's list, after the parts. */
    std::vector<Bytes> patterns;
    /** Written at the end of the track object, after its fields. */
    std::function<void (ArchiveWriter&)> tail;
    /** Further objects of the track's list (audio events, say), after the patterns. */
    std::vector<std::function<void (ArchiveWriter&)>> entries;
    /** Writes the two slots after the list's time base; unset: two empty words. */
    std::function<void (ArchiveWriter&)> listSlots;
};

/** A stored value tree: entries of (name, type, value bytes); type 2 holds a
    list marker 6 and an inner tree. */
struct ValueTree
{
    // The value is stored in eight bytes as two's complement, so -1 becomes eight FF bytes.
    // Returning the tree itself lets entries be chained in the order they should be stored.
    ValueTree& integer (const std::string& name, std::int64_t value)
    {
        head (name, 1);
        a.number ((std::uint64_t) value, 8);
        return *this;
    }
    ValueTree& text (const std::string& name, const std::string& value)
    {
        head (name, 8);
        a.text (value);
        return *this;
    }
    ValueTree& list (const std::string& name, const ValueTree& inner)
    {
        head (name, 2);
        a.number (6, 2);
        // The inner tree is copied as it stands at this call. Entries added to it afterwards do
        // not reach the outer tree, so inner trees have to be finished first.
        a.raw (inner.bytes());
        return *this;
    }
    Bytes bytes() const
    {
        ArchiveWriter whole;
        // The entry count comes first but is final only after the last entry, so it is kept beside
        // the entries and put in front here. The tree itself is unchanged, and more entries can
        // follow.
        whole.number (count, 4);
        whole.raw (a.out);
        return whole.out;
    }

private:
    void head (const std::string& name, std::uint16_t type)
    {
        a.text (name);
        a.number (type, 2);
        ++count;
    }
    ArchiveWriter a;
    std::uint32_t count = 0;
};

/** The keys of the MMidiPart objects written, in order. */
struct WrittenArchive
{
    Bytes bytes;
    std::vector<std::uint64_t> partKeys;
};

// Holds the state of one archive: the buffer, the class definitions and the part keys all
// accumulate. A second archive needs a fresh writer, because a second call of arrangement would
// append behind the first.
class ProjectWriter
{
public:
    explicit ProjectWriter (std::uint32_t wordWidth = 4) : a (wordWidth) {}

    void part (const PartPlan& plan)
    {
        a.object ("MMidiPartEvent",
                  [&]
                  {
                      a.eventHead (plan.flags, plan.start, plan.length, 0);
                      if (plan.sharedKey)
                      {
                          // A shared part is just the event head and one key word, with no
                          // MMidiPart object and no new entry in partKeys. The key has to be the
                          // offset of a part already written in this same buffer.
                          a.word (*plan.sharedKey);
                          return;
                      }
                      // The key is added after the whole part has been written. Parts inside
                      // folders are reached depth first, so partKeys follows the order of the
                      // parts in the file.
                      partKeys.push_back (a.object ("MMidiPart",
                                                    [&]
                                                    {
                                                        a.text (plan.name);
                                                        a.number (0, 4);
                                                        a.word (0);
                                                        a.word (0);
                                                        const auto count = plan.notes.size() + plan.controllers.size();
                                                        a.number (count, 4);
                                                        // A part with neither notes nor controllers ends
                                                        // after its zero count. The lead byte, the class
                                                        // word and the empty word below belong to filled
                                                        // parts alone.
                                                        if (count == 0)
                                                            return;
                                                        a.number (1, 1);
                                                        // This class word stands without an object. In the
                                                        // first filled part it defines MMidiNote, even if
                                                        // that part holds nothing but events, so the note
                                                        // objects that follow carry references.
                                                        a.classWord ("MMidiNote");
                                                        a.word (0);
                                                        for (const auto& note : plan.notes)
                                                            writeNote (note, plan.asEvents);
                                                        // Controllers follow all the notes in plan order and
                                                        // are not merged by time. Each takes 18 bytes, the
                                                        // same layout as the first 18 bytes of a note-on
                                                        // event.
                                                        for (const auto& [time, controller, value] : plan.controllers)
                                                        {
                                                            a.number (0xB0, 1);
                                                            a.real (time);
                                                            a.number (0, 1);
                                                            a.number (controller, 1);
                                                            a.number (value, 1);
                                                            a.zeros (5);
                                                            a.number (0, 1);
                                                        }
                                                    }));
                  });
    }

    void writeNote (const NotePlan& note, bool asEvent)
    {
        if (asEvent)
        {
            // Channel 3 gives status 0x93. A channel above 15 would spill into the upper four bits
            // and change the kind of event. The channel is also written alone after the start
            // time.
            a.number (0x90 | note.channel, 1);
            a.real (note.start);
            a.number (note.channel, 1);
            a.number (note.pitch, 1);
            a.number (note.velocity, 1);
            a.zeros (5);
            a.number (0, 1);
            a.real (note.length);
            a.zeros (16);
            a.number (64, 1);
            return;
        }
        // The object form has a zero byte where the event form has its status. The 42 payload
        // bytes are then the same fields in the same order as the 42 bytes that follow the status
        // of an event.
        a.number (0, 1);
        a.object ("MMidiNote",
                  [&]
                  {
                      a.real (note.start);
                      a.number (note.channel, 1);
                      a.number (note.pitch, 1);
                      a.number (note.velocity, 1);
                      a.zeros (5);
                      a.number (0, 1);
                      a.real (note.length);
                      a.zeros (16);
                      a.number (64, 1);
                  });
    }

    void track (const TrackPlan& plan)
    {
        a.object (plan.className,
                  [&]
                  {
                      a.eventHead (0, 0, 0, 0);
                      // A folder holds a track list where other tracks hold a list node, and
                      // trackList calls track again for each child, so folders nest to any depth.
                      // The early return means that a folder's parts, patterns, entries, slots and
                      // tail are not written.
                      if (plan.className == "MFolderTrack")
                      {
                          trackList (plan.name, plan.children);
                          a.number (0, 4);
                          return;
                      }
                      a.object ("MListNode",
                                [&]
                                {
                                    a.text (plan.name);
                                    a.number (0, 4);
                                    // A function given here replaces both words, so it has to fill
                                    // both slots itself. This is where the tempo and signature
                                    // tracks can be placed instead of in the root.
                                    if (plan.listSlots)
                                        plan.listSlots (a);
                                    else
                                    {
                                        a.word (0);
                                        a.word (0);
                                    }
                                    // The count covers three sources: two parts, one pattern and
                                    // one entry give 4. Each function in entries must therefore
                                    // write exactly one list item, or the count no longer fits
                                    // what follows.
                                    a.number (plan.parts.size() + plan.patterns.size() + plan.entries.size(), 4);
                                    for (const auto& p : plan.parts)
                                        part (p);
                                    for (const auto& pattern : plan.patterns)
                                        a.object ("MPatternEvent", [&] { a.raw (pattern); });
                                    for (const auto& entry : plan.entries)
                                        entry (a);
                                });
                      a.number (0, 4);
                      if (plan.tail)
                          plan.tail (a);
                  });
    }

    void trackList (const std::string& name, const std::vector<TrackPlan>& tracks)
    {
        a.object ("MTrackList",
                  [&]
                  {
                      a.text (name);
                      a.number (0, 4);
                      a.zeros (10);
                      a.number (tracks.size(), 4);
                      for (const auto& t : tracks)
                          track (t);
                  });
    }

    /** Tempo events as (bpm, ticks, seconds); a signature n/d. */
    Bytes arrangement (const std::vector<TrackPlan>& tracks, double bpm = 120.0, int numerator = 4, int denominator = 4,
                       std::uint16_t tempoMode = 0)
    {
        // The nested calls fix the order in the file: tracks, then path, pool and marker objects,
        // then the global tracks. The result is a copy of the buffer, so the writer and its
        // partKeys can still be read afterwards.
        a.object ("PArrangement",
                  [&]
                  {
                      a.object ("MRoot",
                                [&]
                                {
                                    a.eventHead (0, 0, 0, 0);
                                    trackList ("Tracks", tracks);
                                    a.number (0, 4);
                                    a.zeros (2);
                                    a.number (0, 4);
                                    a.object ("FNPath", [&] { a.text ("x"); });
                                    a.object ("PPool", [&] { a.number (0, 4); });
                                    a.object ("MMarkerTrackEvent",
                                              [&]
                                              {
                                                  a.eventHead (0, 0, 0, 0);
                                                  a.object ("MListNode",
                                                            [&]
                                                            {
                                                                a.text ("Markers");
                                                                a.number (0, 4);
                                                                a.word (0);
                                                                a.word (0);
                                                                a.number (0, 4);
                                                            });
                                              });
                                    // Checked after the track list has been written, so a list
                                    // slot function may write the two tracks and set this during
                                    // the same run. The tempo key goes first, then the signature
                                    // key. The bpm and signature arguments have no effect on this
                                    // path.
                                    if (globalsInATrack)
                                    {
                                        a.word (globalsInATrack->first);
                                        a.word (globalsInATrack->second);
                                        return;
                                    }
                                    tempoTrack (bpm, tempoMode);
                                    signatureTrack (numerator, denominator);
                                });
                  });
        return a.out;
    }

    /** The tempo track object; gives its key. */
    std::uint64_t tempoTrack (double bpm = 120.0, std::uint16_t tempoMode = 0)
    {
        return a.object ("MTempoTrackEvent",
                         [&]
                         {
                             a.number (1, 4);
                             // The duration of one beat in seconds, 0.5 at 120 bpm, stored beside
                             // the bpm itself below. Both are single-precision floats, so a value
                             // such as 0.6 at 100 bpm is rounded.
                             a.real32 ((float) (60.0 / bpm));
                             a.real (0);
                             a.real (0);
                             a.number (0, 2);
                             a.real32 ((float) bpm);
                             a.number (tempoMode, 2);
                         });
    }

    /** The signature track object; gives its key. */
    std::uint64_t signatureTrack (int numerator = 4, int denominator = 4)
    {
        return a.object ("MSignatureTrackEvent",
                         [&]
                         {
                             // One signature entry of 16 bytes after the count, with numerator and
                             // denominator two bytes each: 3/4 is stored as 00 03 00 04.
                             a.number (1, 4);
                             a.number (0, 4);
                             a.number ((std::uint64_t) numerator, 2);
                             a.number ((std::uint64_t) denominator, 2);
                             a.zeros (8);
                         });
    }

    /** Set when a track's list slots held the tempo and signature tracks
        (their keys): the root then names them by key instead of holding them. */
    std::optional<std::pair<std::uint64_t, std::uint64_t>> globalsInATrack;

    ArchiveWriter a;
    std::vector<std::uint64_t> partKeys;
};

/** An audio clip of an MAudioEvent: its PAudioClip, FNPath and warp scale. */
struct ClipPlan
{
    std::string name = "Kick";
    std::uint32_t timeBase = 0;
    std::string path = "Kick.wav";
    std::string type = "wav";
    std::string typeAgain = "wav";
    std::string folder = "C:\\Audio\\";
    /** (contentSamples, time) pairs, and the payload size of the warp scale when it is not 24 per point + 36. */
    std::vector<std::pair<double, double>> warps;
    std::optional<std::size_t> warpSize;
    std::uint16_t warpType = 34;
    bool secondWarpScale = false;
    /** Writes an object into the first or second slot after a musical time base; the other slot stays 0. */
    std::function<void (ArchiveWriter&)> slotObject;
    int objectSlot = 0;
};

/** An MAudioEvent defining its PAudioClip; the clip's key goes to the pointer given. */
inline std::function<void (ArchiveWriter&)> defining (ClipPlan clip, double start, std::uint64_t* key = nullptr)
{
    // The clip is captured by value, so the function can outlive the caller's plan and run later
    // from a track's entries. The key pointer is captured as a pointer, and its target has to live
    // until the function has run.
    return [clip, start, key] (ArchiveWriter& a)
    {
        a.object ("MAudioEvent",
                  [&]
                  {
                      a.eventHead (0, start, 1920, 0);
                      const auto written = a.object ("PAudioClip",
                                                     [&]
                                                     {
                                                         a.text (clip.name);
                                                         a.number (clip.timeBase, 4);
                                                         // Time base 10 is followed by eight zero bytes at
                                                         // either word width, and a slot object is then
                                                         // ignored. Other time bases get two words, 8 or 16
                                                         // bytes, either of which an object can replace.
                                                         if (clip.timeBase == 10)
                                                             a.zeros (8);
                                                         for (int slot = 0; slot < 2 && clip.timeBase != 10; ++slot)
                                                         {
                                                             if (clip.slotObject && slot == clip.objectSlot)
                                                                 clip.slotObject (a);
                                                             else
                                                                 a.word (0);
                                                         }
                                                         a.number (0, 4);
                                                         a.object ("FNPath",
                                                                   [&]
                                                                   {
                                                                       a.text (clip.path);
                                                                       a.zeros (4);
                                                                       a.text (clip.type);
                                                                       a.text (clip.typeAgain);
                                                                       a.text ("");
                                                                       a.zeros (6);
                                                                       a.text (clip.folder);
                                                                   });
                                                         for (int scale = 0; scale < (clip.secondWarpScale ? 2 : 1); ++scale)
                                                         {
                                                             // Without warp points there is no scale at all, not
                                                             // an empty one, and secondWarpScale has no effect.
                                                             if (clip.warps.empty())
                                                                 break;
                                                             a.text ("Warpscale");
                                                             a.number (clip.warpType, 2);
                                                             a.object ("PAudioWarpScale",
                                                                       [&]
                                                                       {
                                                                           const auto begin = a.out.size();
                                                                           a.number (clip.warps.size(), 4);
                                                                           for (const auto& [samples, time] : clip.warps)
                                                                           {
                                                                               // The second scale has each value raised by 1, so a
                                                                               // point (0, 0) becomes (1, 1) there. A test can thus
                                                                               // tell which of the two scales was read.
                                                                               a.real (samples + scale);
                                                                               a.real (time + scale);
                                                                           }
                                                                           const auto size = clip.warpSize.value_or (24 * clip.warps.size() + 36);
                                                                           // Pads the payload to its planned size. Two points
                                                                           // take 4 + 32 = 36 bytes, the default size is 24 * 2
                                                                           // + 36 = 84, so 48 zeros follow. A warpSize below 4
                                                                           // + 16 per point would wrap the unsigned subtraction
                                                                           // into a huge count.
                                                                           a.zeros (size - (a.out.size() - begin));
                                                                       });
                                                         }
                                                     });
                      // The key becomes known when the function runs, not when defining is called.
                      // A later entry that refers to the clip has to read it through the pointer
                      // at its own turn.
                      if (key != nullptr)
                          *key = written;
                  });
    };
}

/** A Version archive naming the application and its version. */
inline Bytes versionArchive (const std::string& application, const std::string& version, std::uint32_t w = 4)
{
    // A writer of its own starts the offsets at 0 again, so class definitions here are not shared
    // with the arrangement archive.
    ArchiveWriter a (w);
    a.object ("PAppVersion",
              [&]
              {
                  a.text (application);
                  a.text ("Version " + version);
              });
    return a.out;
}

/** The container: "RIFF" (or "RIF2"), the body length, "NUND", the chunks. */
inline Bytes cubaseFile (const std::vector<std::pair<std::string, Bytes>>& chunks, std::uint32_t w = 4)
{
    ArchiveWriter body (w);
    for (const auto& [id, payload] : chunks)
    {
        body.out.insert (body.out.end(), id.begin(), id.end());
        // Chunk lengths take the word width and are big-endian, and a payload of odd size gets no
        // padding byte; ordinary RIFF files differ in both points.
        body.word (payload.size());
        body.raw (payload);
    }
    ArchiveWriter file (w);
    file.out = { 'R', 'I', 'F', w == 8 ? (std::uint8_t) '2' : (std::uint8_t) 'F' };
    // The length counts the chunks alone and leaves out the four bytes of "NUND". The file is
    // therefore 12 bytes longer than this value at width 4, and 16 bytes longer at width 8.
    file.word (body.out.size());
    file.raw ({ 'N', 'U', 'N', 'D' });
    file.raw (body.out);
    return file.out;
}

inline Bytes rootChunk (const std::string& name)
{
    ArchiveWriter a;
    a.text (name);
    return a.out;
}

/** A whole project: Version chunk, then the Arrangement1 archive. */
inline Bytes cubaseProject (const Bytes& arrangement, const std::string& application = "Cubase",
                            const std::string& version = "13.0.20", std::uint32_t w = 4)
{
    // Each ROOT chunk names the ARCH chunk behind it, so the pairs have to stay together. The
    // arrangement is already encoded at this point, so w must match the width its ProjectWriter
    // was given.
    return cubaseFile ({ { "ROOT", rootChunk ("Version") },
                         { "ARCH", versionArchive (application, version, w) },
                         { "ROOT", rootChunk ("Arrangement1") },
                         { "ARCH", arrangement } },
                       w);
}

} // namespace sarnik::cubasetest

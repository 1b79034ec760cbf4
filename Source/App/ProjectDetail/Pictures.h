#pragma once

// The small pictures of the project list and the detail panel, as plain data
// that is never changed once made: the wave of a sound, the pieces of a sample
// that an audio clip plays, the arrangement strip of a project (its record
// lives with the model, where the views can reach it), and the note picture of
// a clip.

#include "Core/Model/MiniArrangement.h"
#include "Core/Model/Project.h"
#include "Core/Model/SoundingNote.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{
struct NotesPicture;

/** One column of a drawn wave: the lowest and highest sample value (-1 to 1)
    and the shares of its energy below 250 Hz, up to 2 kHz and above. */
struct WaveColumn
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    float lowShare = 0.0f;
    float midShare = 1.0f;
    float highShare = 0.0f;
};

struct WavePicture
{
    std::vector<WaveColumn> columns;
    /** The largest absolute minimum or maximum; 0 for no columns. */
    float largest = 0.0f;
    double seconds = 0.0;
};

/** Takes the columns over and works out the largest value. */
std::shared_ptr<const WavePicture> makeWavePicture (std::vector<WaveColumn> columns, double seconds);

/** A piece of a sample that sounds in an audio clip: where it lies in the
    sample (fractions of its length) and in the clip (seconds). */
struct WaveSlice
{
    double sampleStart = 0.0;
    double sampleEnd = 0.0;
    double clipStart = 0.0;
    double clipEnd = 0.0;
};

/** One note of a note picture, in fractions of the picture (y from the top,
    where the highest pitch is); velocity 0 to 1 when the note has one. */
struct NoteBar
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::optional<float> velocity;
};

/** The bars of a note picture, shared by the copies of the picture: the views
    copy the clip rows and placements they show, and a build keeps the bars of
    all its clips in one store. A picture that shows no velocities reads the
    same store with every velocity as none, so a clip's row and its placement
    share their bars. A change goes to a vector of its own when the bars are
    shared or only a part of a store. */
class NoteBars
{
public:
    using Store = std::shared_ptr<std::vector<NoteBar>>;

    /** Reads the bars in order, as they are or without their velocities. */
    class Iterator
    {
    public:
        Iterator (const NoteBar* bar, bool withVelocities) noexcept : at (bar), velocities (withVelocities) {}
        NoteBar operator*() const noexcept
        {
            auto bar = *at;
            if (! velocities)
                bar.velocity.reset();
            return bar;
        }
        Iterator& operator++() noexcept
        {
            ++at;
            return *this;
        }
        bool operator== (const Iterator& other) const noexcept { return at == other.at; }
        bool operator!= (const Iterator& other) const noexcept { return at != other.at; }

    private:
        const NoteBar* at;
        bool velocities;
    };

    NoteBars() = default;
    NoteBars (std::initializer_list<NoteBar> bars) : NoteBars (std::vector<NoteBar> (bars)) {}
    explicit NoteBars (std::vector<NoteBar> bars)
    {
        if (! bars.empty())
        {
            count = bars.size();
            store = std::make_shared<std::vector<NoteBar>> (std::move (bars));
        }
    }
    /** The part of the store from first on, count bars long. */
    NoteBars (Store shared, std::size_t first, std::size_t length)
        : store (length > 0 ? std::move (shared) : nullptr), offset (length > 0 ? first : 0), count (length)
    {
    }

    /** The same bars, read with no velocities. */
    NoteBars withoutVelocities() const
    {
        auto bars = *this;
        bars.velocities = false;
        return bars;
    }

    Iterator begin() const noexcept { return {data(), velocities}; }
    Iterator end() const noexcept { return {data() + count, velocities}; }
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    NoteBar operator[] (std::size_t index) const noexcept { return *Iterator (data() + index, velocities); }
    /** Whether both read the bars of the very same store. */
    bool sharesBarsWith (const NoteBars& other) const noexcept { return count > 0 && data() == other.data(); }

    void reserve (std::size_t wanted) { writable().reserve (wanted); }
    void push_back (const NoteBar& bar)
    {
        writable().push_back (bar);
        ++count;
    }
    void clear() noexcept
    {
        store.reset();
        offset = count = 0;
        velocities = true;
    }

private:
    const NoteBar* data() const noexcept { return count > 0 ? store->data() + offset : nullptr; }

    std::vector<NoteBar>& writable()
    {
        if (store == nullptr || store.use_count() > 1 || offset != 0 || count != store->size() || ! velocities)
        {
            auto own = std::make_shared<std::vector<NoteBar>>();
            own->reserve (count);
            for (const auto bar : *this)
                own->push_back (bar);
            store = std::move (own);
            offset = 0;
            velocities = true;
        }
        return *store;
    }

    Store store;
    std::size_t offset = 0;
    std::size_t count = 0;
    bool velocities = true;
};

/** The small piano-roll picture of a clip's notes; empty when there is nothing to draw. */
struct NotePicture
{
    NoteBars boxes;
    /** At least 12 when there are boxes. */
    std::int32_t rows = 0;
    /** One bar and one beat (a quarter note) as fractions of the width. */
    std::optional<double> barWidth;
    std::optional<double> beatWidth;

    bool empty() const noexcept { return boxes.empty(); }
};

/** A laid-out note picture as drawn: velocities as fractions of 127, at least 12 rows,
    the beat width against the layout's length; empty when the layout failed. */
NotePicture buildNotePicture (const NotesPicture& layout);

/** The notes laid out against the end of their last note. */
NotePicture makeNotePicture (const std::vector<SoundingNote>& notes);

/** The notes of a notes packet as written, laid out against the end of their last note. */
NotePicture makeNotePicture (const std::vector<ProjectNote>& notes);

/** makeNotePicture, with the beat width of a window of that many seconds at
    the tempo text (120 when it does not read or is not above 0). */
NotePicture makeNotePictureWindow (const std::vector<SoundingNote>& notes, double windowSeconds,
                                   const std::string& tempoText);
/** The same for notes written in beats. */
NotePicture makeNotePictureWindow (const std::vector<ProjectNote>& notes, double windowSeconds,
                                   const std::string& tempoText);

} // namespace sarnik

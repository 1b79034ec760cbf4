/*
 * Turns wave columns and notes into the plain picture data that the views draw. Both kinds of
 * notes are laid out first and then pass through buildNotePicture, which scales velocities and
 * sets rows and beat width. The window variants start from that same picture and replace only its
 * beat width.
 */
#include "App/ProjectDetail/Pictures.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
NotePicture buildNotePicture (const NotesPicture& layout)
{
    NotePicture picture;
    if (! layout.ok)
        return picture;
    for (const auto& box : layout.boxes)
    {
        NoteBar bar {box.x, box.y, box.width, box.height, std::nullopt};
        if (box.velocity.has_value())
            bar.velocity = (float) *box.velocity / 127.0f;
        picture.boxes.push_back (bar);
    }
    // Keys 60 to 64 span 5 rows and are raised to 12, so a few notes do not become huge bars; 36
    // to 60 gives 25.
    picture.rows = std::max (12, layout.highestKey - layout.lowestKey + 1);
    // A layout four beats long gives 0.25; the check avoids dividing by zero.
    if (layout.length > 0)
        picture.beatWidth = (double) ticksPerBeat / (double) layout.length;
    return picture;
}

std::shared_ptr<const WavePicture> makeWavePicture (std::vector<WaveColumn> columns, double seconds)
{
    auto picture = std::make_shared<WavePicture>();
    // Must run before the columns are moved away below.
    for (const auto& column : columns)
        picture->largest = std::max ({picture->largest, std::abs (column.minimum), std::abs (column.maximum)});
    picture->columns = std::move (columns);
    picture->seconds = seconds;
    return picture;
}

NotePicture makeNotePicture (const std::vector<SoundingNote>& notes)
{
    // The end of the last note that can be drawn; laid out against it, no note is cut.
    std::int64_t end = 0;
    for (const auto& note : notes)
        if (note.time >= 0 && note.duration > 0 && note.key >= 0 && note.key <= 127)
            end = std::max (end, note.time + note.duration);
    // No drawable note, so there is no length to lay out against.
    if (end <= 0)
        return {};
    return buildNotePicture (soundingNotesPicture (notes, end));
}

NotePicture makeNotePicture (const std::vector<ProjectNote>& notes)
{
    return buildNotePicture (textNotesPicture (notes));
}

namespace
{
NotePicture withWindowBeatWidth (NotePicture picture, double windowSeconds, const std::string& tempoText)
{
    auto tempo = parseNumberText (tempoText);
    // Written as a negation so that a NaN falls back to 120 as well.
    if (! tempo.has_value() || ! (*tempo > 0))
        tempo = 120.0;
    // 120 beats per minute over 8 seconds make 16 beats, a width of 0.0625. An empty window keeps
    // the layout's own beat width.
    const double beats = *tempo * windowSeconds / 60.0;
    if (beats > 0)
        picture.beatWidth = 1.0 / beats;
    return picture;
}
} // namespace

NotePicture makeNotePictureWindow (const std::vector<SoundingNote>& notes, double windowSeconds,
                                   const std::string& tempoText)
{
    return withWindowBeatWidth (makeNotePicture (notes), windowSeconds, tempoText);
}

NotePicture makeNotePictureWindow (const std::vector<ProjectNote>& notes, double windowSeconds,
                                   const std::string& tempoText)
{
    return withWindowBeatWidth (makeNotePicture (notes), windowSeconds, tempoText);
}

} // namespace sarnik

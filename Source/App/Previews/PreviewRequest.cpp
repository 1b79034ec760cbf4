/*
 * Copies an eight-bar preview's notes in their order and carries over both lengths, the last
 * note's end and the full loop, with the cut flag.
 */
#include "App/Previews/PreviewRequest.h"

namespace sarnik
{

PreviewSequence previewSequenceOf (const EightBarPreview& preview)
{
    PreviewSequence sequence;
    sequence.notes.reserve (preview.notes.size());
    for (const auto& note : preview.notes)
        sequence.notes.push_back ({note.start, note.duration, note.key, note.velocity});
    sequence.onceLength = preview.lastEnd;
    sequence.loopLength = preview.length;
    sequence.cut = preview.truncated;
    return sequence;
}

} // namespace sarnik

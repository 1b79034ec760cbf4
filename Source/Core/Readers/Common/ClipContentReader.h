#pragma once

// The content walk of one clip element: its notes and audio contents, its
// automation points and expression curves, and its inner clips. It records no
// findings: a note without key or a point without value is passed over, and
// what the checker left out reaches the user through the clip's `unsupported`
// text. Records come in the document order of their elements.

#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"

#include <string>

namespace sarnik
{

/** Walks the children of a container (first the Clip element itself) with the
    time unit in force there: Notes, Audio and Points are read, a Clips child
    gives inner clips, a Clip child directly in the container is passed over,
    and every other child is walked in turn. */
void readClipContent (Clip& clip, const DawNode& container, const std::string& unit);

/** One notes content; a Note without time, duration or key is passed over. */
void readNotesContent (Clip& clip, const DawNode& notes);

/** One audio content. `warps` is the Warps element that holds the Audio, or
    null; its Warp points and units go to the content, `warpUnit` being the
    time unit in force at it. */
void readAudioContent (Clip& clip, const DawNode& audio, const DawNode* warps, const std::string& warpUnit);

/** A Points content: a curve when its Target names an expression other than
    "transpose", otherwise plain points. Only RealPoints with time and value count. */
void readClipPoints (Clip& clip, const DawNode& points);

/** The expression curves below a Note element (also inside Lanes). */
void readNoteExpressions (ContentNote& note, const DawNode& element);

} // namespace sarnik

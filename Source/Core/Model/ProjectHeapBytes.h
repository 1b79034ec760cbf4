#pragma once

// What a project model takes in memory beside the Project value itself: every
// text at the room it holds and every list at the room it holds, with all that
// its records hold in turn, counted as the allocator hands the blocks out
// (heapBlockBytes). The library update holds this much of a read project
// against the read budget until the project is stored and freed.

#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>

namespace sarnik
{

/** Every byte the model's texts and lists take, its clips, notes and analyses
    with all they hold included. */
std::uint64_t projectHeapBytes (const Project& project);

/** The same for one clip, its contents and inner clips included. */
std::uint64_t clipHeapBytes (const Clip& clip);

/** The same for one clip analysis. */
std::uint64_t clipAnalysisHeapBytes (const ClipAnalysis& analysis);

/** The notes of the clip's contents and of its inner clips: what most of the room
    of a clip of notes, and of its analysis, goes to. */
std::size_t notesWithin (const Clip& clip);

} // namespace sarnik

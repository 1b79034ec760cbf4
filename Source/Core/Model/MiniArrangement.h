#pragma once

// The small arrangement picture of a project as plain data, never changed once
// made: one row per track that has clips, one block per clip, and the starts
// of the sections. The project detail data builds it; the views draw it.

#include <cstdint>
#include <vector>

namespace sarnik
{

struct MiniBlock
{
    /** 0 for the topmost used lane. */
    std::int32_t row = 0;
    std::int64_t start = 0;
    /** As placed; may be 0 or less. */
    std::int64_t length = 0;
    bool dimmed = false;
};

/** The small arrangement strip of a project. */
struct MiniArrangementView
{
    std::int32_t rowCount = 0;
    /** The span the width stands for, in the unit of the block positions. */
    std::int64_t endTick = 0;
    std::vector<MiniBlock> blocks;
    /** Starts of the sections after tick 0. */
    std::vector<std::int64_t> sectionStarts;
};

} // namespace sarnik

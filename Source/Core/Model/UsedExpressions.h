#pragma once

// What a clip plays beyond plain notes: the release velocities and expressions
// of its sounding notes and its channel curves. The notes correspond by
// position to the clip's sounding notes; only their `rel` and `expressions`
// are stored with this record.

#include "Core/Model/Known.h"
#include "Core/Model/SoundingCurve.h"
#include "Core/Model/SoundingNote.h"

#include <vector>

namespace sarnik
{

struct UsedExpressions
{
    std::vector<SoundingNote> notes;
    std::vector<SoundingCurve> curves;
};

using KnownUsedExpressions = Known<UsedExpressions>;

} // namespace sarnik

#pragma once

// The analysis values of one outer clip, as the import analysis computes them
// and the import writer stores them. A project holds exactly one record per
// outer clip, at the clip's index. A new record has every value missing with
// the reason "nicht gerechnet".
//
// A known usedExpressions requires a known usedNotes with the same notes in
// the same order; the writer refuses a record that breaks this.

#include "Core/Model/ClipFeatures.h"
#include "Core/Model/Known.h"
#include "Core/Model/ListOutcome.h"
#include "Core/Model/RoleLabel.h"
#include "Core/Model/SoundingNote.h"
#include "Core/Model/UsedExpressions.h"

namespace sarnik
{

struct ClipAnalysis
{
    KnownInteger noteCount = KnownInteger::unknown (notComputedReason);
    KnownInt32 pitchLow = KnownInt32::unknown (notComputedReason);
    KnownInt32 pitchHigh = KnownInt32::unknown (notComputedReason);
    KnownText key = KnownText::unknown (notComputedReason);
    /** Bit set of the keys that the clip's notes fit. */
    KnownInteger keyFits = KnownInteger::unknown (notComputedReason);
    KnownText fingerprint = KnownText::unknown (notComputedReason);
    /** The clip length in ticks as analysed. */
    KnownInteger usedTicks = KnownInteger::unknown (notComputedReason);
    ListOutcome<SoundingNote> usedNotes = ListOutcome<SoundingNote>::failed (notComputedReason);
    KnownUsedExpressions usedExpressions = KnownUsedExpressions::unknown (notComputedReason);
    KnownClipFeatures similarity = KnownClipFeatures::unknown (notComputedReason);
    ListOutcome<RoleLabel> labels = ListOutcome<RoleLabel>::failed (notComputedReason);
};

} // namespace sarnik

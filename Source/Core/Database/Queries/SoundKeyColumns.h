#pragma once

// The keys that fit a sample file's sound, as the library stores them in a
// text column and its reason column (sample_key_fits, written by the library
// update's SampleKeyFits).

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Model/ListOutcome.h"

struct sqlite3_stmt;

namespace sarnik
{

/** The key outcome of the key_fits column at index column and the reason
    column after it: the parsed keys (an empty text is the known empty list),
    the stored reason, "nicht gerechnet" when both are NULL, or "fehler" for
    a text that names no keys. */
ListOutcome<Key> readSoundKeyColumns (sqlite3_stmt* row, int column);

} // namespace sarnik

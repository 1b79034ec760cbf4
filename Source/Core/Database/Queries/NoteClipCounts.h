#pragma once

// The count of distinct note clips per project for the library's MIDI figures,
// read on the caller's connection.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <map>

namespace sarnik
{

/** Distinct outer note clips per project id (clips without notes left out;
    with current fingerprints, clips of one fingerprint count once). The map
    is cleared first; the connection's error text, empty on success. */
juce::String queryNoteClipCounts (SarnikDatabase& connection, std::map<juce::int64, juce::int64>& counts);

} // namespace sarnik

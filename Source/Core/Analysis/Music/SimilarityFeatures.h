#pragma once

// The similarity features of a clip (melody steps, onset gaps, chord root
// movements), their stored texts, and the comparison of two clips for the
// similar-clip search. Pure functions.

#include "Core/Model/ClipFeatures.h"
#include "Core/Model/SoundingNote.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Most entries a feature sequence may hold. */
inline constexpr std::size_t maxFeatureEntries = 1000;

/** The features of a clip's sounding notes, origin computed. "fehler" for a
    note that starts before 0, has a key outside 0..127 or a negative duration
    (and for a tonic outside 0..11); "keine_noten" when no note has a positive
    duration; "mehr als 1000 Merkmale" when a sequence would be longer.
    Melody and chord stay empty when `unsuitable` is set (drums), the chord
    also without a tonic. An absent time-signature text counts as empty; an
    unusable signature gives bars of 3840 ticks. */
KnownClipFeatures clipSimilarityFeatures (const std::vector<SoundingNote>& notes,
                                          const std::optional<std::string>& timeSigNumerator,
                                          const std::optional<std::string>& timeSigDenominator,
                                          std::optional<int> tonic, bool unsuitable);

/** The stored text of a melody or chord sequence: decimal entries joined by ",". */
std::string featuresText (const std::vector<std::int8_t>& values);

/** The stored text of a rhythm: each float widened to double and written in its
    shortest plain form, joined by ",". */
std::string featuresText (const std::vector<float>& values);

/** Reads a melody or chord text back; pieces that are not whole numbers in
    -128..127 are skipped. Never fails. */
std::vector<std::int8_t> parseFeaturesText (std::string_view text);

/** Reads a rhythm text back; pieces that are not numbers (or do not fit a
    float) are skipped. Never fails. */
std::vector<float> parseRhythmText (std::string_view text);

/** Similarity of two clips, 0..1. When either clip is rhythm-only (its melody
    is not meaningful, as for drums) only the rhythms are compared; the chords
    take part when both clips have at least four chord entries. */
float clipFeatureSimilarity (const ClipFeatures& a, const ClipFeatures& b, bool aRhythmOnly, bool bRhythmOnly);

/** The kind of match the search records with a hit: true when either clip is rhythm-only. */
bool rhythmOnlyPair (bool aRhythmOnly, bool bRhythmOnly) noexcept;

// The parts of the comparison.

/** 2 x longest common subsequence / (|a| + |b|); 0 when either is empty. */
float sequenceSimilarity (const std::vector<std::int8_t>& a, const std::vector<std::int8_t>& b);

/** Correlation of the common leading part of two rhythms, scaled by the ratio of
    their lengths; constant rhythms compare by their means. 0 when either is empty. */
float rhythmSimilarity (const std::vector<float>& a, const std::vector<float>& b);

/** Whether the lowest note of a bar's pitch classes is a chord root, given the
    sorted intervals (1..11) of the other pitch classes above it: a third
    anywhere, or a bare fifth, sus2 or sus4 shape. */
bool isChordRoot (const std::vector<int>& sortedIntervals);

} // namespace sarnik

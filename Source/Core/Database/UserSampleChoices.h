#pragma once

// The stored sample choices (table user_sample_choices): the user's decision
// which file stands for a missing sample, keyed by (scope, lookup path, lookup
// size), with the queries around them: the missing samples of a project and
// the projects a set of choices touches.
//
// Every function returns the empty text on success, else the error. Writes run
// only inside writer jobs (one transaction each, so a failure rolls the whole
// job back); reads run on the read-only connection.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/SampleChoice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One row of missing_samples as a choice sees it. */
struct StoredMissingSample
{
    std::int64_t id = 0;
    std::string fileName;
    std::string expectedPath;
    std::string lookupPath;
    std::string lookupSize;
    std::string lookupScope;
    /** The choice whose file is gone, when the sample carries one. */
    std::optional<std::int64_t> choiceId;

    /** Same (lookup scope, lookup path, lookup size) as the choice's (scope, lookup path, lookup size). */
    bool hasKeyOf (const SampleChoice& choice) const;
};

/** Every stored choice, by id. */
juce::String queryAllSampleChoices (SarnikDatabase& db, std::vector<SampleChoice>& choices);

/** The choices written by one action, by id. */
juce::String querySampleChoicesOfAction (SarnikDatabase& db, std::int64_t actionId, std::vector<SampleChoice>& choices);

/** Stores the choice with created_at now; a row of the same key keeps its id and
    created_at and takes the choice's file, rule and action. The stored id is read
    back into the choice. When a row was taken over and replaced is given, it
    receives that row as it was, so that Undo can bring it back. */
juce::String addSampleChoice (SarnikDatabase& db, SampleChoice& choice,
                              std::optional<SampleChoice>* replaced = nullptr);

/** Stores the choice only when its key has none yet; otherwise the choice's id
    becomes 0 and the result is success. */
juce::String addSampleChoiceIfNew (SarnikDatabase& db, SampleChoice& choice);

/** Sets the choice's id from the stored row of its key. */
juce::String readBackSampleChoiceId (SarnikDatabase& db, SampleChoice& choice);

/** The action id for a new action: the larger of the largest stored one + 1
    and the current time in milliseconds. Unchanged on error. */
juce::String nextSampleChoiceAction (SarnikDatabase& db, std::int64_t& actionId);

juce::String deleteSampleChoice (SarnikDatabase& db, std::int64_t id);

/** Undoes one action: removed receives the rows the action wrote. The rows it had
    taken over from earlier choices (given in restore, as addSampleChoice handed
    them out) get their earlier file, rule and action back, as long as they still
    carry this action; every other row of the action is deleted. On error nothing
    changes in the caller's eyes: removed is cleared. */
juce::String undoSampleChoices (SarnikDatabase& db, std::int64_t actionId, std::vector<SampleChoice>& removed,
                                const std::vector<SampleChoice>& restore = {});

/** The missing samples of the project that have a lookup path, by id. */
juce::String queryMissingSamples (SarnikDatabase& db, std::int64_t projectId,
                                  std::vector<StoredMissingSample>& samples);

/** The paths of the available projects not removed by the user that a set of
    choices touches: those missing a choice's key (a global choice reaches every
    project, a scoped one only its own), and those whose samples or missing
    samples carry a choice's id. Each path once, in byte order. */
juce::String queryProjectsForChoices (SarnikDatabase& db, const std::vector<SampleChoice>& choices,
                                      juce::StringArray& paths);

/** The paths of the projects whose stored samples carry a choice's id, whether
    available or removed. Each path once, in byte order. */
juce::String queryProjectsWithChoiceIds (SarnikDatabase& db, const std::vector<SampleChoice>& choices,
                                         juce::StringArray& paths);

} // namespace sarnik

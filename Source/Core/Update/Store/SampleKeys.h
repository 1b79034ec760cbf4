#pragma once

// The SampleKey, the text by which the whole system recognises an audio file
// across projects, re-reads and relocations, and the samples rows behind the
// audio contents and instrument samples of one store:
//
//   "ext:" + path                  a file outside the project, by its path
//   "arc:" + L + ":" + path        a member of an archive whose path is L bytes
//                                  long (decimal); the path begins with it
//   "emb:" + uid + ":" + path      audio embedded in the project file
//
// samples, user_sample_data, sample_tags, sample_sound_features and
// sample_key_fits share these keys, so a file's key must be formed the same way
// wherever its data is looked up.

#include "Core/Database/RowWriter.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

struct ImportWriter;

/** The key of a sample: the archive form when an archive text is present,
    else the external form when the external text is exactly "true", else the
    embedded form with the project's uid. */
std::string sampleKeyOf (const std::string& path, const OptionalText& external, const OptionalText& archive,
                         const std::string& projectUid);

/** Writes the samples row the first time a path (byte-equal) occurs in the
    store and gives the same row id for every later occurrence. A new row adds
    an entry to the result's new samples, and an embedded sample's path to the
    writer's embedded sample paths. */
juce::String sampleKeyFor (ImportWriter& writer, RowWriter& samples, const std::string& path,
                           const OptionalText& external, const OptionalText& archive, juce::int64& sampleRowId);

/** True when the texts are byte-equal or name the same file once both are in
    their native form: a drive-letter or backslash-rooted path with "/" or
    "\" separators, "." and ".." segments and repeated separators is compared
    in its normalised backslash form; a path of the other system (one leading
    "/") and relative names are compared as they are. */
bool samePath (const std::string& a, const std::string& b);

/** One instrument_samples row per instrument sample of the model, each with
    its samples row. */
juce::String writeInstrumentSamples (ImportWriter& writer, RowWriter& samples);

} // namespace sarnik

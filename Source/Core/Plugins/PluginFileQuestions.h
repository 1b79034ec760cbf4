#pragma once

// Asking installed plugin files about themselves: one child of the program per
// file with an answer file of its own, several side by side, so that a file
// that hangs holds up only its own place; each child is asked once and what it
// answered, or why it answered nothing, goes to the caller as it ends. The
// plugin tables ("vst3_vendors.tsv", "clap_descriptors.tsv") are filled so.

#include "Core/Platform/ProcessSpawn.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

/** Files asked at the same time. */
inline constexpr int pluginFilesAskedAtOnce = 4;

struct PluginFileAnswer
{
    juce::File file;
    /** The file's stamp, taken before its child started. */
    std::string stamp;
    /** False when the child could not be started: nothing is known of the file. */
    bool started = false;
    /** The answer file's text of a child that ended by itself with 0; empty otherwise. */
    std::string answer;
    /** Why a child that started answered nothing (its time passed, it crashed, it wrote
        without end, ...); empty when it ended with 0. */
    std::string reason;
};

/** The ways of the asking: the child's command for a file and its answer file, the
    file's stamp, the time each child has, and the end of the whole asking. */
struct PluginFileQuestion
{
    std::function<juce::StringArray (const juce::File& file, const juce::File& answer)> command;
    std::function<std::string (const juce::File& file)> stampOf;
    /** The end of the answer file's name in the temporary folder. */
    juce::String answerSuffix;
    /** The start of the error output's line in which a job says why it answered nothing. */
    std::string reasonPrefix;
    int limitMs = 0;
    /** Looked at between waits: once true, the running children are killed and their
        answers dropped, and the call returns. */
    std::function<bool()> stop;
};

/** Asks every file, in order, at most pluginFilesAskedAtOnce at a time, and calls
    `finished` on the calling thread as each child ends. Answer files are deleted
    whatever the end. */
void askPluginFiles (const std::vector<juce::File>& files, const PluginFileQuestion& question,
                     const std::function<void (const PluginFileAnswer&)>& finished);

/** Why a child that ended answered nothing: "no answer within 15 s" when its time passed,
    "wrote without end: " and its first words, "ended by signal N", "crashed", "used more
    memory than allowed", the reason line of a job that said why (a line that starts with
    the prefix), or "ended with exit code N"; empty for a child that ended with 0. */
std::string childEndReason (const ChildProcess& child, bool timedOut, int limitMs, const std::string& reasonPrefix = {});

} // namespace sarnik

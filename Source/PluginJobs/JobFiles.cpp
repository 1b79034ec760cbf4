#include "PluginJobs/JobFiles.h"

#include "Core/Plugins/ClapDescriptorReader.h"
#include "PluginJobs/ClapModule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace sarnik
{
juce::String answerField (const juce::String& text)
{
    return text.replaceCharacter ('\t', ' ').replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ');
}

namespace
{
std::recursive_timed_mutex& jobFilesLock()
{
    static std::recursive_timed_mutex lock;
    return lock;
}

std::atomic<bool> abandoned {false};

/** Under the lock. */
std::vector<juce::File>& jobOutputs()
{
    static std::vector<juce::File> outputs;
    return outputs;
}

/** The outputs this job put in place; under the lock. */
std::vector<juce::File>& placedOutputs()
{
    static std::vector<juce::File> placed;
    return placed;
}
} // namespace

JobFileWrite::JobFileWrite()
{
    jobFilesLock().lock();
}

JobFileWrite::~JobFileWrite()
{
    jobFilesLock().unlock();
}

bool JobFileWrite::allowed() const
{
    return !abandoned.load();
}

void setJobOutputs (const std::vector<juce::File>& outputs)
{
    const JobFileWrite write;
    jobOutputs() = outputs;
}

void abandonJobOutputs()
{
    // A write under way ends first. The lock is never given back: the process ends right
    // after, and no write may follow the deletes.
    [[maybe_unused]] const bool waited = jobFilesLock().try_lock_for (std::chrono::seconds (2));
    abandoned.store (true);
    const auto& placed = placedOutputs();
    for (const auto& output : jobOutputs())
    {
        temporaryFileFor (output).deleteFile();
        // What was there before is not the job's to take.
        if (std::find (placed.begin(), placed.end(), output) != placed.end())
            output.deleteFile();
    }
}

bool writeAnswerLines (const juce::File& answer, const juce::StringArray& lines)
{
    juce::String text;
    for (const auto& line : lines)
        text << line << "\r\n";
    return writeThroughTemporary (answer, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool putTemporaryInPlace (const juce::File& temporary, const juce::File& output)
{
    const JobFileWrite write;
    const bool placed = write.allowed()
                        && (output.exists() ? temporary.replaceFileIn (output) : temporary.moveFileTo (output));
    if (!placed)
        temporary.deleteFile();
    else if (auto& outputs = placedOutputs(); std::find (outputs.begin(), outputs.end(), output) == outputs.end())
        outputs.push_back (output);
    return placed;
}

bool writeThroughTemporary (const juce::File& output, const void* bytes, std::size_t size)
{
    const JobFileWrite write;
    if (!write.allowed())
        return false;
    // Written into the temporary itself: a sibling of its own, as the framework's whole-file
    // writes make one, would stay behind a job ended while it wrote, under a name no one knows.
    const auto temporary = temporaryFileFor (output);
    temporary.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream stream (temporary);
        written = stream.openedOk() && (size == 0 || stream.write (bytes, size));
        if (written)
        {
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }
    if (!written)
    {
        temporary.deleteFile();
        return false;
    }
    return putTemporaryInPlace (temporary, output);
}

namespace
{
/** Says on the job's own output why nothing was described; the parent logs it. */
int describeRefused (const juce::String& reason)
{
    std::fprintf (stderr, "\n%s%s\n", describeReasonPrefix, reason.toRawUTF8());
    return 1;
}
} // namespace

int describeClapMode (const juce::File& plugin, const juce::File& answer)
{
    ClapModule module;
    loadClapModule (module, plugin);
    if (module.library == nullptr)
        return describeRefused (NEEDS_TRANS ("the file could not be loaded as a library"));
    if (module.entry == nullptr)
        return describeRefused (NEEDS_TRANS ("the file has no clap_entry"));
    if (!module.initialised)
        return describeRefused (NEEDS_TRANS ("the plugin's entry refused to start"));
    if (!module.isLoaded())
        return describeRefused (NEEDS_TRANS ("the plugin offers no plugin factory"));
    const auto* factory = module.factory();
    if (factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr)
        return describeRefused (NEEDS_TRANS ("the plugin factory is incomplete"));
    const auto count = factory->get_plugin_count (factory);
    if (count > maxClapPluginsPerFile)
        return describeRefused ("the plugin factory reports " + juce::String (count) + " plugins");
    juce::StringArray lines;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* descriptor = factory->get_plugin_descriptor (factory, i);
        juce::PluginDescription description;
        clapDescriptorToDescription (description, descriptor, plugin);
        if (description.descriptiveName.isEmpty())
            continue;
        const auto vendor = description.manufacturerName.isEmpty() ? juce::String ("-")
                                                                   : answerField (description.manufacturerName);
        const auto id = answerField (description.descriptiveName);
        lines.add (id + "\t" + answerField (description.name) + "\t" + vendor + "\t"
                   + (description.isInstrument ? "1" : "0"));
        // The features say what kind of plugin it is; a line of their own keeps the
        // plugin's line as every reader of the table knows it.
        juce::StringArray features;
        for (auto* feature = descriptor->features; feature != nullptr && *feature != nullptr && features.size() < 64;
             ++feature)
            features.add (answerField (juce::String::fromUTF8 (*feature)).replaceCharacter (' ', '_'));
        lines.add (juce::String (clapFeaturesMark) + "\t" + id + "\t" + features.joinIntoString (" "));
    }
    if (lines.isEmpty())
        return describeRefused (NEEDS_TRANS ("no plugin of the file has an id and a name"));
    return writeAnswerLines (answer, lines) ? 0 : 1;
}
} // namespace sarnik

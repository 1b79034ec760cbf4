#pragma once

// Executable /bin/sh scripts that stand in for child processes in the tests.

#include <juce_core/juce_core.h>

#include <unistd.h>

#include <vector>

namespace sarnik::test
{
/** Replaces the file's content with the text's bytes as they stand (the framework's
    text writer would turn every LF into CR LF). */
inline bool writeBytes (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** Writes the body under "#!/bin/sh" into the file and makes it executable. */
inline juce::File shellScript (const juce::File& file, const juce::String& body)
{
    writeBytes (file, "#!/bin/sh\n" + body + "\n");
    file.setExecutePermission (true);
    return file;
}

/** True while the process runs; a zombie waiting to be collected has ended. */
inline bool processRuns (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto state = stat.fromLastOccurrenceOf (") ", false, false).trimStart();
    return pid > 0 && stat.isNotEmpty() && ! state.startsWith ("Z") && ! state.startsWith ("X");
}

/** True when the process has the file mapped, as a plugin it loaded. */
inline bool processHasMapped (int pid, const juce::File& file)
{
    return pid > 0
           && juce::File ("/proc/" + juce::String (pid) + "/maps").loadFileAsString().contains (file.getFullPathName());
}

/** Whether the process was started by this one or by one of its descendants. */
inline bool startedBelowUs (int pid)
{
    for (int up = pid; up > 1;)
    {
        const auto stat = juce::File ("/proc/" + juce::String (up) + "/stat").loadFileAsString();
        up = stat.fromLastOccurrenceOf (") ", false, false).trimStart().fromFirstOccurrenceOf (" ", false, false).getIntValue();
        if (up == (int) getpid())
            return true;
    }
    return false;
}

/** The running processes started below this one that have the file mapped: other tests running
    at the same time load the same plugins. */
inline std::vector<int> ourProcessesWithMapped (const juce::File& file)
{
    std::vector<int> found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const int pid = entry.getFile().getFileName().getIntValue();
        if (! processRuns (pid) || ! processHasMapped (pid, file))
            continue;
        if (startedBelowUs (pid))
            found.push_back (pid);
    }
    return found;
}

/** The number of lines of a file (0 when missing). */
inline int lineCount (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines.size();
}
} // namespace sarnik::test

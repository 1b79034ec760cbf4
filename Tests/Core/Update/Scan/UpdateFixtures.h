#pragma once

// Files for the library update tests: real .dawproject archives, raw files and
// the folder tree helpers.

#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <juce_core/juce_core.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace sarnik::test
{
/** A project with one notes track holding one clip of the given number of notes. */
inline std::string dawprojectXml (const std::string& title, int notes = 2)
{
    std::string noteText;
    for (int i = 0; i < notes; ++i)
        noteText += "<Note time=\"" + std::to_string (i) + "\" duration=\"1\" key=\"" + std::to_string (60 + i)
                    + "\" vel=\"0.8\"/>";
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
           "<Structure><Track id=\"t1\" name=\""
           + title
           + "\" contentType=\"notes\"><Channel id=\"c1\"/></Track></Structure>"
             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
             "<Clip time=\"0\" duration=\"4\"><Notes>"
           + noteText + "</Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
}

inline void makeParent (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
}

/** A readable .dawproject archive at the file. */
inline bool writeDawproject (const juce::File& file, const std::string& title, int notes = 2)
{
    makeParent (file);
    return ZipWriter().add ("project.xml", dawprojectXml (title, notes)).writeTo (file);
}

/** Gives every file below the folder (links left alone) a modification time an
    hour back, as a project saved before the read has: the read takes a file
    written in its own second for changed at the next read. */
inline void ageFiles (const juce::File& root)
{
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            entry.getFile().setLastModificationTime (hourAgo);
}

inline bool makeLink (const juce::File& link, const juce::File& target)
{
    makeParent (link);
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

/** A file that root cannot read either, when this system has one: the
    environment of process 1 is closed to other processes' readers here. */
inline juce::File fileRootCannotRead()
{
    const juce::File candidate ("/proc/1/environ");
    juce::FileInputStream stream (candidate);
    char byte = 0;
    if (candidate.existsAsFile() && (! stream.openedOk() || stream.read (&byte, 1) < 0))
        return candidate;
    return {};
}
} // namespace sarnik::test

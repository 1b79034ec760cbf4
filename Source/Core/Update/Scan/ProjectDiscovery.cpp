// The candidates of a library read: the folder walk, the importable extensions
// and the filters that drop copies and files their reader would refuse.

#include "Core/Update/Scan/ProjectDiscovery.h"

#include "Core/Readers/Common/AutosaveCopies.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/MorningDaw/MorningDawHeader.h"

#if defined(SARNIK_HAVE_LIBOPENMPT)
    #include <libopenmpt/libopenmpt.h>
#endif

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace sarnik
{
namespace
{
const std::set<std::string>& importableExtensions()
{
    static const std::set<std::string> extensions {
        "dawproject", "als",  "bwproject", "flp",  "cpr",  "npr",  "ptx",  "ptxt",       "song",          "rpp",
        "reason",     "reasonfree", "rns", "rsndemo", "reedemo", "acd", "acd-zip", "cwp", "wrk",          "mx8",
        "mx9",        "mx10", "mxprj",     "xpj",  "xpa",  "logicx", "band", "tracktionedit", "trkedit", "sesx",
        "ses",        "all",  "arr",       "sng",  "mod",  "stk",  "nst",  "m15",        "s3m",           "xm",
        "it",         "mtm",  "med",       "mt2",  "mmd0", "mmd1", "mmd2", "mmd3",       "xrns",          "son",
        "pat",        "cub",  "perf",      "dpdoc", "dp",  "mdproject", "mus", "sid",    "luna"
    };
    return extensions;
}

const std::set<std::string>& trackerExtensions()
{
    static const std::set<std::string> extensions { "mod", "stk", "nst", "m15",  "s3m",  "xm",   "it",
                                                    "mtm", "med", "mmd0", "mmd1", "mmd2", "mmd3", "mt2" };
    return extensions;
}

/** The extension after the last dot of the name, without the dot, lower-cased; empty without one. */
std::string lowerExtension (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    if (dot < 0)
        return {};
    return name.substring (dot + 1).toLowerCase().toStdString();
}

std::filesystem::path toFsPath (const juce::File& file)
{
#if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (file.getFullPathName().toStdString());
#endif
}

/** A regular file, following a link; pipes, sockets and devices are not (reading one may never end). */
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (toFsPath (file), error);
}

bool isWindowsFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    static const auto windowsFolder
        = juce::File::getSpecialLocation (juce::File::windowsSystemDirectory).getParentDirectory().getFullPathName();
    return folder.getFullPathName().equalsIgnoreCase (windowsFolder);
#else
    juce::ignoreUnused (folder);
    return false;
#endif
}

bool stopRequested (const std::function<bool()>& stop)
{
    return stop && stop();
}
} // namespace

void walkProjectFolders (const juce::File& root, const std::function<bool()>& stop,
                         const std::function<void (const juce::File&)>& onFolder,
                         const std::function<void (const juce::File&)>& onFile)
{
    juce::Array<juce::File> stack;
    stack.add (root);

    while (! stack.isEmpty())
    {
        if (stopRequested (stop))
            return;
        const auto folder = stack.removeAndReturn (stack.size() - 1);
        if (onFolder)
            onFolder (folder);

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            if (stopRequested (stop))
                return;
            const auto file = entry.getFile();
            if (entry.isDirectory())
            {
                if (isProjectPackage (file))
                {
                    if (onFile)
                        onFile (file);
                }
                else if (! file.isSymbolicLink() && ! isSkippedFolder (file))
                {
                    stack.add (file);
                }
            }
            else if (isImportableProjectFile (file) && isRegularFile (file))
            {
                if (onFile)
                    onFile (file);
            }
        }
    }
}

bool isImportableProjectFile (const juce::File& file)
{
    const auto extension = lowerExtension (file);
    return ! extension.empty() && importableExtensions().count (extension) > 0;
}

bool isSkippedFolder (const juce::File& folder)
{
    static const std::array<const char*, 9> names { "$Recycle.Bin",   "System Volume Information",
                                                    "node_modules",   ".git",
                                                    ".Trash",         ".Trashes",
                                                    ".Spotlight-V100", ".fseventsd",
                                                    ".DocumentRevisions-V100" };
    const auto name = folder.getFileName();
    for (const auto* skipped : names)
        if (name.equalsIgnoreCase (skipped))
            return true;
    return isWindowsFolder (folder);
}

bool isSongBackupFile (const juce::File& file, const juce::File& root)
{
    const auto folder = file.getParentDirectory();
    if (file.hasFileExtension ("song") && folder.getFileName() == "History" && folder.isAChildOf (root)
        && isSongAutosave (file.getFullPathName().toStdString()))
        return true;

    for (auto up = folder; up.isAChildOf (root); up = up.getParentDirectory())
    {
        const auto name = up.getFileName();
        if (name.equalsIgnoreCase ("auto-backups") || name.equalsIgnoreCase ("Backup")
            || name.equalsIgnoreCase ("Session File Backups"))
            return true;
    }
    return false;
}

bool isInsideProjectPackage (const juce::File& file, const juce::File& root)
{
    for (auto up = file.getParentDirectory(); up.isAChildOf (root); up = up.getParentDirectory())
        if (isProjectPackage (up))
            return true;
    return false;
}

bool isAppleDoubleFile (const juce::File& file)
{
    return file.getFileName().startsWith ("._");
}

bool isImportedTracktionEdit (const juce::File& file)
{
    if (! file.hasFileExtension ("tracktionedit;trkedit"))
        return false;
    if (file.getSize() == 0)
        return true;
    return file.getParentDirectory().getFileName().equalsIgnoreCase ("Imported");
}

bool failsTrackerHeadCheck (const juce::File& file)
{
    if (trackerExtensions().count (lowerExtension (file)) == 0)
        return false;

#if defined(SARNIK_HAVE_LIBOPENMPT)
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    std::array<char, 2048> head {};
    const auto got = stream.read (head.data(), (int) head.size());
    if (got < 0)
        return false;
    const auto answer = openmpt_probe_file_header (
        OPENMPT_PROBE_FILE_HEADER_FLAGS_MODULES | OPENMPT_PROBE_FILE_HEADER_FLAGS_CONTAINERS, head.data(),
        (size_t) got, (std::uint64_t) juce::jmax ((juce::int64) 0, stream.getTotalLength()), openmpt_log_func_silent,
        nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr);
    return answer == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE;
#else
    // Without libopenmpt nothing can tell a module from other data; the reader decides.
    return false;
#endif
}

bool isDigitalPerformerBytes (const void* bytes, size_t length)
{
    if (bytes == nullptr || length < 10)
        return false;
    const auto* data = static_cast<const unsigned char*> (bytes);
    return data[0] == 8 && std::memcmp (data + 2, "MolbTarn", 8) == 0;
}

bool isDigitalPerformerHead (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    std::array<char, 10> head {};
    const auto got = stream.read (head.data(), (int) head.size());
    return got > 0 && isDigitalPerformerBytes (head.data(), (size_t) got);
}

bool failsDigitalPerformerCheck (const juce::File& file)
{
    return file.hasFileExtension ("perf;dpdoc;dp") && ! isDigitalPerformerHead (file);
}

bool failsMorningDawCheck (const juce::File& file)
{
    return file.hasFileExtension ("mdproject") && ! isMorningDawFile (file);
}

bool isCandidateFile (const juce::File& file)
{
    return (isRegularFile (file) || isProjectPackage (file)) && ! isImportedTracktionEdit (file)
           && ! failsTrackerHeadCheck (file) && ! failsDigitalPerformerCheck (file) && ! failsMorningDawCheck (file);
}

DiscoveryMode discoveryModeFor (const juce::File& root, const juce::StringArray& paths)
{
    if (! paths.isEmpty())
        return DiscoveryMode::list;
    if (isProjectPackage (root))
        return DiscoveryMode::singleFile;
    if (root.isDirectory())
        return DiscoveryMode::folder;
    // Every importable extension, ".mus" and ".sid" included: the dispatcher reads both.
    if (root != juce::File() && isImportableProjectFile (root))
        return DiscoveryMode::singleFile;
    return DiscoveryMode::unreachable;
}

DiscoveryMode findProjectCandidates (const juce::File& root, const juce::StringArray& paths,
                                     const DiscoveryCallbacks& callbacks, std::vector<juce::String>& candidates)
{
    const auto accept = [&] (const juce::File& file)
    {
        candidates.push_back (file.getFullPathName());
        if (callbacks.onCandidate)
            callbacks.onCandidate (file);
    };

    const auto mode = discoveryModeFor (root, paths);
    switch (mode)
    {
        case DiscoveryMode::list:
            for (const auto& path : paths)
            {
                if (stopRequested (callbacks.shouldStop))
                    break;
                if (! juce::File::isAbsolutePath (path))
                    continue;
                const juce::File file (path);
                if (isCandidateFile (file) && ! isAppleDoubleFile (file))
                    accept (file);
            }
            break;

        case DiscoveryMode::singleFile:
            if (isCandidateFile (root))
                accept (root);
            break;

        case DiscoveryMode::folder:
        {
            const auto started = juce::Time::currentTimeMillis();
            int folders = 0;
            int found = 0;
            walkProjectFolders (
                root, callbacks.shouldStop,
                [&] (const juce::File& folder)
                {
                    ++folders;
                    if (callbacks.onFolder)
                        callbacks.onFolder (folder);
                },
                [&] (const juce::File& file)
                {
                    if (stopRequested (callbacks.shouldStop))
                        return;
                    if (file.isDirectory() && ! isProjectPackage (file))
                        return;
                    if (isSongBackupFile (file, root) || isInsideProjectPackage (file, root)
                        || isImportedTracktionEdit (file) || failsTrackerHeadCheck (file)
                        || failsDigitalPerformerCheck (file) || failsMorningDawCheck (file)
                        || isAppleDoubleFile (file))
                        return;
                    ++found;
                    accept (file);
                });
            juce::Logger::writeToLog ("Scan | walk done | folders " + juce::String (folders) + " | found "
                                      + juce::String (found) + " | ms "
                                      + juce::String (juce::Time::currentTimeMillis() - started));
            break;
        }

        case DiscoveryMode::unreachable:
            break;
    }
    return mode;
}

} // namespace sarnik

// The candidates of a library read: the folder walk, the importable extensions
// and the filters that drop copies.

#include "Core/Update/Scan/ProjectDiscovery.h"

#include "Core/Readers/Common/AutosaveCopies.h"

#include "Core/Formats/Utf8.h"
#include "Core/Model/WorkstationTable.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Tracktion/TracktionProbe.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
    #include <cerrno>
    #include <climits>
    #include <dirent.h>
    #include <fcntl.h>
    #include <sys/stat.h>
#endif

namespace sarnik
{
namespace
{
/** Every extension of the workstation table's formats, built once. */
const std::set<std::string>& importableExtensions()
{
    static const std::set<std::string> extensions = []
    {
        const auto all = projectExtensions();
        return std::set<std::string> (all.begin(), all.end());
    }();
    return extensions;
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

#if JUCE_WINDOWS
void walkProjectFolders (const juce::File& root, const std::function<bool()>& stop,
                         const std::function<void (const juce::File&)>& onFolder,
                         const std::function<void (const juce::File&, const platform::FileFacts*)>& onFile,
                         const std::function<void (const WalkProblem&)>&)
{
    // The system's names are UTF-16, which the program's paths carry whole.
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
                        onFile (file, nullptr);
                }
                else if (! file.isSymbolicLink() && ! isSkippedFolder (file))
                {
                    stack.add (file);
                }
            }
            else if (isImportableProjectFile (file) && isRegularFile (file))
            {
                if (onFile)
                    onFile (file, nullptr);
            }
        }
    }
}
#else
namespace
{
// The longest path the system opens (its limit counts the closing zero).
constexpr std::size_t longestPathBytes = PATH_MAX - 1;

/** The path for the user's eyes: every byte that is not part of UTF-8 as "\xNN". */
juce::String shownPath (const std::string& bytes)
{
    std::string text;
    for (std::size_t at = 0; at < bytes.size();)
    {
        if (const auto length = utf8SequenceAt (bytes.data(), bytes.size(), at); length > 0)
        {
            text.append (bytes, at, length);
            at += length;
            continue;
        }
        static const char* digits = "0123456789ABCDEF";
        const auto byte = (unsigned char) bytes[at++];
        text += "\\x";
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The extension after the last dot of the name, ASCII letters lower-cased. */
std::string lowerByteExtension (const std::string& name)
{
    const auto dot = name.rfind ('.');
    if (dot == std::string::npos)
        return {};
    auto extension = name.substr (dot + 1);
    for (auto& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return extension;
}

bool isPackageName (const std::string& name)
{
    const auto extension = lowerByteExtension (name);
    for (const auto& workstation : workstationTable())
        for (const auto& format : workstation.projectFormats())
            if (format.has (formatFlag::package) && listsExtension (format.extensions, extension))
                return true;
    return false;
}

/** One entry of a listed folder, by its raw path. */
struct WalkEntry
{
    std::string path;
    std::string name;
    /** Only the type, as the folder's listing gives it, until factsKnown. */
    struct stat facts {};
    bool factsKnown = false;
    bool link = false;
    /** The listed folder, open while the entry is taken. */
    int folderDescriptor = -1;
};

/** The type the listing gives without a look at the entry itself; 0 for a link or an unknown type. */
mode_t listedType (unsigned char type)
{
    switch (type)
    {
        case DT_REG: return S_IFREG;
        case DT_DIR: return S_IFDIR;
        case DT_FIFO: return S_IFIFO;
        case DT_SOCK: return S_IFSOCK;
        case DT_CHR: return S_IFCHR;
        case DT_BLK: return S_IFBLK;
        default: return 0;
    }
}

/** The entry's type; a link's is that of its target. False when the entry cannot be looked at. */
bool readType (const dirent& raw, WalkEntry& entry)
{
    // Most entries are typed by the listing itself: a folder of many files costs no look at each.
    if (const auto type = listedType (raw.d_type); type != 0)
    {
        entry.facts.st_mode = type;
        return true;
    }
    // Relative to the open folder: the type is known even where the whole path is too long to open.
    if (raw.d_type != DT_LNK && ::fstatat (entry.folderDescriptor, raw.d_name, &entry.facts, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    entry.link = raw.d_type == DT_LNK || S_ISLNK (entry.facts.st_mode);
    if (entry.link && ::fstatat (entry.folderDescriptor, raw.d_name, &entry.facts, 0) != 0)
        return false;
    entry.factsKnown = true;
    return true;
}

/** The extension holds ASCII only, so that its bytes lower-cased are the extension the program's paths give. */
bool isAsciiText (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return (unsigned char) c < 0x80; });
}

WalkProblem problemOf (const std::string& path, const juce::String& prefix, const struct stat* facts,
                       bool unlistedFolder)
{
    WalkProblem problem;
    problem.path = shownPath (path);
    problem.error = prefix + problem.path;
    if (facts != nullptr)
    {
        problem.sizeBytes = S_ISREG (facts->st_mode) ? (juce::int64) facts->st_size : 0;
        problem.modifiedMs = (juce::int64) facts->st_mtime * 1000;
    }
    problem.unlistedFolder = unlistedFolder;
    return problem;
}

/** The problem of a listed entry; its size and time are looked up now where the listing gave only its type. */
WalkProblem problemOf (const WalkEntry& entry, const juce::String& prefix, bool unlistedFolder)
{
    if (entry.factsKnown)
        return problemOf (entry.path, prefix, &entry.facts, unlistedFolder);
    struct stat facts {};
    const bool known = ::fstatat (entry.folderDescriptor, entry.name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
    return problemOf (entry.path, prefix, known ? &facts : nullptr, unlistedFolder);
}

class FolderWalk
{
public:
    FolderWalk (const std::function<bool()>& stopAsked, const std::function<void (const juce::File&)>& folderSeen,
                const std::function<void (const juce::File&, const platform::FileFacts*)>& fileFound,
                const std::function<void (const WalkProblem&)>& problemMet)
        : stop (stopAsked), onFolder (folderSeen), onFile (fileFound), onProblem (problemMet)
    {
    }

    void run (const juce::File& root)
    {
        stack.push_back (root.getFullPathName().toStdString());
        while (! stack.empty())
        {
            if (stopRequested (stop))
                return;
            const auto folder = std::move (stack.back());
            stack.pop_back();
            if (! list (folder))
                return;
        }
    }

private:
    /** Lists one folder; false when a stop ended the walk. */
    bool list (const std::string& folder)
    {
        folderIsUtf8 = isWellFormedUtf8 (folder);
        if (onFolder && folderIsUtf8)
            onFolder (juce::File (juce::String::fromUTF8 (folder.data(), (int) folder.size())));

        DIR* directory = ::opendir (folder.c_str());
        if (directory == nullptr)
        {
            // A folder that went away since it was listed above is no problem.
            const auto failure = errno;
            if (failure != ENOENT && failure != ENOTDIR)
                report (problemOfFolder (folder, failure == ENAMETOOLONG ? pathTooLongPrefix : folderNotReadablePrefix));
            return true;
        }

        const auto prefix = folder.ends_with ('/') ? folder : folder + "/";
        for (;;)
        {
            if (stopRequested (stop))
            {
                ::closedir (directory);
                return false;
            }
            errno = 0;
            const auto* raw = ::readdir (directory);
            if (raw == nullptr)
            {
                if (errno != 0)
                    report (problemOfFolder (folder, folderNotReadablePrefix));
                break;
            }
            WalkEntry entry;
            entry.name = raw->d_name;
            if (entry.name == "." || entry.name == "..")
                continue;
            entry.folderDescriptor = ::dirfd (directory);
            if (! readType (*raw, entry))
                continue;
            take (entry, prefix);
        }
        ::closedir (directory);
        return true;
    }

    void take (WalkEntry& entry, const std::string& prefix)
    {
        const bool folder = S_ISDIR (entry.facts.st_mode);
        const auto extension = lowerByteExtension (entry.name);
        const bool asciiExtension = isAsciiText (extension);
        // A file whose name no reader claims is passed by before anything else is made of it.
        if (S_ISREG (entry.facts.st_mode) && asciiExtension && importableExtensions().count (extension) == 0)
            return;
        entry.path = prefix + entry.name;
        // FIFOs, sockets and devices are never read, whatever their names; one under a
        // project file's name is named, so that it is not passed by without a reason.
        if (! folder && ! S_ISREG (entry.facts.st_mode))
        {
            if (importableExtensions().count (extension) > 0)
                report (problemOf (entry, notRegularFilePrefix, false));
            return;
        }

        // The folder's path ends with a separator, so each part is UTF-8 on its own or not.
        if (! folderIsUtf8 || ! isWellFormedUtf8 (entry.name))
        {
            // The folder is entered all the same, so that each project below it is reported.
            if (folder && ! isPackageName (entry.name))
            {
                if (! entry.link)
                    enter (entry);
            }
            else if (folder || importableExtensions().count (extension) > 0)
            {
                report (problemOf (entry, nameNotUtf8Prefix, false));
            }
            return;
        }

        // The listed folder's full path and a name of the listing: already the full path the
        // framework would make of it.
        const auto file = juce::File::createFileWithoutCheckingPath (
            juce::String::fromUTF8 (entry.path.data(), (int) entry.path.size()));
        if (folder)
        {
            if (hasPackageExtension (file))
                hand (entry, file);
            else if (! entry.link && ! isSkippedFolder (file))
                enter (entry);
        }
        // An ASCII extension was looked up above already; only another needs the
        // program's own lower-casing of the path.
        else if (asciiExtension || isImportableProjectFile (file))
        {
            hand (entry, file);
        }
    }

    void enter (const WalkEntry& entry)
    {
        if (entry.path.size() > longestPathBytes)
            report (problemOf (entry, pathTooLongPrefix, true));
        else
            stack.push_back (entry.path);
    }

    /** A project file or package found: handed on, or reported when its path is too long to open.
        A regular file goes with its facts: the one look at it the read needs to tell whether it
        changed, taken here from its open folder. */
    void hand (const WalkEntry& entry, const juce::File& file)
    {
        if (entry.path.size() > longestPathBytes)
        {
            report (problemOf (entry, pathTooLongPrefix, false));
            return;
        }
        if (! onFile)
            return;
        if (! S_ISREG (entry.facts.st_mode))
        {
            onFile (file, nullptr);
            return;
        }
        struct stat looked {};
        const auto* facts = &entry.facts;
        if (! entry.factsKnown)
            facts = ::fstatat (entry.folderDescriptor, entry.name.c_str(), &looked, 0) == 0 && S_ISREG (looked.st_mode)
                        ? &looked
                        : nullptr;
        if (facts == nullptr)
        {
            onFile (file, nullptr);
            return;
        }
        const auto known = platform::fileFactsOf (*facts);
        onFile (file, &known);
    }

    WalkProblem problemOfFolder (const std::string& folder, const juce::String& prefix) const
    {
        struct stat facts {};
        const bool known = ::stat (folder.c_str(), &facts) == 0;
        return problemOf (folder, prefix, known ? &facts : nullptr, true);
    }

    void report (const WalkProblem& problem) const
    {
        if (onProblem)
            onProblem (problem);
    }

    const std::function<bool()>& stop;
    const std::function<void (const juce::File&)>& onFolder;
    const std::function<void (const juce::File&, const platform::FileFacts*)>& onFile;
    const std::function<void (const WalkProblem&)>& onProblem;
    std::vector<std::string> stack;
    /** The path of the folder being listed is UTF-8. */
    bool folderIsUtf8 = true;
};
} // namespace

void walkProjectFolders (const juce::File& root, const std::function<bool()>& stop,
                         const std::function<void (const juce::File&)>& onFolder,
                         const std::function<void (const juce::File&, const platform::FileFacts*)>& onFile,
                         const std::function<void (const WalkProblem&)>& onProblem)
{
    FolderWalk (stop, onFolder, onFile, onProblem).run (root);
}
#endif

bool isImportableProjectFile (const juce::File& file)
{
    const auto extension = lowerExtensionOf (file);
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

namespace
{
/** The folders from the file's own up to, not including, the root, innermost
    first; empty when the file does not lie strictly inside the root. Works on
    the path texts: each step is one separator shorter, so it always ends. */
std::vector<juce::File> foldersInsideRoot (const juce::File& file, const juce::File& root)
{
    const auto style = platform::currentPathStyle();
    const auto letterCase
        = juce::File::areFileNamesCaseSensitive() ? platform::PathCase::ofStyle : platform::PathCase::ignoreCase;
    const auto rootPath = root.getFullPathName();

    std::vector<juce::File> folders;
    for (auto up = file.getParentDirectory();
         platform::isInsideFolder (up.getFullPathName(), rootPath, style, letterCase);)
    {
        folders.push_back (up);
        const auto parent = up.getParentDirectory();
        if (parent.getFullPathName().length() >= up.getFullPathName().length())
            break;
        up = parent;
    }
    return folders;
}
} // namespace

namespace
{
bool isBackupFolderIn (const std::vector<juce::File>& folders)
{
    return std::any_of (folders.begin(), folders.end(),
                        [] (const juce::File& folder)
                        {
                            const auto name = folder.getFileName();
                            return name.equalsIgnoreCase ("auto-backups") || name.equalsIgnoreCase ("Backup")
                                   || name.equalsIgnoreCase ("Session File Backups");
                        });
}

bool isHistoryFolderIn (const std::vector<juce::File>& folders)
{
    return ! folders.empty() && folders.front().getFileName() == "History";
}

bool isSongAutosaveFile (const juce::File& file)
{
    return file.hasFileExtension ("song") && isSongAutosave (file.getFileName().toStdString());
}

bool isSongBackupIn (const juce::File& file, const std::vector<juce::File>& folders)
{
    return (isHistoryFolderIn (folders) && isSongAutosaveFile (file)) || isBackupFolderIn (folders);
}

bool isInsidePackageIn (const std::vector<juce::File>& folders)
{
    return std::any_of (folders.begin(), folders.end(), [] (const juce::File& folder) { return isProjectPackage (folder); });
}

/** What the folders between a walked file and the root say of it: the same for every
    file of one folder, which the walk hands on one after the other. */
struct FolderVerdict
{
    /** The folder's full path up to its last separator, in bytes; made for a first file. */
    std::optional<std::string> folder;
    bool leaveOut = false;
    bool inHistory = false;
    /** The folder is named "Imported", where Tracktion keeps copies of edits. */
    bool importedFolder = false;
};

/** The bytes of the full path up to its last separator, and the bytes after it. */
std::pair<std::string_view, std::string_view> folderAndName (const juce::File& file)
{
    const std::string_view path (file.getFullPathName().toRawUTF8());
    const auto last = path.rfind ((char) juce::File::getSeparatorChar());
    if (last == std::string_view::npos)
        return { {}, path };
    return { path.substr (0, last), path.substr (last + 1) };
}

bool isAppleDoubleName (std::string_view name)
{
    return name.starts_with ("._");
}
} // namespace

bool isSongBackupFile (const juce::File& file, const juce::File& root)
{
    return isSongBackupIn (file, foldersInsideRoot (file, root));
}

bool isInsideProjectPackage (const juce::File& file, const juce::File& root)
{
    return isInsidePackageIn (foldersInsideRoot (file, root));
}

bool isAppleDoubleFile (const juce::File& file)
{
    return isAppleDoubleName (folderAndName (file).second);
}

bool isCandidateFile (const juce::File& file)
{
    return (isRegularFile (file) || isProjectPackage (file)) && ! isImportedTracktionEdit (file);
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
                                     const DiscoveryCallbacks& callbacks, std::vector<ProjectCandidate>& candidates)
{
    const auto accept = [&] (const juce::File& file, const platform::FileFacts* listed)
    {
        ProjectCandidate candidate;
        candidate.file = file;
        if (listed != nullptr)
            candidate.listed = *listed;
        candidates.push_back (std::move (candidate));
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
                    accept (file, nullptr);
            }
            break;

        case DiscoveryMode::singleFile:
            if (isCandidateFile (root))
                accept (root, nullptr);
            break;

        case DiscoveryMode::folder:
        {
            const auto started = juce::Time::currentTimeMillis();
            int folders = 0;
            int found = 0;
            FolderVerdict verdict;
            walkProjectFolders (
                root, callbacks.shouldStop,
                [&] (const juce::File& folder)
                {
                    ++folders;
                    if (callbacks.onFolder)
                        callbacks.onFolder (folder);
                },
                [&] (const juce::File& file, const platform::FileFacts* listed)
                {
                    if (stopRequested (callbacks.shouldStop))
                        return;
                    // The walk hands on packages and regular files only. The folders up
                    // to the root are looked at once for all files of one folder.
                    const auto [parent, name] = folderAndName (file);
                    if (parent != verdict.folder)
                    {
                        const auto folders = foldersInsideRoot (file, root);
                        verdict.folder = std::string (parent);
                        verdict.leaveOut = isBackupFolderIn (folders) || isInsidePackageIn (folders);
                        verdict.inHistory = isHistoryFolderIn (folders);
                        verdict.importedFolder = file.getParentDirectory().getFileName().equalsIgnoreCase ("Imported");
                    }
                    if (verdict.leaveOut || (verdict.inHistory && isSongAutosaveFile (file))
                        || (verdict.importedFolder && isImportedTracktionEdit (file)) || isAppleDoubleName (name))
                        return;
                    ++found;
                    accept (file, listed);
                },
                callbacks.onProblem);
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

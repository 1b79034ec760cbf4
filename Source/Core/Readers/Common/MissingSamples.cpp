/*
 * Turns the sample references of an imported project into entries of its missing-samples list.
 * collectSampleFiles makes one record per absolute path from what the resolver holds.
 * addReferencedSamples drops records whose file is present, merges the rest by expected path and
 * links each to its clip through findClipOfSample. Since those links are indexes into
 * project.clips, the clips must be read beforehand and keep their order afterwards.
 */
#include "Core/Readers/Common/MissingSamples.h"

#include "Core/Platform/PathRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#if ! JUCE_WINDOWS
    #include <dirent.h>
#endif

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Being a directory is not enough: a folder can exist and still refuse to be listed, so the
// listing is opened as a test.
bool isReadableFolder (const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
#if JUCE_WINDOWS
    const std::filesystem::path path (folder.getFullPathName().toWideCharPointer());
    std::error_code error;
    std::filesystem::directory_iterator listing (path, error);
    return ! error;
#else
    // Opened, not read: the first entries of a folder of many files cost what the folder holds.
    auto* listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return false;
    ::closedir (listing);
    return true;
#endif
}
} // namespace

std::vector<ReferencedSampleFile> collectSampleFiles (const std::vector<SampleReference>& references,
                                                      const FileResolver& resolver)
{
    const auto style = platform::currentPathStyle();
    std::vector<ReferencedSampleFile> files;
    for (const auto& reference : references)
    {
        const auto path = fromUtf8 (reference.path);
        const bool foreign = platform::isForeignAbsolutePath (path, style);
        if (! foreign && ! platform::isAbsolutePath (path, style))
            continue;

        ReferencedSampleFile file;
        file.clip = ClipLocation { reference.trackId, reference.time, reference.slotId };
        // Just one of the two fields is assigned. A non-empty posixPath is how
        // addReferencedSamples recognises a path of another system.
        if (foreign)
            file.posixPath = reference.path;
        else
            file.file = juce::File (path);
        file.folderMatches = resolver.folderMatches (reference.path, std::nullopt);
        auto label = resolver.referenceLabel (fileUrlToPath (reference.lookupPath, {}));
        file.lookupPath = std::move (label.lookupPath);
        file.lookupSize = std::move (label.lookupSize);
        file.lookupScope = std::move (label.lookupScope);
        file.choiceId = resolver.missingChoiceId (resolver.referenceFor (reference, references));
        files.push_back (std::move (file));
    }
    return files;
}

void addReferencedSamples (Project& project, const std::vector<ReferencedSampleFile>& files,
                           const juce::File& projectFolder)
{
    if (files.empty() || ! isReadableFolder (projectFolder))
        return;

    for (const auto& file : files)
    {
        // A path of another system cannot be looked up on this disk, so it counts as missing
        // unchecked; only local files face the tests below.
        if (file.posixPath.empty())
        {
            if (file.file == juce::File())
                continue;
            if (file.file.exists() && ! file.countMissing)
                continue;
        }

        const auto expected = file.posixPath.empty() ? file.file.getFullPathName().toStdString() : file.posixPath;
        // Entries already in the project match too, so a second call with the same files adds no
        // duplicates.
        auto entry = std::find_if (project.missingSamples.begin(), project.missingSamples.end(),
                                   [&expected] (const MissingSample& sample) { return sample.expectedPath == expected; });
        if (entry == project.missingSamples.end())
        {
            MissingSample sample;
            sample.fileName = fileNameOfPath (expected);
            sample.expectedPath = expected;
            sample.folderMatches = file.folderMatches;
            sample.lookupPath = file.lookupPath;
            sample.lookupSize = file.lookupSize;
            sample.lookupScope = file.lookupScope;
            sample.choiceId = file.choiceId;
            project.missingSamples.push_back (std::move (sample));
            // push_back may have moved the elements, so entry is set again before it is used
            // below.
            entry = project.missingSamples.end() - 1;
        }
        else if (entry->lookupScope != "-")
        {
            // Keys (a, 10, s) and then (b, 10, s) for one path leave empty, empty and "-". The "-"
            // also keeps later references out of this branch, so the first key cannot come back.
            const bool sameKey = entry->lookupPath == file.lookupPath && entry->lookupSize == file.lookupSize
                                 && entry->lookupScope == file.lookupScope;
            // One file under two lookup keys: no choice can be stored for it.
            if (! sameKey)
            {
                entry->lookupPath.clear();
                entry->lookupSize.clear();
                entry->lookupScope.assign (1, '-');
            }
        }

        // The first choice found stays; later references only fill a gap.
        if (! entry->choiceId.has_value())
            entry->choiceId = file.choiceId;

        if (file.clip.has_value())
            if (const auto index = findClipOfSample (project, file))
            {
                auto& uses = entry->clipIndexes;
                // A clip that refers to the same file twice is listed once.
                if (std::find (uses.begin(), uses.end(), (std::uint64_t) *index) == uses.end())
                    uses.push_back ((std::uint64_t) *index);
            }
    }
}

std::optional<std::size_t> findClipOfSample (const Project& project, const ReferencedSampleFile& file)
{
    if (! file.clip.has_value())
        return std::nullopt;

    const auto& location = *file.clip;
    std::optional<std::size_t> match;
    int matches = 0;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
    {
        const auto& clip = project.clips[i];
        // Both forms demand that the clip's optional time or slot is set, so a clip without one
        // does not match.
        const bool hit = location.slot.empty()
                             ? clip.placement == ClipPlacement::arrangement && clip.track == location.track
                                   && clip.time.has_value() && *clip.time == location.time
                             : clip.placement == ClipPlacement::scene && clip.slot.has_value()
                                   && *clip.slot == location.slot;
        if (hit)
        {
            match = i;
            ++matches;
        }
    }
    // Two clips at one location give no index, because match would merely hold the last of them.
    return matches == 1 ? match : std::nullopt;
}

std::string fileNameOfPath (std::string_view path)
{
    // Both separators count on each system: "C:\Loops/kick.wav" gives "kick.wav". A path that ends
    // in a separator gives the empty text.
    const auto cut = path.find_last_of ("/\\");
    return std::string (cut == std::string_view::npos ? path : path.substr (cut + 1));
}

} // namespace sarnik

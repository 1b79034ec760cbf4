/*
 * Turns a project file into a scan result by handing runImport a CubaseFamily with the Cubase
 * steps. Its convert step parses the bytes and keeps the archive, clip references and constant
 * tempo in the object. The sample step then finds a file and header for the references and adds
 * the audio to the document, and the last step takes plugins, project kind and bar offset from the
 * archive before letting it go. The steps depend on this order and on one shared object. The free
 * functions at the end hold the path rules.
 */
#include "Core/Readers/Cubase/CubaseImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/ListedFolder.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Cubase/CubaseFile.h"

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Serves one project at a time: complete empties the archive, so neither it nor findSamples can
// run again without a new convert.
class CubaseFamily : public AudioFileFamily
{
public:
    CubaseFamily (SampleFolderIndex* index, const SampleChoiceTable* choices, const std::string& scope)
        : AudioFileFamily (index, choices, scope, "no Cubase audio header could be read")
    {
    }

    std::string formatKey() const override { return "cubase"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseCubaseArchive (input.data, input.size);
        // The archive is present only after a complete read, so the error must be tested before
        // the archive is taken and dereferenced.
        if (! parsed.error.empty())
        {
            converted.error = "Cubase file not readable: " + parsed.error;
            converted.failureDetail = std::move (parsed.detail);
            return converted;
        }
        archive = std::move (parsed.archive);
        auto conversion = convertCubaseProject (*archive);
        if (! conversion.error.empty())
        {
            converted.error = "Cubase cannot be converted: " + conversion.error;
            return converted;
        }
        audioClips = std::move (conversion.audioClips);
        constantTempo = conversion.constantTempo;
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    /** The audio folder beside the project first, then the user's choices, the
        clip's own folder, the folders beside the project and the sample folders. */
    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        auto& document = *converted.document;
        const auto& references = audioClips;
        // Entry i belongs to clip reference i throughout this method, and the matched list that
        // replaces this one has to keep that order.
        std::vector<CubaseAudioFile> files (references.size());
        // A project without audio clips leaves the folder unlisted.
        const auto audioFolder = input.file.getParentDirectory().getChildFile ("Audio");
        if (! references.empty())
            if (const auto listed = listCubaseAudioFolder (audioFolder, input.context))
                files = matchCubaseAudioFiles (listed->ownFiles (audioFolder), references);

        for (std::size_t i = 0; i < files.size(); ++i)
        {
            auto& entry = files[i];
            if (! entry.path.empty())
                continue;
            const auto& reference = references[i];
            const auto record = plainFileReference (reference.file, "");
            entry.path = choiceResolver.resolve (reference.file, std::nullopt, record);
            // A stored choice outranks the clip's own folder and the folders beside the project,
            // even when it gave no path.
            if (choiceResolver.choiceEntry (record) == nullptr)
            {
                entry.path = findCubaseAudioInFolder (reference);
                if (entry.path.empty())
                    entry.path = findCubaseAudioBesideProject (input.file, reference);
            }
            // Also reached when a choice exists but led to no file.
            if (entry.path.empty())
                entry.path = folderResolver.resolve (reference.file, std::nullopt, FileReference {});
        }
        for (auto& entry : files)
        {
            if (entry.path.empty())
                continue;
            // Clips often share a file, so a header already kept for the path is reused.
            if (const auto cached = found.header (entry.path))
            {
                entry.header = *cached;
                continue;
            }
            AudioHeader header;
            entry.problem = readAudioHeaderFromFile (juce::File (fromUtf8 (entry.path)), header);
            // Only a header that was read is kept for other clips; a problem stays with this
            // entry, and its path stays set.
            if (entry.problem.empty())
            {
                entry.header = header;
                found.keepHeader (entry.path, header);
            }
        }
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            // Missing means that no path was found. A file whose header could not be read has a
            // path and is therefore not listed here.
            if (! files[i].path.empty())
                continue;
            const auto& reference = references[i];
            const auto record = plainFileReference (reference.file, "");
            ReferencedSampleFile missing;
            missing.clip = clipLocation (document, arrangementLanesPath (document, reference.laneIndex, reference.clipIndex));
            // Names the place beside the project where the file would be expected, not the folder
            // stored in the clip.
            missing.file = expectedCubaseAudioFile (input.file, reference.file);
            missing.folderMatches = folderResolver.folderMatches (reference.file, std::nullopt);
            auto label = choiceResolver.referenceLabel (record);
            missing.lookupPath = std::move (label.lookupPath);
            missing.lookupSize = std::move (label.lookupSize);
            missing.lookupScope = std::move (label.lookupScope);
            missing.choiceId = choiceResolver.missingChoiceId (record);
            found.addMissing (std::move (missing));
        }

        // Entries without a path are passed along too, so the indexes still match the references.
        // The archive is lent by address and must still be held here.
        const auto audioError = convertCubaseAudio (references, files, constantTempo, document, converted.findings,
                                                    &*archive);
        if (! audioError.empty())
            converted.error = "Cubase audio: " + audioError;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        // The qualification is needed, because inside the class the plain name finds this member
        // and hides the free function.
        return sarnik::checkFailureText (check, "Converted project not readable: ", "und", "weitere");
    }

    void complete (ScanResult& result, ImportInput& input) override
    {
        // Copied rather than moved, so the archive stays whole until it is discarded below.
        devices = archive->plugins;
        AudioFileFamily::complete (result, input);
        auto& project = result.project;
        project.sourceFormat = cubaseProjectKind (archive->application, input.file);
        // Tests for presence, not for the value, so a stored offset of 0 still counts as known.
        project.barOffset = archive->barOffset ? KnownInt::of (*archive->barOffset, ValueOrigin::file)
                                               : KnownInt::unknown ("Taktversatz nicht gelesen");
        // Has to come last, since the lines above read from the archive. Moving out of an optional
        // leaves it engaged, so the reset is what marks it as empty.
        WorkerPool::discard (std::move (*archive));
        archive.reset();
    }

private:
    std::optional<CubaseArchive> archive;
    std::vector<CubaseAudioClipRef> audioClips;
    std::optional<double> constantTempo;
};
} // namespace

void importCubaseProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // The family gets the label before it is moved into runImport; swapping the two would pass on
    // a moved-from text.
    CubaseFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

std::shared_ptr<ListedFolder> listCubaseAudioFolder (const juce::File& audioFolder, ScanContext* context)
{
    if (! audioFolder.isDirectory())
        return nullptr;
    // Without a context the folder is listed anew for this call and the result is not shared.
    return context != nullptr ? context->folder (audioFolder) : std::make_shared<ListedFolder> (listFolderFiles (audioFolder));
}

std::string cubaseProjectKind (const std::optional<std::string>& application, const juce::File& projectFile)
{
    // The stored application outranks the extension: "Cubase" in a file ending in "npr" gives
    // "cubase". rfind with position 0 matches at the beginning only.
    if (application)
        return application->rfind ("Nuendo", 0) == 0 ? "nuendo" : "cubase";
    return projectFile.hasFileExtension ("npr") ? "nuendo" : "cubase";
}

std::string findCubaseAudioInFolder (const CubaseAudioClipRef& reference)
{
    const auto folder = fromUtf8 (reference.folder);
    // A folder saved on another system may not be absolute here, and juce::File expects an
    // absolute path.
    if (reference.folder.empty() || reference.file.empty()
        || ! platform::isAbsolutePath (folder, platform::currentPathStyle()))
        return {};
    const auto file = juce::File (folder).getChildFile (fromUtf8 (fileNameOfPath (reference.file)));
    if (! file.existsAsFile())
        return {};
    AudioHeader header;
    if (! readAudioHeaderFromFile (file, header).empty())
        return {};
    return toSlashPath (file);
}

std::string findCubaseAudioBesideProject (const juce::File& projectFile, const CubaseAudioClipRef& reference)
{
    // Cubase keeps recordings in "Audio" and processed files in "Edits"; the
    // clip names them by the absolute folder of the machine that saved it.
    constexpr std::size_t deepest = 3;
    const auto elements = platform::splitPathParts (fromUtf8 (reference.folder));
    const auto name = fileNameOfPath (reference.file);
    const auto& stored = reference.folder;
    // Tested by hand for both path styles, since the folder may come from a different system than
    // this one.
    const bool absolute = ! stored.empty() && (stored[0] == '/' || stored[0] == '\\' || (stored.size() > 1 && stored[1] == ':'));
    // The first element of an absolute folder is the drive or the top folder
    // of the old place; a relative folder counts from the project's folder.
    const auto count = (std::size_t) elements.size();
    // The minimum keeps the subtraction from wrapping when there are no elements.
    // "D:/Songs/Old/Audio/Drums" has 5 elements, of which 4 are usable.
    const auto usable = absolute ? count - std::min<std::size_t> (1, count) : count;
    if (usable == 0 || name.empty() || name == "." || name == "..")
        return {};
    const auto base = projectFile.getParentDirectory();
    // For that folder the loop tries "Old/Audio/Drums", then "Audio/Drums", then "Drums", each
    // below the project's folder.
    for (auto taken = std::min (deepest, usable); taken > 0; --taken)
    {
        auto folder = base;
        bool inside = true;
        for (auto i = count - taken; i < count; ++i)
        {
            const auto& part = elements[(int) i];
            // Such a part could lead out of the project's folder, so this ending is dropped. A
            // shorter one that starts behind the part is still tried.
            if (part == "." || part == ".." || part.containsChar (':'))
            {
                inside = false;
                break;
            }
            folder = folder.getChildFile (part);
        }
        if (! inside || ! folder.isDirectory())
            continue;
        const auto file = folder.getChildFile (fromUtf8 (name));
        AudioHeader header;
        // A file of the right name with an unreadable header does not end the search; the next
        // shorter ending gets its turn.
        if (file.existsAsFile() && readAudioHeaderFromFile (file, header).empty())
            return toSlashPath (file);
    }
    return {};
}

// Only builds the path and does not check that the file exists, as it is used to describe missing
// files.
juce::File expectedCubaseAudioFile (const juce::File& projectFile, const std::string& file)
{
    return projectFile.getParentDirectory().getChildFile ("Audio").getChildFile (fromUtf8 (fileNameOfPath (file)));
}

} // namespace sarnik

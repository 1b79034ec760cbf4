#include "Core/Readers/Ableton/AbletonSampleSearch.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Ableton/AbletonAudioPart.h"
#include "Core/Readers/Ableton/AbletonLibraryFolders.h"
#include "Core/Readers/Ableton/AbletonSamplePaths.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Common/ListedFolder.h"
#include "Core/Readers/Common/MissingSamples.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
/** The path of a file of this computer in slash form: only the system's own separator is one. */
std::string slashPath (const juce::File& file)
{
    return platform::nativeSlashPath (file.getFullPathName()).toStdString();
}

/** A file of this computer for an absolute path text; the empty file for a
    relative text or a path of another system (a drive letter on POSIX). */
juce::File localFile (const std::string& path)
{
    const auto text = juce::String::fromUTF8 (path.c_str());
    return !path.empty() && juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

std::int64_t fileSizeOf (const juce::File& file)
{
    return (std::int64_t)file.getSize();
}

/** A path that cannot depend on the project folder: a Windows form, or the
    POSIX form on the systems that use it. */
bool isAbsoluteCandidate (const std::string& path)
{
    if (path.empty())
        return false;
    if (path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
        return true;
#if JUCE_WINDOWS
    return false;
#else
    return path[0] == '/';
#endif
}

void addKnownFile (std::vector<KnownFile>& knownFiles, const juce::File& file, std::string path)
{
    knownFiles.push_back ({std::move (path), fileSizeOf (file)});
}

/** Files that a relative reference reaches and the listing does not hold:
    outside the project root, or behind a link that leads out of it. */
void addFilesOutsideFolder (const std::vector<PendingAudioClip>& references, const std::string& rootText,
                            const KnownFileIndex& listed, std::vector<KnownFile>& added)
{
    const auto root = localFile (rootText);
    if (root == juce::File())
        return;
    std::set<std::string> known;
    for (const auto& file : added)
        known.insert (file.path);
    for (const auto& reference : references)
    {
        if (!reference.relativerPfad || reference.relativerPfad->empty())
            continue;
        const auto file = root.getChildFile (juce::String::fromUTF8 (reference.relativerPfad->c_str()));
        if (file == root || !isRegularFile (file))
            continue;
        auto path = slashPath (file);
        if (listed.first (path) == nullptr && known.insert (path).second)
            addKnownFile (added, file, std::move (path));
    }
}

/** Existing files named by the references' absolute candidate paths. */
void addCandidatePathFiles (const std::vector<PendingAudioClip>& references, const AbletonLibraryFolders& libraries,
                            std::vector<KnownFile>& knownFiles)
{
    // Every candidate is looked at once: many clips name the same few files.
    std::set<std::string> tried;
    for (const auto& reference : references)
    {
        const std::string candidates[] = {reference.originalPfad.value_or (""),
                                          abletonLibraryPath (reference, libraries),
                                          reference.suchhinweisPfad.value_or (""), reference.dataPfad.value_or ("")};
        for (const auto& candidate : candidates)
        {
            if (!isAbsoluteCandidate (candidate) || !tried.insert (candidate).second)
                continue;
            const auto file = localFile (candidate);
            if (file == juce::File() || !isRegularFile (file))
                continue;
            addKnownFile (knownFiles, file, candidate);
        }
    }
}

std::string readHeaderOf (const std::string& path, AudioHeader& header)
{
    const auto file = localFile (path);
    if (file == juce::File())
        return "Datei nicht lesbar: " + path;
    return readAudioHeaderFromFile (file, header);
}

void storeHeader (SampleResolution& result)
{
    AudioHeader header;
    result.headerError = readHeaderOf (result.path, header);
    result.header = result.headerError.empty() ? std::optional<AudioHeader> (header) : std::nullopt;
}

/** Reads the header of every result still to be checked, each path once; later
    results of a path take the first one's answer. */
void readCheckedHeaders (std::vector<SampleResolution>& results)
{
    std::map<std::string, std::size_t> first;
    std::vector<std::size_t> toRead;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].state == "zu_pruefen" && first.emplace (results[i].path, i).second)
            toRead.push_back (i);

    for (const auto k : toRead)
        storeHeader (results[k]);

    for (std::size_t i = 0; i < results.size(); ++i)
    {
        auto& result = results[i];
        if (result.state != "zu_pruefen")
            continue;
        if (const auto& read = results[first.at (result.path)]; &read != &result)
        {
            result.header = read.header;
            result.headerError = read.headerError;
        }
    }
}

/** Hand choices first, then the sample folders, for the references that the
    set's own paths did not find. */
void applySampleChoices (const std::vector<PendingAudioClip>& references, std::vector<SampleResolution>& results,
                         FileResolver& resolver)
{
    for (std::size_t i = 0; i < references.size() && i < results.size(); ++i)
    {
        auto& result = results[i];
        if (result.state != "nicht_gefunden" && result.state != "nicht_zugaenglich")
            continue;
        const auto& reference = references[i];
        const auto name = sampleReferenceName (reference);
        const auto size = referenceFileSize (reference);
        const auto fileReference = sampleFileReference (reference);
        if (name.empty())
            continue;
        const auto path = resolver.resolve (name, size, fileReference);
        if (path.empty())
            continue;
        const auto* choice = resolver.choiceEntry (fileReference);
        if (choice != nullptr && choice->exists)
        {
            result.state = "zu_pruefen";
            result.chosenByHand = true;
            result.path = choice->chosenPath;
            result.evidence = "von Hand gewaehlt";
        }
        else
        {
            const auto* match = resolver.folderMatch (name, size);
            result.state = "kandidat";
            result.candidate = true;
            result.path = path;
            result.evidence = "Sample-Ordner " + (match != nullptr ? match->sampleFolder : std::string()) + ", Regel " +
                              (match != nullptr ? match->matchMethod : std::string());
        }
        storeHeader (result);
    }
}

/** The references resolved by the set's own paths in the folder's listing and
    the files it lacks, added first (the absolute candidates before or after the
    files outside the folder), their headers read, then the hand choices and the
    sample folders for what they miss. */
std::vector<SampleResolution> resolveReferences (const std::vector<PendingAudioClip>& references,
                                                 const std::string& rootText, const AbletonLibraryFolders& libraries,
                                                 FileResolver& resolver, bool candidatesFirst,
                                                 const KnownFileIndex& listed, std::vector<KnownFile>& added)
{
    if (candidatesFirst)
        addCandidatePathFiles (references, libraries, added);
    addFilesOutsideFolder (references, rootText, listed, added);
    if (! candidatesFirst)
        addCandidatePathFiles (references, libraries, added);
    auto results = resolveAbletonSamplePath (references, listed, added, libraries);
    readCheckedHeaders (results);
    applySampleChoices (references, results, resolver);
    return results;
}

/** The missing-sample record of a reference that stays unresolved, or none. */
std::optional<ReferencedSampleFile> missingSampleRecord (const PendingAudioClip& reference,
                                                         const SampleResolution& result, const std::string& rootText,
                                                         const AbletonLibraryFolders& libraries,
                                                         const FileResolver& resolver, const XmlNode* document)
{
    juce::File expected;
    if (result.state == "nicht_gefunden" && reference.relativerPfad)
    {
        // getChildFile folds the ".." parts that older sets write for their parent folders.
        if (const auto root = localFile (rootText); root != juce::File())
            expected = root.getChildFile (juce::String::fromUTF8 (reference.relativerPfad->c_str()));
    }
    else if (result.state == "nicht_zugaenglich" && isLibraryRelative (reference))
        for (const auto& candidate : {reference.originalPfad.value_or (""), abletonLibraryPath (reference, libraries)})
            if (const auto file = localFile (candidate); file != juce::File())
            {
                expected = file;
                break;
            }

    std::string posixPath;
    if (expected == juce::File() && result.state == "nicht_zugaenglich" && reference.originalPfad &&
        isPosixAbsolutePath (*reference.originalPfad))
        posixPath = *reference.originalPfad;
    if (expected == juce::File() && posixPath.empty())
        return std::nullopt;

    ReferencedSampleFile record;
    if (document != nullptr)
    {
        for (std::size_t i = 0; i < document->children.size(); ++i)
            if (document->children[i].name == reference.topElement)
            {
                std::vector<std::uint64_t> path{(std::uint64_t)i};
                path.insert (path.end(), reference.indexPath.begin(), reference.indexPath.end());
                record.clip = clipLocation (*document, path);
                break;
            }
    }
    record.file = expected;
    const auto fileReference = sampleFileReference (reference);
    record.folderMatches = resolver.folderMatches (sampleReferenceName (reference), referenceFileSize (reference));
    const auto label = resolver.referenceLabel (fileReference);
    record.lookupPath = label.lookupPath;
    record.lookupSize = label.lookupSize;
    record.lookupScope = label.lookupScope;
    record.choiceId = resolver.missingChoiceId (fileReference);
    record.countMissing = false;
    record.posixPath = posixPath;
    return record;
}

} // namespace

std::optional<std::int64_t> referenceFileSize (const PendingAudioClip& reference)
{
    const auto& text = reference.originalGroesse ? reference.originalGroesse : reference.suchGroesse;
    if (!text || text->empty() ||
        !std::all_of (text->begin(), text->end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto first = text->find_first_not_of ('0');
    if (first == std::string::npos)
        return std::nullopt;
    const auto digits = text->substr (first);
    // More digits than a 64-bit size holds: a size, but not one to compare with.
    if (digits.size() >= 19)
        return -1;
    return std::stoll (digits);
}

std::string sampleReferenceName (const PendingAudioClip& reference)
{
    if (reference.originalPfad && !reference.originalPfad->empty())
        return *reference.originalPfad;
    return reference.relativerPfad.value_or ("");
}

FileReference sampleFileReference (const PendingAudioClip& reference)
{
    const auto size = referenceFileSize (reference);
    const auto sizeText = size ? std::to_string (*size) : std::string();
    if (reference.originalPfad && !reference.originalPfad->empty())
        return fileUrlToPath (*reference.originalPfad, sizeText);
    return plainFileReference (reference.relativerPfad.value_or (""), sizeText);
}

AbletonSamples findAbletonSamples (const AbletonConversion& conversion, XmlNode& document,
                                   std::vector<ImportFinding>& findings, ImportInput& input, FoundSamples& found)
{
    AbletonSamples samples;
    const auto rootText = abletonProjectRoot (input.path);
    const juce::File root (juce::String::fromUTF8 (rootText.c_str()));
    found.recordMissingBelow (root);
    // The sets of one folder share its listing and its lookups for the read.
    std::shared_ptr<ListedFolder> listed;
    if (! rootText.empty() && root.isDirectory())
    {
        listed = input.context != nullptr ? input.context->folder (root)
                                          : std::make_shared<ListedFolder> (listFolderFiles (root));
        if (listed->files().cutShort)
            findings.push_back ({ "ableton_dateiliste_gekuerzt",
                                  "Projektordner nach " + std::to_string (maxListedEntries)
                                      + " Eintraegen nicht weiter durchsucht",
                                  (std::int64_t) listed->files().files.size() });
    }
    static const std::vector<KnownFile> noFiles;
    const KnownFileIndex unlisted (noFiles);
    const auto& clipReferences = conversion.clipSampleReferences;
    const auto& instrumentReferences = conversion.instrumentSampleReferences;
    const auto& listedPaths =
        listed != nullptr && (! clipReferences.empty() || ! instrumentReferences.empty()) ? listed->paths() : unlisted;
    // The files the listing lacks that this set's references reach.
    std::vector<KnownFile> added;

    // Samples of the audio clips: what the set's own paths name, then the
    // user's hand choices and the sample folders for what they miss.
    auto& resolver = input.resolver;
    const auto libraries = findAbletonLibraryFolders (conversion.creator);
    auto clipResults = resolveReferences (clipReferences, rootText, libraries, resolver, false, listedPaths, added);

    for (std::size_t i = 0; i < clipReferences.size() && i < clipResults.size(); ++i)
        if (auto record = missingSampleRecord (clipReferences[i], clipResults[i], rootText, libraries, resolver,
                                               &document))
            found.addMissing (std::move (*record));

    // The samples of the sample instruments go the same way.
    auto instrumentResults =
        resolveReferences (instrumentReferences, rootText, libraries, resolver, true, listedPaths, added);

    for (std::size_t i = 0; i < instrumentReferences.size() && i < instrumentResults.size(); ++i)
    {
        const auto& instrumentResult = instrumentResults[i];
        if (instrumentResult.header || ! instrumentResult.headerError.empty())
        {
            if (i < conversion.instrumentSampleFiles.size())
            {
                auto sample = conversion.instrumentSampleFiles[i];
                sample.path = instrumentResult.path;
                samples.instrumentSamples.push_back (std::move (sample));
            }
        }
        else if (auto record = missingSampleRecord (instrumentReferences[i], instrumentResult, rootText, libraries,
                                                    resolver, nullptr))
        {
            found.addMissing (std::move (*record));
        }
    }

    if (auto error = convertAbletonAudio (clipReferences, clipResults, document, findings, samples.rows);
        ! error.empty())
    {
        samples.error = std::move (error);
        return samples;
    }
    addInstrumentSampleRows (instrumentReferences, instrumentResults, samples.rows);

    // Every header was read once above; the project's samples are answered
    // from those reads, the clips' results before the instruments'.
    for (const auto* list : { &clipResults, &instrumentResults })
        for (const auto& read : *list)
        {
            if (read.header)
                found.keepHeader (read.path, *read.header);
            else if (! read.headerError.empty())
                found.keepHeaderError (read.path, read.headerError);
        }
    return samples;
}

} // namespace sarnik

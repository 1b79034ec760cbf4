#include "Core/Readers/Ableton/AbletonImport.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Analysis/AudioFiles/AudioHeaderReader.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Common/ProjectReader.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Readers/Ableton/AbletonAudioPart.h"
#include "Core/Readers/Ableton/AbletonConverter.h"
#include "Core/Readers/Ableton/AbletonLibraryFolders.h"
#include "Core/Readers/Ableton/AbletonSamplePaths.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Ableton/AbletonSetLoader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

namespace sarnik
{
namespace
{
std::string slashPath (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/').toStdString();
}

std::string slashText (const std::filesystem::path& path)
{
    auto text = path.string();
    std::replace (text.begin(), text.end(), '\\', '/');
    return text;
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

/** Files that a relative reference reaches outside the project root. */
void addFilesOutsideFolder (const std::vector<PendingAudioClip>& references, const std::string& rootText,
                            std::vector<KnownFile>& knownFiles)
{
    const auto root = localFile (rootText);
    if (root == juce::File())
        return;
    for (const auto& reference : references)
    {
        if (!reference.relativerPfad || reference.relativerPfad->empty())
            continue;
        const auto file = root.getChildFile (juce::String::fromUTF8 (reference.relativerPfad->c_str()));
        if (file.isAChildOf (root) || file == root || !file.existsAsFile())
            continue;
        addKnownFile (knownFiles, file, slashPath (file));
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
            if (file == juce::File() || !file.existsAsFile())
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

/** Reads the header of every result still to be checked, each path once; the
    distinct files are read side by side, and later results of a path take the
    first one's answer. */
void readCheckedHeaders (std::vector<SampleResolution>& results)
{
    std::map<std::string, std::size_t> first;
    std::vector<std::size_t> toRead;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].state == "zu_pruefen" && first.emplace (results[i].path, i).second)
            toRead.push_back (i);

    std::vector<std::exception_ptr> failures (toRead.size());
    WorkerPool::parallelFor (toRead.size(),
                                  [&] (std::size_t k)
                                  {
                                      try
                                      {
                                          storeHeader (results[toRead[k]]);
                                      }
                                      catch (...)
                                      {
                                          failures[k] = std::current_exception();
                                      }
                                  });
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception (failure);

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

/** Waits for a batch of helper work when it goes out of scope, also when an
    exception leaves the scope while the work still uses its locals. A given
    flag is raised first, so that work not yet begun can see that it is no
    longer wanted. */
class BatchWait
{
public:
    explicit BatchWait (WorkerBatch* batchToWaitFor, std::atomic<bool>* abandonedFlag = nullptr)
        : batch (batchToWaitFor), abandoned (abandonedFlag)
    {
    }
    BatchWait (const BatchWait&) = delete;
    BatchWait& operator= (const BatchWait&) = delete;

    ~BatchWait()
    {
        if (abandoned != nullptr)
            abandoned->store (true);
        WorkerPool::collect (batch);
    }

private:
    WorkerBatch* batch;
    std::atomic<bool>* abandoned;
};

/** Frees element trees on a helper thread while the import goes on; the
    freeing is waited for when this goes out of scope. */
class TreeRelease
{
public:
    TreeRelease() = default;
    TreeRelease (const TreeRelease&) = delete;
    TreeRelease& operator= (const TreeRelease&) = delete;

    ~TreeRelease()
    {
        for (const auto& batch : batches)
            WorkerPool::collect (batch.get());
    }

    /** Takes the tree over and leaves the node empty. */
    void release (XmlNode& tree)
    {
        auto owned = std::make_shared<XmlNode> (XmlNode::move (tree));
        batches.push_back (
            WorkerPool::start (1, [owned] (std::size_t) { const auto discarded = XmlNode::move (*owned); }));
    }

private:
    std::vector<std::shared_ptr<WorkerBatch>> batches;
};

/** The check's errors as one text; the count covers errors the check did not list. */
std::string checkFailureText (const DawDocumentCheck& check)
{
    const auto total = std::max<std::int64_t> (check.errorCount, (std::int64_t)check.errors.size());
    return "Umgewandeltes Projekt nicht lesbar: " + check.errors.front() + " (und " + std::to_string (total - 1) +
           " weitere)";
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

bool listFolderFiles (const juce::File& folder, std::vector<KnownFile>& files, std::size_t maxEntries)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path rootPath (folder.getFullPathName().toStdString());
    if (!fs::is_directory (rootPath, error))
        return false;

    // Canonical paths of the folders entered so far: a link back to one of
    // them (a loop) or to a folder seen under another name is not entered again.
    std::set<fs::path> visited;
    visited.insert (fs::weakly_canonical (rootPath, error));

    fs::recursive_directory_iterator walk (
        rootPath, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied,
        error);
    const fs::recursive_directory_iterator end;
    std::size_t entries = 0;
    for (; !error && walk != end; walk.increment (error))
    {
        if (++entries > maxEntries)
            return true;
        const auto& entry = *walk;
        std::error_code entryError;
        if (entry.is_directory (entryError))
        {
            const auto canonical = fs::canonical (entry.path(), entryError);
            if (entryError || !visited.insert (canonical).second)
                walk.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file (entryError))
            continue;
        const auto size = entry.file_size (entryError);
        files.push_back ({slashText (entry.path()), entryError ? 0 : (std::int64_t)size});
    }
    return false;
}

void importAbletonSet (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label)
{
    result.project = Project();
    result.error = {};
    result.notice = {};

    const auto path = slashPath (file);
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
    {
        result.error = "Datei nicht lesbar: " + file.getFullPathName();
        return;
    }
    static const char noBytes = 0;
    const void* data = bytes.getSize() > 0 ? bytes.getData() : &noBytes;
    const auto size = bytes.getSize();

    // The project folder's listing depends only on the set's path: a helper
    // walks the folder while the set is loaded and converted.
    const auto rootText = abletonProjectRoot (path);
    const juce::File root (juce::String::fromUTF8 (rootText.c_str()));
    std::vector<KnownFile> knownFiles;
    bool listingCut = false;
    std::exception_ptr listingFailure;
    // Raised when the import ends early (a set that does not load): a listing
    // not yet begun is then skipped.
    std::atomic<bool> listingAbandoned{false};
    const auto listingWork =
        WorkerPool::start (1,
                                [&] (std::size_t)
                                {
                                    try
                                    {
                                        if (!listingAbandoned.load() && !rootText.empty() && root.isDirectory())
                                            listingCut = listFolderFiles (root, knownFiles);
                                    }
                                    catch (...)
                                    {
                                        listingFailure = std::current_exception();
                                    }
                                });
    const BatchWait listingWait (listingWork.get(), &listingAbandoned);

    // The checksum of the file's bytes does not depend on the load, so a helper
    // computes it meanwhile. The load stays on this thread: the set's tree is
    // large, and this thread's allocator grows it most cheaply.
    std::string checksum;
    std::exception_ptr checksumFailure;
    std::vector<ImportFinding> loaderFindings;
    bool oldFormat = false;
    std::optional<XmlNode> document;
    {
        const auto checksumWork = WorkerPool::start (1,
                                                          [&] (std::size_t)
                                                          {
                                                              try
                                                              {
                                                                  checksum = sha256Hex (data, size);
                                                              }
                                                              catch (...)
                                                              {
                                                                  checksumFailure = std::current_exception();
                                                              }
                                                          });
        const BatchWait wait (checksumWork.get());
        document = loadAbletonSetDocument (data, size, result.error, loaderFindings, oldFormat);
    }
    if (checksumFailure)
        std::rethrow_exception (checksumFailure);
    if (!document.has_value())
        return;

    auto conversion = convertAbletonSet (*document, path);
    if (!conversion.message.empty())
    {
        result.error = juce::String::fromUTF8 (("Ableton nicht umwandelbar: " + conversion.message).c_str());
        return;
    }
    // The set's own tree is not needed any more; freeing it is a walk over every
    // element, done beside the rest of the import.
    TreeRelease trees;
    trees.release (*document);

    auto& findings = conversion.findings;
    findings.insert (findings.end(), loaderFindings.begin(), loaderFindings.end());

    WorkerPool::collect (listingWork.get());
    if (listingFailure)
        std::rethrow_exception (listingFailure);
    if (listingCut)
        findings.push_back (
            {"ableton_dateiliste_gekuerzt",
             "Projektordner nach " + std::to_string (abletonMaxListedEntries) + " Eintraegen nicht weiter durchsucht",
             (std::int64_t)knownFiles.size()});

    // Samples of the audio clips: what the set's own paths name, then the
    // user's hand choices and the sample folders for what they miss.
    const auto libraries = findAbletonLibraryFolders (conversion.creator);
    const auto& clipReferences = conversion.clipSampleReferences;
    addFilesOutsideFolder (clipReferences, rootText, knownFiles);
    addCandidatePathFiles (clipReferences, libraries, knownFiles);
    auto clipResults = resolveAbletonSamplePath (clipReferences, knownFiles, libraries);
    readCheckedHeaders (clipResults);

    FileResolver resolver (index, choices, std::move (label));
    applySampleChoices (clipReferences, clipResults, resolver);

    std::vector<ReferencedSampleFile> missingFiles;
    for (std::size_t i = 0; i < clipReferences.size() && i < clipResults.size(); ++i)
        if (auto record = missingSampleRecord (clipReferences[i], clipResults[i], rootText, libraries, resolver,
                                               &*conversion.document))
            missingFiles.push_back (std::move (*record));

    // The samples of the sample instruments go the same way.
    const auto& instrumentReferences = conversion.instrumentSampleReferences;
    addCandidatePathFiles (instrumentReferences, libraries, knownFiles);
    addFilesOutsideFolder (instrumentReferences, rootText, knownFiles);
    auto instrumentResults = resolveAbletonSamplePath (instrumentReferences, knownFiles, libraries);
    readCheckedHeaders (instrumentResults);
    applySampleChoices (instrumentReferences, instrumentResults, resolver);

    std::vector<InstrumentSample> instrumentSamples;
    for (std::size_t i = 0; i < instrumentReferences.size() && i < instrumentResults.size(); ++i)
    {
        const auto& instrumentResult = instrumentResults[i];
        if (instrumentResult.header || !instrumentResult.headerError.empty())
        {
            if (i < conversion.instrumentSampleFiles.size())
            {
                auto sample = conversion.instrumentSampleFiles[i];
                sample.path = instrumentResult.path;
                instrumentSamples.push_back (std::move (sample));
            }
        }
        else if (auto record = missingSampleRecord (instrumentReferences[i], instrumentResult, rootText, libraries,
                                                    resolver, nullptr))
        {
            missingFiles.push_back (std::move (*record));
        }
    }

    std::vector<SampleRefRow> sampleRows;
    if (auto error = convertAbletonAudio (clipReferences, clipResults, *conversion.document, findings, sampleRows);
        !error.empty())
    {
        result.error = juce::String::fromUTF8 (("Sampleaufloesung gescheitert: " + error).c_str());
        return;
    }
    addInstrumentSampleRows (instrumentReferences, instrumentResults, sampleRows);

    const auto check = validateDawProject (std::move (*conversion.document), nullptr);
    trees.release (*conversion.document);
    if (!check.errors.empty())
    {
        result.error = juce::String::fromUTF8 (checkFailureText (check).c_str());
        return;
    }

    SourceFacts facts;
    facts.path = path;
    facts.format = "ableton";
    facts.checksum = checksum;
    facts.modified = file.getLastModificationTime().toMilliseconds();
    facts.size = (std::int64_t)size;
    result.project.assign (readDawProject (*check.project, nullptr, facts));
    auto& project = result.project;

    const bool complete = check.complete && !oldFormat;
    project.tempoMapComplete = complete;
    // The old sets' automation is not carried over, so no tempo or signature change is trusted.
    if (oldFormat)
    {
        project.tempoAutomated = true;
        project.timeSigAutomated = true;
        project.tempoChanges.clear();
    }
    if (!complete)
        project.calcs.erase (std::remove_if (project.calcs.begin(), project.calcs.end(),
                                             [] (const CalcVersion& calc) { return calc.name == "tempo-verlauf"; }),
                             project.calcs.end());

    project.devices = std::move (conversion.devices);
    project.declaredKey = std::move (conversion.key);
    project.sampleRefs = std::move (sampleRows);

    result.addSampleFiles (std::move (instrumentSamples));
    resolver.handOver (project);
    project.importFindings = findingsToJson (findings, project.importFindings);

    // Every header was read once above; the project's samples are answered
    // from those reads, the clips' results before the instruments'.
    std::map<std::string, AudioHeader> headers;
    std::map<std::string, std::string> headerErrors;
    for (const auto* list : {&clipResults, &instrumentResults})
        for (const auto& read : *list)
        {
            if (read.header)
                headers.emplace (read.path, *read.header);
            else if (!read.headerError.empty())
                headerErrors.emplace (read.path, read.headerError);
        }
    project.readSampleHeaders (
        [&] (const std::string& samplePath, AudioHeader& header)
        {
            if (const auto found = headers.find (samplePath); found != headers.end())
            {
                header = found->second;
                return std::string();
            }
            if (const auto found = headerErrors.find (samplePath); found != headerErrors.end())
                return found->second;
            return std::string ("kein Kopf zu diesem Pfad gelesen");
        });

    addReferencedSamples (project, missingFiles, root);
}

} // namespace sarnik

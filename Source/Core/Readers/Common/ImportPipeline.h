#pragma once

// The one road of every format's import: the whole file read within the
// whole-file limit, its SHA-256 and source facts, the family's own parse and
// conversion into the DAWproject-form document, the search for the samples it
// names, the budget of its parts,
// the moving check, the common
// reader with the music analysis as a step of its own, the findings merged in front of the reader's, the sample headers and
// missing samples, and the spent trees handed to the worker pool to be freed
// off the scan thread. A reader family supplies only what is its own, as an
// ImportFamily; one family object serves one import and may keep what its
// conversion learnt for the later steps.

#include "Core/Document/DawNode.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/FoundSamples.h"
#include "Core/Readers/Common/ProjectReader.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class ListedFolder;
class SampleFolderIndex;

/** The error of a file refused by its size before a byte of it is read, followed by its path. */
inline const juce::String fileTooLargePrefix = "Datei zu gross: ";

/** The size of a listed file the listing knew to be a file without looking at it. */
constexpr std::int64_t unlookedFileSize = -1;

/** One file the sample resolution may point to without searching the disk. */
struct KnownFile
{
    /** Slash form. */
    std::string path;
    /** 0 when the file could not be looked at; unlookedFileSize until lookUpListedSizes. */
    std::int64_t size = 0;
};

/** The files below one folder, as one listing found them. */
struct ProjectFolderFiles
{
    std::vector<KnownFile> files;
    /** The listing stopped at its entry limit. */
    bool cutShort = false;
};

/** Most entries (files and folders) that one listing of a project folder visits. */
constexpr std::size_t maxListedEntries = 100000;

/** Every regular file below the folder, hidden ones included, in slash form.
    Links to files are taken as files; a folder, also one reached through a link,
    is entered only when it lies inside the listed folder and was not entered
    before, so a link to "/" or back up the tree lists nothing more. Stops after
    maxEntries entries. The sizes of files the folder's listing typed are left
    unlooked: most reads ask for names alone, and a folder of many files would
    cost each of them a look at every file. */
ProjectFolderFiles listFolderFiles (const juce::File& folder, std::size_t maxEntries = maxListedEntries);

/** The sizes listFolderFiles left unlooked, each asked from its folder. */
void lookUpListedSizes (ProjectFolderFiles& listing);

/** The project folder listings that the reads of one library read share, also
    reads on several threads at once: each folder is listed once, and a read that
    asks for it while another lists it waits for that listing. The read meets a
    folder's projects one after the other, so the last few listings per reader
    are kept. */
class FolderListings
{
public:
    /** For this many reads side by side. */
    explicit FolderListings (std::size_t readers = 1);
    ~FolderListings();

    std::shared_ptr<ListedFolder> folder (const juce::File& folder);

    /** How many listings have been made. */
    int made() const;

private:
    struct Kept
    {
        std::string folder;
        std::shared_future<std::shared_ptr<ListedFolder>> listing;
    };
    const std::size_t keep;
    mutable std::mutex lock;
    /** The most recently asked first. */
    std::deque<Kept> kept;
    int listed = 0;
};

/** What the imports of one library read share. Lives on the scan thread for
    the read; an import without one (a file read on its own) does the same work
    for itself. */
class ScanContext
{
public:
    /** With listings of its own. */
    ScanContext();
    /** With the listings of the reads running beside it. */
    explicit ScanContext (std::shared_ptr<FolderListings> shared);
    ~ScanContext();

    /** The listing of a project folder with its lookups, made once for all the
        projects that lie in it. A holder keeps its listing when the context
        lets it go. */
    std::shared_ptr<ListedFolder> folder (const juce::File& folder);

    /** The files of folder (folder), held until this context is asked again. */
    const ProjectFolderFiles& folderFiles (const juce::File& folder);

    /** How many listings this read has made. */
    int listingsMade() const { return listings->made(); }

private:
    std::shared_ptr<FolderListings> listings;
    /** What folderFiles gave: the reads beside this one may push it out of the listings. */
    std::shared_ptr<ListedFolder> held;
};

/** What the pipeline hands a family's steps: the file and its bytes, and the
    resolver of sample references for the user's choices and sample folders. */
struct ImportInput
{
    const juce::File& file;
    /** The path the source facts record (the family's sourcePath). */
    std::string path;
    /** The whole file; never null, also for an empty file. */
    const void* data = nullptr;
    std::size_t size = 0;
    FileResolver& resolver;
    /** What the read shares between its imports; null for an import on its own. */
    ScanContext* context = nullptr;
};

/** What a family's parse and conversion gives the pipeline. */
struct ConvertedImport
{
    /** The failure text; the import ends with it when it is not empty. */
    std::string error;
    /** What the failure's notice tells beside its text, when the format knows more. */
    std::string failureDetail;
    /** The DAWproject-form project document, from the conversion or the
        search for samples; required unless error is set. */
    std::optional<XmlNode> document;
    /** The song metadata document, when the format has one. */
    std::optional<XmlNode> metadata;
    /** The family's findings; they come first in the project's findings. */
    std::vector<ImportFinding> findings;
    /** False when the format's tempo and metre automation was not carried over,
        so that the tempo map is incomplete whatever the check says. */
    bool tempoTrusted = true;
    /** What the family took against the read budget for the document before it built
        it (importBytesFor); the pipeline holds it on for the document and the stages
        after it, and gives back what they do not take. */
    MemoryBudget::Grant memory;
    /** The document is a tree that the family's parse holds for the read already. */
    bool documentHeld = false;
};

class ImportFamily
{
public:
    virtual ~ImportFamily() = default;

    /** The format key of the source facts ("dawproject", "ableton"). */
    virtual std::string formatKey() const = 0;

    /** The path the source facts record; the full path unless the format says otherwise. */
    virtual std::string sourcePath (const juce::File& file) const;

    /** Reads what the import takes whole into `bytes` (their checksum and size
        become the source facts) and gives the time the facts record. By default
        the file itself within the whole-file limit; a package format reads the
        files inside it that carry the project. On failure sets result.error
        (and result.notice) and returns false. */
    virtual bool readSource (const juce::File& file, juce::MemoryBlock& bytes, std::int64_t& modifiedMs,
                             ScanResult& result);

    /** The format's parse and conversion into the DAWproject-form document. A
        large tree the family read on the way and needs no more goes to
        WorkerPool::discard. */
    virtual ConvertedImport convert (ImportInput& input) = 0;

    /** Looks for the files the converted project names, keeps what it found
        in `found` and completes the document's audio with it; runs right after
        a conversion that did not fail, before the budget and the check, and
        may fail the import with converted.error. By default nothing is looked
        for: the format names no files, carries them inside, or its conversion
        finds them. */
    virtual void findSamples (ConvertedImport& converted, ImportInput& input) {}

    /** The failure text of a converted document that the check refuses; unless
        the format says otherwise "Umgewandeltes Projekt nicht lesbar: ", the
        first error and "(und N weitere)". */
    virtual std::string checkFailureText (const DawDocumentCheck& check) const;

    /** Completes the model with what only the format tells; runs right after the
        common reader and the tempo rule, before the resolver hands over. */
    virtual void complete (ScanResult& result, ImportInput& input) {}

    /** How the headers of the project's samples are read; by default from
        what the search found. */
    virtual SampleHeaderReader sampleHeaderReader (const Project& project, ImportInput& input);

    /** Records the samples that are missing; the last step of the import. By
        default the files the search did not find. */
    virtual void addMissingSamples (Project& project, ImportInput& input);

protected:
    /** What findSamples found, for the default steps after it. */
    FoundSamples found;
};

/** Most elements, notes and clips the converted document of one import may
    hold. The checked tree, the model, its analysis and its store hold each part
    several times over (a track or a note some 1 KB along the whole import, a
    clip with its analysis some 4 KB), so that a document within the XML budget
    could still claim many gigabytes. Counted in the converted document before
    its check; a document beyond the budget fails with "Zu viele Elemente: mehr
    als ", "Zu viele Noten: mehr als " or "Zu viele Clips: mehr als " and the
    budget's number. */
struct ImportBudget
{
    std::size_t elements = 1500000;
    std::size_t notes = 1000000;
    std::size_t clips = 100000;
    /** Longest attribute text of the converted document (a name, a path, a
        device's vendor) and of what the family's own steps add to the model
        (devices, sample references, missing samples), in bytes; and longest
        comment, song text or finding detail. No real project comes near them, while each text
        is held several times over along the import and stored more than once:
        a longer one is cut there, and the finding "text_gekuerzt" counts the
        texts cut and names the first. */
    std::size_t nameBytes = 4096;
    std::size_t textBytes = 65536;
};

/** What the stages after the conversion (the check of the document, the model and its
    analysis) are held at, ahead, for a document of that many elements, notes among them. */
std::uint64_t importBytesAfterConversion (std::size_t elements, std::size_t notes);

/** What the import holds for a converted document of that many elements, notes among
    them, and the stages after it: what a family that builds a large document from a
    few bytes takes before it builds it. */
std::uint64_t importBytesFor (std::size_t elements, std::size_t notes);

/** The check's failure text: the prefix, the first error, then the count of the
    other errors (every error the check found, also those it did not list)
    between the two given words: prefix + first + " (" + and + " " + N + " " +
    more + ")". */
std::string checkFailureText (const DawDocumentCheck& check, const std::string& prefix, const char* andWord,
                              const char* moreWord);

/** The project model of a checked document as every import makes it: the
    common reader up to the clips, the music analysis of the clips read, then
    the reader's devices and markers, so that the analysis's findings stand
    between the clips' and the markers'. `projectNode` is the check's project
    tree, `metadataNode` its metadata tree or null; call it only when the check
    reported no errors. */
Project readDawProject (const DawNode& projectNode, const DawNode* metadataNode, const SourceFacts& facts);

/** Runs the import of one file through the family into the result, which
    holds a default project and empty texts on failure. Everything the import
    builds is held against the budget of the thread's read while it lives; the
    result's memory holds what its project takes. The index, the choices
    and the context may be null; the scope is the uid the library stored the
    project under, or empty. The family's exceptions go to the caller. */
void runImport (ScanResult& result, const juce::File& file, ImportFamily& family, SampleFolderIndex* index,
                const SampleChoiceTable* choices, std::string scope, ScanContext* context = nullptr,
                const ImportBudget& budget = {});

} // namespace sarnik

#pragma once

// The one road of every format's import: the whole file read within the
// whole-file limit, its SHA-256 and source facts, the family's own parse and
// conversion into the DAWproject-form document, the budget of its parts,
// the moving check, the common
// reader, the findings merged in front of the reader's, the sample headers and
// missing samples, and the spent trees handed to the worker pool to be freed
// off the scan thread. A reader family supplies only what is its own, as an
// ImportFamily; one family object serves one import and may keep what its
// conversion learnt for the later steps.

#include "Core/Document/DawNode.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;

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
};

/** What a family's parse and conversion gives the pipeline. */
struct ConvertedImport
{
    /** The failure text; the import ends with it when it is not empty. */
    std::string error;
    /** The DAWproject-form project document; required unless error is set. */
    std::optional<XmlNode> document;
    /** The song metadata document, when the format has one. */
    std::optional<XmlNode> metadata;
    /** The family's findings; they come first in the project's findings. */
    std::vector<ImportFinding> findings;
    /** False when the format's tempo and metre automation was not carried over,
        so that the tempo map is incomplete whatever the check says. */
    bool tempoTrusted = true;
};

/** The reader of one sample's audio header, as Project::readSampleHeaders asks it. */
using SampleHeaderReader = std::function<std::string (const std::string& path, AudioHeader& header)>;

class ImportFamily
{
public:
    virtual ~ImportFamily() = default;

    /** The format key of the source facts ("dawproject", "ableton"). */
    virtual std::string formatKey() const = 0;

    /** The path the source facts record; the full path unless the format says otherwise. */
    virtual std::string sourcePath (const juce::File& file) const;

    /** The format's parse and conversion into the DAWproject-form document. A
        large tree the family read on the way and needs no more goes to
        WorkerPool::discard. */
    virtual ConvertedImport convert (ImportInput& input) = 0;

    /** The failure text of a converted document that the check refuses. */
    virtual std::string checkFailureText (const DawDocumentCheck& check) const = 0;

    /** Completes the model with what only the format tells; runs right after the
        common reader and the tempo rule, before the resolver hands over. */
    virtual void complete (ScanResult& result, ImportInput& input) {}

    /** How the headers of the project's samples are read. */
    virtual SampleHeaderReader sampleHeaderReader (const Project& project, ImportInput& input) = 0;

    /** Records the samples that are missing; the last step of the import. */
    virtual void addMissingSamples (Project& project, ImportInput& input) {}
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
};

/** The check's failure text: the prefix, the first error, then the count of the
    other errors (every error the check found, also those it did not list)
    between the two given words: prefix + first + " (" + and + " " + N + " " +
    more + ")". */
std::string checkFailureText (const DawDocumentCheck& check, const std::string& prefix, const char* andWord,
                              const char* moreWord);

/** Runs the import of one file through the family into the result, which
    holds a default project and empty texts on failure. The index and the
    choices may be null; the scope is the uid the library stored the project
    under, or empty. The family's exceptions go to the caller. */
void runImport (ScanResult& result, const juce::File& file, ImportFamily& family, SampleFolderIndex* index,
                const SampleChoiceTable* choices, std::string scope, const ImportBudget& budget = {});

} // namespace sarnik

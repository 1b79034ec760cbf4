#include "Core/Readers/Mpc/MpcImport.h"

#include "Core/Formats/Gzip.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/FoldedFileLookup.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Mpc/Mpc3Conversion.h"
#include "Core/Readers/Mpc/MpcArchive.h"
#include "Core/Readers/Mpc/MpcConversion.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** What an MPC 3 project's import is held at ahead for a byte of its unpacked text: its JSON
    tree, the notes read from it, their document, model and analysis, as a project of notes takes. */
constexpr std::uint64_t mpc3BytesPerTextByte = 12;

const char* const notReadable = "MPC file not readable: ";

bool isShownArchiveError (const std::string& error)
{
    return error == ".xpa without an .xpj file" || error == "more than one .xpj file in the .xpa" ||
           error == "the list of sequences is not readable" || error == "MPC 3 archives are not imported";
}

/** The file's bytes within the whole-file limit and what is left of the budget; none otherwise. */
std::optional<std::vector<std::uint8_t>> readCounted (const juce::File& file, UnpackBudget& budget)
{
    juce::MemoryBlock block;
    if (readWholeFile (file, block).failure != WholeFileFailure::none || !budget.take (block.getSize()))
        return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return std::vector<std::uint8_t> (data, data + block.getSize());
}

/** The project of an ".xpj" and its data folder; the error text when it cannot be assembled. */
std::string readMpcFolderProject (const juce::File& file, MpcProjectFile projectFile, UnpackBudget& budget,
                                  MpcProjectInput& input)
{
    const auto folder = file.getParentDirectory().getChildFile (file.getFileNameWithoutExtension() + "_[ProjectData]");
    if (!folder.isDirectory())
        return "the folder _[ProjectData] next to the project is missing";
    const auto listBytes = readCounted (folder.getChildFile ("All Sequences & Songs.xal"), budget);
    auto list = listBytes.has_value() ? readMpcSequenceList (listBytes->data(), listBytes->size())
                                      : readMpcSequenceList (nullptr, 0);
    if (!list.list.has_value())
        return "the list of sequences is not readable";

    input.file = std::move (projectFile);
    input.sequences = std::move (list.list->sequences);
    input.songs = std::move (list.list->songs);
    input.projectFolder = toSlashPath (file.getParentDirectory());

    // Sorted by name, so that 007.sxq against 7.sxq ends alike on every system.
    std::vector<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        if (files.size() >= maxListedEntries)
            break;
        const auto name = entry.getFile().getFileName().toStdString();
        if (mpcSequenceFileNumber (name).has_value() || isMpcProgramFileName (name))
            files.push_back (entry.getFile());
    }
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().toStdString() < b.getFileName().toStdString(); });
    for (const auto& child : files)
    {
        const auto name = child.getFileName().toStdString();
        auto bytes = readCounted (child, budget);
        if (const auto number = mpcSequenceFileNumber (name))
        {
            // A file past the limits counts as an unreadable sequence.
            if (bytes.has_value())
            {
                input.sequenceFiles[*number] = std::move (*bytes);
                input.unreadableSequenceNumbers.erase (*number);
            }
            else
            {
                input.sequenceFiles.erase (*number);
                input.unreadableSequenceNumbers.insert (*number);
            }
        }
        else
            input.programFiles[name] = bytes.has_value() ? std::move (*bytes) : std::vector<std::uint8_t>();
    }
    return {};
}

class MpcFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "mpc"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        UnpackBudget budget;
        MpcProjectInput project;
        if (input.file.hasFileExtension ("xpa"))
        {
            auto read = readMpcArchive (input.data, input.size, toSlashPath (input.file.getParentDirectory()), budget);
            if (!read.project.has_value())
            {
                juce::Logger::writeToLog ("Scan | MPC archive | " + input.file.getFullPathName() + " | " +
                                          juce::String::fromUTF8 (read.error.c_str()));
                converted.error = notReadable + (isShownArchiveError (read.error) ? read.error
                                                                                  : std::string ("the MPC archive is unreadable"));
                return converted;
            }
            project = std::move (*read.project);
            wavEntries = read.wavEntryCount;
        }
        else
        {
            auto read = readMpcProjectXml (input.data, input.size);
            if (read.isMpc3)
                return convertMpc3 (input);
            if (!read.project.has_value())
            {
                converted.error = notReadable + read.error;
                return converted;
            }
            if (auto error = readMpcFolderProject (input.file, std::move (*read.project), budget, project); !error.empty())
            {
                converted.error = notReadable + error;
                return converted;
            }
        }

        auto& resolver = input.resolver;
        const auto lookup = sampleLookup (input);
        conversion = convertMpcProject (project, lookup);
        if (wavEntries == 0 && resolver.resolveAll (conversion.fileReferences))
            conversion = convertMpcProject (project, lookup);
        if (wavEntries == 0)
            resolver.rewriteExternalPaths (*conversion.document);

        converted.document = std::move (conversion.document);
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
        if (wavEntries > 0)
            converted.findings.insert (converted.findings.begin(),
                                       ImportFinding{"mpc_archiv_samples", "WAV-Dateien im Archiv", wavEntries});
        return converted;
    }

    void complete (ScanResult& result, ImportInput& input) override
    {
        result.project.devices = conversion.devices;
        if (wavEntries > 0)
            return;
        for (auto& sample : conversion.instrumentSamples)
            sample.path = input.resolver.mappedPath (sample.path);
        result.addSampleFiles (std::move (conversion.instrumentSamples));
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        return [this] (const std::string& path, AudioHeader& header)
        { return answeredAudioHeader (headers, path, header); };
    }

    void addMissingSamples (Project& project, ImportInput& input) override
    {
        if (wavEntries > 0)
            return;
        const auto files = collectSampleFiles (conversion.fileReferences, input.resolver);
        addReferencedSamples (project, files, input.file.getParentDirectory());
    }

private:
    /** The project's samples through the resolver. An archive that carries its
        samples is not searched on disk. */
    MpcSampleLookup sampleLookup (ImportInput& input)
    {
        auto& resolver = input.resolver;
        const auto projectFolder = input.file.getParentDirectory();
        const auto folderText = toSlashPath (projectFolder) + "/";
        auto* context = input.context;
        return [this, &resolver, projectFolder, folderText, context] (std::string& path)
        {
            if (wavEntries > 0)
                return AudioHeaderLookup{};
            auto answer = lookupOrReadAudioHeader (resolver.mappedPath (path), headers);
            // Saved on Windows or macOS, the project may name its samples in another letter case.
            if (!answer.fileExists && path.compare (0, folderText.size(), folderText) == 0)
                if (const auto found = findFileIgnoringCase (projectFolder, path.substr (folderText.size()), context);
                    found != juce::File())
                {
                    path = found.getFullPathName().toStdString();
                    answer = lookupOrReadAudioHeader (resolver.mappedPath (path), headers);
                }
            return answer;
        };
    }

    /** MPC 3 documents name no files, so the resolver has nothing to rewrite. */
    ConvertedImport convertMpc3 (ImportInput& input)
    {
        ConvertedImport converted;
        // What the text unpacks to and what the import builds of it, held before any of it is
        // had: projects read side by side that do not fit together wait here, not once each
        // has unpacked its text.
        const MemoryBudget::Claim claim (MemoryBudget::current(),
                                         mpc3BytesPerTextByte * gunzipSizeClaim (input.data, input.size));
        auto read = parseMpc3Project (input.data, input.size);
        if (!read.data.has_value())
        {
            juce::Logger::writeToLog ("Scan | MPC 3 | " + input.file.getFullPathName() + " | " +
                                      juce::String::fromUTF8 (read.error.c_str()));
            converted.error = std::string (notReadable) +
                              "the MPC 3 project is damaged or saved in a form Sarnik does not know";
            return converted;
        }
        // What the notes of a few bytes of gzip take as a document and beyond, held before it is built.
        std::size_t notes = 0, clips = 0;
        const auto countClips = [&] (const std::vector<Mpc3Clip>& list)
        {
            clips += list.size();
            for (const auto& clip : list)
                notes += clip.noteEvents.size();
        };
        for (const auto& sequence : read.data->sequences)
            for (const auto& map : sequence.trackClipMaps)
                countClips (map);
        for (const auto& row : read.data->matrixRows)
            countClips (row.clips);
        converted.memory = MemoryBudget::current().take (importBytesFor (notes + 4 * clips, notes));
        // The data folder need not exist: the samples are then looked for in the sample folders.
        const auto dataFolder = toSlashPath (input.file.getParentDirectory()) + "/" +
                                input.file.getFileNameWithoutExtension().toStdString() + "_[ProjectData]";
        const auto lookup = sampleLookup (input);
        conversion = convertMpc3Project (*read.data, dataFolder, lookup);
        if (input.resolver.resolveAll (conversion.fileReferences))
            conversion = convertMpc3Project (*read.data, dataFolder, lookup);
        converted.document = std::move (conversion.document);
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    MpcConversion conversion;
    AudioHeaderCache headers;
    std::int64_t wavEntries = 0;
};
} // namespace

void importMpcProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    MpcFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

/*
 * Fits LUNA packages into the shared import run through one family object whose members carry the
 * state from step to step. Reading the source fills the probe and the database size, converting
 * turns the tables into a document, the sample search completes that document with the audio
 * files, and the last step hands over devices and sampler samples. The steps must run in this
 * order, since each uses what an earlier one left behind. Results are moved out along the way, so
 * one object serves one import.
 */
#include "Core/Readers/Luna/LunaImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Luna/LunaAudio.h"
#include "Core/Readers/Luna/LunaConversion.h"
#include "Core/Readers/Luna/LunaTables.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace sarnik
{
namespace
{
std::string slashPath (const juce::File& file)
{
    return toSlashPath (file);
}

/** The file, with every link followed, lies inside the folder. */
bool liesInside (const juce::File& file, const juce::File& folder)
{
    namespace fs = std::filesystem;
    // With an error code the calls report file system trouble here instead of throwing, and
    // trouble counts as not inside.
    std::error_code error;
    const auto target = fs::weakly_canonical (fs::path (file.getFullPathName().toStdString()), error);
    if (error)
        return false;
    const auto root = fs::weakly_canonical (fs::path (folder.getFullPathName().toStdString()), error);
    if (error)
        return false;
    // The paths are compared part by part, so "/a/Song.luna2/x" is not taken to lie inside
    // "/a/Song.luna", as a plain text prefix would suggest. The folder itself counts as inside.
    const auto mismatch = std::mismatch (root.begin(), root.end(), target.begin(), target.end());
    return mismatch.first == root.end();
}

class LunaFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "luna"; }

    bool readSource (const juce::File& package, juce::MemoryBlock& bytes, std::int64_t& modifiedMs,
                     ScanResult& result) override
    {
        // The probe is kept because convert reads the tables through it.
        probe = probeLunaPackage (package);
        if (probe.problem.isNotEmpty())
        {
            result.error = probe.problem;
            return false;
        }
        // The database size is kept too, as convert limits its check of the database head to it.
        if (const auto error = readLunaSourceBytes (probe.database, bytes, databaseSize); ! error.empty())
        {
            result.error = juce::String::fromUTF8 (error.c_str());
            return false;
        }
        // The same time as the package probe gives the library update.
        modifiedMs = probeProjectPackage (package).modifiedMs;
        return true;
    }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        // The smaller of the two sizes keeps the check within the bytes in memory: a database size
        // of 4096 with 3000 bytes of input gives 3000. A bad head ends the import before the
        // tables are read.
        if (auto problem = lunaDatabaseHeadProblem (input.data, std::min (databaseSize, input.size)); ! problem.empty())
        {
            converted.error = std::move (problem);
            return converted;
        }
        session = readLunaSessionTables (probe, input.file);
        if (! session.read)
        {
            converted.error = session.error;
            return converted;
        }
        conversion = convertLunaSession (session);
        if (! conversion.document)
        {
            converted.error = "LUNA cannot be converted: no readable project was built";
            return converted;
        }
        // Findings from reading the tables join those of the conversion, so that one list goes on
        // to the result.
        for (auto& finding : session.findings)
            conversion.findings.push_back (std::move (finding));
        session.findings.clear();
        // The tempo course is known only from a usable tempo map.
        converted.tempoTrusted = std::none_of (conversion.findings.begin(), conversion.findings.end(),
                                               [] (const ImportFinding& f) { return f.code == "luna_tempo_unknown"; });
        // The document stays in the member for now, because findSamples still has to complete it
        // before handing it over.
        return converted;
    }

    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        std::vector<LunaAudioResolution> resolutions;
        std::int64_t outside = 0;
        for (const auto& source : conversion.audioSources)
        {
            // The entry is made before the checks, so that each source has one at its own
            // position, as convertLunaAudio requires. A source that is skipped below keeps an
            // empty path and counts as missing there.
            auto& resolution = resolutions.emplace_back();
            const auto file = input.file.getChildFile (juce::String::fromUTF8 (source.path.c_str()));
            // Links are followed for this test before the file is opened, so a link that leads out
            // of the package is not read.
            if (! liesInside (file, input.file))
            {
                ++outside;
                continue;
            }
            AudioHeader header;
            // The header reader returns an error text, so anything but an empty text means the
            // file cannot be used.
            if (! file.existsAsFile() || ! readAudioHeaderFromFile (file, header).empty())
                continue;
            resolution.path = slashPath (file);
            resolution.header = header;
            found.keepHeader (resolution.path, header);
        }
        if (outside > 0)
            conversion.findings.push_back ({ "luna_source_uid_invalid", "audio path outside LUNA package", outside });

        // On an error the function returns before the document is handed over, and converted
        // carries only the error text.
        if (const auto error = convertLunaAudio (conversion.audioSources, resolutions, *conversion.document,
                                                 conversion.findings);
            ! error.empty())
        {
            converted.error = "LUNA cannot be converted: " + error;
            return;
        }

        std::int64_t samplesMissing = 0;
        for (auto& sample : conversion.samplerSamples)
        {
            const auto text = juce::String::fromUTF8 (sample.path.c_str());
            // An absolute path to an existing file needs no search; the others go through the
            // resolver.
            if (platform::isAbsolutePath (text, platform::currentPathStyle()) && juce::File (text).existsAsFile())
                continue;
            // The sample keeps the path its state names; only whether it is found counts.
            const auto resolved = input.resolver.resolve (sample.path, std::nullopt, fileUrlToPath (sample.path, {}));
            if (resolved.empty())
                ++samplesMissing;
        }
        if (samplesMissing > 0)
            conversion.findings.push_back (
                { "luna_sampler_file_missing", std::to_string (samplesMissing), samplesMissing });

        // Handed over last, because convertLunaAudio edits the document and the steps above still
        // add findings.
        converted.document = std::move (conversion.document);
        // Moving from an optional leaves it engaged with an emptied value, so it is reset to say
        // that no document is left.
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
    }

    // Uses the lists filled by convertLunaSession and empties them.
    void complete (ScanResult& result, ImportInput&) override
    {
        result.project.devices = std::move (conversion.devices);
        result.addSampleFiles (std::move (conversion.samplerSamples));
    }

private:
    LunaPackageInfo probe;
    std::size_t databaseSize = 0;
    LunaSession session;
    LunaConversion conversion;
};
} // namespace

void importLunaSession (ScanResult& result, const juce::File& package, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new family for each call keeps the state of one import out of the next.
    LunaFamily family;
    runImport (result, package, family, index, choices, std::move (label), context);
}

} // namespace sarnik

/*
 * Turns a package folder into a scan result. The probe picks the project data, and a LogicFamily
 * made for this one import is handed to the shared pipeline, which works through its overrides.
 * convert unwraps a keyed archive where needed, parses the blocks into a song and turns that into
 * a document. The plugin devices travel beside the document: convert leaves them in a member and
 * complete moves them into the result, so complete has to run after convert. A failing step ends
 * convert early with an error text and leaves that member unfilled.
 */
#include "Core/Readers/Logic/LogicImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Logic/LogicConversion.h"
#include "Core/Readers/Logic/LogicKeyedArchive.h"
#include "Core/Readers/Logic/LogicSong.h"

namespace sarnik
{
namespace
{
bool isGarageBand (const juce::File& package)
{
    // The comparison ignores case, so ".BAND" counts as well; any other extension is treated as
    // Logic.
    return package.getFileExtension().equalsIgnoreCase (".band");
}

std::string unreadablePrefix (const juce::File& package)
{
    return isGarageBand (package) ? "GarageBand-Datei nicht lesbar: " : "Logic-Datei nicht lesbar: ";
}

class LogicFamily : public ImportFamily
{
public:
    LogicFamily (juce::File packageFolder, std::string application, bool keyedArchive)
        : package (std::move (packageFolder)), appName (std::move (application)), legacy (keyedArchive)
    {
    }

    std::string formatKey() const override { return isGarageBand (package) ? "garageband" : "logic"; }

    std::string sourcePath (const juce::File&) const override { return toSlashPath (package); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        std::span<const std::uint8_t> bytes (static_cast<const std::uint8_t*> (input.data), input.size);
        // The old top-level projectData carries the block file inside a keyed archive.
        LogicKeyedSong keyed;
        // A legacy package can also hold the bare block data, recognised by its first two bytes,
        // and is then parsed directly. The size test comes first so that short input is not
        // indexed; such input goes to the archive reader, which answers with an error.
        if (legacy && (bytes.size() < 4 || bytes[0] != 0x23 || bytes[1] != 0x47))
        {
            keyed = readNsKeyedProjectData (std::string_view ((const char*) bytes.data(), bytes.size()));
            if (! keyed.error.empty())
            {
                converted.error = unreadablePrefix (package) + keyed.error;
                return converted;
            }
            // The span now views keyed.song, so keyed is declared outside this block and has to
            // live until parsing is done.
            bytes = keyed.song;
        }
        auto parsed = parseLogicProjectData (bytes);
        if (! parsed.error.empty())
        {
            converted.error = unreadablePrefix (package) + parsed.error;
            return converted;
        }
        const auto audioFolder = package.getChildFile ("Media").getChildFile ("Audio Files");
        // Gives the path for a region's audio name. A name such as "a/b.wav" skips the folder test
        // but still reaches the resolver, while an empty name gives an empty path.
        auto lookup = [&] (const std::string& fileName) -> std::string
        {
            // A name that climbs out of the folder is not looked for in it.
            const bool plainName = ! fileName.empty() && fileName.find ('/') == std::string::npos
                                   && fileName.find ('\\') == std::string::npos && fileName != "." && fileName != "..";
            if (plainName)
            {
                const auto inside = audioFolder.getChildFile (juce::String::fromUTF8 (fileName.c_str()));
                if (inside.existsAsFile())
                    return toSlashPath (inside);
            }
            if (fileName.empty())
                return {};
            return input.resolver.resolve (fileName, std::nullopt, fileUrlToPath (fileName, {}));
        };
        const ImportBudget budget;
        auto conversion = convertLogicProject (parsed.song, appName, lookup, budget.notes, budget.clips);
        if (! conversion.error.empty())
        {
            // This text is passed on without the "nicht lesbar" prefix, unlike the other failures
            // in this method.
            converted.error = conversion.error;
            return converted;
        }
        if (! conversion.document)
        {
            converted.error = unreadablePrefix (package) + "no readable project was built";
            return converted;
        }
        devices = std::move (conversion.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        result.project.devices = std::move (devices);
        // The library tells a changed package by its data file and info list
        // together, so the stored facts are those of both.
        const auto facts = probeProjectPackage (package);
        // If the package can't be probed again, the modification time and size already in the
        // result stay as they are.
        if (facts.problem.isEmpty())
        {
            result.project.sourceModified = facts.modifiedMs;
            result.project.sourceSize = facts.sizeBytes;
        }
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // The lambda captures nothing, so it doesn't depend on the lifetime of this object.
        return [] (const std::string& path, AudioHeader& header)
        { return readAudioHeaderFromFile (juce::File (juce::String::fromUTF8 (path.c_str())), header); };
    }

private:
    juce::File package;
    std::string appName;
    bool legacy = false;
    std::vector<ProjectDevice> devices;
};
} // namespace

void importLogicProject (ScanResult& result, const juce::File& package, SampleFolderIndex* index,
                         const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    const auto info = probeLogicPackage (package);
    // A failed probe ends the import before the pipeline starts. Project and notice are reset so
    // that nothing from an earlier use of the result remains beside the error.
    if (info.problem.isNotEmpty())
    {
        result.project = Project();
        result.error = juce::String::fromUTF8 (unreadablePrefix (package).c_str()) + info.problem;
        result.notice = {};
        return;
    }
    LogicFamily family (package, info.appName, info.legacyLayout);
    runImport (result, info.projectData, family, index, choices, std::move (label), context);
}

} // namespace sarnik

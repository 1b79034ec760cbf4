/*
 * Converts a Bitwig project into a document for the shared import pipeline and locates the samples
 * it refers to. The stream is parsed and converted once to learn which samples are missing; if
 * some can be found elsewhere, it is converted again with their new paths. The later steps, which
 * complete the scan result, read audio headers and list missing samples, work on what that
 * conversion left in the family object. The remaining functions find the installed package folders
 * by scanning the newest preferences file for paths.
 */
#include "Core/Readers/Bitwig/BitwigImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Media/ProjectArchive.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Bitwig/BitwigConversion.h"
#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/MissingSamples.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace sarnik
{
namespace
{
// Cuts after the last slash and then after the last backslash, so paths recorded on either
// platform work: "a/b\c.wav" gives "c.wav". A path ending in a separator gives an empty name.
std::string fileNameAfterSeparators (const std::string& path)
{
    auto name = path.substr (path.find_last_of ('/') == std::string::npos ? 0 : path.find_last_of ('/') + 1);
    const auto backslash = name.find_last_of ('\\');
    return backslash == std::string::npos ? name : name.substr (backslash + 1);
}

// Replaces a path only when the whole attribute text equals a recorded path; others stay as they
// are. Descends through all children.
void rewriteFilePaths (XmlNode& node, const std::map<std::string, std::string>& resolved)
{
    if (node.name == "File")
        for (auto& [name, value] : node.attributes)
            if (name == "path")
                if (const auto found = resolved.find (value); found != resolved.end())
                    value = found->second;
    for (auto& child : node.children)
        rewriteFilePaths (child, resolved);
}

// Holds the state of one import. convert fills conversion and resolvedPaths, which complete and
// addMissingSamples read; complete also fills packaged, so headers inside containers can be found
// only after it has run.
class BitwigFamily : public ImportFamily
{
public:
    explicit BitwigFamily (const std::vector<std::string>& roots) : packageRoots (roots) {}

    std::string formatKey() const override { return "bitwig"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto stream = parseBitwigObjectStream (input.data, input.size);
        if (! stream.error.empty())
        {
            converted.error = "Bitwig-Datei nicht lesbar: " + stream.error;
            return converted;
        }
        // A root object that ends anywhere but at the expected end means the stream was not
        // understood as a whole, so a partial project is refused instead of converted.
        if (stream.endOffset != stream.expectedEnd)
        {
            converted.error = "Bitwig-Datei nur teilweise gelesen: der Objektstrom endet bei "
                              + std::to_string (stream.endOffset) + " statt bei " + std::to_string (stream.expectedEnd);
            return converted;
        }
        const auto& table = *stream.table;
        const auto folder = input.file.getParentDirectory();
        const auto projectFolder = toSlashPath (folder);

        // This first pass works with the recorded paths, as resolvedPaths is still empty, and
        // collects the missing samples.
        conversion = run (table, projectFolder);
        if (! conversion.error.empty())
            return failed (conversion.error);

        findMissingSamples (input, folder);
        if (! resolvedPaths.empty())
        {
            // Runs again because the conversion depends on which files exist. The lookup now
            // answers for the found files, and the new result replaces the first one, including
            // its list of missing samples.
            conversion = run (table, projectFolder);
            if (! conversion.error.empty())
                return failed (conversion.error);
        }
        // table refers into stream, so it must not be used from here on.
        WorkerPool::discard (std::move (stream));

        // The conversion still writes the recorded paths, since only its lookup translates them;
        // they are exchanged here before the document is handed over.
        rewriteFilePaths (*conversion.document, resolvedPaths);
        converted.document = std::move (conversion.document);
        // A moved-from optional still counts as holding a value; the reset makes it empty.
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Umgewandeltes Projekt nicht lesbar: ", "und", "weitere");
    }

    void complete (ScanResult& result, ImportInput& input) override
    {
        auto& project = result.project;
        // An incomplete tempo map is dropped entirely, so no partial list of changes remains.
        if (! project.tempoMapComplete)
            project.tempoChanges.clear();
        project.devices = std::move (conversion.devices);
        for (auto& use : conversion.sampleUses)
        {
            // Loose files get the same translation as the document, so both name the same file.
            // This has to happen before the uses are moved into the result below.
            if (! use.container.has_value())
            {
                if (const auto found = resolvedPaths.find (use.path); found != resolvedPaths.end())
                    use.path = found->second;
            }
            else if (use.path.size() > use.container->size())
                packaged[use.path] = { *use.container, use.path.substr (use.container->size() + 1) };
        }
        result.addSampleFiles (std::move (conversion.sampleUses));
        (void) input;
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // The returned function captures this family and must not be called after it is gone.
        return [this] (const std::string& path, AudioHeader& header) -> std::string
        {
            if (const auto found = packaged.find (path); found != packaged.end())
            {
                // The index operator creates an empty slot on first use; the archive opened into
                // it then serves every further entry of the same container.
                auto& archive = archives[found->second.first];
                if (archive == nullptr)
                    archive = ProjectArchive::open (juce::File (juce::String::fromUTF8 (found->second.first.c_str())));
                return readAudioHeaderFromEntry (*archive, found->second.second, header);
            }
            // Uses the same header cache that the lookup in run passes on during conversion.
            return answeredAudioHeader (headers, path, header);
        };
    }

    void addMissingSamples (Project& project, ImportInput& input) override
    {
        addReferencedSamples (project, collectSampleFiles (conversion.missingSamples, input.resolver),
                              input.file.getParentDirectory());
    }

private:
    ConvertedImport failed (const std::string& error)
    {
        ConvertedImport converted;
        converted.error = "Bitwig nicht umwandelbar: " + error;
        return converted;
    }

    BitwigConversion run (const BwObjectTable& table, const std::string& projectFolder)
    {
        // Tells the converter whether a sample exists, checking the found file in place of the
        // recorded one where there is a replacement.
        const auto lookup = [this] (const std::string& path)
        {
            const auto found = resolvedPaths.find (path);
            return lookupOrReadAudioHeader (found != resolvedPaths.end() ? found->second : path, headers).fileExists;
        };
        return convertBitwigProject (table, projectFolder, lookup, packageRoots);
    }

    /** The names of the files directly inside "samples" beside the project. */
    std::set<std::string> listSamplesFolder (ImportInput& input, const juce::File& folder)
    {
        std::set<std::string> names;
        const auto samples = folder.getChildFile ("samples");
        if (! samples.isDirectory())
            return names;
        // The trailing slash keeps out siblings such as "samples2"; the search for a further slash
        // below keeps out files in subfolders.
        const auto prefix = toSlashPath (samples) + "/";
        const auto record = [&] (const ProjectFolderFiles& listing)
        {
            for (const auto& file : listing.files)
                if (file.path.compare (0, prefix.size(), prefix) == 0
                    && file.path.find ('/', prefix.size()) == std::string::npos)
                    names.insert (file.path.substr (prefix.size()));
        };
        if (input.context != nullptr)
            record (input.context->folderFiles (samples));
        else
            record (listFolderFiles (samples));
        return names;
    }

    // Fills resolvedPaths for the second conversion pass. The "samples" folder beside the project
    // is tried first, then the resolver; a reference that neither finds gets no entry and stays
    // missing.
    void findMissingSamples (ImportInput& input, const juce::File& folder)
    {
        const auto& missing = conversion.missingSamples;
        if (missing.empty())
            return;
        // Names given with two different recorded paths are not guessed at.
        std::map<std::string, std::set<std::string>> recordedPaths;
        for (const auto& reference : missing)
            recordedPaths[reference.path].insert (reference.lookupPath);

        const auto names = listSamplesFolder (input, folder);
        // Counts how many files share a name once a numeric suffix is removed. "Kick-1.wav" and
        // "Kick-2.wav" both count for "Kick.wav", so neither is taken from the folder without
        // asking the resolver.
        std::map<std::string, int> baseNames;
        for (const auto& name : names)
            ++baseNames[sampleBaseName (name)];

        const auto samplesFolder = toSlashPath (folder.getChildFile ("samples"));
        for (const auto& reference : missing)
        {
            if (recordedPaths[reference.path].size() > 1)
                continue;
            std::string found;
            const auto name = fileNameAfterSeparators (reference.path);
            if (! name.empty() && names.count (name) != 0 && baseNames[sampleBaseName (name)] == 1)
                found = samplesFolder + "/" + name;
            if (found.empty())
                found = input.resolver.resolve (reference.path, std::nullopt, fileUrlToPath (reference.lookupPath, {}));
            // emplace keeps the first result when the same path is referenced several times.
            if (! found.empty())
                resolvedPaths.emplace (reference.path, found);
        }
    }

    // Not a copy: the list passed to the constructor must outlive this object.
    const std::vector<std::string>& packageRoots;
    BitwigConversion conversion;
    // From the recorded path to the file found for it; empty during the first conversion pass.
    std::map<std::string, std::string> resolvedPaths;
    AudioHeaderCache headers;
    // From the full path of a packaged sample to its container path and entry name.
    std::map<std::string, std::pair<std::string, std::string>> packaged;
    std::map<std::string, std::shared_ptr<ProjectArchive>> archives;
};
} // namespace

void importBitwigProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label,
                          const std::vector<std::string>& packageRoots, ScanContext* context)
{
    // Lives until runImport returns, so the state its steps share lasts for the whole import.
    BitwigFamily family (packageRoots);
    runImport (result, file, family, index, choices, std::move (label), context);
}

void importBitwigProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    importBitwigProject (result, file, index, choices, std::move (label), findBitwigSampleFolders(), context);
}

juce::File bitwigAppDataFolder()
{
#if JUCE_WINDOWS
    // An unset or empty variable falls through to the general application data folder below.
    if (const auto* local = std::getenv ("LOCALAPPDATA"); local != nullptr && *local != '\0')
        return juce::File (juce::String::fromUTF8 (local));
#endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

std::vector<std::string> findBitwigSampleFolders (const juce::File& appData)
{
    std::vector<std::string> folders;
    const auto prefs = appData.getChildFile ("Bitwig Studio").getChildFile ("prefs");
    if (! prefs.isDirectory())
        return folders;
    auto files = prefs.findChildFiles (juce::File::findFiles, false, "*.prefs");
    files.sort();
    juce::File newest;
    juce::Time newestTime;
    // The comparison is strict, so among files with equal times the first in sorted order wins,
    // which keeps the choice repeatable.
    for (const auto& file : files)
        if (newest == juce::File() || file.getLastModificationTime() > newestTime)
        {
            newest = file;
            newestTime = file.getLastModificationTime();
        }
    if (newest == juce::File())
        return folders;
    juce::MemoryBlock bytes;
    if (readWholeFile (newest, bytes).failure != WholeFileFailure::none)
        return folders;
    const auto style = platform::currentPathStyle();
    for (const auto& path : extractPrefsPaths (bytes.getData(), bytes.getSize()))
    {
        const auto text = juce::String::fromUTF8 (path.c_str());
        // The text comes from a raw byte scan and may be anything. It is tested for being absolute
        // before a juce::File is built from it, and it counts as a package folder only when it
        // holds a "5.0" subfolder.
        if (platform::isAbsolutePath (text, style) && juce::File (text).getChildFile ("5.0").isDirectory())
            folders.push_back (path);
    }
    return folders;
}

const std::vector<std::string>& findBitwigSampleFolders()
{
    // Searched once per process, on the first call; later changes to the preferences are not seen.
    static const std::vector<std::string> folders = findBitwigSampleFolders (bitwigAppDataFolder());
    return folders;
}

// Treats the file as raw bytes, without knowing its format: each run of printable ASCII yields at
// most one path, and duplicates are dropped while the order of first appearance is kept.
std::vector<std::string> extractPrefsPaths (const void* bytes, std::size_t size)
{
    std::vector<std::string> paths;
    std::set<std::string> seen;
    const auto* p = static_cast<const unsigned char*> (bytes);
    const auto takeRun = [&] (std::size_t begin, std::size_t end)
    {
        const std::string run ((const char*) p + begin, end - begin);
        std::size_t start = std::string::npos;
        // Looks for a drive letter followed by a colon and backslash anywhere in the run, because
        // other printable bytes may precede the path: "xC:\Lib)" starts at index 1 and ends up as
        // "C:\Lib".
        if (run.size() > 2)
            for (std::size_t i = 1; i + 1 < run.size(); ++i)
                if (run[i] == ':' && run[i + 1] == '\\' && ((run[i - 1] >= 'a' && run[i - 1] <= 'z') || (run[i - 1] >= 'A' && run[i - 1] <= 'Z')))
                {
                    start = i - 1;
                    break;
                }
        // Without a drive path, the run is taken from its first slash.
        if (start == std::string::npos)
            start = run.find ('/');
        if (start == std::string::npos)
            return;
        auto candidate = run.substr (start);
        // Removes a single closing parenthesis at the end of the run.
        if (! candidate.empty() && candidate.back() == ')')
            candidate.pop_back();
        if (seen.insert (candidate).second)
            paths.push_back (std::move (candidate));
    };
    std::size_t runStart = 0;
    // Goes one step past the last byte so that a run reaching the end is also taken; the test i <
    // size comes first and prevents a read there.
    for (std::size_t i = 0; i <= size; ++i)
    {
        const bool printable = i < size && p[i] >= 0x20 && p[i] <= 0x7E;
        if (printable)
            continue;
        if (i > runStart)
            takeRun (runStart, i);
        runStart = i + 1;
    }
    return paths;
}

std::string sampleBaseName (const std::string& fileName)
{
    const auto dot = fileName.find_last_of ('.');
    auto base = dot == std::string::npos ? fileName : fileName.substr (0, dot);
    const auto extension = dot == std::string::npos ? std::string() : fileName.substr (dot);
    // Only a dash followed by nothing but digits up to the extension is removed: "Kick-12.wav"
    // gives "Kick.wav", while "Kick-.wav" and "Kick-a.wav" stay. One suffix goes at a time, so
    // "Take-1-2.wav" gives "Take-1.wav".
    const auto dash = base.find_last_of ('-');
    if (dash != std::string::npos && dash + 1 < base.size()
        && base.find_first_not_of ("0123456789", dash + 1) == std::string::npos)
        base.erase (dash);
    return base + extension;
}

} // namespace sarnik

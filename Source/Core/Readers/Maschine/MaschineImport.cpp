/*
 * Imports a project by parsing it, converting it and looking up the samples it names. One family
 * object lives for a single import and carries the conversion, the audio headers and the found
 * paths from convert to the later steps, so convert has to run first. The lookup given to the
 * conversion records found and ambiguous paths as it is asked. When the resolver then finds more,
 * the project is converted a second time with the new answers.
 */
#include "Core/Readers/Maschine/MaschineImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/FoldedFileLookup.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Maschine/MaschineConversion.h"
#include "Core/Readers/Maschine/MaschineProjectReader.h"

#include <filesystem>
#include <map>
#include <set>

namespace sarnik
{
namespace maschine
{
namespace
{
// Recognises a leading backslash or a colon as second character, as in "C:\Kick.wav", on whatever
// system runs the import.
bool isWindowsAbsolute (const std::string& path)
{
    return (!path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == ':');
}

/** The relative text in slash form; empty when a part would lead out of its folder. */
std::string safeRelative (std::string relative)
{
    // Separators are unified before the split, so "a\..\b" is refused just like "a/../b", while
    // "a..b" passes as an ordinary name.
    for (auto& c : relative)
        if (c == '\\')
            c = '/';
    for (const auto& part : juce::StringArray::fromTokens (juce::String (relative), "/", ""))
        if (part == "..")
            return {};
    return relative;
}

// Follows links, so that two paths to one file compare equal; where that fails, the unresolved
// full path is used.
std::string linkTarget (const juce::File& file)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? file.getFullPathName().toStdString() : canonical.string();
}

// Adds the file unless it is missing or its link target is already listed. Two entries therefore
// stand for different files, which lookupFor relies on to call a path ambiguous.
void addExistingFile (std::vector<juce::File>& list, const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return;
    const auto target = linkTarget (file);
    for (const auto& known : list)
        if (platform::pathsEqual (juce::String (linkTarget (known)), juce::String (target), platform::currentPathStyle()))
            return;
    list.push_back (file);
}
} // namespace

// "//Samples/Kick.wav" gives "Samples/Kick.wav" and a relative path comes back unchanged;
// "/Users/Kick.wav" and "C:\Kick.wav" give an empty text, as they don't lie below the root folder.
std::string relativeSamplePath (const std::string& path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/')
        return path.substr (2);
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return {};
    if (isWindowsAbsolute (path))
        return {};
    return path;
}

// Both separators count, so a path written on another system still yields its file name; a path
// ending in one yields an empty text.
std::string pathFileName (const std::string& path)
{
    const auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Collects from up to three places: the absolute path itself, the folder above the project's own,
// and the folder beside the project called after it with " Samples" added.
std::vector<juce::File> maschineSampleCandidates (const juce::File& projectFile, const std::string& path,
                                                  ScanContext* context)
{
    std::vector<juce::File> candidates;
    const juce::String text (juce::CharPointer_UTF8 (path.c_str()));
    // A path of another system is looked for only through the sample folders.
    if (platform::isAbsolutePath (text, platform::currentPathStyle()))
        addExistingFile (candidates, juce::File (text));
    const auto relative = safeRelative (relativeSamplePath (path));
    if (!relative.empty())
        addExistingFile (candidates,
                         findFileIgnoringCase (projectFile.getParentDirectory().getParentDirectory(), relative, context));
    const auto name = pathFileName (path);
    if (isPlainFileName (name))
        addExistingFile (candidates,
                         findFileIgnoringCase (projectFile.getParentDirectory(),
                                               projectFile.getFileNameWithoutExtension().toStdString() + " Samples/" + name,
                                               context));
    return candidates;
}
} // namespace maschine

namespace
{
using namespace maschine;

// Walks the whole tree and changes the "path" attribute of "File" nodes in place. A path the
// lookup found takes that file; others go through the resolver's mapping.
void rewriteFilePaths (XmlNode& node, const std::map<std::string, std::string>& resolved, const FileResolver& resolver)
{
    if (node.name == "File")
        for (auto& [name, value] : node.attributes)
            if (name == "path")
            {
                const auto found = resolved.find (value);
                value = found != resolved.end() ? found->second : resolver.mappedPath (value);
            }
    for (auto& child : node.children)
        rewriteFilePaths (child, resolved, resolver);
}

// The lookup and the header reader it hands out keep a pointer to this object, so they must not
// outlive it.
class MaschineFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "maschine"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto read = parseMaschineProject (static_cast<const std::uint8_t*> (input.data), input.size);
        if (!read.project)
        {
            juce::Logger::writeToLog ("Scan | Maschine | " + input.file.getFullPathName() + " | " +
                                      juce::String::fromUTF8 (read.error.c_str()));
            // This one text is passed on whole. Other errors are cut at their first colon and get
            // the prefix, so "a: b" is shown as "a"; failureDetail keeps the full text.
            if (read.error == "Maschine project without notes and audio")
                converted.error = read.error;
            else
                converted.error = "Maschine-Datei nicht lesbar: " + read.error.substr (0, read.error.find (':'));
            converted.failureDetail = read.error;
            return converted;
        }
        const auto& project = *read.project;
        auto& resolver = input.resolver;
        // Besides converting, this call fills resolved and ambiguous through the lookup, and the
        // loop below depends on both.
        conversion = convertMaschineProject (project, lookupFor (input));
        bool changed = false;
        std::vector<SampleReference> plain;
        // The resolver call stands left of "|| changed" so that it still runs for later references
        // after one has changed.
        for (const auto& reference : conversion.sampleReferences)
            if (ambiguous.count (reference.lookupPath) != 0)
                changed = resolver.resolveByChoice (reference, conversion.sampleReferences) || changed;
            else
                plain.push_back (reference);
        if (!changed)
            changed = resolver.resolveAll (plain);
        if (changed)
        {
            // What the choices and the sample folders found, the second conversion takes.
            ambiguous.clear();
            conversion = convertMaschineProject (project, lookupFor (input));
        }
        if (!ambiguous.empty())
        {
            const auto count = (std::int64_t)ambiguous.size();
            conversion.findings.push_back ({ "maschine_sample_mehrdeutig", std::to_string (count) + " Samples", count });
        }
        // Paths are replaced after the last conversion, because the lookup and both path tables
        // use the project's original texts as keys.
        rewriteFilePaths (*conversion.document, resolved, resolver);
        converted.document = std::move (conversion.document);
        // A moved-from optional still holds a value, so it is emptied explicitly.
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Umgewandeltes Projekt nicht lesbar: ", "und", "weitere");
    }

    // Instrument samples lie outside the document, so the rewriting in convert did not reach them;
    // the same rule is applied here.
    void complete (ScanResult& result, ImportInput& input) override
    {
        result.project.devices = std::move (conversion.devices);
        for (auto& sample : conversion.instrumentSamples)
        {
            const auto found = resolved.find (sample.path);
            sample.path = found != resolved.end() ? found->second : input.resolver.mappedPath (sample.path);
        }
        result.addSampleFiles (std::move (conversion.instrumentSamples));
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        return [this] (const std::string& path, AudioHeader& header)
        { return answeredAudioHeader (headers, path, header); };
    }

    // Works on a copy whose paths are placed below the root: for "/M/Projects/a.mxprj", the path
    // "//Samples/Kick.wav" becomes "/M/Samples/Kick.wav". The lookupPath keeps the original text
    // and so still matches the ambiguous set.
    void addMissingSamples (Project& project, ImportInput& input) override
    {
        auto references = conversion.sampleReferences;
        const auto root = input.file.getParentDirectory().getParentDirectory();
        std::set<std::string> ambiguousFiles;
        for (auto& reference : references)
        {
            const auto relative = relativeSamplePath (reference.path);
            if (!relative.empty())
                reference.path = toSlashPath (root) + "/" + relative;
            if (ambiguous.count (reference.lookupPath) != 0)
                ambiguousFiles.insert (reference.path);
        }
        auto files = collectSampleFiles (references, input.resolver);
        // A file that could not be told apart from another was not taken.
        for (auto& file : files)
            if (ambiguousFiles.count (toSlashPath (file.file)) != 0)
                file.countMissing = true;
        addReferencedSamples (project, files, input.file.getParentDirectory());
    }

private:
    // The returned function holds the input by reference and is meant for use within convert. An
    // empty answer means that no file, or more than one, was found.
    MaschineSampleLookup lookupFor (ImportInput& input)
    {
        return [this, &input] (const std::string& path) -> AudioHeaderLookup
        {
            // A mapping is asked first, so a choice the user made settles a path that would
            // otherwise be ambiguous.
            const auto mapped = input.resolver.mappedPath (path);
            if (mapped != path)
            {
                resolved[path] = mapped;
                return lookupOrReadAudioHeader (mapped, headers);
            }
            const auto candidates = maschineSampleCandidates (input.file, path, input.context);
            if (candidates.size() >= 2)
            {
                ambiguous.insert (path);
                return {};
            }
            if (candidates.size() == 1)
            {
                const auto found = toSlashPath (candidates.front());
                resolved[path] = found;
                return lookupOrReadAudioHeader (found, headers);
            }
            return {};
        };
    }

    MaschineConversion conversion;
    // Kept across both conversions, then used again by sampleHeaderReader.
    AudioHeaderCache headers;
    // From a path as the project writes it to the file found for it, in slash form.
    std::map<std::string, std::string> resolved;
    // Original paths with two or more different candidate files.
    std::set<std::string> ambiguous;
};
} // namespace

void importMaschineProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    MaschineFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

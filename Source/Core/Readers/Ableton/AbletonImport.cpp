#include "Core/Readers/Ableton/AbletonImport.h"

#include "Core/Document/ContentHash.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/ImportFindings.h"
#include "Core/Document/ProjectReader.h"
#include "Core/Readers/Ableton/AbletonConverter.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Readers/Ableton/AbletonSetLoader.h"

#include <algorithm>
#include <filesystem>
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

/** The check's errors as one text; the count covers errors the check did not list. */
std::string checkFailureText (const DawDocumentCheck& check)
{
    const auto total = std::max<std::int64_t> (check.errorCount, (std::int64_t)check.errors.size());
    return "Umgewandeltes Projekt nicht lesbar: " + check.errors.front() + " (und " + std::to_string (total - 1) +
           " weitere)";
}
} // namespace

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

    const auto checksum = sha256Hex (data, size);

    std::vector<ImportFinding> loaderFindings;
    bool oldFormat = false;
    auto document = loadAbletonSetDocument (data, size, result.error, loaderFindings, oldFormat);
    if (!document.has_value())
        return;

    auto conversion = convertAbletonSet (*document, path);
    if (!conversion.message.empty())
    {
        result.error = juce::String::fromUTF8 (("Ableton nicht umwandelbar: " + conversion.message).c_str());
        return;
    }
    auto& findings = conversion.findings;
    findings.insert (findings.end(), loaderFindings.begin(), loaderFindings.end());

    const auto rootText = abletonProjectRoot (path);
    const juce::File root (juce::String::fromUTF8 (rootText.c_str()));
    std::vector<KnownFile> knownFiles;
    if (!rootText.empty() && root.isDirectory())
        if (listFolderFiles (root, knownFiles))
            findings.push_back ({"ableton_dateiliste_gekuerzt",
                                 "Projektordner nach " + std::to_string (abletonMaxListedEntries) +
                                     " Eintraegen nicht weiter durchsucht",
                                 (std::int64_t)knownFiles.size()});

    FileResolver resolver (index, choices, std::move (label));

    const auto check = validateDawProject (std::move (*conversion.document), nullptr);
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
        project.tempoChanges.clear();
    if (!complete)
        project.calcs.erase (std::remove_if (project.calcs.begin(), project.calcs.end(),
                                             [] (const CalcVersion& calc) { return calc.name == "tempo-verlauf"; }),
                             project.calcs.end());

    project.devices = std::move (conversion.devices);
    project.declaredKey = std::move (conversion.key);

    resolver.handOver (project);
    project.importFindings = findingsToJson (findings, project.importFindings);

    // No sample header was read for this set yet, so every sample gets the same reason.
    project.readSampleHeaders ([] (const std::string&, AudioHeader&)
                               { return std::string ("kein Kopf zu diesem Pfad gelesen"); });
}

} // namespace sarnik

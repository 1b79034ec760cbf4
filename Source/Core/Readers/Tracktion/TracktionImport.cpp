/*
 * Imports a Tracktion edit and finds the audio files its clips name. importTracktionEdit hands a
 * TracktionFamily to runImport; convert parses the edit and builds the document, and findSamples
 * then resolves each audio source and completes the document with the headers found. The
 * conversion waits in a member between the two steps, so convert has to come first. Catalogs and
 * audio headers are cached for the length of one import, as many clips may name the same project
 * or file.
 */
#include "Core/Readers/Tracktion/TracktionImport.h"

#include "Core/Formats/Utf8.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Tracktion/TracktionCatalog.h"
#include "Core/Readers/Tracktion/TracktionConversion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
// Names and paths of a binary edit are bytes as written; a broken sequence would
// let the string type read past its end.
juce::String fromUtf8 (const std::string& text)
{
    const auto repaired = wellFormedUtf8 (text.data(), text.size());
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

// Judged by the path style of the running system, since an edit may hold paths written on another
// one.
bool isLocalAbsolute (const juce::String& path)
{
    return platform::isAbsolutePath (path, platform::currentPathStyle());
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    return platform::pathsEqual (a.getFullPathName(), b.getFullPathName(), platform::currentPathStyle());
}

/** ".wav" for ".ogg" and the other way round, by the last four characters; empty otherwise. */
juce::String twinName (const juce::String& name)
{
    // The ending is compared in lower case, but the stem keeps its spelling: "Kick.WAV" gives
    // "Kick.ogg".
    const auto ending = name.getLastCharacters (4).toLowerCase();
    if (name.length() < 4 || (ending != ".wav" && ending != ".ogg"))
        return {};
    return name.dropLastCharacters (4) + (ending == ".wav" ? ".ogg" : ".wav");
}

// Holds the state of a single import; the caches and the count of missing catalogs are not reset,
// so each import needs its own object.
class TracktionFamily : public AudioFileFamily
{
public:
    TracktionFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label)
        : AudioFileFamily (sampleIndex, choices, label, "no Tracktion audio header was read")
    {
        // An edit names one file by several spellings.
        found.matchNativePaths();
    }

    std::string formatKey() const override { return "tracktion"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseTracktionEdit (input.data, input.size);
        if (!parsed.edit)
        {
            converted.error = "Tracktion file not readable: " + parsed.error;
            return converted;
        }
        // Devices are taken out before the conversion, because the parsed edit is given up a few
        // lines below.
        devices = std::move (parsed.edit->devices);
        startSearch (input);

        conversion = convertTracktionEdit (*parsed.edit);
        // From here on parsed is moved from; only devices and conversion still carry the edit's
        // content.
        WorkerPool::discard (std::move (parsed));
        if (!conversion.document)
        {
            converted.error = "Tracktion cannot be converted: the Tracktion edit could not be converted";
            return converted;
        }
        // Goes back without a document even on success; findSamples moves it in once the audio is
        // complete.
        return converted;
    }

    /** Each source through the edit's project catalogs or its own path, the
        files below the edit's folder, the user's choices and the sample folders. */
    void findSamples (ConvertedImport& converted, ImportInput&) override
    {
        std::vector<TracktionResolvedAudio> resolved;
        resolved.reserve (conversion.audioSources.size());
        // Adds one answer per source in the same order, because convertTracktionAudio takes the
        // two lists as a pair and reports an error when they do not match.
        for (const auto& source : conversion.audioSources)
            resolved.push_back (resolve (source));
        // Can only be written after the loop, since resolve does the counting, and must come
        // before the findings are moved out.
        if (missingCatalogs > 0)
            conversion.findings.push_back (
                {"tracktion_projektdatei_fehlt", std::to_string (missingCatalogs), missingCatalogs});

        if (auto error = convertTracktionAudio (conversion.audioSources, resolved, conversion, conversion.findings);
            !error.empty())
        {
            converted.error = "Tracktion audio: " + error;
            return;
        }
        // Reached only when the audio step succeeded; after an error, converted keeps its error
        // text and gets no document.
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Converted project not readable: ", "and", "more");
    }

private:
    // A failed reading is kept too, with read left false, so a missing or broken file is not
    // opened again for the next clip.
    struct Check
    {
        bool read = false;
        AudioHeader header;
    };

    /** The catalogs of the project files beside the edit, each read once. */
    const std::vector<TracktionCatalog>& catalogs()
    {
        if (!catalogList)
        {
            // Filling the optional first marks the folder as searched, even when it yields no
            // catalog. References stay valid afterwards because the list is not changed again.
            catalogList.emplace();
            // Looks only in the edit's own folder, not below it. A file that cannot be read or
            // parsed is skipped, and sources that need it end up as missing a catalog.
            for (const auto& file : projectFolder.findChildFiles (juce::File::findFiles, false, "*.tracktion"))
            {
                juce::MemoryBlock bytes;
                if (readWholeFile (file, bytes).failure != WholeFileFailure::none)
                    continue;
                if (auto read = readTracktionCatalog (bytes.getData(), bytes.getSize()); read.catalog)
                    catalogList->push_back (std::move (*read.catalog));
            }
        }
        return *catalogList;
    }

    /** The header of a file that exists and reads, within 2 ms of the expected length when one is known. */
    std::optional<AudioHeader> check (const juce::File& file, std::optional<double> expected)
    {
        const auto key = toNativePath (file.getFullPathName().toStdString());
        auto found = checked.find (key);
        // The cache holds the header without regard to the expected length, so one file can be
        // tested against the different lengths of several sources.
        if (found == checked.end())
        {
            Check result;
            if (file.existsAsFile())
                result.read = readAudioHeaderFromFile (file, result.header).empty();
            found = checked.emplace (key, result).first;
        }
        if (!found->second.read)
            return std::nullopt;
        const auto& header = found->second.header;
        // 88200 frames at 44100 Hz last 2.0 s: an expected 2.001 s fits, 2.003 s does not. A
        // header without a sample rate cannot be compared and fails whenever a length is expected.
        if (expected && !(header.sampleRate > 0 &&
                          std::abs ((double)header.frames / (double)header.sampleRate - *expected) <= 0.002))
            return std::nullopt;
        return header;
    }

    // Describes a source that got no file. folderMatches is empty when the sample folders were not
    // asked or their answer was incomplete.
    ReferencedSampleFile recordFor (const TracktionAudioSource& source, const juce::File& file,
                                    std::optional<std::int32_t> folderMatches)
    {
        ReferencedSampleFile record;
        record.file = file;
        record.folderMatches = folderMatches;
        // The same reference that resolve gives to choiceResolver, so a choice stored under this
        // record's id belongs to the lookup made there.
        const auto reference = fileUrlToPath (source.sourceText, {});
        auto label = choiceResolver.referenceLabel (reference);
        record.lookupPath = std::move (label.lookupPath);
        record.lookupSize = std::move (label.lookupSize);
        record.lookupScope = std::move (label.lookupScope);
        // A source of unknown form was never looked up: no stored choice can be its own.
        if (!source.sourceUnknown)
            record.choiceId = choiceResolver.missingChoiceId (reference);
        return record;
    }

    // Searches in stages and stops at the first that decides: the named file and its twin, the
    // "Imported" folder, everything below the edit's folder, the stored choices, and last the
    // sample folder index. One fitting file is chosen; several in one stage make the source
    // ambiguous and end the search, since a later stage could not tell them apart. A source
    // without a chosen file is recorded as missing, also when it is ambiguous.
    TracktionResolvedAudio resolve (const TracktionAudioSource& source)
    {
        TracktionResolvedAudio answer;
        const auto fileName = fromUtf8 (source.fileName);
        if (source.sourceUnknown)
        {
            found.addMissing (recordFor (source, projectFolder.getChildFile (fileName), std::nullopt));
            return answer;
        }

        juce::File primary;
        std::optional<double> expected;
        bool catalogMissing = false;
        if (source.projectId && source.itemId)
        {
            std::vector<const TracktionCatalog*> kept;
            for (const auto& catalog : catalogs())
                if (catalog.projectId == *source.projectId)
                    kept.push_back (&catalog);
            // Only a single catalog with this project number is asked. With two of the same number
            // there is no telling which one is meant, so that counts as missing, just like none.
            const auto hit =
                kept.size() == 1 ? lookupCatalogSource (*kept.front(), source.sourceText) : TracktionCatalogHit();
            if (hit.found)
            {
                primary = projectFolder.getChildFile (fromUtf8 (hit.path));
                // Only a catalog supplies a length. For sources given as paths expected stays
                // empty, and a readable header is enough.
                expected = hit.length;
            }
            else
                catalogMissing = true;
        }
        else if (source.absolutePath)
        {
            const auto& text = *source.absolutePath;
            // True for "C:\kick.wav" and "C:/kick.wav", false for "C:kick.wav" and
            // "/audio/kick.wav".
            const bool drive = text.size() > 2 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
            auto path = fromUtf8 (text);
            if (!drive)
                path = path.replaceCharacter ('\\', '/');
            // The path must be absolute on this system before a juce::File is made from it.
            // Otherwise primary stays empty and the search goes on by file name alone.
            if ((!drive || isUsableAbsolutePath (path)) && isLocalAbsolute (path))
                primary = juce::File (path);
        }
        else if (source.relativePath)
            primary = projectFolder.getChildFile (fromUtf8 (*source.relativePath).replaceCharacter ('\\', '/'));

        const bool hasPrimary = primary != juce::File();
        // For an item reference such as "12/34" the source's own fileName is just "34", so the
        // name from the catalog's path is preferred.
        const auto baseName = hasPrimary ? primary.getFileName() : fileName;
        const auto twin = hasPrimary ? twinName (primary.getFileName()) : juce::String();
        const auto twinFile = twin.isEmpty() ? juce::File() : primary.getSiblingFile (twin);
        // Unlike twin, this also exists without a primary file, so the search by name covers both
        // endings in that case too.
        const auto baseTwin = twinName (baseName);
        const auto importedFolder = projectFolder.getChildFile ("Imported");

        // The candidates by the name test, in list order: the primary file,
        // its twin, the files of "Imported", every file below the edit's folder.
        std::vector<juce::File> candidates;
        if (hasPrimary)
            candidates.push_back (primary);
        if (twinFile != juce::File())
            candidates.push_back (twinFile);
        // One listing of the edit's folder holds the files of "Imported" too.
        auto named = folderNames().namedIgnoringCase (baseName);
        if (baseTwin.isNotEmpty())
        {
            const auto twins = folderNames().namedIgnoringCase (baseTwin);
            named.insert (named.end(), twins.begin(), twins.end());
        }
        // These files enter the list a second time in the next loop; the tried set below drops the
        // repeat.
        for (const auto& file : named)
            if (sameFile (file.getParentDirectory(), importedFolder))
                candidates.push_back (file);
        for (const auto& file : named)
            candidates.push_back (file);

        // Full paths already tested. A candidate enters only once a pass accepts it, so one held
        // back by the filter of pass 0 or 1 is still open to a later pass.
        std::set<juce::String> tried;
        std::optional<std::pair<juce::File, AudioHeader>> chosen;
        bool ambiguous = false;
        // Pass 0 takes the primary file and its twin, pass 1 the files directly in "Imported",
        // pass 2 the rest. With one "kick.wav" in "Imported" and two elsewhere, pass 1 settles on
        // the first before pass 2 could find several. If "kick.wav" and its twin "kick.ogg" both
        // fit in pass 0, the source is ambiguous.
        for (int pass = 0; pass < 3 && !chosen && !ambiguous; ++pass)
        {
            std::vector<std::pair<juce::File, AudioHeader>> matches;
            for (const auto& candidate : candidates)
            {
                if (tried.count (candidate.getFullPathName()) > 0)
                    continue;
                if (pass == 0 &&
                    !(sameFile (candidate, primary) || (twinFile != juce::File() && sameFile (candidate, twinFile))))
                    continue;
                if (pass == 1 && !sameFile (candidate.getParentDirectory(), importedFolder))
                    continue;
                tried.insert (candidate.getFullPathName());
                if (auto header = check (candidate, expected))
                    matches.emplace_back (candidate, *header);
            }
            if (matches.size() == 1)
                chosen = matches.front();
            else if (matches.size() > 1)
                ambiguous = true;
        }

        if (!chosen && !ambiguous)
        {
            const auto path =
                choiceResolver.resolve (source.sourceText, std::nullopt, fileUrlToPath (source.sourceText, {}));
            // A stored choice has to meet the same conditions as any other candidate: a readable
            // header and, where known, the expected length.
            if (!path.empty() && isLocalAbsolute (fromUtf8 (path)))
                if (const juce::File file (fromUtf8 (path)); auto header = check (file, expected))
                    chosen = std::make_pair (file, *header);
        }

        std::optional<std::int32_t> folderMatches;
        if (!chosen && !ambiguous && index != nullptr)
        {
            auto answer = index->findByName (baseName, std::nullopt);
            if (baseTwin.isNotEmpty())
            {
                const auto twins = index->findByName (baseTwin, std::nullopt);
                answer.list.insert (answer.list.end(), twins.list.begin(), twins.list.end());
                // Both names must have been answered in full, or the joined list may lack a file.
                answer.complete = answer.complete && twins.complete;
            }
            std::vector<std::pair<juce::File, AudioHeader>> matches;
            for (const auto& candidate : answer.list)
            {
                const auto text = fromUtf8 (candidate.path);
                if (!isLocalAbsolute (text))
                    continue;
                const juce::File file (text);
                // A file listed twice must count once, otherwise it would make itself ambiguous.
                const bool known = std::any_of (matches.begin(), matches.end(),
                                                [&] (const auto& match) { return sameFile (match.first, file); });
                if (!known)
                    if (auto header = check (file, expected))
                        matches.emplace_back (file, *header);
            }
            // A single match in an incomplete answer is not taken, because the part not yet listed
            // could hold another. Two matches are ambiguous either way, so that test stands
            // outside this block.
            if (answer.complete)
            {
                folderMatches = (std::int32_t)std::min<std::size_t> (matches.size(), INT32_MAX);
                if (matches.size() == 1)
                {
                    chosen = matches.front();
                    folderResolver.resolve (chosen->first.getFileName().toStdString(), std::nullopt, FileReference{});
                }
            }
            if (matches.size() > 1)
                ambiguous = true;
        }

        // Counted per source and even when the file was found by name: three clips of one absent
        // project give 3.
        if (catalogMissing && source.projectId)
        {
            ++missingCatalogs;
            answer.projectFileMissing = true;
        }
        answer.ambiguous = ambiguous;
        if (chosen)
        {
            answer.path = chosen->first.getFullPathName().toStdString();
            answer.header = chosen->second;
            // Kept under the same path text that the answer carries.
            found.keepHeader (answer.path, chosen->second);
        }
        else
        {
            // The record needs some file to show, so the source's name is placed in the edit's
            // folder.
            if (!hasPrimary)
                primary = projectFolder.getChildFile (fileName);
            found.addMissing (recordFor (source, primary, folderMatches));
        }
        return answer;
    }

    // Filled by convert, completed and emptied by findSamples.
    TracktionConversion conversion;
    // Unset until the first source with an item reference, so an edit without any reads no project
    // files.
    std::optional<std::vector<TracktionCatalog>> catalogList;
    std::map<juce::String, Check> checked;
    std::int64_t missingCatalogs = 0;
};
} // namespace

void importTracktionEdit (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // The label is used here before the call below moves it away, so the two lines cannot change
    // places.
    TracktionFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

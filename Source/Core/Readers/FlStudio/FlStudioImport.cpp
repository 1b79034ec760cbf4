/*
 * Plugs the FL Studio reader and converter into the shared import pipeline by handing runImport
 * one family object per file. Its convert step reads the event stream, converts it up to twice and
 * keeps events, leftover conversion results and audio headers in the object. The later steps
 * (complete, the header reader and the missing samples) draw on that state, so they need a
 * successful convert before them. The folder searches supply the paths behind the "%FLStudio...%"
 * placeholders that the conversion receives, and the creation date is read straight from an
 * event's payload.
 */
#include "Core/Readers/FlStudio/FlStudioImport.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/FlStudio/FlConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sarnik
{
namespace
{
/** The number a folder name ends in, held at the largest value when it is longer. */
std::uint64_t trailingNumber (const juce::String& name)
{
    // Walks back from the end over the digits, then reads them forwards: "FL Studio 21" gives 21,
    // and a name that ends in no digit gives 0.
    int start = name.length();
    while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
        --start;
    std::uint64_t number = 0;
    for (int i = start; i < name.length(); ++i)
    {
        const auto digit = (std::uint64_t) (name[i] - '0');
        // The limit is tested before multiplying, as an overflow would wrap round to a small
        // number. Once at the largest value the number stays there, because that value fails the
        // test for each further digit.
        number = number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10
                     ? std::numeric_limits<std::uint64_t>::max()
                     : number * 10 + digit;
    }
    return number;
}

/** The audio clip at a missing sample's place: the only arrangement clip
    there that holds no notes, as a pattern's clip on the channel's track may
    start where the audio clip starts. */
std::optional<std::size_t> flAudioClipAt (const Project& project, const ClipLocation& location)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
    {
        const auto& clip = project.clips[i];
        const bool notes = std::any_of (clip.contents.begin(), clip.contents.end(),
                                        [] (const ClipContent& content) { return content.kind == ContentKind::notes; });
        if (clip.placement != ClipPlacement::arrangement || clip.track != location.track || clip.time != location.time ||
            notes)
            continue;
        // A second candidate makes the place ambiguous, so no clip is named rather than the first
        // one taken.
        if (found.has_value())
            return std::nullopt;
        found = i;
    }
    return found;
}

/** Links each missing sample to its audio clip where the place alone names more than one clip. */
void linkMissingSamplesByClip (Project& project, const std::vector<ReferencedSampleFile>& files)
{
    for (const auto& file : files)
    {
        // Only files that carry a clip place, and that findClipOfSample could not tie to a clip,
        // need the narrower search.
        if (!file.clip.has_value() || findClipOfSample (project, file).has_value())
            continue;
        const auto clip = flAudioClipAt (project, *file.clip);
        if (!clip.has_value())
            continue;
        // Missing samples are matched by path text, so this must yield the same spelling their
        // expectedPath was stored with: the POSIX path where there is one, else the full path.
        const auto expected = file.posixPath.empty() ? file.file.getFullPathName().toStdString() : file.posixPath;
        // Each entry with this path gets the clip's position in project.clips, at most once. The
        // stored index holds only while the order of the clips stays as it is.
        for (auto& sample : project.missingSamples)
            if (sample.expectedPath == expected &&
                std::find (sample.clipIndexes.begin(), sample.clipIndexes.end(), (std::uint64_t)*clip) ==
                    sample.clipIndexes.end())
                sample.clipIndexes.push_back ((std::uint64_t)*clip);
    }
}

// The state of one import, carried from one pipeline step to the next. It owns the events, the
// conversion result and the header cache, but only points to the file bytes and the data folders.
class FlStudioFamily : public ImportFamily
{
public:
    explicit FlStudioFamily (const FlSampleRoots& folders) : dataFolders (folders) {}

    std::string formatKey() const override { return "flstudio"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        // Kept beyond this call because complete reads the creation date from the payloads, which
        // the events give only as offsets. The input's bytes must therefore stay alive until then.
        bytes = static_cast<const std::uint8_t*> (input.data);
        auto read = readFlpEventStream (input.data, input.size);
        if (!read.events.has_value())
        {
            converted.error = "FL-Studio-Datei nicht lesbar: " + read.error;
            return converted;
        }
        events = std::move (*read.events);

        auto& resolver = input.resolver;
        // The resolver is asked for the mapped path on each call, so the second conversion sees
        // what resolveAll has found in the meantime. Both conversions share one header cache.
        const auto resolve = [this, &resolver] (const std::string& path)
        { return lookupOrReadAudioHeader (resolver.mappedPath (path), headers); };
        const auto projectFolder = toSlashPath (input.file.getParentDirectory());
        const auto* end = bytes + input.size;

        conversion = convertFlStudioProject (events, bytes, end, projectFolder, resolve, dataFolders);
        // What the sample folders and the user's choices find, the samples' second conversion takes.
        if (conversion.error.empty() && resolver.resolveAll (conversion.sampleReferences))
            reconvertFlSamples (conversion, events, bytes, end, projectFolder, resolve, dataFolders);
        // Tested after both conversions, since the second one replaces the result and can fail as
        // well.
        if (!conversion.error.empty())
        {
            // The budget's refusal reads as the import's own.
            converted.error = (conversion.overBudget ? "" : "FL Studio nicht umwandelbar: ") + conversion.error;
            return converted;
        }

        // The paths are rewritten while the document is still here; the next step moves it out.
        resolver.rewriteExternalPaths (*conversion.document);
        converted.document = std::move (conversion.document);
        // Clears what the move leaves behind, as conversion itself lives on for complete and
        // addMissingSamples.
        conversion.document.reset();
        converted.metadata = std::move (conversion.metadata);
        converted.findings = std::move (conversion.findings);
        // A tempo course with an unreadable clip still gives a document, but its tempo is then
        // marked as not to be relied on.
        converted.tempoTrusted = conversion.tempoCourseComplete;
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return sarnik::checkFailureText (check, "Umgewandeltes Projekt nicht lesbar: ", "und", "weitere");
    }

    void complete (ScanResult& result, ImportInput& input) override
    {
        auto& project = result.project;
        const auto modified = input.file.getLastModificationTime().toMilliseconds();
        // Milliseconds become seconds, plus one day of leeway: a file modified at 1700000000000 ms
        // accepts creation dates up to 1700086400 s.
        project.dateInFile = readFlpCreationDate (events, bytes, modified / 1000 + 86400);

        // The paths are mapped before the samples are handed over. The samples and devices are
        // moved out, so a second call would find none.
        for (auto& sample : conversion.instrumentSamples)
            sample.path = input.resolver.mappedPath (sample.path);
        result.addSampleFiles (std::move (conversion.instrumentSamples));
        project.devices = std::move (conversion.channelDevices);
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // The returned reader captures this object and its header cache, so it must not be used
        // after the family is gone.
        return [this] (const std::string& path, AudioHeader& header)
        { return answeredAudioHeader (headers, path, header); };
    }

    void addMissingSamples (Project& project, ImportInput& input) override
    {
        const auto files = collectSampleFiles (conversion.sampleReferences, input.resolver);
        addReferencedSamples (project, files, input.file.getParentDirectory());
        // Comes last because it only extends entries that are already in project.missingSamples.
        linkMissingSamplesByClip (project, files);
    }

private:
    // A reference, not a copy: the caller's folders must outlive the import.
    const FlSampleRoots& dataFolders;
    const std::uint8_t* bytes = nullptr;
    FlpEvents events;
    FlConversionResult conversion;
    AudioHeaderCache headers;
};
} // namespace

DateInFile readFlpCreationDate (const FlpEvents& events, const std::uint8_t* bytes, std::int64_t latestAllowed)
{
    const auto* event = findFlpEvent (events, 0xED);
    if (event == nullptr)
        return DateInFile::unknown ("kein Ereignis 0xED");
    // Missing bytes and a short payload end alike. 16 bytes are required although only the first
    // eight, the date as a double, are read.
    if (event->size < 16 || bytes == nullptr)
        return DateInFile::unknown ("Ereignis 0xED zu kurz");
    const double days = ByteCursor (bytes + event->offset, event->size).f64le();
    if (!std::isfinite (days) || days <= 0.0)
        return DateInFile::unknown ("Anlegedatum leer");

    // The range is tested on the double: a damaged date such as 1e300 days
    // does not fit the whole seconds it would be turned into.
    const double seconds = (days - 25569.0) * 86400.0;
    // Negated so that a product that overflowed to infinity is refused too. There is no lower
    // limit here: one day after 1899-12-30 gives -2209075200 seconds.
    if (!(seconds <= (double)latestAllowed))
        return DateInFile::unknown ("Anlegedatum nach dem Dateidatum");

    DateInFile date;
    date.known = true;
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 45000.5 days become 19431.5 *
    // 86400 = 1678881600 seconds.
    date.seconds = (std::int64_t)std::llround (seconds);
    date.kind = DateInFile::createdKind;
    date.origin = 0;
    return date;
}

#if ! JUCE_WINDOWS
namespace
{
/** Wine's prefix: $WINEPREFIX, else ~/.wine. */
juce::File winePrefix()
{
    // A variable that is set but empty counts as not set.
    if (const auto* configured = std::getenv ("WINEPREFIX"); configured != nullptr && *configured != '\0')
        return juce::File (juce::String::fromUTF8 (configured));
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".wine");
}
} // namespace
#endif

std::vector<juce::File> flStudioProgramFolders()
{
#if JUCE_WINDOWS
    return {juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory),
            juce::File::getSpecialLocation (juce::File::globalApplicationsDirectoryX86)};
#else
    // FL Studio runs here only under Wine, which keeps the Windows folders in its prefix.
    const auto prefix = winePrefix();
    if (!prefix.isDirectory())
        return {};
    // Neither folder is tested here, as findFlStudioDataFolders skips those without an
    // "Image-Line" folder.
    return {prefix.getChildFile ("drive_c/Program Files"), prefix.getChildFile ("drive_c/Program Files (x86)")};
#endif
}

FlSampleRoots findFlStudioDataFolders (const std::vector<juce::File>& programFolders)
{
    juce::File winner;
    std::uint64_t best = 0;
    bool found = false;
    for (const auto& programs : programFolders)
    {
        const auto parent = programs.getChildFile ("Image-Line");
        if (!parent.isDirectory())
            continue;
        auto installations = parent.findChildFiles (juce::File::findDirectories, false, "FL Studio*");
        // Sorting makes the choice between equal numbers independent of the order in which the
        // file system lists the folders.
        installations.sort();
        for (const auto& installation : installations)
        {
            if (!installation.getChildFile ("Data").isDirectory())
                continue;
            // The part after the last dot is dropped first, so "FL Studio 12.5" weighs 12, not 5.
            const auto weight = trailingNumber (installation.getFileNameWithoutExtension());
            // The found flag lets a folder without a number, weight 0, win when it is the first.
            // Weights compare as numbers, so 12 beats 9, and on a tie the earlier folder stays.
            if (!found || weight > best)
            {
                winner = installation;
                best = weight;
                found = true;
            }
        }
    }
    if (!found)
        return {};
    return {{"%FLStudioData%", toSlashPath (winner.getChildFile ("Data"))},
            {"%FLStudioFactoryData%", toSlashPath (winner)}};
}

std::vector<juce::File> flStudioDocumentsFolders()
{
#if JUCE_WINDOWS
    return {juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)};
#else
    const auto prefix = winePrefix();
    const auto user = prefix.getChildFile ("drive_c/users").getChildFile (juce::SystemStats::getLogonName());
    // Also covers a prefix that does not exist, since the user's folder is then missing too.
    if (!user.isDirectory())
        return {};
    return {user.getChildFile ("Documents"), user.getChildFile ("My Documents")};
#endif
}

FlSampleRoots findFlStudioUserDataFolder (const std::vector<juce::File>& documentsFolders)
{
    // The order of the list decides: the first match ends the search.
    for (const auto& documents : documentsFolders)
        if (const auto folder = documents.getChildFile ("Image-Line").getChildFile ("FL Studio"); folder.isDirectory())
            return {{"%FLStudioUserData%", toSlashPath (folder)}};
    return {};
}

const FlSampleRoots& findFlStudioDataFolders()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait for the search to end. An installation added later is not seen until the process
    // restarts.
    static const FlSampleRoots folders = []
    {
        auto found = findFlStudioDataFolders (flStudioProgramFolders());
        // The two searches use different placeholders, so merging loses none of them.
        found.merge (findFlStudioUserDataFolder (flStudioDocumentsFolders()));
        return found;
    }();
    return folders;
}

void importFlStudioProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, const FlSampleRoots& dataFolders,
                            ScanContext* context)
{
    // A new family for each call keeps events and cached headers from leaking into the next
    // import.
    FlStudioFamily family (dataFolders);
    runImport (result, file, family, index, choices, std::move (label), context);
}

void importFlStudioProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    importFlStudioProject (result, file, index, choices, std::move (label), findFlStudioDataFolders(), context);
}

} // namespace sarnik

/*
 * Turns a session file into a converted project and looks for the audio file behind each of its
 * sources. The entry function builds an AuditionFamily and hands it to runImport. convert picks
 * the parser by extension, then leaves the document in the ConvertedImport and the references in
 * audioRefs. findSamples needs both, so it must follow a successful convert: it asks locate for
 * one answer per reference and passes the answers to convertAuditionAudio. locate tries one place
 * after another, decide judges the candidates of each step, and the first step that decides ends
 * the search.
 */
#include "Core/Readers/Audition/AuditionImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Audition/AuditionConversion.h"
#include "Core/Readers/Audition/AuditionSes.h"
#include "Core/Readers/Audition/AuditionSesx.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/SampleFolderIndex.h"

#include <map>
#include <set>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

bool isLocalAbsolute (const juce::String& path)
{
    return platform::isAbsolutePath (path, platform::currentPathStyle());
}

class AuditionFamily : public AudioFileFamily
{
public:
    AuditionFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label)
        : AudioFileFamily (sampleIndex, choices, label, "kein gelesener Audition-Audiokopf")
    {
        // A session names one file by several spellings.
        found.matchNativePaths();
    }

    std::string formatKey() const override { return "audition"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        // Only the extension, in either letter case, selects the binary parser; any other
        // extension goes to parseAuditionSession, whatever the content.
        const bool binary = input.file.getFileExtension().equalsIgnoreCase (".ses");
        auto parsed =
            binary ? parseAuditionSesFile (input.data, input.size) : parseAuditionSession (input.data, input.size);
        if (!parsed.ok)
        {
            // Just one parser text is passed on as it is, the one for data that is no session;
            // every other failure gets the same general text.
            converted.error = "Audition-Sitzung nicht lesbar: " + (parsed.error == "not an Audition session"
                                                                       ? parsed.error
                                                                       : std::string ("Audition session not readable"));
            return converted;
        }
        auto conversion = convertAuditionSession (parsed.session);
        if (!conversion.document)
        {
            converted.error = "Audition-Sitzung nicht lesbar: Audition session not readable";
            return converted;
        }
        // This and the moves come after both error exits, so a session that fails to parse or
        // convert leaves the family's devices and audioRefs untouched.
        startSearch (input);
        devices = std::move (conversion.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        audioRefs = std::move (conversion.audioRefs);
        return converted;
    }

    /** Each file by the session's own path, then beside the project, then by the user's choices and the sample folders. */
    void findSamples (ConvertedImport& converted, ImportInput&) override
    {
        // Holds one answer per reference in the order of audioRefs, an empty one where nothing was
        // found, because convertAuditionAudio reports lists that differ as an error.
        std::vector<AuditionResolvedFile> resolved;
        resolved.reserve (audioRefs.size());
        for (const auto& ref : audioRefs)
            resolved.push_back (locate (ref));

        if (auto error = convertAuditionAudio (audioRefs, resolved, *converted.document, converted.findings);
            !error.empty())
            converted.error = "Audition-Audio: " + error;
    }

private:
    // Filled by convert and read by findSamples; the order is that of first use in the session.
    std::vector<AuditionAudioRef> audioRefs;

    /** What one candidate of a step is, after its header was looked at. */
    struct Candidate
    {
        juce::File file;
        bool headerRead = false;
        AudioHeader header;
    };

    // Backslashes become slashes first, so a path written on Windows also splits into folders
    // elsewhere. A relative path is taken from the project folder; an absolute one that is not
    // absolute by the current platform's rules gives an empty File, which locate treats as no
    // candidate.
    juce::File pathFile (std::string text, bool relative)
    {
        for (auto& c : text)
            if (c == '\\')
                c = '/';
        const auto path = fromUtf8 (text);
        if (relative)
            return projectFolder.getChildFile (path);
        return isLocalAbsolute (path) ? juce::File (path) : juce::File();
    }

    /** Filters and decides one step; true when it decided. */
    bool decide (const std::vector<juce::File>& files, const juce::String& name, const AuditionAudioRef& ref,
                 AuditionResolvedFile& answer, std::int32_t* passing)
    {
        std::vector<Candidate> kept;
        std::set<juce::String> listed;
        for (const auto& file : files)
        {
            // The name is compared with letter case. The set drops a file listed twice, which
            // would otherwise count as two candidates and make the step ambiguous.
            if ((!name.isEmpty() && file.getFileName() != name) || !listed.insert (file.getFullPathName()).second)
                continue;
            Candidate candidate{file, false, {}};
            // Only a header that was read can rule a file out by length. A file whose header
            // cannot be read stays a candidate, so beside one good file it still makes the step
            // ambiguous.
            if (file.existsAsFile() && readAudioHeaderFromFile (file, candidate.header).empty())
            {
                candidate.headerRead = true;
                if (!auditionLengthSuffices (candidate.header, ref.maxSourceEnd, ref.sampleRate))
                    continue;
                // Stored under the full path, the same key that the single remaining candidate is
                // looked up with below.
                found.replaceHeader (file.getFullPathName().toStdString(), candidate.header);
            }
            kept.push_back (candidate);
        }
        if (passing != nullptr)
            *passing = (std::int32_t)std::min<std::size_t> (kept.size(), INT32_MAX);
        // Two candidates count as a decision too: the path stays empty, and returning true keeps
        // locate from trying wider places that could pick one by chance.
        if (kept.size() >= 2)
        {
            answer.ambiguous = true;
            return true;
        }
        if (kept.size() == 1)
        {
            answer.path = kept.front().file.getFullPathName().toStdString();
            if (const auto header = found.header (answer.path))
            {
                answer.headerRead = true;
                answer.frames = header->frames;
                answer.channels = header->channels;
                answer.sampleRate = header->sampleRate;
            }
            return true;
        }
        return false;
    }

    AuditionResolvedFile locate (const AuditionAudioRef& ref)
    {
        AuditionResolvedFile answer;
        const auto fileName = fromUtf8 (ref.fileName);
        // A second character of ':' marks a drive path such as "C:\a.wav" in the relative field;
        // it must not be joined to the project folder, so only the absolute path is tried then.
        const bool hasRelative =
            !ref.relativePath.empty() && (ref.relativePath.size() < 2 || ref.relativePath[1] != ':');
        const auto relativeFile = hasRelative ? pathFile (ref.relativePath, true) : juce::File();
        const auto absoluteFile = ref.absolutePath.empty() ? juce::File() : pathFile (ref.absolutePath, false);
        const auto primary = relativeFile != juce::File() ? relativeFile : absoluteFile;
        const auto referenceText = ref.relativePath.empty() ? ref.absolutePath : ref.relativePath;
        const auto record = fileUrlToPath (referenceText, {});

        std::optional<std::int32_t> folderCount;
        bool decided = false;
        // Each step runs only while nothing is decided. A file that exists but is too short leaves
        // decided false, so the search goes on with the next place.
        if (relativeFile != juce::File() && relativeFile.existsAsFile())
            decided = decide ({relativeFile}, fileName, ref, answer, nullptr);
        if (!decided && absoluteFile != juce::File() && absoluteFile.existsAsFile())
            decided = decide ({absoluteFile}, fileName, ref, answer, nullptr);
        if (!decided)
        {
            decided = decide (folderNames().named (fileName), fileName, ref, answer, nullptr);
        }
        if (!decided)
        {
            const auto chosen = choiceResolver.resolve (referenceText, std::nullopt, record);
            if (!chosen.empty() && isLocalAbsolute (fromUtf8 (chosen)))
            {
                // The chosen file is checked against its own name, so a choice called differently
                // from the session's file passes; the length test still applies to it.
                const juce::File file (fromUtf8 (chosen));
                decided = decide ({file}, file.getFileName(), ref, answer, nullptr);
            }
        }
        if (!decided && index != nullptr)
        {
            // This local hides the family's member of the same name inside the block. An
            // incomplete answer is not used at all, since a second match could be absent from its
            // list.
            const auto found = index->findByName (fileName, std::nullopt);
            if (found.complete)
            {
                std::vector<juce::File> files;
                for (const auto& candidate : found.list)
                    if (const auto text = fromUtf8 (candidate.path); isLocalAbsolute (text))
                        files.push_back (juce::File (text));
                std::int32_t passing = 0;
                decided = decide (files, fileName, ref, answer, &passing);
                // Set only after a complete index search, so an empty folderCount means not
                // searched and 0 means that no file passed.
                folderCount = passing;
                if (decided && !answer.ambiguous)
                    folderResolver.resolve (ref.fileName, std::nullopt, FileReference{});
            }
        }

        // Also covers a file that was found but whose header was not read: the entry then names
        // that file, while an ambiguous or fruitless search names the session's own path.
        if (answer.path.empty() || !answer.headerRead)
        {
            ReferencedSampleFile missingFile;
            missingFile.file = answer.path.empty() ? primary : juce::File (fromUtf8 (answer.path));
            missingFile.folderMatches = folderCount;
            auto label = choiceResolver.referenceLabel (record);
            missingFile.lookupPath = std::move (label.lookupPath);
            missingFile.lookupSize = std::move (label.lookupSize);
            missingFile.lookupScope = std::move (label.lookupScope);
            missingFile.choiceId = choiceResolver.missingChoiceId (record);
            found.addMissing (std::move (missingFile));
        }
        return answer;
    }

};
} // namespace

bool auditionLengthSuffices (const AudioHeader& header, std::int64_t neededFrames, std::int64_t sessionRate)
{
    // A session rate of 0 or below gives no length to test against.
    if (neededFrames <= 0 || sessionRate <= 0)
        return true;
    // Compared in seconds because the rates may differ: 96000 frames at a session rate of 48000
    // need 2 s, which a file of 88200 frames at 44100 just reaches. A file rate of 0 fails before
    // it could be a divisor.
    const double needed = (double)neededFrames / (double)sessionRate;
    return header.sampleRate > 0 && (double)header.frames / (double)header.sampleRate >= needed;
}

void importAuditionSession (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // Built before the call below, which moves the label away.
    AuditionFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

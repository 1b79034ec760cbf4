/*
 * Turns the bytes of a project into a converted document and a list of its audio clips, then looks
 * for the audio file behind each clip. importSonarProject() hands a SonarFamily to runImport();
 * convert() must succeed before findSamples(), because it fills the clip list, the project rate
 * and the document that the search reads. locate() tries the path in the project, files beside the
 * project, a user's choice and the sample folders in that order, and stops at the first clear
 * answer. Clips left without a file are recorded as missing, with their place in the document and
 * the number of candidates.
 */
#include "Core/Readers/Sonar/SonarImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/FoldedFileLookup.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Sonar/SonarConversion.h"
#include "Core/Readers/Sonar/SonarFile.h"

#include <cmath>
#include <set>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

class SonarFamily : public AudioFileFamily
{
public:
    SonarFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label)
        : AudioFileFamily (sampleIndex, choices, label, "no Sonar audio header read")
    {
    }

    std::string formatKey() const override { return "sonar"; }

    ConvertedImport convert (ImportInput& input) override
    {
        // A failure returns before startSearch(), so the members keep their earlier values and the
        // error text is the sole outcome. The clip limit is tested before the document, which
        // gives an oversized project its own message instead of the general one.
        ConvertedImport converted;
        auto parsed = parseSonarProject (input.data, input.size);
        if (!parsed.project)
        {
            converted.error = "Sonar file not readable: " + parsed.error;
            return converted;
        }
        auto conversion = convertSonarProject (*parsed.project, ImportBudget{}.clips);
        if (conversion.tooManyClips)
        {
            converted.error = "Zu viele Clips: mehr als " + std::to_string (ImportBudget{}.clips);
            return converted;
        }
        if (!conversion.document)
        {
            converted.error = "Sonar cannot be converted: no project was built";
            return converted;
        }
        startSearch (input);
        projectRate = parsed.project->sampleRate;
        devices = std::move (parsed.project->devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        audioClips = std::move (conversion.audioClips);
        return converted;
    }

    // Needs the document that convert() stored, since it is dereferenced without a test. The
    // sources get one entry per clip in clip order, unresolved clips included, so that both lists
    // can be paired by position.
    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        std::vector<SonarResolvedAudio> sources;
        sources.reserve (audioClips.size());
        for (const auto& clip : audioClips)
            sources.push_back (locate (clip, *converted.document, input));
        if (auto error = convertSonarAudio (audioClips, sources, *converted.document, converted.findings);
            !error.empty())
            converted.error = "Sonar audio: " + error;
    }

private:
    std::vector<SonarAudioClip> audioClips;
    // Sample rate stated by the project; 0 means none, and the fit test then accepts any positive
    // rate.
    std::uint32_t projectRate = 0;

    /** The header of the file when it reads with a rate and a length. */
    std::optional<AudioHeader> headerOf (const juce::File& file)
    {
        if (!file.existsAsFile())
            return std::nullopt;
        const auto path = file.getFullPathName().toStdString();
        // Several clips may name the same file, so a header that was read is kept under its full
        // path. Failed reads are not kept and are tried again on the next request.
        if (auto kept = found.header (path))
            return kept;
        AudioHeader header;
        if (!readAudioHeaderFromFile (file, header).empty())
            return std::nullopt;
        found.keepHeader (path, header);
        return header;
    }

    /** The candidates that fit the clip, each file once. */
    std::vector<std::pair<juce::File, AudioHeader>> fitting (const std::vector<juce::File>& files,
                                                             const SonarAudioClip& clip)
    {
        std::vector<std::pair<juce::File, AudioHeader>> kept;
        std::set<juce::String> seen;
        for (const auto& file : files)
        {
            // A path listed twice must count once, or a single matching file would look like two
            // candidates and be rejected as ambiguous.
            if (!seen.insert (file.getFullPathName()).second)
                continue;
            if (const auto header = headerOf (file); header && sonarAudioFits (*header, clip, projectRate))
                kept.emplace_back (file, *header);
        }
        return kept;
    }

    // Records a clip without a file. An empty expected file means that no local path could be
    // formed; the original text is then kept if it is an absolute path of another platform.
    void addMissing (const SonarAudioClip& clip, const XmlNode& document, const juce::File& expected,
                     std::int32_t candidates, const std::string& reference)
    {
        ReferencedSampleFile missing;
        missing.clip = locationOf (clip, document);
        missing.file = expected;
        missing.folderMatches = candidates;
        // locate() derives its record from the path in the same way before it asks for a choice.
        // Keep the two alike, so that a choice made for this missing entry is looked up under the
        // same record.
        const auto record = fileUrlToPath (reference, {});
        auto label = choiceResolver.referenceLabel (record);
        missing.lookupPath = std::move (label.lookupPath);
        missing.lookupSize = std::move (label.lookupSize);
        missing.lookupScope = std::move (label.lookupScope);
        missing.choiceId = choiceResolver.missingChoiceId (record);
        if (expected == juce::File() &&
            platform::isForeignAbsolutePath (fromUtf8 (reference), platform::currentPathStyle()))
            missing.posixPath = reference;
        found.addMissing (std::move (missing));
    }

    // Searches from the last child backwards and lets the last Arrangement that has children
    // decide; earlier ones are not tried if the lane or clip index lies outside it. An absent
    // attribute becomes empty text, while an index out of range gives no location at all.
    static std::optional<ClipLocation> locationOf (const SonarAudioClip& clip, const XmlNode& document)
    {
        for (auto it = document.children.rbegin(); it != document.children.rend(); ++it)
        {
            if (it->name != "Arrangement" || it->children.empty())
                continue;
            const auto* lanes = findChild (*it, "Lanes");
            if (lanes == nullptr || clip.laneIndex >= lanes->children.size())
                return std::nullopt;
            const auto& clips = lanes->children[clip.laneIndex];
            if (clip.clipIndex >= clips.children.size())
                return std::nullopt;
            ClipLocation location;
            location.track = attributeText (clips, "track").value_or ("");
            location.time = attributeText (clips.children[clip.clipIndex], "time").value_or ("");
            return location;
        }
        return std::nullopt;
    }

    // An answer without a path means the clip was recorded as missing. It may still carry the
    // header of the first fitting candidate when several files fit.
    SonarResolvedAudio locate (const SonarAudioClip& clip, const XmlNode& document, ImportInput& input)
    {
        SonarResolvedAudio answer;
        const auto style = platform::currentPathStyle();
        const auto pathText = fromUtf8 (clip.path);
        const bool nativeAbsolute = platform::isAbsolutePath (pathText, style);
        const bool foreign = !nativeAbsolute && platform::isForeignAbsolutePath (pathText, style);
        // Backslashes are turned into slashes so that a Windows path yields its file name on other
        // platforms too: "D:\Takes\kick.wav" gives "kick.wav". A path without separators stays
        // whole, and one that ends in a separator gives an empty name.
        auto slashed = clip.path;
        for (auto& c : slashed)
            if (c == '\\')
                c = '/';
        const auto fileName = fromUtf8 (slashed).fromLastOccurrenceOf ("/", false, false);

        juce::File expected;
        if (nativeAbsolute)
            expected = juce::File (pathText);
        else if (!foreign && !slashed.empty())
        {
            // A relative path is taken to lie in the project's "Audio" folder. The lookup that
            // ignores case runs when the exact spelling does not exist, and a failed lookup leaves
            // the exact path in place for the missing entry.
            expected = projectFolder.getChildFile ("Audio").getChildFile (fromUtf8 (slashed));
            if (!expected.existsAsFile())
                if (const auto folded = findFileIgnoringCase (projectFolder, "Audio/" + slashed, input.context);
                    folded != juce::File())
                    expected = folded;
        }
        // The file the path itself leads to is taken as soon as its header reads. The comparison
        // with the clip's length and rate applies to the candidates found by other means below.
        if (expected != juce::File())
            if (const auto header = headerOf (expected))
            {
                answer.path = expected.getFullPathName().toStdString();
                answer.header = header;
                return answer;
            }
        if (fileName.isEmpty())
        {
            addMissing (clip, document, expected, 0, clip.path);
            return answer;
        }

        // An exact spelling wins over one that differs in case, so "Kick.wav" and "kick.wav" in
        // one folder do not compete when the project names one of them exactly.
        auto beside = folderNames().named (fileName);
        if (beside.empty())
            beside = folderNames().namedIgnoringCase (fileName);
        if (const auto kept = fitting (beside, clip); !kept.empty())
        {
            if (kept.size() == 1)
                return {kept.front().first.getFullPathName().toStdString(), kept.front().second};
            // Several files fit and nothing here can tell them apart, so no path is given; the
            // first header goes along with the missing entry.
            answer.header = kept.front().second;
            addMissing (clip, document, expected, (std::int32_t)std::min<std::size_t> (kept.size(), INT32_MAX),
                        clip.path);
            return answer;
        }

        const auto record = fileUrlToPath (clip.path, {});
        const auto chosen = choiceResolver.resolve (clip.path, std::nullopt, record);
        // A choice has to be an absolute path here and fit the clip like any other candidate;
        // otherwise the search goes on to the sample folders.
        if (!chosen.empty() && platform::isAbsolutePath (fromUtf8 (chosen), style))
            if (const auto kept = fitting ({juce::File (fromUtf8 (chosen))}, clip); kept.size() == 1)
                return {kept.front().first.getFullPathName().toStdString(), kept.front().second};

        std::int32_t candidates = 0;
        if (index != nullptr)
        {
            const auto listed = index->findByName (fileName, std::nullopt);
            std::vector<juce::File> files;
            for (const auto& candidate : listed.list)
                if (const auto text = fromUtf8 (candidate.path); platform::isAbsolutePath (text, style))
                    files.push_back (juce::File (text));
            const auto kept = fitting (files, clip);
            candidates = (std::int32_t)std::min<std::size_t> (kept.size(), INT32_MAX);
            // One fit proves nothing while the listing is incomplete, because a second could still
            // turn up. It is then counted in the missing entry but not used.
            if (listed.complete && kept.size() == 1)
            {
                folderResolver.resolve (fileName.toStdString(), std::nullopt, FileReference{});
                return {kept.front().first.getFullPathName().toStdString(), kept.front().second};
            }
            if (kept.size() >= 2)
                answer.header = kept.front().second;
        }
        addMissing (clip, document, expected, candidates, clip.path);
        return answer;
    }
};
} // namespace

// Compares in 64 bits, since the start and length of a piece are 32-bit values whose sum can
// exceed that range. A piece starting at frame 1000 with 500 frames needs a file of at least 1500.
bool sonarAudioFits (const AudioHeader& header, const SonarAudioClip& clip, std::uint32_t projectRate)
{
    if (header.sampleRate < 1 || header.frames < 1)
        return false;
    if (projectRate != 0 && header.sampleRate != (std::int64_t)projectRate)
        return false;
    if (clip.isPiece)
        return header.frames >= (std::int64_t)clip.piece.fileStart + (std::int64_t)clip.piece.length;
    // A stated project rate equals the header's by now, so the header's rate matters when the
    // project has none. A whole clip of 2 seconds at 44100 expects 88200 frames and accepts 88199
    // to 88201.
    const double rate = projectRate != 0 ? (double)projectRate : (double)header.sampleRate;
    return std::abs ((double)header.frames - rate * clip.lengthSeconds) <= 1.0;
}

void importSonarProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                         const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // The family has to be built first, because the label is moved away in the next statement.
    SonarFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

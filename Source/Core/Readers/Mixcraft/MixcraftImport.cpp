/*
 * Turns a Mixcraft project into an import result and ties its audio clips to files on disk. The
 * family's convert parses and converts the bytes and keeps the audio references; findSamples,
 * which depends on them, resolves each in turn and lets convertMixcraftAudio write the outcome
 * into the document. References and resolutions are matched by index, so both lists must keep the
 * same order. A reference is settled only by exactly one candidate; none or several make it a
 * missing file.
 */
#include "Core/Readers/Mixcraft/MixcraftImport.h"

#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Mixcraft/MixcraftFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// The rate must be at least 1, which callers check beforehand. 66150 frames at 44100 Hz give 1500
// ms.
double lengthMsOf (const AudioHeader& header)
{
    return (double) header.frames * 1000.0 / (double) header.sampleRate;
}

// A file that may be the clip's, with the header already read, so that the answer needs no second
// read. Its length fits the clip, except when the user chose it.
struct Candidate
{
    juce::File file;
    AudioHeader header;
};

// Serves a single import: the references, the count and the header cache below build up over it
// and are not reset.
class MixcraftFamily : public AudioFileFamily
{
public:
    MixcraftFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label)
        : AudioFileFamily (sampleIndex, choices, label, "kein gelesener Mixcraft-Audiokopf")
    {
        found.matchNativePaths();
    }

    std::string formatKey() const override { return "mixcraft"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseMixcraftProject (input.data, input.size);
        if (! parsed.ok)
        {
            converted.error = "Mixcraft-Datei nicht lesbar: " + parsed.error;
            return converted;
        }
        auto conversion = convertMixcraftProject (parsed);
        if (! conversion.document)
        {
            converted.error = "Mixcraft nicht umwandelbar: kein Projekt";
            return converted;
        }
        // Comes after both failure returns, so an unreadable project starts no search.
        startSearch (input);
        // The parsed record may be emptied only now, as the conversion above read from it.
        devices = std::move (parsed.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        refs = std::move (conversion.audioRefs);
        return converted;
    }

    // Needs a document in `converted` and the references left by convert.
    void findSamples (ConvertedImport& converted, ImportInput&) override
    {
        std::vector<MixcraftResolvedAudio> resolved;
        resolved.reserve (refs.size());
        for (const auto& ref : refs)
            resolved.push_back (resolve (ref, *converted.document));
        // Counts clips, not files: one chosen file of another length used by two clips gives 2.
        if (differingChoices > 0)
            converted.findings.push_back (
                { "mixcraft_audio_wahl_laenge_abweichend", std::to_string (differingChoices), differingChoices });
        // Findings added above stay in the result even when this fails.
        if (auto error = convertMixcraftAudio (refs, resolved, *converted.document, converted.findings); ! error.empty())
            converted.error = "Mixcraft nicht umwandelbar: " + error;
    }

private:
    // One per audio clip; the indices inside point into the converted document, whose lanes must
    // not be reordered before findSamples is done.
    std::vector<MixcraftAudioRef> refs;
    std::int64_t differingChoices = 0;
    /** Every header read in this import, by path; none for a file without a usable one. */
    std::map<juce::String, std::optional<AudioHeader>> headers;

    /** The header of an existing file with a rate and at least one frame. */
    std::optional<AudioHeader> usableHeader (const juce::File& file)
    {
        const auto key = file.getFullPathName();
        // A stored none is an answer too: a missing or unreadable file is tried once, however many
        // clips name it.
        if (const auto kept = headers.find (key); kept != headers.end())
            return kept->second;
        std::optional<AudioHeader> usable;
        if (file.existsAsFile())
        {
            AudioHeader header;
            if (readAudioHeaderFromFile (file, header).empty() && header.sampleRate >= 1 && header.frames >= 1)
                usable = header;
        }
        headers.emplace (key, usable);
        return usable;
    }

    // Appends the files with a usable header and a fitting length. Each list entry counts by
    // itself, and resolve takes more than one candidate for ambiguous.
    void addMatching (const std::vector<juce::File>& files, const MixcraftAudioRef& ref,
                      std::vector<Candidate>& candidates)
    {
        for (const auto& file : files)
            if (const auto header = usableHeader (file); header && mixcraftLengthMatches (*header, ref.lengthMs))
                candidates.push_back ({ file, *header });
    }

    // Records the clip as lacking its file, for no match and for several alike. `folderMatches` is
    // none when the sample folders were not searched.
    void addMissing (const MixcraftAudioRef& ref, const XmlNode& document, const FileReference& record,
                     std::optional<std::int32_t> folderMatches)
    {
        ReferencedSampleFile missing;
        missing.clip = clipLocation (document, arrangementLanesPath (document, ref.laneIndex, ref.clipIndex));
        missing.file = projectFolder.getChildFile (fromUtf8 (ref.fileName));
        // The child of an empty name would be the project folder itself, so an empty file stands
        // in.
        if (ref.fileName.empty())
            missing.file = juce::File();
        missing.folderMatches = folderMatches;
        auto label = choiceResolver.referenceLabel (record);
        missing.lookupPath = std::move (label.lookupPath);
        missing.lookupSize = std::move (label.lookupSize);
        missing.lookupScope = std::move (label.lookupScope);
        missing.choiceId = choiceResolver.missingChoiceId (record);
        // A file of that name beside the project that did not fit is still missing.
        missing.countMissing = true;
        found.addMissing (std::move (missing));
    }

    // Tries the places in turn and goes on only while there is no candidate: beside the project,
    // the user's choice, the stored path, the sample folders. Two fitting files in one place
    // therefore end the search as ambiguous, and later places are not asked.
    MixcraftResolvedAudio resolve (const MixcraftAudioRef& ref, const XmlNode& document)
    {
        const auto style = platform::currentPathStyle();
        std::vector<Candidate> candidates;
        juce::String chosenPath;

        // Beside the project: the scan's listing of its folder, by name in any case.
        const bool besideComplete = folderListingComplete();
        // An incomplete listing is not used, as a single match in it could hide a second one.
        if (besideComplete && ! ref.fileName.empty())
            addMatching (folderNames().namedIgnoringCase (fromUtf8 (ref.fileName)), ref, candidates);

        // The same record serves the choice lookup and, if the search fails, the label and id of
        // the missing entry.
        const auto record = fileUrlToPath (ref.path, {});
        if (candidates.empty())
        {
            // A choice is taken even when its length differs; that is only counted and logged. If
            // a choice is entered but its file is unusable, the stored path is skipped and the
            // sample folders come next.
            const auto chosen = choiceResolver.resolve (ref.fileName, std::nullopt, record);
            if (! chosen.empty() && platform::isAbsolutePath (fromUtf8 (chosen), style))
            {
                const juce::File file (fromUtf8 (chosen));
                if (const auto header = usableHeader (file))
                {
                    candidates.push_back ({ file, *header });
                    chosenPath = file.getFullPathName();
                    if (! mixcraftLengthMatches (*header, ref.lengthMs))
                    {
                        ++differingChoices;
                        juce::Logger::writeToLog ("Scan | Mixcraft choice length differs | " + chosenPath + " | file "
                                                  + juce::String (lengthMsOf (*header), 1) + " ms | project "
                                                  + juce::String (ref.lengthMs, 1) + " ms");
                    }
                }
            }
        }

        // A path written on another system is left to the sample folders.
        if (candidates.empty() && choiceResolver.choiceEntry (record) == nullptr
            && platform::isAbsolutePath (fromUtf8 (ref.path), style))
            addMatching ({ juce::File (fromUtf8 (ref.path)) }, ref, candidates);

        bool folderSearch = false;
        std::optional<std::int32_t> folderMatches;
        // Also waits for a complete listing of the project folder, so that a hit further away does
        // not win over an unseen file beside the project.
        if (candidates.empty() && besideComplete && index != nullptr && ! ref.fileName.empty())
        {
            folderSearch = true;
            const auto listed = index->findByName (fromUtf8 (ref.fileName), std::nullopt);
            // With a partial result nothing is added, and the count below becomes 0.
            if (listed.complete)
            {
                std::vector<juce::File> files;
                for (const auto& candidate : listed.list)
                    if (const auto text = fromUtf8 (candidate.path); platform::isAbsolutePath (text, style))
                        files.push_back (juce::File (text));
                addMatching (files, ref, candidates);
            }
            // The candidates were empty before this step, so their number is that of the folder
            // hits. The cap keeps the cast from turning negative.
            folderMatches = (std::int32_t) std::min<std::size_t> (candidates.size(), INT32_MAX);
        }

        MixcraftResolvedAudio answer;
        if (candidates.size() == 1)
        {
            // The file is already settled by its length; this call does not change the answer.
            if (folderSearch)
                folderResolver.resolve (ref.fileName, std::nullopt, FileReference {});
            const auto path = chosenPath.isNotEmpty() ? chosenPath : candidates.front().file.getFullPathName();
            answer.path = path.toStdString();
            answer.header = candidates.front().header;
            found.keepHeader (answer.path, *answer.header);
            return answer;
        }
        // Path and header stay empty in both cases, and only this flag tells several matches from
        // none.
        answer.ambiguous = candidates.size() > 1;
        addMissing (ref, document, record, folderMatches);
        return answer;
    }
};

// The last Lanes element of an Arrangement, or null. The pointer leads into the document and holds
// only while the lists above it are not changed.
XmlNode* lanesOf (XmlNode& document)
{
    XmlNode* lanes = nullptr;
    for (auto& child : document.children)
        if (child.name == "Arrangement")
            for (auto& inner : child.children)
                if (inner.name == "Lanes")
                    lanes = &inner;
    return lanes;
}
} // namespace

bool mixcraftLengthMatches (const AudioHeader& header, double lengthMs)
{
    // Guards the division, and makes an empty file match nothing, not even a clip of length 0.
    if (header.sampleRate < 1 || header.frames < 1)
        return false;
    // The limit itself still fits: one second of audio matches stored lengths from 998 to 1002 ms.
    // A NaN length matches nothing.
    return std::abs (lengthMsOf (header) - lengthMs) <= 2.0;
}

// Works on the document in place. A failure text can come after earlier clips were already
// completed, and the counts are then not reported.
std::string convertMixcraftAudio (const std::vector<MixcraftAudioRef>& refs,
                                  const std::vector<MixcraftResolvedAudio>& resolved, XmlNode& document,
                                  std::vector<ImportFinding>& findings)
{
    if (refs.size() != resolved.size())
        return "Mixcraft audio references and resolutions differ";
    auto* lanes = lanesOf (document);
    // A document without lanes is fine as long as no clip refers to them.
    if (lanes == nullptr)
        return refs.empty() ? std::string() : std::string ("Mixcraft audio lanes missing");

    std::int64_t withoutSource = 0;
    std::int64_t ambiguous = 0;
    for (std::size_t i = 0; i < refs.size(); ++i)
    {
        const auto& ref = refs[i];
        const auto& file = resolved[i];
        // Both indices are checked before use, the lane first, because the clip test reads that
        // lane's children.
        if (ref.laneIndex >= lanes->children.size()
            || ref.clipIndex >= lanes->children[(std::size_t) ref.laneIndex].children.size())
            return "Mixcraft audio clip missing";
        auto& clip = lanes->children[(std::size_t) ref.laneIndex].children[(std::size_t) ref.clipIndex];
        // Must come before the next test: an ambiguous answer has an empty path too and would be
        // counted as having no source.
        if (file.ambiguous)
        {
            ++ambiguous;
            continue;
        }
        // The channel count is tested only here; the search accepts a header without looking at
        // it.
        if (file.path.empty() || ! file.header || file.header->sampleRate <= 0 || file.header->frames <= 0
            || file.header->channels <= 0)
        {
            ++withoutSource;
            continue;
        }
        const auto& header = *file.header;
        auto audio = makeXmlNode (
            "Audio",
            { { "duration", formatAttributeNumber ((double) header.frames / (double) header.sampleRate) },
              { "sampleRate", std::to_string (header.sampleRate) },
              { "channels", std::to_string (header.channels) } },
            {});
        audio.children.push_back (makeXmlNode ("File", { { "path", file.path }, { "external", "true" } }, {}));
        // The clip's loop end in beats, reused as text for the second warp point. Without it there
        // is nothing to stretch the audio to.
        const auto* loopEnd = findAttribute (clip, "loopEnd");
        if (loopEnd == nullptr)
            return "Mixcraft audio clip has no loopEnd";
        std::vector<XmlNode> warps;
        // Two points make a straight line from beats to seconds. A loopEnd of 4 with a stored
        // length of 2000 ms puts beat 4 at second 2. The length is the project's, not the file's,
        // so a chosen file of another length keeps the clip's tempo.
        warps.push_back (makeXmlNode ("Warp", { { "time", "0" }, { "contentTime", "0" } }, {}));
        warps.push_back (makeXmlNode (
            "Warp", { { "time", *loopEnd }, { "contentTime", formatAttributeNumber (ref.lengthMs / 1000.0) } }, {}));
        // The audio follows the warp points as the last child.
        warps.push_back (std::move (audio));
        clip.children.push_back (makeXmlNode (
            "Warps", { { "timeUnit", "beats" }, { "contentTimeUnit", "seconds" } }, std::move (warps)));
    }
    // A finding is written only for a count above zero.
    if (withoutSource > 0)
        findings.push_back ({ "mixcraft_audio_ohne_tonquelle", std::to_string (withoutSource), withoutSource });
    if (ambiguous > 0)
        findings.push_back ({ "mixcraft_audio_mehrdeutig", std::to_string (ambiguous), ambiguous });
    return {};
}

void importMixcraftProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // Built before the next line, which moves the label away.
    MixcraftFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

/*
 * Imports an ACID project, either a plain file or one packed in an archive with its audio. convert
 * unpacks if needed, parses, builds the document and keeps the audio references; findSamples then
 * looks for each file and writes the results into that same document, so convert has to run first.
 * The search goes from the archive to the stored path and the project folder, and then to the
 * user's choices and sample folders. Headers read on the way are kept, and a reference that leads
 * nowhere is recorded as missing.
 */
#include "Core/Readers/Acid/AcidImport.h"

#include "Core/Formats/ZipArchive.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Readers/Acid/AcidAudio.h"
#include "Core/Readers/Acid/AcidConversion.h"
#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Common/AudioFileFamily.h"
#include "Core/Readers/Common/FoldedFileLookup.h"
#include "Core/Readers/Common/MissingSamples.h"

#include <algorithm>
#include <memory>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// The last four characters decide: "Song.ACD" passes, while "song.acd-zip" ends in "-zip" and
// fails.
bool endsWithAcd (const std::string& name)
{
    return name.size() >= 4 && juce::String (fromUtf8 (name.substr (name.size() - 4))).equalsIgnoreCase (".acd");
}

// Holds the state that passes from convert to findSamples. For a plain project file zip and
// headers stay null, and resolve skips the archive step.
class AcidFamily : public AudioFileFamily
{
public:
    AcidFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label)
        : AudioFileFamily (sampleIndex, choices, label, "no ACID audio header read")
    {
    }

    std::string formatKey() const override { return "acid"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        const void* data = input.data;
        auto size = input.size;
        std::vector<std::uint8_t> member;
        // The file extension decides about unpacking, not the content.
        if (input.file.getFileExtension().equalsIgnoreCase (".acd-zip"))
        {
            zip = std::make_unique<ZipReader> (input.data, input.size);
            const auto& listing = zip->listing();
            if (! listing.error.empty())
                return failed ("ACID file not readable: " + listing.error);
            // Points into the listing that zip owns. The loop runs through all entries, since a
            // second project file makes the choice unclear and ends the import.
            const ZipEntry* project = nullptr;
            for (const auto& entry : listing.entries)
                if (endsWithAcd (entry.name))
                {
                    if (project != nullptr)
                        return failed ("ACID file not readable: more than one .acd file in the .acd-zip");
                    project = &entry;
                }
            if (project == nullptr)
                return failed ("ACID file not readable: .acd-zip without an .acd file");
            // The same budget object goes to the header reader below, so unpacking the project and
            // reading its audio headers draw on one allowance.
            auto extracted = zip->extract (project->name, &budget);
            if (! extracted.bytes)
                return failed ("ACID file not readable: " + extracted.error);
            member = std::move (*extracted.bytes);
            // From here on data points into member, which must stay unchanged until the parser has
            // copied the bytes.
            data = member.data();
            size = member.size();
            headers = std::make_unique<ArchiveAudioHeaders> (*zip, budget);
        }

        auto parsed = parseAcidProject (data, size);
        // The parsed project has its own copy of the bytes, so data is not used after this line.
        member = {};
        if (! parsed.ok)
            return failed ("ACID file not readable: " + parsed.error);
        const ImportBudget limits;
        auto conversion = convertAcidProject (parsed, limits.notes, limits.clips);
        if (! conversion.failure.empty())
            return failed (conversion.failure);

        startSearch (input);
        devices = std::move (conversion.devices);
        // The lane and clip indices in these references belong to the document moved out below;
        // its lanes must not be reordered before findSamples.
        references = std::move (conversion.audioReferences);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        std::vector<AcidResolvedAudio> resolved;
        resolved.reserve (references.size());
        // Every reference gets an entry, even when nothing was found, because convertAcidAudio
        // pairs the two lists by position and refuses different lengths.
        for (const auto& reference : references)
            resolved.push_back (resolve (reference, *converted.document, input));
        if (auto error = convertAcidAudio (references, resolved, *converted.document, converted.findings);
            ! error.empty())
            converted.error = "ACID audio: " + error;
    }

private:
    // The header reader is built on zip and budget. Members are destroyed in reverse order, so it
    // must stay declared after both.
    UnpackBudget budget;
    std::unique_ptr<ZipReader> zip;
    std::unique_ptr<ArchiveAudioHeaders> headers;
    std::vector<AcidAudioReference> references;

    static ConvertedImport failed (std::string text)
    {
        ConvertedImport converted;
        converted.error = std::move (text);
        return converted;
    }

    /** The header of a file on disk, read once per import. */
    std::optional<AudioHeader> headerOf (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        // The full path is the key, so several clips that use one file share its header.
        if (auto kept = found.header (path))
            return kept;
        AudioHeader header;
        if (auto error = readAudioHeaderFromFile (file, header); ! error.empty())
        {
            found.keepHeaderError (path, error);
            return std::nullopt;
        }
        found.keepHeader (path, header);
        return header;
    }

    /** The files in the project folder itself whose name is the name ignoring case. */
    std::vector<juce::File> besideIgnoringCase (const juce::String& name)
    {
        std::vector<juce::File> beside;
        for (auto& file : folderNames().namedIgnoringCase (name))
            if (file.getParentDirectory() == projectFolder)
                beside.push_back (std::move (file));
        return beside;
    }

    // Finds the lane and clip the way convertAcidAudio does and gives the track id and start time
    // for a missing file. An index outside the document gives no location instead of an error.
    static std::optional<ClipLocation> locationOf (const AcidAudioReference& reference, const XmlNode& document)
    {
        const XmlNode* lanes = nullptr;
        for (const auto& child : document.children)
            if (child.name == "Arrangement")
                for (const auto& inner : child.children)
                    if (inner.name == "Lanes")
                        lanes = &inner;
        if (lanes == nullptr || reference.laneIndex >= lanes->children.size())
            return std::nullopt;
        const auto& clips = lanes->children[reference.laneIndex];
        if (reference.clipIndex >= clips.children.size())
            return std::nullopt;
        ClipLocation location;
        location.track = attributeText (clips, "track").value_or ("");
        location.time = attributeText (clips.children[reference.clipIndex], "time").value_or ("");
        return location;
    }

    // Tries the sources in a fixed order and returns at the first hit. An empty path in the answer
    // means no file was taken, and ambiguous then tells whether several fitted.
    AcidResolvedAudio resolve (const AcidAudioReference& reference, const XmlNode& document, ImportInput& input)
    {
        AcidResolvedAudio answer;
        const auto style = platform::currentPathStyle();
        const auto name = fileNameOfPath (reference.source);

        // The archive is asked by file name alone, without the stored folders, and wins over any
        // file on disk.
        if (zip != nullptr && ! name.empty() && zip->listing().findEntry (name) != nullptr)
        {
            answer.path = name;
            answer.inArchive = true;
            AudioHeader header;
            // If the header cannot be read, the entry still counts as found: the path is set and
            // convertAcidAudio reports an unreadable header, not a missing file.
            if (headers->read (name, header).empty())
            {
                answer.header = header;
                found.keepHeader (name, header);
            }
            return answer;
        }

        // Drive letters count as absolute only with Windows paths; elsewhere "C:/Loops/kick.wav"
        // leads just to the file name in the project folder.
        const auto folderText = platform::nativeSlashPath (projectFolder.getFullPathName(), style).toStdString();
        const auto candidates =
            acidAudioCandidates (reference.source, folderText, style == platform::PathStyle::windows);
        // An empty reference or one without an audio extension ends here; it counts as not found
        // but gets no entry among the missing files.
        if (candidates.empty())
            return answer;

        std::int32_t fitting = 0;
        for (const auto& candidate : candidates)
        {
            const auto text = fromUtf8 (candidate);
            // juce::File expects an absolute path, so a bare name is passed over.
            if (! platform::isAbsolutePath (text, style))
                continue;
            const juce::File file (text);
            if (file.existsAsFile())
                return located (file, answer);
            // Windows finds the name in any letter case.
            if (file.getParentDirectory() == projectFolder)
            {
                // A single match is taken even if its header is unreadable. Of several, the only
                // readable one is taken. With "Kick.wav" and "KICK.WAV" both readable for
                // "kick.wav", fitting becomes 2 and the search goes on.
                const auto beside = besideIgnoringCase (file.getFileName());
                std::vector<juce::File> readable;
                for (const auto& one : beside)
                    if (headerOf (one))
                        readable.push_back (one);
                if (beside.size() == 1)
                    return located (beside.front(), answer);
                if (readable.size() == 1)
                    return located (readable.front(), answer);
                if (readable.size() >= 2)
                    fitting = (std::int32_t) std::min<std::size_t> (readable.size(), INT32_MAX);
            }
            else if (const auto folded = findFileIgnoringCase (file.getParentDirectory(),
                                                                 file.getFileName().toStdString(), nullptr);
                     folded != juce::File())
                return located (folded, answer);
        }

        // The user's choices and the sample folders, also for a name beside the project that is not clear.
        auto slashed = reference.source;
        std::replace (slashed.begin(), slashed.end(), '\\', '/');
        // The resolver gets the reference with forward slashes and also as a path freed from a
        // file URL.
        const auto chosen = input.resolver.resolve (slashed, std::nullopt, fileUrlToPath (reference.source, {}));
        if (! chosen.empty() && platform::isAbsolutePath (fromUtf8 (chosen), style))
            return located (juce::File (fromUtf8 (chosen)), answer);

        // Set only after the user's choices had their turn, so a choice settles a name that fits
        // several files.
        answer.ambiguous = fitting >= 2;
        ReferencedSampleFile missing;
        missing.clip = locationOf (reference, document);
        // The list cannot be empty here because of the early return above. Its last entry, the one
        // in the project folder when that is known, stands for the missing file.
        const auto last = fromUtf8 (candidates.back());
        if (platform::isAbsolutePath (last, style))
            missing.file = juce::File (last);
        else if (platform::isForeignAbsolutePath (last, style))
            missing.posixPath = candidates.back();
        const auto record = fileUrlToPath (reference.source, {});
        auto label = input.resolver.referenceLabel (record);
        missing.lookupPath = std::move (label.lookupPath);
        missing.lookupSize = std::move (label.lookupSize);
        missing.lookupScope = std::move (label.lookupScope);
        missing.choiceId = input.resolver.missingChoiceId (record);
        // Matches beside the project take precedence in the count; otherwise the resolver tells
        // how many its folders hold.
        if (fitting >= 2)
            missing.folderMatches = fitting;
        else
            missing.folderMatches = input.resolver.folderMatches (slashed, std::nullopt);
        missing.countMissing = fitting >= 2;
        found.addMissing (std::move (missing));
        return answer;
    }

    // Fills the caller's answer and returns that same object. The path is set even if the header
    // cannot be read.
    AcidResolvedAudio& located (const juce::File& file, AcidResolvedAudio& answer)
    {
        answer.path = platform::nativeSlashPath (file.getFullPathName()).toStdString();
        answer.header = headerOf (file);
        // headerOf keeps the header under the native path, while the document gets the form with
        // "/". Where they differ, as "C:\a.wav" and "C:/a.wav" do, it is kept under both so that
        // the document's path finds it too.
        if (answer.header && answer.path != file.getFullPathName().toStdString())
            found.keepHeader (answer.path, *answer.header);
        return answer;
    }
};
} // namespace

void importAcidProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                        const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // The family takes the label before the next call moves it away.
    AcidFamily family (index, choices, label);
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

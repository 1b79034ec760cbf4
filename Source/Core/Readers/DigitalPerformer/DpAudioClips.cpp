/*
 * Finds an audio file on disk for each soundbite reference and writes the found files into the
 * clips of the converted document. The lookup yields a path with its header, or an empty result.
 * The conversion then takes references and results as parallel lists and reaches each clip by its
 * lane and clip index, so the lanes must not be reordered in between.
 */
#include "Core/Readers/DigitalPerformer/DpAudioClips.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/FoldedFileLookup.h"

namespace sarnik
{
namespace
{
XmlNode* findLanes (XmlNode& document)
{
    if (document.name == "Lanes")
        return &document;
    // The search returns a pointer to const, but the node belongs to the mutable document passed
    // in, so casting the const away to add children is valid.
    for (auto& child : document.children)
        if (const auto* found = findElement (child, "Lanes"))
            return const_cast<XmlNode*> (found);
    return nullptr;
}

bool tryIn (const juce::File& folder, const std::string& fileName, ScanContext* context, FoundSoundbite& result)
{
    const auto candidate = findFileIgnoringCase (folder, "Audio Files/" + fileName, context);
    // A default-constructed File stands for no match. The result is filled only if the candidate's
    // header also reads.
    return candidate != juce::File() && tryAudioFile (candidate, result);
}
} // namespace

bool tryAudioFile (const juce::File& candidate, FoundSoundbite& result)
{
    if (! isRegularFile (candidate))
        return false;
    AudioHeader header;
    // An empty error text means the header was read. The result is written only after that, so a
    // failed try leaves it untouched for the next folder.
    if (! readAudioHeaderFromFile (candidate, header).empty())
        return false;
    result.path = candidate.getFullPathName().toStdString();
    result.header = header;
    return true;
}

FoundSoundbite findSoundbiteFile (const DigitalPerformerAudioReference& reference, const juce::File& projectFile,
                                     ScanContext* context)
{
    FoundSoundbite result;
    // The name comes from the project file and is appended to a folder path, so one that is not a
    // plain file name is refused first.
    if (! isPlainFileName (reference.fileName))
        return result;
    const auto folder = projectFile.getParentDirectory();
    if (tryIn (folder, reference.fileName, context, result))
        return result;
    // For a project in Song/Autosaves this tries Song/Audio Files. The return value is not needed,
    // as a miss leaves the result empty.
    if (folder.getFileName().equalsIgnoreCase ("Autosaves"))
        tryIn (folder.getParentDirectory(), reference.fileName, context, result);
    return result;
}

std::string convertDigitalPerformerAudio (const std::vector<DigitalPerformerAudioReference>& references,
                                          const std::vector<FoundSoundbite>& resolved, XmlNode& document,
                                          std::vector<ImportFinding>& findings)
{
    if (references.size() != resolved.size())
        return "Digital Performer audio references and resolutions differ";

    auto* lanes = findLanes (document);
    std::int64_t missing = 0;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const auto& file = resolved[i];
        // One file may serve several clips. Each use is handled on its own, so a missing file used
        // by three clips counts three times.
        for (const auto& [lane, clip] : references[i].uses)
        {
            // The rate is the divisor of the duration below, so a header without rate, frames or
            // channels is treated like a missing file.
            if (file.path.empty() || ! file.header || file.header->sampleRate < 1 || file.header->frames < 1
                || file.header->channels < 1)
            {
                ++missing;
                continue;
            }
            // The indices are checked against the document; a use that points to no clip is passed
            // over and not counted as missing.
            if (lanes == nullptr || lane >= lanes->children.size() || clip >= lanes->children[lane].children.size())
                continue;
            const auto& header = *file.header;
            std::vector<XmlNode> fileElement;
            fileElement.push_back (makeXmlNode ("File", { { "path", file.path }, { "external", "true" } }, {}));
            lanes->children[lane].children[clip].children.push_back (makeXmlNode (
                "Audio",
                { { "duration", formatAttributeNumber ((double) header.frames / (double) header.sampleRate) },
                  { "sampleRate", std::to_string (header.sampleRate) },
                  { "channels", std::to_string (header.channels) } },
                std::move (fileElement)));
        }
    }
    if (missing > 0)
        findings.push_back ({ "md_audio_ohne_datei", std::to_string (missing), missing });
    // An empty text means success; missing files are reported as a finding and do not fail the
    // import.
    return {};
}

} // namespace sarnik

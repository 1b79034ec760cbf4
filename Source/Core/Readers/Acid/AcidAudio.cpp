/*
 * Works out where an audio file named in an ACID project may lie, and later writes the files that
 * were found into the document. The candidates are plain strings made without touching the disk;
 * the search over them happens between the two steps. convertAcidAudio then pairs references and
 * resolutions by position and reaches each clip through its lane and clip index, so the lanes must
 * keep their order until it has run. A clip without a usable file stays silent and is counted,
 * while an index that points nowhere ends the step with an error.
 */
#include "Core/Readers/Acid/AcidAudio.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Acid/AcidConversion.h"

#include <algorithm>
#include <cstdint>

namespace sarnik
{

// Only the text after the last dot counts: "Take 1.WAV" gives "wav" and passes, while "a.wav/b"
// gives "wav/b" and fails. Letters are lowered by ASCII arithmetic, so the result does not depend
// on the locale.
bool isAcidAudioExtension (const std::string& path)
{
    static const char* const accepted[] = { "wav", "wave", "aif", "aiff", "aifc", "flac", "ogg", "mp3" };
    const auto dot = path.rfind ('.');
    if (dot == std::string::npos)
        return false;
    auto extension = path.substr (dot + 1);
    std::transform (extension.begin(), extension.end(), extension.begin(),
                    [] (unsigned char c) { return (char) ((c >= 'A' && c <= 'Z') ? c + 32 : c); });
    for (const auto* name : accepted)
        if (extension == name)
            return true;
    return false;
}

std::vector<std::string> acidAudioCandidates (const std::string& reference, const std::string& projectFolder,
                                              bool allowDriveLetters)
{
    std::vector<std::string> candidates;
    auto path = reference;
    // Stored paths may use backslashes; the tests for a leading slash and the cut before the file
    // name below know only "/".
    std::replace (path.begin(), path.end(), '\\', '/');
    if (path.empty() || ! isAcidAudioExtension (path))
        return candidates;
    // With drive letters allowed and the folder "D:/Song", "C:\Loops\kick.wav" gives
    // "C:/Loops/kick.wav" and then "D:/Song/kick.wav". Without them it does not count as absolute
    // and only the second remains.
    const bool absolute = path.front() == '/' || (allowDriveLetters && path.size() >= 2 && path[1] == ':');
    if (absolute)
        candidates.push_back (path);
    const auto slash = path.rfind ('/');
    const auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    // Without a project folder a relative reference still yields its bare name, so the list is
    // never empty once the extension has passed.
    if (! projectFolder.empty())
        candidates.push_back (projectFolder + "/" + name);
    else if (! absolute)
        candidates.push_back (name);
    return candidates;
}

std::string convertAcidAudio (const std::vector<AcidAudioReference>& references,
                              const std::vector<AcidResolvedAudio>& resolved, XmlNode& document,
                              std::vector<ImportFinding>& findings)
{
    if (references.size() != resolved.size())
        return "ACID audio references and resolutions differ";
    XmlNode* lanes = nullptr;
    for (auto& child : document.children)
        if (child.name == "Arrangement")
            for (auto& inner : child.children)
                if (inner.name == "Lanes")
                    lanes = &inner;
    // Missing lanes are fine when there are no references, because the loop below then never uses
    // the pointer.
    if (lanes == nullptr && ! references.empty())
        return "ACID audio lanes are missing";

    std::uint64_t notFound = 0, notReadable = 0, ambiguous = 0;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const auto& reference = references[i];
        const auto& file = resolved[i];
        if (reference.laneIndex >= lanes->children.size()
            || reference.clipIndex >= lanes->children[reference.laneIndex].children.size())
            return "ACID audio clip is missing";
        auto& clip = lanes->children[reference.laneIndex].children[reference.clipIndex];
        if (file.path.empty())
        {
            // An ambiguous clip is counted apart, so it does not also appear as not found.
            ++(file.ambiguous ? ambiguous : notFound);
            continue;
        }
        const auto& header = file.header;
        // A rate the document cannot hold as an int would lose the whole clip; it goes without sound.
        const auto duration = header && header->sampleRate > 0 && header->sampleRate <= INT32_MAX
                                      && header->frames > 0 && header->channels > 0
                                  ? formatNumberText ((double) header->frames / (double) header->sampleRate, false)
                                  : std::nullopt;
        // The duration is in seconds: 88200 frames at 44100 Hz give 2. Without one the clip gets
        // no Audio element at all, not even the path of the file that was found.
        if (! duration)
        {
            ++notReadable;
            continue;
        }
        XmlAttributes fileAttributes { { "path", file.path } };
        if (! file.inArchive)
            fileAttributes.emplace_back ("external", "true");
        std::vector<XmlNode> children;
        children.push_back (makeXmlNode ("File", std::move (fileAttributes), {}));
        clip.children.push_back (makeXmlNode ("Audio",
                                              { { "duration", *duration },
                                                { "sampleRate", std::to_string (header->sampleRate) },
                                                { "channels", std::to_string (header->channels) } },
                                              std::move (children)));
    }
    // Both causes share one finding: 2 files not found and 1 unreadable header give the amount 3,
    // with the split in the text.
    if (notFound + notReadable > 0)
        findings.push_back ({ "acid_audio_ohne_tonquelle",
                              "Datei nicht gefunden: " + std::to_string (notFound) + "; Kopf nicht lesbar: "
                                  + std::to_string (notReadable),
                              (std::int64_t) (notFound + notReadable) });
    addAcidCountFinding (findings, "acid_audio_mehrdeutig", "Audioclips", ambiguous);
    return {};
}

} // namespace sarnik

// The audio clips of a converted Tracktion edit completed from the files the
// import found: every clip of a usable file gets its Audio element; sources
// without a file, or with several candidates, are counted.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Tracktion/TracktionConversion.h"

namespace sarnik
{
namespace
{
// Searches from the end, so the last of several equally named children wins. The pointer leads
// into node.children and goes stale once that vector grows.
XmlNode* lastChildNamed (XmlNode& node, const char* name)
{
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
        if (child->name == name)
            return &*child;
    return nullptr;
}

// A positive frame count and sample rate also give the duration worked out below a nonzero divisor
// and a result above 0.
bool isUsable (const TracktionResolvedAudio& resolved)
{
    return !resolved.path.empty() && resolved.header && resolved.header->frames > 0 &&
           resolved.header->sampleRate > 0 && resolved.header->channels > 0;
}

// Follows the indexes noted when the clip was converted, so children may not be reordered in
// between. Null means that the document has no clip at that place.
XmlNode* clipOf (XmlNode& root, const TracktionAudioSource& source)
{
    if (source.ownerIndex < 0 || source.clipIndex < 0)
        return nullptr;
    const auto owner = (std::size_t)source.ownerIndex;
    const auto index = (std::size_t)source.clipIndex;
    if (source.inScene)
    {
        // In a scene, ownerIndex picks the scene, and the clip is the first child of the first
        // slot in its lanes.
        auto* scenes = lastChildNamed (root, "Scenes");
        if (scenes == nullptr || scenes->children.size() <= owner)
            return nullptr;
        XmlNode* lanes = nullptr;
        for (auto& child : scenes->children[owner].children)
            if (child.name == "Lanes" && child.children.size() > index)
                lanes = &child;
        if (lanes == nullptr || lanes->children.front().children.empty())
            return nullptr;
        return &lanes->children.front().children.front();
    }
    auto* arrangement = lastChildNamed (root, "Arrangement");
    auto* lanes = arrangement == nullptr ? nullptr : lastChildNamed (*arrangement, "Lanes");
    if (lanes == nullptr || lanes->children.size() <= owner)
        return nullptr;
    // In the arrangement, ownerIndex is the lane of the track and clipIndex the clip's place in
    // it.
    auto& lane = lanes->children[owner];
    return lane.children.size() > index ? &lane.children[index] : nullptr;
}
} // namespace

std::string convertTracktionAudio (const std::vector<TracktionAudioSource>& sources,
                                   const std::vector<TracktionResolvedAudio>& resolved, TracktionConversion& conversion,
                                   std::vector<ImportFinding>& findings)
{
    // Answers belong to sources by index alone, so unequal lists are refused before the document
    // is touched.
    if (sources.size() != resolved.size())
        return "Tracktion audio references and resolutions differ";
    std::int64_t ambiguous = 0, withoutSource = 0;
    for (std::size_t k = 0; k < sources.size(); ++k)
    {
        const auto& answer = resolved[k];
        // Tested before usability, so an ambiguous answer is counted once and its path is never
        // used.
        if (answer.ambiguous)
        {
            ++ambiguous;
            continue;
        }
        if (!isUsable (answer))
        {
            // An unknown source was already counted by classifySource, and a missing project file
            // is left out of this count too.
            if (!answer.projectFileMissing && !sources[k].sourceUnknown)
                ++withoutSource;
            continue;
        }
        auto* clip = conversion.document ? clipOf (*conversion.document, sources[k]) : nullptr;
        if (clip == nullptr)
            continue;
        const auto& header = *answer.header;
        // Duration is in seconds; the casts keep the fraction, so 66150 frames at 44100 give 1.5.
        auto audio =
            makeXmlNode ("Audio",
                         {{"duration", formatAttributeNumber ((double)header.frames / (double)header.sampleRate)},
                          {"sampleRate", std::to_string (header.sampleRate)},
                          {"channels", std::to_string (header.channels)}},
                         {});
        audio.children.push_back (makeXmlNode ("File", {{"path", answer.path}, {"external", "true"}}, {}));
        clip->children.push_back (std::move (audio));
    }
    if (withoutSource > 0)
        findings.push_back ({"tracktion_audio_ohne_tonquelle", std::to_string (withoutSource), withoutSource});
    if (ambiguous > 0)
        findings.push_back ({"tracktion_audio_mehrdeutig", std::to_string (ambiguous), ambiguous});
    // An empty text means success, even when some sources got no Audio element.
    return {};
}

} // namespace sarnik

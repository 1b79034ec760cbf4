// The part of its sample that an audio clip plays, as start and end fractions
// of the sample's length, for clips whose part can be told exactly.

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Analysis/Music/AudioPlacement.h"
#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

std::optional<PlayRange> clipPlayRange (const Clip& clip, const ProjectDetailData& data)
{
    const auto placement = audioClipPlacement (clip, data.tempo, data.tempoAutomated);
    // A range is a single pair, so a clip that plays several sections, or one that is not exact,
    // gets none.
    if (! placement.known || placement.sections.size() != 1 || placement.sections[0].kind != AudioSection::exact)
        return std::nullopt;

    const auto& section = placement.sections[0];
    // One millionth of the clip length, but at least 0.000001; a length of 16 allows 0.000016. The
    // section must fill the whole clip and take as much of the file as of the clip.
    const double tolerance = std::max (placement.length, 1.0) * 1e-6;
    if (std::abs (section.clipStart) > tolerance || std::abs (section.clipEnd - placement.length) > tolerance
        || std::abs ((section.fileEnd - section.fileStart) - (section.clipEnd - section.clipStart)) > tolerance)
        return std::nullopt;

    if (clip.contents.size() != 1 || clip.contents[0].kind != ContentKind::audio || ! clip.contents[0].audioDuration.has_value())
        return std::nullopt;
    const auto fileLength = parseNumberText (*clip.contents[0].audioDuration);
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (! fileLength.has_value() || ! (*fileLength > 0))
        return std::nullopt;

    const double start = section.fileStart / *fileLength;
    const double end = section.fileEnd / *fileLength;
    // From 2 to 6 in a file of 8 gives 0.25 to 0.75. An end of 1.0000005 passes as rounding and is
    // cut to 1, while 1.01 gives no range.
    if (start >= 0 && end > start && end <= 1.000001)
        return PlayRange {start, std::min (end, 1.0)};
    return std::nullopt;
}

std::optional<PlayRange> readClipPlayRange (SarnikDatabase& db, std::int64_t clipId, const ProjectDetailData& data)
{
    Clip clip;
    // A clip that cannot be read only loses its range; the load goes on.
    if (readClipWithChildren (db, clipId, clip).isNotEmpty())
        return std::nullopt;
    return clipPlayRange (clip, data);
}

juce::String fillClipPlayRanges (SarnikDatabase& db, ProjectDetailData& data)
{
    for (auto& clip : data.arrangementClips)
        if (clip.sampleId != 0 && ! clip.usesMissingSample)
            clip.playRange = readClipPlayRange (db, clip.id, data);
    for (auto& clip : data.sceneClips)
        if (clip.sampleId != 0 && ! clip.usesMissingSample)
            clip.playRange = readClipPlayRange (db, clip.clipId, data);
    return {};
}

} // namespace sarnik

/*
 * Drives a REAPER project through the shared import pipeline and turns its tempo points into rows.
 * One family object carries the state from step to step: convert keeps the parsed project and its
 * conversion, findSamples answers each audio job with a file and moves the finished document out,
 * complete takes tempo, plugins and save time from the kept project, and addMissingSamples finally
 * gives the project away. The steps depend on that order, because the later ones use what convert
 * stored. A failure in the first two is reported as the error text of the ConvertedImport.
 */
#include "Core/Readers/Reaper/ReaperImport.h"

#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Reaper/ReaperConversion.h"
#include "Core/Readers/Reaper/ReaperTakes.h"

#include <algorithm>
#include <map>

namespace sarnik
{

namespace
{
/** Of two points at one time only the later one starts what follows. */
bool startsSegment (const std::vector<ReaperTempoPoint>& tempo, std::size_t i)
{
    // The list is sorted by time, so the next point is enough to decide: with points at 4 s, 4 s
    // and 8 s the first gives false, the other two true.
    return i + 1 == tempo.size() || tempo[i + 1].time != tempo[i].time;
}

/** A row of its own: a point that starts what follows, or the first of a step's points when
    a ramp leads into it (the ramp ends at its value, not at the step's). */
bool keepsRow (const std::vector<ReaperTempoPoint>& tempo, std::size_t i)
{
    // Points at 0 s (100, shape 0), 4 s (120) and 4 s (90) all keep a row, since the ramp must end
    // at 120 before the jump to 90. With shape 1 at 0 s the 120 would hold for no time and is left
    // out.
    return startsSegment (tempo, i) || (i > 0 && tempo[i - 1].time < tempo[i].time && tempo[i - 1].shape != 1);
}
} // namespace

std::vector<TempoChangeRow> reaperTempoRows (const std::vector<ReaperTempoPoint>& tempo)
{
    std::vector<TempoChangeRow> rows;
    for (std::size_t i = 0; i < tempo.size(); ++i)
    {
        if (!keepsRow (tempo, i))
            continue;
        const auto& point = tempo[i];
        // A point whose position or tempo gives no text is skipped whole, its signature included;
        // complete notices this by the number of rows.
        const auto beats = formatNumberText (reaperBeatsAt (tempo, point.time), false);
        const auto bpm = formatNumberText (point.bpm, false);
        if (!beats || !bpm)
            continue;
        TempoChangeRow row;
        row.time = *beats;
        row.kind = "tempo";
        row.tempo = *bpm;
        row.form = point.shape == 0 ? "ramp" : "jump";
        row.origin = "reaper";
        rows.push_back (row);
        // The first point of a step is there only as the end of a ramp, so it adds no signature
        // row.
        if (startsSegment (tempo, i) && point.numerator > 0 && point.denominator > 0)
        {
            TempoChangeRow signature;
            signature.time = *beats;
            signature.kind = "signature";
            signature.numerator = point.numerator;
            signature.denominator = point.denominator;
            signature.origin = "reaper";
            rows.push_back (std::move (signature));
        }
    }
    return rows;
}

namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

std::string slashPath (const juce::File& file)
{
    return toSlashPath (file);
}

bool isLocalAbsolute (const std::string& path)
{
    return platform::isAbsolutePath (fromUtf8 (path), platform::currentPathStyle());
}

// An empty folder is enough here, because only the extension test inside reaperAudioCandidates
// matters: an empty list means no audio extension, as audioClip reads it too.
bool hasAudioExtension (const std::string& path)
{
    return !reaperAudioCandidates (path, {}).empty();
}

class ReaperFamily : public ImportFamily
{
public:
    ReaperFamily() { found.answerUnreadWith ("kein gelesener REAPER-Audiokopf"); }

    std::string formatKey() const override { return "reaper"; }

    std::string sourcePath (const juce::File& file) const override { return slashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseReaperProject (input.data, input.size);
        if (!parsed.project.has_value())
        {
            converted.error = "REAPER-Datei nicht lesbar: " + parsed.error;
            return converted;
        }
        // Kept as a member because complete still needs the tempo points, the plugins and the
        // header. The input's bytes must stay alive as long as it does.
        project = std::move (parsed.project);

        folder = input.file.getParentDirectory();
        found.recordMissingBelow (folder);
        conversion = convertReaperProject (*project, slashPath (folder));
        if (!conversion.document.has_value())
        {
            converted.error = "REAPER nicht umwandelbar: " + conversion.error;
            return converted;
        }
        // Without a tempo map nothing of the tempo course is known.
        converted.tempoTrusted = !project->tempo.empty();
        return converted;
    }

    /** The candidate paths on this computer first, then the user's choices and the sample folders. */
    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        // Runs parallel to the audio jobs: entry i answers job i, and listMissing relies on that.
        std::vector<ResolvedAudioFile> files;
        files.reserve (conversion.audioJobs.size());
        for (const auto& job : conversion.audioJobs)
            files.push_back (resolve (job, input.resolver));
        // Must come before the document is moved out below, since it looks up the clips' locations
        // in it.
        listMissing (conversion, files, input.resolver);

        if (auto error = convertReaperAudio (conversion.audioJobs, files, conversion, conversion.findings);
            !error.empty())
        {
            converted.error = "REAPER-Audio: " + error;
            return;
        }
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
    }

    void complete (ScanResult& result, ImportInput& input) override
    {
        auto& model = result.project;
        // The document carries no tempo points: the rows are the reader's own,
        // and with them the tempo course is complete.
        auto rows = reaperTempoRows (project->tempo);
        // Repeats the row rules of reaperTempoRows to learn how many rows a full map has. A point
        // with 4/4 at 0 s and one without a signature at 8 s expect 2 + 1 = 3; if one text failed,
        // fewer rows arrive and the map is dropped rather than shown with a gap.
        std::size_t expected = 0;
        for (std::size_t i = 0; i < project->tempo.size(); ++i)
        {
            const auto& point = project->tempo[i];
            if (keepsRow (project->tempo, i))
                expected += startsSegment (project->tempo, i) && point.numerator > 0 && point.denominator > 0 ? 2 : 1;
        }
        if (!project->tempo.empty() && rows.size() == expected)
        {
            model.tempoChanges = std::move (rows);
            model.tempoMapComplete = true;
        }
        else
        {
            model.tempoChanges.clear();
            model.tempoMapComplete = false;
        }

        model.devices = project->devices;
        // File times come in milliseconds and the check wants seconds. A header time up to one day
        // past the file's modification time is still accepted.
        const auto modified = input.file.getLastModificationTime().toMilliseconds() / 1000;
        model.dateInFile = readReaperTimestamp (*project, modified + 86400);
    }

    void addMissingSamples (Project& model, ImportInput& input) override
    {
        // The project is given away last: complete dereferences it and has to be done by now.
        ImportFamily::addMissingSamples (model, input);
        WorkerPool::discard (std::move (project));
    }

private:
    // Answers one job with a path and, when it can be read, the audio header. A job that already
    // has a reason gets an empty answer without any search.
    ResolvedAudioFile resolve (const ReaperAudioJob& job, FileResolver& resolver)
    {
        ResolvedAudioFile answer;
        if (!job.reason.empty())
            return answer;
        // The order of the candidates decides: the first existing file with an audio extension and
        // an absolute path of this platform wins.
        for (const auto& candidate : job.candidates)
            if (hasAudioExtension (candidate) && isLocalAbsolute (candidate))
                if (const juce::File file (fromUtf8 (candidate)); file.existsAsFile())
                {
                    answer.path = slashPath (file);
                    break;
                }
        // Only when no candidate exists is the resolver asked, with the first candidate and the
        // path as the project wrote it.
        if (answer.path.empty() && !job.candidates.empty())
            answer.path = resolver.resolve (job.candidates.front(), std::nullopt, fileUrlToPath (job.fileText, {}));
        if (answer.path.empty())
            return answer;

        // Headers are kept by path, so several clips on one file need only one successful read.
        if (const auto known = found.header (answer.path))
        {
            answer.header = *known;
            answer.headerRead = true;
            return answer;
        }
        if (!isLocalAbsolute (answer.path))
            return answer;
        AudioHeader header;
        // An empty text means success. After a failed read the path stays in the answer, so the
        // file is not listed as missing, only its header is.
        if (readAudioHeaderFromFile (juce::File (fromUtf8 (answer.path)), header).empty())
        {
            found.keepHeader (answer.path, header);
            answer.header = header;
            answer.headerRead = true;
        }
        return answer;
    }

    void listMissing (const ReaperConversion& conversion, const std::vector<ResolvedAudioFile>& files,
                      const FileResolver& resolver)
    {
        const auto style = platform::currentPathStyle();
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            const auto& job = conversion.audioJobs[i];
            if (!job.reason.empty() || !files[i].path.empty())
                continue;
            ReferencedSampleFile record;
            // The lane and clip index were stored by audioClip and must still match the places in
            // the document.
            record.clip = clipLocation (*conversion.document,
                                        arrangementLanesPath (*conversion.document, (std::uint64_t)job.laneIndex,
                                                              (std::uint64_t)job.clipIndex));
            // Searched from the last candidate back; the first one with an audio extension ends
            // the search, even if its path is absolute in neither style and nothing is recorded.
            for (auto candidate = job.candidates.rbegin(); candidate != job.candidates.rend(); ++candidate)
            {
                if (!hasAudioExtension (*candidate))
                    continue;
                const auto text = fromUtf8 (*candidate);
                if (platform::isAbsolutePath (text, style))
                    record.file = juce::File (text);
                else if (platform::isForeignAbsolutePath (text, style))
                    record.posixPath = *candidate;
                break;
            }
            if (!job.candidates.empty())
                record.folderMatches = resolver.folderMatches (job.candidates.front(), std::nullopt);
            // The same text that resolve gave the resolver, so the label and the choice id belong
            // to the reference that was searched.
            const auto reference = fileUrlToPath (job.fileText, {});
            auto label = resolver.referenceLabel (reference);
            record.lookupPath = std::move (label.lookupPath);
            record.lookupSize = std::move (label.lookupSize);
            record.lookupScope = std::move (label.lookupScope);
            record.choiceId = resolver.missingChoiceId (reference);
            found.addMissing (std::move (record));
        }
    }

    std::optional<ReaperProject> project;
    ReaperConversion conversion;
    juce::File folder;
};
} // namespace

void importReaperProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new family for each import, because it holds the state of one project.
    ReaperFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

/*
 * Brings a tracker module into a scan result through the common import pipeline. One family object
 * serves one import: its convert step checks the module, budgets memory, converts it and keeps the
 * module and its instrument samples, and the later hooks answer from that kept state, so convert
 * has to succeed before they can say anything useful. Sample lengths, channels and rates come from
 * the loaded module's records, first as plain headers and at the end as facts with their origins.
 * Both go through one lookup, so a sample without a positive rate is unknown in both places.
 */
#include "Core/Readers/Tracker/TrackerImport.h"

#include "Core/Media/TrackerSamples.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Tracker/TrackerConversion.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>

namespace sarnik
{
namespace
{
const char* const unknownRate = "Tracker-Sample ohne bekannte Abtastrate";

// Gives null for a path that names no embedded sample, for a number the module does not list and
// for a rate of 0 or less, so callers may divide by the rate of whatever they get. The pointer
// leads into module.samples and holds only while that list stays unchanged.
const TrackerSample* sampleOfPath (const TrackerModule& module, const std::string& path)
{
    const auto number = parseEmbeddedSamplePath (path);
    if (! number)
        return nullptr;
    // The list leaves out samples without PCM, so a number is no index: sample 5 may well sit at
    // position 2.
    const auto found = std::find_if (module.samples.begin(), module.samples.end(),
                                     [&] (const TrackerSample& sample) { return sample.number == *number; });
    return found != module.samples.end() && found->sampleRate > 0 ? &*found : nullptr;
}

/** The notes the conversion builds at most: one per cell with a note, in the patterns
    (its scenes) and along the rows the order list plays (its arrangement). */
std::size_t notesAtMost (const TrackerModule& module)
{
    // Notes are counted per row once, so that a walk of up to 100,000 rows adds one number per
    // visit instead of scanning the cells again.
    std::vector<std::vector<std::uint32_t>> rowNotes (module.patterns.size());
    std::size_t notes = 0;
    for (std::size_t p = 0; p < module.patterns.size(); ++p)
    {
        const auto& pattern = module.patterns[p];
        // At least 1, since a module without channels would otherwise divide by zero below.
        const auto channels = (std::size_t) std::max (module.channelCount, 1);
        rowNotes[p].assign (pattern.cells.size() / channels, 0);
        // Cells lie row by row, so the quotient is the row: with 4 channels, cell 9 belongs to row
        // 2.
        for (std::size_t c = 0; c < pattern.cells.size(); ++c)
            if (pattern.cells[c].note != 0)
                ++rowNotes[p][c / channels];
        for (const auto count : rowNotes[p])
            notes += count;
    }
    // Rows played again count again: a pattern with 3 notes that is played twice gives 3 for
    // itself and 6 for the walk, 9 in all. A walk that hit its bound adds nothing, and visits
    // outside the known patterns or rows are passed over.
    if (! module.walkTooLong)
        for (const auto& visit : module.rowWalk)
            if (visit.pattern < rowNotes.size() && visit.row < rowNotes[visit.pattern].size())
                notes += rowNotes[visit.pattern][visit.row];
    return notes;
}

class TrackerFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "tracker"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto check = checkTrackerModule (input.data, input.size);
        if (! check.module)
        {
            converted.error = "Tracker-Datei nicht lesbar: " + check.message;
            return converted;
        }
        // Moved into the member because the header reader and the final fact filling look samples
        // up in it after this method has returned.
        module = std::move (*check.module);
        // A module of a few bytes may play a million notes: what they take is held before
        // they are built, beside a clip and its lists for each channel of each pattern.
        const auto notes = notesAtMost (module);
        // One clip per channel and pattern, and one more set of channels on top: 4 channels and 10
        // patterns make 44. Each clip weighs as four items in the request below, so 100 notes with
        // them ask for 276 items, 100 of them notes.
        const auto clips = (std::size_t) std::max (module.channelCount, 0) * (module.patterns.size() + 1);
        converted.memory = MemoryBudget::current().take (importBytesFor (notes + 4 * clips, notes));
        auto conversion = convertTrackerModule (module);
        if (! conversion.error.empty())
        {
            converted.error = std::move (conversion.error);
            return converted;
        }
        // Parked here until complete moves them into the scan result, which it can do only once
        // per conversion.
        samples = std::move (conversion.instrumentSamples);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        converted.metadata = std::move (conversion.metadata);
        return converted;
    }

    void complete (ScanResult& result, ImportInput&) override { result.addSampleFiles (std::move (samples)); }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // The reader captures this object, so it must not be called after the family is gone. An
        // empty string means the header was filled; any other text is the reason it was not, and
        // the header is then left untouched.
        return [this] (const std::string& path, AudioHeader& header)
        {
            const auto* sample = sampleOfPath (module, path);
            if (sample == nullptr)
                return std::string (unknownRate);
            header.container = "wav";
            header.coding = "pcm";
            header.frames = sample->frames;
            header.channels = sample->channels;
            header.sampleRate = sample->sampleRate;
            return std::string();
        };
    }

    // The last step: the facts get their origins, which tell a rate the file
    // stores from one the library derives.
    void addMissingSamples (Project& project, ImportInput&) override { fillTrackerSampleFacts (project, module); }

private:
    TrackerModule module;
    std::vector<InstrumentSample> samples;
};
} // namespace

void fillTrackerSampleFacts (Project& project, const TrackerModule& module)
{
    for (auto& analysis : project.sampleAnalyses)
    {
        const auto* sample = sampleOfPath (module, analysis.path);
        if (sample == nullptr)
        {
            analysis.headerDuration = KnownNumber::unknown (unknownRate);
            analysis.headerChannels = KnownInt32::unknown (unknownRate);
            analysis.headerSampleRate = KnownInt32::unknown (unknownRate);
            continue;
        }
        // The length is derived from the rate and so shares its origin, while the channel count is
        // the file's own in either case. 22050 frames at a stored rate of 44100 become 0.5 seconds
        // with the origin file.
        const auto rateOrigin = sample->rateIsStored ? ValueOrigin::file : ValueOrigin::computed;
        analysis.headerDuration = KnownNumber::of ((double) sample->frames / (double) sample->sampleRate, rateOrigin);
        analysis.headerChannels = KnownInt32::of (sample->channels, ValueOrigin::file);
        analysis.headerSampleRate = KnownInt32::of (sample->sampleRate, rateOrigin);
    }
    recordCurrentCalc (project.calcs, audioHeaderCalc);
}

void importTrackerModule (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    TrackerFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik

// The instruments tab: the sampler instruments of the project's tracks, each
// with the samples it plays, the files of one multisample merged.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// One use of a sample. The pointer reaches into sampleRecords, so it holds only while that vector
// stays unchanged; the index addresses sampleRecords and sampleRows alike.
struct Use
{
    const InstrumentSampleUse* use;
    std::size_t sample;
};

// A range with only one known end counts as unknown; callers dereference both ends only after this
// check.
bool rangeKnown (const InstrumentSampleUse& use)
{
    return use.keyLow.has_value() && use.keyHigh.has_value();
}

/** The file name without its extension. */
juce::String stemOf (const std::string& path)
{
    auto name = utf8 (path);
    // Either separator may occur. Without one the index is -1, and the substring from 0 keeps the
    // whole name.
    const auto separator = std::max (name.lastIndexOfChar ('/'), name.lastIndexOfChar ('\\'));
    name = name.substring (separator + 1);
    const auto dot = name.lastIndexOfChar ('.');
    // A dot in first place is no extension: ".multisample" stays whole, while
    // "Kits/Piano.multisample" gives "Piano".
    return dot > 0 ? name.substring (0, dot) : name;
}
} // namespace

namespace
{
/** The part of such a device's uses is the name of an instrument of its own. */
bool namesItsInstrument (const std::string& device)
{
    return device == "renoise_sampler";
}
} // namespace

juce::String samplerKindText (const std::string& device)
{
    struct Entry
    {
        const char* device;
        const char* text;
    };
    static const Entry entries[] = {
        {"ableton_drum_rack", "Drum Rack"},
        {"ableton_simpler", "Simpler"},
        {"ableton_sampler", "Sampler"},
        {"bitwig_drum_machine", "Drum Machine"},
        {"bitwig_sampler", "Sampler"},
        {"mpc_pad", "MPC drum program"},
        {"mpc_keygroup", "MPC keygroup program"},
        {"fl_sampler", "FL Studio sampler channel"},
        {"renoise_sampler", "Renoise instrument"},
        {"maschine_sampler", "Maschine sampler"},
        {"luna_sampler", "LUNA sampler"},
        {"tracker_sampler", "Tracker instrument"},
    };
    for (const auto& entry : entries)
        if (device == entry.device)
            return juce::translate (entry.text);
    // A device that the table does not list is shown under its raw identifier rather than left
    // blank.
    return utf8 (device);
}

// Empty when either end is unknown, a single name when both ends are the same key.
// buildInstruments also puts this text into the key by which it merges multisample files, so a
// change of wording here can change the rows.
juce::String keyRangeText (const InstrumentSampleUse& use)
{
    if (! rangeKnown (use))
        return {};
    auto text = pitchName (*use.keyLow);
    if (*use.keyHigh != *use.keyLow)
        text << "-" << pitchName (*use.keyHigh);
    return text;
}

// Returns the archive path as written when it ends in the extension, whatever its case, else an
// empty string that callers take as "not a multisample".
std::string multisampleArchiveOf (const DetailSample& sample)
{
    const auto& archive = sample.archive;
    constexpr std::string_view extension = ".multisample";
    // Must come before the subtraction below, which would wrap around for a shorter path and make
    // substr throw.
    if (archive.size() < extension.size())
        return {};
    const auto tail = utf8 (archive.substr (archive.size() - extension.size()));
    return tail.equalsIgnoreCase (utf8 (std::string (extension))) ? archive : std::string();
}

juce::String instrumentSampleTooltip (const std::vector<const InstrumentSampleUse*>& uses, const SampleRow& row,
                                      bool multisample)
{
    juce::StringArray lines;
    juce::StringArray parts;
    for (const auto* use : uses)
        parts.addIfNotAlreadyThere (samplerPartText (use->device, use->part));
    // At most eight distinct parts are listed; with 11 of them, eight lines are followed by one
    // that counts the other 3.
    for (int i = 0; i < parts.size() && i < 8; ++i)
        lines.add (parts[i]);
    if (parts.size() > 8)
        lines.add (translatedWith ("and COUNT more", "COUNT", juce::String (parts.size() - 8)));

    if (multisample)
        lines.add (juce::translate ("Plays and exports one file of this multisample:") + " " + row.name);
    if (row.waveColumns.empty())
        lines.add (row.waveFact.tooltip);
    // A missing file gets neither the play line nor the drag line.
    if (! row.missing)
    {
        lines.add (row.canPlay ? juce::translate ("Click to play") : row.playFact.tooltip);
        lines.add (row.dragFact.tooltip);
    }

    // Facts without a tooltip leave empty entries, which would show as blank lines.
    juce::StringArray kept;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            kept.add (line);
    return kept.joinIntoString ("\n");
}

// Counts the rows that buildInstruments made, so the title is right only after that has run.
DetailTab ProjectDetails::instrumentsTab() const
{
    return {translatedWith ("Instruments (COUNT)", "COUNT", juce::String ((juce::int64) instrumentRows.size())), 6};
}

// Rebuilds instrumentRows from sampleRecords and sampleRows, which must be filled first and match
// index by index. Uses are grouped into instruments, sorted within each, and then merged into
// sample rows.
void ProjectDetails::buildInstruments()
{
    instrumentRows.clear();

    // One instrument is one device kind on one track; a Renoise instrument is one of its own,
    // named by its part, however many of them one track plays.
    std::map<std::tuple<std::int64_t, std::string, std::string>, std::vector<Use>> groups;
    // The second bound leaves out a record that has no row yet, as both vectors are read with the
    // same index later.
    for (std::size_t i = 0; i < sampleRecords.size() && i < sampleRows.size(); ++i)
        for (const auto& use : sampleRecords[i].instrumentUses)
            groups[{use.trackId, use.device, namesItsInstrument (use.device) ? use.part : std::string()}].push_back (
                {&use, i});

    // Pointers to the map's values: they stay valid because the map gets no further changes, and
    // the instruments can be reordered without copying their uses.
    std::vector<std::vector<Use>*> ordered;
    for (auto& [key, uses] : groups)
    {
        // Known key ranges come first, by low key and then high key, so 36-40 stands before 36-48
        // and both before 60-60. Uses without a range, and those with equal ranges, follow their
        // position.
        std::stable_sort (uses.begin(), uses.end(), [] (const Use& a, const Use& b)
        {
            const bool aKnown = rangeKnown (*a.use), bKnown = rangeKnown (*b.use);
            if (aKnown != bKnown)
                return aKnown;
            if (aKnown)
            {
                const auto ak = std::tie (*a.use->keyLow, *a.use->keyHigh);
                const auto bk = std::tie (*b.use->keyLow, *b.use->keyHigh);
                if (ak != bk)
                    return ak < bk;
            }
            return a.use->position < b.use->position;
        });
        ordered.push_back (&uses);
    }
    // The earliest position has to be searched for, since the sort above may have put a later use
    // in front. No group is empty: each came into being with a push_back.
    const auto smallest = [] (const std::vector<Use>* uses)
    {
        auto position = uses->front().use->position;
        for (const auto& use : *uses)
            position = std::min (position, use.use->position);
        return position;
    };
    // Instruments follow their earliest use; those with equal positions keep the map's order of
    // track, device and part.
    std::stable_sort (ordered.begin(), ordered.end(),
                      [&] (const auto* a, const auto* b) { return smallest (a) < smallest (b); });

    for (const auto* uses : ordered)
    {
        // Track id and device are part of the group key, so the first use speaks for the whole
        // group.
        const auto& first = *uses->front().use;
        InstrumentRow instrument;
        if (first.trackId == 0)
            instrument.trackText = juce::translate ("on no imported track");
        else if (first.trackName.has_value() && ! first.trackName->empty())
            instrument.trackText = utf8 (*first.trackName);
        else
            instrument.trackText = juce::translate ("Unnamed track");
        instrument.kindText = samplerKindText (first.device);
        // NAME is filled in last, so a part whose own name contains "KIND" is not altered by the
        // other replacement.
        if (namesItsInstrument (first.device) && ! first.part.empty())
            instrument.kindText = juce::translate (juce::CharPointer_UTF8 ("KIND \xe2\x80\x9cNAME\xe2\x80\x9d"))
                                      .replace ("KIND", instrument.kindText)
                                      .replace ("NAME", utf8 (first.part));

        // A sample row while its uses are gathered; sample is the index of the first one met,
        // which later supplies the wave and the play and drag facts.
        struct Forming
        {
            std::string key;
            std::size_t sample;
            std::vector<const InstrumentSampleUse*> uses;
        };
        std::vector<Forming> rows;
        for (const auto& [use, sample] : *uses)
        {
            const auto archive = multisampleArchiveOf (sampleRecords[sample]);
            // Files of one multisample merge only when their key ranges read the same: two files
            // at 36-47 make one row, a third at 48-59 another. A sample outside a multisample gets
            // one row for all its uses, whatever their ranges.
            const auto key = archive.empty() ? "row:" + std::to_string (sample)
                                             : "ms:" + archive + "|" + keyRangeText (*use).toStdString();
            // The linear search keeps the rows in the order of the sorted uses, which a map keyed
            // by this text would lose.
            auto found = std::find_if (rows.begin(), rows.end(), [&] (const Forming& r) { return r.key == key; });
            if (found == rows.end())
            {
                rows.push_back ({key, sample, {}});
                found = rows.end() - 1;
            }
            found->uses.push_back (use);
        }

        for (const auto& forming : rows)
        {
            const auto& record = sampleRecords[forming.sample];
            const auto& sampleRow = sampleRows[forming.sample];
            const bool multisample = ! multisampleArchiveOf (record).empty();

            InstrumentSampleRow row;
            row.sampleId = record.id;
            row.keyRangeText = keyRangeText (*forming.uses.front());
            // A range is shown only if all uses of the row agree. This matters for a plain sample
            // used at several ranges; in a multisample row the merge key already ensures it.
            for (const auto* use : forming.uses)
                if (keyRangeText (*use) != row.keyRangeText)
                    row.keyRangeText.clear();
            // A merged row is named after the archive, since the file it stands for is just one of
            // several.
            row.nameText = multisample ? stemOf (record.archive) : sampleRow.name;
            row.tooltip = instrumentSampleTooltip (forming.uses, sampleRow, multisample);
            row.waveColumns = sampleRow.waveColumns;
            row.waveFact = sampleRow.waveFact;
            row.canPlay = sampleRow.canPlay;
            row.canDrag = sampleRow.canDrag;
            row.missing = sampleRow.missing;
            // Uses merged into this row, not files: a sample that the instrument uses three times
            // gives 3.
            row.useCount = (std::uint32_t) forming.uses.size();
            instrument.samples.push_back (std::move (row));
        }
        // Counts the merged rows, so a multisample with many files at one key range adds only one.
        instrument.sampleCountText =
            instrument.samples.size() == 1
                ? juce::translate ("1 sample")
                : interfaceCountedText (juce::translate ("COUNT samples"), instrument.samples.size());
        instrumentRows.push_back (std::move (instrument));
    }
}

} // namespace sarnik

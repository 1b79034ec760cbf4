/*
 * Pairs the samples of each instrument with the archive entries that hold their audio. The numbers
 * in an entry's name are matched against the positions of the instrument and the sample in the
 * song's lists. Each match becomes a record with the entry's path, the instrument's name and the
 * key range, repeated for each track that uses the instrument. Where samples and key ranges lie in
 * the tree depends on the document version.
 */
#include "Core/Readers/Renoise/RenoiseSamples.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Renoise/RenoiseElements.h"

#include <limits>
#include <map>

namespace sarnik
{
namespace
{
/** A key the library can store: 0 to 127. */
std::optional<std::int32_t> storableKey (std::int32_t key)
{
    return key >= 0 && key <= 127 ? std::optional<std::int32_t> (key) : std::nullopt;
}
} // namespace

std::optional<std::int32_t> numberAfterPrefix (const std::string& text, const std::string& prefix)
{
    if (text.compare (0, prefix.size(), prefix) != 0 || text.size() < prefix.size())
        return std::nullopt;
    auto digits = text.substr (prefix.size());
    // The number ends at the first space: "Instrument05 (Bass)" leaves "05" and gives 5. Without a
    // space the whole rest must be digits.
    digits = digits.substr (0, digits.find (' '));
    std::size_t i = 0;
    const bool negative = ! digits.empty() && digits[0] == '-';
    if (negative)
        i = 1;
    // Nothing after the prefix, or a lone minus sign, is no number.
    if (i == digits.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < digits.size(); ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
            return std::nullopt;
        value = value * 10 + (digits[i] - '0');
        // One more than the largest value is let through here, because -2147483648 needs it; the
        // range check after the sign is applied turns down the positive 2147483648. Testing after
        // each digit also keeps the 64-bit value from overflowing on long digit strings.
        if (value > (std::int64_t) std::numeric_limits<std::int32_t>::max() + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return (std::int32_t) value;
}

// The folder between the first two slashes gives the instrument, the part after the second slash
// the sample. Both numbers must be readable, else the entry belongs to no sample.
std::optional<std::pair<std::int32_t, std::int32_t>> sampleEntryNumbers (const std::string& entryName)
{
    const auto first = entryName.find ('/');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = entryName.find ('/', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const auto folder = entryName.substr (first + 1, second - first - 1);
    auto file = entryName.substr (second + 1);
    file = file.substr (0, file.find (' '));
    const auto instrument = numberAfterPrefix (folder, "Instrument");
    const auto sample = numberAfterPrefix (file, "Sample");
    if (! instrument || ! sample)
        return std::nullopt;
    return std::make_pair (*instrument, *sample);
}

// From version 53 on the list lies inside the sample generator; older songs, and newer ones
// without a generator, are searched directly below the instrument.
std::vector<const XmlNode*> sampleElements (const XmlNode& instrument, std::int32_t docVersion)
{
    const XmlNode* list = nullptr;
    if (const auto* generator = xmlFirstChild (&instrument, "SampleGenerator"); docVersion >= 53 && generator != nullptr)
        list = xmlFirstChild (generator, "Samples");
    else
        list = xmlFirstChild (&instrument, "Samples");
    return xmlChildrenNamed (list, "Sample");
}

std::optional<std::pair<std::int32_t, std::int32_t>> sampleKeyRange (const XmlNode& instrument, const XmlNode& sample,
                                                                    std::int32_t version, std::int32_t sampleNumber)
{
    // A sample's own mapping comes first from version 53 on; without one the search goes on to the
    // instrument's split map.
    if (version >= 53)
        if (const auto* mapping = xmlFirstChild (&sample, "Mapping"))
            return std::make_pair (childWholeNumber (mapping, "NoteStart", -1), childWholeNumber (mapping, "NoteEnd", -1));
    if (version < 29)
        return std::nullopt;
    const auto* mappings = xmlFirstChild (xmlFirstChild (&instrument, "SampleSplitMap"), "NoteOnMappings");
    // The first mapping that names the sample decides. A mapping without an index reads as -1 and
    // so matches no position counted from 0.
    for (const auto* mapping : xmlChildrenNamed (mappings, "NoteOnMapping"))
        if (childWholeNumber (mapping, "SampleIndex", -1) == sampleNumber)
            return std::make_pair (childWholeNumber (mapping, "NoteStart", -1), childWholeNumber (mapping, "NoteEnd", -1));
    return std::nullopt;
}

std::vector<InstrumentSample> renoiseSampleFiles (const RenoiseSong& song, const RenoiseInstrumentTracks& tracks,
                                                  RenoiseFindingCounts& findings)
{
    // The first entry in archive order for each pair of numbers.
    std::map<std::pair<std::int32_t, std::int32_t>, const std::string*> entries;
    for (const auto& entry : song.sampleEntries)
        if (const auto numbers = sampleEntryNumbers (entry))
            entries.emplace (*numbers, &entry);

    std::vector<InstrumentSample> records;
    const auto instruments = instrumentElements (song);
    for (std::size_t c = 0; c < instruments.size(); ++c)
    {
        const auto samples = sampleElements (*instruments[c], song.docVersion);
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto* sample = samples[i];
            const auto* name = childText (sample, "Name");
            // Aliases are skipped before the lookup, so they cause no finding, yet they still take
            // up a position: the sample after an alias at 1 is number 2.
            if (const auto* alias = childText (sample, "IsAlias"); alias != nullptr && *alias == "true")
                continue;
            const auto wanted = std::make_pair ((std::int32_t) c, (std::int32_t) i);
            const auto found = entries.find (wanted);
            const std::string* entry = found != entries.end() ? found->second : nullptr;
            if (entry == nullptr)
            {
                // Just a named sample without an entry is reported; an unnamed one is passed over
                // silently.
                if (name != nullptr && ! name->empty())
                    countRenoiseFinding (findings, "renoise_sample_ohne_daten");
                continue;
            }

            InstrumentSample record;
            record.path = *entry;
            record.external = std::string ("false");
            record.device = "renoise_sampler";
            if (const auto* part = childText (instruments[c], "Name"))
                record.part = *part;
            // The library keeps a key range only as two keys 0 to 127 in order.
            if (const auto range = sampleKeyRange (*instruments[c], *sample, song.docVersion, (std::int32_t) i))
            {
                // Each bound is tested by itself: a range of 60 to 200 keeps the low key and
                // leaves the high one empty. A missing bound, -1, becomes empty too.
                record.keyLow = storableKey (range->first);
                record.keyHigh = storableKey (range->second);
                if (record.keyLow && record.keyHigh && *record.keyLow > *record.keyHigh)
                    record.keyLow = record.keyHigh = std::nullopt;
            }
            // An instrument that no track names still yields one record, with no track set.
            if (c < tracks.size() && ! tracks[c].empty())
                for (const auto& track : tracks[c])
                {
                    auto copy = record;
                    copy.track = track;
                    records.push_back (std::move (copy));
                }
            else
                records.push_back (std::move (record));
        }
    }
    return records;
}

} // namespace sarnik

// The samples tab's rows: every sample file the project uses, each value with
// where it comes from or why it is missing.

#include "App/ProjectDetail/SampleTexts.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/NameKeyTempo.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace sarnik
{
namespace
{
// Turns the stored facts about a project's sample files into display rows. In most cells the shown
// text, a tooltip with its source and, where needed, a separate sort value travel together as one
// DetailFact. ProjectDetails::buildSamples drives the work: it asks one function per column for a
// fact, then lets sampleFolderNote and sampleChoiceNote amend the row, in that order. Functions
// that take optionals, such as sampleTempoFact, lead loose values into the same text functions.
// The rows and the copied records stay parallel by index, which sampleByKey depends on.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The first `count` key names joined, as shown or (not shown) as stored. */
juce::String joinedKeyNames (const std::vector<Key>& keys, std::size_t count, bool shown = true)
{
    juce::StringArray names;
    // Both bounds are checked, so a count beyond the end of the list is harmless: count 2 with a
    // single key gives just that key.
    for (std::size_t i = 0; i < keys.size() && i < count; ++i)
    {
        const auto name = utf8 (keyName (keys[i]));
        names.add (shown ? keyDisplayText (name) : name);
    }
    return names.joinIntoString (", ");
}

// A missing file with neither a clip nor an instrument using it. samplePlaceText and
// sampleUsesText test this first, so such a file shows as unknown instead of "0x". A file that is
// present but unused does not match and does show "0x".
bool usedNowhere (const DetailSample& sample)
{
    return sample.missing && sample.useCount == 0 && sample.instrumentUses.empty();
}
} // namespace

juce::String fixedNumberText (double value, int decimals)
{
    return interfaceFixedText (value, decimals);
}

// Only the codes that speak of the file name are worded here; everything else goes on to
// calcReasonText. That includes the English sentences samplePlaceText and sampleUsesText hand to
// unknownFact in place of a code.
juce::String fileNameReasonText (const std::string& code)
{
    if (code == notInNameReason)
        return juce::translate ("not in the file name");
    if (code == "mehrere_werte")
        return juce::translate ("multiple values in the file name");
    if (code == "fehler")
        return juce::translate ("error while reading the file name");
    if (code == "schlagzeug_oder_geraeusch")
        return juce::translate ("drum or noise in the file name");
    if (code == "drums")
        return juce::translate ("drums in the file name");
    return calcReasonText (code);
}

juce::String fileNameReasonTextOf (const juce::String& code)
{
    return fileNameReasonText (code.toStdString());
}

// Covers the origins whose wording is the same for each kind of value. Origin 1 means something
// different for a length than for a tempo, so lengthSourceText and tempoSourceText answer it
// themselves before they fall back to this function.
juce::String originSourceText (std::int32_t origin)
{
    if (origin == 0)
        return juce::translate ("from the project file");
    if (origin == 2)
        return juce::translate ("from the file name");
    return valueOriginName (origin);
}

juce::String lengthSourceText (std::int32_t origin)
{
    if (origin == 1)
        return juce::translate ("computed from the audio file");
    return originSourceText (origin);
}

namespace
{
juce::String tempoSourceText (std::int32_t origin)
{
    if (origin == 1)
        return juce::translate ("from the warp markers in the project");
    return originSourceText (origin);
}
} // namespace

// Sets neither sortValue nor sortText, so the fact sorts with its defaults. The tooltip repeats
// the value on its first line, as the facts with a known value do, and callers may append further
// lines.
DetailFact unknownFact (const std::string& code)
{
    DetailFact fact;
    fact.value = juce::translate ("unknown");
    fact.tooltip = fact.value + "\n" + fileNameReasonText (code);
    fact.known = false;
    return fact;
}

// Leaves the value blank and puts the reason in the tooltip only, which suits the play and drag
// facts. An empty code gives a completely blank fact.
DetailFact reasonFact (const std::string& code)
{
    DetailFact fact;
    if (! code.empty())
        fact.tooltip = fileNameReasonText (code);
    return fact;
}

DetailFact originFact (const juce::String& value, std::int32_t origin)
{
    DetailFact fact;
    fact.value = value;
    fact.tooltip = value + "\n" + originSourceText (origin);
    return fact;
}

DetailFact sampleLengthText (const KnownNumber& seconds)
{
    if (! seconds.known)
        return unknownFact (seconds.reason);
    DetailFact fact;
    const auto x = seconds.value;
    // A length above zero but below 0.01 would often round to "0.00 s" and look like an empty
    // file, so 0.004 shows as "<0.01 s". Exactly zero takes the other branch and shows "0.00 s".
    if (x > 0 && x < 0.01)
        fact.value = "<" + interfaceFixedText (0.01, 2) + " s";
    else
        fact.value = fixedNumberText (roundHalfAway (x * 100).value_or (0.0) / 100.0, 2) + " s";
    fact.tooltip = fact.value + "\n" + lengthSourceText (seconds.origin);
    // The unrounded seconds are kept for sorting, so two files that both show "1.24 s" still order
    // by their real length and the "<" sign never matters.
    fact.sortValue = x;
    return fact;
}

DetailFact sampleTempoText (const KnownNumber& bpm)
{
    if (! bpm.known)
        return unknownFact (bpm.reason);
    DetailFact fact;
    // The number of decimals is decided on the rounded tempo, not the raw one. 127.96 becomes
    // 1279.6, 1280 and then 128, which shows without decimals; 92.34 becomes 923.4, 923 and then
    // 92.3, which shows one.
    const auto rounded = roundHalfAway (bpm.value * 10).value_or (0.0) / 10.0;
    fact.value = fixedNumberText (rounded, rounded == std::floor (rounded) ? 0 : 1);
    fact.tooltip = fact.value + "\n" + tempoSourceText (bpm.origin);
    fact.sortValue = bpm.value;
    return fact;
}

// Picks the best available statement about the key. A known key is the value, and the sound
// analysis only adds tooltip lines to it. Without one, the keys that fit the sound are shown,
// marked as computed and not detected. If the analysis failed as well, the result is an unknown
// fact with the reasons of both.
DetailFact sampleKeyText (const KnownText& key, const ListOutcome<Key>& keyFits)
{
    // Stays empty when the analysis failed; the known-key branch relies on that to leave the line
    // out.
    juce::String soundLine;
    if (keyFits.ok)
        soundLine = keyFits.items.empty()
                        ? juce::translate ("The sound fits no major or minor scale.")
                        : translatedWith ("The sound is compatible with these keys (up to 15 % outside the scale): LIST",
                                          "LIST", joinedKeyNames (keyFits.items, keyFits.items.size()));

    DetailFact fact;
    if (key.known)
    {
        fact.value = keyDisplayText (utf8 (key.value));
        // Sorting uses the stored spelling, so the order does not depend on how keys are
        // displayed.
        fact.sortText = utf8 (key.value);
        fact.tooltip = fact.value + "\n" + originSourceText (key.origin);
        if (soundLine.isNotEmpty())
            fact.tooltip << "\n" << soundLine;
        if (keyFits.ok)
        {
            // Compares stored key names on both sides. The display text must not be used here,
            // because keyDisplayText may spell the same key differently.
            bool among = false;
            for (const auto& fit : keyFits.items)
                among = among || keyName (fit) == key.value;
            if (! among)
                fact.tooltip << "\n" << juce::translate ("The key in the file name is not among them.");
        }
        return fact;
    }

    // A successful analysis with an empty list is a finding of its own, so it does not go through
    // unknownFact and gives no reason for a missing value.
    if (keyFits.ok && keyFits.items.empty())
    {
        fact.value = juce::translate ("no scale");
        fact.tooltip = soundLine;
        return fact;
    }
    if (keyFits.ok)
    {
        // The cell names at most two keys and counts the rest: one fit shows one name, two fits
        // show both, and five fits show two names followed by " +3". The tooltip line built above
        // still lists all of them.
        const auto n = keyFits.items.size();
        fact.value = joinedKeyNames (keyFits.items, n == 1 ? 1 : 2);
        fact.sortText = joinedKeyNames (keyFits.items, n == 1 ? 1 : 2, false);
        if (n >= 3)
        {
            const auto more = " +" + juce::String ((juce::int64) (n - 2));
            fact.value << more;
            // The sort text gets the same suffix, so rows with the same first two keys are told
            // apart by how many more fit.
            fact.sortText << more;
        }
        fact.tooltip = soundLine + "\n" + juce::translate ("computed from the sound, not a detected key");
        return fact;
    }

    // The reason for the absent key comes first. The sound adds a line only if its own reason
    // differs from notComputedReason, which would tell the reader nothing about this file.
    fact = unknownFact (key.reason);
    if (keyFits.reason != notComputedReason)
        fact.tooltip << "\n" << translatedWith ("Sound: REASON", "REASON", fileNameReasonText (keyFits.reason));
    return fact;
}

DetailFact samplePlaceText (const DetailSample& sample)
{
    if (usedNowhere (sample))
        return unknownFact ("Sarnik cannot tell where this file is used");
    // Track names are used whenever a track plays the file directly. A file with neither track nor
    // instrument uses also enters here, finds no name and ends as unknown; only a file used by
    // instruments alone reaches the last return.
    if (! sample.trackUses.empty() || sample.instrumentUses.empty())
    {
        juce::StringArray names;
        bool anyNamed = false;
        for (const auto& use : sample.trackUses)
        {
            const bool named = use.trackName.has_value() && ! use.trackName->empty();
            anyNamed = anyNamed || named;
            names.add (named ? utf8 (*use.trackName) : juce::translate ("Unnamed track"));
        }
        // One named track is enough to show the list, with the others as "Unnamed track". If none
        // has a name, the list would say nothing, so the fact becomes unknown.
        if (! anyNamed)
            return unknownFact ("no track name in the project file");
        DetailFact fact;
        fact.value = names.joinIntoString (", ");
        fact.tooltip = fact.value + "\n" + juce::translate ("from the project file");
        return fact;
    }
    return unknownFact ("the instrument is on no imported track");
}

DetailFact sampleUsesText (const DetailSample& sample)
{
    if (usedNowhere (sample))
        return unknownFact ("Sarnik cannot tell where this file is used");

    // Clips and instrument uses are added up: 3 clips and 2 pads show as "5x". The tooltip then
    // splits the total, but only if instruments take part, since otherwise the total already is
    // the number of clips.
    const auto n = sample.useCount + (std::int64_t) sample.instrumentUses.size();
    DetailFact fact;
    fact.value = juce::String (n) + "x";
    fact.tooltip = fact.value + "\n" + juce::translate ("from the project file");
    if (! sample.instrumentUses.empty())
    {
        if (sample.useCount == 1)
            fact.tooltip << "\n" << juce::translate ("in 1 clip");
        else if (sample.useCount > 1)
            fact.tooltip << "\n" << translatedWith ("in COUNT clips", "COUNT", juce::String (sample.useCount));
        // At most eight instrument uses are spelled out to keep the tooltip short; with 11 uses,
        // eight lines are followed by "and 3 more".
        for (std::size_t i = 0; i < sample.instrumentUses.size() && i < 8; ++i)
            fact.tooltip << "\n" << instrumentUseText (sample.instrumentUses[i]);
        if (sample.instrumentUses.size() > 8)
            fact.tooltip << "\n"
                         << translatedWith ("and COUNT more", "COUNT",
                                            juce::String ((juce::int64) sample.instrumentUses.size() - 8));
    }
    fact.sortValue = (double) n;
    return fact;
}

// Names the place inside an instrument that holds the sample. Some devices have a wording without
// PART for an empty part, some never show the part, and a device not listed here is described as a
// pad.
juce::String samplerPartText (const std::string& device, const std::string& part)
{
    const auto partText = utf8 (part);
    const auto with = [&] (const char* text) { return translatedWith (text, "PART", partText); };
    if (device == "fl_sampler")
        return part.empty() ? juce::translate ("Sampler channel") : with ("Sampler channel PART");
    if (device == "ableton_drum_rack")
        return part.empty() ? juce::translate ("Drum Rack pad") : with ("Drum Rack pad PART");
    if (device == "ableton_simpler")
        return juce::translate ("Simpler");
    if (device == "ableton_sampler")
        return with ("Sampler zone PART");
    if (device == "bitwig_drum_machine")
        return juce::translate ("Drum Machine pad");
    if (device == "bitwig_sampler")
        return juce::translate ("Sampler");
    if (device == "renoise_sampler")
        return part.empty() ? juce::translate ("Instrument") : with ("Instrument PART");
    if (device == "mpc_keygroup")
        return with ("Zone PART");
    return with ("Pad PART");
}

juce::String instrumentUseText (const InstrumentSampleUse& use)
{
    auto text = samplerPartText (use.device, use.part) + ", ";
    // Track id 0 means that the instrument sits on no imported track. It is tested before the name
    // so that this case is not reported as an unnamed track.
    if (use.trackId == 0)
        text << juce::translate ("on no imported track");
    else if (use.trackName.has_value() && ! use.trackName->empty())
        text << utf8 (*use.trackName);
    else
        text << juce::translate ("Unnamed track");
    // The key range needs both ends. Low 36 and high 40 give two pitch names joined by a hyphen,
    // while 36 and 36 give one name.
    if (use.keyLow.has_value() && use.keyHigh.has_value())
    {
        text << ", " << pitchName (*use.keyLow);
        if (*use.keyHigh != *use.keyLow)
            text << "-" << pitchName (*use.keyHigh);
    }
    return text;
}

juce::String matchMethodText (const std::string& code)
{
    if (code == "name_groesse")
        return juce::translate ("Matched by name and size.");
    if (code == "pfadende")
        return juce::translate ("Matched by folder and name.");
    return juce::translate ("Matched by name.");
}

// Appends to the file tooltip, so the path must already be in it. The two blocks are independent,
// and the second replaces the status text of the first if both apply.
void sampleFolderNote (SampleRow& row, const DetailSample& sample)
{
    if (! sample.folderMatch.empty())
    {
        row.statusText = juce::translate ("sample folder");
        row.fileFact.tooltip << "\n"
                             << juce::translate ("Found in a sample folder.") << "\n"
                             << matchMethodText (sample.folderMatch) << "\n"
                             << translatedWith ("Folder NAME", "NAME", utf8 (sample.sampleFolder));
    }
    // Only a missing file with at least two candidates is ambiguous; a single candidate or an
    // unknown count leaves the row as it is.
    if (sample.missing && sample.folderMatches.has_value() && *sample.folderMatches > 1)
    {
        row.statusText = juce::translate ("ambiguous");
        row.ambiguous = true;
        row.fileFact.tooltip << "\n"
                             << interfaceCountedText (
                                    juce::translate (
                                        "COUNT files with this name in your sample folders, none could be chosen"),
                                    *sample.folderMatches);
    }
}

// Has to run after sampleFolderNote, because a choice made by the user overrides the status text
// and the ambiguous flag set there. A file flagged missingOnDisk leaves the row untouched, a
// missing one gets the lookup fields, and a present one gets the choice fields.
void sampleChoiceNote (SampleRow& row, const DetailSample& sample)
{
    if (sample.missingOnDisk)
        return;
    if (sample.missing)
    {
        // Without a lookup path no choice can be offered, so the row carries a text that says why.
        // noLookupScope decides between the two explanations.
        row.lookupKnown = ! sample.lookupPath.empty();
        if (! row.lookupKnown)
            row.noLookupText = juce::translate (sample.noLookupScope ? "Read this project again first"
                                                                     : "Several samples in this project have this name");
        // The count is reported only when there is something to choose between: 3 stays 3, while 1
        // or an unknown count becomes 0.
        row.matchCount = sample.folderMatches.has_value() && *sample.folderMatches >= 2 ? *sample.folderMatches : 0;
        row.hasChoice = sample.hasChoice;
        return;
    }
    // A choice counts only with both an id and a rule; if either is absent, the row is marked as
    // not chosen.
    if (sample.choiceId != 0 && ! sample.choiceRule.empty())
    {
        row.chosen = true;
        row.ambiguous = false;
        // This code stands for a file picked directly. Any other non-empty rule is described as
        // found through the folder of a picked sample.
        if (sample.choiceRule == "von_hand")
        {
            row.statusText = juce::translate ("chosen by you");
            row.fileFact.tooltip << "\n" << juce::translate ("You chose this file in Sarnik.");
        }
        else
        {
            row.statusText = juce::translate ("same folder");
            row.fileFact.tooltip << "\n" << juce::translate ("Found in the folder of a sample you chose.");
        }
        return;
    }
    row.chosen = false;
}

// A value without an origin is treated as unknown. The origin serves only as this test: a known
// length is passed on as ValueOrigin::computed, unlike tempo and key, which keep their stored
// origin.
DetailFact sampleLengthFact (std::optional<double> value, std::optional<std::int32_t> origin, const std::string& reason)
{
    if (value.has_value() && origin.has_value())
        return sampleLengthText (KnownNumber::of (*value, ValueOrigin::computed));
    return sampleLengthText (KnownNumber::unknown (reason));
}

DetailFact sampleTempoFact (std::optional<double> value, std::optional<std::int32_t> origin, const std::string& reason)
{
    if (value.has_value() && origin.has_value())
    {
        // KnownNumber::of takes an enumerator, so the stored number is written over it afterwards.
        // An origin of 2 thereby reaches the tooltip as "from the file name".
        auto known = KnownNumber::of (*value, ValueOrigin::file);
        known.origin = *origin;
        return sampleTempoText (known);
    }
    return sampleTempoText (KnownNumber::unknown (reason));
}

DetailFact sampleKeyFact (const std::optional<std::string>& key, std::optional<std::int32_t> origin,
                          const std::string& reason, const ListOutcome<Key>& keyFits)
{
    // Same two-step origin as in sampleTempoFact. keyFits is passed on in either case, since it
    // can supply a value even when the key is unknown.
    if (key.has_value() && origin.has_value())
    {
        auto known = KnownText::of (*key, ValueOrigin::file);
        known.origin = *origin;
        return sampleKeyText (known, keyFits);
    }
    return sampleKeyText (KnownText::unknown (reason), keyFits);
}

// Rebuilds the list from scratch, so waves and the play and drag states that fillSampleDetail
// stored in earlier rows are gone afterwards.
void ProjectDetails::buildSamples (const std::vector<DetailSample>& samples)
{
    sampleRows.clear();
    sampleRows.reserve (samples.size());
    for (const auto& sample : samples)
    {
        SampleRow row;
        row.name = utf8 (sample.fileName);
        row.fileFact.value = row.name;
        row.fileFact.tooltip = utf8 (sample.path);
        row.lengthFact = sampleLengthText (sample.length);
        row.tempoFact = sampleTempoText (sample.tempo);
        row.keyFact = sampleKeyText (sample.key, sample.keyFits);
        row.placeFact = samplePlaceText (sample);
        row.usesFact = sampleUsesText (sample);
        // A present file is keyed by its id as decimal text, which fillSampleDetail later reads
        // back as a number. A missing file gets "missing:" and its path instead, so the two kinds
        // of key cannot collide.
        row.key = juce::String (sample.id);
        if (sample.missing)
        {
            row.missing = true;
            row.waveFact.value = juce::translate ("missing");
            row.waveFact.tooltip = juce::translate ("The file is not where the project says:") + "\n" + utf8 (sample.path);
            row.key = "missing:" + utf8 (sample.path);
        }
        // Both notes extend the tooltip set above, and the second overrides parts of the first, so
        // neither the place nor the order of these calls may change.
        sampleFolderNote (row, sample);
        sampleChoiceNote (row, sample);
        sampleRows.push_back (std::move (row));
    }
    // Copied whole and in the same order, so index i means the same sample in both lists.
    sampleRecords = samples;
}

// The pointer leads into sampleRecords and must not be kept across the next buildSamples. If two
// missing samples share a path, and so a key, the first one is returned.
const DetailSample* ProjectDetails::sampleByKey (const juce::String& key) const
{
    for (std::size_t i = 0; i < sampleRows.size() && i < sampleRecords.size(); ++i)
        if (sampleRows[i].key == key)
            return &sampleRecords[i];
    return nullptr;
}

// Replaces the drag fact of each row with this key but leaves canDrag as it was. The instruments
// are rebuilt in any case, even if no row matched.
void ProjectDetails::markSampleDragFailed (const juce::String& key, const std::string& reasonCode)
{
    for (auto& row : sampleRows)
        if (row.key == key)
            row.dragFact = reasonFact (reasonCode);
    buildInstruments();
}

} // namespace sarnik

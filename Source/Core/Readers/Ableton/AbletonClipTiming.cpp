/*
 * Builds the "Clip" element from the child elements of a Live clip, and counts in a tally handed
 * in by the caller what could not be taken over. Times or a Disabled flag that cannot be read
 * refuse the clip with an error text, whereas an unreadable loop or a negative length costs only
 * the attributes concerned. A refusal leaves excludedClips alone, so that count is up to whoever
 * receives the error. Tallies of separate passes can be added together before the two writers of
 * clip findings turn their counters into ImportFinding entries.
 */
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonMixer.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// The search is linear, so its cost grows with the number of distinct texts. Texts are compared by
// spelling alone: "4/4" and "04/4" become two entries.
void countName (std::vector<NameCount>& names, const std::string& text)
{
    for (auto& entry : names)
    {
        if (entry.text == text)
        {
            ++entry.count;
            return;
        }
    }
    names.push_back ({text, 1});
}

namespace
{
// Joins two counted lists: {4/4: 2} joined with {3/4: 1, 4/4: 3} becomes {4/4: 5, 3/4: 1}.
void addNameCounts (std::vector<NameCount>& into, const std::vector<NameCount>& from)
{
    for (const auto& entry : from)
    {
        auto found =
            std::find_if (into.begin(), into.end(), [&entry] (const NameCount& e) { return e.text == entry.text; });
        // A known name gains the whole count of the other entry, which is why countName, adding
        // just one, does not serve here.
        if (found != into.end())
            found->count += entry.count;
        else
            into.push_back (entry);
    }
}
} // namespace

// The count goes into the text and into the number field. No separator is put between them, so
// `text` has to end with its own, such as ": ".
void addCountFinding (std::vector<ImportFinding>& findings, const char* code, const std::string& text,
                      std::int64_t count)
{
    findings.push_back ({code, text + std::to_string (count), count});
}

// Each kind of loss gets its own finding code, and a counter at zero adds nothing, so a set
// without such envelopes gets no entry from here.
void addClipEnvelopeFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings)
{
    if (tally.unsupportedEnvelopes > 0)
        addCountFinding (findings, "ableton_kanalkurven_nicht_uebernommen",
                         "Clip-Huellkurven mit nicht unterstuetztem Ziel: ", tally.unsupportedEnvelopes);
    if (tally.invalidEnvelopePoints > 0)
        addCountFinding (findings, "ableton_kanalkurven_ungueltige_punkte",
                         "Clip-Huellkurvenpunkte ausserhalb des belegten Wertebereichs oder unlesbar: ",
                         tally.invalidEnvelopePoints);
    if (tally.curvedEnvelopes > 0)
        addCountFinding (findings, "ableton_kanalkurven_gebogen", "Clip-Huellkurven mit gebogenen Abschnitten: ",
                         tally.curvedEnvelopes);
}

// A counter added to AbletonClipTally needs its line here as well; without it, its counts would
// vanish without an error whenever tallies are joined.
void addAbletonClipTally (AbletonClipTally& into, const AbletonClipTally& from)
{
    into.takeClips += from.takeClips;
    into.groovePoolClips += from.groovePoolClips;
    into.freezeClips += from.freezeClips;
    into.disabledNotes += from.disabledNotes;
    into.excludedNotes += from.excludedNotes;
    into.excludedClips += from.excludedClips;
    addNameCounts (into.missingNoteAttributes, from.missingNoteAttributes);
    addNameCounts (into.clipTimeSignatures, from.clipTimeSignatures);
    into.slotsWithoutId += from.slotsWithoutId;
    addNameCounts (into.grooveAssignments, from.grooveAssignments);
    addNameCounts (into.noteExpressions, from.noteExpressions);
    into.unsupportedEnvelopes += from.unsupportedEnvelopes;
    into.invalidEnvelopePoints += from.invalidEnvelopePoints;
    into.curvedEnvelopes += from.curvedEnvelopes;
    into.negativeLengthClips += from.negativeLengthClips;
    into.unreadableLoopClips += from.unreadableLoopClips;
}

bool isBooleanText (std::string_view text)
{
    return text == "true" || text == "false" || text == "1" || text == "0";
}

// Unreadable text gives false too, so a caller that must tell "false" from garbage asks
// isBooleanText first, as both callers in the clip reader do.
bool isTrueText (std::string_view text)
{
    return text == "true" || text == "1";
}

// Hands back the spelling found in the set, not a reformatted number, so "4.50" stays "4.50" in
// the attribute it ends up in.
std::optional<std::string> numberTextIfValid (const std::string* text)
{
    if (text == nullptr || !parseNumberText (*text).has_value())
        return std::nullopt;
    return *text;
}

std::string questionIfAbsent (const std::string* text)
{
    return text != nullptr ? *text : std::string ("?");
}

std::string abletonClipLabel (std::uint64_t trackNumber, std::uint64_t clipNumber)
{
    return std::to_string (trackNumber) + "/" + std::to_string (clipNumber);
}

namespace
{
std::optional<std::string> optionalText (const std::string* text)
{
    return text != nullptr ? std::optional<std::string> (*text) : std::nullopt;
}

// A missing or invalid LoopOn adds no loop attributes and is not counted. Once LoopOn is readable,
// any bound that is not counts as one unreadable loop.
void appendLoop (const XmlNode& clip, XmlAttributes& attributes, AbletonClipTally& tally)
{
    const auto* loop = xmlFirstChild (&clip, "Loop");
    const auto* loopOn = findValueAttribute (xmlFirstChild (loop, "LoopOn"));
    if (loopOn == nullptr || !isBooleanText (*loopOn))
        return;

    // Both bounds are checked whether or not the loop runs, because either case writes them out.
    const auto loopStart = numberTextIfValid (findValueAttribute (xmlFirstChild (loop, "LoopStart")));
    const auto loopEnd = numberTextIfValid (findValueAttribute (xmlFirstChild (loop, "LoopEnd")));
    const bool on = isTrueText (*loopOn);
    // A running loop plays from its start shifted by StartRelative.
    const auto start = on ? addNumberTexts (optionalText (findValueAttribute (xmlFirstChild (loop, "LoopStart"))),
                                            optionalText (findValueAttribute (xmlFirstChild (loop, "StartRelative"))))
                          : loopStart;
    // Nothing has been appended yet, so one bad bound drops the loop attributes as a group and
    // never leaves half a loop on the clip.
    if (!loopStart || !loopEnd || !start)
    {
        ++tally.unreadableLoopClips;
        return;
    }
    // With LoopStart 4, LoopEnd 8 and StartRelative 1, the loop spans 4 to 8 and playback starts
    // at 5.
    if (on)
    {
        attributes.emplace_back ("loopStart", *loopStart);
        attributes.emplace_back ("loopEnd", *loopEnd);
        attributes.emplace_back ("playStart", *start);
    }
    else
    {
        // Without a running loop the same two fields bound the part that plays: LoopStart 2 and
        // LoopEnd 6 give playStart 2 and playStop 6, and StartRelative is not used.
        attributes.emplace_back ("playStart", *loopStart);
        attributes.emplace_back ("playStop", *loopEnd);
    }
}
} // namespace

ClipConversion readAbletonClipTiming (const XmlNode& clip, std::uint64_t trackNumber, std::uint64_t clipNumber,
                                      AbletonClipTally& tally)
{
    const auto label = "Ableton clip " + abletonClipLabel (trackNumber, clipNumber);
    const auto* time = findAttribute (clip, "Time");
    const auto* currentStart = findValueAttribute (xmlFirstChild (&clip, "CurrentStart"));
    const auto* currentEnd = findValueAttribute (xmlFirstChild (&clip, "CurrentEnd"));
    // The three pointers are dereferenced from here on, so a clip lacking one of them has to leave
    // first.
    if (time == nullptr || currentStart == nullptr || currentEnd == nullptr)
        return {std::nullopt, label + ": Time, CurrentStart, or CurrentEnd is missing"};
    // Compared as texts: Live writes both from one value, so a difference in
    // spelling already means the clip was edited by something else.
    if (*time != *currentStart)
        return {std::nullopt, label + ": Time and CurrentStart differ (" + *time + " != " + *currentStart + ")"};

    const auto end = parseNumberText (*currentEnd);
    const auto start = parseNumberText (*currentStart);
    // CurrentEnd 12 and CurrentStart 8 give a length of 4. The difference of two finite numbers
    // can still overflow, hence the isfinite test before it is formatted.
    const auto length = (end && start) ? std::optional<double> (*end - *start) : std::nullopt;
    const auto durationText =
        (length && std::isfinite (*length)) ? formatNumberText (*length, true) : std::optional<std::string>();
    if (!durationText)
        return {std::nullopt, "Arrangement MIDI clip " + abletonClipLabel (trackNumber, clipNumber) +
                                  ": CurrentEnd minus CurrentStart is not a finite number"};
    // durationText exists only when the length does, so the dereference holds here. An end of 4
    // with a start of 8 keeps the clip but leaves out its duration; a length of zero is still
    // written.
    const bool negative = *length < 0.0;
    if (negative)
        ++tally.negativeLengthClips;

    // No default is assumed: a wrong guess would switch a muted clip on or a sounding one off.
    const auto* disabled = findValueAttribute (xmlFirstChild (&clip, "Disabled"));
    if (disabled == nullptr || !isBooleanText (*disabled))
        return {std::nullopt, label + ": Disabled is missing or invalid"};

    XmlAttributes attributes{{"time", *time}};
    if (!negative)
        attributes.emplace_back ("duration", *durationText);
    // Live stores the opposite sense, so a Disabled of "true" or "1" becomes enable "false".
    attributes.emplace_back ("enable", isTrueText (*disabled) ? "false" : "true");
    if (const auto* name = findValueAttribute (xmlFirstChild (&clip, "Name")))
        attributes.emplace_back ("name", *name);
    if (auto colour = abletonColour (clip); !colour.empty())
        attributes.emplace_back ("color", std::move (colour));
    appendLoop (clip, attributes, tally);

    // The time signature is only counted and does not become an attribute. A missing half shows as
    // "?", for example "?/4"; with both halves missing nothing is counted.
    const auto* signature = xmlChildAtPath (&clip, {"TimeSignature", "TimeSignatures", "RemoteableTimeSignature"});
    const auto* numerator = findValueAttribute (xmlFirstChild (signature, "Numerator"));
    const auto* denominator = findValueAttribute (xmlFirstChild (signature, "Denominator"));
    if (numerator != nullptr || denominator != nullptr)
        countName (tally.clipTimeSignatures, questionIfAbsent (numerator) + "/" + questionIfAbsent (denominator));

    return {makeXmlNode ("Clip", std::move (attributes), {}), {}};
}

void addClipBoundsFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings)
{
    // Widening the first counter before the addition makes the sum 64-bit, so two large 32-bit
    // counters cannot overflow it.
    const std::int64_t bounds = (std::int64_t)tally.negativeLengthClips + tally.unreadableLoopClips;
    if (bounds > 0)
        findings.push_back ({"ableton_clip_grenzen_unlesbar",
                             "Clips with an unreadable start point, loop or negative length (kept without them): " +
                                 std::to_string (bounds),
                             bounds});
    if (tally.excludedClips > 0)
        findings.push_back (
            {"ableton_midi_clips_ausgeschlossen",
             "MIDI clips with missing or inconsistent time fields or Disabled: " + std::to_string (tally.excludedClips),
             (std::int64_t)tally.excludedClips});
}

} // namespace sarnik

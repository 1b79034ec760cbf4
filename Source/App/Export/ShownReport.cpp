/*
 * Turns the stored text of an export report into what the interface shows, with translated labels
 * and with dates, sizes and beat numbers in the interface's own form. shownExportReportText splits
 * the text into lines, sends the header lines through shownHeaderLine and then picks a helper by
 * the block a line stands in. Each helper recognises the exact English wording of the report and
 * hands back unchanged what it does not recognise. The wording matched here must therefore stay in
 * step with the code that writes reports.
 */
#include "App/Export/ShownReport.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Placeholders.h"
#include "Core/Export/Runs/ExportReport.h"

#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
// In calendar order, because the index is used as the month number of juce::Time, which counts
// from 0.
const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The length limits also keep later conversions in range: up to 9 digits fit an int and up to 18
// fit a 64-bit integer. The least length keeps out empty text, which containsOnly accepts.
bool isDigits (const juce::String& text, int least, int most)
{
    return text.length() >= least && text.length() <= most && text.containsOnly ("0123456789");
}

/** The local time of "2 Jan 2027 12:48:26am", as juce::Time::toString writes it with its
    (translated) short month name; none for any other text. */
std::optional<juce::Time> reportTime (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, " ", "");
    // Day, month, year and clock. The am or pm is attached to the seconds, so it makes no part of
    // its own.
    if (parts.size() != 4 || ! isDigits (parts[0], 1, 2) || ! isDigits (parts[2], 4, 4))
        return std::nullopt;
    int month = -1;
    // Takes the English name as well as the translated one, so a date written while the interface
    // was in English is still read.
    for (int i = 0; i < 12 && month < 0; ++i)
        if (parts[1] == shortMonths[i] || parts[1] == juce::translate (shortMonths[i]))
            month = i;
    const auto clock = parts[3];
    const bool pm = clock.endsWith ("pm");
    if (month < 0 || ! (pm || clock.endsWith ("am")))
        return std::nullopt;
    juce::StringArray hms;
    hms.addTokens (clock.dropLastCharacters (2), ":", "");
    if (hms.size() != 3 || ! isDigits (hms[0], 1, 2) || ! isDigits (hms[1], 2, 2) || ! isDigits (hms[2], 2, 2))
        return std::nullopt;
    const int day = parts[0].getIntValue(), hour = hms[0].getIntValue(), minute = hms[1].getIntValue(),
              second = hms[2].getIntValue();
    if (day < 1 || day > 31 || hour < 1 || hour > 12 || minute > 59 || second > 59)
        return std::nullopt;
    // Twelve-hour clock to 24 hours: 12:48am gives 12 % 12 = 0, 12:48pm gives 0 + 12 = 12 and 3pm
    // gives 15. The last argument marks the fields as local time.
    return juce::Time (parts[2].getIntValue(), month, day, hour % 12 + (pm ? 12 : 0), minute, second, 0, true);
}

juce::String shownValue (const juce::String& value)
{
    // Replaces the value when it is exactly this word; a name that merely contains it stays as it
    // is.
    return value == "unknown" ? TRANS ("unknown") : value;
}

/** "samples copied: yes; tempo: from project (120 BPM); signature: 4/4; instrument choice: Piano". */
juce::String shownOptions (const juce::String& options)
{
    // The instrument's name comes last and may hold anything, "; " too.
    const juce::String instrumentMark ("; instrument choice: ");
    auto rest = options;
    std::optional<juce::String> instrument;
    // Cuts at the first mark, so a name that contains the same words stays whole.
    if (const int at = rest.indexOf (instrumentMark); at >= 0)
    {
        instrument = rest.substring (at + instrumentMark.length());
        rest = rest.substring (0, at);
    }
    juce::StringArray parts;
    for (int at = rest.indexOf ("; "); at >= 0; at = rest.indexOf ("; "))
    {
        parts.add (rest.substring (0, at));
        rest = rest.substring (at + 2);
    }
    // What is left after the last separator. Options without a separator end up here as a single
    // part.
    parts.add (rest);

    // These texts are compared with the report and also serve as translation keys, so a changed
    // letter breaks both uses.
    static const char* const wholeParts[] = {"samples copied: yes", "samples copied: no", "tempo assumed: yes"};
    static const char* const tempoModes[] = {"tempo: from project", "tempo: starting tempo", "tempo: starting tempo if unknown"};
    juce::StringArray shown;
    for (const auto& part : parts)
    {
        auto text = part;
        for (const auto* whole : wholeParts)
            if (part == whole)
                text = juce::translate (whole);
        // A tempo mode, with the tempo the export wrote.
        auto mode = part;
        juce::String bpm;
        // For "tempo: from project (120 BPM)" the bracket is found at 19, so mode is the first 19
        // characters and bpm runs from 21 to 29 - 5 = 24, which is "120". Without such an ending
        // the mode is the whole part and bpm stays empty.
        if (const int open = part.lastIndexOf (" ("); open > 0 && part.endsWith (" BPM)"))
        {
            mode = part.substring (0, open);
            bpm = part.substring (open + 2, part.length() - 5);
        }
        // Compares the whole mode, so "tempo: starting tempo if unknown" is not taken for the
        // shorter "tempo: starting tempo".
        for (const auto* tempoMode : tempoModes)
            if (mode == tempoMode)
                text = juce::translate (tempoMode)
                       + (bpm.isEmpty() ? juce::String()
                                        : " " + fillPlaceholders (TRANS ("(TEMPO BPM)"), {{"TEMPO", interfaceNumberOf (bpm)}}));
        if (part.startsWith ("signature: "))
            text = fillPlaceholders (TRANS ("signature: SIGNATURE"), {{"SIGNATURE", part.substring (11)}});
        // A part that matched nothing above is added just as the report has it.
        shown.add (text);
    }
    // Added last, where the report had it. The two fixed choices have translations of their own;
    // any other text is a plugin's name and goes in untranslated.
    if (instrument)
    {
        if (*instrument == "none")
            shown.add (TRANS ("instrument choice: none"));
        else if (*instrument == "3x Osc (default)")
            shown.add (TRANS ("instrument choice: 3x Osc (default)"));
        else
            shown.add (fillPlaceholders (TRANS ("instrument choice: NAME"), {{"NAME", *instrument}}));
    }
    return shown.joinIntoString ("; ");
}

/** The value after a label, when the line starts with it. */
std::optional<juce::String> after (const juce::String& line, const char* label)
{
    // The label must match in full and in case, including its colon and space. An empty value
    // after it still counts as found.
    if (! line.startsWith (label))
        return std::nullopt;
    return line.substring ((int) std::strlen (label));
}

juce::String shownHeaderLine (const juce::String& line)
{
    if (const auto name = after (line, "Project: "))
        return fillPlaceholders (TRANS ("Project: NAME"), {{"NAME", shownValue (*name)}});
    if (const auto format = after (line, "Source format: "))
    {
        // Searches from the end, so a bracket earlier in the format's name does no harm. The 10
        // below is the length of this mark. A line without a version passes the remaining tests
        // and comes back unchanged.
        const int at = format->lastIndexOf (" (version ");
        if (at >= 0 && format->endsWithChar (')'))
            return fillPlaceholders (TRANS ("Source format: FORMAT (version VERSION)"),
                                     {{"FORMAT", shownValue (juce::translate (format->substring (0, at)))},
                                      {"VERSION", shownValue (format->substring (at + 10, format->length() - 1))}});
    }
    if (const auto file = after (line, "Source file: "))
    {
        // Tested as endings, so a path with the same words in its middle is not cut. The path
        // itself goes in as written.
        const juce::String exists (" (exists on this computer)"), notFound (" (not found on this computer)");
        if (file->endsWith (exists))
            return fillPlaceholders (TRANS ("Source file: PATH (exists on this computer)"),
                                     {{"PATH", file->dropLastCharacters (exists.length())}});
        if (file->endsWith (notFound))
            return fillPlaceholders (TRANS ("Source file: PATH (not found on this computer)"),
                                     {{"PATH", file->dropLastCharacters (notFound.length())}});
        return fillPlaceholders (TRANS ("Source file: PATH"), {{"PATH", shownValue (*file)}});
    }
    if (const auto checksum = after (line, "Source checksum: "))
    {
        const int open = checksum->indexOf (" (size: ");
        // Searched from the size mark onward, since the number of bytes lies between the two. All
        // the marks must be present, or the line is left as it is.
        const int modified = checksum->indexOf (open, " bytes, modified: ");
        if (open >= 0 && modified > open && checksum->endsWithChar (')'))
        {
            // The offsets 8 and 18 are the lengths of the two marks. In "abc (size: 2048 bytes,
            // modified: unknown)" open is 3 and modified is 15, so size is characters 11 to 15,
            // "2048", and date starts at 33.
            const auto size = checksum->substring (open + 8, modified);
            const auto date = checksum->substring (modified + 18, checksum->length() - 1);
            // A size that is not a plain number, such as "unknown", goes through shownValue. The
            // date is tried as a date first; if it cannot be read it comes back unchanged, so
            // "unknown" still gets translated.
            return fillPlaceholders (TRANS ("Source checksum: CHECKSUM (size: SIZE, modified: DATE)"),
                                     {{"CHECKSUM", shownValue (checksum->substring (0, open))},
                                      {"SIZE", isDigits (size, 1, 18) ? interfaceSizeText (size.getLargeIntValue()) : shownValue (size)},
                                      {"DATE", shownValue (shownReportDate (date))}});
        }
    }
    if (const auto format = after (line, "Target format: "))
        return fillPlaceholders (TRANS ("Target format: FORMAT"), {{"FORMAT", shownValue (juce::translate (*format))}});
    if (const auto folder = after (line, "Target folder: "))
        return fillPlaceholders (TRANS ("Target folder: FOLDER"), {{"FOLDER", shownValue (*folder)}});
    if (const auto file = after (line, "Target file: "))
        return fillPlaceholders (TRANS ("Target file: NAME"), {{"NAME", shownValue (*file)}});
    if (const auto system = after (line, "System: "))
        return fillPlaceholders (TRANS ("System: SYSTEM"), {{"SYSTEM", shownValue (*system)}});
    if (const auto date = after (line, "Date: "))
        return fillPlaceholders (TRANS ("Date: DATE"), {{"DATE", shownReportDate (*date)}});
    if (const auto options = after (line, "Options: "))
        return fillPlaceholders (TRANS ("Options: OPTIONS"), {{"OPTIONS", shownOptions (*options)}});
    if (line == "Result: finished")
        return TRANS ("Result: finished");
    if (line == "Result: finished, with gaps")
        return TRANS ("Result: finished, with gaps");
    return line;
}

/** Beat numbers in the interface's number form; with a decimal comma they are set apart by "; ". */
juce::String shownBeats (const juce::StringArray& beats)
{
    juce::StringArray shown;
    for (const auto& beat : beats)
        shown.add (interfaceNumberOf (beat));
    // With a decimal comma, beats 5 and 9.5 read "5; 9,5"; a comma between them would look like
    // part of a number.
    return shown.joinIntoString (interfaceDecimalSeparator() == ',' ? "; " : ", ");
}

/** "track Bass", "track Bass, beat 9.5", "track Bass, beats 5, 9", "track Master, device 3",
    "track Keys, note 12": the places the writers give an omission. */
juce::String shownLocation (const juce::String& location)
{
    const auto rest = after (location, "track ");
    if (! rest)
        return location;
    // Splits at the last mark, because a track's name may contain the same words: "A, beat 2, beat
    // 9.5" gives the name "A, beat 2" and the number "9.5".
    const auto numbered = [&] (const char* mark) -> std::optional<std::pair<juce::String, juce::String>>
    {
        const int at = rest->lastIndexOf (mark);
        if (at < 0)
            return std::nullopt;
        return std::pair {rest->substring (0, at), rest->substring (at + (int) std::strlen (mark))};
    };
    if (const auto beats = numbered (", beats "))
    {
        juce::StringArray list;
        list.addTokens (beats->second, ",", "");
        list.trim();
        // The plural form needs at least two entries, and each must be a beat number. Otherwise
        // the text is tried against the next forms: for "Lead, beats 3, 4, device 2" the entry
        // "device 2" fails, and the device form then takes "Lead, beats 3, 4" as the name.
        bool allBeats = list.size() > 1;
        for (const auto& beat : list)
            allBeats = allBeats && isReportBeatNumber (beat);
        if (allBeats)
            return fillPlaceholders (TRANS ("track NAME, beats BEATS"), {{"NAME", beats->first}, {"BEATS", shownBeats (list)}});
    }
    if (const auto beat = numbered (", beat "); beat && isReportBeatNumber (beat->second))
        return fillPlaceholders (TRANS ("track NAME, beat BEAT"),
                                 {{"NAME", beat->first}, {"BEAT", interfaceNumberOf (beat->second)}});
    if (const auto device = numbered (", device "); device && isDigits (device->second, 1, 9))
        return fillPlaceholders (TRANS ("track NAME, device NUMBER"), {{"NAME", device->first}, {"NUMBER", device->second}});
    if (const auto note = numbered (", note "); note && isDigits (note->second, 1, 9))
        return fillPlaceholders (TRANS ("track NAME, note NUMBER"), {{"NAME", note->first}, {"NUMBER", note->second}});
    // No numbered place was recognised, so everything after "track " is the track's name, commas
    // included.
    return fillPlaceholders (TRANS ("track NAME"), {{"NAME", *rest}});
}

/** An omission line "item | reason @ place" with its place shown. */
juce::String shownOmissionLine (const juce::String& line)
{
    // The last mark starts the place, so an item or reason may contain " @ " itself. A line
    // without " | " before the mark is no omission and stays as it is.
    const int at = line.lastIndexOf (" @ ");
    if (at < 0 || line.substring (0, at).indexOf (" | ") < 0)
        return line;
    // The first part keeps the mark's three characters; item and reason are not changed here.
    return line.substring (0, at + 3) + shownLocation (line.substring (at + 3));
}

/** A plugin line under the plugin counts: "  Reverb (track Bass, device 2)" in the report's
    words, "  Reverb (device 2)" for one on no track; its device's place is shown. */
juce::String shownPluginLine (const juce::String& line)
{
    if (! line.endsWithChar (')'))
        return line;
    const auto body = line.dropLastCharacters (1);
    // For "  Reverb (track Bass, device 2)" the text up to "Bass" is kept, and 9, the length of
    // the mark, leads to the "2". Digits are required, so a plugin whose name merely ends in
    // similar words is left alone.
    const int comma = body.lastIndexOf (", device ");
    if (comma >= 0 && isDigits (body.substring (comma + 9), 1, 9))
        return body.substring (0, comma) + ", "
               + fillPlaceholders (TRANS ("device NUMBER"), {{"NUMBER", body.substring (comma + 9)}}) + ")";
    // Reached when no track stands before the device. The bracket belongs to this mark, so it is
    // written again after the cut.
    const int open = body.lastIndexOf ("(device ");
    if (open >= 0 && isDigits (body.substring (open + 8), 1, 9))
        return body.substring (0, open) + "("
               + fillPlaceholders (TRANS ("device NUMBER"), {{"NUMBER", body.substring (open + 8)}}) + ")";
    return line;
}
} // namespace

juce::String shownReportDate (const juce::String& reportDate)
{
    const auto time = reportTime (reportDate);
    // Text that does not read as a report date is returned as it came, so callers can pass any
    // value.
    return time ? InterfaceDates().dateAndTime (time->toMilliseconds()) : reportDate;
}

juce::String shownExportReportText (const juce::String& reportText)
{
    auto lines = juce::StringArray::fromLines (reportText);
    const bool endsWithBreak = reportText.endsWithChar ('\n');
    // Removes the empty entry that a final line break may leave. Otherwise joining the lines and
    // adding the break back would make the text one line longer.
    if (endsWithBreak && ! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    // One project's report: its header from the second line to the first empty one.
    const bool projectForm = lines.size() > 1 && lines[1].startsWith ("Project: ");
    int i = 1;
    for (; projectForm && i < lines.size() && lines[i].isNotEmpty(); ++i)
        lines.set (i, shownHeaderLine (lines[i]));
    // The short header of a report of MIDI and audio files.
    for (int k = 1; ! projectForm && k < juce::jmin (3, lines.size()); ++k)
        if (lines[k].startsWith ("System: "))
            lines.set (k, shownHeaderLine (lines[k]));
    if (projectForm)
    {
        // The report was written in this run's language: its headings are the translated ones.
        const auto omissionsHeading = TRANS ("Left out, one line each");
        const auto reasonsHeading = TRANS ("Left out by reason");
        // Starts as summary because the text right after the header has no heading that is looked
        // for here. Lines in the reasons block are left as they are.
        enum { summary, reasons, omissions } block = summary;
        for (; i < lines.size(); ++i)
        {
            // Refers to the entry itself, so it has the new text once set has run; each branch
            // that sets a line reads it before that.
            const auto& line = lines[i];
            if (line == omissionsHeading || line == "Left out, one line each")
                block = omissions;
            else if (line == reasonsHeading || line == "Left out by reason")
                block = reasons;
            else if (block == omissions)
                lines.set (i, shownOmissionLine (line));
            // The plugins each count names are the summary's indented lines.
            else if (block == summary && line.startsWith ("  "))
                lines.set (i, shownPluginLine (line));
        }
    }
    // Lines are joined with a plain line feed, whatever kind of break the report used, and a final
    // break is put back when there was one.
    return lines.joinIntoString ("\n") + (endsWithBreak ? "\n" : "");
}
} // namespace sarnik

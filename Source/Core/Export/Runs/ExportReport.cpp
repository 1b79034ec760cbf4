/*
 * Turns the outcome of one export into a plain-text report, writes it to disk, and takes the
 * report's omission lines apart again. exportReportText is the centre: it appends the header,
 * counts, plugin names, format notices and timeline notices to one string in a fixed order, then
 * the omissions. Omissions are cleaned once, and the cleaned copies feed the reason tally, the
 * merged beat lines and the short form. The presence of the header facts selects the full form or
 * the short one. The functions share no mutable state, but the separators written by omissionLine
 * must match those searched for by the two split functions.
 */
#include "Core/Export/Runs/ExportReport.h"

#include "Core/Export/FileIntoPlace.h"

#include "Core/Export/Runs/ReportValues.h"
#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/ReadableNumbers.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{

namespace
{
// The length is passed along, so the bytes are decoded as UTF-8 without relying on a terminator.
juce::String fromStd (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// The pattern is translated before the number goes in, so one table entry such as "Notes: COUNT"
// serves every count.
juce::String countText (const char* englishPattern, int count)
{
    return juce::translate (englishPattern).replace ("COUNT", readableCount (count));
}

// Only a count of exactly 1 takes the singular text, so 0 reads as a plural. The singular is not
// searched for COUNT and must spell out its own number.
juce::String countText (const char* one, const char* more, int count)
{
    return count == 1 ? juce::translate (one) : countText (more, count);
}

// Decided when the program is compiled, so it names the build and not the processor it runs on. An
// unlisted architecture gives an empty text, which systemDescription leaves out.
juce::String architectureName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86";
#elif defined(__arm__) || defined(_M_ARM)
    return "arm";
#elif defined(__riscv)
    return "riscv";
#elif defined(__powerpc64__)
    return "ppc64";
#else
    return {};
#endif
}

// The notices whose count stands in front of a fixed sentence.
const char* const countedNotices[] = {
    "COUNT audio clips use a sample position assumed beyond the warp markers",
    "COUNT notes with no length were written with the shortest possible length",
    "COUNT very short notes were lengthened to one FL Studio tick",
};

// A juce::String finds its end on every append, so a long block of lines is
// joined first and appended once.
void appendLines (juce::String& text, const juce::StringArray& lines)
{
    // joinIntoString puts breaks only between lines, so the last line needs its own. An empty list
    // adds nothing, not even a blank line.
    if (! lines.isEmpty())
        text << lines.joinIntoString ("\n") << "\n";
}

juce::String noticeLine (const juce::String& notice)
{
    // A byte search: a report may hold a notice for each clip.
    const auto* raw = notice.toRawUTF8();
    const int colon = std::strstr (raw, ": ") != nullptr ? notice.indexOf (": ") : -1;
    if (colon >= 0)
        return reportLineStartValue (notice.substring (0, colon)) + ": "
               + reportValue (juce::translate (notice.substring (colon + 2)));
    // A counted notice cannot be looked up as it stands, because its number varies; it is
    // recognised by the fixed words after the number and rebuilt from the pattern.
    for (const char* pattern : countedNotices)
    {
        // The phrase keeps its leading space, as in " notes with no length were written with the
        // shortest possible length".
        const auto phrase = juce::String (pattern).fromFirstOccurrenceOf ("COUNT", false, false);
        // The phrase directly follows the number, so its position is also the length of the count:
        // for "12 notes with no length..." it is 2, and the count is "12".
        const int at = notice.indexOf (phrase);
        if (at >= 0)
        {
            // The notice holds its count in plain digits; the report writes it as its language does.
            auto count = notice.substring (0, at);
            // Fifteen digits fit a 64-bit integer with room to spare. Longer or non-numeric text
            // is kept as it was found.
            if (count.isNotEmpty() && count.length() <= 15 && count.containsOnly ("0123456789"))
                count = readableCount (count.getLargeIntValue());
            return reportLineStartValue (juce::translate (pattern).replace ("COUNT", count));
        }
    }
    // A text without a table entry comes back from translate unchanged, so an unknown notice still
    // prints in its own words.
    return reportLineStartValue (juce::translate (notice));
}

// Printable ASCII needs no cleaning, and its leading character shows whether trimming could change it.
bool isPlainItem (std::string_view item)
{
    // " | " separates the item from the reason in omission lines, so an item holding it goes
    // through the cleaners, as does an empty one.
    if (item.empty() || item.front() == ' ' || item.front() == '\t' || item.find (" | ") != std::string_view::npos)
        return false;
    // Bytes of multi-byte UTF-8 characters fail here whether char is signed or not: they are
    // either negative, and so below 32, or above 127.
    return std::all_of (item.begin(), item.end(), [] (char c) { return (c >= 32 && c < 127) || c == '\t'; });
}

// A report may hold a notice for each clip of a long song: notices "item: message" of one
// message become one line that names a few of their items and counts the rest, at the place of
// the first; every other notice takes noticeLine. Messages are cleaned once per distinct text.
void appendNoticeLines (juce::String& text, const std::vector<std::string>& notices)
{
    if (notices.empty())
        return;
    // How many items a line names before the rest are only counted.
    constexpr std::size_t examples = 3;
    // The views point into the strings of the notices argument, so entries must not outlive that
    // vector and it must not change while they are in use.
    struct Entry
    {
        const std::string* notice = nullptr;
        std::string_view message;
        // Distinct items in the order first met; an empty list marks a notice without ": ", which
        // is printed whole.
        std::vector<std::string_view> items;
        // Needed beside the list because a set keeps no order, while searching the list for each
        // notice would be slow in long reports.
        std::unordered_set<std::string_view> seen;
    };
    std::vector<Entry> entries;
    // Holds positions in entries, not pointers, because the vector moves its elements as it grows.
    std::unordered_map<std::string_view, std::size_t> byMessage;
    for (const auto& notice : notices)
    {
        // The first ": " splits the notice, so "Kick: a: b" has the item "Kick" and the message
        // "a: b".
        const auto colon = notice.find (": ");
        if (colon == std::string::npos)
        {
            // Not entered in byMessage, so two equal notices of this kind print two lines.
            entries.push_back ({&notice, {}, {}, {}});
            continue;
        }
        const std::string_view message (notice.data() + colon + 2, notice.size() - colon - 2);
        const std::string_view item (notice.data(), colon);
        // entries.size() is read before the push below, so it is the index the new entry will
        // take. For a known message, emplace changes nothing and returns the earlier index.
        const auto [found, added] = byMessage.emplace (message, entries.size());
        if (added)
            entries.push_back ({&notice, message, {}, {}});
        // Taken only after the possible push_back, which could leave an older reference dangling.
        auto& entry = entries[found->second];
        // An item repeated under the same message is neither listed nor counted twice.
        if (entry.seen.insert (item).second)
            entry.items.push_back (item);
    }
    // Only the first item stands at the start of the line, so only it needs the line-start
    // cleaning. Plain items skip both cleaners, which saves work when there are many.
    const auto itemText = [] (std::string_view item, bool first)
    {
        const auto text = juce::String::fromUTF8 (item.data(), (int) item.size());
        if (isPlainItem (item))
            return text;
        return first ? reportLineStartValue (text) : reportValue (text);
    };
    // A std::string knows its own length, so appending line after line does not search for the end
    // each time.
    std::string block;
    for (const auto& entry : entries)
    {
        if (entry.items.empty())
        {
            block += noticeLine (fromStd (*entry.notice)).toStdString();
            block += '\n';
            continue;
        }
        juce::StringArray shown;
        for (std::size_t i = 0; i < entry.items.size() && i < examples; ++i)
            shown.add (itemText (entry.items[i], i == 0));
        // With items A to E the first three are shown and 5 - 3 = 2 are counted, giving "A, B, C
        // and 2 more" in English. COUNT is replaced before ITEMS, so an item name that contains
        // COUNT stays intact.
        auto items = shown.joinIntoString (", ");
        if (entry.items.size() > examples)
            items = TRANS ("ITEMS and COUNT more")
                        .replace ("COUNT", readableCount ((std::int64_t) (entry.items.size() - examples)))
                        .replace ("ITEMS", items);
        block += items.toStdString();
        block += ": ";
        block += reportValue (juce::translate (fromStd (std::string (entry.message)))).toStdString();
        block += '\n';
    }
    text << juce::String::fromUTF8 (block.data(), (int) block.size());
}

// For the item "Bass", the reason "Missing" and the location "bar 4" the line is "Bass | Missing @
// bar 4"; an empty location drops the " @ " too. The caller adds the line break and passes fields
// that are already cleaned.
juce::String omissionLine (const juce::String& item, const juce::String& reason, const juce::String& location)
{
    auto line = (item.isEmpty() ? TRANS ("Unnamed track") : item) + " | " + reason;
    if (location.isNotEmpty())
        line << " @ " << location;
    return line;
}

// What may enter a report line of an omission: each field made safe for the reader.
ExportOmissions cleanedOmissions (const ExportOmissions& omissions)
{
    // The reason is translated before it is cleaned, so the cleaning applies to the text that is
    // printed. The results go back into the same type, which lets mergeOmissionLines take them
    // directly.
    ExportOmissions cleaned;
    cleaned.reserve (omissions.size());
    for (const auto& omission : omissions)
        cleaned.push_back ({reportLineStartValue (fromStd (omission.item)).toStdString(),
                            reportLocationValue (juce::translate (fromStd (omission.reason))).toStdString(),
                            reportLocationValue (fromStd (omission.location)).toStdString()});
    return cleaned;
}

// Expects cleaned omissions, so reasons are grouped by the exact text the reader sees.
void addReasonLines (juce::String& text, const ExportOmissions& cleaned)
{
    std::vector<std::pair<std::string, int>> reasons;
    for (const auto& omission : cleaned)
    {
        // A linear search keeps the reasons in order of first appearance, which the stable sort
        // then relies on for ties.
        auto found = std::find_if (reasons.begin(), reasons.end(),
                                   [&] (const auto& entry) { return entry.first == omission.reason; });
        if (found == reasons.end())
            reasons.emplace_back (omission.reason, 1);
        else
            ++found->second;
    }
    // Largest count first; reasons with equal counts stay in the order they were met, so the same
    // input gives the same report.
    std::stable_sort (reasons.begin(), reasons.end(),
                      [] (const auto& a, const auto& b) { return a.second > b.second; });
    // The widest printed count sets the column, measured on the formatted text because that may be
    // longer than the bare digits. Counts 12 and 3 print as "12" and " 3", so the reasons line up.
    int width = 0;
    for (const auto& entry : reasons)
        width = std::max (width, readableCount (entry.second).length());
    for (const auto& entry : reasons)
        text << readableCount (entry.second).paddedLeft (' ', width) << "  " << fromStd (entry.first) << "\n";
}

/** The tracks whose volume or pan the source leaves unknown (it moves there), each named, by what the
    written file plays for them: their automation where the target writes the lanes and the track has
    one, else the target's default. One line for each of the four, all names on it. */
void addUnknownMixLines (juce::String& text, ExportFormat format, const ExportTimeline& timeline)
{
    // For the other formats a lane on the track does not matter, and an unknown value is reported
    // as the default.
    const bool writesLanes = format == ExportFormat::reaperProject || format == ExportFormat::abletonLiveSet
                             || format == ExportFormat::dawProject;
    // A lane without points plays nothing, so it does not count as automation.
    const auto hasLane = [] (const ExportTrack& track, const char* parameter)
    {
        return std::any_of (track.automation.begin(), track.automation.end(), [parameter] (const auto& automation)
                            { return automation.parameter == parameter && ! automation.points.empty(); });
    };
    juce::StringArray volumeLane, volumeDefault, panLane, panDefault;
    for (const auto& track : timeline.tracks)
    {
        const auto name = track.name.empty() ? TRANS ("Unnamed track") : reportValue (fromStd (track.name));
        // The condition picks one of two lists and the name is added to it. A track with both
        // values unknown appears once for volume and once for pan.
        if (! track.volume.has_value())
            (writesLanes && hasLane (track, "volume") ? volumeLane : volumeDefault).add (name);
        if (! track.pan.has_value())
            (writesLanes && hasLane (track, "pan") ? panLane : panDefault).add (name);
    }
    // Pairs each sentence with its list, and the order here is the order in the report.
    const std::pair<const char*, const juce::StringArray*> lines[] {
        {"Volume unknown in the source; the file plays the tracks' volume automation: NAMES", &volumeLane},
        {"Volume unknown in the source; the tracks play at the default volume: NAMES", &volumeDefault},
        {"Pan unknown in the source; the file plays the tracks' pan automation: NAMES", &panLane},
        {"Pan unknown in the source; the tracks play at the default pan: NAMES", &panDefault},
    };
    // The names go in after translation, and a sentence whose list is empty is left out.
    for (const auto& [english, names] : lines)
        if (! names->isEmpty())
            text << juce::translate (english).replace ("NAMES", names->joinIntoString (", ")) << "\n";
}

// Adds what depends on the target format: a count of tracks with unknown mix values, the lines
// naming them, and a count of plugins whose enabled state was assumed.
void addFormatNotices (juce::String& text, ExportFormat format, const ExportTimeline& timeline,
                       const DawExportResult& result)
{
    // Set together with mixOfOne or not at all; null means this format gets no count line.
    const char* mixPattern = nullptr;
    const char* mixOfOne = nullptr;
    if (format == ExportFormat::reaperProject)
    {
        mixOfOne = "1 REAPER track kept its default volume or pan because the value is unknown";
        mixPattern = "COUNT REAPER tracks kept their default volume or pan because the value is unknown";
    }
    else if (format == ExportFormat::logicProProject)
    {
        mixOfOne = "1 Logic track kept its default volume or pan because the value is unknown";
        mixPattern = "COUNT Logic tracks kept their default volume or pan because the value is unknown";
    }
    else if (format == ExportFormat::flStudioProject)
    {
        mixOfOne = "1 FL Studio track kept its default volume or pan because the value is unknown";
        mixPattern = "COUNT FL Studio tracks kept their default volume or pan because the value is unknown";
    }
    if (mixPattern != nullptr)
    {
        // Counts tracks, not values: one that lacks both volume and pan adds 1.
        const auto unknown = std::count_if (timeline.tracks.begin(), timeline.tracks.end(), [] (const auto& track)
                                            { return ! track.volume.has_value() || ! track.pan.has_value(); });
        if (unknown > 0)
            text << countText (mixOfOne, mixPattern, (int) unknown) << "\n";
    }
    // Runs for every format, including those without a count line above.
    addUnknownMixLines (text, format, timeline);

    const char* enabledPattern = nullptr;
    const char* enabledOfOne = nullptr;
    if (format == ExportFormat::abletonLiveSet)
    {
        enabledOfOne = "1 Ableton plugin was enabled because its state is unknown";
        enabledPattern = "COUNT Ableton plugins were enabled because their state is unknown";
    }
    else if (format == ExportFormat::reaperProject)
    {
        enabledOfOne = "1 REAPER plugin was enabled because its state is unknown";
        enabledPattern = "COUNT REAPER plugins were enabled because their state is unknown";
    }
    // A negative count from the writer makes the timeline stand in for it: plugins with an unknown
    // state and no omission text are counted there. A count of 0 from the writer is taken at its
    // word and prints nothing.
    if (enabledPattern != nullptr)
    {
        // Of the plugins in the written file, as its writer counted them; a plugin the writer left out is
        // switched on nowhere.
        const auto assumed = result.pluginsAssumedEnabled >= 0
                                 ? (std::ptrdiff_t) result.pluginsAssumedEnabled
                                 : std::count_if (timeline.pluginStates.begin(), timeline.pluginStates.end(),
                                                  [] (const auto& plugin)
                                                  { return ! plugin.enabled.has_value() && plugin.omission.empty(); });
        if (assumed > 0)
            text << countText (enabledOfOne, enabledPattern, (int) assumed) << "\n";
    }
}
} // namespace

bool isReportBeatNumber (const juce::String& text)
{
    // The first and last dot share an index when there is one dot, and both are -1 when there is
    // none. "12.5" passes, while "1.2.3" fails because its dots are at 1 and 3.
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && ! text.startsWithChar ('.')
           && ! text.endsWithChar ('.') && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
}

// Two omissions of one item and reason at "Verse, beat 4" and "Verse, beat 8.5" become one line
// with the base "Verse" and the beats 4 and 8.5. Fields are compared as exact text, and the beats
// keep the order and any repeats of the input.
std::vector<MergedOmissionLine> mergeOmissionLines (const ExportOmissions& omissions)
{
    static const std::string beatMark = ", beat ";
    std::vector<MergedOmissionLine> lines;
    for (const auto& omission : omissions)
    {
        // Searched from the end, so an earlier ", beat " within the location stays part of the
        // base.
        const auto at = omission.location.rfind (beatMark);
        const auto beat = at == std::string::npos ? std::string() : omission.location.substr (at + beatMark.size());
        // Without a valid number after the mark, the location is kept whole and the line takes no
        // further beats.
        if (at == std::string::npos || ! isReportBeatNumber (fromStd (beat)))
        {
            lines.push_back ({omission.item, omission.reason, omission.location, {}, false});
            continue;
        }
        const auto base = omission.location.substr (0, at);
        // The hasBeats test comes first so that a beat never joins a line whose whole location
        // merely equals this base.
        auto earlier = std::find_if (lines.begin(), lines.end(), [&] (const auto& line) {
            return line.hasBeats && line.item == omission.item && line.reason == omission.reason
                   && line.locationBase == base;
        });
        if (earlier != lines.end())
            earlier->beats.push_back (beat);
        else
            lines.push_back ({omission.item, omission.reason, base, {beat}, true});
    }
    return lines;
}

juce::StringArray reportPluginLines (const std::vector<ExportPluginName>& plugins, int count)
{
    // When the list and the count disagree, no names are given, so the report shows a bare count
    // instead of a list that contradicts it.
    if ((int) plugins.size() != count)
        return {};
    juce::StringArray lines;
    for (const auto& plugin : plugins)
    {
        if (plugin.track.empty())
        {
            // Without a track to follow, the first two characters of the place are dropped: ", x"
            // prints as " (x)". A place of two characters or fewer adds nothing.
            lines.add (reportValue (fromStd (plugin.name))
                       + (plugin.place.size() > 2 ? " (" + reportValue (fromStd (plugin.place.substr (2))) + ")" : ""));
            continue;
        }
        // Through placeholder characters, so that a name holding NAME or TRACK stays as it is.
        lines.add (TRANS ("NAME (track TRACK)")
                       .replace ("NAME", juce::String::charToString (1))
                       .replace ("TRACK", juce::String::charToString (2))
                       .replace (juce::String::charToString (1), reportValue (fromStd (plugin.name)))
                       .replace (juce::String::charToString (2), reportValue (fromStd (plugin.track + plugin.place))));
    }
    return lines;
}

// The word is not translated, in keeping with the untranslated header labels.
juce::String valueOrUnknown (const juce::String& text)
{
    return text.isEmpty() ? juce::String ("unknown") : text;
}

juce::String normaliseMacSystemName (const juce::String& name)
{
    // "Mac OSX" is seven characters long, so "Mac OSX 10.15" becomes "macOS 10.15".
    return name.startsWith ("Mac OSX") ? "macOS" + name.substring (7) : name;
}

// The bit width describes the operating system and the architecture describes the build, so they
// can differ: a 32-bit build on 64-bit Windows ends in ", 64 bit, x86".
juce::String systemDescription()
{
    auto text = normaliseMacSystemName (juce::SystemStats::getOperatingSystemName());
    text << (juce::SystemStats::isOperatingSystem64Bit() ? ", 64 bit" : ", 32 bit");
    const auto architecture = architectureName();
    if (architecture.isNotEmpty())
        text << ", " << architecture;
    return text;
}

juce::String reportBuildText()
{
    return buildInfoText();
}

ReportStamp currentReportStamp()
{
    return {reportBuildText(), systemDescription(), juce::Time::getCurrentTime()};
}

juce::String exportReportHeader (const ExportReportInfo& info, const ReportStamp& stamp)
{
    // Cleaning comes before the test for emptiness, so a value that cleaning leaves empty also
    // prints "unknown".
    const auto value = [] (const juce::String& text) { return valueOrUnknown (reportValue (text)); };
    // Handled apart from the other values because a known path also says whether the file exists
    // here; an unknown one carries no such remark.
    juce::String sourceFile = "unknown";
    if (info.sourceFile.isNotEmpty())
        sourceFile = reportValue (info.sourceFile)
                     + (info.sourceFileExists ? " (exists on this computer)" : " (not found on this computer)");
    juce::String text;
    text << "Project: " << value (info.projectName) << "\n";
    text << "Source format: " << value (info.sourceFormat) << " (version " << value (info.sourceVersion) << ")\n";
    text << "Source file: " << sourceFile << "\n";
    text << "Source checksum: " << value (info.sourceChecksum) << " (size: " << value (info.sourceSize)
         << " bytes, modified: " << value (info.sourceModified) << ")\n";
    text << "Target format: " << value (info.targetFormat) << "\n";
    text << "Target folder: " << value (info.targetFolder) << "\n";
    text << "Target file: " << value (info.targetFile) << "\n";
    text << "Sarnik: " << value (stamp.build) << "\n";
    text << "System: " << value (stamp.system) << "\n";
    // Date and time with seconds, on a 12-hour clock.
    text << "Date: " << stamp.time.toString (true, true, true, false) << "\n";
    text << "Options: " << value (info.options) << "\n";
    text << "Result: " << value (info.result) << "\n";
    return text;
}

juce::String exportReportHeader (const ExportReportInfo& info)
{
    return exportReportHeader (info, currentReportStamp());
}

// The stamp is passed in rather than read here, so the same arguments and translation table give
// the same header. Sections without content are skipped together with their headings, and both
// forms share the counts and plugin section.
juce::String exportReportText (ExportFormat format, bool pluginStatesTransferable, const DawExportResult& result,
                               int pluginsIncluded, int pluginsOmitted, const ExportTimeline& timeline,
                               const ExportOmissions& omissions, const std::optional<ExportReportInfo>& info,
                               const ReportStamp& stamp)
{
    juce::String text;
    text << TRANS ("Sarnik export report") << "\n";
    // The full form names its target in the header. The short form names it only for Logic Pro and
    // FL Studio.
    if (info)
        text << exportReportHeader (*info, stamp) << "\n" << TRANS ("Summary") << "\n";
    else if (format == ExportFormat::logicProProject)
        text << TRANS ("Export format: Logic Pro project") << "\n";
    else if (format == ExportFormat::flStudioProject)
        text << TRANS ("Export format: FL Studio project") << "\n";

    text << countText ("Written items: COUNT", result.writtenItems) << "\n";
    text << countText ("Items omitted: COUNT", result.itemsOmitted) << "\n";
    // The count is of notes, audio clips, automation lanes and plugins: a project without any was still
    // written, with the tracks its file holds.
    if (info && result.writtenItems == 0 && result.error.isEmpty())
        text << (result.tracksWritten > 0
                     ? countText ("The project was written with its tempo and 1 track; it holds no notes, audio clips or "
                                  "plugins",
                                  "The project was written with its tempo and COUNT tracks; it holds no notes, audio "
                                  "clips or plugins",
                                  result.tracksWritten)
                     : TRANS ("The project was written with its tempo only; it holds no tracks, notes, audio clips or "
                              "plugins"))
             << "\n";

    const int plugins = pluginsIncluded;
    // The breakdown is printed only if every part is known (not negative) and the parts add up: 10
    // notes, 2 clips, 1 lane and 3 plugins need 16 written items. The cast on the first term makes
    // the whole sum 64-bit, so large counts cannot overflow int.
    if (plugins >= 0 && result.notes >= 0 && result.audioClips >= 0 && result.automationLanes >= 0
        && (std::int64_t) result.notes + result.audioClips + result.automationLanes + plugins == result.writtenItems)
    {
        if (result.notes > 0)
            text << countText ("Notes: COUNT", result.notes) << "\n";
        if (result.audioClips > 0)
            text << countText ("Audio clips: COUNT", result.audioClips) << "\n";
        if (result.automationLanes > 0)
            text << countText ("Automation lanes: COUNT", result.automationLanes) << "\n";
        // In the full form with transferable states this line would repeat "Plugins included"
        // below.
        if (plugins > 0 && ! (info && pluginStatesTransferable))
            text << countText ("Plugins: COUNT", plugins) << "\n";
    }
    // The tracks are no items, but what the file holds: the reader of the report finds them here.
    if (info && result.error.isEmpty())
        text << countText ("Tracks: COUNT", result.tracksWritten) << "\n";

    // Each count names its plugins under it, the ones written under "Plugins included" and the ones
    // left out under "Plugins omitted" (their reasons follow among the lines left out).
    const auto namedUnder = [&text] (const juce::StringArray& lines)
    {
        for (const auto& line : lines)
            text << "  " << line << "\n";
    };
    // Here both counts print even at zero; in the other branch the omitted count appears only when
    // there is something to report.
    if (pluginStatesTransferable)
    {
        text << countText ("Plugins included: COUNT", pluginsIncluded) << "\n";
        // Yields no names when the list does not match the count, and then the count stands alone.
        namedUnder (reportPluginLines (result.pluginsHeld, pluginsIncluded));
        text << countText ("Plugins omitted: COUNT", pluginsOmitted) << "\n";
        namedUnder (reportPluginLines (result.pluginsLeftOut, pluginsOmitted));
    }
    else
    {
        text << TRANS ("Tracks arrive without instruments or plugins") << "\n";
        if (pluginsOmitted > 0)
        {
            text << countText ("Plugins omitted: COUNT", pluginsOmitted) << "\n";
            namedUnder (reportPluginLines (result.pluginsLeftOut, pluginsOmitted));
        }
    }

    addFormatNotices (text, format, timeline, result);

    // Cleaned once for both forms, before any comparison, so grouping and merging work on the text
    // that will be printed.
    const auto cleaned = cleanedOmissions (omissions);
    if (info && ! cleaned.empty())
    {
        text << "\n" << TRANS ("Left out by reason") << "\n";
        addReasonLines (text, cleaned);
    }
    // Only the heading depends on the form; the notices themselves are printed in both.
    if (info && ! timeline.notices.empty())
        text << "\n" << TRANS ("Notices") << "\n";
    appendNoticeLines (text, timeline.notices);
    juce::StringArray lines;

    // The short form ends here, with one line for each omission and the beats left in their
    // locations.
    if (! info)
    {
        for (const auto& omission : cleaned)
            lines.add (omissionLine (fromStd (omission.item), fromStd (omission.reason), fromStd (omission.location)));
        appendLines (text, lines);
        return text;
    }
    if (cleaned.empty())
        return text;
    text << "\n" << TRANS ("Left out, one line each") << "\n";
    // The merged fields are already translated and cleaned, so the loop only puts the line
    // together.
    for (const auto& line : mergeOmissionLines (cleaned))
    {
        auto location = fromStd (line.locationBase);
        if (line.hasBeats)
        {
            juce::StringArray beats;
            for (const auto& beat : line.beats)
                beats.add (fromStd (beat));
            // One beat gives "Verse, beat 4", and two give "Verse, beats 4, 8.5".
            location << (line.beats.size() == 1 ? ", beat " : ", beats ") << beats.joinIntoString (", ");
        }
        lines.add (omissionLine (fromStd (line.item), fromStd (line.reason), location));
    }
    appendLines (text, lines);
    return text;
}

// The two false arguments turn off UTF-16 and its byte-order mark. Only a result of placed counts
// as success.
bool writeReportText (const juce::File& file, const juce::String& text)
{
    return writeFileIntoPlace (file, [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, "\r\n"); })
           == FilePlacing::placed;
}

// The stamp is taken while the text is built, so the report carries the time of writing.
bool writeExportReport (const juce::File& reportFile, ExportFormat format, bool pluginStatesTransferable,
                        const DawExportResult& result, int pluginsIncluded, int pluginsOmitted,
                        const ExportTimeline& timeline, const ExportOmissions& omissions,
                        const std::optional<ExportReportInfo>& info)
{
    return writeReportText (reportFile, exportReportText (format, pluginStatesTransferable, result, pluginsIncluded,
                                                          pluginsOmitted, timeline, omissions, info,
                                                          currentReportStamp()));
}

// The item is left empty for the caller to fill. Without a " @ " the whole trimmed text is the
// reason and the location is empty.
ReportOmissionLine splitOmissionReason (const juce::String& rest)
{
    const auto trimmed = rest.trim();
    // The last mark wins, so a reason may contain one: "Missing @ home @ bar 4" gives "Missing @
    // home" and "bar 4".
    const int at = trimmed.lastIndexOf (" @ ");
    if (at < 0)
        return {{}, trimmed, {}};
    return {{}, trimmed.substring (0, at).trim(), trimmed.substring (at + 3).trim()};
}

std::optional<ReportOmissionLine> splitReportOmissionLine (const juce::String& line)
{
    // The last " | " is the separator, so an item that contains one stays whole as long as the
    // reason and location do not. "Bass | Missing @ bar 4" splits at 4, and the rest starts three
    // characters later.
    const int at = line.lastIndexOf (" | ");
    if (at < 0)
        return std::nullopt;
    auto parts = splitOmissionReason (line.substring (at + 3));
    // The item is kept exactly as it stands in the line; only the reason and location are trimmed.
    parts.item = line.substring (0, at);
    return parts;
}

} // namespace sarnik

/*
 * Runs the readers in dependency order over one view of the archive and gathers their results in a
 * MaschineProject. Patterns are read early because their slots name the note lists and sounds to
 * look for, and their start positions bound both searches. A failure up to the groups ends the
 * read with an error text. The scenes and then the song are read in stages of their own, where a
 * failure clears that part and leaves its read flag false. The song stage runs only on scenes that
 * were read.
 */
#include "Core/Readers/Maschine/MaschineProjectReader.h"

#include "Core/Readers/Maschine/MaschineContainer.h"
#include "Core/Readers/Maschine/MaschineGroups.h"
#include "Core/Readers/Maschine/MaschineLevels.h"
#include "Core/Readers/Maschine/MaschineNoteLists.h"
#include "Core/Readers/Maschine/MaschinePatterns.h"
#include "Core/Readers/Maschine/MaschinePlugins.h"
#include "Core/Readers/Maschine/MaschineScenes.h"
#include "Core/Readers/Maschine/MaschineSounds.h"

#include <algorithm>
#include <limits>
#include <set>

namespace sarnik::maschine
{

// The first list is located through the class table, the others through the numbers that pattern
// slots name. A named list must be readable at exactly one place before the pattern that first
// names it, otherwise the whole read fails.
void readMaschineNoteLists (ArchiveView view, std::uint32_t version, const EventClassTable& table,
                            const std::vector<PatternRecord>& patterns, MaschineProject& project)
{
    const auto first = readFirstNoteList (view, version, table);
    project.noteLists[first.listNumber] = first.notes;
    project.unreadableNotes += first.skipped;
    if (!first.audioEvents.empty())
        project.audioEventLists[first.listNumber] = first.audioEvents;
    // Keyed by archive position, so that walking the map at the end visits the lists in the order
    // they are stored, whatever order the slots named them in.
    std::map<std::uint64_t, std::int64_t> starts { { first.start, first.listNumber } };

    // Every place of the list class, indexed once by the number right after it,
    // so that a slot looks only at the places that name its list.
    const auto m = encodeArchiveNumber (table.listClass);
    std::vector<std::pair<std::int64_t, std::uint64_t>> candidates;
    for (const auto c : findAllBytes (view, m, 0, view.size))
    {
        const auto number = tryNumberAt (view, c + m.size());
        // Bytes that decode to a number but use another width than the encoder would choose are
        // taken as chance matches and left out.
        if (number.ok && encodedArchiveNumberSize (number.value) == number.end - c - m.size())
            candidates.emplace_back (number.value, c);
    }
    // By number, each number's places in archive order.
    std::sort (candidates.begin(), candidates.end());

    for (const auto& pattern : patterns)
        for (const auto& slot : pattern.slots)
        {
            // A list shared by several slots is read once. This relies on noteLists getting an
            // entry for every list read, even one without notes.
            if (!slot.hasNoteList || project.noteLists.count (slot.noteList) != 0)
                continue;
            const auto n = slot.noteList;
            std::vector<NoteListRecord> kept;
            // Position 0 sorts before every other place of the same number, so this lands on the
            // first place of n.
            const auto first = std::lower_bound (candidates.begin(), candidates.end(),
                                                 std::pair<std::int64_t, std::uint64_t> (n, 0));
            for (auto it = first; it != candidates.end() && it->first == n; ++it)
            {
                const auto c = it->second;
                // Places of one number ascend, so once one reaches the pattern's start the rest
                // lie behind it too.
                if (c >= pattern.start)
                    break;
                auto list = readNoteList (view, c, version, table);
                if (list.ok && list.listNumber == n)
                    kept.push_back (std::move (list));
            }
            // Zero places means the list is missing, two or more that it is ambiguous; neither is
            // resolved by guessing.
            if (kept.size() != 1)
                throw Unreadable ("note list " + std::to_string (n) + " found at " + std::to_string (kept.size()) +
                                  " places");
            auto& list = kept.front();
            starts[list.start] = n;
            project.unreadableNotes += list.skipped;
            if (!list.audioEvents.empty())
                project.audioEventLists[n] = std::move (list.audioEvents);
            project.noteLists[n] = std::move (list.notes);
        }

    // List numbers must rise strictly with position. Lists 3 and 7 stored in that order pass; 7
    // before 3 throws, because 3 <= 7. Starting from 0 also turns away a first number of zero or
    // less.
    std::int64_t previous = 0;
    for (const auto& [position, number] : starts)
    {
        if (number <= previous)
            throw Unreadable ("note lists out of number order");
        previous = number;
    }
}

// Each section adds, for every pattern of its scene, the section length divided by the pattern
// length, rounded up. A pattern of 3840 ticks in a section of 10000 gives (3839 + 10000) / 3840 =
// 3 repetitions, the last one cut short.
std::int64_t songClipCount (const MaschineProject& project, const std::vector<SectionRecord>& sections)
{
    std::map<std::int64_t, std::int64_t> lengths;
    for (const auto& pattern : project.patterns)
        lengths.emplace (pattern.objectNumber, pattern.length);
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t count = 0;
    for (const auto& section : sections)
    {
        if (!section.hasScene)
            continue;
        for (const auto& scene : project.scenes)
        {
            if (scene.objectNumber != section.scene)
                continue;
            for (const auto pattern : scene.patterns)
            {
                // The lookup throws std::out_of_range for an unknown pattern, which the caller
                // does not catch as Unreadable. readMaschineScenes admits only known pattern
                // numbers. The length is a divisor and must be at least 1.
                const auto length = lengths.at (pattern);
                // Both lengths are at most 100,000,000: the sum cannot overflow.
                const auto repetitions = (length - 1 + section.length) / length;
                // Comparing with the room left, instead of adding first, keeps count from
                // overflowing.
                count = repetitions > largest - count ? largest : count + repetitions;
            }
        }
    }
    return count;
}

MaschineReadResult parseMaschineProject (const std::uint8_t* bytes, std::uint64_t size)
{
    MaschineReadResult result;
    const auto container = openMaschineContainer (bytes, size);
    if (!container.errorText.empty())
    {
        result.error = container.errorText;
        return result;
    }
    // The view points into the caller's bytes, so they must stay valid for the whole call.
    const ArchiveView view { bytes + container.archiveOffset, container.archiveSize };
    MaschineProject project;
    project.versionText = container.versionText;
    project.archiveOffset = container.archiveOffset;
    // Declared outside the try block because the scene stage needs the archive positions that the
    // project's own patterns do not keep.
    std::vector<PatternRecord> patterns;
    try
    {
        const auto head = readMaschineArchive (view);
        project.archiveVersion = head.version;
        project.tempo = head.tempo;
        project.numerator = head.numerator;
        project.denominator = head.denominator;
        const auto table = locateEventClasses (view);
        patterns = readMaschinePatterns (view, head.version, table.listClass);
        if (patterns.empty())
            throw Unreadable ("no pattern");
        std::set<std::int64_t> seen;
        for (const auto& pattern : patterns)
        {
            // Later lookups by object number keep one pattern per number, so a second one with the
            // same number would be lost without notice.
            if (!seen.insert (pattern.objectNumber).second)
                throw Unreadable ("duplicate pattern");
            project.patterns.push_back ({ pattern.objectNumber, pattern.name, pattern.length, pattern.slots });
        }
        readMaschineNoteLists (view, head.version, table, patterns, project);
        const auto sounds = readMaschineSounds (
            view, head.version, patterns,
            table.audioModuleFileFound ? std::optional<std::int64_t> (table.audioModuleFileClass) : std::nullopt);
        project.sounds = sounds.sounds;
        readSoundLevels (view, head.version, sounds, project.sounds);
        project.plugins = readMaschinePluginHosts (view, sounds);
        project.audioModuleFiles = sounds.audioModuleFiles;
        project.groups = readMaschineGroups (view, head.version, patterns, sounds);
    }
    catch (const Unreadable& failure)
    {
        // The two special cases are matched by exact message text, so the wording at the places
        // that throw them is part of this contract.
        const std::string message = failure.what();
        if (message == "version")
            result.error = "unknown Maschine version";
        else if (message == "no notes and no audio")
            result.error = "Maschine project without notes and audio";
        else
            result.error = "Maschine archive not readable: " + message;
        return result;
    }

    std::vector<SceneRecord> scenes;
    try
    {
        scenes = readMaschineScenes (view, project.archiveVersion, patterns);
        for (const auto& scene : scenes)
            project.scenes.push_back ({ scene.objectNumber, scene.name, scene.patterns });
        project.scenesRead = true;
    }
    catch (const Unreadable&)
    {
        project.scenes.clear();
        project.scenesRead = false;
    }

    try
    {
        // Thrown into this block's own catch, so that missing scenes leave the song in the same
        // state as any other song failure.
        if (!project.scenesRead)
            throw Unreadable ("no scenes");
        // 29 is the length of the class name, so the search matches the name together with its
        // length prefix. One occurrence is enough to leave the song unread.
        const std::string clipEvent = encodeArchiveNumber (29) + "NI::MASCHINE::DATA::ClipEvent";
        if (!findAllBytes (view, clipEvent, 0, view.size).empty())
            throw Unreadable ("clips in the song");
        auto sections = readMaschineSections (view, scenes);
        // Checked on the local sections before they are moved, so an overlong song leaves nothing
        // in the project.
        if (songClipCount (project, sections) > 10000)
            throw Unreadable ("song too long");
        project.sections = std::move (sections);
        project.songRead = true;
    }
    catch (const Unreadable&)
    {
        project.sections.clear();
        project.songRead = false;
    }
    result.project = std::move (project);
    return result;
}

} // namespace sarnik::maschine

/*
 * Checks the defaults, moves and copies of the project model, the known-or-missing value types it
 * is built from, and the calculation table. A value that is not there carries known as false,
 * origin 0 and a reason text, and the default tests hold those texts to their exact wording. Moves
 * are proved by comparing buffer addresses before and after, which is why filledProject uses lists
 * and long texts. The large-model test gives the destructor much to free and relies on the address
 * sanitizer to report errors, so without that tool it checks little more than the counts.
 */
#include "Core/Platform/WorkerPool.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/ScanResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

using namespace sarnik;

namespace
{
// Common shape for the different value types, so that one check can go over values of unlike types
// in a single list. The origin holds a plain code, where 0 goes with a missing value.
struct ReasonCase
{
    const char* field;
    bool present;
    std::int32_t origin;
    std::string reason;
};

// Reduces a Known value to the parts that tell whether it is missing; the value itself is dropped,
// so tests check that separately.
template <typename T>
ReasonCase caseOf (const char* field, const Known<T>& value)
{
    return { field, value.known, value.origin, value.reason };
}

// A list outcome names the same facts differently: ok stands for known, and extra is read as the
// origin. ListOutcome::of with ValueOrigin::computed sets extra to 1, and a failed list has 0.
template <typename T>
ReasonCase caseOf (const char* field, const ListOutcome<T>& value)
{
    return { field, value.ok, value.extra, value.reason };
}

// Expects every case to be missing with the same reason. Values with different reasons need one
// call each.
void expectMissing (const std::vector<ReasonCase>& cases, const std::string& reason)
{
    for (const auto& c : cases)
    {
        // Adds the field name to each failure message, since all cases fail on the same source
        // lines.
        SCOPED_TRACE (c.field);
        EXPECT_FALSE (c.present);
        EXPECT_EQ (c.origin, 0);
        EXPECT_EQ (c.reason, reason);
    }
}

ProjectTrack track (std::string id)
{
    ProjectTrack result;
    result.id = std::move (id);
    return result;
}

// A model with something in every kind of member, with texts too long for the
// small-string buffer so that a copy would show in their addresses.
Project filledProject()
{
    Project project;
    project.path = "/music/projects/a rather long project folder name/Song.dawproject";
    // 64 characters are well beyond the small-string buffer, so this text lives on the heap.
    project.sourceChecksum = std::string (64, 'a');
    // The title is present but empty, which differs from no title at all; the move test checks
    // that this difference survives.
    project.title = std::string();
    project.tracks.push_back (track ("track-1"));
    project.tracks.back().name = "Lead";
    project.clips.emplace_back();
    project.clips.back().track = "track-1";
    // Clips hold clips of their own, so a copy or move has to carry a nested list along.
    project.clips.back().innerClips.emplace_back();
    project.clipAnalyses.emplace_back();
    SoundingNote note;
    note.key = 60;
    // The analysis list has its own buffer two levels below the project, which lets the move test
    // see whether deep members are handed over as well.
    project.clipAnalyses.back().usedNotes = ListOutcome<SoundingNote>::of ({ note }, ValueOrigin::computed);
    project.devices.emplace_back();
    project.devices.back().track = "track-1";
    project.devices.back().format = "vst3";
    project.devices.back().name = "Synth";
    project.calcs.push_back ({ "notenzahl", 1 });
    return project;
}
} // namespace

// Copying a project duplicates all of its lists and texts, so an accidental copy, such as passing
// one by value, must not compile. A wanted copy has to be spelled out with assign.
static_assert (! std::is_copy_constructible_v<Project>, "a project is copied only through assign");
static_assert (! std::is_copy_assignable_v<Project>, "a project is copied only through assign");
static_assert (std::is_nothrow_move_constructible_v<Project> && std::is_nothrow_move_assignable_v<Project>);
// A scan result contains a project, so it can keep this promise only while the project's own move
// cannot throw.
static_assert (std::is_nothrow_move_constructible_v<ScanResult>);
// Growing lists move their elements only when the move cannot throw.
static_assert (std::is_nothrow_move_constructible_v<Clip>);
// These records can hold long lists. Were the move allowed to throw, a growing vector would copy
// each copyable element instead, which would still work but cost far more.
static_assert (std::is_nothrow_move_constructible_v<ClipAnalysis>);
static_assert (std::is_nothrow_move_constructible_v<SampleAnalysis>);

TEST (ProjectModel, defaultModelIsEmptyWithTheStoredReasonTexts)
{
    const Project project;

    EXPECT_TRUE (project.path.empty());
    EXPECT_TRUE (project.sourceChecksum.empty());
    EXPECT_TRUE (project.available);
    // The findings start as the text of an empty array and not as an empty text, so a reader of
    // this member gets valid JSON even if nothing was found.
    EXPECT_EQ (project.importFindings, "[]");
    EXPECT_EQ (project.deviceCount, 0);
    EXPECT_EQ (project.sourceModified, 0);
    EXPECT_EQ (project.sourceSize, 0);
    // Joined with or, a single flag that starts as true makes the check fail.
    EXPECT_FALSE (project.tempoAutomated || project.timeSigAutomated || project.tempoMapComplete);
    EXPECT_FALSE (project.scenesWithoutArrangement || project.sceneLengthsFromNotes
                  || project.scenesAfterArrangement || project.scenesLeftOut);
    EXPECT_FALSE (project.title.has_value() || project.tempo.has_value() || project.creator.has_value());
    EXPECT_TRUE (project.tracks.empty() && project.channels.empty() && project.scenes.empty()
                 && project.clips.empty() && project.markers.empty() && project.tempoChanges.empty()
                 && project.notCaptured.empty() && project.clipAnalyses.empty() && project.sampleAnalyses.empty()
                 && project.sampleRefs.empty() && project.missingSamples.empty()
                 && project.instrumentSamples.empty() && project.devices.empty() && project.locatedFiles.empty()
                 && project.chosenFiles.empty() && project.calcs.empty());

    // Each of these has its own reason, unlike the analysis records, whose values all start with
    // the same one. The date is written out field by field, as it carries a kind and seconds
    // besides the three shared members.
    const std::vector<std::pair<ReasonCase, std::string>> cases {
        { caseOf ("songKey", project.songKey), "nicht gerechnet" },
        { caseOf ("declaredKey", project.declaredKey), "Format liefert keine Projekttonart" },
        { { "dateInFile", project.dateInFile.known, project.dateInFile.origin, project.dateInFile.reason },
          "Format traegt kein Datum" },
        { caseOf ("barOffset", project.barOffset), "Format liefert keinen Taktversatz" },
    };
    for (const auto& [c, reason] : cases)
        expectMissing ({ c }, reason);

    EXPECT_EQ (project.dateInFile.kind, DateInFile::savedKind);
    EXPECT_EQ (project.dateInFile.seconds, 0);
}

TEST (ProjectModel, defaultAnalysisRecordsHaveEveryValueNotComputed)
{
    const ClipAnalysis clip;
    // Single values and list outcomes can stand in one list because caseOf picks its overload by
    // type. A new member of the record is checked only once it is added here.
    expectMissing ({ caseOf ("noteCount", clip.noteCount), caseOf ("pitchLow", clip.pitchLow),
                     caseOf ("pitchHigh", clip.pitchHigh), caseOf ("key", clip.key),
                     caseOf ("keyFits", clip.keyFits), caseOf ("fingerprint", clip.fingerprint),
                     caseOf ("usedTicks", clip.usedTicks), caseOf ("usedNotes", clip.usedNotes),
                     caseOf ("usedExpressions", clip.usedExpressions), caseOf ("similarity", clip.similarity),
                     caseOf ("labels", clip.labels) },
                   "nicht gerechnet");
    // The lists inside a missing value are empty, so code that walks them without asking for known
    // or ok first meets no elements.
    EXPECT_TRUE (clip.usedNotes.items.empty() && clip.labels.items.empty());
    EXPECT_TRUE (clip.usedExpressions.value.notes.empty() && clip.usedExpressions.value.curves.empty());
    EXPECT_TRUE (clip.similarity.value.melody.empty() && clip.similarity.value.rhythm.empty()
                 && clip.similarity.value.chord.empty());

    const SampleAnalysis sample;
    expectMissing ({ caseOf ("nameTempo", sample.nameTempo), caseOf ("nameKey", sample.nameKey),
                     caseOf ("headerDuration", sample.headerDuration),
                     caseOf ("headerChannels", sample.headerChannels),
                     caseOf ("headerSampleRate", sample.headerSampleRate) },
                   "nicht gerechnet");
    EXPECT_TRUE (sample.path.empty() && sample.labels.empty());
}

TEST (ProjectModel, defaultRecordsOfTheModel)
{
    EXPECT_EQ (ProjectDevice().format, "unknown");
    EXPECT_FALSE (ProjectDevice().track.has_value() || ProjectDevice().slot.has_value()
                  || ProjectDevice().enabled.has_value());

    const ClipContent content;
    EXPECT_EQ (content.kind, ContentKind::notes);
    EXPECT_TRUE (content.notes.empty() && content.filePath.empty() && content.warps.empty());
    EXPECT_FALSE (content.external.has_value());

    const Clip clip;
    EXPECT_EQ (clip.placement, ClipPlacement::arrangement);
    // Fixes the numbers behind the names, so that an enumerator inserted or moved in the enum
    // shows up here.
    EXPECT_EQ (static_cast<std::int32_t> (ClipPlacement::scene), 1);
    EXPECT_EQ (static_cast<std::int32_t> (ClipPlacement::inner), 2);
    EXPECT_FALSE (clip.unsupported.has_value() || clip.enable.has_value());

    // This member is an optional text that starts with the word true. It is not a boolean, and
    // unlike the external member of ClipContent it has a value from the start.
    EXPECT_EQ (InstrumentSample().external, std::optional<std::string> ("true"));
    EXPECT_EQ (TempoChangeRow().numerator, 0);
    EXPECT_EQ (TempoChangeRow().denominator, 0);

    const AudioHeader header;
    EXPECT_TRUE (header.container.empty() && header.coding.empty());
    EXPECT_EQ (header.frames + header.channels + header.sampleRate + header.bitsPerSample, 0);

    const ScanResult result;
    EXPECT_TRUE (result.error.isEmpty() && result.notice.isEmpty());
    EXPECT_EQ (result.project.importFindings, "[]");
}

TEST (ProjectModel, movingTakesTheListsAndTextsWithoutCopying)
{
    Project source = filledProject();
    // The addresses are taken before the move, since the source may not be relied on afterwards.
    // If the same buffers turn up in the target, nothing was copied.
    const auto* tracks = source.tracks.data();
    const auto* clips = source.clips.data();
    // This buffer belongs to the clip and not to the project, so it keeps its address only if the
    // clip list is handed over whole.
    const auto* inner = source.clips.front().innerClips.data();
    const auto* notes = source.clipAnalyses.front().usedNotes.items.data();
    const auto* pathBytes = source.path.data();

    Project moved (std::move (source));
    EXPECT_EQ (moved.tracks.data(), tracks);
    EXPECT_EQ (moved.clips.data(), clips);
    EXPECT_EQ (moved.clips.front().innerClips.data(), inner);
    EXPECT_EQ (moved.clipAnalyses.front().usedNotes.items.data(), notes);
    EXPECT_EQ (moved.path.data(), pathBytes);
    // The empty title is still a present value after the move and has not become a missing one.
    EXPECT_EQ (moved.title, std::optional<std::string> (""));

    Project target;
    // Gives the target a list of its own, so that the assignment has something to replace and not
    // just an empty model to fill.
    target.tracks.push_back (track ("old"));
    target = std::move (moved);
    EXPECT_EQ (target.tracks.data(), tracks);
    EXPECT_EQ (target.clips.data(), clips);
    EXPECT_EQ (target.devices.front().name, "Synth");

    // A moved-from model stays usable: it can be assigned to again.
    source = filledProject();
    EXPECT_EQ (source.tracks.size(), 1u);
    // Assigning a fresh model to one that was moved from brings back the defaults too, among them
    // the text of an empty findings array.
    moved = Project();
    EXPECT_TRUE (moved.tracks.empty());
    EXPECT_EQ (moved.importFindings, "[]");
}

namespace
{
/** A model large enough to be freed side by side, every clip with notes and an analysis. */
Project largeProject (int clipCount)
{
    // Starts with the one clip and the one analysis of filledProject, so every count is one higher
    // than clipCount: 500 gives 501.
    Project project = filledProject();
    for (int i = 0; i < clipCount; ++i)
    {
        // The reference holds until project.clips grows again. That happens only in the next
        // round, since the lists extended below are different ones.
        auto& clip = project.clips.emplace_back();
        clip.track = "track-1 with a name too long for the small-string buffer";
        auto& content = clip.contents.emplace_back();
        // The notes hold their numbers as text, with starts from 0.25 to 19.25, so each clip
        // brings many small strings to free.
        for (int n = 0; n < 20; ++n)
            content.notes.push_back ({ std::to_string (n) + ".25", "0.5", "60", "0.8", std::nullopt, "0.5", {} });
        clip.innerClips.emplace_back().name = std::string (40, 'i');
        auto& analysis = project.clipAnalyses.emplace_back();
        std::vector<SoundingNote> notes (20);
        notes.front().expressions.push_back ({ "pressure", std::string ("normalized"), { { 0, "0.5", "linear" } } });
        // The notes are copied here and moved in the next statement. In the opposite order this
        // copy would be taken from a list that had already been emptied.
        analysis.usedExpressions = KnownUsedExpressions::of (UsedExpressions { notes, {} }, ValueOrigin::computed);
        analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (notes), ValueOrigin::computed);
        analysis.fingerprint = KnownText::of (std::string (80, 'f'), ValueOrigin::computed);
    }
    return project;
}
} // namespace

TEST (ProjectModel, aLargeModelIsFreedWholeOnAnyThreadAndAfterMoves)
{
    // Whatever is freed twice or not at all shows under the address sanitizer.
    {
        // The inner block ends the life of the model right after the count, so it is freed on the
        // test's own thread before the next part begins.
        const Project project = largeProject (500);
        EXPECT_EQ (project.clips.size(), 501u);
    }

    // Freed inside the analysis threads' own work, several at once.
    WorkerPool::parallelFor (6, [] (std::size_t) { const Project project = largeProject (200); });

    // Moved into a scan result, assigned over and moved from: only the final owner frees.
    Project source = largeProject (300);
    // The target gets a sizeable model of its own, whose 101 clips have to be freed when the 301
    // of the source take their place.
    Project target = largeProject (100);
    target = std::move (source);
    EXPECT_EQ (target.clips.size(), 301u);
    {
        ScanResult result;
        // The project moves on into a shorter-lived owner, so it is freed at the end of this block
        // while target lives on in its moved-from state.
        result.project = std::move (target);
        EXPECT_EQ (result.project.clipAnalyses.size(), 301u);
    }
    // The source was moved from above and is now filled again, so its destructor has to free this
    // new content of 65 analyses and nothing of the old.
    source = largeProject (64);
    EXPECT_EQ (source.clipAnalyses.size(), 65u);
}

TEST (ProjectModel, assignCopiesDeeplyOnlyWhenAskedAndMovesAnRvalue)
{
    const Project original = filledProject();

    Project copy;
    // The original has no markers, so this one must be gone after assign: the call replaces the
    // whole content and does not merge lists.
    copy.markers.emplace_back();
    copy.assign (original);
    EXPECT_TRUE (copy.markers.empty());
    EXPECT_EQ (copy.path, original.path);
    EXPECT_EQ (copy.clips.size(), 1u);
    EXPECT_EQ (copy.clips.front().innerClips.size(), 1u);
    EXPECT_EQ (copy.clipAnalyses.front().usedNotes.items.front().key, 60);
    // Different addresses show that the copy owns its buffers, so changing or freeing one model
    // cannot touch the other.
    EXPECT_NE (copy.clips.data(), original.clips.data());
    EXPECT_NE (copy.path.data(), original.path.data());

    Project source = filledProject();
    const auto* clips = source.clips.data();
    Project target;
    // Given an rvalue, assign hands the buffers over, as the unchanged clip address shows. Without
    // std::move the same call would make the deep copy tested above.
    target.assign (std::move (source));
    EXPECT_EQ (target.clips.data(), clips);
}

TEST (KnownValues, buildersGiveTheKnownAndTheMissingShape)
{
    // A missing value keeps the default of its type, an empty text or 0, so the value alone does
    // not tell a real 0 from a missing one; known has to be asked.
    const auto text = KnownText::unknown ("fehler");
    EXPECT_FALSE (text.known);
    EXPECT_TRUE (text.value.empty());
    EXPECT_EQ (text.origin, 0);
    EXPECT_EQ (text.reason, "fehler");

    const auto number = KnownNumber::unknown ("keine_noten");
    EXPECT_FALSE (number.known);
    EXPECT_EQ (number.value, 0.0);
    EXPECT_EQ (number.origin, 0);
    EXPECT_EQ (number.reason, "keine_noten");

    const auto count = KnownCount::unknown ("mehrdeutig");
    EXPECT_FALSE (count.known);
    EXPECT_EQ (count.value, 0);
    EXPECT_EQ (count.reason, "mehrdeutig");

    // A known value has an empty reason, and its origin holds the code of the enumerator passed
    // in, here 2 for filename.
    const auto key = KnownText::of ("A minor", ValueOrigin::filename);
    EXPECT_TRUE (key.known);
    EXPECT_EQ (key.value, "A minor");
    EXPECT_EQ (key.origin, 2);
    EXPECT_TRUE (key.reason.empty());

    const auto ticks = KnownInteger::of (3840, ValueOrigin::computed);
    EXPECT_TRUE (ticks.known);
    EXPECT_EQ (ticks.value, 3840);
    EXPECT_EQ (ticks.origin, 1);
    EXPECT_TRUE (ticks.reason.empty());

    // The reason may be a whole sentence with details after the code word, and it is kept
    // unchanged.
    const auto failed = ListOutcome<RoleLabel>::failed ("nicht_unterstuetzt: Clip ohne duration und ohne playStop");
    EXPECT_FALSE (failed.ok);
    EXPECT_TRUE (failed.items.empty());
    EXPECT_EQ (failed.extra, 0);
    EXPECT_EQ (failed.reason, "nicht_unterstuetzt: Clip ohne duration und ohne playStop");

    const auto labels = ListOutcome<RoleLabel>::of ({ { "drums", "track_name" } }, ValueOrigin::computed);
    EXPECT_TRUE (labels.ok);
    EXPECT_EQ (labels.items.size(), 1u);
    // For a successful list, extra holds the origin code, here 1 for computed, while the failed
    // list above has 0.
    EXPECT_EQ (labels.extra, 1);
    EXPECT_TRUE (labels.reason.empty());

    // Even an unknown date has a kind, so known and not kind tells whether there is a date.
    const auto date = DateInFile::unknown ("kein Zeitstempel");
    EXPECT_FALSE (date.known);
    EXPECT_EQ (date.kind, 1);
    EXPECT_EQ (date.origin, 0);
    EXPECT_EQ (date.reason, "kein Zeitstempel");
}

TEST (KnownValues, originNamesAndCodes)
{
    // Codes outside 0 to 3 give a name of their own instead of failing, both just above the range
    // and below zero.
    const std::vector<std::pair<std::int32_t, std::string>> cases {
        { 0, "file" }, { 1, "computed" }, { 2, "filename" }, { 3, "filesystem" }, { 4, "unknown" }, { -1, "unknown" },
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ (valueOriginName (code), name) << code;

    EXPECT_EQ (originCode (ValueOrigin::file), 0);
    EXPECT_EQ (originCode (ValueOrigin::filesystem), 3);
}

TEST (CalcVersions, tableHasItsSeventyEightUniqueEntriesInOrder)
{
    const auto& table = calcVersions();
    // Both calls must return the same object, so references into the table stay good between calls
    // and callers need no copy.
    EXPECT_EQ (&table, &calcVersions());
    // Ends the test on a wrong size, because the fixed positions read further down, up to 76,
    // would otherwise lie outside a shorter table.
    ASSERT_EQ (table.size(), 78u);

    std::set<std::string> names;
    for (const auto& entry : table)
    {
        // insert reports false for a name already in the set, so a duplicate is named in the
        // message at once.
        EXPECT_TRUE (names.insert (entry.name).second) << entry.name;
        // Versions start at 1, which leaves 0 free for currentCalcVersion to mean that the table
        // has no such name.
        EXPECT_GE (entry.version, 1) << entry.name;
    }

    EXPECT_EQ (table.front().name, "notenzahl");
    // These fixed positions catch an entry inserted in the middle or moved, which the size and the
    // two ends might not reveal.
    EXPECT_EQ (table[19].name, "aehnlichkeit-c");
    EXPECT_EQ (table[41].name, "project-devices");
    EXPECT_EQ (table[75].name, "digitalperformer-audio-plugins");
    EXPECT_EQ (table[75].version, 2);
    EXPECT_EQ (table[76].name, "reaper-pluginnamen");
    EXPECT_EQ (table.back().name, "reaper-schleifenstart");
    EXPECT_EQ (table.back().version, 1);
}

TEST (CalcVersions, lookupIsByExactNameAndAMissingNameIsZero)
{
    // A found name gives its version, and anything else gives 0. Other case, an added space and
    // the printed form with @1 all count as different names, so a text made by calcVersionText has
    // to be split before it is looked up.
    const std::vector<std::pair<std::string, std::int32_t>> cases {
        { "aehnlichkeit-c", 2 },
        { "klingende-noten", 1 },
        { "wie-benutzt", 1 },
        { "fingerabdruck", 1 },
        { "tonart-c", 3 },
        { "audio-header", 4 },
        { "project-devices", 14 },
        { "fehlende-samples", 3 },
        { "sonar-plugin-art", 3 },
        // Not in the table: the tempo curve is recorded apart from it.
        { "tempo-verlauf", 0 },
        { "Fingerabdruck", 0 },
        { "fingerabdruck@1", 0 },
        { "fingerabdruck ", 0 },
        { "", 0 },
    };
    // The quotes in the message make the empty name and the one with a trailing space visible.
    for (const auto& [name, version] : cases)
        EXPECT_EQ (currentCalcVersion (name), version) << '"' << name << '"';
}

/*
 * Checks how role labels such as drums, bass or melody are derived from names, sample paths and
 * notes. Names are split into words, genre phrases are masked, and the remaining words are matched
 * against keywords; each label carries the source it came from. Notes are first reduced to
 * statistics, from which the drum verdict, the melody score and the role words follow.
 * trackRoleFromNotes joins both paths, with the drum verdict of the notes feeding back into the
 * reading of the names. The last test runs the same inputs through one shared NameRoleCache and
 * expects the results of an uncached scan.
 */
#include "Core/Analysis/Music/NameRoleCache.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Analysis/Music/NoteLabels.h"
#include "Core/Analysis/Music/RoleLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace sarnik;

namespace
{
// Labels as (label, source) pairs, so that comparisons print readably.
using Labels = std::vector<std::pair<std::string, std::string>>;

// Keeps the order of the labels, so a comparison of two results also checks how they are sorted.
Labels pairs (const std::vector<RoleLabel>& labels)
{
    Labels result;
    for (const auto& l : labels)
        result.emplace_back (l.label, l.source);
    return result;
}

TEST (RoleLabels, VocabularyAndKeywordTableAreConsistent)
{
    ASSERT_EQ (roleVocabulary.size(), 23u);
    // Positions matter as well as content: the sort key of a label is built from its place in this
    // table, so inserting a role in the middle shifts the numbers expected in LabelOrderKey.
    EXPECT_STREQ (roleVocabulary[0].label, "drums");
    EXPECT_STREQ (roleVocabulary[15].label, "kick");
    EXPECT_STREQ (roleVocabulary[22].label, "loop");
    EXPECT_EQ (roleGroup ("perc"), RoleGroup::drumElement);
    EXPECT_EQ (roleGroup ("percussion"), RoleGroup::family);
    EXPECT_EQ (roleGroup ("arp"), RoleGroup::function);
    EXPECT_EQ (roleGroup ("oneshot"), RoleGroup::sampleForm);
    // The lookup is case-sensitive; callers have to pass the label exactly as the vocabulary
    // spells it.
    EXPECT_EQ (roleGroup ("Drums"), std::nullopt);

    // Every keyword names a vocabulary role, and no keyword is listed twice for
    // the same match kind (a duplicate would hide a typo of another keyword).
    std::set<std::pair<std::string, int>> seen;
    for (const auto& entry : roleKeywords)
    {
        EXPECT_TRUE (roleGroup (entry.role).has_value()) << entry.keyword;
        // No keyword may lead to a sample form such as oneshot, so a name alone cannot produce one
        // through this table.
        EXPECT_NE (roleGroup (entry.role), RoleGroup::sampleForm) << entry.keyword;
        // insert reports false in second when the pair is already there. The same keyword with two
        // different match kinds is allowed.
        EXPECT_TRUE (seen.insert ({ entry.keyword, (int) entry.match }).second) << entry.keyword;
    }
}

// A prefix keyword accepts any word that begins with it, while exact and abbreviation both need
// the whole word. These two differ only later, when labels are made: an abbreviation then also
// needs a drum context, which keywordMatches does not look at.
TEST (RoleLabels, KeywordMatchKinds)
{
    const RoleKeyword prefix { "drum", KeywordMatch::prefix, "drums" };
    const RoleKeyword exact { "kit", KeywordMatch::exact, "drums" };
    const RoleKeyword abbreviation { "bd", KeywordMatch::abbreviation, "kick" };

    EXPECT_TRUE (keywordMatches (prefix, "drum"));
    EXPECT_TRUE (keywordMatches (prefix, "drums"));
    EXPECT_FALSE (keywordMatches (prefix, "dru"));
    EXPECT_FALSE (keywordMatches (prefix, "xdrum"));
    EXPECT_TRUE (keywordMatches (exact, "kit"));
    EXPECT_FALSE (keywordMatches (exact, "kits"));
    EXPECT_TRUE (keywordMatches (abbreviation, "bd"));
    EXPECT_FALSE (keywordMatches (abbreviation, "bds"));
}

TEST (RoleLabels, GenrePhraseMask)
{
    struct Case
    {
        // One entry per word; true takes the word out of the search for roles. In "Drum & Bass
        // Loop" the ampersand is no word, so three entries remain, whereas the "and" of "Drum and
        // Bass" is a word and keeps its own unmasked entry.
        const char* name;
        std::vector<bool> mask;
    };
    // Word order counts. "Drum Bass" is masked as a genre, but "Bass Drum" is not and can still
    // become a kick. In "Deep House Bass" the last word stays unmasked, so the bass role survives.
    const Case cases[] = {
        { "Future Bass Lead", { false, true, false } },
        { "Bass House", { true, false } },
        { "Bass Music", { true, false } },
        { "Deep House Bass", { true, false, false } },
        { "Vocal House", { true, false } },
        { "Piano House", { true, false } },
        { "Vocal Pop", { true, false } },
        { "Vocal Trance", { true, false } },
        { "Synthwave Lead", { true, false } },
        { "Drum & Bass Loop", { true, true, false } },
        { "Drums n Bass", { true, false, true } },
        { "Drum and Bass", { true, false, true } },
        { "Drum Bass", { true, true } },
        { "Drum and", { false, false } },
        { "Bass Drum", { false, false } },
        { "Future", { false } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (genrePhraseMask (nameWords (c.name)), c.mask) << c.name;
}

// The names are listed in order of precedence, clip before track before folder. drumHint stands
// for a drum context known from somewhere other than the names.
struct NamesCase
{
    std::vector<SourceName> names;
    bool drumHint;
    Labels labels;
};

SourceName clip (const char* text)
{
    return { text, "clip_name" };
}

SourceName track (const char* text)
{
    return { text, "track_name" };
}

SourceName folder (const char* text)
{
    return { text, "folder_name" };
}

// Each name is searched on its own, but the drum context is shared: "BD" counts once the track is
// called "Drums", and its label still names the clip as source. The UTF-8 literal is split before
// "chen" because a hex escape would otherwise swallow the letter c as a further digit.
TEST (RoleLabels, LabelsFromNames)
{
    // Family and function are filled separately. With an empty clip name, "Pad" on the track and
    // "Strings" on the folder, the family comes from the folder and the function from the track,
    // and strings is listed first because the vocabulary says so. With "Piano" on the clip and
    // "Snare" on the track, keys takes the family, so the snare finds no drums there and is
    // dropped; a drum hint brings it back beside keys, without adding drums.
    const NamesCase cases[] = {
        // Genre phrases mask their words.
        { { clip ("Drum & Bass Loop") }, false, {} },
        { { clip ("Future Bass Lead") }, false, { { "melody", "clip_name" } } },
        { { clip ("Deep House Bass") }, false, { { "bass", "clip_name" } } },
        // Drum elements bring their family.
        { { clip ("Kick 01") }, false, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("Bass Drum") }, false, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("BassDrum") }, false, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("Perc Loop") }, false, { { "percussion", "clip_name" }, { "perc", "clip_name" } } },
        { { clip ("Bassoon") }, false, {} },
        // Abbreviations need a drum context.
        { { clip ("BD") }, false, {} },
        { { clip ("BD") }, true, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("BD"), track ("Drums") }, false, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("hh") }, false, {} },
        { { clip ("closed hh") }, false, { { "drums", "clip_name" }, { "hihat", "clip_name" } } },
        { { clip ("open HH") }, false, { { "drums", "clip_name" }, { "hihat", "clip_name" } } },
        // A drum element drops "sub", "ep" and effects.
        { { clip ("Kick Sub") }, false, { { "drums", "clip_name" }, { "kick", "clip_name" } } },
        { { clip ("Sub Bass") }, false, { { "bass", "clip_name" } } },
        { { clip ("Snare FX") }, false, { { "drums", "clip_name" }, { "snare", "clip_name" } } },
        { { clip ("Snare EP") }, false, { { "drums", "clip_name" }, { "snare", "clip_name" } } },
        { { clip ("EP Chords") }, false, { { "keys", "clip_name" }, { "chords", "clip_name" } } },
        { { clip ("FX") }, false, { { "fx", "clip_name" } } },
        { { clip ("Re FX Nexus") }, false, {} },
        { { clip ("Plate Reverb Drums") }, false, {} },
        { { clip ("Big Hall"), track ("Drums") }, false, { { "drums", "track_name" } } },
        { { clip ("Top Line") }, false, { { "melody", "clip_name" } } },
        { { clip ("Top Riff") }, false, { { "melody", "clip_name" } } },
        { { clip ("Tops") }, false, { { "drums", "clip_name" } } },
        { { clip ("Top") }, false, { { "drums", "clip_name" } } },
        { { clip ("Battery 4") }, false, { { "drums", "clip_name" } } },
        { { clip ("Fl\xc3\xa4" "chen") }, false, { { "pad", "clip_name" } } },
        { { clip ("Streicher pizz") }, false, { { "strings", "clip_name" } } },
        // Precedence: each group comes from the first name that fills it.
        { { clip ("Lead"), track ("Drums") }, false, { { "drums", "track_name" }, { "melody", "clip_name" } } },
        { { clip ("Synth Lead"), track ("Bass Pad"), folder ("Keys") },
          false,
          { { "synth", "clip_name" }, { "melody", "clip_name" } } },
        { { clip (""), track ("Pad"), folder ("Strings") },
          false,
          { { "strings", "folder_name" }, { "pad", "track_name" } } },
        // Elements follow the first family name; without drums there they stay out.
        { { clip ("Snare"), track ("Piano") }, false, { { "drums", "clip_name" }, { "snare", "clip_name" } } },
        { { clip ("Piano"), track ("Snare") }, false, { { "keys", "clip_name" } } },
        { { clip ("Piano"), track ("Snare") }, true, { { "keys", "clip_name" }, { "snare", "track_name" } } },
        { {}, true, {} },
        { { clip (""), track ("") }, false, {} },
    };

    for (const auto& c : cases)
    {
        // Only for the failure message, as the table rows carry no name of their own.
        std::string what;
        for (const auto& n : c.names)
            what += "[" + n.text + "] ";
        EXPECT_EQ (pairs (labelsFromNames (c.names, c.drumHint)), c.labels) << what << c.drumHint;
    }
}

TEST (RoleLabels, LabelsComeOutInVocabularyOrder)
{
    // The words stand in a different order from the expected labels. One name may fill a group
    // with several roles, here drums and bass as well as kick, hihat and cymbal.
    const auto labels = pairs (labelsFromNames ({ clip ("Bass Arp Pad Chord Drums Kick Hat Ride") }, false));
    const Labels expected = { { "drums", "clip_name" }, { "bass", "clip_name" },  { "chords", "clip_name" },
                              { "pad", "clip_name" },   { "arp", "clip_name" },   { "kick", "clip_name" },
                              { "hihat", "clip_name" }, { "cymbal", "clip_name" } };
    EXPECT_EQ (labels, expected);
}

// The file name takes precedence over the folders, and a nearer folder over a farther one. Both
// slash and backslash separate the parts.
TEST (RoleLabels, SampleLabelsFromPath)
{
    struct Case
    {
        const char* path;
        Labels labels;
    };
    // In "Strings/Kit/Lead.aif" the file name gives melody and the nearer folder "Kit" gives
    // drums, so "Strings" comes too late for the family. "Pads/Keys/" ends in a separator and has
    // no file name, so both labels come from folders. In "Bass/.wav" nothing is left of the file
    // name once the extension is gone, and the folder answers.
    const Case cases[] = {
        { "/Samples/Drums/Kick 01.wav", { { "drums", "file_name" }, { "kick", "file_name" } } },
        { "C:\\Samples\\Drums\\Loop 01.wav", { { "drums", "folder_path" } } },
        { "Drums/Snares/Loop 01.wav", { { "drums", "folder_path" }, { "snare", "folder_path" } } },
        { "Strings/Kit/Lead.aif", { { "drums", "folder_path" }, { "melody", "file_name" } } },
        { "Bass.Loop.wav", { { "bass", "file_name" } } },
        { "Lead.wav", { { "melody", "file_name" } } },
        { ".wav", {} },
        { "Bass/.wav", { { "bass", "folder_path" } } },
        { "Pads/Keys/", { { "keys", "folder_path" }, { "pad", "folder_path" } } },
        { "Pad", { { "pad", "file_name" } } },
        { "", {} },
        { "//", {} },
        { "Halls/Piano.wav", { { "keys", "file_name" } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pairs (sampleLabelsFromPath (c.path)), c.labels) << c.path;
}
} // namespace

namespace
{
// Times and lengths are whole ticks here, 960 to the beat, and the key comes before the duration.
// Velocity and channel are unset by default, which is a case of its own for the statistics.
SoundingNote note (std::int64_t time, std::int32_t key, std::int64_t duration, std::optional<std::string> vel = {},
                   std::optional<std::int32_t> channel = {})
{
    SoundingNote n;
    n.time = time;
    n.key = key;
    n.duration = duration;
    n.vel = std::move (vel);
    n.channel = channel;
    return n;
}

// Places one note per step. With a duration above the step neighbouring notes overlap; with an
// equal one they just touch.
std::vector<SoundingNote> notesOnKeys (const std::vector<std::int32_t>& keys, std::int64_t step, std::int64_t duration,
                                       std::optional<std::string> vel = {})
{
    std::vector<SoundingNote> notes;
    for (size_t i = 0; i < keys.size(); ++i)
        notes.push_back (note ((std::int64_t) i * step, keys[i], duration, vel));
    return notes;
}

// A rock beat over one bar: kick and hihat, hihat, snare and hihat, hihat, ...
std::vector<SoundingNote> backbeat()
{
    std::vector<SoundingNote> notes;
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        const std::int64_t time = eighth * 480;
        notes.push_back (note (time, 42, 120));
        // Kicks fall on eighths 0 and 4, which are ticks 0 and 1920, and snares on eighths 2 and
        // 6, which are ticks 960 and 2880. Together with eight hihats that makes 12 hits.
        if (eighth % 4 == 0)
            notes.push_back (note (time, 36, 120));
        if (eighth % 4 == 2)
            notes.push_back (note (time, 38, 120));
    }
    return notes;
}

// The keys only rise, in steps of 2, 2, 1, 2, 2, 2, 1. That leaves just two distinct intervals,
// which the melody score below depends on.
const std::vector<std::int32_t> riseAndFall = { 60, 62, 64, 65, 67, 69, 71, 72 };

TEST (NoteLabels, StatisticsSweepOverlapsInTimeThenKeyOrder)
{
    // Given out of order; sorted they are C(0,55) B(0,60) A(960,64) D(3840,70).
    std::vector<SoundingNote> notes = {
        note (960, 64, 960, "0.5", 9),  note (0, 60, 1920, "1", 9),     note (100, 50, 0, "x"),
        note (0, 55, 480, "0.25", 9),   note (3840, 70, 960, "0.75"),
    };

    // Two notes sound over 0 to 480 and 960 to 1920, which makes 0.5 + 1 = 1.5 beats of chord
    // time. Some note sounds over 0 to 1920 and 3840 to 4800, which makes 3 beats, and the gap
    // between them is the 2 silent beats.
    const auto s = noteStatistics (notes);
    // The fifth note has length zero and is left out entirely, so neither its key 50 nor its
    // unreadable velocity "x" has an effect.
    EXPECT_EQ (s.count, 4);
    EXPECT_DOUBLE_EQ (s.keySum, 249);
    EXPECT_DOUBLE_EQ (s.durationSum, 4.5);
    EXPECT_DOUBLE_EQ (s.durationMax, 2);
    EXPECT_EQ (s.keyLow, 55);
    EXPECT_EQ (s.keyHigh, 70);
    EXPECT_DOUBLE_EQ (s.polyTime, 4.5);
    EXPECT_DOUBLE_EQ (s.soundTime, 3);
    EXPECT_DOUBLE_EQ (s.chordTime, 1.5);
    EXPECT_DOUBLE_EQ (s.silentTime, 2);
    EXPECT_DOUBLE_EQ (s.span, 5);
    EXPECT_EQ (s.keys, (std::vector<std::int32_t> { 55, 60, 64, 70 }));
    // Differences between neighbours in sorted order: 55 to 60, 60 to 64, 64 to 70. In the order
    // of the input they would come out differently.
    EXPECT_EQ (s.intervals, (std::vector<std::int32_t> { 5, 4, 6 }));
    // Velocities are scaled by 127 and rounded: 0.25 gives 31.75 and so 32, and 0.5 gives 63.5 and
    // so 64.
    EXPECT_EQ (s.velocities, (std::vector<std::int32_t> { 32, 127, 64, 95 }));
    EXPECT_TRUE (s.velocitiesKnown);
    // One sounding note without a channel is enough to make this false.
    EXPECT_FALSE (s.allOnDrumChannel);
    ASSERT_EQ (s.onsets.size(), 4u);
    EXPECT_EQ (s.onsets[2].time, 960);
    EXPECT_EQ (s.onsets[2].key, 64);

    // One unreadable velocity clears them all for good.
    notes[0].vel = "2";
    // This was the only sounding note off channel 9. The silent one still has no channel, but it
    // does not count.
    notes[4].channel = 9;
    const auto t = noteStatistics (notes);
    EXPECT_FALSE (t.velocitiesKnown);
    EXPECT_TRUE (t.velocities.empty());
    EXPECT_TRUE (t.allOnDrumChannel);

    // Touching notes: the end comes first, so they never sound together.
    const auto touching = noteStatistics ({ note (0, 60, 960), note (960, 62, 960) });
    EXPECT_DOUBLE_EQ (touching.chordTime, 0);
    EXPECT_DOUBLE_EQ (touching.polyTime, 2);

    // A long first note ends after the shorter ones that start later.
    const auto nested = noteStatistics ({ note (0, 60, 1920), note (480, 62, 480), note (960, 64, 960) });
    // Poly time adds up the lengths, 2 + 0.5 + 1 = 3.5 beats, while sound time counts overlapped
    // stretches once. The sweep has to remember the latest end so far; the end of the previous
    // note alone would not do.
    EXPECT_DOUBLE_EQ (nested.polyTime, 3.5);
    EXPECT_DOUBLE_EQ (nested.soundTime, 2);
    EXPECT_DOUBLE_EQ (nested.chordTime, 1.5);
    EXPECT_DOUBLE_EQ (nested.silentTime, 0);
    EXPECT_DOUBLE_EQ (nested.span, 2);

    const auto empty = noteStatistics ({ note (0, 60, 0) });
    EXPECT_EQ (empty.count, 0);
    // Without sounding notes the low key stays above the high key and both flags stay true.
    // Callers therefore have to look at the count before they rely on the other values.
    EXPECT_EQ (empty.keyLow, 127);
    EXPECT_EQ (empty.keyHigh, 0);
    EXPECT_TRUE (empty.allOnDrumChannel);
    EXPECT_TRUE (empty.velocitiesKnown);
    EXPECT_DOUBLE_EQ (empty.span, 0);
}

TEST (NoteLabels, StatisticsOfHugeTimesDoNotOverflow)
{
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    // The first note would end past the largest 64-bit value, and signed overflow is undefined in
    // C++. The test asks only for a positive span and a finite sum, not for exact figures.
    const auto s = noteStatistics ({ note (top - 10, 60, 960), note (0, 62, top) });
    EXPECT_EQ (s.count, 2);
    EXPECT_GT (s.span, 0);
    EXPECT_TRUE (std::isfinite (s.polyTime));
}

TEST (NoteLabels, IntervalAndVelocityTests)
{
    struct Case
    {
        std::vector<std::int32_t> intervals;
        bool varied;
        bool oneDirection;
    };
    // Three intervals fail both tests although all of them rise, while four can pass. Several
    // distinct sizes alone do not make a line varied: { 0, 7, 12, 1, -2 } has five and fails,
    // because only 1 and 2 lie outside 0, 7 and 12. Direction is judged by share, and exactly 3 of
    // 5 is not enough.
    const Case cases[] = {
        { { 1, 2, 3 }, false, false },           // too few
        { { 1, 2, 3, 4 }, true, true },          // four distinct, all rising
        { { 1, -1, 2, -2, 3 }, false, false },   // distinct absolutes 1, 2, 3 only
        { { 0, 7, 12, 1, -2 }, false, false },   // 0, 7, 12 do not count as varied
        { { 0, 7, 12, 1, 2, 3 }, true, true },   // four of six rising: above 0.6
        { { 1, 1, 1, -1, -1 }, false, false },   // 3 of 5 rising: not above 0.6
        { { -1, -2, -3, -4, 5 }, true, true },   // 4 of 5 falling
    };
    for (const auto& c : cases)
    {
        NoteStatistics s;
        s.intervals = c.intervals;
        EXPECT_EQ (variedIntervals (s), c.varied) << ::testing::PrintToString (c.intervals);
        EXPECT_EQ (mostlyOneDirection (s), c.oneDirection) << ::testing::PrintToString (c.intervals);
    }

    NoteStatistics v;
    // The mean is 112.5. The limit of 25 also tells the two kinds of deviation apart: dividing by
    // 3 instead of 4 would give exactly 25, which is not below it.
    v.velocities = { 100, 100, 100, 150 };  // population deviation 21.65
    EXPECT_TRUE (velocitySpreadBelow (v, 25));
    EXPECT_FALSE (velocitySpreadBelow (v, 21));
    v.velocities = { 90 };
    EXPECT_TRUE (velocitySpreadBelow (v, 0.5));
    // Unknown velocities never count as even, however wide the limit, so a missing value cannot
    // pass for a steady one.
    v.velocitiesKnown = false;
    v.velocities.clear();
    EXPECT_FALSE (velocitySpreadBelow (v, 1000));
}

TEST (NoteLabels, MelodyScoreUsesTwoBeatsForNotesThatStartTogether)
{
    // Eight notes at once: density 8 / 2 = 4 (+1), average key 63.5 (+1),
    // eight notes in one slot (+0.1), one distinct interval (+0).
    std::vector<SoundingNote> stacked;
    for (int k = 60; k < 68; ++k)
        stacked.push_back (note (0, k, 960));
    // Compared with a tolerance because tenths have no exact binary form and the sum may be off in
    // the last digits.
    EXPECT_NEAR (melodyScore (noteStatistics (stacked)), 2.1, 1e-9);

    // A scale, one note a beat: density 8/7, keys 66 on average, one note per
    // slot, intervals {1, 2}: 1 + 1 + 1 + 0.3.
    EXPECT_NEAR (melodyScore (noteStatistics (notesOnKeys (riseAndFall, 960, 960))), 3.3, 1e-9);

    // The same scale that scored 3.3 falls to 0 once its notes are on the drum channel. A single
    // note also scores 0.
    auto onDrumChannel = notesOnKeys (riseAndFall, 960, 960);
    for (auto& n : onDrumChannel)
        n.channel = 9;
    EXPECT_EQ (melodyScore (noteStatistics (onDrumChannel)), 0);
    EXPECT_EQ (melodyScore (noteStatistics ({ note (0, 60, 960) })), 0);
}

TEST (NoteLabels, DrumPattern)
{
    // Going through noteStatistics hands the pattern check its onsets sorted and without silent
    // notes, as it gets them in normal use.
    const auto onsetsOf = [] (const std::vector<SoundingNote>& notes) { return noteStatistics (notes).onsets; };

    EXPECT_TRUE (drumPatternConfirmed (onsetsOf (backbeat())));
    EXPECT_FALSE (drumPatternConfirmed ({}));

    // Hits 59 ticks apart share a slot; 60 apart they do not, and nothing is stacked.
    EXPECT_TRUE (drumPatternConfirmed (onsetsOf ({ note (0, 36, 10), note (59, 42, 10), note (960, 38, 10),
                                                   note (1019, 42, 10) })));
    // Here four slots hold one hit each. The hits and their order are those of the accepted case;
    // only the distance within a pair grew by one tick.
    EXPECT_FALSE (drumPatternConfirmed (onsetsOf ({ note (0, 36, 10), note (60, 42, 10), note (960, 38, 10),
                                                    note (1020, 42, 10) })));

    // Kick, snare and hihat always together: no pattern.
    std::vector<SoundingNote> together;
    for (int beat = 0; beat < 4; ++beat)
        for (const int key : { 36, 38, 42 })
            together.push_back (note (beat * 960, key, 10));
    EXPECT_FALSE (drumPatternConfirmed (onsetsOf (together)));

    // No hihat at all.
    auto noHihat = backbeat();
    std::erase_if (noHihat, [] (const SoundingNote& n) { return n.key == 42; });
    // Puts a snare on top of the first kick, so there is still a stacked slot and the missing
    // hihat is what decides.
    noHihat.push_back (note (0, 38, 10));
    EXPECT_FALSE (drumPatternConfirmed (onsetsOf (noHihat)));

    // 12 main hits of 16 is below four fifths.
    auto withToms = backbeat();
    // Key 45 is a tom. The four hits fall halfway between the eighths, at ticks 240, 1200, 2160
    // and 3120, and so leave the stacking of the beat as it was. The share of main hits drops to
    // 12 / 16 = 0.75.
    for (int i = 0; i < 4; ++i)
        withToms.push_back (note (i * 960 + 240, 45, 10));
    EXPECT_FALSE (drumPatternConfirmed (onsetsOf (withToms)));
}

TEST (NoteLabels, DrumKitVerdict)
{
    struct Case
    {
        const char* what;
        std::vector<SoundingNote> notes;
        bool drums;
    };
    // A kit can be recognised by its spread of keys or by its pattern. In the first row 37, 38 and
    // 42 fit D major but 36 does not, so 6 of 8 notes fit, which is too poor for a tuned part. The
    // backbeat uses only C, D and F sharp, all in G major, and passes on its stacked hits; the row
    // after it plays the same keys one at a time and fails.
    const Case cases[] = {
        // Major-scale fit 0.75.
        { "kick snare snare hihat", notesOnKeys ({ 36, 36, 37, 37, 38, 38, 42, 42 }, 480, 240), true },
        { "seven notes", notesOnKeys ({ 36, 36, 37, 37, 38, 38, 42 }, 480, 240), false },
        { "two elements", notesOnKeys ({ 36, 36, 37, 37, 38, 38, 39, 39 }, 480, 240), false },
        { "too high", notesOnKeys ({ 36, 37, 42, 60, 62, 64, 65, 67 }, 480, 240), false },
        { "eleven keys", notesOnKeys ({ 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45 }, 480, 240), false },
        // Fits G major fully, so only the pattern decides.
        { "backbeat", backbeat(), true },
        { "same hits one after another", notesOnKeys ({ 42, 36, 42, 42, 38, 42, 42, 36, 42, 42, 38, 42 }, 480, 120),
          false },
        // Fits C major fully and has no hihat for a pattern.
        { "tuned toms", notesOnKeys ({ 36, 38, 43, 45, 36, 38, 43, 45 }, 480, 240), false },
    };

    for (const auto& c : cases)
    {
        // The verdict is checked twice, directly and through noteRoleWords, so the two entry
        // points cannot drift apart.
        EXPECT_EQ (looksLikeDrumKit (noteStatistics (c.notes)), c.drums) << c.what;
        EXPECT_EQ (noteRoleWords (c.notes).drums, c.drums) << c.what;
    }
}

TEST (NoteLabels, DrumElementsOfKeys)
{
    // Keys 35 to 81 form the table, and the rows test both edges from inside and outside. The
    // elements are not contiguous: tom appears at 41 and again at 50, with hihat and cymbal in
    // between.
    const std::pair<std::int32_t, const char*> cases[] = {
        { 34, nullptr }, { 35, "kick" },   { 36, "kick" },   { 37, "snare" },  { 40, "snare" },  { 41, "tom" },
        { 42, "hihat" }, { 46, "hihat" },  { 49, "cymbal" }, { 50, "tom" },    { 54, "perc" },   { 59, "cymbal" },
        { 60, "perc" },  { 81, "perc" },   { 82, nullptr },  { 0, nullptr },   { 127, nullptr },
    };
    for (const auto& [key, element] : cases)
    {
        const auto found = drumElementOfKey (key);
        // A null element means that the key belongs to no drum. In the other branch value_or turns
        // a missing result into a failed comparison instead of an access to an empty optional.
        if (element == nullptr)
            EXPECT_FALSE (found.has_value()) << key;
        else
            EXPECT_EQ (found.value_or (""), element) << key;
    }
}

TEST (NoteLabels, NoteWords)
{
    struct Case
    {
        const char* what;
        std::vector<SoundingNote> notes;
        std::vector<std::string> words;
    };

    auto onChannel9 = std::vector<SoundingNote> { note (0, 60, 960, {}, 9) };
    // Each note stops 60 ticks before the next one starts, so the line never overlaps, and the
    // equal velocities give a spread of 0.
    const auto bassLine = notesOnKeys ({ 36, 38, 40, 41, 43 }, 960, 900, "0.8");

    std::vector<SoundingNote> pad;
    for (int bar = 0; bar < 3; ++bar)
        for (const int key : { 48, 55, 60 })
            pad.push_back (note (bar * 3840, key, 3840, "0.6"));

    // The velocities decide only when the other tests of a word pass.
    auto unevenBass = bassLine;
    // Every second note drops to 13 while the others stay at 102, a deviation of about 44. Keys
    // and timing are unchanged, so the lost word is due to the velocities alone.
    for (std::size_t i = 0; i < unevenBass.size(); i += 2)
        unevenBass[i].vel = "0.1";
    auto padWithABadVelocity = pad;
    // One bad value out of nine clears all velocities. The pad loses "pad", which needs them, and
    // keeps "chords", which does not.
    padWithABadVelocity[4].vel = "loud";
    auto evenBassOutOfOrder = bassLine;
    // Only positions in the vector are swapped; each note keeps its own time, so sorting restores
    // the line. The 0.78 below becomes 99 against 102 and stays within the allowed spread.
    std::swap (evenBassOutOfOrder[0], evenBassOutOfOrder[3]);
    evenBassOutOfOrder[1].vel = "0.78";

    std::vector<SoundingNote> plucks;
    // The steps 1, 2, 3, 4 and 5 make the intervals varied, and 96 ticks is a tenth of a beat,
    // which leaves mostly silence between the notes.
    const std::int32_t pluckKeys[] = { 60, 61, 63, 66, 70, 75, 60, 61, 63 };
    for (int i = 0; i < 9; ++i)
        plucks.push_back (note (i * 960, pluckKeys[i], 96));

    // The two triads mark the limit for chords: 480 ticks, half a beat, is long enough and 479 is
    // not.
    const Case cases[] = {
        { "no notes", {}, {} },
        { "silent note", { note (0, 36, 0, {}, 9) }, {} },
        { "one note on the drum channel", onChannel9, { "drums" } },
        { "one other note", { note (0, 60, 960) }, {} },
        { "bass line", bassLine, { "bass" } },
        { "bass line without velocities", notesOnKeys ({ 36, 38, 40, 41, 43 }, 960, 900), {} },
        { "pad", pad, { "pad", "chords" } },
        { "bass line played unevenly", unevenBass, {} },
        { "bass line out of order, nearly even", evenBassOutOfOrder, { "bass" } },
        { "pad with an unreadable velocity", padWithABadVelocity, { "chords" } },
        // Nine short notes in a high register also score as a line.
        { "plucks", plucks, { "pluck", "melody" } },
        { "scale", notesOnKeys (riseAndFall, 960, 960), { "melody" } },
        { "wide line", notesOnKeys ({ 48, 55, 60, 64, 67, 72 }, 960, 960), { "melody" } },
        { "held triad", { note (0, 60, 480), note (0, 64, 480), note (0, 67, 480) }, { "chords" } },
        { "short triad", { note (0, 60, 479), note (0, 64, 479), note (0, 67, 479) }, {} },
    };

    for (const auto& c : cases)
    {
        const auto result = noteRoleWords (c.notes);
        EXPECT_EQ (result.words, c.words) << c.what;

        std::vector<std::string> fromLabels;
        // trackRoleWords has to give the same words in the same order, with "notes" as the source
        // of each.
        for (const auto& label : trackRoleWords (c.notes))
        {
            EXPECT_EQ (label.source, "notes");
            fromLabels.push_back (label.label);
        }
        EXPECT_EQ (fromLabels, c.words) << c.what;
    }
}

TEST (NoteLabels, LabelOrderKey)
{
    // The values fit the position in the vocabulary times ten plus a rank for the source. Kick is
    // at position 15, so key_layout gives 150 + 4 and file_name 150 + 5. An unknown label sorts
    // behind the last known one, even when that one has an unknown source.
    EXPECT_EQ (labelOrderKey ({ "drums", "clip_name" }), 0);
    EXPECT_EQ (labelOrderKey ({ "bass", "notes" }), 23);
    EXPECT_EQ (labelOrderKey ({ "kick", "key_layout" }), 154);
    EXPECT_EQ (labelOrderKey ({ "kick", "file_name" }), 155);
    EXPECT_LT (labelOrderKey ({ "loop", "other" }), labelOrderKey ({ "unheard", "clip_name" }));
}

TEST (NoteLabels, ClipLabels)
{
    struct Case
    {
        const char* what;
        // A missing list and an empty one lead to the same result: the names decide alone.
        std::optional<std::vector<SoundingNote>> notes;
        ClipNames names;
        Labels labels;
    };

    const auto drumKit = notesOnKeys ({ 36, 36, 37, 37, 38, 38, 42, 42 }, 480, 240);
    const auto melody = notesOnKeys (riseAndFall, 960, 960);
    const auto bassLine = notesOnKeys ({ 36, 38, 40, 41, 43 }, 960, 900, "0.8");
    // Only 36 and 38 may yield elements. The 43 would be a tom but is silent, and 90 sounds but
    // lies outside the key table.
    const std::vector<SoundingNote> drumChannel = { note (0, 36, 100, {}, 9), note (480, 38, 100, {}, 9),
                                                    note (960, 36, 100, {}, 9), note (960, 36, 0, {}, 9),
                                                    note (1440, 90, 100, {}, 9), note (1920, 43, 0, {}, 9) };
    const std::vector<SoundingNote> offTable = { note (0, 90, 100, {}, 9), note (480, 100, 100, {}, 9) };

    // Elements are read from the keys only if the names give none: with "Kick" in the name the
    // snare on key 38 is not reported. Names also limit the words taken from the notes. A melody
    // under the name "Drums" adds nothing, and a bass line in a "Percussion" folder loses its bass
    // label, whereas "Keys" on the track leaves room for melody from the notes.
    const Case cases[] = {
        { "no note list", std::nullopt, { "Bass", "", {} }, { { "bass", "clip_name" } } },
        { "empty note list", std::vector<SoundingNote> {}, { "Bass", "", {} }, { { "bass", "clip_name" } } },
        { "no note list, no names", std::nullopt, {}, {} },
        { "drum kit, no element names",
          drumKit,
          { "Loop 1", "", {} },
          { { "drums", "notes" }, { "kick", "key_layout" }, { "snare", "key_layout" }, { "hihat", "key_layout" } } },
        { "named drums, melodic notes", melody, { "Drums", "", {} }, { { "drums", "clip_name" } } },
        { "named drums, drum notes",
          drumChannel,
          { "Drums", "", {} },
          { { "drums", "clip_name" }, { "drums", "notes" }, { "kick", "key_layout" }, { "snare", "key_layout" } } },
        { "named drums, keys off the table",
          offTable,
          { "Drums", "", {} },
          { { "drums", "clip_name" }, { "drums", "notes" } } },
        { "drum notes with an element name",
          drumChannel,
          { "Kick", "", {} },
          { { "drums", "clip_name" }, { "drums", "notes" }, { "kick", "clip_name" } } },
        // The drum verdict of the notes lets an abbreviation count.
        { "drum notes make BD a kick",
          drumChannel,
          { "BD", "", {} },
          { { "drums", "clip_name" }, { "drums", "notes" }, { "kick", "clip_name" } } },
        { "bass named and played", bassLine, { "Bass", "", {} }, { { "bass", "clip_name" }, { "bass", "notes" } } },
        { "folder percussion keeps only the drum word",
          bassLine,
          { "", "Loop", { "Stuff", "Percussion" } },
          { { "percussion", "folder_name" }, { "perc", "folder_name" } } },
        { "names and notes sort by label, then source",
          melody,
          { "", "Keys", { "Bass" } },
          { { "keys", "track_name" }, { "melody", "notes" } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pairs (trackRoleFromNotes (c.notes, c.names)), c.labels) << c.what;
}

TEST (NameRoleCache, SharedCacheGivesTheLabelsOfTheFreshScan)
{
    // One cache serves every clip of a project in turn, so the same name meets it
    // with and without a drum context, beside reverb names and drum words elsewhere.
    const auto drumKit = notesOnKeys ({ 36, 36, 37, 37, 38, 38, 42, 42 }, 480, 240);
    const auto melody = notesOnKeys (riseAndFall, 960, 960);
    const std::vector<SoundingNote> drumChannel = { note (0, 36, 100, {}, 9), note (480, 38, 100, {}, 9),
                                                    note (960, 42, 100, {}, 9) };

    struct Case
    {
        std::optional<std::vector<SoundingNote>> notes;
        ClipNames names;
    };

    // Some names return under other conditions: "BD" comes with and without drum notes, "Closed
    // HH" as folder and as clip. The last row repeats an earlier one in full, so it is answered
    // from names already seen.
    const Case cases[] = {
        { std::nullopt, { "BD", "Perc Loop", {} } },
        { drumChannel, { "BD", "Perc Loop", {} } },
        { melody, { "BD", "Keys", { "Drums" } } },
        { melody, { "BD", "Keys", {} } },
        { drumKit, { "Kick Sub", "Hall Drums", { "Bass" } } },
        { std::nullopt, { "Kick Sub", "Bass", {} } },
        { melody, { "Plate Verb", "Snare", { "Hall Drums" } } },
        { drumKit, { "Lead", "", { "", "Strings" } } },
        { std::vector<SoundingNote> {}, { "", "", {} } },
        { melody, { "Deep House Bass", "Drum and Bass", { "Closed HH" } } },
        { drumChannel, { "Closed HH", "EP FX", {} } },
        { melody, { "Closed HH", "EP FX", {} } },
        { drumKit, { "Lead", "", { "", "Strings" } } },
    };

    // Declared outside the loop on purpose, so that entries left by one case are met by the next.
    NameRoleCache cache;
    for (const auto& c : cases)
    {
        const auto fresh = pairs (trackRoleFromNotes (c.notes, c.names));
        EXPECT_EQ (pairs (trackRoleFromNotes (c.notes, c.names, cache)), fresh) << c.names.clipName;

        // Clip, track, then folders: the order is the precedence, and a different one would change
        // which name fills a group.
        std::vector<SourceName> names = { clip (c.names.clipName.c_str()), track (c.names.trackName.c_str()) };
        for (const auto& f : c.names.folderNames)
            names.push_back (folder (f.c_str()));
        // Both hints run against the same cache one after the other. An entry that had stored a
        // result for one hint would show up as a difference under the other.
        for (const bool drumHint : { false, true })
            EXPECT_EQ (pairs (labelsFromNames (names, drumHint, cache)), pairs (labelsFromNames (names, drumHint)))
                << c.names.clipName << " " << drumHint;
    }

    // Every distinct name text is scanned once, whatever the number of clips.
    EXPECT_EQ (cache.size(), 16u);
}
} // namespace

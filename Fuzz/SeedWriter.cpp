// Writes the seeds that only the program's own encoders can make well: notes,
// expressions, curve and used-expressions packets, and small binary Live sets
// in both byte orders. Usage: fuzz-seed-writer SEED_FOLDER; the target folders
// below it are created.

#include "AcidWrap.h"
#include "Core/Packets/ExpressionPackets.h"
#include "Core/Export/Logic/LogicPlists.h"
#include "Core/Formats/BinaryPlistBytes.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Luna/LunaSessionSql.h"
#include "MixcraftWrap.h"
#include "MpcSeeds.h"
#include "PluginStateSeeds.h"
#include "RetroSeeds.h"
#include "SonarWrap.h"
#include "Support/AcidProjectBytes.h"
#include "Support/BinarySetBytes.h"
#include "Support/LogicProjectBytes.h"
#include "Support/MixcraftProjectBytes.h"
#include "Support/ReasonSongWriter.h"
#include "Core/Readers/Maschine/MaschineTestProjects.h"
#include "Support/SonarProjectBytes.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using sarnik::CurvePoint;
using sarnik::NoteExpression;
using sarnik::ProjectNote;
using sarnik::SoundingNote;

// Returns false when the folder can't be made or the file can't be written. createDirectory also
// makes missing parents and succeeds on a folder that is already there, and replaceWithData
// overwrites, so a second run into the same place refreshes the seeds instead of failing.
bool writeSeed (const juce::File& folder, const char* name, const std::vector<std::uint8_t>& bytes)
{
    if (!folder.createDirectory().wasOk())
        return false;
    return folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}

// The notes differ in which optional parts they carry: the first sets its three optional strings,
// the second leaves them absent with no expressions, and the third sets the last one to an empty
// string, which is not the same as absent. main takes the curve seed from the first expression of
// the first note, so that note must keep at least one.
std::vector<ProjectNote> sampleNotes()
{
    // One point without a curve name and one with it, so both states of the optional occur in the
    // same expression.
    NoteExpression bend{
        "pitchBend", std::string ("semitones"), {{"0", "0", std::nullopt}, {"0.5", "2", std::string ("linear")}}};
    NoteExpression pressure{"polyPressure", std::nullopt, {{"0.25", "0.7", std::nullopt}}};
    return {
        {"0", "1", "60", std::string ("0.8"), std::string ("0"), std::string ("0.4"), {bend}},
        {"1.5", "0.25", "64", std::nullopt, std::nullopt, std::nullopt, {}},
        {"2", "2", "127", std::string ("1"), std::string ("15"), std::string (""), {pressure, bend}},
    };
}

// Used twice by main, alone for the sounding-notes seed and again inside the used expressions, so
// a change here alters both files.
std::vector<SoundingNote> sampleSoundingNotes()
{
    // Setting the members by name leaves the expressions empty; they are filled in afterwards for
    // the one note that has some.
    const auto note = [] (std::int64_t time, std::int32_t key, std::int64_t duration, std::optional<std::int32_t> channel,
                          std::optional<std::string> vel, std::optional<std::string> rel)
    {
        SoundingNote made;
        made.time = time;
        made.key = key;
        made.duration = duration;
        made.channel = channel;
        made.vel = std::move (vel);
        made.rel = std::move (rel);
        return made;
    };
    // The notes follow on from each other, 0 + 960 = 960 and 960 + 480 = 1440, and cover the
    // edges: channels 0, absent and 15, key 127, and a duration of 0 on the last note.
    std::vector<SoundingNote> notes {note (0, 60, 960, 0, std::string ("0.8"), std::string ("0.5")),
                                     note (960, 62, 480, std::nullopt, std::nullopt, std::nullopt),
                                     note (1440, 127, 0, 15, std::string ("1"), std::nullopt)};
    // Point times are integers here, unlike the strings of sampleNotes, and 0 and 480 both fall
    // within the first note's 960.
    notes[0].expressions = {
        {"pitchBend", std::string ("semitones"), {{0, "0", std::nullopt}, {480, "1", std::string ("hold")}}}};
    return notes;
}

using sarnik::test::SetBytes;

// The version bytes the seed sets carry.
constexpr std::initializer_list<std::uint8_t> seedVersion = {0x07, 0x00, 0x03, 0x01, 0x00};

// The smallest set with a value in it: one plan of one member, followed directly by that member's
// double. The flag picks the byte order, and main writes the set once in either order.
std::vector<std::uint8_t> tempoSet (bool big)
{
    SetBytes set (big);
    set.header (seedVersion).u32 (1).plan ("LiveDocument", {{u"Tempo", 0x17}}).f64 (120.0);
    return set.bytes;
}

// Every scalar marker, the three collection kinds and an object member.
std::vector<std::uint8_t> richSet (bool big)
{
    SetBytes set (big);
    // Counts the definitions that follow, three plans and three collections. Adding or removing
    // one means changing this number too, or the reader would take values for definitions or the
    // reverse.
    set.header (seedVersion).u32 (6);
    // The order of these members is the order in which the values must be written further down,
    // because the values carry no names. A member with marker 0 names another definition as its
    // type, and that definition says how its value is laid out.
    set.plan ("LiveDocument", {{u"On", 0x10},
                               {u"Count", 0x11},
                               {u"Gain", 0x12},
                               {u"Name", 0x14},
                               {u"Skip", 0x16},
                               {u"Time", 0x17},
                               {u"Big", 0x18},
                               {u"Kind", 0x20},
                               {u"Blob", 0x31},
                               {u"Volume", 0, "FloatValue"},
                               {u"Events", 0, "EventList"},
                               {u"Notes", 0, "NoteList"},
                               {u"Empty", 0, "Nothing"}});
    set.plan ("FloatValue", {{u"Value", 0x12}});
    set.collection ("EventList", -1);
    set.collection ("NoteList", -3);
    set.collection ("Nothing", -2);
    set.plan ("Event", {{u"Time", 0x17}, {u"Level", 0x11}});
    // The values start here with On, Count, Gain, Name and the sixteen bytes of Skip. The negative
    // count goes through an unsigned cast, so -7 is stored as 0xFFFFFFF9, and the name ends in a
    // letter outside ASCII.
    set.u8 (1)
        .u32 ((std::uint32_t)-7)
        .f32 (0.5f)
        .text (u"Bass\u00e9")
        .raw ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // Time, Big, Kind and Blob: the blob is its length, 2, and then that many bytes. The 32-bit
    // float on the next line is the value of Volume, whose plan FloatValue has a single member.
    set.f64 (1.5e300).u64 ((std::uint64_t)-42).ref ("Clip").u32 (2).raw ({0x0f, 0xa0});
    set.f32 (0.25f);
    // In this collection the items name their own type and carry a number, 5 and 6, ahead of the
    // Time and Level that the Event plan lays out.
    set.u32 (99).ref ("Event").u32 (5).f64 (4.0).u32 (3).ref ("Event").u32 (6).f64 (8.0).u32 (4).raw ({0, 9, 0});
    // The other collection form gives a count and one type name for the whole list, then the bare
    // bodies: 2, Event, then 1.0 with 60 and 2.0 with 61. The count has to match the bodies.
    set.u32 (2).ref ("Event").f64 (1.0).u32 (60).f64 (2.0).u32 (61);
    // The collection called Empty has no items, so a zero word is its whole value.
    set.u32 (0);
    return set.bytes;
}
/** A Reason song of one note track with a channel, and one audio track on a recording. */
sarnik::test::reason::Song reasonSeedSong()
{
    using namespace sarnik::test::reason;
    // The parts refer to each other by number: the tracks name devices 1 and 2, which appear in
    // the device list below, and the audio clip carries the 5 that its recording starts with.
    // Renumbering one side alone would leave the clip or track pointing at nothing.
    Song song;
    Track keys;
    keys.device = 1;
    keys.noteClips = { { 0, 61440, "Keys", false, { { 0, 7680, 60, 100, 0 }, { 15360, 7680, 64, 90, 1 } }, 30720 } };
    keys.tempoLane = { { 0, 61440, { { 0, 120000 }, { 30720, 90000, true } } } };
    Track take;
    take.device = 2;
    take.recordings = { { 5, 2, 120000, "Take", 1, 44100, 64 } };
    take.audioClips = { { 0, 15360, 0, 5, "", "Take" } };
    song.tracks = { keys, take };
    song.devices = { { 1, "Keys", "Subtractor", { { 6, 500 }, { 7, 10 } } }, { 2, "Audio", "X15 Main Mixer Disk Channel", {} },
                     { 3, "Mix", "X15 Main Mixer Mix Channel", { { 6, 734 } } } };
    song.cables = { { 3, 4, 2, 0 }, { 3, 5, 2, 1 } };
    song.plugins = { { 0, "Subtractor", "Subtractor", "Reason Studios" } };
    return song;
}

// Puts a selector byte ahead of the content. main uses it to write the same Reason song in three
// forms, with 0 before the file, 1 before the stream and 2 before the body.
std::vector<std::uint8_t> withMode (std::uint8_t mode, const std::vector<std::uint8_t>& bytes)
{
    // The braces make a vector holding the one byte. With parentheses the value would be taken as
    // a size, and mode 0 would give an empty vector without its selector.
    std::vector<std::uint8_t> out { mode };
    out.insert (out.end(), bytes.begin(), bytes.end());
    return out;
}
} // namespace

/** A SONAR project of both layouts whole, and the indexed one's body for the wrapped form. */
bool writeSonarSeeds (const juce::File& folder)
{
    using namespace sarnik::test;
    // One plan serves the three seeds, so they hold the same song and differ in layout alone. The
    // first track fills its optional settings and its plugin list; the second leaves them empty
    // and holds an audio clip in place of notes.
    SonarProjectPlan plan;
    SonarClipPlan clip;
    clip.name = "Verse";
    clip.notes = {{0, 60, 100, 960, 0}, {960, 64, 90, 480, 1}};
    clip.otherEvents = {sonarwriter::shortEvent (0xB0, 7, 100)};
    SonarClipPlan audio;
    audio.audio = true;
    audio.seconds = 2;
    audio.offset = 0.5;
    SonarPluginPlan plugin;
    plugin.name = "Delay";
    plugin.classId[0] = 0x02;
    plugin.classId[1] = 0xC9;
    plugin.classId[2] = 0x1A;
    plugin.classId[3] = 0x14;
    plan.tracks = {{"Keys", {clip}, 0.8, 0.5, {plugin}}, {"Drums", {audio}, {}, {}, {}}};
    plan.markers = {{3840, "Chorus"}};
    plan.audioFiles = {"kick.wav", "snare.wav"};
    plan.pieceLists = {{"AC01", {{1, 0, 0, 44100}, {2, 44100, 0, 44100}}}};
    bool ok = true;
    for (const bool single : {false, true})
    {
        plan.singleBlock = single;
        auto bytes = writeSonarProject (plan).bytes;
        // A leading 0 marks a whole project file; the bare body written at the end gets a 1
        // instead.
        bytes.insert (bytes.begin(), 0);
        // The write stands before the && so that an earlier failure doesn't keep the other layout
        // from being written.
        ok = writeSeed (folder, single ? "single-block-file" : "indexed-file", bytes) && ok;
    }
    // The loop leaves this true after its last pass, so it has to be cleared before the indexed
    // layout is built again for its body.
    plan.singleBlock = false;
    auto body = sarnik::fuzz::sonarBodyContent (writeSonarProject (plan).bytes);
    body.insert (body.begin(), 1);
    return writeSeed (folder, "indexed-body", body) && ok;
}

/** An ACID project with every kind of chunk, whole and as the chunks behind its header. */
bool writeAcidSeeds (const juce::File& folder)
{
    using namespace sarnik::test;
    AcidProjectPlan plan;
    plan.tempoChanges = {{24576 * 4, 400000}};
    AcidTrackPlan audio;
    audio.name = "Drums";
    audio.longHeader = true;
    audio.trackFile = "Loops\\drum.wav";
    audio.timeFlag = false;
    audio.media = {{2, "kick.wav", true}, {4, "Riff", {}}};
    audio.events = {{0, 24576, 0, 0, true, 0, {}}, {24576, 10000000, 5000000, 0.5, false, 0, {}}, {0, 24576 * 4, 0, 0, false, 1, {}}};
    audio.volume = 0.5f;
    audio.pan = -0.25f;
    audio.bus = 2;
    audio.effects = {{"EQ (VST3)", 0}, {"Delay", 1}};
    AcidTrackPlan named;
    named.name = "Keys";
    named.muted = true;
    plan.tracks = {audio, named};
    plan.pool = {{"Riff", {{0, 60, 100, 24576, 0x90}, {12288, 64, 90, 12288, 0x91}}, {{0, 1, 2, 3, 0xB0}}, 32}};
    plan.buses = {{2, "Reverb", 0.5, 0.25f}};
    plan.instruments = {{"Synth", "Keys", true}};
    auto bytes = writeAcidProject (plan).bytes;
    // Taken before the selector byte goes in front of the whole file; afterwards the content would
    // be shifted by one byte and no longer begin with the header.
    auto chunks = sarnik::fuzz::acidChunkContent (bytes);
    bytes.insert (bytes.begin(), 0);
    chunks.insert (chunks.begin(), 1);
    return writeSeed (folder, "project-file", bytes) && writeSeed (folder, "project-chunks", chunks);
}

/** A Logic ProjectData file with tracks, strips, a plugin slot, tempo, metre, a
    MIDI region with notes, an audio region and a marker; whole (form 0) and as
    the block run of the wrapped form (form 1). */
bool writeLogicSeeds (const juce::File& folder)
{
    using namespace sarnik::test::logic;
    Bytes signature (48, 0);
    signature[11] = 2;
    signature[12] = 4;
    Bytes audioFile (60, 0);
    put16 (audioFile, 8, 1);
    put16 (audioFile, 10, 'k');
    putText (audioFile, 20, "EVAW");
    put32 (audioFile, 40, 44100);
    // The blocks are tied together by object numbers. 88 and 92 are the two track objects, and
    // they return in the region events and in the track rows; 288 joins the MIDI region to its
    // sequence and notes, and 4 joins the audio region to its region and file blocks. The strip
    // and its plugin slot share 500. A number changed in one place must be changed in the others.
    const std::vector<Block> blocks {
        { "Envi", 0, 88, trackObjectPayload ("Keys", 1) },
        { "Envi", 0, 92, trackObjectPayload ("Loop", 2) },
        { "AuCO", 0, 0, stripPayload (0x29, 0, 64, 90u * 16777216u, 3, 0, 1, 0), 0, 500 },
        { "AuCO", 0, 0, stripPayload (0xAB, 0, 32, 0, 0, 3, 1, 1), 0, 501 },
        { "AuCU", 0, 0, slotPayload ("Vital", "Tyte", "aumu", "Vita", 0, 0), 0, 500 },
        { "EvSq", 3, 0, withEnd (events ({ tempoEvent (0, 120), tempoEvent (3840, 90) })) },
        { "EvSq", 1, 0, withEnd (signature) },
        { "EvSq", 0, 4, withEnd (events ({ regionEvent (32, 3840, 88, 288), regionEvent (36, 0, 92, 4) })) },
        { "MSeq", 0, 288, sequencePayload ("Intro", 7680) },
        { "EvSq", 0, 288, withEnd (events ({ noteEvent (0, 60, 100, 960), noteEvent (960, 64, 90, 480) })) },
        { "AuRg", 0, 4, Bytes (120, 0) },
        { "AuFl", 0, 4, audioFile },
        { "EvSq", 22, 4, withEnd (markerEvent (38400, 4)) },
        { "TxSq", 32, 4, textPayload (20, "Start") },
        { "Trak", 0, 4, rowPayload (88, 0), 0 },
        { "Trak", 0, 4, rowPayload (92, 1), 1 },
    };
    auto whole = fileOf (blocks);
    whole.insert (whole.begin(), 0);
    // The wrapped form: kind, group, object and length in words before each payload.
    const std::vector<std::pair<int, Bytes>> run { { 3, trackObjectPayload ("Keys", 1) },
                                                   { 4, stripPayload (0x29, 0, 64, 90u * 16777216u) },
                                                   { 1, withEnd (noteEvent (0, 60, 100, 960)) } };
    // Starts with the selector 1 of the wrapped form, where the whole file above has a 0.
    Bytes wrapped { 1 };
    for (const auto& [kind, payload] : run)
    {
        auto padded = payload;
        // Rounds the size up to a multiple of four, since the length is given in words: 13 bytes
        // become (13 + 3) / 4 * 4 = 16 and are announced as 4.
        padded.resize ((padded.size() + 3) / 4 * 4, 0);
        // The length in words is a single byte, so a payload added to the run must stay within 255
        // * 4 = 1020 bytes. A longer one would wrap the count, which would then disagree with the
        // bytes behind it.
        wrapped.insert (wrapped.end(), { std::uint8_t (kind), 0, 88, std::uint8_t (padded.size() / 4) });
        wrapped.insert (wrapped.end(), padded.begin(), padded.end());
    }
    return writeSeed (folder, "band", whole) && writeSeed (folder, "block-run", wrapped);
}

/** A Mixcraft project with every kind of block whole, and its block run for the wrapped form. */
bool writeMixcraftSeeds (const juce::File& folder)
{
    using namespace sarnik::test;
    MixcraftProjectPlan plan;
    plan.markers = {{0, 120, 4, 4, true, true, "Start"}, {8, 140, 3, 4, true, true, "Verse"}};
    MixcraftTrackPlan keys;
    keys.name = "Keys";
    keys.volume = 0.8;
    keys.pan = 0.25;
    keys.instruments = {{"Piano", 1}};
    keys.effects = {{"EQ", 1}, {"Delay", 0}};
    MixcraftClipPlan midi;
    midi.length = 8;
    midi.notes = {{0, 1, 60, 100, 0}, {1, 0.5, 64, 90, 1}};
    midi.events = {{0.5, 0xB0, 7, 100}};
    keys.clips = {midi};
    MixcraftTrackPlan drums;
    drums.audio = true;
    drums.name = "Drums";
    MixcraftClipPlan audio;
    audio.audio = true;
    audio.start = 4;
    audio.path = "kick.wav";
    drums.clips = {audio};
    plan.tracks = {keys, drums};
    plan.masterEffects = {{"Limiter", 1}};
    plan.busEffects = {{"Hall", 1}};
    // Kept unchanged, because both seeds start from it: one copies it and puts a 0 in front, the
    // other extracts the blocks, which needs the file without a selector byte.
    const auto file = writeMixcraftProject (plan).bytes;
    auto whole = file;
    whole.insert (whole.begin(), 0);
    auto blocks = sarnik::fuzz::mixcraftBlocks (file);
    blocks.insert (blocks.begin(), 1);
    return writeSeed (folder, "project-file", whole) && writeSeed (folder, "project-blocks", blocks);
}

/** Binary property lists: a sampler state, lists of every kind the conversion
    takes, and two of the lists our own writer puts into Logic packages. */
bool writePlistSeeds (const juce::File& folder)
{
    using namespace sarnik::test;
    // The references are positions in this list, counted from 0: the array at 0 points to objects
    // 1 to 6, and the dictionary at 6 takes 7 as its key and 8 as its value, the strings k and v.
    // An object inserted in the middle shifts those behind it, and the references must follow.
    const auto kinds = binaryPlist ({ { 0xA6, 1, 2, 3, 4, 5, 6 }, { 0x09 }, { 0x12, 0xFF, 0xFF, 0xFF, 0xFF },
                                      { 0x23, 0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A }, { 0x41, 0x00 },
                                      { 0x62, 0x00, 0xE9, 0x4E, 0x00 }, { 0xD1, 7, 8 }, plistAscii ("k"), plistAscii ("v") });
    return writeSeed (folder, "sampler-state", samplerState ({ "/Samples/kick.wav", "/Samples/snare.wav" }))
           && writeSeed (folder, "kinds", kinds) && writeSeed (folder, "logic-metadata", sarnik::logicMetaDataPlist())
           && writeSeed (folder, "logic-information", sarnik::logicProjectInformationPlist());
}

/** The database of the band session, made with SQLite in a scratch folder, with
    the statements run after its rows. */
bool writeLunaSeed (const juce::File& folder, const char* name, const std::vector<std::string>& after)
{
    // SQLite works on a file, so the database is built on disk and read back as bytes. After a
    // failed step ok stays false and the later statements are skipped, but closing and deleting
    // still run, so no scratch file is left behind on that path.
    const auto scratch = juce::File::createTempFile ("luna-seed.db");
    sqlite3* db = nullptr;
    bool ok = sqlite3_open (scratch.getFullPathName().toRawUTF8(), &db) == SQLITE_OK
              && sqlite3_exec (db, sarnik::test::lunaSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& statement : sarnik::test::lunaBandSessionSql())
        ok = ok && sqlite3_exec (db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec (db, "INSERT INTO effects VALUES (2, NULL, 'com.appl.au.aumu_samp', 'Sampler', 65, 1, 1, NULL)",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    // These run last because they may drop and replace tables that the schema and the session rows
    // have set up.
    for (const auto& statement : after)
        ok = ok && sqlite3_exec (db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The database is closed before its file is read, so SQLite has finished with it, and before
    // it is deleted, which an open handle can prevent on some systems.
    sqlite3_close (db);
    juce::MemoryBlock bytes;
    ok = ok && scratch.loadFileAsData (bytes);
    scratch.deleteFile();
    const auto* begin = static_cast<const std::uint8_t*> (bytes.getData());
    return ok && writeSeed (folder, name, std::vector<std::uint8_t> (begin, begin + bytes.getSize()));
}

/** The band session, and one whose tables are views that never end, never yield a
    row or make a name of 100 MB, beside a column computed at each read. */
bool writeLunaSeeds (const juce::File& folder)
{
    // The recursion has no condition to stop it: it starts at 1 and adds one row after another for
    // as long as a reader asks.
    const std::string endless = "WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";
    // A view's query is stored as text and not run when it is created, so this seed is quick to
    // make and small; the cost falls on whoever reads it. The tables are dropped first because a
    // view can't share a table's name. In tempo_map the filter n < 0 rejects the rows counted up
    // from 1, so the search goes on without yielding one.
    return writeLunaSeed (folder, "band-session", {})
           && writeLunaSeed (folder, "view-session",
                             { "DROP TABLE tracks",
                               "CREATE VIEW tracks (rowid, uid, name, track_type, ord) AS " + endless
                                   + "SELECT n, 't' || n, 'n', 0, 0 FROM r",
                               "DROP TABLE tempo_map",
                               "CREATE VIEW tempo_map (rowid, tick, time, tempo) AS " + endless
                                   + "SELECT n, 0, 0, '120' FROM r WHERE n < 0",
                               "DROP TABLE markers",
                               "CREATE VIEW markers (rowid, location, name) AS SELECT 1, 0, printf ('%.*c', 100000000, 'x')",
                               "DROP TABLE controls",
                               "CREATE TABLE controls (fk_output INTEGER, type INTEGER, value TEXT AS (hex (zeroblob (1000))))" });
}

// DAWproject plugin states in the packed form of their target: project.xml and
// the five state files, each behind its two length bytes; the presets are real.
std::vector<std::uint8_t> packedStateParts (const std::vector<std::string>& parts)
{
    std::vector<std::uint8_t> out{1};
    for (const auto& part : parts)
    {
        // Low byte first: a part of 300 bytes, 0x012C, is announced as 0x2C, 0x01. Two bytes hold
        // sizes up to 65535, so a longer part would be announced too short.
        out.push_back ((std::uint8_t) (part.size() & 0xFF));
        out.push_back ((std::uint8_t) (part.size() >> 8));
        out.insert (out.end(), part.begin(), part.end());
    }
    return out;
}

bool writeDawprojectStateSeeds (const juce::File& folder)
{
    const std::string classId = "0123456789ABCDEF0123456789ABCDEF";
    const std::string clapId = "org.sarnik.seed";
    sarnik::Vst3State vst3;
    vst3.classId = classId;
    vst3.componentState = {1, 2, 3, 4};
    vst3.controllerState = {5, 6};
    vst3.hasControllerState = true;
    std::vector<std::uint8_t> vstPreset, clapPreset;
    // Both presets are encoded before anything is written, so a failure here leaves neither of the
    // two seeds behind from this run.
    if (! vst3.writeVstPreset (vstPreset) || ! sarnik::writeClapPreset (clapId, {7, 8, 9}, clapPreset))
        return false;
    // The explicit length of 28 is needed because the text contains zero bytes, at which a plain
    // conversion would stop. The literal is split after \x20 because the F that follows would
    // otherwise be read as another hex digit. The bytes 0x04 0xD2 are 1234, the device ID given to
    // the Vst2Plugin below.
    const std::string fxp ("CcnK\0\0\0\x20" "FxCk\0\0\0\x01" "\0\0\x04\xD2" "\0\0\0\x01\0\0\0\0", 28);
    const std::string plist = "<plist version=\"1.0\"><dict><key>type</key><integer>1635085685</integer>"
                              "<key>subtype</key><integer>1</integer><key>manufacturer</key><integer>2</integer>"
                              "</dict></plist>";
    // The extra text goes directly in front of the path attribute, so it must bring its own
    // trailing space, as the external attribute does below.
    const auto device = [] (const char* element, const std::string& id, const char* path, const char* extra = "")
    {
        return std::string ("<") + element + " deviceID=\"" + id + "\" deviceName=\"" + element
               + "\" deviceRole=\"instrument\"><Enabled value=\"true\"/><State " + extra + "path=\"" + path
               + "\"/></" + element + ">";
    };
    // The two seeds differ in the application name alone. The second track is nested in the first,
    // so devices sit at two depths, and the last device reaches its preset through a path that
    // climbs out of the folder with two dots.
    const auto xml = [&] (const char* application)
    {
        return std::string ("<Project version=\"1.0\"><Application name=\"") + application
               + "\" version=\"1\"/><Structure><Track id=\"t1\"><Channel id=\"c1\"><Devices><Equalizer/>"
               + device ("Vst3Plugin", classId, "s/0.vstpreset") + device ("ClapPlugin", clapId, "s/1.clap-preset")
               + "</Devices></Channel><Track id=\"t2\"><Channel id=\"c2\"><Devices>"
               + device ("Vst2Plugin", "1234", "s/2.fxp") + device ("AuPlugin", classId, "s/3.aupreset")
               + device ("Vst3Plugin", "001DCD3345D14A13B59DAECF75A37536", "s/4")
               + device ("ClapPlugin", clapId, "../s/1.clap-preset", "external=\"false\" ")
               + "</Devices></Channel></Track></Track></Structure></Project>";
    };
    const std::string vstText (vstPreset.begin(), vstPreset.end());
    const std::string clapText (clapPreset.begin(), clapPreset.end());
    // The parts after the XML stand in the order of the paths s/0 to s/4. The fifth repeats the
    // first preset, so the device at s/4 has a class ID that differs from the one the preset was
    // written with.
    return writeSeed (folder, "plugins", packedStateParts ({xml ("Seed"), vstText, clapText, fxp, plist, vstText}))
           && writeSeed (folder, "plugins-cubase",
                         packedStateParts ({xml ("Cubase Pro"), vstText, clapText, fxp, plist, vstText}));
}

// A plan that declares 0x7FFFFFFF members and lists as many of five bytes as the file
// holds: refused at its count, before a member is read.
std::vector<std::uint8_t> planCountPastEnd (bool big)
{
    SetBytes set (big);
    // The name and the count are written by hand instead of through plan, so that the count can
    // disagree with the members: 200 of them at five bytes come to 1000 bytes, against a declared
    // 2147483647.
    set.header (seedVersion).u32 (1).ref ("LiveDocument").u32 (0x7FFFFFFF);
    for (int member = 0; member < 200; ++member)
        set.text (u"").u8 (0x11);
    return set.bytes;
}

// A REAPER project of one line of more tokens than a piece of the tokenizer holds, which
// it counts before it takes room for them.
std::vector<std::uint8_t> wideLineProject()
{
    std::string text = "<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000\n<TRACK\nZZ";
    // This number has to stay above what one piece of the tokenizer holds, or the seed no longer
    // reaches that case. The loop adds 33000 bytes to the line that starts with ZZ.
    for (int token = 0; token < 16500; ++token)
        text += " 1";
    text += "\n>\n>\n";
    return std::vector<std::uint8_t> (text.begin(), text.end());
}

// Goes on after a failed seed so that one run writes as many as it can. The exit code is 0 when
// everything was written, 1 when something failed and 2 for a wrong number of arguments.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: fuzz-seed-writer SEED_FOLDER\n");
        return 2;
    }
    // A relative argument is resolved against the working directory, while an absolute one is
    // taken as it is; a juce::File built straight from a relative path would not be valid.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto notesFolder = root.getChildFile ("notes-packet");
    const auto expressionsFolder = root.getChildFile ("expression-packets");
    const auto binaryFolder = root.getChildFile ("binary-set");

    bool ok = true;
    std::vector<std::uint8_t> bytes;
    // Writes whatever the shared buffer holds at the time of the call. The encoders fill that
    // buffer while the arguments are evaluated, before this body runs, and an error text they
    // return is printed and the seed skipped. Callers that fill the buffer themselves pass {}, an
    // empty error.
    auto write = [&] (const juce::File& folder, const char* name, const std::string& error)
    {
        if (!error.empty())
        {
            std::fprintf (stderr, "fuzz-seed-writer: %s: %s\n", name, error.c_str());
            ok = false;
            return;
        }
        ok = writeSeed (folder, name, bytes) && ok;
    };

    const auto notes = sampleNotes();
    write (notesFolder, "notes", sarnik::encodeNotesPacket (notes, bytes));
    // An empty list of notes, so the packet without content is among the seeds as well.
    write (notesFolder, "no-notes", sarnik::encodeNotesPacket ({}, bytes));
    write (notesFolder, "sounding-notes", sarnik::encodeSoundingNotes (sampleSoundingNotes(), bytes));

    write (expressionsFolder, "expressions", sarnik::encodeExpressionsPacket (notes, bytes));
    // The points of the pitch bend on the first sample note, encoded without the expression around
    // them.
    write (expressionsFolder, "curve", sarnik::encodeCurvePacket (notes[0].expressions[0].points, bytes));
    sarnik::UsedExpressions used;
    used.notes = sampleSoundingNotes();
    sarnik::SoundingCurve curve;
    curve.expression = "channelController";
    curve.channel = "0";
    curve.controller = "74";
    curve.points = {{0, "0.25", std::nullopt}, {960, "1", std::string ("linear")}};
    used.curves.push_back (curve);
    write (expressionsFolder, "used-expressions", sarnik::encodeUsedExpressionsPacket (used, bytes));

    for (const bool big : {false, true})
    {
        bytes = tempoSet (big);
        write (binaryFolder, big ? "tempo-big" : "tempo-little", {});
        bytes = richSet (big);
        write (binaryFolder, big ? "rich-big" : "rich-little", {});
        bytes = planCountPastEnd (big);
        write (binaryFolder, big ? "plan-count-past-end-big" : "plan-count-past-end-little", {});
    }
    bytes = wideLineProject();
    write (root.getChildFile ("reaper-project"), "wide-line", {});
    const auto reasonFolder = root.getChildFile ("reason-song");
    const auto song = reasonSeedSong();
    bytes = withMode (0, sarnik::test::reason::songFile (song));
    write (reasonFolder, "song-file", {});
    bytes = withMode (1, sarnik::test::reason::songStream (song));
    write (reasonFolder, "song-stream", {});
    bytes = withMode (2, sarnik::test::reason::songBody (song));
    write (reasonFolder, "song-body", {});

    // Maschine projects: the archive to be wrapped (odd first byte) and the whole file (even).
    const auto maschineFolder = root.getChildFile ("maschine-project");
    // The file names below tell 12 from everything else, so a third version added here would
    // overwrite the seeds of version 20 until it gets a name of its own.
    for (const std::uint32_t version : {12u, 20u})
    {
        const auto project = sarnik::test::maschine::bandProject (version);
        const auto archive = "\x01" + sarnik::test::maschine::maschineArchive (project);
        // Built with a count because a "\0" literal would be read as an empty string and add no
        // byte, leaving the file without its even selector.
        const auto file = std::string (1, '\0') + sarnik::test::maschine::maschineFile (project);
        bytes.assign (archive.begin(), archive.end());
        write (maschineFolder, version == 12 ? "band-12-archive" : "band-20-archive", {});
        bytes.assign (file.begin(), file.end());
        write (maschineFolder, version == 12 ? "band-12-file" : "band-20-file", {});
    }
    // From here on the helpers build and write their own seeds. The call stands before && ok, so
    // an earlier failure doesn't skip the later groups.
    ok = writeSonarSeeds (root.getChildFile ("sonar-project")) && ok;
    ok = writePlistSeeds (root.getChildFile ("plist-writer")) && ok;
    ok = writeLunaSeeds (root.getChildFile ("luna-session")) && ok;
    ok = writeAcidSeeds (root.getChildFile ("acid-project")) && ok;
    ok = writeMixcraftSeeds (root.getChildFile ("mixcraft-project")) && ok;
    ok = writeLogicSeeds (root.getChildFile ("logic-import")) && ok;
    // Takes the root and not a target folder, because its seeds go to several targets, the shared
    // retro-import folder among them.
    ok = sarnik::fuzz::writeRetroSeeds (root) && ok;
    ok = sarnik::fuzz::writeMpcSeeds (root) && ok;
    ok = writeDawprojectStateSeeds (root.getChildFile ("dawproject-plugin-states")) && ok;
    ok = sarnik::fuzz::writePluginStateSeeds (root.getChildFile ("plugin-state-units")) && ok;
    return ok ? 0 : 1;
}

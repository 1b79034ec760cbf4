#pragma once

// The seeds of the retro targets, built with the tests' own layouts: tunes
// that play a scale, Sidplayer songs with and without a sidecar, GoatTracker
// songs of each identifier, and one small file of each sequencer format.

#include "Core/Readers/Retro/CakewalkWrk/WrkBytes.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerBytes.h"
#include "Core/Readers/Retro/Kcs/KcsBytes.h"
#include "Core/Readers/Retro/Notator/NotatorBytes.h"
#include "Core/Readers/Retro/Pro24/Pro24Bytes.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik::fuzz
{

/** Writes the seeds below the folder, one folder per target; false when one could not be written. */
inline bool writeRetroSeeds (const juce::File& root)
{
    using namespace retrotest;
    bool ok = true;
    const auto seed = [&] (const char* target, const char* name, const Bytes& bytes, int mode = -1)
    {
        Bytes out;
        if (mode >= 0)
            out.push_back ((std::uint8_t) mode);
        out.insert (out.end(), bytes.begin(), bytes.end());
        const auto folder = root.getChildFile (target);
        ok = folder.createDirectory().wasOk() && folder.getChildFile (name).replaceWithData (out.data(), out.size()) && ok;
    };

    // GoatTracker songs of each identifier.
    for (const char* identifier : { "GTS!", "GTS2", "GTS3", "GTS5" })
    {
        GoatTrackerBytes song;
        song.identifier = identifier;
        song.tables = std::string (identifier) == "GTS2" ? 3 : 4;
        const int voices = std::string (identifier) == "GTS5" ? 6 : 3;
        song.subtunes = { std::vector<Bytes> ((std::size_t) voices, orderlist ({ 0xD1, 0, 0xE2, 1 })),
                          std::vector<Bytes> ((std::size_t) voices, orderlist ({ 1 })) };
        song.patterns = { pattern (8, { { 0, { 0x70, 1, 0, 0 } }, { 4, { 0xBE, 0, 0x0F, 3 } } }),
                          pattern (4, { { 1, { 0x74, 1, 3, 0 } } }) };
        const auto bytes = std::string (identifier) == "GTS!" ? song.legacyLayout() : song.tableLayout();
        seed ("goattracker", identifier + 3, bytes);
        seed ("retro-import", (std::string ("goattracker-") + (identifier + 3)).c_str(), bytes, 2);
    }
    {
        // A second subtune on one voice: the others hold the end mark alone.
        GoatTrackerBytes song;
        song.identifier = "GTS4";
        song.subtunes = { std::vector<Bytes> (3, orderlist ({ 0 })), { orderlist ({ 0 }), { 0xFF, 0 }, { 0xFF, 0 } } };
        song.patterns = { pattern (4, { { 0, { 0x70, 1, 0, 0 } } }) };
        seed ("goattracker", "4-empty-voices", song.tableLayout());
    }
    // The music in the later subtunes, the first one silent.
    seed ("goattracker", "5-music-off-first", musicOffFirstSong().tableLayout());

    // Sidplayer: phrases, a repeat, a tempo word; the sidecar of the same length.
    const Voice phrased { tempoWord (120), define (1), quarterC(), noteWord (5, 3, 3), phraseEnd(), repeatStart (2),
                          call (1), repeatEnd(), measure (1), halt() };
    const Voice plain { quarterC(), rest (4), noteWord (3, 5, 4, 0x20), halt() };
    const auto mus = sidplayerFile (phrased, plain, plain);
    const auto str = sidplayerFile (plain, phrased, plain);
    Bytes both = mus;
    both.insert (both.end(), str.begin(), str.end());
    seed ("sidplayer", "song", mus, 0);
    seed ("sidplayer", "song-and-sidecar", both, 1);
    seed ("retro-import", "sidplayer", mus, 1);
    seed ("retro-import", "sidplayer-and-sidecar", both, 9);

    // SID tunes: the three scale players.
    SidFileFields rsid;
    rsid.rsid = true;
    const std::pair<const char*, Bytes> tunes[] = { { "psid-scale", sidFile (psidScale()) },
                                                    { "rsid-irq-scale", sidFile (rsidIrqScale(), rsid) },
                                                    { "rsid-nmi-scale", sidFile (rsidNmiScale(), rsid) } };
    for (const auto& [name, bytes] : tunes)
    {
        seed ("sid-file", name, bytes);
        seed ("retro-import", name, bytes, 0);
    }
    for (const auto& [name, code, rsidTune] : { std::tuple { "psid-scale", psidScale(), false },
                                                std::tuple { "rsid-irq-scale", rsidIrqScale(), true } })
    {
        Bytes config { (std::uint8_t) (rsidTune ? 1 : 0), (std::uint8_t) code.load, (std::uint8_t) (code.load >> 8),
                       (std::uint8_t) code.init, (std::uint8_t) (code.init >> 8), (std::uint8_t) code.play,
                       (std::uint8_t) (code.play >> 8), 0 };
        config.insert (config.end(), code.code.begin(), code.code.end());
        seed ("c64-machine", name, config);
    }

    // Cakewalk: a track, a stream, a segment and its copy, tempo, meter and resolution.
    WrkBytes wrk;
    wrk.chunk (36, wrkTrack3 (1, "Lead", 2, 1, -5))
        .chunk (18, wrkStream (1, { wrkController (10), wrkNote (120, 60, 100, 120), wrkNote (240, 62, 90, 60) }))
        .chunk (49, wrkSegment (1, 480, 7, { wrkNote (480, 64, 100, 120) }))
        .chunk (49, wrkCopy (1, 960, 7))
        .chunk (15, wrkTempos ({ { 0, 12000 }, { 960, 10000 } }))
        .chunk (23, wrkMeters ({ { 3, 2 } }))
        .chunk (10, wrkResolution (120));
    seed ("wrk", "song", wrk.file());
    seed ("retro-import", "wrk", wrk.file(), 3);
    // The older chunks in a version-3 file: chunk-1 tracks, a fixed-form stream and poly pressure.
    WrkBytes older;
    older.chunk (1, wrkTrack1 (1, "Bass", 2, 12, 2))
        .chunk (2, wrkFixedStream (1, { wrkNote (0, 40, 100, 60), wrkNote (120, 43, 100, 60) }))
        .chunk (1, wrkTrack1 (2, "Keys", -1, 0, 4))
        .chunk (18, wrkStream (2, { wrkNote (0, 60, 90, 240), Bytes { 5, 0, 0, 0xA0, 60, 30 } }))
        .chunk (4, wrkTempos ({ { 0, 120 } }));
    seed ("wrk", "older-chunks", older.file());

    // KCS: a sequence and track 0 with a tempo event.
    KcsBytes kcs;
    kcs.header = std::pair<float, unsigned> (120.0f, 96);
    kcs.entries = { { true, 2, "Verse", { noteOn (0, 60, 100, 96), noteOn (48, 62, 90), noteOff (48, 62) } },
                    { false, 0, "Keys", { { 0, 4, 0, 0x04, 0xB0 }, noteOn (0, 64, 100, 24) } } };
    seed ("kcs", "all", kcs.block(), 0);
    seed ("kcs", "cub", kcs.cub(), 1);
    seed ("retro-import", "kcs-all", kcs.block(), 4);
    seed ("retro-import", "kcs-cub", kcs.cub(), 5);

    // Pro-24: two tracks, one list shared by two pattern entries.
    Pro24Bytes pro24;
    pro24.lists = { list ({ 0xFF, 0x90, 60, 100, 0x80 + 48, 60, 0, 0xFF, 0xC0, 3, 62, 90 }) };
    pro24.tracks[0] = { {} };
    pro24.tracks[3] = { { 96, 0, 0, true }, { 384, 96, 0 } };
    seed ("pro24", "song", pro24.file(), 0);
    seed ("retro-import", "pro24", pro24.file(), 2);

    // Notator: a song with an arrangement and a pattern file of two blocks.
    NotatorBytes notator;
    notator.blocks = { block (join ({ note (60, 0, 192), note (62, 192, 96), { event (1, 7, 7680 + 96) } }), "Keys", 1),
                       block (note (36, 0, 48), "Drums", 10) };
    notator.slots = { { 0, 0 }, { 1, 1 }, { 17, 1 } };
    notator.arrangement = std::vector<std::tuple<unsigned, unsigned, unsigned>> { { 0, 0, 0 }, { 0, 768, 0 } };
    seed ("notator", "song", notator.file(), 1);
    seed ("retro-import", "notator-song", notator.file(), 6);
    auto patternFile = block (note (60, 0, 96), "One");
    patternFile.insert (patternFile.end(), 6, 0);
    const auto second = block (note (62, 0, 96), "Two", 0, 48);
    patternFile.insert (patternFile.end(), second.begin(), second.end());
    seed ("notator", "pattern", patternFile, 0);
    seed ("retro-import", "notator-pattern", patternFile, 7);
    return ok;
}

} // namespace sarnik::fuzz

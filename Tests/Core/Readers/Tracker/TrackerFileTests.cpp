// Loading tracker modules: the cell summaries, the row walk compared with the
// rows libopenmpt's own playback reaches, the sample and instrument headers of
// our own reader, the samples of every module form opened as the window opens
// them, and the acceptance of module types.

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/TrackerSamples.h"
#include "Core/Readers/Tracker/TrackerFile.h"
#include "Core/Readers/Tracker/TrackerFileHeaders.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include "Support/TestSupport.h"
#include "TrackerOracle.h"
#include "TrackerTestModules.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{
namespace
{
using namespace test;

// A module that fails to load marks the test as failed and gives an empty one, so the caller goes
// on without reading an empty optional. ASSERT_TRUE could not stand here, because it returns
// without a value.
TrackerModule loaded (const std::string& bytes)
{
    auto module = loadTrackerModule (bytes.data(), bytes.size());
    EXPECT_TRUE (module.has_value());
    return module ? std::move (*module) : TrackerModule();
}

// Drops the ticks of each row and keeps pattern and row, the form in which playedRows gives the
// library's own playback, so the two lists compare directly.
std::vector<std::pair<std::int32_t, std::int32_t>> walked (const TrackerModule& module)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    for (const auto& row : module.rowWalk)
        rows.push_back ({ (std::int32_t) row.pattern, (std::int32_t) row.row });
    return rows;
}

// A MOD pattern always has 64 rows, and the rows given must lie below that. All cells go to one
// channel; a test that needs a second channel writes there itself.
ModPattern pattern (std::initializer_list<std::pair<int, ModCell>> cells, int channel = 0)
{
    ModPattern rows (64);
    for (const auto& [row, cell] : cells)
        rows[(std::size_t) row][(std::size_t) channel] = cell;
    return rows;
}

// MOD samples are signed bytes: 32 times 64 and 32 times -64 make one period of a square wave of
// 64 frames.
const std::vector<ModSample> oneSample { { "Square", std::string (32, '\x40') + std::string (32, '\xC0'), 0, 48, 0, 16 } };

/** Rows of two channels: the note in the first row of the first channel, the
    cells at their rows in the second. */
template <typename Cell>
std::vector<std::vector<Cell>> twoChannelRows (std::size_t rowCount, Cell note, std::initializer_list<std::pair<int, Cell>> cells)
{
    // The effects stand in the channel beside the note, so a test can set them without touching
    // the cell that starts the sound.
    std::vector<std::vector<Cell>> rows (rowCount, std::vector<Cell> (2));
    rows[0][0] = note;
    for (const auto& [row, cell] : cells)
        rows[(std::size_t) row][1] = cell;
    return rows;
}

// Six raw bytes are reduced to what the note walk needs: start, end, volume and flags for effects.
// Special notes leave note 0 and set a flag instead.
TEST (TrackerCells, SummariesFollowTheLibrarysCodes)
{
    struct Case
    {
        std::array<std::uint8_t, 6> raw; // note, instrument, volume command, effect, volume value, parameter
        std::string expected;
    };
    // The delay is always printed, while volume, cut and the flags appear only when set. A missing
    // cut thus differs from a cut on tick 0.
    const auto text = [] (const TrackerCell& c)
    {
        return std::to_string (c.note) + " i" + std::to_string (c.instrument) + (c.keyOff ? " off" : "")
               + (c.noteCut ? " cut" : "") + (c.noteFade ? " fade" : "")
               + (c.hasVolume ? " v" + std::to_string (c.volume) : "") + (c.glide ? " glide" : "")
               + " d" + std::to_string (c.delayTicks) + (c.hasCut ? " c" + std::to_string (c.cutTick) : "")
               + (c.pitchEffect ? " pitch" : "") + (c.attackEffect ? " attack" : "");
    };
    // Volume 80 is limited to 64, and effect 13 wins over the volume column. Effect 33 holds two
    // values: 0x23 delays by 2 ticks and cuts 3 ticks after that, on tick 5, while 0x20 has no
    // second value and so no cut. The high half of the parameter decides for effect 19: 0xD3 is a
    // delay, 0x12 a pitch effect, 0x93 an attack effect, 0x30 none of these. Effect 1 counts as a
    // pitch effect only with a parameter other than 0.
    const Case cases[] = {
        { { 49, 1, 1, 0, 80, 0 }, "49 i1 v64 d0" },
        { { 49, 1, 1, 13, 80, 20 }, "49 i1 v20 d0" },
        { { 255, 0, 0, 0, 0, 0 }, "0 i0 off d0" },
        { { 254, 0, 0, 0, 0, 0 }, "0 i0 cut d0" },
        { { 253, 0, 0, 0, 0, 0 }, "0 i0 fade d0" },
        { { 60, 0, 0, 4, 0, 0 }, "60 i0 glide d0" },
        { { 60, 0, 11, 0, 0, 0 }, "60 i0 glide d0" },
        { { 60, 0, 0, 33, 0, 0x23 }, "60 i0 d2 c5" },
        { { 60, 0, 0, 33, 0, 0x20 }, "60 i0 d2" },
        { { 60, 0, 0, 19, 0, 0xD3 }, "60 i0 d3" },
        { { 60, 0, 0, 20, 0, 0xC2 }, "60 i0 d0 c2" },
        { { 60, 0, 0, 25, 0, 9 }, "60 i0 d0 c9" },
        { { 60, 0, 0, 1, 0, 0 }, "60 i0 d0" },
        { { 60, 0, 0, 1, 0, 0x37 }, "60 i0 d0 pitch" },
        { { 60, 0, 7, 19, 0, 0x30 }, "60 i0 d0" },
        { { 60, 0, 0, 19, 0, 0x12 }, "60 i0 d0 pitch" },
        { { 60, 0, 12, 0, 0, 0 }, "60 i0 d0 pitch" },
        { { 60, 0, 0, 10, 0, 0 }, "60 i0 d0 attack" },
        { { 60, 0, 0, 19, 0, 0x93 }, "60 i0 d0 attack" },
        { { 129, 0, 15, 0, 0, 0 }, "0 i0 d0 attack" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text (summariseTrackerCell (c.raw[0], c.raw[1], c.raw[2], c.raw[3], c.raw[4], c.raw[5])), c.expected);
    // The summary must stay as small as the six raw values, since a module holds one for every row
    // and channel of each pattern. A new member that makes it grow fails here.
    EXPECT_EQ (sizeof (TrackerCell), 6u);
}

// Each song is written once as bytes and then both walked by our reader and played by the library;
// the two row lists must be equal, repeats included.
TEST (TrackerWalk, RowsFollowPlaybackThroughJumpsBreaksAndLoops)
{
    // A cell is note, sample, effect and parameter, and -1 as the note leaves the row without one.
    const ModCell note { 12, 1, 0, 0 };
    struct Case
    {
        const char* name;
        std::vector<ModPattern> patterns;
        std::vector<unsigned> orders;
    };
    // The break parameter is read as decimal digits, so 0x10 means row 10, not 16. The jump goes
    // to order 2 and skips pattern 1. In the loop, 0x60 marks row 2 and 0x62 sends row 4 back
    // twice, so rows 2 to 4 play three times. A jump back to order 0 would repeat the song and
    // ends the walk, but naming pattern 0 twice in the order list does not.
    const Case cases[] = {
        { "straight", { pattern ({ { 0, note } }), pattern ({ { 0, note } }) }, { 0, 1 } },
        { "break to row 10", { pattern ({ { 0, note }, { 5, { -1, 0, 0xD, 0x10 } } }), pattern ({ { 0, note } }) }, { 0, 1 } },
        { "jump", { pattern ({ { 0, note }, { 3, { -1, 0, 0xB, 2 } } }), pattern ({ { 0, note } }), pattern ({ { 1, note } }) },
          { 0, 1, 2 } },
        { "loop twice", { pattern ({ { 0, note }, { 2, { -1, 0, 0xE, 0x60 } }, { 4, { -1, 0, 0xE, 0x62 } } }) }, { 0 } },
        { "jump back ends the song", { pattern ({ { 0, note } }), pattern ({ { 10, { -1, 0, 0xB, 0 } } }) }, { 0, 1 } },
        { "order repeated", { pattern ({ { 0, note } }), pattern ({ { 0, note } }) }, { 0, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto bytes = modFile (c.patterns, c.orders, oneSample);
        EXPECT_EQ (walked (loaded (bytes)), playedRows (bytes)) << c.name;
    }

    // Speed 0 ends a ProTracker song after its row.
    const auto stop = modFile ({ pattern ({ { 0, note }, { 5, { -1, 0, 0xF, 0 } } }) }, { 0 }, oneSample);
    // Rows 0 to 5 are played, the one with the speed included, which makes 6.
    EXPECT_EQ (loaded (stop).rowWalk.size(), 6u);
}

// Here a song could go on for ever, so the walk must notice that it repeats itself. Take the ends
// in rows 5 and 6 of the first MOD: row 5 sets the counter to 1 and goes back, then counts it down
// to 0 and passes; row 6 sets it to 1 again and goes back; row 5 counts it down and passes, and
// row 6 starts over.
TEST (TrackerWalk, LoopsThatShareACounterEndWhereTheSongWouldRepeat)
{
    // Two loop ends in one channel share its counter; ProTracker and
    // FastTracker 2 keep the loop start after a loop, so the second end goes
    // back for ever, while Scream Tracker and Impulse Tracker move the start
    // behind the finished loop.
    const ModCell note { 12, 1, 0, 0 };
    // Effect 0xE6 with a low digit of 1 goes back once; the digit 0 marks the start of the loop.
    const ModCell loopEnd { -1, 0, 0xE, 0x61 };
    // The cells that carry only a loop need the empty note of their format: 0 in XM, 255 in S3M,
    // and for IT 256, a value that no note byte can hold.
    const auto xmRows = [] (std::initializer_list<std::pair<int, XmCell>> cells) { return twoChannelRows<XmCell> (64, { 49, 1 }, cells); };
    XmInstrument lead;
    lead.samples = { { "Low", { 0, 100, -100, 50 } } };
    const auto s3mRows = [] (std::initializer_list<std::pair<int, S3mCell>> cells) { return twoChannelRows<S3mCell> (64, { 0x40, 1 }, cells); };
    const auto itRows = [] (std::initializer_list<std::pair<int, ItCell>> cells) { return twoChannelRows<ItCell> (64, { 60, 1 }, cells); };
    const std::vector<S3mSample> s3mSamples { { "Bass", std::string (100, '\x90') } };
    const std::vector<ItSample> itSamples { { "Kick", std::string (100, '\x10') } };
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // S3M and IT number their effects by letter, so 19 is S. SB0 marks the start and SB1 goes back
    // once, like 0xE60 and 0xE61 in MOD and XM.
    const Case cases[] = {
        { "mod, no loop start", modFile ({ pattern ({ { 0, note }, { 5, loopEnd }, { 6, loopEnd } }), pattern ({ { 0, note } }) },
                                         { 0, 1 }, oneSample) },
        { "mod, loop start", modFile ({ pattern ({ { 0, note }, { 2, { -1, 0, 0xE, 0x60 } }, { 4, { -1, 0, 0xE, 0x63 } }, { 9, { -1, 0, 0xE, 0x62 } } }, 1),
                                        pattern ({ { 0, note } }) },
                                      { 0, 1 }, oneSample) },
        { "xm", xmFile (2, { xmRows ({ { 2, { 0, 0, 0, 0xE, 0x60 } }, { 4, { 0, 0, 0, 0xE, 0x61 } }, { 6, { 0, 0, 0, 0xE, 0x61 } } }),
                             xmRows ({}) },
                        { 0, 1 }, { lead }) },
        { "s3m", s3mFile ({ 0, 8 }, { s3mRows ({ { 2, { 255, 0, -1, 19, 0xB0 } }, { 4, { 255, 0, -1, 19, 0xB1 } }, { 6, { 255, 0, -1, 19, 0xB1 } } }),
                                      s3mRows ({}) },
                          { 0, 1 }, s3mSamples) },
        { "it", itFile (2, { itRows ({ { 2, { 256, 0, -1, 19, 0xB0 } }, { 4, { 256, 0, -1, 19, 0xB1 } }, { 6, { 256, 0, -1, 19, 0xB1 } } }),
                             itRows ({}) },
                        { 0, 1, 255 }, itSamples, {}, false) },
        // Scream Tracker keeps one loop for all channels: an end goes back to
        // the start that another channel set.
        { "s3m, start and end in two channels", [&]
          {
              // twoChannelRows fills only the second channel, so the start in row 2 of the first
              // is written by hand. The end in row 5 then returns to row 2, and rows 2 to 5 play
              // twice.
              auto rows = s3mRows ({ { 5, { 255, 0, -1, 19, 0xB1 } } });
              rows[2][0].command = 19;
              rows[2][0].info = 0xB0;
              return s3mFile ({ 0, 8 }, { rows }, { 0 }, s3mSamples);
          }() },
    };
    for (const auto& c : cases)
    {
        const auto module = loaded (c.bytes);
        // The walk has to end because it recognises the repeat. If it merely ran into its limit,
        // this flag would be set.
        EXPECT_FALSE (module.walkTooLong) << c.name;
        EXPECT_EQ (walked (module), playedRows (c.bytes)) << c.name;
    }
}

// The expected rows come from the library for every format, so the test holds no row lists of its
// own. A walk that clears the loop state at each pattern, or keeps it for all formats alike,
// differs in at least one case.
TEST (TrackerWalk, ALoopCarriesIntoTheNextPatternAsEachTrackerKeepsIt)
{
    // A loop in the first pattern, then a loop end without a start in the
    // second. ProTracker and Impulse Tracker go back to the start the channel
    // kept (Impulse Tracker's lies behind the finished loop); FastTracker 2
    // also begins the second pattern at that row; Scream Tracker begins anew.
    const auto mod = [] (unsigned high)
    {
        // The loop runs from row 3 to row 5 of the first pattern and `high` says how often it goes
        // back. The end in row 10 of the second pattern has no start of its own, so it returns to
        // row 3 there.
        ModPattern first = pattern ({ { 0, { 12, 1, 0, 0 } } });
        first[3][1] = { -1, 0, 0xE, 0x60 };
        first[5][1] = { -1, 0, 0xE, high };
        ModPattern second = pattern ({ { 0, { 12, 1, 0, 0 } } });
        second[10][1] = { -1, 0, 0xE, 0x61 };
        return modFile ({ first, second }, { 0, 1 }, oneSample);
    };
    // XM and IT patterns state their own length and are kept to 16 rows here, while an S3M pattern
    // always has 64.
    const auto xmRows = [] (std::initializer_list<std::pair<int, XmCell>> cells) { return twoChannelRows<XmCell> (16, { 49, 1 }, cells); };
    XmInstrument lead;
    lead.samples = { { "Low", { 0, 100, -100, 50 } } };
    const auto itRows = [] (std::initializer_list<std::pair<int, ItCell>> cells) { return twoChannelRows<ItCell> (16, { 60, 1 }, cells); };
    const auto s3mRows = [] (std::initializer_list<std::pair<int, S3mCell>> cells) { return twoChannelRows<S3mCell> (64, { 0x40, 1 }, cells); };
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "mod", mod (0x61) },
        { "mod, loop twice", mod (0x62) },
        { "xm", xmFile (2, { xmRows ({ { 3, { 0, 0, 0, 0xE, 0x60 } }, { 5, { 0, 0, 0, 0xE, 0x61 } } }), xmRows ({ { 10, { 0, 0, 0, 0xE, 0x61 } } }) },
                        { 0, 1 }, { lead }) },
        { "it", itFile (2, { itRows ({ { 0, { 256, 0, -1, 19, 0xB0 } }, { 5, { 256, 0, -1, 19, 0xB1 } } }), itRows ({ { 10, { 256, 0, -1, 19, 0xB1 } } }) },
                        { 0, 1, 255 }, { { "Kick", std::string (100, '\x10') } }, {}, false) },
        { "s3m", s3mFile ({ 0, 8 }, { s3mRows ({ { 0, { 255, 0, -1, 19, 0xB0 } }, { 5, { 255, 0, -1, 19, 0xB1 } } }), s3mRows ({ { 10, { 255, 0, -1, 19, 0xB1 } } }) },
                          { 0, 1 }, { { "Bass", std::string (100, '\x90') } }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (walked (loaded (c.bytes)), playedRows (c.bytes)) << c.name;
}

// The tempo of the module is in beats of four rows, so it follows from the speed as well as from
// the tempo effect. The flag tells that one number does not hold for the whole song.
TEST (TrackerWalk, SpeedTempoAndDelaysGiveTheTempoFacts)
{
    const ModCell note { 12, 1, 0, 0 };
    const auto fast = loaded (modFile ({ pattern ({ { 0, { 12, 1, 0xF, 3 } } }) }, { 0 }, oneSample));
    EXPECT_TRUE (fast.hasTempo);
    // At speed 3 a row takes half of the usual 6 ticks, so the song runs at 125 * 6 / 3 = 250. The
    // speed is set in the first row, which leaves nothing at another tempo.
    EXPECT_DOUBLE_EQ (fast.tempo, 250.0);
    EXPECT_EQ (fast.rowWalk.front().ticksPerRow, 3u);
    EXPECT_FALSE (fast.tempoVaries);

    // 0xEE2 holds row 3 for two more row lengths. The tempo stays 125, but beats no longer pass
    // evenly.
    const auto delayed = loaded (modFile ({ pattern ({ { 0, note }, { 3, { -1, 0, 0xE, 0xE2 } } }) }, { 0 }, oneSample));
    EXPECT_DOUBLE_EQ (delayed.tempo, 125.0);
    EXPECT_TRUE (delayed.tempoVaries);

    // From 0x20 on, effect 0xF sets the tempo instead of the speed: 0x60 is 96, from row 8 on.
    const auto slower = loaded (modFile ({ pattern ({ { 0, note }, { 8, { -1, 0, 0xF, 0x60 } } }) }, { 0 }, oneSample));
    EXPECT_TRUE (slower.tempoVaries);
}

TEST (TrackerWalk, ASongOfLongRowsEndsAtTheTickBudgetBeforeItsRowBound)
{
    // Every row the slowest an XM can play (speed 31, each row delayed 15 times), one
    // pattern of 256 rows in all 256 orders: far fewer rows than the row bound, but
    // more ticks than a walk may play.
    std::vector<std::vector<XmCell>> rows (256, std::vector<XmCell> (2));
    // 0x1F is the highest parameter that still means speed. The cell stands in the first row and
    // holds for the rest of the song.
    rows[0][0] = { 49, 1, 0, 0xF, 0x1F };
    // The delay needs a cell in every row, so it goes to the second channel and leaves the speed
    // in the first alone. A row then takes 31 * (1 + 15) = 496 ticks.
    for (auto& row : rows)
        row[1] = { 0, 0, 0, 0xE, 0xEF };
    const auto module = loaded (xmFile (2, { rows }, std::vector<unsigned> (256, 0), {}));
    EXPECT_TRUE (module.walkTooLong);
    // All 256 * 256 = 65536 rows would take some 32.5 million ticks. Ending below that shows that
    // the ticks stopped the walk and not the number of rows; the lower bound of 50000 rows, 24.8
    // million ticks, keeps the budget from shrinking unnoticed.
    EXPECT_GT (module.rowWalk.size(), 50000u);
    EXPECT_LT (module.rowWalk.size(), 65536u);
}

// Samples are numbered through the whole module from 1, and rates that the format does not store
// are worked out from the tuning of the sample.
TEST (TrackerHeaders, ModAndXmSamplesAndInstruments)
{
    const auto mod = loaded (modFile ({ pattern ({ { 0, { 12, 1, 0, 0 } } }) }, { 0 },
                                      { { "Square", std::string (64, '\x40'), 7, 48, 0, 16 }, { "Empty", "", 0, 64, 0, 1 } }));
    // The second sample has no data and gets no entry.
    ASSERT_EQ (mod.samples.size(), 1u);
    EXPECT_EQ (mod.samples[0].number, 1);
    EXPECT_EQ (mod.samples[0].name, "Square");
    EXPECT_EQ (mod.samples[0].frames, 64);
    // A MOD tunes in eighths of a semitone, and 7 * 16 brings that to the finer steps that XM
    // uses, so one function gives the expected rate for both formats.
    EXPECT_EQ (mod.samples[0].sampleRate, transposedRate (0, 7 * 16));
    EXPECT_FALSE (mod.samples[0].rateIsStored);
    EXPECT_EQ (mod.samples[0].defaultVolume, 48);
    EXPECT_FALSE (mod.hasInstruments);

    XmInstrument lead;
    lead.name = "Lead";
    lead.samples = { { "Low", { 0, 100, -100, 50 }, false, 40, 0, 12 }, { "High", std::vector<int> (10, 1000), true, 64, 16, 0 } };
    // The key map holds positions within the instrument: the upper 48 of the 96 keys play its
    // second sample.
    for (std::size_t key = 48; key < 96; ++key)
        lead.keymap[key] = 1;
    // An instrument without samples uses up no sample number, so the sample of the third
    // instrument is number 3. Its own note map stays at 0, which means no sample.
    XmInstrument empty;
    empty.name = "Nothing";
    XmInstrument pad;
    pad.samples = { { "Pad", std::vector<int> (6, -3), false, 64, 0, 0, 2, 3 } };
    const std::vector<std::vector<XmCell>> rows (16, std::vector<XmCell> (2));
    const auto bytes = xmFile (2, { rows }, { 0 }, { lead, empty, pad });
    const auto xm = loaded (bytes);
    // The library must list the same three samples in the same order, or our numbers would open
    // the wrong sound.
    EXPECT_EQ (libraryModule (bytes).sampleNames, (std::vector<std::string> { "Low", "High", "Pad" }));
    ASSERT_EQ (xm.samples.size(), 3u);
    // Twelve semitones up double the base rate: 2 * 8363 = 16726.
    EXPECT_EQ (xm.samples[0].sampleRate, 16726);
    EXPECT_EQ (xm.samples[1].frames, 10);
    EXPECT_EQ (xm.samples[1].sampleRate, transposedRate (0, 16));
    EXPECT_EQ (xm.samples[2].number, 3);
    ASSERT_EQ (xm.instruments.size(), 3u);
    // The first XM key lies at 12 in the note map, so key 48 of the key map is found at 60. The
    // map names the sample by its number in the module, not by its position in the instrument.
    EXPECT_EQ (xm.instruments[0].noteMap[12], 1);
    EXPECT_EQ (xm.instruments[0].noteMap[12 + 48], 2);
    EXPECT_EQ (xm.instruments[2].noteMap[12], 3);
    EXPECT_EQ (xm.instruments[1].noteMap[12], 0);

    const auto pcm = readTrackerSamplePcm (bytes.data(), bytes.size(), 1);
    ASSERT_TRUE (pcm.has_value());
    // XM stores the differences between neighbouring values; the reader must add them up again to
    // give back the values written above, as signed bytes.
    EXPECT_EQ (pcm->pcm, (std::vector<std::uint8_t> { 0, 100, (std::uint8_t) -100, 50 }));
    const auto looped = readTrackerSamplePcm (bytes.data(), bytes.size(), 3);
    ASSERT_TRUE (looped.has_value());
    EXPECT_TRUE (looped->hasLoop);
    // The loop was written as start 2 and length 3. The end is the first frame behind it, 5.
    EXPECT_EQ (looped->loopStart, 2u);
    EXPECT_EQ (looped->loopEnd, 5u);
    // Numbers beyond the last sample and 0 give no PCM; counting starts at 1.
    EXPECT_FALSE (readTrackerSamplePcm (bytes.data(), bytes.size(), 4).has_value());
    EXPECT_FALSE (readTrackerSamplePcm (bytes.data(), bytes.size(), 0).has_value());
}

TEST (TrackerHeaders, XmStereoSamplesCountWholeFrames)
{
    struct Case
    {
        const char* name;
        bool sixteenBit;
    };
    for (const auto& c : { Case { "8-bit", false }, Case { "16-bit", true } })
    {
        XmInstrument pad;
        // The last list is the right channel. Its values are the negated left ones, so a swapped
        // or shifted channel shows at once.
        pad.samples = { { "Pad", { 1, 2, 3, 4, 5, 6 }, c.sixteenBit, 64, 0, 0, 2, 3, { -1, -2, -3, -4, -5, -6 } } };
        const auto bytes = xmFile (2, { std::vector<std::vector<XmCell>> (16, std::vector<XmCell> (2)) }, { 0 }, { pad });
        const auto module = loaded (bytes);
        ASSERT_EQ (module.samples.size(), 1u) << c.name;
        EXPECT_EQ (module.samples[0].frames, 6) << c.name;
        EXPECT_EQ (module.samples[0].channels, 2) << c.name;
        const auto pcm = readTrackerSamplePcm (bytes.data(), bytes.size(), 1);
        ASSERT_TRUE (pcm.has_value()) << c.name;
        EXPECT_EQ (pcm->frames, 6u) << c.name;
        const auto width = c.sixteenBit ? 2u : 1u;
        // 6 frames of 2 channels take 12 bytes at 8 bits and 24 at 16 bits. Values 2 and 3 are the
        // left and right of the second frame, which shows that the channels alternate. At 16 bits
        // the low byte comes first, and for 2 and -2 it already holds the value.
        ASSERT_EQ (pcm->pcm.size(), 6u * 2 * width) << c.name;
        EXPECT_EQ ((std::int8_t) pcm->pcm[2 * width], 2) << c.name;
        EXPECT_EQ ((std::int8_t) pcm->pcm[3 * width], -2) << c.name;
        EXPECT_TRUE (pcm->hasLoop) << c.name;
        // The loop counts frames, so it is the same for both widths although the bytes it covers
        // differ.
        EXPECT_EQ (pcm->loopStart, 2u) << c.name;
        EXPECT_EQ (pcm->loopEnd, 5u) << c.name;
    }
}

// The sample data has no offset of its own in a MOD: it starts behind the last pattern, so a wrong
// pattern count reads pattern bytes as sound or loses frames at the end.
TEST (TrackerHeaders, ModSampleDataFollowsThePatternsTheFileHolds)
{
    // ProTracker counts the patterns of all 128 order entries; entries behind
    // the song's length name stored patterns, or are rubbish some writers
    // leave there, which the file does not hold.
    const ModPattern first = pattern ({ { 0, { 12, 1, 0, 0 } } });
    const ModPattern second = pattern ({ { 0, { 24, 1, 0, 0 } } });
    // The two halves differ, so data read from a shifted start cannot pass for the right one.
    const std::string data = std::string (32, '\x11') + std::string (32, '\x22');
    // The title takes 20 bytes, the 31 sample headers 30 each, the song length and the byte after
    // it 2. Three further on lies the fourth order entry, at 955, behind songs of one or two
    // orders.
    const std::size_t behindTheSong = 20 + 31 * 30 + 2 + 3;
    struct Case
    {
        const char* name;
        std::vector<ModPattern> patterns;
        unsigned entry;
        std::vector<unsigned> orders = { 0 };
        std::string tag = "M.K.";
    };
    // A pattern of four channels takes 64 * 4 * 4 = 1024 bytes. Believing entry 40 would mean 41
    // patterns and a start far behind the end of the file, while entry 2 would mean three patterns
    // and a start 2048 bytes too late.
    const Case cases[] = {
        { "a stored pattern behind the song", { first, second }, 1 },
        { "rubbish behind the song", { first }, 40 },
        { "rubbish just beyond the stored patterns", { first }, 2 },
        // Startrekker's eight channels: each pattern stored as two halves of
        // four channels, the order list naming the halves.
        { "eight channels in halves", { first, first, second, second }, 0, { 0, 2 }, "FLT8" },
    };
    for (const auto& c : cases)
    {
        auto bytes = modFile (c.patterns, c.orders, { { "Square", data, 0, 64, 0, 1 } });
        if (c.entry != 0)
            bytes[behindTheSong] = (char) c.entry;
        // The tag follows the 128 order entries: 20 + 31 * 30 + 2 + 128 = 1080.
        bytes.replace (1080, 4, c.tag);
        const auto module = loaded (bytes);
        ASSERT_EQ (module.samples.size(), 1u) << c.name;
        EXPECT_EQ (module.samples[0].frames, 64) << c.name;
        const auto pcm = readTrackerSamplePcm (bytes.data(), bytes.size(), 1);
        ASSERT_TRUE (pcm.has_value()) << c.name;
        EXPECT_EQ (std::string (pcm->pcm.begin(), pcm->pcm.end()), data) << c.name;
    }
}

/** Sample 1 of the module file as the window opens it; empty with the error text when there is none. */
std::unique_ptr<juce::AudioFormatReader> mediaSample (const juce::File& file, std::string& error)
{
    // The number in the path picks the sample, not the name: the OpenMPT test opens a sample
    // called Kick through this same path.
    auto media = openProjectMedia (file, "sample/01 Lead.wav", false);
    error = media.error;
    if (media.stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    // The reader takes over the stream released here, and `true` makes JUCE delete it if it cannot
    // be read as a WAV.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (media.stream.release(), true));
}

TEST (TrackerSampleMedia, MtmAndMedSamplesOpenAsWavesWhereTheWindowOpensThem)
{
    // Core/Media reads no MTM or MED itself: the reader's decoder, installed
    // at start-up, answers for it.
    std::string data;
    // The values rise by 5 and wrap round at 256. The neighbouring bytes at the start differ, so a
    // missing offset or a wrong sign shows in the first three.
    for (int i = 0; i < 100; ++i)
        data += (char) (i * 5);
    struct Case
    {
        const char* name;
        std::string module;
        /** The first values as the WAV reader gives them. */
        std::vector<float> first;
    };
    // MTM samples are unsigned, so byte 0 is the lowest value, -1, and byte 5 is (5 - 128) / 128.
    // MED samples are signed, and the same bytes start at 0. The last case gives the MED bytes an
    // extension in capitals.
    const Case cases[] = {
        { "song.mtm", mtmFile (data), { -1.0f, -123.0f / 128.0f, -118.0f / 128.0f } },
        { "song.med", medFile (data), { 0.0f, 5.0f / 128.0f, 10.0f / 128.0f } },
        { "song.MMD0", medFile (data), { 0.0f, 5.0f / 128.0f, 10.0f / 128.0f } },
    };
    TempFolder temp;
    for (const auto& c : cases)
    {
        // Without the installed decoder there is no sample here, which shows that the wave opened
        // below comes through it.
        ASSERT_FALSE (extractEmbeddedSample ((const std::uint8_t*) c.module.data(), c.module.size(), 1).has_value())
            << c.name;
        const auto file = temp.file (c.name);
        ASSERT_TRUE (writeBytes (file, c.module));
        std::string error;
        const auto reader = mediaSample (file, error);
        ASSERT_NE (reader, nullptr) << c.name << ": " << error;
        EXPECT_EQ (reader->lengthInSamples, 100) << c.name;
        EXPECT_EQ (reader->numChannels, 1u) << c.name;
        EXPECT_EQ (reader->sampleRate, 8363.0) << c.name;
        juce::AudioBuffer<float> values (1, 3);
        ASSERT_TRUE (reader->read (&values, 0, 3, 0, true, false)) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ (values.getSample (0, i), c.first[(std::size_t) i]) << c.name << " " << i;
        // A number without a sample gives the same error as an archive without the entry.
        EXPECT_EQ (openProjectMedia (file, "sample/02 none.wav", false).error, "the archive does not contain this entry")
            << c.name;
    }
}

TEST (TrackerSampleMedia, AModuleTheLibraryRejectsOrASynthSoundGivesNoWave)
{
    std::string data (64, '\x20');
    const auto mtm = mtmFile (data);
    const auto med = medFile (data);
    struct Case
    {
        const char* name;
        std::string module;
    };
    // Text without any module, a module cut inside its header, an empty file and a MED whose sound
    // is a synth one: all of them must end in the ordinary error and without a reader.
    const Case cases[] = {
        { "text.mtm", "This is a plain text file and no module at all, as anyone can see." },
        { "cut.mtm", mtm.substr (0, 40) },
        { "empty.med", "" },
        { "synth.med", medFile (data, -1) },
    };
    TempFolder temp;
    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (writeBytes (file, c.module));
        std::string error;
        EXPECT_EQ (mediaSample (file, error), nullptr) << c.name;
        EXPECT_EQ (error, "the archive does not contain this entry") << c.name;
    }
    // Every cut of the modules: a part of the sample or none, never more.
    for (const auto* module : { &mtm, &med })
        for (std::size_t cut = 0; cut < module->size(); ++cut)
        {
            // The decoder is given the length `cut` and must not count on the bytes behind it. A
            // WAV header takes 44 bytes and the sample 64, so no result may be longer than 108; no
            // result at all counts as length 0.
            const auto wav = extractModuleSample ((const std::uint8_t*) module->data(), cut, 1);
            EXPECT_LE (wav.value_or (std::vector<std::uint8_t>()).size(), 44 + data.size()) << cut;
        }
}

TEST (TrackerSampleMedia, TheSamplesOfAnOpenMptModuleOpenWhereTheWindowOpensThem)
{
    // The project file is an OpenMPT module, of the Impulse Tracker form it extends.
    const std::vector<std::vector<ItCell>> rows (16, std::vector<ItCell> (2));
    TempFolder temp;
    const auto file = temp.file ("Tune.mptm");
    // IT stores a rate for each sample, so 44100 must come back as written. At 8 bits and one
    // channel, 100 bytes are 100 frames.
    ASSERT_TRUE (writeBytes (file, itFile (2, { rows }, { 0 }, { { "Kick", std::string (100, '\x10'), 64, 44100 } }, {}, false)));
    std::string error;
    const auto reader = mediaSample (file, error);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_EQ (reader->lengthInSamples, 100);
    EXPECT_EQ (reader->sampleRate, 44100.0);
}

TEST (TrackerRecognition, ExtensionsProbesAndAcceptedTypes)
{
    for (const auto* extension :
         { "mod", "stk", "nst", "m15", "s3m", "xm", "it", "mtm", "med", "mmd0", "mmd3", "mt2", "mptm" })
        EXPECT_TRUE (isTrackerExtension (extension)) << extension;
    // The match is exact: the extension has to come in lower case and without its dot.
    for (const auto* extension : { "MOD", ".mod", "MPTM", "wav", "" })
        EXPECT_FALSE (isTrackerExtension (extension)) << extension;
    // OpenMPT's own modules read as the Impulse Tracker form they extend.
    for (const auto& [library, read] : std::vector<std::pair<const char*, const char*>> {
             { "mptm", "it" }, { "it", "it" }, { "xm", "xm" }, { "669", "669" } })
        EXPECT_EQ (trackerReadType (library), read) << library;
    EXPECT_EQ (trackerProbeSize(), 2048u);

    const auto mod = modFile ({ pattern ({ { 0, { 12, 1, 0, 0 } } }) }, { 0 }, oneSample);
    // The probe gets the start of the file and the full size apart, as a caller has them who has
    // read no more than the probe size. The minimum keeps the length inside files shorter than
    // that.
    EXPECT_TRUE (probeTrackerHeader (mod.data(), std::min<std::size_t> (mod.size(), 2048), mod.size()));
    const std::string text = "This is a plain text file and no module at all, as anyone can see.";
    EXPECT_FALSE (probeTrackerHeader (text.data(), text.size(), text.size()));

    // The literal is split because c is a hex digit: written in one piece, the escape would run on
    // into the word.
    EXPECT_EQ (checkTrackerModule (text.data(), text.size()).message, "Kein Tracker-St\xC3\xBC" "ck");
    const auto accepted = checkTrackerModule (mod.data(), mod.size());
    ASSERT_TRUE (accepted.module.has_value());
    EXPECT_EQ (accepted.module->type, "mod");
    EXPECT_TRUE (accepted.message.empty());

    // The library knows this format, but its type is not among the accepted ones. The refusal
    // therefore names the type, unlike the message for data that is no module at all.
    const auto other = composer669File();
    const auto refused = checkTrackerModule (other.data(), other.size());
    EXPECT_FALSE (refused.module.has_value());
    EXPECT_EQ (refused.message, "Tracker-Format nicht unterst\xC3\xBCtzt: 669");
}

} // namespace
} // namespace sarnik

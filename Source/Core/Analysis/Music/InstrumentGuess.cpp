/*
 * Turns the words of up to two names into a guess of a drum kit or a program number, by testing
 * them against fixed word lists. Each list test is an if that returns at once, so the order of the
 * tests decides between names that fit several. A broad test picks the family, and for basses,
 * pianos, guitars, organs, strings and brass a helper then reads the same words again for the
 * variant. Instrument words of both names are tried before words that describe only a kind of
 * sound.
 */
#include "Core/Analysis/Music/InstrumentGuess.h"

#include "Core/Analysis/Music/NameWords.h"

#include <algorithm>
#include <initializer_list>

namespace sarnik
{
namespace
{
/** The word tests of one name: "starts" (some word begins with one of the
    texts) and "is" (some word equals one of them). */
class Words
{
public:
    // Keeps a reference, not a copy, so the vector must outlive this object; the callers here pass
    // a parameter that lives through the whole function.
    explicit Words (const std::vector<std::string>& w) : words (w) {}

    // A word equal to a prefix counts too. The comparison is exact and the texts are lower case,
    // so "Bass" would match nothing: words must arrive already lowered.
    bool starts (std::initializer_list<std::string_view> prefixes) const
    {
        return std::any_of (words.begin(), words.end(), [&] (const std::string& word)
                            {
                                return std::any_of (prefixes.begin(), prefixes.end(),
                                                    [&] (std::string_view p) { return word.starts_with (p); });
                            });
    }

    // Meant for short texts that would catch too much as prefixes, which is why plurals such as
    // "hats" are listed separately.
    bool is (std::initializer_list<std::string_view> texts) const
    {
        return std::any_of (words.begin(), words.end(), [&] (const std::string& word)
                            {
                                return std::any_of (texts.begin(), texts.end(),
                                                    [&] (std::string_view t) { return word == t; });
                            });
    }

    bool anyDrumPlugin() const
    {
        return std::any_of (words.begin(), words.end(), [] (const std::string& w) { return isDrumPluginWord (w); });
    }

private:
    const std::vector<std::string>& words;
};

InstrumentGuess gm (std::int32_t program)
{
    return { InstrumentGuess::kindProgram, program };
}

// The program is 0 here, which pianoProgram also returns as a real result, so callers must tell
// results apart by kind and not by the number.
InstrumentGuess drumKit()
{
    return { InstrumentGuess::kindDrums, 0 };
}

// The first match wins: {"synth", "303", "bass"} gives 39, and {"slap", "808"} gives 38 because
// the synth test precedes the slap test. A bass with no further hint gets 33.
std::int32_t bassProgram (const Words& w)
{
    if (w.is ({ "303" }))
        return 39;
    if (w.starts ({ "synth" }) || w.is ({ "syn", "sub", "808" }))
        return 38;
    if (w.starts ({ "slap" }))
        return 36;
    if (w.starts ({ "pick" }))
        return 34;
    if (w.starts ({ "fretless" }))
        return 35;
    if (w.starts ({ "acoustic", "upright", "kontrabass" }))
        return 32;
    return 33;
}

// "e" and "ep" need whole words; as a prefix, "e" would turn every piano with another word in e
// into program 4.
std::int32_t pianoProgram (const Words& w)
{
    if (w.starts ({ "rhodes", "wurli", "epiano", "electric" }) || w.is ({ "ep", "e" }))
        return 4;
    if (w.starts ({ "honky" }))
        return 3;
    if (w.starts ({ "bright" }))
        return 1;
    return 0;
}

// The sound of the playing outranks the build of the guitar: {"acoustic", "rock", "guitar"} gives
// 30, not 24.
std::int32_t guitarProgram (const Words& w)
{
    if (w.starts ({ "dist", "overdrive", "rock" }))
        return 30;
    if (w.starts ({ "mute" }))
        return 28;
    if (w.starts ({ "jazz" }))
        return 26;
    if (w.starts ({ "acoustic", "nylon" }))
        return 24;
    if (w.starts ({ "steel" }))
        return 25;
    return 27;
}

std::int32_t organProgram (const Words& w)
{
    if (w.starts ({ "rock" }))
        return 18;
    if (w.starts ({ "church", "kirchen" }))
        return 19;
    return 16;
}

// Playing styles come before instruments, so {"cello", "pizz"} gives 45 and not 42. Words without
// a test of their own here, such as "viola", end at 48.
std::int32_t stringsProgram (const Words& w)
{
    if (w.starts ({ "pizz" }))
        return 45;
    if (w.starts ({ "trem" }))
        return 44;
    if (w.starts ({ "synth" }))
        return 50;
    if (w.starts ({ "violin", "geige", "vln" }))
        return 40;
    if (w.starts ({ "cello" }))
        return 42;
    return 48;
}

// Named instruments precede "synth": {"synth", "trumpet"} gives 56, {"synth", "brass"} gives 62.
std::int32_t brassProgram (const Words& w)
{
    if (w.starts ({ "trumpet", "trompete" }))
        return 56;
    if (w.starts ({ "trombone", "posaune" }))
        return 57;
    if (w.starts ({ "tuba" }))
        return 58;
    if (w.starts ({ "synth" }))
        return 62;
    return 61;
}
} // namespace

// The words may stand anywhere in the name, since each test looks through the whole list. An empty
// list fails every test and reaches the empty guess at the end.
InstrumentGuess instrumentFromWords (const std::vector<std::string>& words)
{
    const Words w (words);

    // Taiko before the drum test: a taiko ensemble is a pitched drum sound, not a kit.
    if (w.starts ({ "taiko" }))
        return gm (116);

    // Runs before the bass test, so "bassdrum" becomes a kit although it begins with "bass", and
    // {"808", "kick"} is a kit while "808" alone goes on to the bass. Short texts such as "kit"
    // and "tom" must match whole words, or "kitchen" and "tomorrow" would be drums.
    if (w.starts ({ "drum", "perc", "snare", "hihat", "clap", "cymbal", "crash", "rimshot", "conga", "bongo", "shaker",
                    "tambourin", "schlagzeug", "trommel", "kik", "hatcl", "marac", "triangle", "cowbell", "bassdrum",
                    "guiro" })
        || w.is ({ "kit", "beat", "beats", "kick", "kicks", "hat", "hats", "hh", "ride", "rides", "tom", "toms", "rim",
                   "bd", "sd", "cp", "drm", "brk", "fpc", "snap", "snaps", "909", "clave", "claves" })
        || w.anyDrumPlugin())
        return drumKit();

    if (w.starts ({ "noise" }))
        return gm (122);
    if (w.starts ({ "riser", "uplift", "downlift", "sweep", "whoosh" }))
        return gm (119);
    if (w.starts ({ "impact" }))
        return gm (55);
    // A "re" beside "fx" blocks that match, so {"re", "fx"} falls through to the later tests;
    // "sfx", "lfo" and "sidechain" match regardless.
    if ((w.is ({ "fx" }) && ! w.is ({ "re" })) || w.is ({ "sfx", "lfo" }) || w.starts ({ "sidechain" }))
        return gm (103);
    // Must stay ahead of the bass test, whose prefix "bass" also fits "bassoon".
    if (w.starts ({ "bassoon", "fagott" }))
        return gm (70);
    if (w.starts ({ "bass", "baixo", "reese" }) || w.is ({ "sub", "808", "303" }))
        return gm (bassProgram (w));
    if (w.starts ({ "piano", "keyboard", "klavier", "rhodes", "wurli", "epiano" }) || w.is ({ "keys", "ep" }))
        return gm (pianoProgram (w));
    if (w.starts ({ "guitar", "gitarre" }) || w.is ({ "gtr" }))
        return gm (guitarProgram (w));
    if (w.starts ({ "organ", "orgel", "hammond" }))
        return gm (organProgram (w));
    // An "orch" word alone means strings, but with a "brass" word it is left for the brass test
    // below: {"orch", "brass"} gives 61. The exception does not cover a word such as "violin",
    // which matches first.
    if (w.starts ({ "string", "violin", "viola", "cello", "streicher", "geige", "vln" })
        || (w.starts ({ "orch" }) && ! w.starts ({ "brass" })) || w.is ({ "vla" }))
        return gm (stringsProgram (w));
    if (w.starts ({ "choir" }) || w.is ({ "chor" }))
        return gm (52);
    if (w.starts ({ "brass", "trumpet", "trompete", "trombone", "posaune", "tuba" }) || w.is ({ "horn", "horns" }))
        return gm (brassProgram (w));
    // "tenor" is asked before "bari", and a sax with neither gets 65.
    if (w.starts ({ "sax" }))
        return gm (w.starts ({ "tenor" }) ? 66 : w.starts ({ "bari" }) ? 67 : 65);
    if (w.starts ({ "flute", "piccolo" }))
        return gm (73);
    if (w.starts ({ "clarinet", "klarinette" }))
        return gm (71);
    if (w.starts ({ "oboe" }))
        return gm (68);
    if (w.starts ({ "harp", "harfe" }))
        return gm (46);
    if (w.starts ({ "glock" }))
        return gm (9);
    if (w.starts ({ "vibra" }) || w.is ({ "vibes" }))
        return gm (11);
    if (w.starts ({ "marimba" }))
        return gm (12);
    if (w.starts ({ "xylo" }))
        return gm (13);
    if (w.starts ({ "timpani" }) || w.is ({ "timp" }))
        return gm (47);
    if (w.starts ({ "kalimba" }))
        return gm (108);
    if (w.starts ({ "celest" }))
        return gm (8);
    if (w.starts ({ "flaut" }))
        return gm (73);
    if (w.starts ({ "whistle" }))
        return gm (78);
    if (w.is ({ "bell", "bells" }))
        return gm (14);
    if (w.starts ({ "chant" }))
        return gm (52);
    if (w.starts ({ "vocal", "voice" }) || w.is ({ "vox" }))
        return gm (53);
    return {};
}

// Holds the vaguer words apart from the instruments, so that a caller can try them later. "synth"
// is tested last because it often accompanies a more telling word: {"synth", "pad"} gives 89,
// "synth" alone 90.
InstrumentGuess soundTypeFromWords (const std::vector<std::string>& words)
{
    const Words w (words);

    // Only "saw" changes the result; {"square", "lead"} gets 80 through the default.
    if (w.starts ({ "lead" }))
        return gm (w.starts ({ "saw" }) ? 81 : 80);
    if (w.is ({ "pad", "pads" }) || w.starts ({ "flaeche" }))
        return gm (89);
    if (w.starts ({ "pluck" }))
        return gm (45);
    if (w.starts ({ "arp" }))
        return gm (81);
    if (w.starts ({ "spiccato", "staccato", "legato", "pizz", "trem", "legno" }) || w.is ({ "sord" }))
        return gm (w.starts ({ "pizz" }) ? 45 : w.starts ({ "trem" }) ? 44 : 48);
    if (w.starts ({ "drone", "ambient", "atmo" }))
        return gm (89);
    if (w.starts ({ "chord" }))
        return gm (90);
    if (w.starts ({ "stab" }))
        return gm (62);
    if (w.starts ({ "acid" }))
        return gm (39);
    if (w.starts ({ "saw", "square" }))
        return gm (w.starts ({ "square" }) ? 80 : 81);
    if (w.starts ({ "synth" }) || w.is ({ "syn" }))
        return gm (90);
    return {};
}

// An instrument in the second name beats a sound word in the first: {"lead"} and {"piano"} give
// program 0, not 80. Within the same group of tests the first name wins.
InstrumentGuess guessTrackRoleFromNames (std::string_view firstName, std::string_view secondName)
{
    const auto firstWords = nameWords (firstName);
    const auto secondWords = nameWords (secondName);

    // All four guesses are worked out before the search; their order in the array is the ranking.
    const InstrumentGuess candidates[] = {
        instrumentFromWords (firstWords),
        instrumentFromWords (secondWords),
        soundTypeFromWords (firstWords),
        soundTypeFromWords (secondWords),
    };

    for (const auto& guess : candidates)
        if (guess.kind != InstrumentGuess::kindNone)
            return guess;
    return {};
}

} // namespace sarnik

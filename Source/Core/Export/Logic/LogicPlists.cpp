/*
 * Builds the property lists of a Logic package as trees of PlistValue and encodes each to binary
 * bytes. Short helpers name the type of every value, and the public functions nest them into key
 * tables. Only the metadata list takes facts from its caller; the other three have the same
 * content on every call. The display state is built in one place and used twice, once as a plain
 * list and once inside a keyed archive.
 */
#include "Core/Export/Logic/LogicPlists.h"

#include "Core/Formats/PlistWriter.h"

namespace sarnik
{
namespace
{
using Value = PlistValue;

// A binary property list stores booleans, integers, reals and UIDs as different types, so each
// value names its type: real (2.0) and integer (2) are not the same entry.
Value boolean (bool b) { return Value::makeBoolean (b); }
Value integer (std::int64_t n) { return Value::makeInteger (n); }
Value real (double d) { return Value::makeReal (d); }
Value text (std::string s) { return Value::makeText (std::move (s)); }
Value uid (std::int64_t n) { return Value::makeUid (n); }
Value array (std::vector<Value> items = {}) { return Value::makeArray (std::move (items)); }
Value dictionary (std::vector<std::pair<std::string, Value>> entries = {})
{
    return Value::makeDictionary (std::move (entries));
}

std::vector<std::uint8_t> encode (const Value& top)
{
    return writeBinaryPlist (top);
}

// Shared by the plain display state and its archive, so a change here reaches both.
Value displayData()
{
    return dictionary ({
        { "displayDataVersion", integer (1) },
        { "docPreferences", dictionary() },
        { "screenVisibleFrames",
          array ({ text ("{{0, 0}, {1440, 875}}"), text ("{{0, 0}, {1440, 875}}"), text ("{{0, 0}, {1440, 875}}"),
                   text ("{{0, 0}, {1440, 875}}") }) },
        { "screensetCurrSlot", integer (1) },
        { "screensetDictArray", array ({ dictionary ({ { "slot", integer (1) } }) }) },
    });
}
} // namespace

// With default facts the song is at 120 beats per minute in 4/4 with two tracks, and AudioFiles is
// an empty array rather than a missing key.
std::vector<std::uint8_t> logicMetaDataPlist (const LogicMetaData& facts)
{
    std::vector<Value> audioFiles;
    for (const auto& name : facts.audioFiles)
        audioFiles.push_back (text (name));
    return encode (dictionary ({
        { "AudioFiles", array (std::move (audioFiles)) },
        { "BeatsPerMinute", real (facts.beatsPerMinute) },
        { "FrameRateIndex", integer (1) },
        { "HasARAPlugins", boolean (false) },
        { "HasGrid", boolean (false) },
        { "ImpulsResponsesFiles", array() },
        { "NumberOfTracks", integer (facts.tracks) },
        { "PlaybackFiles", array() },
        { "QuicksamplerFiles", array() },
        { "SampleRate", integer (44100) },
        { "SamplerInstrumentsFiles", array() },
        { "SignatureKey", integer (7) },
        { "SongGenderKey", text ("major") },
        { "SongKey", text ("C") },
        { "SongSignatureDenominator", integer (facts.denominator) },
        { "SongSignatureNumerator", integer (facts.numerator) },
        { "SurroundFormatIndex", integer (5) },
        { "SurroundModeIndex", integer (0) },
        { "UltrabeatFiles", array() },
        { "UnusedAudioFiles", array() },
        { "Version", integer (3) },
        { "isTimeCodeBased", boolean (false) },
    }));
}

std::vector<std::uint8_t> logicProjectInformationPlist()
{
    return encode (dictionary ({
        { "BundleVersion", real (2.0) },
        { "HasProjectFolder", boolean (false) },
        { "LastSavedFrom", text ("Logic Pro 11.2.2 (6387)") },
        { "VariantNames", dictionary ({ { "0", text ("mixed_template") } }) },
        { "VariantNamesV2", dictionary ({ { "0", text ("{PROJECT_NAME}") } }) },
        { "WasOnceSavedFromLPX", boolean (true) },
        { "projectAssetFlags", integer (73) },
    }));
}

std::vector<std::uint8_t> logicDisplayStatePlist()
{
    return encode (displayData());
}

// A keyed archive keeps its objects in one flat array and refers to them by index. uid (1) points
// at the second entry of "$objects", the display data, because index 0 holds the "$null" entry.
// Putting another object in front of the display data would need a new index here, and a plain
// integer would not be read as a reference.
std::vector<std::uint8_t> logicDisplayStateArchive()
{
    return encode (dictionary ({
        { "$archiver", text ("NSKeyedArchiver") },
        { "$objects", array ({ text ("$null"), displayData() }) },
        { "$top", dictionary ({ { "displayDataDict", uid (1) }, { "version", integer (1) } }) },
        { "$version", integer (100000) },
    }));
}

} // namespace sarnik

#include "Core/Export/Logic/LogicPlists.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace sarnik
{
namespace
{
/** One value of a property list to encode; containers own their members. */
struct Value
{
    enum class Kind
    {
        boolean,
        integer,
        real,
        text,
        uid,
        array,
        dictionary
    };
    Kind kind = Kind::integer;
    bool flag = false;
    std::int64_t number = 0;
    double real = 0.0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> entries;
};

Value boolean (bool b)
{
    Value v;
    v.kind = Value::Kind::boolean;
    v.flag = b;
    return v;
}

Value integer (std::int64_t n)
{
    Value v;
    v.number = n;
    return v;
}

Value real (double d)
{
    Value v;
    v.kind = Value::Kind::real;
    v.real = d;
    return v;
}

Value text (std::string s)
{
    Value v;
    v.kind = Value::Kind::text;
    v.text = std::move (s);
    return v;
}

Value uid (std::int64_t n)
{
    Value v;
    v.kind = Value::Kind::uid;
    v.number = n;
    return v;
}

Value array (std::vector<Value> items = {})
{
    Value v;
    v.kind = Value::Kind::array;
    v.items = std::move (items);
    return v;
}

Value dictionary (std::vector<std::pair<std::string, Value>> entries = {})
{
    Value v;
    v.kind = Value::Kind::dictionary;
    v.entries = std::move (entries);
    return v;
}

/** Objects written in the order they are numbered; references take two bytes. */
class Encoder
{
public:
    std::vector<std::uint8_t> encode (const Value& top)
    {
        objects.clear();
        number (top);
        std::vector<std::uint8_t> out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects)
        {
            offsets.push_back (out.size());
            out.insert (out.end(), object.begin(), object.end());
        }
        const auto tableAt = out.size();
        for (const auto offset : offsets)
            appendBig (out, offset, 4);
        std::uint8_t trailer[32] {};
        trailer[6] = 4;
        trailer[7] = 2;
        std::vector<std::uint8_t> tail;
        appendBig (tail, objects.size(), 8);
        appendBig (tail, 0, 8);
        appendBig (tail, tableAt, 8);
        std::memcpy (trailer + 8, tail.data(), 24);
        out.insert (out.end(), trailer, trailer + 32);
        return out;
    }

private:
    std::vector<std::vector<std::uint8_t>> objects;

    static void appendBig (std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back (std::uint8_t (value >> (8 * i)));
    }

    static void marker (std::vector<std::uint8_t>& out, std::uint8_t high, std::size_t count)
    {
        if (count < 15)
        {
            out.push_back (std::uint8_t (high | count));
            return;
        }
        out.push_back (std::uint8_t (high | 0x0F));
        out.push_back (0x11);
        appendBig (out, count, 2);
    }

    std::uint16_t number (const Value& value)
    {
        const auto index = (std::uint16_t) objects.size();
        objects.emplace_back();
        std::vector<std::uint8_t> bytes;
        switch (value.kind)
        {
            case Value::Kind::boolean:
                bytes.push_back (value.flag ? 0x09 : 0x08);
                break;
            case Value::Kind::integer:
                bytes.push_back (0x13);
                appendBig (bytes, (std::uint64_t) value.number, 8);
                break;
            case Value::Kind::real:
                bytes.push_back (0x23);
                appendBig (bytes, std::bit_cast<std::uint64_t> (value.real), 8);
                break;
            case Value::Kind::text:
                marker (bytes, 0x50, value.text.size());
                bytes.insert (bytes.end(), value.text.begin(), value.text.end());
                break;
            case Value::Kind::uid:
                bytes.push_back (0x80);
                bytes.push_back (std::uint8_t (value.number));
                break;
            case Value::Kind::array:
            {
                std::vector<std::uint16_t> refs;
                for (const auto& item : value.items)
                    refs.push_back (number (item));
                marker (bytes, 0xA0, refs.size());
                for (const auto ref : refs)
                    appendBig (bytes, ref, 2);
                break;
            }
            case Value::Kind::dictionary:
            {
                std::vector<std::uint16_t> keys, values;
                for (const auto& [key, member] : value.entries)
                {
                    keys.push_back (number (text (key)));
                    values.push_back (number (member));
                }
                marker (bytes, 0xD0, keys.size());
                for (const auto ref : keys)
                    appendBig (bytes, ref, 2);
                for (const auto ref : values)
                    appendBig (bytes, ref, 2);
                break;
            }
        }
        objects[index] = std::move (bytes);
        return index;
    }
};

std::vector<std::uint8_t> encode (const Value& top)
{
    return Encoder().encode (top);
}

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

std::vector<std::uint8_t> logicMetaDataPlist()
{
    return encode (dictionary ({
        { "AudioFiles", array() },
        { "BeatsPerMinute", real (120.0) },
        { "FrameRateIndex", integer (1) },
        { "HasARAPlugins", boolean (false) },
        { "HasGrid", boolean (false) },
        { "ImpulsResponsesFiles", array() },
        { "NumberOfTracks", integer (2) },
        { "PlaybackFiles", array() },
        { "QuicksamplerFiles", array() },
        { "SampleRate", integer (44100) },
        { "SamplerInstrumentsFiles", array() },
        { "SignatureKey", integer (7) },
        { "SongGenderKey", text ("major") },
        { "SongKey", text ("C") },
        { "SongSignatureDenominator", integer (4) },
        { "SongSignatureNumerator", integer (4) },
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

/*
 * Finds the JSON file in a bundle, brings its bytes to UTF-8, drops trailing commas before
 * parsing, and picks the vendor and the audio classes out of the parsed tree. Members that are
 * missing or of the wrong type are passed over one by one; an unreadable file or a root that is
 * not an object empties the whole result.
 */
#include "Core/Plugins/Vst3ModuleInfo.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Platform/WholeFile.h"

namespace sarnik
{
namespace
{
bool isWhite (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** A string's text or a number's source text; empty for the other kinds. */
std::string textOf (const JsonValue* value)
{
    // A number counts too: an id written without quotes keeps its digits as the file shows them.
    if (value == nullptr || (value->kind() != JsonValue::kindString && value->kind() != JsonValue::kindNumber))
        return {};
    return std::string (value->text());
}

// Gives 0 for not known (no list, an empty one, or an item that is not a string), 1 for an
// instrument and 2 for anything else. "Instrument", "Synth" gives 1 and "Fx", "Reverb" gives 2;
// the match is exact, case included.
std::int32_t instrumentKindOf (const JsonValue* subCategories)
{
    if (subCategories == nullptr || subCategories->kind() != JsonValue::kindArray || subCategories->items().empty())
        return 0;
    bool instrument = false;
    for (const auto& item : subCategories->items())
    {
        if (item.kind() != JsonValue::kindString)
            return 0;
        instrument = instrument || item.text() == "Instrument";
    }
    return instrument ? 1 : 2;
}
} // namespace

std::string dropTrailingCommas (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            out += c;
            // The character after a backslash is copied unseen, so an escaped quote does not end
            // the string and the commas behind it stay.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == ',')
        {
            // Looks ahead without consuming: "[1, ]" becomes "[1 ]". Of two commas in a row the
            // first is followed by a comma, not a bracket, so "[1,,]" becomes "[1,]".
            auto next = i + 1;
            while (next < text.size() && isWhite (text[next]))
                ++next;
            if (next < text.size() && (text[next] == '}' || text[next] == ']'))
                continue;
        }
        out += c;
    }
    return out;
}

Vst3BundleInfo parseVst3ModuleInfo (std::string_view text)
{
    // Some makers write the file with a byte order mark.
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);
    const auto cleaned = dropTrailingCommas (text);
    const auto parsed = parseJson (cleaned.data(), cleaned.size());
    if (!parsed.value.has_value() || parsed.value->kind() != JsonValue::kindObject)
        return {};
    const auto& root = *parsed.value;

    Vst3BundleInfo info;
    if (const auto* factory = root.member ("Factory Info"); factory != nullptr && factory->kind() == JsonValue::kindObject)
        info.vendor = textOf (factory->member ("Vendor"));

    // Without a class list the vendor is still returned.
    const auto* classes = root.member ("Classes");
    if (classes == nullptr || classes->kind() != JsonValue::kindArray)
        return info;
    for (const auto& item : classes->items())
    {
        if (item.kind() != JsonValue::kindObject)
            continue;
        const auto category = jsonString (item.member ("Category"));
        if (!category.has_value() || *category != "Audio Module Class")
            continue;
        auto cid = textOf (item.member ("CID"));
        if (cid.size() != 32)
            continue;
        // Checks and raises the digits in one pass, so that ids differing only in case come out
        // equal.
        bool hex = true;
        for (auto& c : cid)
        {
            hex = hex && isHexDigit (c);
            if (c >= 'a' && c <= 'f')
                c = (char) (c - 'a' + 'A');
        }
        if (!hex)
            continue;
        auto id = "vst3:" + cid;
        // The id is copied here before the next line moves it away; both lists get one item per
        // class, in the same order.
        info.classIds.push_back (id);
        info.classes.emplace_back (std::move (id), instrumentKindOf (item.member ("Sub Categories")));
    }
    return info;
}

Vst3BundleInfo readVst3BundleInfo (const juce::File& bundle)
{
    const auto file = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
    if (!isRegularFile (file))
        return {};
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, maxModuleInfoBytes).failure != WholeFileFailure::none)
        return {};
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    // A file written as UTF-16 (with its byte order mark) is read as the framework reads any text file.
    if (bytes.getSize() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        return parseVst3ModuleInfo (juce::String::createStringFromData (data, (int) bytes.getSize()).toStdString());
    return parseVst3ModuleInfo (std::string_view (reinterpret_cast<const char*> (data), bytes.getSize()));
}

} // namespace sarnik

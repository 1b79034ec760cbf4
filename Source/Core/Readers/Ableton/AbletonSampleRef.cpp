// Reading Live sample references (see the header).

#include "Core/Readers/Ableton/AbletonSampleRef.h"
#include "Core/Formats/Utf8.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <utility>
#include <vector>

namespace sarnik
{

namespace
{

// Escapes quotes, backslashes and control characters, which JSON does not allow raw in a string;
// the bytes of UTF-8 characters pass through unchanged. The caller writes the surrounding quotes.
void appendJsonBody (std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";

    for (const auto c : text)
    {
        // Unsigned, because a plain char may be negative for bytes of 0x80 and above, which would
        // then pass as control characters below 32.
        const auto byte = (unsigned char)c;

        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 32)
            out += std::string ("\\u00") + hex[byte >> 4] + hex[byte & 15];
        else
            out += c;
    }
}

// Writes one object with the keys in the order given, so equal values always give equal text. An
// absent value becomes null and a present but empty one becomes "", which keeps the two apart.
std::string flatJson (const std::vector<std::pair<const char*, std::optional<std::string>>>& pairs)
{
    std::string out = "{";

    for (const auto& [key, value] : pairs)
    {
        // Longer than the opening brace means that a pair has been written already.
        if (out.size() > 1)
            out += ',';

        out += '"';
        appendJsonBody (out, key);
        out += "\":";

        if (value)
        {
            out += '"';
            appendJsonBody (out, *value);
            out += '"';
        }
        else
        {
            out += "null";
        }
    }

    return out + "}";
}

// A path that leads nowhere gives no value, because optionalValueText accepts a null element.
std::optional<std::string> valueAt (const XmlNode* start, const std::vector<std::string_view>& path)
{
    return optionalValueText (xmlChildAtPath (start, path));
}

// The bytes of hex digits, two digits a byte, for a whole number of UTF-16 units.
std::optional<std::vector<std::uint8_t>> parseHexUnits (std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    // The first digit of a byte while it waits for its second; -1 when none is waiting.
    int high = -1;

    for (const auto c : hex)
    {
        // Blanks and line breaks may stand anywhere, even between the two digits of one byte.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;

        const auto value = hexDigitValue (c);

        if (value < 0)
            return std::nullopt;

        if (high < 0)
        {
            high = value;
            continue;
        }

        bytes.push_back ((std::uint8_t)((high << 4) | value));
        high = -1;
    }

    // Turns down a half byte, an empty text and an odd number of bytes, since a UTF-16 unit takes
    // two.
    if (high >= 0 || bytes.empty() || bytes.size() % 2 != 0)
        return std::nullopt;

    return bytes;
}

// Plain ranges instead of isalpha, so the locale cannot let other letters pass as a drive.
bool isAsciiLetter (std::uint32_t unit)
{
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}
} // namespace

std::optional<std::string> optionalValueText (const XmlNode* element)
{
    if (element == nullptr)
        return std::nullopt;

    return attributeText (*element, "Value");
}

// Example: the hex 43003A005C006100 decodes to "C:\a" and is returned as "C:/a". The text must
// start with a letter, a colon and a backslash, so relative and network paths give none.
std::optional<std::string> decodeDataPath (std::string_view hex)
{
    const auto bytes = parseHexUnits (hex);

    if (!bytes)
        return std::nullopt;

    // Every character but ASCII becomes bytes of 0x80 and above, so the tests
    // of the drive, the control characters and the separators read the UTF-8.
    auto decoded = decodeUtf16Le (bytes->data(), bytes->size());
    auto& path = decoded.text;

    // Zero characters at the end are padding or a terminator. They go before the control character
    // test below, which turns down a zero anywhere else.
    while (!path.empty() && path.back() == '\0')
        path.pop_back();

    if (!decoded.wellFormed || path.size() < 3 || !isAsciiLetter ((unsigned char)path[0]) || path[1] != ':' ||
        path[2] != '\\')
        return std::nullopt;

    for (auto& c : path)
    {
        if ((unsigned char)c < 32)
            return std::nullopt;

        if (c == '\\')
            c = '/';
    }

    // path is a reference into decoded, so without the move the text would be copied.
    return std::move (path);
}

// Example: "/m/Set/x.als" and "/m/Set/Backup/x.als" both give "/m/Set". The leading slash survives
// because the empty part before it is joined like the others.
std::string abletonProjectRoot (std::string_view setPath)
{
    std::vector<std::string_view> parts;

    for (std::size_t start = 0;;)
    {
        const auto slash = setPath.find ('/', start);
        parts.push_back (
            setPath.substr (start, slash == std::string_view::npos ? std::string_view::npos : slash - start));

        if (slash == std::string_view::npos)
            break;

        start = slash + 1;
    }

    // Live saves backups into the "Backup" folder of the project, so such a set
    // shares the root of the set beside that folder. Only the folder that holds
    // the set counts: a "Backup" further up is an ordinary folder name.
    auto end = parts.size() - 1;

    // The match is exact, including upper and lower case. Dropping two parts needs at least two,
    // so "Backup/x.als" gives an empty root.
    if (parts.size() >= 2 && parts[parts.size() - 2] == "Backup")
        end = parts.size() - 2;

    std::string root;

    for (std::size_t i = 0; i < end; ++i)
    {
        if (i > 0)
            root += '/';

        root += parts[i];
    }

    return root;
}

// Missing elements travel as null pointers through the lookups and end as absent fields. The
// stored path is read before the search hint and Data, because those two are only used when it is
// absent.
void readAbletonSampleRef (const XmlNode& element, std::string location, std::string_view setPath,
                           PendingAudioClip& record)
{
    const auto* sampleRef = xmlFirstChild (&element, "SampleRef");
    const auto* fileRef = xmlFirstChild (sampleRef, "FileRef");
    const auto* relative = xmlFirstChild (fileRef, "RelativePath");

    std::vector<std::string> dirs;

    for (const auto* part : xmlChildrenNamed (relative, "RelativePathElement"))
        if (const auto* dir = findAttribute (*part, "Dir"))
            dirs.push_back (*dir);

    const auto name = valueAt (fileRef, {"Name"});
    const auto relativeValue = optionalValueText (relative);
    const auto pathType = valueAt (fileRef, {"RelativePathType"});
    // Live 8 to 10 list the folders below the base; a file right in the base
    // (the project folder itself) has a relative path but no folder element.
    const auto hasRelative = valueAt (fileRef, {"HasRelativePath"});
    const bool relativeWithoutFolders =
        hasRelative && *hasRelative == "true" && !relativeValue && name && !name->empty();

    record.ort = std::move (location);

    // The older form, with the path spread over folder elements, needs a name to end the path.
    // Type "1", a folder element or a file right in the base each mark it.
    if (name && ((pathType && *pathType == "1") || !dirs.empty() || relativeWithoutFolders))
    {
        record.variante = "alt";
        std::string path;

        // An empty Dir stands for the parent folder: the folders "" and "Samples" with the name
        // "a.wav" give "../Samples/a.wav".
        for (const auto& dir : dirs)
            path += dir.empty() ? std::string ("../") : dir + "/";

        record.relativerPfad = path + *name;
    }
    else
    {
        // Here the path, if there is one, stands whole in the Value attribute of RelativePath.
        record.variante = relativeValue ? "neu" : "unbekannt";
        record.relativerPfad = relativeValue;
    }

    record.originalPfad = valueAt (fileRef, {"Path"});
    // Both are set only under conditions below, so values left in a reused record must be cleared
    // first.
    record.suchhinweisPfad.reset();
    record.dataPfad.reset();
    const auto* data = xmlFirstChild (fileRef, "Data");

    if (!record.originalPfad && name)
    {
        // Only POSIX-style hints are followed; a hint with a drive letter is dropped.
        std::string hint;

        for (const auto* part :
             xmlChildrenNamed (xmlChildAtPath (fileRef, {"SearchHint", "PathHint"}), "RelativePathElement"))
            if (const auto* dir = findAttribute (*part, "Dir"))
                hint += dir->empty() ? std::string ("/../") : "/" + *dir;

        if (!hint.empty() && hint.find (':') == std::string::npos)
            record.suchhinweisPfad = hint + "/" + *name;
    }

    // A Data that does not decode to a drive path leaves the field absent.
    if (!record.originalPfad && data != nullptr)
        record.dataPfad = decodeDataPath (data->text);

    record.relativerPfadtyp = pathType;
    record.typ = valueAt (fileRef, {"Type"});
    record.packName = valueAt (fileRef, {"LivePackName"});
    record.packId = valueAt (fileRef, {"LivePackId"});
    record.originalGroesse = valueAt (fileRef, {"OriginalFileSize"});
    record.originalPruefsumme = valueAt (fileRef, {"OriginalCrc"});
    record.suchGroesse = valueAt (fileRef, {"SearchHint", "FileSize"});
    record.suchPruefsumme = valueAt (fileRef, {"SearchHint", "Crc"});
    record.suchPruefsummenlaenge = valueAt (fileRef, {"SearchHint", "MaxCrcSize"});
    record.letzteAenderung = valueAt (sampleRef, {"LastModDate"});
    record.standardDauer = valueAt (sampleRef, {"DefaultDuration"});
    record.standardSampleRate = valueAt (sampleRef, {"DefaultSampleRate"});
    // Tells only whether the Data element exists; whether a path was decoded from it shows in
    // dataPfad.
    record.data = data != nullptr ? "binaer_nicht_als_pfad_gedeutet" : "fehlt";
    // Later joined in front of relativerPfad to form the expected path.
    record.projektwurzel = abletonProjectRoot (setPath);
}

// Leaves out ort, so the same reference in two clips gives the same text. The search hint fields
// and the project root are left out too, so references that differ only there also compare equal.
std::string sampleRefVariantJson (const PendingAudioClip& r)
{
    return flatJson ({{"variante", r.variante},
                      {"relativerPfad", r.relativerPfad},
                      {"originalPfad", r.originalPfad},
                      {"relativerPfadtyp", r.relativerPfadtyp},
                      {"typ", r.typ},
                      {"packName", r.packName},
                      {"packId", r.packId},
                      {"originalGroesse", r.originalGroesse},
                      {"originalPruefsumme", r.originalPruefsumme},
                      {"letzteAenderung", r.letzteAenderung},
                      {"standardDauer", r.standardDauer},
                      {"standardSampleRate", r.standardSampleRate},
                      {"data", r.data}});
}

// Adds the location, the three search hint values and the project root to the keys of
// sampleRefVariantJson. The paths in suchhinweisPfad and dataPfad appear in neither text.
std::string sampleRefHintJson (const PendingAudioClip& r)
{
    return flatJson ({{"ort", r.ort},
                      {"variante", r.variante},
                      {"relativerPfad", r.relativerPfad},
                      {"originalPfad", r.originalPfad},
                      {"relativerPfadtyp", r.relativerPfadtyp},
                      {"typ", r.typ},
                      {"packName", r.packName},
                      {"packId", r.packId},
                      {"originalGroesse", r.originalGroesse},
                      {"originalPruefsumme", r.originalPruefsumme},
                      {"suchGroesse", r.suchGroesse},
                      {"suchPruefsumme", r.suchPruefsumme},
                      {"suchPruefsummenlaenge", r.suchPruefsummenlaenge},
                      {"letzteAenderung", r.letzteAenderung},
                      {"standardDauer", r.standardDauer},
                      {"standardSampleRate", r.standardSampleRate},
                      {"data", r.data},
                      {"projektwurzel", r.projektwurzel}});
}

} // namespace sarnik

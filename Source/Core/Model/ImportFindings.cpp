/*
 * Writes import findings as JSON by plain string appending, without ever parsing JSON. Appending
 * one finding to an open array and putting a whole list in front of a finished one both go through
 * the same object writer, so key order and escaping stay alike. That writer passes code and detail
 * through the string escaper, which supplies the quotes itself.
 */
#include "Core/Model/ImportFindings.h"

namespace sarnik
{

namespace
{
void appendObject (std::string& json, std::string_view code, std::string_view detail, std::optional<std::int64_t> count)
{
    json += "{\"code\":";
    json += jsonEscape (code);
    json += ",\"detail\":";
    json += jsonEscape (detail);

    if (count.has_value())
    {
        json += ",\"count\":";
        json += std::to_string (*count);
    }

    json += '}';
}
} // namespace

std::string jsonEscape (std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";

    std::string result;
    result.reserve (text.size() + 2);
    result += '"';

    for (const char c : text)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test below
        // 0x20.
        const auto byte = (unsigned char) c;
        switch (byte)
        {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case 0x08: result += "\\b"; break;
            case 0x09: result += "\\t"; break;
            case 0x0a: result += "\\n"; break;
            case 0x0c: result += "\\f"; break;
            case 0x0d: result += "\\r"; break;
            default:
                if (byte < 0x20)
                {
                    result += "\\u00";
                    result += hexDigits[byte >> 4];
                    result += hexDigits[byte & 0xf];
                }
                else
                {
                    result += c;
                }
                break;
        }
    }

    result += '"';
    return result;
}

void findingJson (std::string& json, bool& isFirst, const char* code, std::optional<std::string_view> detail,
                  std::int64_t count)
{
    if (! isFirst)
        json += ',';

    // A null code becomes an empty string, since a string_view must not be built from a null
    // pointer.
    appendObject (json, code != nullptr ? std::string_view (code) : std::string_view(), detail.value_or (""),
                  count >= 0 ? std::optional<std::int64_t> (count) : std::nullopt);
    isFirst = false;
}

std::string findingsToJson (const std::vector<ImportFinding>& findings, std::string_view existing)
{
    if (findings.empty())
        return std::string (existing);

    std::string json ("[");
    for (std::size_t i = 0; i < findings.size(); ++i)
    {
        if (i > 0)
            json += ',';
        appendObject (json, findings[i].code, findings[i].detail, findings[i].count);
    }

    // The existing text is trusted to be an array: its brackets are dropped unseen.
    if (existing.size() >= 3)
    {
        // "[]" has only two characters and gets no comma, which would otherwise trail before the
        // closing bracket.
        json += ',';
        json += existing.substr (1, existing.size() - 2);
    }

    json += ']';
    return json;
}

} // namespace sarnik

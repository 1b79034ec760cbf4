#pragma once

// Import findings: what an import could not take over, recorded as a code, a
// detail and an optional count, and kept per project as one JSON array text
// without whitespace, each object with the keys "code", "detail" and (only
// when there is one) "count" in that order, for example
// [{"code":"dawproject_teil_ausgelassen","detail":"3","count":3}].
// The common reader appends finding after finding to a text under
// construction; import wrappers collect records and put them in front of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One finding recorded by an import wrapper or a format reader. */
struct ImportFinding
{
    /** German snake case, with a format prefix for single-format readers. */
    std::string code;
    /** Free UTF-8 text; empty when there is none. */
    std::string detail;
    /** How often it occurred, or a number the code refers to; absent when the code needs none. */
    std::optional<std::int64_t> count;
};

/** The JSON string literal of the bytes, quotes included: '"' and '\' escaped,
    \b \t \n \f \r for those controls, \u00xx (lowercase) for the other bytes
    below 0x20; every other byte, UTF-8 or not, is copied unchanged. */
std::string jsonEscape (std::string_view text);

/** Appends one finding object to a findings text that began with "[": a ","
    first unless isFirst is set, which is then cleared. An absent detail is
    written as "", and the count is written only when it is 0 or more (pass -1
    for none). The caller closes the array with "]". */
void findingJson (std::string& json, bool& isFirst, const char* code, std::optional<std::string_view> detail,
                  std::int64_t count);

/** A new findings text: the records in order, then the entries of the existing
    text. An empty list returns the existing text unchanged, whatever it holds;
    otherwise the existing text is taken to be an array and only its inner part
    (without its first and last character) is looked at. */
std::string findingsToJson (const std::vector<ImportFinding>& findings, std::string_view existing);

} // namespace sarnik

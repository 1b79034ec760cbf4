#pragma once

// The small texts every line of a written REAPER project uses: names made
// safe for one line and one kind of quote, quoting, and numbers. REAPER has no
// escapes inside a quoted token, so a name must avoid the quote around it.

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The line end of a written project. */
inline constexpr std::string_view reaperLineEnd = "\r\n";

/** The name on one line: CR LF pairs, then single CR and LF, become spaces;
    when it holds the double quote, the apostrophe and the backtick, the
    backticks become apostrophes. A change adds the notice
    "LABEL: REAPER name changed (CHANGES)". */
std::string reaperSafeName (const std::string& name, std::vector<std::string>& notices, const char* label);

/** The text in double quotes; in apostrophes when it holds a double quote; in
    backticks (any backtick inside turned into an apostrophe) when it holds both. */
std::string quoteReaperText (const std::string& text);

/** The plain decimal text of the value; empty when it is not finite. */
std::string formatReaperNumber (double value);

} // namespace sarnik

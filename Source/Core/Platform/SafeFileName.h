#pragma once

// A name that can be used for a file the program writes for the user.

#include <cstdint>
#include <string>

namespace sarnik
{

/** A code point no file name of the program keeps: a C0 or C1 control, DEL, the
    line or paragraph separator (U+2028, U+2029), which break a line as a line feed
    does, or a bidirectional mark, embedding, override or isolate, which can show a
    name in another order than it has ("rtl\u202egnp.exe" shows as "rtlexe.png"). */
bool isNameControl (std::uint32_t c) noexcept;

/** Each \ / : * ? " < > | and each name control becomes "_"; trailing white space, then trailing
    dots and blanks go; an empty result gives the fallback. A leading "~"
    becomes "_", since a path that starts with it names a home folder. A name whose part
    before its first dot is a reserved device name (CON, PRN, AUX, NUL, COM1
    to COM9, LPT1 to LPT9, in any letter case) gets "_" behind that part. */
std::string safeFileName (const std::string& name, const std::string& fallback);

} // namespace sarnik

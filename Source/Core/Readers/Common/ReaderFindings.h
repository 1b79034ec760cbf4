#pragma once

// The findings text that the project reader builds during one read: a JSON
// array begun with "[" and closed by the reader's last step. Every step of the
// reader, and the import analysis it calls, appends to the same text in the
// order things were met.

#include "Core/Model/ImportFindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sarnik
{

struct ReaderFindings
{
    /** Appends one finding; a negative count leaves the count out. */
    void add (const char* code, std::optional<std::string_view> detail = std::nullopt, std::int64_t count = -1)
    {
        findingJson (text, first, code, detail, count);
    }

    /** The finished array; the text is moved out, so call it once. */
    std::string close()
    {
        text += ']';
        return std::move (text);
    }

    std::string text = "[";
    /** No finding appended yet: the next one needs no comma. */
    bool first = true;
};

} // namespace sarnik

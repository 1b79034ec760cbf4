#pragma once

// A list that was worked out, or the reason why it could not be. A failed
// outcome never carries a partial list.

#include "Core/Model/ValueOrigin.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

template <typename T>
struct ListOutcome
{
    /** A successful list; the reason stays empty. */
    static ListOutcome of (std::vector<T> items, std::int32_t extra)
    {
        ListOutcome result;
        result.ok = true;
        result.items = std::move (items);
        result.extra = extra;
        return result;
    }

    static ListOutcome of (std::vector<T> items, ValueOrigin origin)
    {
        return of (std::move (items), originCode (origin));
    }

    /** No items, extra 0 and the reason. */
    static ListOutcome failed (std::string reason)
    {
        ListOutcome result;
        result.reason = std::move (reason);
        return result;
    }

    bool ok = false;
    std::vector<T> items;
    /** For analysis lists the ValueOrigin code of the items; 0 when failed. */
    std::int32_t extra = 0;
    /** Empty when ok. */
    std::string reason;
};

} // namespace sarnik

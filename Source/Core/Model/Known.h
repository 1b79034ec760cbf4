#pragma once

// A fact that may be missing: either a value with its origin, or the reason why
// there is none. Every analysis value travels in this shape, and the library
// keeps exactly one of value and reason per column.
//
// Shapes that the builders make:
//   known:   known = true,  the value, an origin, empty reason
//   unknown: known = false, value 0 or empty, origin 0, the reason

#include "Core/Model/ValueOrigin.h"

#include <cstdint>
#include <string>
#include <utility>

namespace sarnik
{

/** The reason of every analysis value that has not been computed yet. */
inline constexpr const char* notComputedReason = "nicht gerechnet";

template <typename T>
struct Known
{
    /** A present value; the reason stays empty. */
    static Known of (T value, ValueOrigin origin)
    {
        Known result;
        result.known = true;
        result.value = std::move (value);
        result.origin = originCode (origin);
        return result;
    }

    /** A missing value with its reason; value and origin are zero. */
    static Known unknown (std::string reason)
    {
        Known result;
        result.reason = std::move (reason);
        return result;
    }

    bool known = false;
    /** Meaningless unless known; consumers test `known` first. */
    T value {};
    /** A ValueOrigin code; 0 when not known. */
    std::int32_t origin = 0;
    /** Empty when known. */
    std::string reason;
};

using KnownNumber = Known<double>;
using KnownInteger = Known<std::int64_t>;
using KnownInt32 = Known<std::int32_t>;
using KnownText = Known<std::string>;

using KnownCount = KnownInteger;
using KnownInt = KnownInt32;

} // namespace sarnik

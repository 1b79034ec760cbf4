#pragma once

// Gzip data (RFC 1952) unpacked from memory. The container is our own reader:
// member after member, every header field and both trailer fields are tested.
// zlib only inflates the raw deflate data and computes CRC-32. Each member is
// inflated once into a buffer that grows with the bytes really produced and
// stops at the limit, so no size a file claims is ever allocated; its ISIZE
// and CRC-32 are tested afterwards. Nothing throws for bad input: a failure
// is one German message. What the buffer grows by is held against the memory
// budget of the read the unpacking runs in.

#include "Core/Platform/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Largest total that gunzipLimited unpacks, over all members (256 MiB). */
constexpr std::uint64_t maxGunzipSize = 268435456;

struct GunzipResult
{
    /** Present on success; absent on any failure, also when earlier members
        had been unpacked. */
    std::optional<std::vector<std::uint8_t>> bytes;
    /** Empty on success. */
    std::string error;
    /** The unpacked bytes held against the memory budget of the thread's read while they live. */
    std::vector<MemoryBudget::Grant> grants;
};

/** Unpacks all members and joins them in order. Anything after the last
    member that is not a whole member (zero padding, other data) fails. */
GunzipResult gunzipLimited (const void* data, std::size_t size);

} // namespace sarnik

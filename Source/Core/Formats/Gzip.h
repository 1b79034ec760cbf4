#pragma once

// Gzip data (RFC 1952) unpacked from memory. The container is our own reader:
// member after member, every header field and both trailer fields are tested.
// zlib only inflates the raw deflate data and computes CRC-32. Each member is
// inflated once into a buffer that grows with the bytes really produced and
// stops at the limit, so no size a file claims is ever allocated; its ISIZE
// and CRC-32 are tested afterwards. Nothing throws for bad input: a failure
// is one German message. The buffer is held against the memory budget of the
// read the unpacking runs in before it grows: at once for the size the last
// member's trailer claims (so that reads that do not fit together wait before
// any of them unpacks), and for every growth past that claim, which a hostile
// trailer may understate.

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
    MemoryBudget::Meter memory;
};

/** What the unpacked bytes are claimed to take: the last member's ISIZE (for the usual
    single member the whole result), within the limit and what deflate can expand the
    input to; 0 for an input too short for gzip. Only a claim: the size is 32 bits of
    the true one and a file may lie, so gunzipLimited holds to it as it unpacks. */
std::uint64_t gunzipSizeClaim (const void* data, std::size_t size);

/** Unpacks all members and joins them in order. Anything after the last
    member that is not a whole member (zero padding, other data) fails. */
GunzipResult gunzipLimited (const void* data, std::size_t size);

} // namespace sarnik

#pragma once

// Gzip data (RFC 1952) unpacked from memory. The container is our own reader:
// member after member, every header field and both trailer fields are tested.
// zlib only inflates the raw deflate data and computes CRC-32. Each member is
// inflated once into a buffer that grows with the bytes really produced and
// stops at the limit, so no size a file claims is ever allocated; its ISIZE
// and CRC-32 are tested afterwards. Nothing throws for bad input: a failure
// is one German message. The buffer is held against the memory budget of the
// read the unpacking runs in before it grows: at once for the size the stream
// is claimed to unpack to (so that reads that do not fit together wait before
// any of them unpacks), and for every growth past that claim, which a hostile
// trailer may understate. A trailer gives only its own member's size, so a
// stream that may hold more than one member is claimed at what its members
// really inflate to, counted in a window before anything is kept.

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

/** What the unpacked bytes are claimed to take, within the limit and what deflate can
    expand the input to; 0 for an input too short for gzip. For the usual single member
    the last member's ISIZE; when anything after the first member's header may begin
    another member, what the members inflate to, counted without keeping it (an inflate
    of the whole stream). Only a claim: a file may lie, so gunzipLimited holds to it as
    it unpacks. */
std::uint64_t gunzipSizeClaim (const void* data, std::size_t size);

/** Unpacks all members and joins them in order. Anything after the last
    member that is not a whole member (zero padding, other data) fails. */
GunzipResult gunzipLimited (const void* data, std::size_t size);

/** As gunzipLimited, with the claim the caller made already (gunzipSizeClaim), so that
    a stream of several members is not counted twice. */
GunzipResult gunzipLimited (const void* data, std::size_t size, std::uint64_t claimed);

} // namespace sarnik

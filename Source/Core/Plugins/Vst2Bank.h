#pragma once

// Completion of VST2 banks in the opaque-chunk form ("fxb"): a 160-byte
// header whose last four bytes give the size of the chunk that follows. Some
// hosts leave the total-size field (bytes 4 to 7) zero; plugins that check it
// refuse such a bank. Nothing else of the header is looked at.

#include <cstdint>
#include <vector>

namespace sarnik
{

/** The bank with its total size (big-endian, bytes 4 to 7) set to its length
    minus 8 when that field is zero and the chunk size in bytes 156 to 159
    matches the length; any other buffer comes back unchanged. Never fails. */
std::vector<std::uint8_t> completeVst2BankSize (std::vector<std::uint8_t> bank);

} // namespace sarnik

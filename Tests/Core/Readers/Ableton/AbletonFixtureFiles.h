#pragma once

// The real Live sets of the shared fixtures, and an independent gunzip of their
// bytes, for tests that count what a set's XML holds without the reader under test.

#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

namespace sarnik::abletonfixtures
{
inline juce::File fixture (const char* name)
{
    return test::fixtureFile ("ableton", name);
}

using test::fixtureMissing;

/** The inflated bytes, or the empty text when they are no complete gzip stream. */
inline std::string gunzip (const juce::MemoryBlock& bytes)
{
    z_stream stream {};
    inflateInit2 (&stream, 16 + MAX_WBITS);
    stream.next_in = (Bytef*) bytes.getData();
    stream.avail_in = (uInt) bytes.getSize();
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK)
    {
        stream.next_out = (Bytef*) buffer;
        stream.avail_out = sizeof (buffer);
        status = inflate (&stream, Z_NO_FLUSH);
        out.append (buffer, sizeof (buffer) - stream.avail_out);
    }
    inflateEnd (&stream);
    return status == Z_STREAM_END ? out : std::string();
}
} // namespace sarnik::abletonfixtures

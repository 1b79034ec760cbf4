#pragma once

// The transaction of readers above the database: a connection that reads in
// several statements sees one state of the library.

#include "Core/Database/SarnikDatabase.h"

#include <functional>

namespace sarnik
{
/** BEGIN and COMMIT as they are; false with the connection's last error set when they failed. */
bool beginRead (SarnikDatabase& db);
bool commitRead (SarnikDatabase& db);

/** Runs the body between BEGIN and COMMIT (COMMIT is tried twice); the body's
    text when it failed, else empty when a COMMIT went through. */
juce::String runReadTransaction (SarnikDatabase& db, const std::function<juce::String()>& body);
} // namespace sarnik

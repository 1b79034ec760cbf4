#pragma once

// Counts the calls of fsync and fdatasync made on the calling thread, so that a
// test can tell whether the code it runs asks the disk to sync. Every call still
// goes on to the system's own function (SyncCalls.cpp stands in front of it for
// the whole test program).

namespace sarnik::test
{
/** The fsync and fdatasync calls of this thread so far. */
long syncCallsOfThisThread();
} // namespace sarnik::test

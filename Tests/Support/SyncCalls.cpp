// fsync and fdatasync of the test program, in front of the system's: each call is
// counted for its thread and passed on unchanged, so that the databases of the
// tests sync as they would without it.

#include "Support/SyncCalls.h"

#include <dlfcn.h>

namespace
{
thread_local long syncCalls = 0;

using SyncFunction = int (*) (int);

SyncFunction systemFunction (const char* name)
{
    return reinterpret_cast<SyncFunction> (::dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync (int descriptor)
{
    ++syncCalls;
    static const auto next = systemFunction ("fsync");
    return next (descriptor);
}

extern "C" int fdatasync (int descriptor)
{
    ++syncCalls;
    static const auto next = systemFunction ("fdatasync");
    return next (descriptor);
}

namespace sarnik::test
{
long syncCallsOfThisThread()
{
    return syncCalls;
}
} // namespace sarnik::test

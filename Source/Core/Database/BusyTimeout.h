#pragma once

// The busy timeout every library connection sets when it opens.

namespace sarnik
{
/** The busy timeout in milliseconds that SarnikDatabase::open puts on every
    connection; 30,000 unless a test changed it. */
int busyTimeoutMilliseconds();

/** Changes the busy timeout of connections opened from now on, process-wide.
    Only for tests that must meet a lock without waiting 30 s; restore it to
    30,000 afterwards. */
void setBusyTimeoutForTests (int milliseconds);
} // namespace sarnik

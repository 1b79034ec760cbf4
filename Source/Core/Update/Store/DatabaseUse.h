#pragma once

// The numbered choices of the database layer as the library update uses them:
// the mode of the connections it opens and the kinds of the writer jobs it
// queues.

namespace sarnik
{

/** SarnikDatabase::open mode of a connection that only reads. */
constexpr int readerConnection = 1;

/** WriteJob::kind of the scan's library data: cancelled when the program quits. */
constexpr int libraryDataJob = 0;

/** WriteJob::kind of the user's own data: carried out even when the program quits. */
constexpr int userDataJob = 1;

} // namespace sarnik

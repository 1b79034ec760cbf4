#pragma once

namespace sarnik
{

/** The name of an SQLite file layer over the platform's own that gathers the
    writes of a connection's WAL into one system call per run of frames instead
    of two per frame (its header, then its page), for the writer that commits
    hundreds of pages at a time. Every other file and call goes straight to the
    platform's layer.

    What it holds back reaches the file before the write of a commit frame's
    page returns, and before any read, sync, size, truncation or close of the
    WAL, so that no other connection can see a commit whose frames are not in
    the file, and a failed write fails the commit. Registered at the first
    call; null when it could not be (the caller then opens with SQLite's own). */
const char* walWriteBatchingLayer();

} // namespace sarnik

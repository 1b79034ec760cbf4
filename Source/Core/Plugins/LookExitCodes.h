#pragma once

// The exit codes of the picture program, which the main program turns into the
// text of a failed picture.

namespace sarnik
{
inline constexpr int lookExitWritten = 0;
/** The plugin could not be loaded (or its preset not read or taken). */
inline constexpr int lookExitFailed = 1;
inline constexpr int lookExitArguments = 2;
/** No picture with content was captured in time. */
inline constexpr int lookExitNoContent = 3;
/** The plugin loaded and has no editor to show. */
inline constexpr int lookExitNoEditor = 4;
/** The plugin has an editor and refused to open it. */
inline constexpr int lookExitEditorRefused = 5;
/** The editor did not open within the picture program's own time limit. */
inline constexpr int lookExitEditorLate = 6;
/** A picture was taken, and its file could not be written. */
inline constexpr int lookExitNotWritten = 7;
/** The run passed the picture program's own time limit: the plugin hung, and no one
    ended the program before. */
inline constexpr int lookExitOutOfTime = 8;
} // namespace sarnik

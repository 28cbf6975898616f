// The signals a program on a terminal handles: stops, size changes, crashes, the size limit.
#pragma once

#include <termios.h>

#include <string>

namespace trek {

/// Stop signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT) are noted for the waits to act on
/// (console/wait.h), a size change is noted for takeResize(), a crash gives the terminal back
/// and dies of its signal, and SIGXFSZ is ignored: a write past the file-size limit fails with
/// EFBIG, reported like a full disk, instead of ending the program in the middle of a save.
void installSignalHandlers();
/// Puts back what the signals did before installSignalHandlers().
void removeSignalHandlers();

/// True once for each change of the terminal's size since the last call.
bool takeResize();

/// While the terminal is held, what a crash writes to it (attributes, cursor, main screen) and
/// the modes it puts back. Kept where the crash handler can reach it without allocating.
void holdTerminalForCrash(const std::string& resetText, const termios* inputModes,
                          const termios* outputModes, int stdoutFlags);
void releaseTerminalForCrash();

}  // namespace trek

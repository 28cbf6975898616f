// Helpers the end-to-end tests share: waiting for screens and texts, prepared log files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_terminal.h"
#include "screen_model.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek::e2e {

/// Waits until the terminal shows the model's screen; on failure, says where it differs.
::testing::AssertionResult shows(PtyTerminal& t, const ModelScreen& model,
                                 std::chrono::milliseconds timeout = kDeadline,
                                 Colours colours = Colours::k16);

/// Waits until row shows text (ASCII or UTF-8) from col; on failure, the screen.
::testing::AssertionResult showsText(PtyTerminal& t, int row, int col, const std::string& text,
                                     std::chrono::milliseconds timeout = kDeadline);

/// Starts past the title with a key and waits for the menu.
void reachMenu(PtyTerminal& t, Colours colours = Colours::k16);

void expectCell(const PtyTerminal& t, int row, int col, char32_t ch, int fg, int bg);

/// Waits for a failure report's message on row 25 (red on light grey from column 17, with its
/// bell), ends its pause with a key that would do something at the menu were it not consumed,
/// and waits until the message is erased.
void expectFailureReport(PtyTerminal& t, const std::string& message);

// The log records and files of the unit tests' support.
using testing::fileExists;
using testing::logRecord;
using testing::readFile;
using testing::writeFile;

/// The title's own pause: 3 s of the time its screen can be seen while the program runs.
inline constexpr std::chrono::milliseconds kTitlePause{3000};

/// After a title whose pause stood still while it could not be seen (a terminal too small, a
/// stopped program): waits for the title to come back and then for the menu, which may not come
/// before what was left of the pause has passed. The pause began after started, could be seen
/// until hidden at the most, and could be seen again from shown on, so a slow machine only makes
/// the menu come later. The title itself is asked for only when the pause had time left enough
/// to be seen.
::testing::AssertionResult titleThenMenuAfterTheRestOfItsPause(
    PtyTerminal& t, std::chrono::steady_clock::time_point started,
    std::chrono::steady_clock::time_point hidden, std::chrono::steady_clock::time_point shown);

/// A print command (for TREKWISE_PRINTER) that waits until releasePrintCommand() lets it go
/// before it takes the report and writes it into file in the program's folder, so that a test
/// can look at the screen for as long as it needs while the program waits for the command. Left
/// alone it gives up waiting after a minute or so.
std::string heldPrintCommand(const std::string& file);
void releasePrintCommand(const PtyTerminal& t);

/// The state letter of a process in /proc (R, S, T for stopped, Z), or 0 when it is gone.
char processState(pid_t pid);

/// The local date as the program shows it, MM-DD-YYYY.
std::string today();

/// The terminal as it was before the program: main screen, cursor shown, plain pen, modes.
void expectRestored(const PtyTerminal& t);

/// Types one whole trip at the destination's first position on row; waits for
/// "Continue Entry? ".
void typeTrip(PtyTerminal& t, int row, const std::string& destination);
/// The record typeTrip saves for a destination as the editor shows it ("first" as "First").
std::string trip(const std::string& destination);

/// From the title on: the load, a save of one typed trip and a close-out are each refused with
/// message, and the menu comes back after each.
void expectLoadSaveAndCloseOutRefused(PtyTerminal& t, const std::string& message);

}  // namespace trek::e2e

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

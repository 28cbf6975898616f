// The kinds of failure and the one handler that reports them on row 25.
#pragma once

#include <string>

namespace trek {

/// The kind of a failed step; the six with a code have messages of their own.
enum class FileErrorKind {
  FileNotFound = 53,
  FileAlreadyExists = 58,
  DiskFull = 61,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  OtherFailure = 0,
};

/// What an OtherFailure was, to choose its message.
enum class OtherCause {
  General,
  DiskRead,        ///< a read error of the disk
  DiskWrite,       ///< a write error, or a file open for reading only
  BadFileName,     ///< a name the file system cannot take
  LogTooLong,      ///< a log of more than 2,000 records
  Printer,         ///< a printer line that could not be sent
  LogFull,         ///< all 2,000 slots in use
  Odometer,        ///< an odometer reading the number reader cannot take
  NotRegularFile,  ///< a log name that leads to a FIFO, a device, a folder or a socket
  ReportLayout,    ///< report lines set out of their columns: a figure too wide, a total too large
};

/// The 46-character row-25 message of a failure.
std::string failureMessage(FileErrorKind kind, OtherCause cause = OtherCause::General);

/// Shows the failure's message on row 25 with a bell, waits pauseOrKey(3),
/// erases columns 16 to 62 in black and returns; the caller goes on with its
/// next step. Leaves the colours at 0 on 0.
void reportFileError(FileErrorKind kind, OtherCause cause = OtherCause::General);

/// How many failures have been reported (or held back, or passed over as repeats) so far.
int failureReports();
/// The message of the last failure reported (or held back, or passed over), empty before any.
std::string lastFailureMessage();
/// Forgets every failure reported, held or in a run (the start of a run, tests).
void resetFailureReports();

/// Within a run of steps (one save, one load, one printed report), a failure of the same kind
/// and cause as the one reported just before is not reported again until a step has succeeded
/// in between: one fault that fails every record or line shows once, and an intermittent fault
/// shows each time it comes back. The run's steps are all still tried.
void beginFailureRun();
/// A step of the run succeeded: the next failure is reported whatever it is.
void stepSucceeded();
void endFailureRun();

/// A run of steps for as long as it lives.
struct FailureRun {
  FailureRun() { beginFailureRun(); }
  ~FailureRun() { endFailureRun(); }
  FailureRun(const FailureRun&) = delete;
  FailureRun& operator=(const FailureRun&) = delete;
};

/// While held, failures are only noted; showHeldReports() then shows them in
/// order. The stop's save holds them, so that nothing waits on the terminal
/// before its trips are on the disk.
void holdFailureReports();
void showHeldReports();

}  // namespace trek

// The kinds of failure the record files' errors are reported as.
#include "store/file_failures.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace trek {
namespace {

// Runs failureKind over a table of operation and error pairs, then checks failureCause by
// operation alone. The operation matters as much as the errno: EACCES gives FileAlreadyExists for
// Rename, PermissionDenied for Open and OtherFailure for Read.
TEST(FailureKind, FollowsTheOperationAndTheErrno) {
  using K = FileErrorKind;
  struct Case {
    FileOp op;
    // An errno or kNotRegularFile, which failureKind tests ahead of every errno, though after the
    // Lock case.
    int error;
    K kind;
  };
  // Several rows pin the order of the tests in failureKind. Lock with EIO is PermissionDenied
  // because Lock returns before the error is looked at, while Read with EIO falls through to
  // OtherFailure. Rename with ENOSPC matches nothing in the Rename branch and goes on to DiskFull.
  const Case cases[] = {
      {FileOp::Rename, ENOENT, K::FileNotFound},
      {FileOp::Rename, EEXIST, K::FileAlreadyExists},
      {FileOp::Rename, EACCES, K::FileAlreadyExists},
      {FileOp::Rename, EPERM, K::FileAlreadyExists},
      {FileOp::Rename, EROFS, K::PermissionDenied},
      {FileOp::Lock, EWOULDBLOCK, K::PermissionDenied},
      {FileOp::Lock, EIO, K::PermissionDenied},
      {FileOp::Open, kNotRegularFile, K::OtherFailure},
      {FileOp::Rename, EXDEV, K::OtherFailure},
      {FileOp::Rename, ENOSPC, K::DiskFull},
      {FileOp::Rename, ENOMEDIUM, K::DiskNotReady},
      {FileOp::Open, ENOENT, K::OtherFailure},
      {FileOp::Open, EEXIST, K::OtherFailure},
      {FileOp::Write, ENOSPC, K::DiskFull},
      {FileOp::Write, EDQUOT, K::DiskFull},
      {FileOp::Write, EFBIG, K::DiskFull},
      {FileOp::Sync, ENOSPC, K::DiskFull},
      {FileOp::Close, EDQUOT, K::DiskFull},
      {FileOp::Open, EACCES, K::PermissionDenied},
      {FileOp::Open, EPERM, K::PermissionDenied},
      {FileOp::Open, EROFS, K::PermissionDenied},
      {FileOp::Open, ETXTBSY, K::PermissionDenied},
      {FileOp::Open, EBUSY, K::PermissionDenied},
      {FileOp::Write, EACCES, K::PermissionDenied},
      {FileOp::Write, EROFS, K::PermissionDenied},
      {FileOp::Write, EBUSY, K::PermissionDenied},
      {FileOp::Read, EACCES, K::OtherFailure},
      {FileOp::Sync, EROFS, K::OtherFailure},
      {FileOp::Read, ENOMEDIUM, K::DiskNotReady},
      {FileOp::Write, ENOMEDIUM, K::DiskNotReady},
      {FileOp::Open, EMEDIUMTYPE, K::DiskMediaError},
      {FileOp::Read, EMEDIUMTYPE, K::DiskMediaError},
      {FileOp::Read, EIO, K::OtherFailure},
      {FileOp::Write, EBADF, K::OtherFailure},
      {FileOp::Open, EMFILE, K::OtherFailure},
      {FileOp::Open, EISDIR, K::OtherFailure},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every wrong row.
    EXPECT_EQ(failureKind(c.op, c.error), c.kind)
        << "op " << static_cast<int>(c.op) << " errno " << c.error;
  }
  // The cause takes no errno; it picks the message only when the kind is OtherFailure, as for Read
  // with EIO.
  EXPECT_EQ(failureCause(FileOp::Read), OtherCause::DiskRead);
  EXPECT_EQ(failureCause(FileOp::Length), OtherCause::DiskRead);
  EXPECT_EQ(failureCause(FileOp::Write), OtherCause::DiskWrite);
  EXPECT_EQ(failureCause(FileOp::Sync), OtherCause::DiskWrite);
  EXPECT_EQ(failureCause(FileOp::SyncFolder), OtherCause::DiskWrite);
}

}  // namespace
}  // namespace trek

// What a failed call of the record files is reported as.
#include "store/file_failures.h"

#include <cerrno>

namespace trek {

FileErrorKind failureKind(FileOp op, int error) {
  // Any lock that cannot be had means another copy may be using the file.
  if (op == FileOp::Lock) return FileErrorKind::PermissionDenied;
  if (error == kNotRegularFile) return FileErrorKind::OtherFailure;
  if (op == FileOp::Rename) {
    // A write-protected disk is named as such, as at every other write.
    if (error == EROFS) return FileErrorKind::PermissionDenied;
    if (error == ENOENT) return FileErrorKind::FileNotFound;
    if (error == EEXIST || error == EACCES || error == EPERM) {
      return FileErrorKind::FileAlreadyExists;
    }
  }
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return FileErrorKind::DiskFull;
  if (op == FileOp::Open || op == FileOp::Write) {
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EBUSY) {
      return FileErrorKind::PermissionDenied;
    }
  }
  if (error == ENOMEDIUM) return FileErrorKind::DiskNotReady;
  if (error == EMEDIUMTYPE) return FileErrorKind::DiskMediaError;
  return FileErrorKind::OtherFailure;
}

OtherCause failureCause(FileOp op) {
  switch (op) {
    case FileOp::Length:
    case FileOp::Read:
      return OtherCause::DiskRead;
    case FileOp::Write:
    case FileOp::Cut:
    case FileOp::Sync:
    case FileOp::SyncFolder:
      return OtherCause::DiskWrite;
    case FileOp::Open:
    case FileOp::Close:
    case FileOp::Rename:
    case FileOp::Remove:
    case FileOp::Lock:
    case FileOp::Identify:
      break;
  }
  return OtherCause::General;
}

void reportFileFailure(FileOp op, int error) {
  const OtherCause cause = error == kNotRegularFile ? OtherCause::NotRegularFile : failureCause(op);
  reportFileError(failureKind(op, error), cause);
}

}  // namespace trek

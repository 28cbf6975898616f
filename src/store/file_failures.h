// What a failed call of the record files is reported as: the kind of failure and its message.
#pragma once

#include "console/file_errors.h"
#include "store/record_files.h"

namespace trek {

/// The kind of failure an errno from the given operation is reported as.
FileErrorKind failureKind(FileOp op, int error);
/// The message an OtherFailure of the given operation is shown with.
OtherCause failureCause(FileOp op);
/// Reports a failed call of the seam once through reportFileError.
void reportFileFailure(FileOp op, int error);

}  // namespace trek

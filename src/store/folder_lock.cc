// One copy of the program per folder.
#include "store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "console/file_errors.h"

namespace trek {

bool folderInUse = false;

void lockCurrentFolder() {
  // The lock sits on the folder, not on the log, so it needs no file of its
  // own and holds across the close-out's rename. The descriptor stays open,
  // unshared with spooler commands, until the process ends.
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) folderInUse = true;
    ::close(fd);
  }
}

bool refusedForFolderInUse() {
  if (!folderInUse) return false;
  reportFileError(FileErrorKind::PermissionDenied);
  return true;
}

}  // namespace trek

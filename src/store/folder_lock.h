// One copy of the program per folder: an advisory lock on the folder itself.
#pragma once

namespace trek {

/// True while another copy of the program holds the folder: every load, save
/// and close-out is then refused as PermissionDenied.
extern bool folderInUse;

/// Takes the lock on the current folder for the rest of the run. A lock the
/// file system cannot give (no locking support) leaves the folder usable;
/// one held by another copy sets folderInUse. A copy that ends, however it
/// ends, lets the lock go.
void lockCurrentFolder();

/// Reports the refusal when another copy holds the folder; true if it does.
bool refusedForFolderInUse();

}  // namespace trek

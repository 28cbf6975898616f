// Which files are logs, for the printer's check that a report never goes into one.
#pragma once

#include <cstdint>

namespace trek {

/// True when the file of this device and inode number is the log in hand, whatever its name,
/// or one of the logs of the current folder, reached by any name or link: MILEAGE.TRK,
/// MILEAGE.001 to MILEAGE.012, MILEAGE.SAV and MILEAGE.S01 to MILEAGE.S99. onlyLink, when not
/// nullptr, is a name known to be the file's one and only link: a file whose one name is no
/// log name, in any case, is no log of any folder.
bool leadsToLog(uint64_t device, uint64_t inode, const char* onlyLink);

}  // namespace trek

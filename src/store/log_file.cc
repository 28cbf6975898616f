// Loading and saving the log file.
#include "store/log_file.h"

namespace trek {

// Placeholder until the log file is built.
void loadTripTable() {}
void saveTripTable() {}

}  // namespace trek

// Closing out and reviewing months.
#include "store/month_files.h"

namespace trek {

// Placeholder until close-out and review are built.
void closeOutMonth() {}
void reviewClosedMonth() {}

}  // namespace trek

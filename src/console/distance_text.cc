// Distances as decimal text.
#include "console/distance_text.h"

namespace trek {

// Placeholder until the distance text is built.
std::string formatMiles(float) { return " 0"; }
float parseMiles(const std::string&) { return 0.0f; }
bool readNumber(const std::string&, float& value) {
  value = 0.0f;
  return true;
}
std::string milesForLogFile(const std::string& miles) { return miles.substr(0, 10); }

}  // namespace trek

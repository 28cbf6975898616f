// Which command lines trekwise hands to trekwise-office.
#include "app/office_handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trek {
namespace {

TEST(OfficeHandoff, XlsxOrPdfBeforeAnyTwoDashes) {
  const struct {
    std::vector<std::string> args;
    bool handed;
  } cases[] = {
      {{"export", "--xlsx", "-o", "t.xlsx"}, true},
      {{"export", "MILEAGE.TRK", "-o", "t.xlsx", "--xlsx"}, true},
      {{"summary", "--rate", "0.655", "--pdf", "-o", "s.pdf"}, true},
      {{"summary", "--csv"}, false},
      {{"export", "--json", "MILEAGE.TRK"}, false},
      {{"export", "--", "--xlsx"}, false},  // a file of that name
      {{"export", "--xlsx=1"}, false},      // not the option: the export says so
      {{"export", "-xlsx"}, false},
      {{"export"}, false},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("trekwise")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(wantsOfficeOutput(static_cast<int>(argv.size()) - 1, argv.data()), c.handed)
        << c.args.back();
  }
}

}  // namespace
}  // namespace trek

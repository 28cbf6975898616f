// The page size from the locale: Letter where its paper is Letter, A4 otherwise.
#include "office/paper_size.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/office/office_testing.h"

namespace trek {
namespace {

TEST(PaperSize, LetterForItsMillimetresAndA4ForAnythingElse) {
  const struct {
    unsigned width, height;
    const char* name;
    double points[2];
  } cases[] = {
      {216, 279, "Letter", {612, 792}},    // 8.5 by 11 inches
      {210, 297, "A4", {595.28, 841.89}},  // 210 and 297 mm at 72/25.4 points a millimetre
      {0, 0, "A4", {595.28, 841.89}},      // a locale that says nothing
      {279, 216, "A4", {595.28, 841.89}},
  };
  for (const auto& c : cases) {
    const Paper paper = paperForMillimetres(c.width, c.height);
    EXPECT_STREQ(paper.name, c.name);
    EXPECT_NEAR(paper.width, c.points[0], 0.01);
    EXPECT_NEAR(paper.height, c.points[1], 0.01);
  }
}

/// Sets environment variables for as long as it lives, and puts the old values back.
class Environment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = ::getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~Environment() {
    for (auto s = saved_.rbegin(); s != saved_.rend(); ++s) {
      if (s->had) {
        ::setenv(s->name, s->value.c_str(), 1);
      } else {
        ::unsetenv(s->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST(PaperSize, TheLocalesPaperAsTheCLibraryReadsTheEnvironment) {
  const std::string& locales = testing::letterLocaleFolder();
  ASSERT_TRUE(std::filesystem::exists(locales + "/en_US.UTF-8"));
  const struct {
    const char *all, *paper, *lang, *expected;
  } cases[] = {
      {"", "", "en_US.UTF-8", "Letter"},
      {"", "en_US.UTF-8", "C.UTF-8", "Letter"},
      {"", "C.UTF-8", "en_US.UTF-8", "A4"},
      {"C", "en_US.UTF-8", "", "A4"},  // LC_ALL wins over LC_PAPER
      {"", "", "", "A4"},
      {"", "xx_YY.UTF-8", "", "A4"},  // a locale that is not there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.all) + "/" + c.paper + "/" + c.lang);
    Environment env;
    env.set("LOCPATH", locales);
    env.set("LC_ALL", c.all);
    env.set("LC_PAPER", c.paper);
    env.set("LANG", c.lang);
    EXPECT_STREQ(localePaper().name, c.expected);
  }
}

}  // namespace
}  // namespace trek

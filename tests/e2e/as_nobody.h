// The program run as the user nobody by a test that runs as root, from where that user can
// reach it.
#pragma once

#include <string>
#include <vector>

#include "pty_terminal.h"

namespace trek::e2e {

/// What the user nobody needs to run the program under test, made where that user can reach it.
/// The checkout, the build in it and TMPDIR may all lie in a folder that only its owner may
/// enter (a home folder of mode 0700, a mktemp -d), so the program and trekwise-office beside it
/// are copied into a fresh folder of their own, under the first temporary folder that nobody can
/// enter, and the program's folders are made beside them. All of it is removed afterwards.
///
/// Every test that runs the program as nobody has AsNobody in its name: scripts/dev.sh test runs
/// them by that name once more from a copy of the build in a folder of mode 0700.
class AsNobody {
 public:
  AsNobody();
  ~AsNobody();
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

  /// Empty when the program can run as nobody; otherwise one line that says why it cannot, for
  /// GTEST_SKIP.
  const std::string& whyNot() const { return whyNot_; }
  /// Options that start the copy as nobody, with no groups, in folder; with none, in a fresh
  /// folder that every user may enter and write to (prepare may narrow it).
  PtyOptions options(std::string folder = {});

 private:
  bool makeCopyUnder(const std::string& base);

  std::string root_;  ///< the copy's folder; empty when none could be made
  std::string program_;
  std::vector<std::string> folders_;
  std::string whyNot_;
};

}  // namespace trek::e2e

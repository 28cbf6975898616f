// Workbooks and PDFs are written by a program of their own, so that this one never loads
// libxlsxwriter, cairo or pango: it starts as light as it always did.
#include "app/office_handoff.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "export/command_options.h"

namespace trek {

bool wantsOfficeOutput(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--xlsx") == 0 || std::strcmp(argv[i], "--pdf") == 0) return true;
  }
  return false;
}

int runOfficeProgram(char** argv) {
  const char* command = argv[1];
  // The program beside this very file, not one found through PATH.
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "trekwise: %s: cannot find where this program is: %s\n", command,
                 std::strerror(n < 0 ? errno : ENOENT));
    return 2;
  }
  std::string path(self, static_cast<size_t>(n));
  path.erase(path.rfind('/') + 1);
  path += "trekwise-office";
  argv[0] = path.data();
  ::execv(path.c_str(), argv);
  if (errno == ENOENT) return noOfficeOutput(command, std::cerr);
  std::fprintf(stderr, "trekwise: %s: cannot run %s: %s\n", command, path.c_str(),
               std::strerror(errno));
  return 2;
}

}  // namespace trek

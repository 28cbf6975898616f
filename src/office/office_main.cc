// trekwise-office: the program trekwise runs for --xlsx and --pdf.
#include <iostream>
#include <string>
#include <vector>

#include "office/office_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trek::runOffice(args, std::cout, std::cerr);
}

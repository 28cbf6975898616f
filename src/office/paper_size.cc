// The page size from the locale's paper, through glibc's LC_PAPER.
#include "office/paper_size.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>

namespace trek {

Paper paperForMillimetres(unsigned width, unsigned height) {
  if (width == 216 && height == 279) return {"Letter", 612, 792};
  return {"A4", 595.2756, 841.8898};  // 210 by 297 mm
}

Paper localePaper() {
#ifdef __GLIBC__
  // A locale of its own, so that nothing else of the program's locale changes.
  const locale_t paper = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (paper == static_cast<locale_t>(0)) return paperForMillimetres(0, 0);
  // glibc gives these numbers in place of the string's address.
  const auto number = [&](nl_item item) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(item, paper)));
  };
  const Paper found = paperForMillimetres(number(_NL_PAPER_WIDTH), number(_NL_PAPER_HEIGHT));
  ::freelocale(paper);
  return found;
#else
  return paperForMillimetres(0, 0);
#endif
}

}  // namespace trek

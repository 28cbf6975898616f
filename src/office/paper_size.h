// The page size of a printable summary: A4, or Letter where the locale's paper is Letter.
#pragma once

namespace trek {

struct Paper {
  const char* name;
  double width;  ///< in points, 1/72 inch
  double height;
};

/// The paper for a size in millimetres as the locale gives it: Letter for
/// 216 by 279, A4 for anything else.
Paper paperForMillimetres(unsigned width, unsigned height);

/// The paper of the locale's LC_PAPER (LC_ALL, LC_PAPER or LANG, as the C
/// library reads them); A4 where the C library cannot say.
Paper localePaper();

}  // namespace trek

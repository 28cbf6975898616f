// Lines of text on a PDF page, set by pango.
#pragma once

#include <cairo.h>

#include <string>

namespace trek {

enum class Align { kLeft, kRight, kCentre };

struct TextStyle {
  double size = 10;  ///< in points
  bool bold = false;
  double maxWidth = 0;  ///< wider text is cut with an ellipsis (or wrapped); 0 for no limit
  bool wrap = false;    ///< wrap at maxWidth instead of cutting
};

/// Sets text with its top at y: from x, up to x (right) or around x (centre).
/// Returns the height it takes.
double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style,
                Align align = Align::kLeft);

/// The width text takes in the style.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);

}  // namespace trek

// Lines of text on a PDF page: pango sets them in the sans-serif font fontconfig picks.
#include "office/pdf_text.h"

#include <pango/pangocairo.h>

#include "office/office_text.h"

namespace trek {
namespace {

/// A pango layout of text in the style; the caller unrefs it.
PangoLayout* layoutOf(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  // An absolute size is taken as it stands, without the font map's resolution; a unit on the PDF
  // surface is a point, so 10 becomes 10 * 1024 pango units and is set 10 points high.
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const std::string shown = printableText(text);
  pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
  if (style.maxWidth > 0) {
    // Pango neither wraps nor cuts until the layout has a width, so both choices below depend on
    // this call.
    pango_layout_set_width(layout, static_cast<int>(style.maxWidth * PANGO_SCALE));
    if (style.wrap) {
      // Breaks between words, and inside a word only when it is wider than the line, so a long
      // path without spaces still keeps to maxWidth.
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  }
  return layout;
}

}  // namespace

double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style,
                Align align) {
  PangoLayout* layout = layoutOf(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  // Pango draws from the left edge, so x is moved back by the measured width: text 40 wide,
  // right-aligned at 300, starts at 260.
  if (align == Align::kRight) x -= width;
  if (align == Align::kCentre) x -= width / 2;
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  // For wrapped text this covers all of its lines, so a caller can move down by it.
  return static_cast<double>(logical.height) / PANGO_SCALE;
}

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = layoutOf(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace trek

// A bar chart of miles per month on a PDF page.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace trek {

struct Bar {
  std::string label;  ///< under the bar
  double value;       ///< its height
  std::string shown;  ///< the value as the tables show it, over the bar
};

/// The value axis: from low to high in steps of 1, 2 or 5 times a power of
/// ten, zero among the steps, about four steps in all.
struct ChartScale {
  double low;
  double high;
  double step;
  int decimals;  ///< the digits behind the point the step's labels need
};

/// The scale for values from smallest to largest; 0 to 1 when they are all zero.
ChartScale chartScale(double smallest, double largest);

/// Draws the bars in the box at x, y of width by height: grid lines and their
/// figures, the bars from zero, each with its figure over it and its label
/// under it when they fit.
void drawBarChart(cairo_t* cr, const std::vector<Bar>& bars, double x, double y, double width,
                  double height);

}  // namespace trek

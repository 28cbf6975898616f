// A bar chart of miles per month: light grid lines with their figures, bars from zero.
#include "office/bar_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "office/pdf_text.h"

namespace trek {

// Turns a set of values into a chart with a rounded axis. The scale takes a quarter of the range,
// with zero included, and rounds it up to 1, 2 or 5 times a power of ten, then moves both ends out
// to whole steps. A largest value of 130 gives a quarter of 32.5, a step of 50 and an axis to 150.
// drawBarChart then draws the grid lines and figures first, so that the bars lie over them.
ChartScale chartScale(double smallest, double largest) {
  const double low = std::min(0.0, smallest), high = std::max(0.0, largest);
  // With no range the logarithm below has no finite value, and the chart would later divide by
  // zero. The fixed scale from 0 to 1 avoids both.
  if (high - low <= 0) return {0, 1, 1, 0};
  const double rough = (high - low) / 4;
  int power = static_cast<int>(std::floor(std::log10(rough)));
  double factor = 10;
  for (double f : {1.0, 2.0, 5.0}) {
    // The small tolerance keeps a quarter of exactly 20, computed a hair too high, from jumping to
    // a step of 50.
    if (rough <= f * std::pow(10.0, power) * (1 + 1e-9)) {
      factor = f;
      break;
    }
  }
  // None of 1, 2 and 5 was enough: a quarter of 70 is above 50, so the step becomes 1 times the
  // next power, 100.
  if (factor == 10) {
    factor = 1;
    ++power;
  }
  const double step = factor * std::pow(10.0, power);
  const int decimals = std::max(0, -power);
  return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step,
          decimals};
}

void drawBarChart(cairo_t* cr, const std::vector<Bar>& bars, double x, double y, double width,
                  double height) {
  const TextStyle small{7, false, 0, false};
  double smallest = 0, largest = 0;
  for (const Bar& b : bars) {
    smallest = std::min(smallest, b.value);
    largest = std::max(largest, b.value);
  }
  const ChartScale scale = chartScale(smallest, largest);
  // Room for the axis figures on the left, the bar figures above, the labels below.
  const double axis = 44, top = 12, labels = 40;
  const double plotX = x + axis, plotW = width - axis, plotY = y + top;
  const double plotH = height - top - labels;
  // Cairo's y grows downwards, so the highest value maps to the top of the plot and the lowest to
  // its bottom.
  const auto yOf = [&](double v) {
    return plotY + plotH * (scale.high - v) / (scale.high - scale.low);
  };

  cairo_set_line_width(cr, 0.5);
  const int steps = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
  for (int i = 0; i <= steps; ++i) {
    const double v = scale.low + i * scale.step;
    const double gy = yOf(v);
    // Adding up steps may miss zero by a rounding error. This finds the zero line all the same,
    // and its figure is then printed from 0.0, not as -0.
    const bool zero = std::fabs(v) < scale.step / 2;
    if (zero) {
      cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    } else {
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    }
    cairo_move_to(cr, plotX, gy);
    cairo_line_to(cr, plotX + plotW, gy);
    cairo_stroke(cr);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.*f", scale.decimals, zero ? 0.0 : v);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    drawText(cr, figure, plotX - 4, gy - 4.5, small, Align::kRight);
  }
  // Stops before the division by the number of bars; an empty chart still has its grid.
  if (bars.empty()) return;

  const double slot = plotW / static_cast<double>(bars.size());
  // Labels every so many bars when they would run into each other even upright.
  const size_t every = static_cast<size_t>(std::max(1.0, std::ceil(10 / slot)));
  for (size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const double left = plotX + slot * static_cast<double>(i);
    const double centre = left + slot / 2;
    const double zeroY = yOf(0), valueY = yOf(b.value);
    if (b.value != 0) {
      cairo_set_source_rgb(cr, 0.26, 0.42, 0.66);
      // A rectangle starts at its upper edge: the value for a positive bar, the zero line for a
      // negative one.
      cairo_rectangle(cr, left + slot * 0.2, std::min(zeroY, valueY), slot * 0.6,
                      std::fabs(zeroY - valueY));
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!b.shown.empty() && textWidth(cr, b.shown, small) <= slot) {
      drawText(cr, b.shown, centre, b.value < 0 ? valueY + 1 : valueY - 10, small, Align::kCentre);
    }
    if (i % every != 0) continue;
    const double below = plotY + plotH + 3;
    if (textWidth(cr, b.label, small) <= slot) {
      drawText(cr, b.label, centre, below, small, Align::kCentre);
    } else {
      // Upright, reading from the bottom up, its end at the axis.
      cairo_save(cr);
      // After the quarter turn, right-aligned text ends at this point, so a long label runs down
      // from the axis and not into the plot.
      cairo_translate(cr, centre - 4.5, below);
      cairo_rotate(cr, -M_PI / 2);
      drawText(cr, b.label, 0, 0, small, Align::kRight);
      cairo_restore(cr);
    }
  }
}

}  // namespace trek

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

namespace {

const TextStyle kSmall{7, false, 0, false};

/// Where the bars stand, and the scale of their values.
struct Plot {
  double x, y, width, height;
  ChartScale scale;
  double yOf(double v) const { return y + height * (scale.high - v) / (scale.high - scale.low); }
};

/// The grid lines at each step, the zero line darker, each with its figure on the left.
void drawGrid(cairo_t* cr, const Plot& plot) {
  const ChartScale& scale = plot.scale;
  cairo_set_line_width(cr, 0.5);
  const int steps = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
  for (int i = 0; i <= steps; ++i) {
    const double v = scale.low + i * scale.step;
    const double gy = plot.yOf(v);
    const bool zero = std::fabs(v) < scale.step / 2;
    if (zero) {
      cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    } else {
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    }
    cairo_move_to(cr, plot.x, gy);
    cairo_line_to(cr, plot.x + plot.width, gy);
    cairo_stroke(cr);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.*f", scale.decimals, zero ? 0.0 : v);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    drawText(cr, figure, plot.x - 4, gy - 4.5, kSmall, Align::kRight);
  }
}

/// A bar from zero in its slot, with its figure over it (under it, for a negative value) when
/// the figure fits the slot.
void drawBar(cairo_t* cr, const Plot& plot, const Bar& b, double left, double slot) {
  const double zeroY = plot.yOf(0), valueY = plot.yOf(b.value);
  if (b.value != 0) {
    cairo_set_source_rgb(cr, 0.26, 0.42, 0.66);
    cairo_rectangle(cr, left + slot * 0.2, std::min(zeroY, valueY), slot * 0.6,
                    std::fabs(zeroY - valueY));
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!b.shown.empty() && textWidth(cr, b.shown, kSmall) <= slot) {
    drawText(cr, b.shown, left + slot / 2, b.value < 0 ? valueY + 1 : valueY - 10, kSmall,
             Align::kCentre);
  }
}

/// A bar's label under the plot: across when it fits the slot, otherwise upright, reading from
/// the bottom up, its end at the axis.
void drawLabel(cairo_t* cr, const Plot& plot, const std::string& label, double centre,
               double slot) {
  const double below = plot.y + plot.height + 3;
  if (textWidth(cr, label, kSmall) <= slot) {
    drawText(cr, label, centre, below, kSmall, Align::kCentre);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, centre - 4.5, below);
  cairo_rotate(cr, -M_PI / 2);
  drawText(cr, label, 0, 0, kSmall, Align::kRight);
  cairo_restore(cr);
}

}  // namespace

void drawBarChart(cairo_t* cr, const std::vector<Bar>& bars, double x, double y, double width,
                  double height) {
  double smallest = 0, largest = 0;
  for (const Bar& b : bars) {
    smallest = std::min(smallest, b.value);
    largest = std::max(largest, b.value);
  }
  // Room for the axis figures on the left, the bar figures above, the labels below.
  const double axis = 44, top = 12, labels = 40;
  const Plot plot{x + axis, y + top, width - axis, height - top - labels,
                  chartScale(smallest, largest)};
  drawGrid(cr, plot);
  if (bars.empty()) return;

  const double slot = plot.width / static_cast<double>(bars.size());
  // Labels every so many bars when they would run into each other even upright.
  const size_t every = static_cast<size_t>(std::max(1.0, std::ceil(10 / slot)));
  for (size_t i = 0; i < bars.size(); ++i) {
    const double left = plot.x + slot * static_cast<double>(i);
    drawBar(cr, plot, bars[i], left, slot);
    if (i % every == 0) drawLabel(cr, plot, bars[i].label, left + slot / 2, slot);
  }
}

}  // namespace trek

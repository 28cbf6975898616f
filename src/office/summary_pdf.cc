// The printable summary, drawn with cairo on its PDF surface: a heading, the month and the
// destination tables (their headers again on each new page), the total and amount, and a bar
// chart of miles per month. It is laid out twice: once to count the pages, once to write them.
#include "office/summary_pdf.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "export/output_file.h"
#include "office/bar_chart.h"
#include "office/office_text.h"
#include "office/pdf_text.h"

namespace trek {
namespace {

constexpr double kMargin = 56.7;  // 2 cm
constexpr double kRow = 14;
constexpr double kChartHeight = 200;
const TextStyle kBody{10, false, 0, false};
const TextStyle kBold{10, true, 0, false};

/// The pages being drawn: where the next line goes and the page it is on.
class Pages {
 public:
  Pages(cairo_surface_t* surface, const Paper& paper, int count)
      : cr_(cairo_create(surface)), paper_(paper), count_(count), y_(kMargin) {}
  ~Pages() { cairo_destroy(cr_); }

  cairo_t* cr() { return cr_; }
  double left() const { return kMargin; }
  double width() const { return paper_.width - 2 * kMargin; }
  double y() const { return y_; }
  void down(double height) { y_ += height; }

  /// Starts a new page unless height fits on this one; onNew draws what a new page starts with.
  void room(double height, const std::function<void()>& onNew = {}) {
    // The bottom margin is kept free: on A4 the content must end by 841.8898 - 56.7, about 785.19.
    // A height greater than a whole page still gets just one new page and is drawn past its foot.
    if (y_ + height <= paper_.height - kMargin) return;
    endPage();
    ++page_;
    y_ = kMargin;
    // Called after y_ is back at the top margin, so what it draws moves y_ down and the caller
    // goes on below it.
    if (onNew) onNew();
  }

  /// Ends the last page; returns how many there were.
  int finish() {
    endPage();
    return page_;
  }

 private:
  void endPage() {
    // The counting pass gives 0 here and draws no numbers. That does not upset the count, since
    // the number stands in the bottom margin and never moves y_.
    if (count_ > 1) {
      cairo_set_source_rgb(cr_, 0.3, 0.3, 0.3);
      const std::string number = "Page " + std::to_string(page_) + " of " + std::to_string(count_);
      drawText(cr_, number, paper_.width / 2, paper_.height - kMargin + 18, kBody, Align::kCentre);
    }
    cairo_show_page(cr_);
  }

  cairo_t* cr_;
  Paper paper_;
  int count_;
  // Counts the page being drawn, not the pages ended, so finish() can return it as the total.
  int page_ = 1;
  double y_;
};

/// A table's columns: the key from the left, the figures right-aligned.
struct Row {
  std::string key, trips, miles, amount;
};

void drawRow(Pages& pages, const Row& row, bool bold, bool withAmount) {
  cairo_t* cr = pages.cr();
  const TextStyle& style = bold ? kBold : kBody;
  // A copy, so that only the key is cut: it ends by 250, while the trips are right-aligned at 300
  // and grow leftwards into the gap.
  TextStyle key = style;
  key.maxWidth = 250;
  const double x = pages.left(), y = pages.y();
  // Page numbers and header rules leave the context grey, so each row sets black again.
  cairo_set_source_rgb(cr, 0, 0, 0);
  drawText(cr, row.key, x, y, key);
  drawText(cr, row.trips, x + 300, y, style, Align::kRight);
  drawText(cr, row.miles, x + 380, y, style, Align::kRight);
  if (withAmount) drawText(cr, row.amount, x + 470, y, style, Align::kRight);
  pages.down(kRow);
}

/// A table with its header row over a rule, the header again at the top of each new page.
void drawTable(Pages& pages, const Row& header, const std::vector<Row>& rows, bool withAmount) {
  // Shared by the first header and by room(), which calls it on each new page; it moves the pages
  // down by 16 in all, the row and 2 more under the rule.
  const auto drawHeader = [&] {
    drawRow(pages, header, true, withAmount);
    cairo_t* cr = pages.cr();
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, pages.left(), pages.y() - 1.5);
    cairo_line_to(cr, pages.left() + (withAmount ? 470 : 380), pages.y() - 1.5);
    cairo_stroke(cr);
    pages.down(2);
  };
  // Asks for the header, its gap and one row together (30 points), so a header is not left alone
  // at the foot of a page. No callback is passed, because the header is drawn next in any case.
  pages.room(2 * kRow + 2);
  drawHeader();
  for (const Row& row : rows) {
    pages.room(kRow, drawHeader);
    drawRow(pages, row, false, withAmount);
  }
}

/// The bars of the chart: each month of the year, or each dated month there is.
std::vector<Bar> monthBars(const std::string& year, const SummaryFigures& figures) {
  std::vector<Bar> bars;
  const auto add = [&](const SummaryLine& line) {
    // The double only sets the bar's height; the label is rounded from the decimal itself, so it
    // agrees with the table's figure.
    double value = 0;
    numberValue(line.miles.text(), value);
    bars.push_back({line.key, value, line.miles.rounded(1)});
  };
  if (year.empty()) {
    // Without a year only the months that have a line get a bar, with no gaps filled in between;
    // undated trips belong to no month and are left out.
    for (const SummaryLine& line : figures.months) {
      if (line.key != "undated") add(line);
    }
    return bars;
  }
  // A given year always yields twelve bars. Keys are padded to match the summary's, as in
  // "2024-03", and a month not found gets a zero bar without a label, so the others keep their
  // places.
  for (int month = 1; month <= 12; ++month) {
    const std::string key = year + (month < 10 ? "-0" : "-") + std::to_string(month);
    const auto found = std::find_if(figures.months.begin(), figures.months.end(),
                                    [&](const SummaryLine& l) { return l.key == key; });
    if (found != figures.months.end()) {
      add(*found);
    } else {
      bars.push_back({key, 0, ""});
    }
  }
  return bars;
}

/// The heading: the title, the period, the folder and, with rates, the rates.
void drawHeading(Pages& pages, const SummaryFigures& figures, const PrintableSummary& about) {
  cairo_t* cr = pages.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  pages.down(drawText(cr, "Mileage summary", pages.left(), pages.y(), {16, true, 0, false}) + 6);
  pages.down(
      drawText(cr, "Period: " + periodText(about.year, figures), pages.left(), pages.y(), kBody));
  TextStyle wrapped = kBody;
  wrapped.maxWidth = pages.width();
  wrapped.wrap = true;
  pages.down(drawText(cr, "Folder: " + about.folder, pages.left(), pages.y(), wrapped));
  if (!about.rates.empty()) {
    pages.down(drawText(cr, "Rate: " + ratesText(about.rates), pages.left(), pages.y(), wrapped));
  }
  pages.down(kRow);
}

/// The month table, the destination table, and the total and amount under them.
void drawTables(Pages& pages, const SummaryFigures& figures, bool rated) {
  std::vector<Row> rows;
  for (const SummaryLine& l : figures.months) {
    rows.push_back({l.key, std::to_string(l.trips), l.miles.rounded(1),
                    l.rated ? l.amount.rounded(2) : "no rate"});
  }
  drawTable(pages, {"Month", "Trips", "Miles", "Amount"}, rows, rated);
  pages.down(kRow);

  rows.clear();
  for (const SummaryLine& l : figures.destinations) {
    rows.push_back({l.key, std::to_string(l.trips), l.miles.rounded(1), ""});
  }
  drawTable(pages, {"Destination", "Trips", "Miles", ""}, rows, false);
  pages.down(kRow);

  pages.room(2 * kRow);
  drawRow(pages, {"Total", std::to_string(figures.total.trips), figures.total.miles.rounded(1), ""},
          true, rated);
  if (rated) drawRow(pages, {"Amount", "", "", figures.amount}, true, true);
  pages.down(kRow);
}

/// The chart of miles per month, on a page of its own when it does not fit under the tables.
void drawChart(Pages& pages, const SummaryFigures& figures, const PrintableSummary& about) {
  cairo_t* cr = pages.cr();
  const std::vector<Bar> bars = monthBars(about.year, figures);
  pages.room(kRow + 6 + kChartHeight);
  cairo_set_source_rgb(cr, 0, 0, 0);
  pages.down(drawText(cr, "Miles per month", pages.left(), pages.y(), {11, true, 0, false}) + 6);
  if (bars.empty()) {
    drawText(cr, "No dated trips.", pages.left(), pages.y(), kBody);
  } else {
    drawBarChart(cr, bars, pages.left(), pages.y(), pages.width(), kChartHeight);
  }
}

/// Draws the whole summary on the surface, its pages numbered "of pageCount"; returns how many
/// pages it took.
int drawSummary(cairo_surface_t* surface, const SummaryFigures& figures,
                const PrintableSummary& about, int pageCount) {
  Pages pages(surface, about.paper, pageCount);
  drawHeading(pages, figures, about);
  drawTables(pages, figures, !about.rates.empty());
  drawChart(pages, figures, about);
  return pages.finish();
}

/// Where the PDF's bytes go: the file, with the first failure kept.
struct Sink {
  int fd;
  int error = 0;
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  Sink& sink = *static_cast<Sink*>(closure);
  const int error = writeAll(sink.fd, reinterpret_cast<const char*>(data), length);
  if (error == 0) return CAIRO_STATUS_SUCCESS;
  sink.error = error;
  return CAIRO_STATUS_WRITE_ERROR;
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

}  // namespace

std::string periodText(const std::string& year, const SummaryFigures& figures) {
  if (!year.empty()) return year;
  std::vector<std::string> dated;
  bool undated = false;
  for (const SummaryLine& l : figures.months) {
    if (l.key == "undated") {
      undated = true;
    } else {
      dated.push_back(l.key);
    }
  }
  if (dated.empty()) return undated ? "trips without a calendar date" : "no trips";
  // The range is read from the first and last dated lines without sorting, so it relies on
  // figures.months being in date order.
  std::string text = dated.front();
  if (dated.back() != dated.front()) text += " to " + dated.back();
  if (undated) text += ", and trips without a calendar date";
  return text;
}

std::string ratesText(const std::vector<std::string>& rates) {
  std::vector<std::pair<std::string, std::string>> byMonth;  // from, amount
  for (const std::string& r : rates) {
    const size_t colon = r.find(':');
    if (colon == std::string::npos) {
      // The empty key sorts before any month, which puts plain rates first. YYYY-MM keys sort by
      // date as text, and the stable sort keeps rates with equal keys in the order given.
      byMonth.emplace_back("", r);
    } else {
      byMonth.emplace_back(r.substr(0, colon), r.substr(colon + 1));
    }
  }
  std::stable_sort(byMonth.begin(), byMonth.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [from, amount] : byMonth) {
    if (!text.empty()) text += "; ";
    text += (from.empty() ? "" : "from " + from + ", ") + amount + " a mile";
  }
  return text;
}

bool writeSummaryPdf(int fd, const SummaryFigures& figures, const PrintableSummary& about,
                     std::string& whyNot) {
  // The first time through only counts the pages.
  cairo_surface_t* counting =
      cairo_pdf_surface_create_for_stream(discard, nullptr, about.paper.width, about.paper.height);
  // The count is 0 because it is not known yet; the return value is what the second pass prints.
  const int pageCount = drawSummary(counting, figures, about, 0);
  cairo_surface_destroy(counting);

  // Cairo keeps a pointer to the sink and calls back through it until the surface is finished, so
  // it must outlive the surface. The descriptor is not closed here and stays the caller's.
  Sink sink{fd};
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      writeToFile, &sink, about.paper.width, about.paper.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Mileage summary");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Trekwise Ledger");
  drawSummary(surface, figures, about, pageCount);
  // Finishing writes out what is still held back, which can fail too, so the status is read after
  // it and before the surface is destroyed.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  // The system's own reason is preferred, since cairo would only report a write error; cairo's
  // text serves when the failure did not come from the sink.
  whyNot = sink.error != 0 ? std::strerror(sink.error) : cairo_status_to_string(status);
  return false;
}

}  // namespace trek

#include "quirelet/export/table_detection.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "character_grid.hpp"
#include "export_numbers.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::export_ {
namespace {

constexpr double kTolerance = 4.0;
constexpr double kMostHeightPerSize = 5.0;
constexpr std::size_t kMostColumns = 63;
// Lines of one block of text follow each other at most this many line heights apart, and a
// line much taller than the block's (a paragraph of several lines) ends it.
constexpr double kMostBlockPitch = 1.6;
constexpr double kMostBlockLineHeight = 1.5;
// A text taller than this many font sizes is a paragraph of several lines: the page analysis
// joins the lines of running text, not the short lines of table cells.
constexpr double kMostLineHeightPerSize = 1.75;

struct ColumnCluster {
  double mean = 0;
  std::vector<std::size_t> members;
};

struct RowEntry {
  std::size_t column = 0;
  std::size_t text = 0;
};
using Row = std::vector<RowEntry>;

// min and max that ignore a NaN operand.
double min_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
double max_ignoring_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

bool is_candidate(const ExportTextRun& text) {
  return text.rect.y1 - text.rect.y0 <= kMostHeightPerSize * text.font_size &&
         !base::trim_unicode_white_space(text.text).empty();
}

class PageTableFinder {
 public:
  explicit PageTableFinder(std::span<const ExportTextRun> texts)
      : texts_(texts),
        candidate_(texts.size()),
        column_of_(texts.size()),
        line_of_(texts.size(), 0),
        used_(texts.size(), false) {
    for (std::size_t i = 0; i < texts.size(); ++i) candidate_[i] = is_candidate(texts[i]);
  }

  PageTables run() {
    form_clusters();
    if (clusters_.size() < 2) return {{}, std::move(used_)};
    build_rows();
    scan_runs();
    return {std::move(tables_), std::move(used_)};
  }

 private:
  void form_clusters() {
    std::vector<std::pair<double, std::size_t>> edges;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (candidate_[i]) edges.emplace_back(texts_[i].rect.x0, i);
    }
    std::ranges::stable_sort(edges, [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
    std::vector<ColumnCluster> formed;
    for (const auto& [x0, index] : edges) {
      // A NaN distance starts a cluster of its own, as a comparison with it is false.
      if (formed.empty() || !(std::abs(x0 - formed.back().mean) <= kTolerance)) {
        formed.push_back({x0, {index}});
      } else {
        ColumnCluster& last = formed.back();
        const auto n = static_cast<double>(last.members.size());
        last.mean = (x0 + last.mean * n) / (n + 1);
        last.members.push_back(index);
      }
    }
    for (ColumnCluster& cluster : formed) {
      if (cluster.members.size() >= 2) clusters_.push_back(std::move(cluster));
    }
    for (std::size_t c = 0; c < clusters_.size(); ++c) {
      for (const std::size_t member : clusters_[c].members) column_of_[member] = c;
    }
  }

  std::optional<std::size_t> matching_column(double x0) const {
    const auto found = std::ranges::partition_point(
        clusters_, [&](const ColumnCluster& cluster) { return cluster.mean < x0 - kTolerance; });
    if (found == clusters_.end() || !(std::abs(found->mean - x0) <= kTolerance)) return std::nullopt;
    return static_cast<std::size_t>(found - clusters_.begin());
  }

  void build_rows() {
    std::vector<std::size_t> order(texts_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
      const ExportTextRun& ta = texts_[a];
      const ExportTextRun& tb = texts_[b];
      if (!total_equal(ta.rect.y1, tb.rect.y1)) return total_less(tb.rect.y1, ta.rect.y1);
      return total_less(ta.rect.x0, tb.rect.x0);
    });
    build_lines(order);
    for (const std::size_t index : order) {
      if (!candidate_[index]) continue;
      const ExportTextRun& t = texts_[index];
      const std::optional<std::size_t> column = matching_column(t.rect.x0);
      if (!column) continue;
      if (!rows_.empty() && !rows_.back().empty() && same_row(t, texts_[rows_.back().front().text])) {
        rows_.back().push_back({*column, index});
        continue;
      }
      rows_.push_back({{*column, index}});
    }
  }

  bool same_row(const ExportTextRun& t, const ExportTextRun& f) const {
    const double overlap = min_ignoring_nan(t.rect.y1, f.rect.y1) - max_ignoring_nan(t.rect.y0, f.rect.y0);
    const double reference = 0.5 * min_ignoring_nan(t.rect.y1 - t.rect.y0, f.rect.y1 - f.rect.y0);
    return overlap > reference;
  }

  // The lines of all candidates, those in no column too, grouped as rows are: what surrounds
  // a run of rows tells a table from columns that a block of other text happens to form.
  void build_lines(const std::vector<std::size_t>& order) {
    for (const std::size_t index : order) {
      if (!candidate_[index]) continue;
      if (lines_.empty() || !same_row(texts_[index], texts_[lines_.back().front()])) lines_.emplace_back();
      lines_.back().push_back(index);
      line_of_[index] = lines_.size() - 1;
    }
  }

  static bool is_multi_column(const Row& row) {
    return std::ranges::any_of(row, [&](const RowEntry& e) { return e.column != row.front().column; });
  }

  // The kept cluster means of the texts, ascending, each more than 4 points past the last kept.
  std::vector<double> column_positions(const std::vector<std::size_t>& indices) const {
    std::vector<double> values;
    for (const std::size_t index : indices) {
      if (column_of_[index]) values.push_back(clusters_[*column_of_[index]].mean);
    }
    std::ranges::sort(values, total_less);
    std::vector<double> kept;
    for (const double v : values) {
      if (kept.empty() || !(std::abs(v - kept.back()) <= kTolerance)) kept.push_back(v);
    }
    return kept;
  }

  static std::vector<std::size_t> texts_of(const std::vector<Row>& rows) {
    std::vector<std::size_t> indices;
    for (const Row& row : rows) {
      for (const RowEntry& entry : row) {
        if (std::ranges::find(indices, entry.text) == indices.end()) indices.push_back(entry.text);
      }
    }
    return indices;
  }

  // Whether a single-item row belongs to a table with these column positions: it starts at one
  // of them and stretches over a later one.
  bool fits_as_header(const Row& row, const std::vector<double>& positions) const {
    if (row.size() != 1) return false;
    const ExportTextRun& h = texts_[row.front().text];
    const bool starts = std::ranges::any_of(positions, [&](double p) { return std::abs(p - h.rect.x0) <= kTolerance; });
    const bool spans = std::ranges::any_of(
        positions, [&](double q) { return h.rect.x0 + kTolerance < q && q < h.rect.x1 - kTolerance; });
    return starts && spans;
  }

  void scan_runs() {
    std::size_t r = 0;
    while (r < rows_.size()) {
      if (!is_multi_column(rows_[r])) {
        ++r;
        continue;
      }
      const std::size_t s = r;
      std::size_t e = s;
      while (e < rows_.size() && is_multi_column(rows_[e])) ++e;
      std::vector<Row> table_rows(rows_.begin() + static_cast<std::ptrdiff_t>(s),
                                  rows_.begin() + static_cast<std::ptrdiff_t>(e));
      const std::vector<double> run_positions = column_positions(texts_of(table_rows));
      if (s > 0 && fits_as_header(rows_[s - 1], run_positions)) table_rows.insert(table_rows.begin(), rows_[s - 1]);
      if (e < rows_.size() && fits_as_header(rows_[e], run_positions)) table_rows.push_back(rows_[e]);
      if (table_rows.size() >= 2) accept(table_rows);
      r = e;
    }
  }

  void accept(const std::vector<Row>& table_rows) {
    const std::vector<std::size_t> indices = texts_of(table_rows);
    std::vector<double> columns = column_positions(indices);
    const std::size_t n = columns.size();
    const bool accepted = (n >= 3 && n <= kMostColumns) || (n == 2 && table_rows.size() >= 3);
    if (!accepted || reads_as_preformatted(indices, columns) || reads_as_text_columns(indices)) return;
    ExportTable table;
    table.x0 = columns.front();
    table.y0 = NAN;
    table.x1 = NAN;
    table.y1 = NAN;
    for (const std::size_t index : indices) {
      table.y0 = min_ignoring_nan(table.y0, texts_[index].rect.y0);
      table.x1 = max_ignoring_nan(table.x1, texts_[index].rect.x1);
      table.y1 = max_ignoring_nan(table.y1, texts_[index].rect.y1);
    }
    table.x1 += kTolerance;
    table.columns = std::move(columns);
    for (const Row& row : table_rows) table.rows.push_back(build_cells(row, table.columns));
    tables_.push_back(std::move(table));
  }

  // Code listings and other preformatted text line their words up in columns too, and taken
  // for a table their lines come apart into cells. They are kept as text when they are set on
  // one character grid, when most lines of the block around the rows have a single text, or
  // when the block's lines run through the gaps that are to part the columns.
  bool reads_as_preformatted(const std::vector<std::size_t>& indices, const std::vector<double>& columns) const {
    std::vector<const ExportTextRun*> items;
    for (const std::size_t index : indices) items.push_back(&texts_[index]);
    if (on_one_character_grid(items, columns)) return true;
    const auto [first, last] = block_around(indices);
    std::size_t multi = 0;
    for (std::size_t line = first; line <= last; ++line) multi += lines_[line].size() >= 2 ? 1 : 0;
    const std::size_t count = last - first + 1;
    if (2 * multi < count) return true;
    return std::ranges::any_of(columns.begin() + 1, columns.end(), [&](double p) {
      std::size_t starts = 0;
      std::size_t crosses = 0;
      for (std::size_t line = first; line <= last; ++line) {
        const auto& texts = lines_[line];
        starts +=
            std::ranges::any_of(texts, [&](std::size_t i) { return std::abs(texts_[i].rect.x0 - p) <= kTolerance; });
        crosses += std::ranges::any_of(texts, [&](std::size_t i) {
          return texts_[i].rect.x0 + kTolerance < p && p < texts_[i].rect.x1 - kTolerance;
        });
      }
      return crosses >= 2 && crosses >= starts;
    });
  }

  // Columns of running text (two columns of a book page) line their paragraphs up side by side,
  // and taken for a table they would be read across the columns, paragraph by paragraph, where
  // the page's text reads each column down. They are kept as text when at least half of the
  // rows' texts are paragraphs of several lines.
  bool reads_as_text_columns(const std::vector<std::size_t>& indices) const {
    const auto paragraphs = std::ranges::count_if(indices, [&](std::size_t i) {
      return texts_[i].rect.y1 - texts_[i].rect.y0 > kMostLineHeightPerSize * texts_[i].font_size;
    });
    return 2 * static_cast<std::size_t>(paragraphs) >= indices.size();
  }

  // The first and last line of the block of evenly spaced lines that holds the texts.
  std::pair<std::size_t, std::size_t> block_around(const std::vector<std::size_t>& indices) const {
    std::size_t first = line_of_[indices.front()];
    std::size_t last = first;
    std::vector<double> heights;
    for (const std::size_t index : indices) {
      first = std::min(first, line_of_[index]);
      last = std::max(last, line_of_[index]);
      heights.push_back(texts_[index].rect.y1 - texts_[index].rect.y0);
    }
    std::ranges::nth_element(heights, heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2), total_less);
    const double height = heights[heights.size() / 2];
    const auto follows = [&](std::size_t upper, std::size_t lower) {
      const ExportTextRun& a = texts_[lines_[upper].front()];
      const ExportTextRun& b = texts_[lines_[lower].front()];
      const double tallest = std::max(a.rect.y1 - a.rect.y0, b.rect.y1 - b.rect.y0);
      return a.rect.y1 - b.rect.y1 <= kMostBlockPitch * height && tallest <= kMostBlockLineHeight * height;
    };
    while (first > 0 && follows(first - 1, first)) --first;
    while (last + 1 < lines_.size() && follows(last, last + 1)) ++last;
    return {first, last};
  }

  std::vector<ExportCell> build_cells(const Row& row, const std::vector<double>& columns) {
    const std::size_t n = columns.size();
    std::vector<std::optional<ExportCell>> slots(n);
    for (const RowEntry& entry : row) {
      const ExportTextRun& t = texts_[entry.text];
      const auto found = std::ranges::find_if(columns, [&](double c) { return std::abs(c - t.rect.x0) <= kTolerance; });
      if (found == columns.end()) continue;
      const auto j = static_cast<std::size_t>(found - columns.begin());
      const auto span = 1 + std::ranges::count_if(columns, [&](double p) {
                          return t.rect.x0 + kTolerance < p && p < t.rect.x1 - kTolerance;
                        });
      const std::string_view trimmed = base::trim_unicode_white_space(t.text);
      if (!slots[j]) {
        slots[j] =
            ExportCell{std::string(trimmed), t.font_size, t.color, static_cast<std::uint32_t>(span), t.bold, t.italic};
      } else {
        slots[j]->text += ' ';
        slots[j]->text += trimmed;
      }
      used_[entry.text] = true;
    }
    std::vector<ExportCell> cells;
    for (std::size_t j = 0; j < n;) {
      if (!slots[j]) {
        cells.push_back(ExportCell{});
        ++j;
        continue;
      }
      ExportCell cell = std::move(*slots[j]);
      cell.colspan = static_cast<std::uint32_t>(std::max<std::size_t>(1, std::min<std::size_t>(cell.colspan, n - j)));
      j += cell.colspan;
      cells.push_back(std::move(cell));
    }
    const bool spanning = std::ranges::any_of(cells, [](const ExportCell& c) { return c.colspan >= 2; });
    while (spanning && !cells.empty() && cells.back().text.empty()) cells.pop_back();
    return cells;
  }

  std::span<const ExportTextRun> texts_;
  std::vector<bool> candidate_;
  std::vector<std::optional<std::size_t>> column_of_;
  std::vector<std::size_t> line_of_;
  std::vector<std::vector<std::size_t>> lines_;  // of candidates, top to bottom
  std::vector<bool> used_;
  std::vector<ColumnCluster> clusters_;
  std::vector<Row> rows_;
  std::vector<ExportTable> tables_;
};

}  // namespace

PageTables detect_page_tables(std::span<const ExportTextRun> texts) {
  return PageTableFinder(texts).run();
}

}  // namespace quirelet::export_

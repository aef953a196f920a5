#pragma once
// Small export models made in the tests.
#include <cmath>
#include <string>

#include "quirelet/export/export_model.hpp"

namespace quirelet::export_ {

inline ExportTextRun item(std::string text, double x0, double y0, double x1, double y1, double size = 12.0) {
  ExportTextRun t;
  t.text = std::move(text);
  t.rect.x0 = x0;
  t.rect.y0 = y0;
  t.rect.x1 = x1;
  t.rect.y1 = y1;
  t.font_size = size;
  return t;
}

// The six-item page of two rows and three columns.
inline std::vector<ExportTextRun> grid_items() {
  return {item("A", 72, 700, 150, 712), item("B", 200, 700, 260, 712), item("C", 330, 700, 400, 712),
          item("D", 72, 685, 140, 697), item("E", 201, 685, 250, 697), item("F", 331, 685, 380, 697)};
}

}  // namespace quirelet::export_

// A whole PDF file around object bodies, for targets that draw or interpret a document built
// from their input: the bodies become objects 1, 2, ... in order, object `root` (the first by
// default) is the catalog, and a classic cross-reference table points at each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/testing/pdf_writer.hpp"

namespace quirelet::fuzz {

inline std::string pdf_file(const std::vector<std::string>& bodies, std::size_t root = 1) {
  testing::PdfWriter pdf;
  for (std::size_t i = 0; i < bodies.size(); ++i) pdf.object(static_cast<std::uint32_t>(i + 1), bodies[i]);
  pdf.dense_table("/Root " + std::to_string(root) + " 0 R");
  return std::move(pdf.text);
}

}  // namespace quirelet::fuzz

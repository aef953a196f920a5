#pragma once
// What independent tools say about a PDF file the program wrote: qpdf's check, pdfinfo's page
// sizes, rotations and document information, pdftotext's page texts.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {

struct PdfFacts {
  bool read = false;  // pdfinfo could read the file
  std::string title;
  std::string author;
  std::vector<std::string> sizes;  // "612 x 792" per page
  std::vector<int> rotations;      // per page
};

inline bool qpdf_checks(const std::string& path) {
  return quirelet::testing::run_program({"/usr/bin/qpdf", "--check", path}).exit_code == 0;
}

// qpdf's page count, -1 when qpdf cannot read the file (warnings still count).
inline int qpdf_pages(const std::string& path) {
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", path});
  return run.exit_code == 0 || run.exit_code == 3 ? std::stoi(run.output) : -1;
}

// The value after "{key}:" and its padding on a pdfinfo line, or nothing when the line is another.
inline std::optional<std::string> pdfinfo_value(const std::string& line, const std::string& key) {
  if (!line.starts_with(key + ":")) return std::nullopt;
  const std::size_t value = line.find_first_not_of(' ', key.size() + 1);
  return value == std::string::npos ? std::string() : line.substr(value);
}

inline PdfFacts pdfinfo_facts(const std::string& path) {
  PdfFacts facts;
  // Page lines first need the page count: -l beyond the last page is clamped by pdfinfo.
  const auto run = quirelet::testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "100000", path});
  if (run.exit_code != 0) return facts;
  facts.read = true;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (auto title = pdfinfo_value(line, "Title")) facts.title = *title;
    if (auto author = pdfinfo_value(line, "Author")) facts.author = *author;
    if (!line.starts_with("Page ")) continue;
    if (const std::size_t at = line.find(" size: "); at != std::string::npos) {
      const std::size_t value = line.find_first_not_of(' ', at + 7);
      facts.sizes.push_back(line.substr(value, line.find(" pts") - value));
    } else if (const std::size_t rot = line.find(" rot: "); rot != std::string::npos) {
      facts.rotations.push_back(std::stoi(line.substr(rot + 6)));
    }
  }
  return facts;
}

// The text of every page, in order, white space at both ends trimmed.
inline std::vector<std::string> pdftotext_pages(const std::string& path) {
  const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", "-layout", path, "-"});
  std::vector<std::string> pages;
  std::string page;
  const auto flush = [&] {
    const std::size_t first = page.find_first_not_of(" \n");
    pages.push_back(first == std::string::npos ? std::string()
                                               : page.substr(first, page.find_last_not_of(" \n") - first + 1));
    page.clear();
  };
  for (const char c : run.output) {
    if (c == '\f') {
      flush();
    } else {
      page.push_back(c);
    }
  }
  return pages;  // pdftotext ends every page, the last included, with a form feed
}

}  // namespace quirelet::cli

/*
 * Runs parse_page_box_name over a table of spellings: the five short words match in either letter
 * case with blanks or tabs around them, while "trimbox", blank text and a gap inside a word give
 * nullopt.
 */
#include <gtest/gtest.h>

#include "quirelet/organize/boxes.hpp"

namespace quirelet::organize {
namespace {

TEST(PageBoxName, IgnoresAsciiCaseAndSurroundingWhiteSpace) {
  struct Case {
    const char* text;
    std::optional<PageBoxKind> kind;
  };
  const Case cases[] = {
      {"media", PageBoxKind::MediaBox},
      {"CROP", PageBoxKind::CropBox},
      {" Bleed\t", PageBoxKind::BleedBox},
      {" Trim ", PageBoxKind::TrimBox},
      {"art", PageBoxKind::ArtBox},
      {"trimbox", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"cr op", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_page_box_name(c.text), c.kind) << c.text;
}

}  // namespace
}  // namespace quirelet::organize

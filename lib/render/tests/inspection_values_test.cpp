// Dates, destination views, rectangles and text entries: the readers every inspection step uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../src/inspection_collect.hpp"
#include "../src/structure_source.hpp"
#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

using pdf_reader::TolerantArray;
using testing::bytes;
using namespace std::literals;

TEST(DisplayPdfDate, RegroupsTwelveDigitsOrReturnsTheInput) {
  const struct {
    std::string_view input, want;
  } cases[] = {
      {"D:20240315093000+01'00'", "2024-03-15 09:30"},
      {"D:D:202403150930", "2024-03-15 09:30"},
      {"202403150930", "2024-03-15 09:30"},
      {"D:202403", "D:202403"},
      {"20240315", "20240315"},
      {"", ""},
      {"D:2024031509x0", "D:2024031509x0"},
      {"D:999999999999", "9999-99-99 99:99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(display_pdf_date(c.input), c.want);
  }
}

TEST(DecodeDestView, FollowsTheFitName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using N = std::optional<float>;
  const struct {
    std::string_view name;
    std::optional<std::string_view> fit;
    std::vector<N> numbers;
    DestView want;
  } cases[] = {
      {"XYZ null 700 0", "XYZ", {std::nullopt, 700.0F, 0.0F}, DestXyz{std::nullopt, 700.0F, std::nullopt}},
      {"XYZ full", "XYZ", {10.0F, 20.0F, 1.5F}, DestXyz{10.0F, 20.0F, 1.5F}},
      {"XYZ short", "XYZ", {10.0F}, DestXyz{10.0F, std::nullopt, std::nullopt}},
      {"XYZ not finite", "XYZ", {nan, inf, -2.0F}, DestXyz{}},
      {"Fit", "Fit", {}, DestFit{}},
      {"FitB", "FitB", {}, DestFit{}},
      {"FitH", "FitH", {500.0F}, DestFitH{500.0F}},
      {"FitBH no top", "FitBH", {}, DestFitH{}},
      {"FitV", "FitV", {30.0F}, DestFitV{30.0F}},
      {"FitBV NaN", "FitBV", {nan}, DestFitV{}},
      {"FitR normalised", "FitR", {300.0F, 500.0F, 100.0F, 200.0F}, DestFitR{100, 200, 300, 500}},
      {"FitR three", "FitR", {300.0F, 500.0F, 100.0F}, DestUnknown{}},
      {"FitR one null", "FitR", {300.0F, std::nullopt, 100.0F, 200.0F}, DestUnknown{}},
      {"other name", "Zoom", {1.0F}, DestUnknown{}},
      {"no name", std::nullopt, {1.0F}, DestUnknown{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::span<const std::uint8_t>> fit;
    if (c.fit) fit = bytes(*c.fit);
    EXPECT_EQ(decode_dest_view(fit, c.numbers), c.want);
  }
}

TolerantObject numbers(std::initializer_list<float> values) {
  TolerantArray items;
  for (float v : values) items.push_back(TolerantObject::real(v));
  return TolerantObject::array(std::move(items));
}

TEST(ReadRect, NormalisesFourNumbersAndZeroesAnythingElse) {
  EXPECT_EQ(read_rect(numbers({612, 792, 0, 0})), (Rect4{0, 0, 612, 792}));
  EXPECT_EQ(read_rect(numbers({0, 0, 612})), (Rect4{0, 0, 0, 0}));
  EXPECT_EQ(read_rect(TolerantObject::integer(4)), (Rect4{0, 0, 0, 0}));
  // A NaN corner gives way to the other number; a non-number element counts as 0.
  EXPECT_EQ(read_rect(numbers({std::numeric_limits<float>::quiet_NaN(), 5, 10, 20})), (Rect4{10, 5, 10, 20}));
  TolerantArray mixed;
  mixed.push_back(TolerantObject::integer(10));
  mixed.push_back(TolerantObject::name("x"));
  mixed.push_back(TolerantObject::integer(-5));
  mixed.push_back(TolerantObject::real(7.5F));
  EXPECT_EQ(read_rect(TolerantObject::array(std::move(mixed))), (Rect4{-5, 0, 10, 7.5F}));
}

TEST(DecodeTextBytes, ReadsByteOrderMarksAndPdfDocEncoding) {
  EXPECT_EQ(decode_text_bytes(bytes("\xFE\xFF\x00\x41\x00\xE9"sv)), "A\xC3\xA9");
  EXPECT_EQ(decode_text_bytes(bytes("\xEF\xBB\xBF\xC3\xA9")), "\xC3\xA9");
  EXPECT_EQ(decode_text_bytes(bytes("caf\xE9")), "caf\xC3\xA9");
}

// A source over an in-memory tolerant document: objects put in by the test.
struct MemoryDocument {
  pdf_reader::TolerantDocument document;
  void put(std::uint32_t number, TolerantObject object) {
    document.objects.emplace(ObjectId{number, 0}, std::move(object));
  }
};

TEST(ReadTextEntry, TrimsNulsThenWhiteSpaceAndDropsEmptyTexts) {
  MemoryDocument memory;
  memory.put(5, TolerantObject::string(testing::byte_vector("  indirect  ")));
  const TolerantSource source(memory.document);
  TolerantDictionary info;
  info.set("Spaces", TolerantObject::string(testing::byte_vector("   ")));
  info.set("Nuls", TolerantObject::string(testing::byte_vector(std::string("\0\0", 2))));
  info.set("Inner", TolerantObject::string(testing::byte_vector(std::string(" \0 ", 3))));
  info.set("Name", TolerantObject::name("Plain"));
  info.set("Int", TolerantObject::integer(3));
  info.set("Ref", TolerantObject::reference({5, 0}));
  info.set("Missing", TolerantObject::reference({6, 0}));
  info.set("Nbsp", TolerantObject::string(testing::byte_vector("\xFE\xFF\x00\xA0\x00x\x30\x00"sv)));
  EXPECT_EQ(read_text_entry(source, info, "Spaces"), std::nullopt);
  EXPECT_EQ(read_text_entry(source, info, "Nuls"), std::nullopt);
  EXPECT_EQ(read_text_entry(source, info, "Inner"), std::string(1, '\0'));
  EXPECT_EQ(read_text_entry(source, info, "Name"), "Plain");
  EXPECT_EQ(read_text_entry(source, info, "Int"), std::nullopt);
  EXPECT_EQ(read_text_entry(source, info, "Ref"), "indirect");
  EXPECT_EQ(read_text_entry(source, info, "Missing"), std::nullopt);
  EXPECT_EQ(read_text_entry(source, info, "Nbsp"), "x");  // U+00A0 and U+3000 are white space
  EXPECT_EQ(read_text_entry(source, info, "Absent"), std::nullopt);
  EXPECT_EQ(read_name_entry(source, info, "Name"), "Plain");
  EXPECT_EQ(read_name_entry(source, info, "Spaces"), std::nullopt);
}

TEST(StringValue, FallsBackOnAFailedLookupAndRefusesOtherKinds) {
  const TolerantObject fallback = TolerantObject::string(testing::byte_vector("fallback"));
  const auto failing = []() -> std::expected<const TolerantObject*, TolerantError> {
    return std::unexpected(TolerantError(pdf_reader::errors::ReferenceLimit{}));
  };
  EXPECT_EQ(string_value(failing, fallback), testing::byte_vector("fallback"));
  const TolerantObject name = TolerantObject::name("Name");
  const auto gives_name = [&]() -> std::expected<const TolerantObject*, TolerantError> { return &name; };
  EXPECT_EQ(string_value(gives_name, fallback), std::nullopt);
}

TEST(ObjectIdSet, InsertReportsWhetherTheIdWasThere) {
  ObjectIdSet set;
  EXPECT_FALSE(insert_object_id(set, {3, 0}));
  EXPECT_TRUE(insert_object_id(set, {3, 0}));
  EXPECT_FALSE(insert_object_id(set, {3, 1}));
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace quirelet::render

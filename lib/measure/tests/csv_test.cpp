/*
 * Pins down the exact bytes of the measurement CSV: first the quoting of a single text field, then
 * whole tables built from hand-made records. The comparisons are on complete strings, so a change
 * to column order, line ending or number format fails here.
 */
#include "quirelet/measure/csv.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quirelet::measure {
namespace {

TEST(CsvField, QuotesAndGuardsFormulas) {
  struct Case {
    std::string text, want;
  };
  // Text is wrapped in quotes with inner quotes doubled. An apostrophe goes in front when a sign
  // such as = or - comes first, even after spaces, or when the text starts with a tab or carriage
  // return, so that a spreadsheet takes it as text; a later = as in a=b needs none.
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {"+1", "\"'+1\""},
      {"-1", "\"'-1\""},
      {"@cmd", "\"'@cmd\""},
      {"  =x", "\"'  =x\""},
      {"\xe3\x80\x80=x", "\"'\xe3\x80\x80=x\""},  // ideographic space before the sign
      {"\tletter", "\"'\tletter\""},
      {"\rletter", "\"'\rletter\""},
      {" letter", "\" letter\""},
      {"   ", "\"   \""},
      {"\t", "\"'\t\""},
      {"a=b", "\"a=b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(csv_field(c.text), c.want);
  }
}

MeasurementRecord record(std::uint64_t page, std::uint64_t index, MeasureKind kind, double value, std::string unit,
                         std::string label, std::string author, std::string ratio) {
  MeasurementRecord r;
  r.page = page;
  r.index = index;
  r.label = std::move(label);
  r.author = std::move(author);
  r.scale.ratio = std::move(ratio);
  r.reading.kind = kind;
  r.reading.value = value;
  r.reading.unit = std::move(unit);
  return r;
}

TEST(ExportMeasurementsCsv, WritesTheTableExactly) {
  EXPECT_EQ(export_measurements_csv({}), "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n");
  // Page and index are zero-based and written one higher, so index 3 becomes 4; the largest page
  // stays as it is instead of wrapping to 0. Values come out unquoted in plain decimals, 1e-7 as
  // 0.0000001, and a negative value gets no apostrophe.
  const std::vector<MeasurementRecord> records{
      record(0, 3, MeasureKind::Distance, 3, "in", "wall \"A\"", "Ann", "1 pt = 0.013888888888888888 in"),
      record(1, 0, MeasureKind::Area, 0.25, "in^2", "=cmd", "", "1:100"),
      record(2, 1, MeasureKind::Perimeter, 0.1, "ft", "", "-x", ""),
      record(0, 0, MeasureKind::Distance, 1e-7, "m", "", "", ""),
      record(0, 0, MeasureKind::Distance, -2.5, "m", "", "", ""),
      record(std::numeric_limits<std::uint64_t>::max(), 0, MeasureKind::Distance, 1e21, "m", "", "", ""),
  };
  EXPECT_EQ(export_measurements_csv(records),
            "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n"
            "1,4,distance,3,\"in\",\"wall \"\"A\"\"\",\"Ann\",\"1 pt = 0.013888888888888888 in\"\r\n"
            "2,1,area,0.25,\"in^2\",\"'=cmd\",\"\",\"1:100\"\r\n"
            "3,2,perimeter,0.1,\"ft\",\"\",\"'-x\",\"\"\r\n"
            "1,1,distance,0.0000001,\"m\",\"\",\"\",\"\"\r\n"
            "1,1,distance,-2.5,\"m\",\"\",\"\",\"\"\r\n"
            "18446744073709551615,1,distance,1000000000000000000000,\"m\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace quirelet::measure

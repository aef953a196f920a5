// Measure dictionaries, viewports and measurement annotations read from arbitrary objects. The
// bytes are read as one PDF object, which serves as a Measure dictionary, as the page's /VP
// entry, as a viewport inside it and as the only annotation of a one-page document. A scale that
// reads back must write and read again to itself; readings must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/measure/viewports.hpp"

namespace {

using namespace quirelet;

cos::CosDocument one_page_with(const cos::CosObject& object) {
  cos::CosDocument doc = cos::CosDocument::create();
  const std::uint32_t stored = doc.add_object(object);
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(612),
                                                    cos::CosObject(792)}));
  page.set("Annots", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{stored, 0}), object}));
  page.set("VP", cos::CosObject(cos::CosArray{object, cos::CosObject(cos::ObjectId{stored, 0})}));
  const std::uint32_t page_number = doc.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

void check_scale(const cos::CosDocument& doc, const measure::MeasureScale& scale) {
  if (!scale.validate()) __builtin_trap();
  const auto written = measure::write_measure_dictionary(scale);
  if (!written) __builtin_trap();
  const auto again = measure::read_measure_dictionary(doc, *written);
  if (!again || !(*again == scale)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cos::CosCursor cursor(std::span<const std::uint8_t>(data, size));
  auto parsed = cos::parse_object(cursor);
  if (!parsed) return 0;
  cos::CosDocument doc = one_page_with(*parsed);
  if (const auto scale = measure::read_measure_dictionary(doc, *parsed)) check_scale(doc, *scale);
  for (const measure::Point at : {measure::Point{0, 0}, measure::Point{100, 100}, measure::Point{-5, 1e9}}) {
    if (const auto scale = measure::find_viewport_scale(doc, 0, at)) check_scale(doc, *scale);
  }
  const measure::MeasurementList list = measure::list_measurements(doc);
  for (const measure::MeasurementRecord& record : list.measurements) {
    if (!std::isfinite(record.reading.value) || record.reading.value < 0) __builtin_trap();
    if (!measure::validate_measurement_geometry(record.reading.kind, record.points)) __builtin_trap();
  }
  if (list.measurements.size() + list.skipped.size() > 2) __builtin_trap();
  const auto inches = measure::MeasureScale::uniform("in", 1.0 / 72, 2);
  if (measure::set_viewport_scale(doc, 0, {0, 0, 10, 10}, "fuzz", *inches)) {
    if (!(measure::find_viewport_scale(doc, 0, {5, 5}).value_or(measure::MeasureScale{}) == *inches)) __builtin_trap();
  }
  return 0;
}

// Snap geometry of arbitrary page content: the bytes are the content stream of a page that also
// names itself as a form, so nesting and recursion are reached. The geometry must stay within
// its limits and its points finite, and snapping in it must not fail for a valid request.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/snapping.hpp"

namespace {

using namespace quirelet;

cos::CosDocument page_drawing(std::span<const std::uint8_t> content) {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosDictionary form;
  form.set("Type", cos::CosObject::new_name("XObject"));
  form.set("Subtype", cos::CosObject::new_name("Form"));
  const std::uint32_t stream_number = doc.next_number;
  cos::CosDictionary xobjects;
  xobjects.set("Fm", cos::CosObject(cos::ObjectId{stream_number, 0}));
  cos::CosDictionary resources;
  resources.set("XObject", cos::CosObject(std::move(xobjects)));
  form.set("Resources", cos::CosObject(resources));
  doc.add_object(cos::CosObject(cos::CosStream::make(std::move(form), {content.begin(), content.end()})));
  cos::CosDictionary page;
  page.set("Type", cos::CosObject::new_name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("Resources", cos::CosObject(std::move(resources)));
  page.set("Contents", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{stream_number, 0}),
                                                    cos::CosObject(cos::ObjectId{stream_number, 0})}));
  const std::uint32_t page_number = doc.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const cos::CosDocument doc = page_drawing({data, size});
  const auto geometry = measure::collect_snap_geometry(doc, 0);
  if (!geometry) __builtin_trap();
  if (geometry->segments.size() > measure::kSnapMaxSegments) __builtin_trap();
  if (geometry->endpoints.size() + geometry->midpoints.size() > measure::kSnapMaxPoints) __builtin_trap();
  for (const measure::SnapSegment& s : geometry->segments) {
    if (!measure::within_geometry_limits(s.start) || !measure::within_geometry_limits(s.end)) __builtin_trap();
  }
  const auto snapped = measure::snap_point(*geometry, {100, 100}, 50, {});
  if (!snapped) __builtin_trap();
  if (*snapped && !((*snapped)->distance <= 50)) __builtin_trap();
  return 0;
}

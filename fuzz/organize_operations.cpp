// Random sequences of page operations on a small document. The input picks each operation and
// its arguments; one object parsed from the input's tail becomes the first page's /Annots, so
// links, widgets and damaged values meet the page copy too. Afterwards the document must save
// and read back with the page count the operations left.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/outline.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"
#include "quirelet/organize/page_ops.hpp"

namespace {

using namespace quirelet;

// Four operations of four bytes each use at most the first 16 bytes, so longer inputs grow the
// parsed object and not the sequence.
constexpr std::size_t kMaxOperations = 4;
constexpr std::size_t kOperationBytes = 4;

// The pages name object 1 as their parent before it holds the page tree; the final replace_object
// puts the tree there, once the numbers of the added pages are known.
cos::CosDocument small_document(const cos::CosObject& annots) {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosArray kids;
  for (int i = 0; i < 3; ++i) {
    cos::CosDictionary page;
    page.set("Type", cos::CosObject::new_name("Page"));
    page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
    page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(200),
                                                      cos::CosObject(300)}));
    if (i == 0) page.set("Annots", annots);
    kids.emplace_back(cos::ObjectId{doc.add_object(std::move(page)), 0});
  }
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(std::move(kids)));
  pages.set("Count", cos::CosObject(3));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  return doc;
}

// Reads four bytes at op: the first picks the case, the others are arguments. Results are dropped
// because an operation may refuse its arguments; the caller checks only the document that remains.
void apply(cos::CosDocument& doc, const std::uint8_t* op) {
  using namespace quirelet::organize;
  // The document starts with three pages, so 3 to 5 are out of range until pages are added. The
  // two values may also be equal, which gives the list operations a duplicate.
  const std::uint64_t a = op[1] % 6;
  const std::uint64_t b = op[2] % 6;
  // Read as signed, so turns go both ways: byte 9 gives 90, byte 247 is -9 and gives -90, and byte
  // 1 gives 10, not a quarter turn.
  const auto degrees = static_cast<std::int64_t>(static_cast<std::int8_t>(op[3])) * 10;
  switch (op[0] % 12) {
    case 0: (void)reorder_pages(doc, {a, b}, op[3] % 6); break;
    case 1: (void)rotate_pages(doc, {a}, degrees); break;
    case 2: (void)insert_blank_page(doc, a, 100 + op[2], 100 + op[3]); break;
    case 3: (void)duplicate_pages(doc, {a, b}); break;
    case 4: (void)delete_pages(doc, {a}); break;
    case 5: (void)add_bookmark(doc, op[3] % 2 != 0 ? BookmarkPath{b % 2} : BookmarkPath{}, "b", b, a); break;
    case 6: (void)move_bookmark(doc, {a % 3}, op[3] % 2 != 0 ? BookmarkPath{b % 3} : BookmarkPath{}, b); break;
    case 7: (void)delete_bookmark(doc, {a % 3}); break;
    // Ordering the two keeps the range from running backwards: 4 and 1 become 1 to 4.
    case 8:
      (void)edit_page_labels(doc, std::min(a, b), std::max(a, b), static_cast<PageLabelStyle>(op[3] % 6), "p-", op[3]);
      break;
    case 9:
      (void)set_page_boxes(doc, {a}, static_cast<PageBoxKind>(b % 5), BoxChange::Margins{double(op[3] % 50), 1, 2, 3});
      break;
    case 10: {
      // A copy keeps the source separate from the document being changed.
      const cos::CosDocument source = doc.clone();
      (void)replace_page_content(doc, {a}, source, {b});
      break;
    }
    // Only remainder 11 lands here. The subset replaces the document, so later operations work on
    // it; on failure the document stays.
    default: {
      auto subset = write_page_subset(doc, {a, b});
      if (subset) doc = std::move(*subset);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Ten bytes give two operations and a two-byte tail; under four bytes, everything is tail.
  const std::size_t operations = std::min(size / kOperationBytes, kMaxOperations);
  const std::size_t tail = operations * kOperationBytes;
  cos::CosCursor cursor(std::span<const std::uint8_t>(data + tail, size - tail));
  auto parsed = cos::parse_object(cursor);
  // A tail that does not parse still runs the operations, with a default object as /Annots.
  cos::CosDocument doc = small_document(parsed ? *parsed : cos::CosObject());
  for (std::size_t i = 0; i < operations; ++i) apply(doc, data + i * kOperationBytes);

  const auto count = organize::page_count(doc);
  if (!count || *count == 0) __builtin_trap();  // no operation may lose the page tree or the last page
  const auto saved = cos::save_document(doc, cos::SaveOptions{});
  if (!saved) __builtin_trap();
  const auto back = cos::load_document(base::SharedBytes(*saved), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!back) __builtin_trap();
  const auto back_count = organize::page_count(*back);
  // Compared with the count taken before saving, since operations change the initial three.
  if (!back_count || *back_count != *count) __builtin_trap();
  return 0;
}

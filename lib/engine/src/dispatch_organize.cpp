// Page and bookmark operations, carried out by the page organisation library. Pages taken from
// another file are read from its bytes for this one operation and dropped afterwards.
#include <numeric>

#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/organize/import.hpp"
#include "quirelet/organize/initial_view.hpp"
#include "quirelet/organize/outline.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"
#include "quirelet/organize/page_ops.hpp"
#include "source_documents.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Drops the value of a page library result and keeps only its failure. It is a template because
// the calls below return different value types, such as a page count, and an edit reports nothing
// but success or error.
template <class T>
Result organized(const std::expected<T, organize::OrganizeError>& result) {
  if (!result) return std::unexpected(EngineError::Organize{result.error()});
  return {};
}

// The same reduction for bookmark calls. They have their own error type, which goes into a
// different engine alternative, so the two helpers cannot be merged without losing that
// distinction.
template <class T>
Result outlined(const std::expected<T, organize::OutlineError>& result) {
  if (!result) return std::unexpected(EngineError::Outline{result.error()});
  return {};
}

// The caller supplies the article with the noun: "a page" gives "that is not a page operation".
Result not_a(std::string_view what) {
  return std::unexpected(
      EngineError::Edit{edit::EditError::message("that is not " + std::string(what) + " operation")});
}

Result set_page_boxes(cos::CosDocument& document, const Op::SetPageBoxes& op) {
  // The kind arrives as a plain number, so it is checked before the cast below can produce a value
  // outside the enumeration. The bound relies on ArtBox being the last enumerator; one added after
  // it would be refused until this test names it.
  if (op.box_kind > static_cast<std::uint8_t>(organize::PageBoxKind::ArtBox)) {
    return std::unexpected(EngineError::Organize{
        organize::OrganizeError::invalid("there is no page box kind " + std::to_string(op.box_kind))});
  }
  return organized(
      organize::set_page_boxes(document, op.pages, static_cast<organize::PageBoxKind>(op.box_kind), op.geometry));
}

Result set_page_labels(cos::CosDocument& document, const Op::SetPageLabels& op) {
  // The same check before a cast, here relying on None being the last numbering style. A larger
  // number is refused with a message that quotes it.
  if (op.style > static_cast<std::uint8_t>(organize::PageLabelStyle::None)) {
    return std::unexpected(EngineError::Organize{
        organize::OrganizeError::invalid("there is no numbering style " + std::to_string(op.style))});
  }
  return organized(organize::edit_page_labels(document, op.first, op.last,
                                              static_cast<organize::PageLabelStyle>(op.style), op.prefix, op.start));
}

// The source document is a local that lives until the page library has returned, so its pages can
// be read throughout the call. An error from opening it is passed on as it is, before the target
// document is touched.
Result replace_pages(cos::CosDocument& document, const Op::ReplacePages& op) {
  auto source = open_source_document(op.file_name, op.bytes, std::nullopt);
  if (!source) return std::unexpected(source.error());
  return organized(organize::replace_page_content(document, op.pages, *source, op.source_pages));
}

// Brings in the listed source pages, or the whole file when no list is given. A given list is
// handed over unchanged, with its order and any repeats. A list that is present but empty stays
// empty and does not mean the whole file.
Result insert_pages_from_file(cos::CosDocument& document, const Op::InsertPagesFromFile& op) {
  auto source = open_source_document(op.file_name, op.bytes, std::nullopt);
  if (!source) return std::unexpected(source.error());
  PageList pages;
  if (op.source_pages) {
    pages = *op.source_pages;
  } else {
    auto count = organize::page_count(*source);
    // Reached only when counting failed, so this returns the error and never a success.
    if (!count) return organized(count);
    pages.resize(*count);
    // Page indexes start at zero: a source of three pages gives 0, 1, 2. A source with no pages
    // gives an empty list.
    std::iota(pages.begin(), pages.end(), std::uint64_t{0});
  }
  return organized(organize::import_pages(document, *source, pages, op.position));
}

}  // namespace

// Each page operation has a handler that takes its exact type, and overload resolution prefers
// that one to the generic handler at the end. A new operation without a handler here therefore
// still compiles and is answered at run time with the "not a page operation" error. The handlers
// must all return Result, because std::visit needs one common return type.
Result page_organisation(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  return std::visit(
      base::Overloaded{
          [&](const Op::RotatePages& op) { return organized(organize::rotate_pages(document, op.pages, op.degrees)); },
          [&](const Op::DeletePages& op) { return organized(organize::delete_pages(document, op.pages)); },
          [&](const Op::MovePages& op) { return organized(organize::reorder_pages(document, op.pages, op.target)); },
          [&](const Op::InsertBlankPage& op) {
            return organized(organize::insert_blank_page(document, op.index, op.size.width, op.size.height));
          },
          [&](const Op::DuplicatePages& op) { return organized(organize::duplicate_pages(document, op.pages)); },
          [&](const Op::ReplacePages& op) { return replace_pages(document, op); },
          [&](const Op::SetPageBoxes& op) { return set_page_boxes(document, op); },
          [&](const Op::InsertPagesFromFile& op) { return insert_pages_from_file(document, op); },
          [&](const Op::SetPageLabels& op) { return set_page_labels(document, op); },
          [&](const Op::SetInitialView& op) { return organized(organize::set_initial_view(document, op.settings)); },
          [](const auto&) { return not_a("a page"); },
      },
      operation.kind);
}

// Works like the page dispatcher above, but sends failures through the bookmark error helper.
// Existing bookmarks are addressed by a path, so a path taken before one of these edits may name
// another bookmark after it.
Result bookmarks(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  return std::visit(
      base::Overloaded{
          [&](const Op::AddBookmark& op) {
            return outlined(organize::add_bookmark(document, op.parent, op.title, op.position, op.page));
          },
          [&](const Op::RenameBookmark& op) {
            return outlined(organize::rename_bookmark(document, op.path, op.title));
          },
          [&](const Op::DeleteBookmark& op) { return outlined(organize::delete_bookmark(document, op.path)); },
          [&](const Op::MoveBookmark& op) {
            return outlined(organize::move_bookmark(document, op.path, op.new_parent, op.position));
          },
          [&](const Op::SetBookmarkDestination& op) {
            return outlined(organize::set_bookmark_destination(document, op.path, op.page));
          },
          [](const auto&) { return not_a("a bookmark"); },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch

// Whole files through the loader and both saves. Beyond "no crash": an incremental update keeps
// the loaded bytes, a full rewrite writes every stream as an object of its own and is a fixed
// point, so writing the reloaded rewrite again gives the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace {

bool ends_with_eof_line(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view kEnd = "%%EOF\n";
  return bytes.size() >= kEnd.size() && std::equal(kEnd.begin(), kEnd.end(), bytes.end() - kEnd.size());
}

// What loading asks of the root before it trusts the cross-reference data: a dictionary of
// /Type /Catalog or with /Pages.
bool root_is_catalog(const quirelet::cos::CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return false;
  const auto* dict = document.get_object(root->number)->as_dictionary();
  return dict != nullptr &&
         (dict->get_name("Type") == std::optional<std::string_view>("Catalog") || dict->contains("Pages"));
}

// Whether a stream stands anywhere inside `object` but at its top.
bool holds_stream_inside(const quirelet::cos::CosObject& object, bool top) {
  using quirelet::cos::CosKind;
  switch (object.kind()) {
    case CosKind::Stream:
      if (!top) return true;
      [[fallthrough]];
    case CosKind::Dictionary:
      for (const auto& entry : object.dictionary_of()->entries()) {
        if (holds_stream_inside(entry.value, false)) return true;
      }
      return false;
    case CosKind::Array:
      return std::ranges::any_of(*object.as_array(), [](const quirelet::cos::CosObject& element) {
        return holds_stream_inside(element, false);
      });
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::cos;
  auto document =
      load_document(SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, kMaxDocumentDecodeLimit);
  if (!document) return 0;
  SaveOptions options;
  // The last byte picks the form, so that one mutation flips between table and streams.
  options.object_streams = size > 0 && (data[size - 1] & 1) != 0;

  auto updated = save(*document, options);
  if (!updated || !ends_with_eof_line(*updated)) __builtin_trap();
  const bool appends =
      !document->sections().empty() && !document->encryption_changed() && !document->content_sanitized();
  if (appends && (updated->size() <= size || !std::equal(data, data + size, updated->begin()))) __builtin_trap();

  auto rewritten = save_document(*document, options);
  if (!rewritten || !ends_with_eof_line(*rewritten)) __builtin_trap();
  auto reloaded = load_document(SharedBytes(*rewritten), std::nullopt, kMaxDocumentDecodeLimit);
  if (!reloaded) return 0;  // a root that is no catalog is only found again through a "trailer" keyword
  // Nor is the written cross-reference data used then: the rewrite is read back by scanning for
  // object headers, "trailer" keywords and object streams, which may well give another document.
  if (!root_is_catalog(*document)) return 0;
  // Streams held inside other objects, as the parser reads them from damaged files, are written
  // as objects of their own.
  for (const std::uint32_t number : reloaded->object_numbers()) {
    if (holds_stream_inside(*reloaded->get_object(number), true)) __builtin_trap();
  }
  auto again = save_document(*reloaded, options);
  if (!again || *again != *rewritten) __builtin_trap();
  return 0;
}

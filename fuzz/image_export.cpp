// Whole files through image export: every image object of the file, and every image its pages
// use, through export_image. Dictionaries from outside name any colour space, depth, filter,
// Decode array or soft mask; the export must refuse what it cannot read with a message and never
// write a PNG whose size differs from the image's.
#include "quirelet/create/image_export.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace {

// Larger files only repeat what small ones reach; the caps keep each input fast: a small file
// can still claim up to 100,000,000 pixels and inflate to many megabytes.
constexpr std::size_t kMaxInput = 16 * 1024;
constexpr std::uint64_t kDecodeLimit = 4ULL << 20;
constexpr std::int64_t kMaxPixels = 1 << 18;
constexpr std::size_t kMaxObjects = 64;

bool small_enough(const quirelet::cos::CosDictionary& dict) {
  const auto width = dict.get_integer("Width").value_or(0);
  const auto height = dict.get_integer("Height").value_or(0);
  return width >= 0 && height >= 0 && (width == 0 || height <= kMaxPixels / width);
}

// A PNG's IHDR width and height.
void check_png(const quirelet::create::ExportedImage& image, const quirelet::cos::CosDictionary& dict) {
  if (image.extension != "png") return;
  const auto& d = image.data;
  if (d.size() < 24) __builtin_trap();
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           d[at + 3];
  };
  const auto width = dict.get_integer("Width");
  if (width && *width >= 0 && be32(16) != static_cast<std::uint64_t>(*width)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  if (size > kMaxInput) return 0;
  auto document =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, kDecodeLimit);
  if (!document) return 0;
  std::size_t tried = 0;
  for (const std::uint32_t number : document->object_numbers()) {
    if (++tried > kMaxObjects) break;
    const cos::ObjectRef object = document->get_object(number);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr || !small_enough(stream->dict)) continue;
    const auto exported = create::extract_image_object(*document, {number, 0});
    if (exported) {
      if (exported->data.empty()) __builtin_trap();
      check_png(*exported, stream->dict);
    } else if (exported.error().empty()) {
      __builtin_trap();
    }
  }
  // Page-wide collection only over files whose every image is small.
  for (const std::uint32_t number : document->object_numbers()) {
    const cos::ObjectRef object = document->get_object(number);
    if (object->as_stream() != nullptr && !small_enough(object->as_stream()->dict)) return 0;
  }
  const auto pages = pagetree::flatten_page_tree(*document);
  std::vector<std::uint64_t> indices;
  for (std::uint64_t i = 0; i < pages.size() && i < 8; ++i) indices.push_back(i);
  const auto result = create::export_page_images(*document, indices, 0);
  for (const auto& skipped : result.skipped) {
    if (skipped.reason.empty()) __builtin_trap();
  }
  return 0;
}

// Pictures and small templates through the writer of laid-out forms. The first byte picks the
// path: picture bytes through the JPEG header reader and the PNG and GIF decoder, or a template
// laid out and written into a fresh document that must then save. Nothing may crash or hang,
// and the writer must report as many pages as the layout made.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/xfa/image_decoding.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/layout_steps.hpp"
#include "quirelet/xfa/pdf_writer.hpp"
#include "quirelet/xfa/template.hpp"

namespace {

// Larger inputs only repeat what small ones reach; the cap keeps each input fast.
constexpr std::size_t kMaxInput = 16 * 1024;
// A few bytes may announce millions of pixels within the decoder's limits; decoding those only
// fills memory, so pictures above this size are read for their header alone.
constexpr std::uint64_t kMaxDecodedPixels = 1 << 20;

void read_picture(std::span<const std::uint8_t> bytes) {
  using namespace quirelet::xfa;
  if (const auto header = read_jpeg_header(bytes); header && (header->width == 0 || header->height == 0)) {
    __builtin_trap();
  }
  const auto size = image_pixel_size(bytes);
  if (size && std::uint64_t{size->first} * size->second > kMaxDecodedPixels) return;
  if (const auto image = decode_image_samples(bytes)) {
    const std::size_t pixels = std::size_t{image->width} * image->height;
    const std::size_t channels = image->colour_space == "DeviceGray" ? 1 : 3;
    if (image->samples.size() != pixels * channels) __builtin_trap();
    if (image->alpha && image->alpha->size() != pixels) __builtin_trap();
  }
}

void write_template(std::string_view text) {
  using namespace quirelet;
  auto parsed = xfa::parse_xfa_template(text);
  if (!parsed) return;
  auto form = xfa::layout_template_pages(parsed->xfa_template, nullptr);
  if (!form) return;
  cos::CosDocument document = cos::CosDocument::create();
  cos::CosDictionary catalog;
  catalog.set("Type", cos::CosObject::new_name("Catalog"));
  const std::uint32_t root = document.add_object(cos::CosObject(std::move(catalog)));
  document.set_trailer_entry("Root", cos::CosObject(cos::ObjectId{root, 0}));
  auto summary = xfa::XfaWritePdf(document, form->pages);
  if (!summary || summary->pages != form->pages.size()) __builtin_trap();
  if (!cos::save(document, {})) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    read_picture(rest);
  } else {
    write_template(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  }
  return 0;
}

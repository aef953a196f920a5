// Whole files through the synchronous render document: the first pages drawn small and read
// as text. A contained crash is a finding too: the job must not throw at all.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_document.hpp"

namespace {

constexpr std::uint64_t kMaxPages = 2;
constexpr std::uint32_t kMaxSide = 8192;

bool crashed(const quirelet::render::RenderResult& result) {
  return result.error &&
         (result.error->starts_with("renderer crashed") || result.error->starts_with("text extraction crashed"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::render;
  auto document = RenderDocument::open(quirelet::base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), {});
  for (std::uint64_t page = 0; page < kMaxPages; ++page) {
    RenderRequest request;
    request.page = page;
    request.scale = 0.05F;
    const auto drawn = document.run_job(request);
    if (crashed(drawn)) __builtin_trap();
    if (!drawn.error &&
        (drawn.width == 0 || drawn.width > kMaxSide || drawn.pixels.size() != std::size_t{drawn.width} * drawn.height))
      __builtin_trap();
    request.text = true;
    const auto read = document.run_job(request);
    if (crashed(read)) __builtin_trap();
    if (!read.error && (!read.text || read.text->line_ids.size() != read.text->chars.size())) __builtin_trap();
  }
  return 0;
}

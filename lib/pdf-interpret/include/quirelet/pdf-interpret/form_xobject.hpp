#pragma once
// Decoded content that counts against the thread's decoded-content budget while it lives, and
// form XObjects read from their streams.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

// Content bytes borrowed from the file (no filter changed them) or owned, with the bytes charged
// to the budget of the thread that decoded them; destruction gives the charge back. Move-only,
// and meant to die on the thread that made it.
class DecodedContent {
 public:
  DecodedContent() noexcept = default;
  // Takes `bytes` over and charges owned bytes to the calling thread's budget.
  explicit DecodedContent(pdf_syntax::StreamBytes bytes) noexcept;
  ~DecodedContent();
  DecodedContent(DecodedContent&& other) noexcept;
  DecodedContent& operator=(DecodedContent&& other) noexcept;
  DecodedContent(const DecodedContent&) = delete;
  DecodedContent& operator=(const DecodedContent&) = delete;

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_.bytes(); }
  [[nodiscard]] std::uint64_t charged() const noexcept { return charged_; }

 private:
  void release() noexcept;

  pdf_syntax::StreamBytes bytes_;
  std::uint64_t charged_ = 0;
};

// A content stream (a form's, a glyph procedure's) decoded within what is left of the thread's
// budget; none once the budget is spent or when the stream does not decode.
[[nodiscard]] std::optional<DecodedContent> decode_content_within_budget(const pdf_syntax::SyntaxStream& stream);

// A form XObject ready to run: its decoded content and the entries drawing it needs.
struct FormXObject {
  DecodedContent content;
  Matrix matrix{1, 0, 0, 1, 0, 0};  // identity when absent
  std::array<float, 4> bbox{};
  SyntaxDict dict;  // kept for its OC entry
  std::optional<SyntaxDict> resources;
  bool is_group = false;

  // None when the thread has no decoded-content budget left, the stream does not decode within
  // what is left, or the dictionary has no readable BBox (the charge is then given back).
  [[nodiscard]] static std::optional<FormXObject> load(const pdf_syntax::SyntaxStream& stream);
};

}  // namespace quirelet::pdf_interpret

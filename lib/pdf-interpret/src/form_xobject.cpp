/*
 * Decodes a form's stream and collects its dictionary entries, while charging the decoded bytes to
 * a shared budget. DecodedContent owns both the bytes and their charge, so the charge is refunded
 * when the content is released, replaced or destroyed. FormXObject::load decodes first and reads
 * the entries afterwards.
 */
#include "quirelet/pdf-interpret/form_xobject.hpp"

#include <utility>

#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {

DecodedContent::DecodedContent(pdf_syntax::StreamBytes bytes) noexcept : bytes_(std::move(bytes)) {
  // Bytes that are only a view cost nothing; charged_ stays as declared and no charge is made.
  if (!bytes_.is_view()) charged_ = charge_decoded_content(bytes_.size());
}

DecodedContent::~DecodedContent() {
  release();
}

// The source is left with no bytes and a zero charge, so its destructor cannot refund the same
// amount again.
DecodedContent::DecodedContent(DecodedContent&& other) noexcept
    : bytes_(std::exchange(other.bytes_, {})), charged_(std::exchange(other.charged_, 0)) {}

DecodedContent& DecodedContent::operator=(DecodedContent&& other) noexcept {
  // Without this test a self-move would release the very bytes it is about to take.
  if (this != &other) {
    release();
    bytes_ = std::exchange(other.bytes_, {});
    charged_ = std::exchange(other.charged_, 0);
  }
  return *this;
}

void DecodedContent::release() noexcept {
  refund_decoded_content(charged_);
  // Zeroing the charge makes a second release refund nothing.
  charged_ = 0;
  bytes_ = {};
}

std::optional<DecodedContent> decode_content_within_budget(const pdf_syntax::SyntaxStream& stream) {
  const std::uint64_t budget = current_limits().decoded_content_budget;
  if (budget == 0) return std::nullopt;
  auto decoded = pdf_syntax::decode_filter_chain(stream, pdf_syntax::ImageDecodeParams{}, budget);
  if (!decoded) return std::nullopt;
  return DecodedContent(std::move(decoded->data));
}

std::optional<FormXObject> FormXObject::load(const pdf_syntax::SyntaxStream& stream) {
  auto content = decode_content_within_budget(stream);
  if (!content) return std::nullopt;
  FormXObject form;
  form.content = std::move(*content);
  form.resources = stream.dict.get_dict("Resources");
  form.matrix = get_matrix(stream.dict, "Matrix").value_or(kIdentityMatrix);
  const auto bbox = get_f32_quad(stream.dict, "BBox");
  if (!bbox) return std::nullopt;  // the content's destructor gives the charge back
  form.bbox = *bbox;
  form.is_group = stream.dict.get_dict("Group").has_value();
  form.dict = stream.dict;
  return form;
}

}  // namespace quirelet::pdf_interpret

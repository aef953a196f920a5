#pragma once
// The one error of every comment operation; its text is what the user finally reads.
#include <cstdint>
#include <string>

#include "quirelet/cos/error.hpp"

namespace quirelet::annot {

enum class AnnotErrorKind : std::uint8_t { NoPageTree, PageMissing, NoSuchComment, Message, CannotRestyle, Cos };

// Only the payload of its kind is meaningful: `page` for PageMissing, `page` and `comment` for
// NoSuchComment, `text` for Message and CannotRestyle (the Subtype), `cos` for Cos.
struct AnnotError {
  AnnotErrorKind kind = AnnotErrorKind::Message;
  std::uint64_t page = 0;
  std::uint64_t comment = 0;
  std::string text;
  cos::CosError cos;

  [[nodiscard]] static AnnotError no_page_tree() { return {AnnotErrorKind::NoPageTree, 0, 0, {}, {}}; }
  [[nodiscard]] static AnnotError page_missing(std::uint64_t page) {
    return {AnnotErrorKind::PageMissing, page, 0, {}, {}};
  }
  [[nodiscard]] static AnnotError no_such_comment(std::uint64_t page, std::uint64_t comment) {
    return {AnnotErrorKind::NoSuchComment, page, comment, {}, {}};
  }
  [[nodiscard]] static AnnotError message(std::string text) {
    return {AnnotErrorKind::Message, 0, 0, std::move(text), {}};
  }
  [[nodiscard]] static AnnotError cannot_restyle(std::string subtype) {
    return {AnnotErrorKind::CannotRestyle, 0, 0, std::move(subtype), {}};
  }
  [[nodiscard]] static AnnotError from_cos(cos::CosError error) {
    return {AnnotErrorKind::Cos, 0, 0, {}, std::move(error)};
  }
  [[nodiscard]] static AnnotError not_dictionary(cos::ObjectId id) {
    return from_cos(cos::CosError::not_dictionary(id));
  }

  // "page 7 does not exist", "there is no comment 5 on page 2", ...
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const AnnotError&, const AnnotError&) = default;
};

}  // namespace quirelet::annot

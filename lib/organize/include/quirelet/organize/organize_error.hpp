#pragma once
// The one error of every page-organisation function; its text is what the user finally reads.
#include <cstdint>
#include <string>

#include "quirelet/cos/error.hpp"

namespace quirelet::organize {

enum class OrganizeErrorKind : std::uint8_t { NoPageTree, PageOutOfRange, LastPage, PageBoxes, Invalid, Cos };

// Only the payload of its kind is meaningful: `page` for PageOutOfRange, `text` for PageBoxes and
// Invalid, `cos` for Cos.
struct OrganizeError {
  OrganizeErrorKind kind = OrganizeErrorKind::Invalid;
  std::uint64_t page = 0;
  std::string text;
  cos::CosError cos;

  [[nodiscard]] static OrganizeError no_page_tree() { return {OrganizeErrorKind::NoPageTree, 0, {}, {}}; }
  [[nodiscard]] static OrganizeError page_out_of_range(std::uint64_t page) {
    return {OrganizeErrorKind::PageOutOfRange, page, {}, {}};
  }
  [[nodiscard]] static OrganizeError last_page() { return {OrganizeErrorKind::LastPage, 0, {}, {}}; }
  [[nodiscard]] static OrganizeError page_boxes(std::string text) {
    return {OrganizeErrorKind::PageBoxes, 0, std::move(text), {}};
  }
  [[nodiscard]] static OrganizeError invalid(std::string text) {
    return {OrganizeErrorKind::Invalid, 0, std::move(text), {}};
  }
  [[nodiscard]] static OrganizeError from_cos(cos::CosError error) {
    return {OrganizeErrorKind::Cos, 0, {}, std::move(error)};
  }
  [[nodiscard]] static OrganizeError not_dictionary(cos::ObjectId id) {
    return from_cos(cos::CosError::not_dictionary(id));
  }

  // "the document has no page tree", "page 8 does not exist" (for index 7, as the user counts), ...
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const OrganizeError&, const OrganizeError&) = default;
};

}  // namespace quirelet::organize

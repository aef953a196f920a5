#pragma once
// Which banner stands over a document's pages this frame: the signature banner when the document
// holds a signature, else at most one notice about the document as a whole. Decided again every
// frame from the document's current state, so it follows edits at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "banners/document_banners.hpp"
#include "quirelet/sign/signature_report.hpp"
#include "quirelet/xfa/layout_driver.hpp"

namespace quirelet::gui {

struct NoticeBanner {
  // Translated, or a reader's warning as it stands.
  std::string message;
  std::string_view icon;
  // Offers the field highlight toggle.
  bool forms = false;
  friend bool operator==(const NoticeBanner&, const NoticeBanner&) = default;
};

struct BannerInputs {
  std::span<const sign::SignatureReport> signatures{};
  bool dismissed = false;
  bool secured = false;
  bool repaired = false;
  // Absent without an XFA form; true for a dynamic one.
  std::optional<bool> xfa{};
  const xfa::XfaLayoutRecord* xfa_layout = nullptr;
  std::uint64_t field_count = 0;
  bool has_fillable_field = false;
  std::span<const std::string> warnings{};
};

using DocumentBanner = std::variant<std::monostate, SignatureBanner, NoticeBanner>;

[[nodiscard]] DocumentBanner choose_banner(const BannerInputs& in);

// Secured: encrypted with modification of the contents (permission value 8) withheld, and not
// opened with the owner password.
[[nodiscard]] bool banner_secured(std::optional<std::int32_t> permissions, bool owner_access);

}  // namespace quirelet::gui

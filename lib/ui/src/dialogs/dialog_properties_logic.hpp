#pragma once
// What the Document Properties dialog shows and builds, apart from drawing: the edit copies of
// the description and the initial view, the edits their differences become, and the texts of
// the read-only rows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/encryption_description.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

inline constexpr std::array<std::string_view, 4> kInfoKeys = {"Title", "Author", "Subject", "Keywords"};

struct InfoDraft {
  std::uint64_t document = 0;
  std::array<std::string, 4> texts;  // in the order of kInfoKeys
};

struct InitialViewDraft {
  std::uint64_t document = 0;
  engine::InitialViewSettings settings;
};

// The Info texts of a document (empty for a missing entry) and its initial view, read the way
// the drafts are loaded; the all-default view when the session holds no editable document.
[[nodiscard]] std::array<std::string, 4> current_info_texts(const engine::DocumentSession& session);
[[nodiscard]] engine::InitialViewSettings current_initial_view(const engine::DocumentSession& session);

// One step of the Info comparison: from the key at `next_key` on, the first whose draft text,
// trimmed of surrounding white space, differs from the document's, as an Info entry set to the
// draft as typed; `next_key` moves past it. None once no key is left that differs.
[[nodiscard]] std::optional<engine::EditOperation> next_info_entry_edit(std::size_t& next_key,
                                                                        const std::array<std::string, 4>& current_info,
                                                                        const std::array<std::string, 4>& draft);
// One SetInfoEntry per changed text (compared trimmed, written as typed), then one
// SetInitialView when any setting differs; empty when nothing differs.
[[nodiscard]] std::vector<engine::EditOperation> properties_edits(const std::array<std::string, 4>& current_info,
                                                                  const engine::InitialViewSettings& current_view,
                                                                  const InfoDraft& info, const InitialViewDraft* view);
[[nodiscard]] bool initial_views_differ(const engine::InitialViewSettings& a, const engine::InitialViewSettings& b);

// The document may be changed: loaded, and its security either absent, not restricting the user,
// or allowing changes (bit 0x8).
[[nodiscard]] bool may_edit_properties(const engine::DocumentSession& session);
// Nothing of the document's security holds back a change of it (all of 0xF3C allowed).
[[nodiscard]] bool may_change_security(const engine::DocumentSession& session);

// "512 bytes (512 bytes)", "2.0 KB (2048 bytes)", "1.5 MB (1572864 bytes)".
[[nodiscard]] std::string file_size_text(std::uint64_t bytes);
// "8.50 × 11.00 in".
[[nodiscard]] std::string page_size_text(double width, double height);
// "TrueType · WinAnsiEncoding · Embedded subset".
[[nodiscard]] std::string font_description(const render::FontSummary& font);

// The Security tab's label and value rows (English keys), from the description or its absence.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> security_rows(
    const std::optional<engine::EncryptionInfo>& description);

// The initial view's choices in list order.
inline constexpr std::array<const char*, 5> kNavigationLabels = {"Page Only", "Bookmarks Panel and Page",
                                                                 "Pages Panel and Page", "Attachments Panel and Page",
                                                                 "Layers Panel and Page"};
// A page mode's name, the same in every language: "PageOnly", "Bookmarks", "Pages", "Attachments"
// or "Layers" for the values 0 to 4 (the last for any higher value).
[[nodiscard]] std::string_view page_mode_name(std::size_t mode) noexcept;
// What the closed navigation box shows before translation: the name, with "PageOnly" and
// "Pages" spelled out as the list spells them.
[[nodiscard]] std::string navigation_closed_text(std::size_t mode);
inline constexpr std::array<const char*, 7> kLayoutLabels = {"Default",
                                                             "Single Page",
                                                             "Single Page Continuous",
                                                             "Two-Up (Facing)",
                                                             "Two-Up Continuous (Facing)",
                                                             "Two-Up (Cover Page)",
                                                             "Two-Up Continuous (Cover Page)"};
inline constexpr std::array<const char*, 6> kMagnificationLabels = {"Default",   "Actual Size", "Fit Page",
                                                                    "Fit Width", "Fit Height",  "Fit Visible"};
inline constexpr std::array<int, 5> kMagnificationPercents = {50, 75, 125, 150, 200};
// "125%": a percentage with no decimals.
[[nodiscard]] std::string percent_text(double percent);

}  // namespace quirelet::gui

/*
 * Holds the parts of the properties dialog that need no drawing: reading a session's current
 * values, comparing them with the drafts, and wording values for display. The current texts and
 * view serve both as the drafts' starting values and, read again later, as the baseline that
 * properties_edits compares against, so untouched drafts yield no edits. Permission bits are used
 * in two ways: security_allows decides what may be edited, while security_rows only describes
 * them.
 */
#include "dialogs/dialog_properties_logic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "quirelet/base/utf.hpp"
#include "quirelet/organize/info.hpp"
#include "quirelet/organize/initial_view.hpp"

namespace quirelet::gui {
namespace {

constexpr std::uint32_t kChangeBit = 0x8;
constexpr std::uint32_t kSecurityChangeBits = 0xF3C;

std::string one_decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string allowed_text(bool yes) {
  return yes ? "Allowed" : "Not allowed";
}

// The handler that governs changes now: restricting only when opened with the user password.
bool security_allows(const engine::DocumentSession& session, std::uint32_t bits) {
  // Dereferences the optional document, so callers must test has_value() first, as both do through
  // the order of their && operands.
  const cos::CosDocument& cos = *session.document;
  const auto& handler = cos.security();
  if (handler == nullptr || !handler->opened_as_user) return true;
  // Every requested bit must be set, not just one of them. The cast makes a negative p an ordinary
  // bit pattern: -44 becomes 0xFFFFFFD4, which lacks 0x8 and so refuses property edits.
  return (static_cast<std::uint32_t>(handler->dict.p) & bits) == bits;
}

}  // namespace

std::array<std::string, 4> current_info_texts(const engine::DocumentSession& session) {
  std::array<std::string, 4> texts;
  if (!session.document) return texts;
  for (std::size_t i = 0; i < kInfoKeys.size(); ++i) {
    // Slot i belongs to kInfoKeys[i], the same order the drafts use. A missing entry reads as
    // empty text, so leaving its field blank is no change.
    texts[i] = organize::read_info_text(*session.document, kInfoKeys[i]).value_or("");
  }
  return texts;
}

engine::InitialViewSettings current_initial_view(const engine::DocumentSession& session) {
  if (!session.document) return {};
  return organize::read_initial_view(*session.document);
}

bool initial_views_differ(const engine::InitialViewSettings& a, const engine::InitialViewSettings& b) {
  using Kind = organize::InitialMagnification::Kind;
  // lang is compared as an optional, so an absent language and an empty one count as different.
  if (a.page_mode != b.page_mode || a.page_layout != b.page_layout || a.full_screen != b.full_screen ||
      a.fit_window != b.fit_window || a.center_window != b.center_window ||
      a.display_doc_title != b.display_doc_title || a.hide_menubar != b.hide_menubar ||
      a.hide_toolbar != b.hide_toolbar || a.hide_window_ui != b.hide_window_ui || a.right_to_left != b.right_to_left ||
      a.open_page != b.open_page || a.lang != b.lang) {
    return true;
  }
  // The percentage matters only when both kinds are Percent; for other kinds a leftover number is
  // ignored.
  if (a.magnification.kind != b.magnification.kind) return true;
  // A NaN percentage is never equal, so it always counts as a change.
  return a.magnification.kind == Kind::Percent && !(a.magnification.percent == b.magnification.percent);
}

// Works as a cursor: next_key is where the search starts and is left just past the entry returned,
// so repeated calls walk the keys in order until nullopt.
std::optional<engine::EditOperation> next_info_entry_edit(std::size_t& next_key,
                                                          const std::array<std::string, 4>& current_info,
                                                          const std::array<std::string, 4>& draft) {
  for (; next_key < kInfoKeys.size(); ++next_key) {
    // Trimming is for the comparison only. "Report " against "Report" gives no edit, but a text
    // that really differs is passed on with its outer spaces.
    if (base::trim_unicode_white_space(current_info[next_key]) == base::trim_unicode_white_space(draft[next_key])) {
      continue;
    }
    const std::size_t key = next_key++;
    return engine::EditOperation{engine::EditOperation::SetInfoEntry{std::string(kInfoKeys[key]), draft[key]}};
  }
  return std::nullopt;
}

std::vector<engine::EditOperation> properties_edits(const std::array<std::string, 4>& current_info,
                                                    const engine::InitialViewSettings& current_view,
                                                    const InfoDraft& info, const InitialViewDraft* view) {
  std::vector<engine::EditOperation> edits;
  // There is no increment because next_info_entry_edit advances key itself; the empty optional
  // ends the loop.
  for (std::size_t key = 0; auto edit = next_info_entry_edit(key, current_info, info.texts);) {
    edits.push_back(std::move(*edit));
  }
  // The document ids must match, so a view draft taken from another document is never written into
  // this one. The edit carries the whole settings, not just the fields that changed.
  if (view != nullptr && view->document == info.document && initial_views_differ(current_view, view->settings)) {
    edits.push_back({engine::EditOperation::SetInitialView{view->settings}});
  }
  return edits;
}

bool may_edit_properties(const engine::DocumentSession& session) {
  return session.document.has_value() && security_allows(session, kChangeBit);
}

// Asks for all eight bits of the mask at once, so a document opened with the user password that
// lacks even one permission fails here, though it may still pass may_edit_properties.
bool may_change_security(const engine::DocumentSession& session) {
  return session.document.has_value() && security_allows(session, kSecurityChangeBits);
}

std::string file_size_text(std::uint64_t bytes) {
  std::string size;
  if (bytes < 1024) {
    size = std::to_string(bytes) + " bytes";
  } else if (bytes < 1024 * 1024) {
    // 1536 bytes gives "1.5 KB (1536 bytes)"; the exact count always follows the rounded one.
    size = one_decimal(static_cast<double>(bytes) / 1024) + " KB";
  } else {
    size = one_decimal(static_cast<double>(bytes) / (1024.0 * 1024.0)) + " MB";
  }
  return size + " (" + std::to_string(bytes) + " bytes)";
}

std::string page_size_text(double width, double height) {
  char text[64];
  // Page sizes come in points, 72 to the inch: 612 by 792 reads "8.50 × 11.00 in".
  std::snprintf(text, sizeof text, "%.2f \u00d7 %.2f in", width / 72, height / 72);
  return text;
}

std::string font_description(const render::FontSummary& font) {
  std::string text = font.subtype;
  if (font.encoding) text += " \u00b7 " + *font.encoding;
  // subset is tested first and decides alone; embedded is consulted only for fonts that are not
  // subsets.
  if (font.subset) {
    text += " \u00b7 Embedded subset";
  } else if (!font.embedded) {
    text += " \u00b7 Not embedded (substituted)";
  } else {
    text += " \u00b7 Embedded";
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> security_rows(
    const std::optional<engine::EncryptionInfo>& description) {
  if (!description) {
    return {{"Security method", "No security"}, {"Restrictions", "None \u2014 everything is allowed"}};
  }
  // Row order matters to the dialog, which puts its buttons after the first three rows and
  // recognises the "Encryption" key to leave that value untranslated.
  std::vector<std::pair<std::string, std::string>> rows = {{"Security method", "Password security"},
                                                           {"Encryption", description->algorithm}};
  // A pending protection change takes precedence over how the file was opened.
  rows.emplace_back("Opened with", description->security_changed    ? "\u2014 (protection is applied when you save)"
                                   : description->opened_with_owner ? "Owner password (no restrictions apply)"
                                                                    : "User password");
  const auto p = static_cast<std::uint32_t>(description->permissions);
  const bool all = description->full_access;
  const auto bit = [&](std::uint32_t mask) { return all || (p & mask) != 0; };
  // 0x800 only raises the quality: without 0x4 printing is not allowed, whatever 0x800 says.
  rows.emplace_back("Printing", all                ? "High resolution"
                                : (p & 0x4) == 0   ? "Not allowed"
                                : (p & 0x800) != 0 ? "High resolution"
                                                   : "Low resolution");
  rows.emplace_back("Changing the document", allowed_text(bit(0x8)));
  // Either bit is enough. With p = -44 and no full access, changing is refused (0x8 clear), yet
  // assembly is allowed through 0x400 and form filling through 0x100.
  rows.emplace_back("Document assembly", allowed_text(bit(0x8) || bit(0x400)));
  rows.emplace_back("Content copying", allowed_text(bit(0x10)));
  rows.emplace_back("Content copying for accessibility", allowed_text(bit(0x200)));
  rows.emplace_back("Commenting", allowed_text(bit(0x20)));
  rows.emplace_back("Filling of form fields", allowed_text(bit(0x20) || bit(0x100)));
  return rows;
}

std::string percent_text(double percent) {
  char text[32];
  // Rounds to a whole number for display, so 66.7 reads "67%" while the stored value keeps its
  // fraction.
  std::snprintf(text, sizeof text, "%.0f%%", percent);
  return text;
}

std::string_view page_mode_name(std::size_t mode) noexcept {
  static constexpr std::array<std::string_view, 5> kNames = {"PageOnly", "Bookmarks", "Pages", "Attachments", "Layers"};
  // An index past the end is clamped to the last name, so 9 gives "Layers".
  return kNames[std::min(mode, kNames.size() - 1)];
}

std::string navigation_closed_text(std::size_t mode) {
  std::string text(page_mode_name(mode));
  const auto replace_all = [&text](std::string_view from, std::string_view to) {
    // The search resumes after the inserted text. "Pages Panel and Page" itself contains "Pages",
    // so searching from the same spot again would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  };
  replace_all("PageOnly", "Page Only");
  replace_all("Pages", "Pages Panel and Page");
  return text;
}

}  // namespace quirelet::gui

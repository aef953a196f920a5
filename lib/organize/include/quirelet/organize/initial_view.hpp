#pragma once
// How a document asks to be opened: side panel, page layout, opening page and magnification,
// window options, reading direction and language, read from and written to the catalog.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

enum class InitialPageMode : std::uint8_t { PageOnly, Outlines, Thumbs, Attachments, OptionalContent };
enum class InitialPageLayout : std::uint8_t {
  Default,
  SinglePage,
  OneColumn,
  TwoPageLeft,
  TwoColumnLeft,
  TwoPageRight,
  TwoColumnRight
};

struct InitialMagnification {
  enum class Kind : std::uint8_t { Default, ActualSize, FitPage, FitWidth, FitHeight, FitVisible, Percent };
  Kind kind = Kind::Default;
  // Only for Percent.
  double percent = 0;
  friend bool operator==(const InitialMagnification&, const InitialMagnification&) = default;
};

struct InitialView {
  InitialPageMode page_mode = InitialPageMode::PageOnly;
  bool full_screen = false;
  InitialPageLayout page_layout = InitialPageLayout::Default;
  std::uint64_t open_page = 0;
  InitialMagnification magnification;
  bool fit_window = false;
  bool center_window = false;
  bool display_doc_title = false;
  bool hide_menubar = false;
  bool hide_toolbar = false;
  bool hide_window_ui = false;
  bool right_to_left = false;
  std::optional<std::string> lang;
  friend bool operator==(const InitialView&, const InitialView&) = default;
};

// Never fails: an unreadable catalog gives the default record.
[[nodiscard]] InitialView read_initial_view(const cos::CosDocument& doc);
// Changes the catalog with one store at the end, so on any error the document is unchanged.
[[nodiscard]] std::expected<void, OrganizeError> set_initial_view(cos::CosDocument& doc, const InitialView& view);
// /ViewerPreferences /DisplayDocTitle, references followed.
[[nodiscard]] bool display_doc_title_flag(const cos::CosDocument& doc);

// The catalog's id and a copy of its dictionary; NoPageTree without one.
[[nodiscard]] std::expected<std::pair<cos::ObjectId, cos::CosDictionary>, OrganizeError> read_catalog(
    const cos::CosDocument& doc);
// The bytes of a name entry, a reference followed.
[[nodiscard]] std::optional<std::string> name_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                    std::string_view key);

}  // namespace quirelet::organize

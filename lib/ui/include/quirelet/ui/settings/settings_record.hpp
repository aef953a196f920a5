#pragma once
// The window program's persisted settings: preferences, remembered lists and the engine
// settings that outlive a run, with the values a fresh start begins with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/action_steps.hpp"

namespace quirelet::sign {
struct Certificate;
}  // namespace quirelet::sign

namespace quirelet::ui {

enum class ThemePreference : std::uint8_t { System, Light, Dark };
enum class WorkspaceMode : std::uint8_t { All, Read, Edit, Convert, Sign };
enum class PageLayout : std::uint8_t { Continuous, TwoUp, Single };
enum class CombineColumn : std::uint8_t { Name, Pages, Size, Modified, Warnings };
inline constexpr std::size_t kCombineColumnCount = 5;

struct DefaultZoom {
  enum class Kind : std::uint8_t { FitWidth, FitPage, Custom };
  Kind kind = Kind::FitWidth;
  float factor = 1;  // the custom zoom's factor; fit width and fit page keep the last one
  friend bool operator==(const DefaultZoom&, const DefaultZoom&) = default;
};

struct CombineColumnLayout {
  std::array<CombineColumn, kCombineColumnCount> order{CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size,
                                                       CombineColumn::Modified, CombineColumn::Warnings};
  // In points, indexed by the column's own index; none lets the table size its columns.
  std::optional<std::array<float, kCombineColumnCount>> widths;
  friend bool operator==(const CombineColumnLayout&, const CombineColumnLayout&) = default;
};

struct RecentFile {
  std::string name;
  std::string path;
  std::uint64_t pages = 0;
  std::uint64_t size = 0;
  friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

struct SessionFile {
  std::string path;
  std::uint64_t page = 0;  // counted from 0
  friend bool operator==(const SessionFile&, const SessionFile&) = default;
};

inline constexpr std::size_t kMaxSessionFiles = 64;

struct LastSession {
  std::vector<SessionFile> files;
  std::optional<std::string> active;
  friend bool operator==(const LastSession&, const LastSession&) = default;
};

// An identity kept in a file. Only where it is and what it shows are remembered: never its
// password or key.
struct DigitalIdEntry {
  std::string path;
  std::string name;
  std::string issuer;
  std::string email;
  std::string expires;
  // The entry of the digital ID at `path` (a file, or a store's "windows:" path) whose signing
  // certificate is `certificate`: its name, issuer's common name, e-mail and end date.
  [[nodiscard]] static DigitalIdEntry from_certificate(std::string path, const sign::Certificate& certificate);
  friend bool operator==(const DigitalIdEntry&, const DigitalIdEntry&) = default;
};

struct CustomStamp {
  std::string category;
  std::string name;
  std::string file;
  std::uint64_t page = 0;
  base::SharedBytes data;  // the whole source file
};

using SignaturePoint = std::array<float, 2>;
using SignatureStroke = std::vector<SignaturePoint>;

// A checked picture: the PNG it was re-encoded as and its RGBA pixels.
struct SignatureImage {
  base::SharedBytes png;
  base::SharedBytes rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The saved signature's three forms, grouped so their short names stay apart from the window's
// other pictures and texts.
struct SignatureMarkKind {
  struct Drawn {
    std::vector<SignatureStroke> strokes;
  };
  struct Typed {
    std::string text;
  };
  struct Image {
    SignatureImage image;
  };
};
using SignatureMark = std::variant<SignatureMarkKind::Drawn, SignatureMarkKind::Typed, SignatureMarkKind::Image>;

// The user's own actions are stored as the engine's action records, their steps by identifier
// (the built-in flag is never written: only the user's actions are stored).
using ActionStepKind = engine::ActionStepKind;
using ActionStep = engine::ActionStep;
using ActionPreset = engine::ActionPreset;

inline constexpr std::size_t kMaxPinnedFolders = 8;
inline constexpr std::size_t kMaxAuthorCharacters = 200;

struct GuiSettings {
  CombineColumnLayout combine_columns;
  std::vector<RecentFile> recent;
  bool reopen_last_session = false;
  // What a save writes as the session to reopen (the application fills it in from its tabs,
  // or from the capture made when closing); on restore, what start-up reopens.
  LastSession last_session;
  std::vector<std::string> pinned_folders;
  ThemePreference theme = ThemePreference::Light;
  bool dark_colours = false;
  WorkspaceMode default_mode = WorkspaceMode::All;
  PageLayout default_layout = PageLayout::Continuous;
  bool highlight_fields = false;
  bool comments_panel_closed = false;
  DefaultZoom default_zoom;
  std::string language = "auto";
  bool flatten_fill_sign = false;
  std::optional<std::string> date_format;    // none: the default "m/d/yyyy"
  std::optional<std::string> date_language;  // none: the interface language
  std::optional<SignatureMark> signature;
  std::optional<SignatureMark> initials;
  std::vector<DigitalIdEntry> digital_ids;
  // The folder of PKCS #12 identities the signing dialog lists beside the remembered files;
  // empty: no store.
  std::string certificate_store;
  std::vector<CustomStamp> custom_stamps;
  std::vector<ActionPreset> actions;
  bool javascript_disabled = false;
  std::vector<std::string> trusted_certificates;  // PEM texts
};

// Stored names.
[[nodiscard]] std::string_view theme_name(ThemePreference theme) noexcept;
[[nodiscard]] std::string_view workspace_mode_name(WorkspaceMode mode) noexcept;
[[nodiscard]] std::string_view page_layout_name(PageLayout layout) noexcept;
[[nodiscard]] std::string_view combine_column_name(CombineColumn column) noexcept;

// "continuous", "two-up" or "single", trimmed, in any ASCII case.
[[nodiscard]] std::optional<PageLayout> parse_page_layout(std::string_view text);
// "fit-width", "fit-page" or a percentage from 8 to 6400.
[[nodiscard]] std::optional<DefaultZoom> parse_default_zoom(std::string_view text);
// `chosen` in the place of `current`: a fit choice keeps the factor of the last custom zoom.
[[nodiscard]] DefaultZoom replaced_default_zoom(DefaultZoom current, DefaultZoom chosen) noexcept;
// "fit-width", "fit-page" or the rounded percentage and "%".
[[nodiscard]] std::string format_default_zoom(DefaultZoom zoom);

}  // namespace quirelet::ui

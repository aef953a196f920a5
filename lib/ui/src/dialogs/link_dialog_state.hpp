#pragma once
// The link dialog's record: a new link over a drawn rectangle or an existing link's look and
// destination, whether what was typed can be confirmed, and the one edit confirming makes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/annot/links.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

enum class LinkDialogMode : std::uint8_t { Create = 0, Edit = 1 };

struct LinkDialogState {
  LinkDialogMode mode = LinkDialogMode::Create;
  std::uint64_t link_index = 0;  // the link's position in its page's annotations (Edit only)
  std::string address = "https://";
  std::array<double, 3> colour{0, 0, 1};
  double width = 1.0;
  annot::LinkHighlight highlight = annot::LinkHighlight::Invert;
  bool visible = false;
  bool dashed = false;
  bool underline = false;
  std::uint64_t page = 0;
  std::array<double, 4> rect{};
  std::uint64_t target_page = 1;  // one-based
  bool open_web_page = true;

  // A new link over `rect` (zeros without one) on `page`; with `link`, that link's look and
  // destination in Edit mode.
  [[nodiscard]] static LinkDialogState for_link(std::uint64_t page, const std::optional<std::array<double, 4>>& rect,
                                                const annot::LinkInfo* link);
  // A page destination always is; a web address once it is more than "https://" and 3 bytes.
  [[nodiscard]] bool valid() const;
};

// The edit a confirmed dialog makes: a new link in Create mode, the link's new properties in Edit
// mode.
[[nodiscard]] engine::EditOperation link_dialog_operation(const LinkDialogState& state);

// The "Line Style:" choice; the record keeps it as two flags because the link's border writes them.
enum class LineStyle : std::uint8_t { Solid = 0, Dashed = 1, Underline = 2 };

// The entries of the "Line Style:" popup, in the order of LineStyle (each translated when shown).
inline constexpr std::array<const char*, 3> line_style_choices = {"Solid", "Dashed", "Underline"};

[[nodiscard]] LineStyle link_line_style(const LinkDialogState& state) noexcept;
void choose_link_line_style(LinkDialogState& state, LineStyle style) noexcept;

}  // namespace quirelet::gui

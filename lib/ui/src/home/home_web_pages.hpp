#pragma once
// The help links and the one way the window opens a web page: the address passes the engine's
// address check, then the desktop's opener (xdg-open) gets it as one argument of a child process,
// never through a shell. With QUIRELET_WEB_PAGE_LOG set, the address is appended to that file
// instead, so tests see what would have opened.
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quirelet::gui {

struct HelpLink {
  std::string_view id;
  std::string_view label;
  std::string_view address;
  std::string_view icon;
};

// Support, product page and source lead to the product's web page; Developer to the maker's site.
[[nodiscard]] std::span<const HelpLink> help_links() noexcept;
// The address a help command opens ("help.check_updates" opens the product's page); empty for
// other ids.
[[nodiscard]] std::string_view help_link_address(std::string_view id) noexcept;

// Starts the browser on `address` without waiting for it; the error says why it was not opened
// (without the address).
[[nodiscard]] std::expected<void, std::string> open_in_browser(std::string_view address);

}  // namespace quirelet::gui

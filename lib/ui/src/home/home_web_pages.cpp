#include "home/home_web_pages.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "quirelet/base/web_addresses.hpp"
#include "quirelet/engine/link_address.hpp"
#include "quirelet/platform/child_process.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::gui {
namespace {

using base::kMakerSite;
using base::kProductPage;

constexpr HelpLink kHelpLinks[] = {
    {"help.discord", "Support", kProductPage, "messages-square"},
    {"help.app_page", "Vellumor website", kProductPage, "globe"},
    {"help.github", "GitHub", kProductPage, "code-xml"},
    {"help.website", "Developer", kMakerSite, "external-link"},
};

std::optional<std::string> program_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace

std::span<const HelpLink> help_links() noexcept {
  return kHelpLinks;
}

std::string_view help_link_address(std::string_view id) noexcept {
  // Without a source to ask, the update check is the product's page, which names the latest version.
  if (id == "help.check_updates") return kProductPage;
  for (const HelpLink& link : kHelpLinks) {
    if (link.id == id) return link.address;
  }
  return {};
}

std::expected<void, std::string> open_in_browser(std::string_view address) {
  // Checked before the opener sees it: an address from a document or a script handed on as it
  // stands could name a local program or file for the opener to start.
  auto checked = engine::check_link_address(address);
  if (!checked) return std::unexpected(checked.error().describe());
  if (const char* log = std::getenv("QUIRELET_WEB_PAGE_LOG"); log != nullptr && *log != '\0') {
    std::ofstream out(log, std::ios::app);
    out << *checked << '\n';
    if (!out) return std::unexpected(std::string("couldn't write ") + log);
    return {};
  }
  const auto opener = program_on_path("xdg-open");
  if (!opener) return std::unexpected(std::string("no xdg-open on the PATH"));
  // The opener may wait for the browser; a thread of its own waits for it and reaps it.
  auto started = platform::Thread::spawn("Quirelet-browser", platform::Thread::kDefaultStackSize,
                                         [program = *opener, url = *checked] {
                                           auto child = platform::ChildProcess::start(program, {url});
                                           if (child) (void)child->wait();
                                         });
  if (!started) return std::unexpected("couldn't start the browser: " + started.error().message());
  started->detach();
  return {};
}

}  // namespace quirelet::gui

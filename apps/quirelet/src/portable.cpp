/*
 * Decides where settings and recovery files are kept. A marker beside the executable asks for
 * portable mode, and detect_portable grants it only after creating the data folder and a probe
 * file in it. portable_state does this once per process and logs the outcome. The two folder
 * functions take that state and, without a portable folder, fall back to XDG_DATA_HOME and then
 * HOME.
 */
#include "portable.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/child_process.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kTarget = "Quirelet_ui::portable";

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// no file.
bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string error_text(int code) {
  return std::error_code(code, std::system_category()).message();
}

std::string shown(const std::filesystem::path& path) {
  return base::utf8_lossy(base::byte_view(path.native()));
}

}  // namespace

std::string portable_notice_text(const PortableModeNotice& failure) {
  return "portable mode is off: " + shown(failure.marker) + " was found, but " + shown(failure.folder) +
         " can't be written (" + failure.error + "); settings are kept in the user folder instead";
}

std::optional<std::filesystem::path> find_portable_marker(const std::filesystem::path& program_folder) {
  // The first name found wins, and it is the one a failure notice shows.
  for (const char* name : {"portable.txt", "Vellumor.portable"}) {
    const std::filesystem::path marker = program_folder / name;
    if (is_file(marker)) return marker;
  }
  return std::nullopt;
}

// Ends in one of three ways: both members empty (no program folder or no marker), only failure
// set, or only data_folder set.
PortableState detect_portable(const std::optional<std::filesystem::path>& program_folder) {
  PortableState state;
  if (!program_folder) return state;
  const auto marker = find_portable_marker(*program_folder);
  if (!marker) return state;
  const std::filesystem::path folder = *program_folder / "VellumorData";
  // Leaves data_folder empty, so a refused portable mode falls back to the user's folders.
  auto fail = [&](std::string error) {
    state.failure = PortableFailure{*marker, folder, std::move(error)};
    return state;
  };
  std::error_code ec;
  // An existing folder is no error here, even a read-only one, which is why the probe file
  // follows.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  const std::filesystem::path probe = folder / ".write-test";
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (!out) return fail(error_text(errno));
    out.close();
    if (!out) return fail(error_text(errno));
  }
  std::filesystem::remove(probe, ec);  // a probe that stays behind does no harm
  state.data_folder = folder;
  return state;
}

const PortableState& portable_state() {
  // Computed once per process; a caller arriving meanwhile waits for the first.
  static const PortableState state = [] {
    std::optional<std::filesystem::path> folder;
    if (auto exe = platform::own_executable_path()) folder = std::filesystem::path(*exe).parent_path();
    PortableState detected = detect_portable(folder);
    if (detected.data_folder) {
      base::log(base::LogLevel::Info, kTarget, "portable mode: settings are kept in " + shown(*detected.data_folder));
    } else if (const auto& f = detected.failure) {
      base::log(base::LogLevel::Warn, kTarget, portable_notice_text(*f));
    }
    return detected;
  }();
  return state;
}

std::optional<std::filesystem::path> settings_folder(const PortableState& portable) {
  if (portable.data_folder) return portable.data_folder;
  // An unset, empty or relative value is passed over and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "Vellumor" / "data";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "Vellumor" / "data";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> recovery_folder(const PortableState& portable) {
  if (portable.data_folder) return *portable.data_folder / "Recovery";
  const auto data = settings_folder(portable);
  if (!data) return std::nullopt;
  // The per-user settings folder ends in "data", so its parent is taken:
  // /home/user/.local/share/Vellumor/data leads to /home/user/.local/share/Vellumor/Recovery.
  return data->parent_path() / "Recovery";
}

}  // namespace quirelet::gui

#include "quirelet/automation/session/root_confinement.hpp"

#include <sys/stat.h>

#include <vector>

#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::automation {
namespace fs = std::filesystem;
namespace {

// Component by component, so /root/abc never counts as inside /root/ab.
bool starts_with_root(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// "." dropped, ".." removing the normal component before it; none when a ".." would climb above
// the start of the path.
std::optional<fs::path> normalise_lexically(const fs::path& joined) {
  fs::path anchor = joined.root_path();
  std::vector<fs::path> parts;
  for (const fs::path& component : joined.relative_path()) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(component);
  }
  for (const fs::path& part : parts) anchor /= part;
  return anchor;
}

bool is_dangling_link(const fs::path& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool can_read_metadata(const fs::path& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string convert_path_to_text(const fs::path& path) {
  const std::string& native = path.native();
  return base::utf8_lossy(base::byte_view(native));
}

ToolError outside_root_error(const fs::path& root, std::string_view text) {
  return ToolError::Failed{std::string(text) + " is outside the allowed directory " + convert_path_to_text(root)};
}

std::optional<std::string> path_volume_key(const fs::path&) {
  // Paths on this platform carry no drive, share, device or verbatim prefix, so none has a
  // volume key and the volume check never refuses one; a Windows build computes it here.
  return std::nullopt;
}

std::expected<fs::path, ToolError> resolve_path_in_root(const std::optional<fs::path>& root, std::string_view text,
                                                        bool may_be_missing) {
  if (!root) return fs::path(text);
  const auto refuse = [&] { return std::unexpected(outside_root_error(*root, text)); };
  const std::optional<fs::path> normalised = normalise_lexically(*root / fs::path(text));
  if (!normalised) return refuse();
  if (const auto key = path_volume_key(*normalised); key && key != path_volume_key(*root)) return refuse();

  // The deepest ancestor that exists; what lies below it is remembered, nearest the root last.
  fs::path existing = *normalised;
  std::vector<fs::path> missing;
  while (!can_read_metadata(existing)) {
    // A missing tail may not run through a link that points nowhere (yet).
    if (is_dangling_link(existing)) return refuse();
    if (!existing.has_filename() || !existing.has_parent_path() || existing.parent_path() == existing) return refuse();
    missing.push_back(existing.filename());
    existing = existing.parent_path();
  }
  std::error_code error;
  const fs::path canonical = fs::canonical(existing, error);
  if (error || !starts_with_root(canonical, *root)) return refuse();
  if (missing.empty() || may_be_missing) {
    fs::path result = canonical;
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) result /= *part;
    return result;
  }
  const fs::path whole = fs::canonical(*normalised, error);
  if (error) return std::unexpected(ToolError::from_argument_io_error(text, error));
  if (!starts_with_root(whole, *root)) return refuse();
  return whole;
}

std::expected<fs::path, ToolError> resolve_tool_path(const ToolSession& session, std::string_view text,
                                                     bool may_be_missing) {
  return resolve_path_in_root(session.root, text, may_be_missing);
}

}  // namespace quirelet::automation

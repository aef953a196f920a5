/*
 * Turns text into pinned folders, lists the PDF files inside one, and builds the labels shown for
 * it. Pinning normalizes the text first, so duplicates are found by comparing plain strings. Names
 * and locations are worked out from path components alone; only the scan touches the disk, and it
 * reports an unreadable folder in its result. Text meant for display is passed through a lossy
 * UTF-8 conversion, since file names may hold any bytes.
 */
#include "home/home_folders.hpp"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/settings/settings_record.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

std::string lossy(const std::string& bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

// Paths of this system: "/" alone separates, with no drive letters or share roots to keep whole.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    const std::size_t next = path.find('/', pos);
    const std::size_t end = next == std::string_view::npos ? path.size() : next;
    // Empty components are dropped, so "/a//b/" gives "a" and "b", and "/" gives none.
    if (end > pos) parts.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::string joined(std::span<const std::string_view> parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Counts code points, not bytes, so an accented letter stored as two bytes counts once.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&](char32_t) { ++count; });
  return count;
}

}  // namespace

std::optional<std::string> normalize_pinned_folder(std::string_view text) {
  // The settings reader applies the same rule to the stored list.
  static const ui::SettingsServices services = ui::default_settings_services();
  return services.normalize_pinned_folder(text);
}

std::string folder_display_name(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back() == "..") return lossy(std::string(path));
  return lossy(std::string(parts.back()));
}

PinOutcome pin_folder_to(std::vector<std::string>& folders, std::string_view text) {
  const auto folder = normalize_pinned_folder(text);
  if (!folder) return {false, false, std::string(ui::tr("Choose a folder on this computer to pin"))};
  const std::string name = folder_display_name(*folder);
  // Looked up before the limit is checked: pinning a folder again succeeds even when the list is
  // full.
  if (std::ranges::find(folders, *folder) != folders.end()) {
    return {true, false, ui::fill_placeholders(ui::tr("{folder} is already pinned to Home"), {{"folder", name}})};
  }
  if (folders.size() >= ui::kMaxPinnedFolders) {
    const std::string limit = std::to_string(ui::kMaxPinnedFolders);
    return {false, false,
            ui::fill_placeholders(ui::tr("You can pin up to {n} folders. Unpin one first."), {{"n", limit}})};
  }
  folders.push_back(*folder);
  return {true, true, ui::fill_placeholders(ui::tr("Pinned {folder} to Home"), {{"folder", name}})};
}

// Judged by the name alone: "Report.PDF" passes, while ".pdf", "report.pdfx" and "pdf" do not.
bool listed_as_pdf(std::string_view name) {
  if (name.starts_with('.')) return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3) return false;
  return std::ranges::equal(extension, std::string_view("pdf"), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

FolderScan scan_folder(const std::string& path) {
  FolderScan scan{path, {}, 0, false};
  std::error_code error;
  fs::directory_iterator entries(path, error);
  if (error) {
    scan.unavailable = true;
    return scan;
  }
  std::vector<FolderPdf> found;
  std::size_t examined = 0;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    // Every entry counts here, not just PDF files, which bounds the work in a huge folder. Entries
    // past the limit are neither listed nor included in the total.
    if (examined++ == kMaxScannedEntries) break;
    const std::string name = lossy(it->path().filename().string());
    if (!listed_as_pdf(name)) continue;
    const fs::path file = it->path();
    std::error_code status_error;
    const fs::file_status status = fs::status(file, status_error);  // follows links
    // A folder named "x.pdf" or a link whose target is gone is left out without ending the scan.
    if (status_error || !fs::is_regular_file(status)) continue;
    const std::uintmax_t size = fs::file_size(file, status_error);
    if (status_error) continue;
    const std::string full = path.ends_with('/') ? path + name : path + "/" + name;
    found.push_back({name, lossy(full), size, file_write_time(file)});
  }
  scan.total = found.size();
  // Files with a known time come first, newest to oldest, and those without one go last. Equal
  // times fall back to the name, so the order does not depend on how the file system lists
  // entries.
  std::ranges::sort(found, [](const FolderPdf& a, const FolderPdf& b) {
    if (a.modified != b.modified) {
      if (!a.modified || !b.modified) return a.modified.has_value();
      return *a.modified > *b.modified;
    }
    return a.name < b.name;  // byte order of UTF-8
  });
  // Cut only after sorting, so the files kept are the newest ones rather than the first ones met.
  if (found.size() > kMaxFolderFiles) found.resize(kMaxFolderFiles);
  scan.files = std::move(found);
  return scan;
}

std::string cloud_provider_label(std::string_view name) {
  const std::size_t hyphen = name.find('-');
  const std::string_view word = name.substr(0, hyphen);
  std::string_view rest = hyphen == std::string_view::npos ? std::string_view() : name.substr(hyphen + 1);
  std::string label(word);
  constexpr std::string_view kShared = "SharedLibraries-";
  // Shared libraries carry a second prefix: "OneDrive-SharedLibraries-Team" becomes "SharePoint ·
  // Team".
  if (word == "OneDrive" && rest.starts_with(kShared)) {
    label = "SharePoint";
    rest.remove_prefix(kShared.size());
  } else if (word == "GoogleDrive") {
    label = "Google Drive";
  }
  // The account ends at the next hyphen, so "GoogleDrive-Work-2" gives "Google Drive · Work". A
  // name without a hyphen has no account and shows the provider alone.
  std::string account(rest.substr(0, rest.find('-')));
  // A longer account keeps 31 characters plus the ellipsis, 32 in all; cutting by code point never
  // splits a UTF-8 sequence.
  if (character_count(account) > 32) {
    std::string cut;
    std::size_t kept = 0;
    base::for_each_code_point(account, [&](char32_t c) {
      if (kept++ < 31) base::append_utf8(cut, c);
    });
    account = cut + "\u2026";
  }
  return account.empty() ? label : label + " \u00B7 " + account;
}

std::string folder_location_label(std::string_view path, std::optional<std::string_view> home) {
  const auto parts = components(path);
  std::string parent;
  // The root has no component to take off, and `parts.size() - 1` would wrap around, so it stands
  // as its own parent.
  if (parts.empty()) {
    parent = std::string(path);
  } else {
    parent = path.starts_with('/') ? "/" : "";
    parent += joined(std::span(parts).first(parts.size() - 1), "/");
  }
  const auto home_parts = home ? components(*home) : std::vector<std::string_view>();
  // These views point into `parent`, which must stay alive and unchanged until the label is built.
  const auto parent_parts = components(parent);
  // Compared component by component, so "/home/ab" is not taken to lie inside "/home/a".
  if (!home || home_parts.empty() || parent_parts.size() < home_parts.size() ||
      !std::equal(home_parts.begin(), home_parts.end(), parent_parts.begin())) {
    return lossy(parent);
  }
  std::vector<std::string_view> rel(parent_parts.begin() + static_cast<std::ptrdiff_t>(home_parts.size()),
                                    parent_parts.end());
  if (rel.empty()) return "~";
  std::optional<std::string> provider;
  // With home "/Users/u", the folder "/Users/u/Library/CloudStorage/GoogleDrive-Work/Plans/May"
  // leaves four components here; the first three become the provider and the label reads "Google
  // Drive · Work › Plans". A folder directly inside CloudStorage leaves only two and reads
  // "Library › CloudStorage".
  if (rel.size() >= 3 && rel[0] == "Library") {
    if (rel[1] == "CloudStorage") {
      provider = cloud_provider_label(rel[2]);
    } else if (rel[1] == "Mobile Documents" && rel[2] == "com~apple~CloudDocs") {
      provider = "iCloud Drive";
    }
    if (provider) rel.erase(rel.begin(), rel.begin() + 3);
  }
  const std::string rest = lossy(joined(rel, " \u203A "));
  if (!provider) return rest;
  return rest.empty() ? *provider : *provider + " \u203A " + rest;
}

}  // namespace quirelet::gui

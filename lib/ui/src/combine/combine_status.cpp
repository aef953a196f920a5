/*
 * Works out what a row tells about its file and writes it into the row. combine_file_status puts
 * the same bytes to two readers: load_combine_source settles whether the file can be combined, and
 * inspect_document supplies the page count and further warnings. CombineEntry::apply_status then
 * replaces the row's earlier status with such a result. The other functions format sizes and times
 * for the table.
 */
#include "combine/combine_status.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

#include "home/home_labels.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/combine_sources.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// The texts are translated now: a row keeps the language it was added in.
std::expected<CombineFileStatus, std::optional<std::string>> combine_file_status(
    const base::SharedBytes& document, const std::optional<std::string>& password) {
  const engine::CombineSourceAnswer loaded = engine::load_combine_source(document, password);
  // The empty reason marks a wrong password; the refusal below carries a message instead.
  if (loaded.kind == engine::CombineSourceKind::WrongPassword) return std::unexpected(std::nullopt);
  const std::string empty;
  auto inspection = render::inspect_document(document, base::optional_byte_view(password ? password : empty));
  // A failed load refuses the file only when the inspection fails too. If the inspection succeeds,
  // the file still gets a status, with the failure as its problem.
  if (loaded.kind == engine::CombineSourceKind::Failed && !inspection) return std::unexpected(loaded.message);
  CombineFileStatus status;
  // Without an inspection the pages are counted from the bytes, and a count that fails as well
  // becomes 0.
  status.page_count =
      inspection ? inspection->pages.size() : engine::count_pages_in_bytes(document, password).value_or(0);
  switch (loaded.kind) {
    case engine::CombineSourceKind::NeedsPassword:
      status.problem = std::string(ui::tr("Password-protected"));
      status.lock = CombineLock::OpenPassword;
      break;
    case engine::CombineSourceKind::NotPermitted:
      status.problem = std::string(
          password ? ui::tr("Opened, but its security settings don't allow combining. Enter the permissions password.")
                   : ui::tr("Its security settings don't allow copying pages"));
      status.lock = CombineLock::PermissionsPassword;
      break;
    case engine::CombineSourceKind::Failed:
      status.problem = ui::fill_placeholders(ui::tr("Can't be read: {e}"), {{"e", loaded.message}});
      break;
    case engine::CombineSourceKind::Opened:
      // A password that opened the file takes precedence, so at most one of these two warnings is
      // added.
      if (password) {
        status.warnings.emplace_back(ui::tr("Unlocked: the combined file won't be password-protected"));
      } else if (inspection && inspection->encrypted) {
        status.warnings.emplace_back(ui::tr("Protected: the combined file won't keep its security settings"));
      }
      break;
    case engine::CombineSourceKind::WrongPassword: break;
  }
  if (inspection) {
    // Seven inspection warnings are cut to five; with only three, the minimum keeps the end
    // iterator inside the vector. They follow any protection warning added above.
    const std::size_t kept = std::min<std::size_t>(inspection->warnings.size(), 5);
    status.warnings.insert(status.warnings.end(), inspection->warnings.begin(),
                           inspection->warnings.begin() + static_cast<std::ptrdiff_t>(kept));
  }
  return status;
}

void CombineEntry::apply_status(CombineFileStatus status, std::optional<std::string> given_password) {
  page_count = status.page_count;
  // A new status may change what the page text means: it is worked out afresh.
  pages_cache = {};
  problem = std::move(status.problem);
  lock = status.lock;
  password = std::move(given_password);
  // Rebuilt, not appended to, so that unlocking a row drops the warnings of its locked state. The
  // row's own note goes back in first, ahead of the new status's warnings.
  warnings.clear();
  if (note) warnings.push_back(*note);
  warnings.insert(warnings.end(), status.warnings.begin(), status.warnings.end());
}

std::string format_file_size(std::uint64_t bytes) {
  // Room for every field at its widest, though a real date needs 20 characters.
  char text[80];
  // Units step by 1024: 1536 gives "1.5 KB" and 1572864 gives "1.5 MB". MB is the largest unit, so
  // 5 GB in these steps reads "5120.0 MB".
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

std::string format_utc_minutes(FileTime ticks) {
  // Ten million ticks make one second. The comparison comes before the subtraction, so a time
  // before the epoch becomes second 0.
  const FileTime seconds = ticks < kUnixEpochTicks ? 0 : (ticks - kUnixEpochTicks) / 10'000'000;
  const std::chrono::sys_seconds at{std::chrono::seconds(seconds)};
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day ymd(day);
  // What is left after whole days is the time of day: 90061 seconds is one day plus 01:01:01,
  // shown as "1970-01-02 01:01 UTC". Seconds are dropped, not rounded.
  const std::chrono::hh_mm_ss time(at - day);
  // Room for every field at its widest, though a real date needs 20 characters.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld UTC", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()));
  return text;
}

std::string modified_age_text(FileTime time) {
  return relative_time_label(time);
}

}  // namespace quirelet::gui

#include "combine/combine_status.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

#include "home/home_labels.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;
constexpr std::uint32_t kModify = 0x8;
constexpr std::uint32_t kAssemble = 0x400;

enum class LoadAnswer : std::uint8_t { Opened, NeedsPassword, WrongPassword, NotPermitted, Failed };

LoadAnswer load_answer(const base::SharedBytes& document, const std::optional<std::string>& password,
                       std::string& message) {
  auto loaded = cos::load_document(document, base::optional_byte_view(password), kDecodeLimit);
  if (!loaded) {
    if (loaded.error().kind == cos::CosErrorKind::PasswordRequired) return LoadAnswer::NeedsPassword;
    if (loaded.error().kind == cos::CosErrorKind::WrongPassword) return LoadAnswer::WrongPassword;
    message = loaded.error().describe();
    return LoadAnswer::Failed;
  }
  const auto& security = loaded->security();
  if (security && security->opened_as_user &&
      (static_cast<std::uint32_t>(security->dict.p) & (kModify | kAssemble)) == 0) {
    return LoadAnswer::NotPermitted;
  }
  return LoadAnswer::Opened;
}

}  // namespace

// The texts are translated now: a row keeps the language it was added in.
std::expected<CombineFileStatus, std::optional<std::string>> combine_file_status(
    const base::SharedBytes& document, const std::optional<std::string>& password) {
  std::string message;
  const LoadAnswer answer = load_answer(document, password, message);
  if (answer == LoadAnswer::WrongPassword) return std::unexpected(std::nullopt);
  const std::string empty;
  auto inspection = render::inspect_document(document, base::optional_byte_view(password ? password : empty));
  if (answer == LoadAnswer::Failed && !inspection) return std::unexpected(message);
  CombineFileStatus status;
  if (inspection) {
    status.page_count = inspection->pages.size();
  } else {
    // Without an inspection the page tree is still counted, with the same password: a file that
    // can be read but not inspected keeps its page count.
    render::RenderOpenOptions options;
    if (password) options.password = std::make_shared<const std::string>(*password);
    status.page_count = render::RenderDocument::open(document, std::move(options)).page_count();
  }
  switch (answer) {
    case LoadAnswer::NeedsPassword:
      status.problem = std::string(ui::tr("Password-protected"));
      status.lock = CombineLock::OpenPassword;
      break;
    case LoadAnswer::NotPermitted:
      status.problem = std::string(
          password ? ui::tr("Opened, but its security settings don't allow combining. Enter the permissions password.")
                   : ui::tr("Its security settings don't allow copying pages"));
      status.lock = CombineLock::PermissionsPassword;
      break;
    case LoadAnswer::Failed:
      status.problem = ui::fill_placeholders(ui::tr("Can't be read: {e}"), {{"e", message}});
      break;
    case LoadAnswer::Opened:
      if (password) {
        status.warnings.emplace_back(ui::tr("Unlocked: the combined file won't be password-protected"));
      } else if (inspection && inspection->encrypted) {
        status.warnings.emplace_back(ui::tr("Protected: the combined file won't keep its security settings"));
      }
      break;
    case LoadAnswer::WrongPassword: break;
  }
  if (inspection) {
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
  warnings.clear();
  if (note) warnings.push_back(*note);
  warnings.insert(warnings.end(), status.warnings.begin(), status.warnings.end());
}

std::string format_file_size(std::uint64_t bytes) {
  // Room for every field at its widest, though a real date needs 20 characters.
  char text[80];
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
  const FileTime seconds = ticks < kUnixEpochTicks ? 0 : (ticks - kUnixEpochTicks) / 10'000'000;
  const std::chrono::sys_seconds at{std::chrono::seconds(seconds)};
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day ymd(day);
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

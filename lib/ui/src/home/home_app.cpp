// The home area's settings record (restored at start, written by each save), the recent files,
// pinning folders, web links, the commands of this area and its part of the state report.
#include <imgui.h>

#include <cstdlib>
#include <span>

#include "home/home_area.hpp"
#include "home/home_folder_picker.hpp"
#include "home/home_frames.hpp"
#include "home/home_paint.hpp"
#include "home/home_recent.hpp"
#include "home/home_screen.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/settings/settings_io.hpp"
#include "quirelet/ui/text/locale.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/trusted_texts.hpp"

namespace quirelet::gui {
namespace {

// Tests shorten the autosave interval through the environment; anything unusable keeps a minute.
double autosave_interval_from_environment() {
  const char* text = std::getenv("QUIRELET_AUTOSAVE_SECONDS");
  if (text == nullptr) return kAutosaveSeconds;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && seconds >= 0.1 && seconds <= 3600 ? seconds : kAutosaveSeconds;
}

}  // namespace

std::string signature_image_setting_error(engine::SignatureImageError error) {
  return error.describe();
}

// A saved signature picture is decoded again; a failure carries the engine's own English message.
std::expected<ui::SignatureImage, std::string> signature_image_setting(std::span<const std::uint8_t> bytes) {
  auto image = engine::decode_saved_signature_image(bytes);
  if (!image) return std::unexpected(signature_image_setting_error(std::move(image.error())));
  return ui::SignatureImage{image->png, image->rgba, image->width, image->height};
}

std::string default_author() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view text(value);
    const auto bytes = base::byte_view(text);
    if (base::is_valid_utf8(bytes) && !base::trim_unicode_white_space(text).empty()) return std::string(text);
  }
  return "Guest";
}

void HomeArea::start(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder) {
  ui::GuiSettings& settings = state_.settings;
  comment_tools_.author_name = default_author();
  if (storage != nullptr) {
    const auto current = storage->get_string(ui::kSettingsKey);
    const auto previous = storage->get_string(ui::kPreviousSettingsKey);
    const auto text = ui::stored_settings_text(current ? std::optional<std::string_view>(*current) : std::nullopt,
                                               previous ? std::optional<std::string_view>(*previous) : std::nullopt);
    if (text) {
      ui::SettingsServices services = ui::default_settings_services();
      services.accept_date_format = [](std::string_view pattern) {
        return engine::parse_date_format(pattern).has_value();
      };
      services.decode_signature_image = signature_image_setting;
      // A stored value that no longer reads leaves its setting at the default, without a word:
      // the reader's reasons are for its callers' checks, not for the user or the log.
      const ui::SettingsRestore restored = ui::SettingsReader{services}.restore(settings, *text);
      if (restored.pinned_folders) state_.folders.mark_due();
      if (restored.author) comment_tools_.author_name = *restored.author;
      // An empty stored list empties the engine's too.
      if (restored.trusted)
        app_.engine().set_trusted_certificates(trusted_certificates_from_texts(settings.trusted_certificates));
    }
  }
  // The record read is what start-up reopens; what a save writes comes from the tabs.
  state_.session_to_restore = std::exchange(settings.last_session, {});
  engine::Engine& engine = app_.engine();
  if (settings.date_format) (void)engine::set_date_format(engine, *settings.date_format);
  engine.date_language = settings.date_language;
  engine.javascript_off = settings.javascript_disabled;
  ui::set_current_language(ui::language_for_setting(settings.language));
  state_.autosave_interval = autosave_interval_from_environment();
  state_.recovery_folder = std::move(recovery_folder);
  if (auto source = UpdateSource::from_environment()) update_source_ = std::make_shared<const UpdateSource>(*source);
}

void HomeArea::offer_recovery() {
  if (state_.recovery_folder) init_recovery(*state_.recovery_folder);
}

void HomeArea::save(ui::shell::Storage& storage) {
  ui::GuiSettings& settings = state_.settings;
  const engine::Engine& engine = app_.engine();
  settings.date_format = engine.date_format;
  settings.date_language = engine.date_language;
  settings.javascript_disabled = engine.javascript_off;
  // Trusting happens in the engine; the record keeps what the engine trusts now.
  settings.trusted_certificates = trusted_certificate_texts(engine.trusted_certificates());
  storage.set_string(ui::kSettingsKey, ui::SettingsWriter{settings, comment_tools_.author_name}.text());
}

void HomeArea::note_recent_file(std::uint64_t document_id) {
  const engine::DocumentSession* session = app_.engine().find(document_id);
  if (session == nullptr || !session->path) return;
  record_recent_file(state_.settings.recent, {session->display_name, recent_file_path(*session->path),
                                              session->inspection.pages.size(), session->file_bytes.size()});
}

std::expected<void, std::string> HomeArea::open_web_page(std::string_view address) {
  last_opened_address = std::string(address);
  if (!framed_) return {};
  // The toolkit has no request of its own for opening an address, so the window's one opener
  // (check, then the desktop's xdg-open as a child, never a shell) stands where it would.
  return open_in_browser(address);
}

void HomeArea::begin_frame() {
  framed_ = true;
  begin_home_frame();
}

void HomeArea::end_frame(bool home_shown) {
  end_home_frame(home_shown);
}

void HomeArea::home_screen_frame(double now) {
  const ui::Palette palette = app_.palette();
  // The home frame: 36 points in at the sides, 28 at the top and bottom, scrolling.
  const ui::kit::StyleColorGuard background(ImGuiCol_ChildBg, colour(palette.canvas));
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(36, 28));
  const ui::kit::ChildGuard scroll("home_scroll", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  if (!scroll.visible()) return;
  home_screen_body(app_, state_, palette, now);
}

bool HomeArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  std::vector<ui::RecentFile>& recent = state_.settings.recent;
  if (id == "file.clear_recent") {
    if (recent.empty()) {
      app_.set_status(std::string(ui::tr("No recent files")));
    } else {
      recent.clear();
    }
  } else if (id == "file.pin_folder") {
    pick_folder_to_pin(app_, state_);
  } else if (id == "app.preferences") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Preferences));
  } else if (id == "help.about") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::About));
  } else if (id == "help.check_updates") {
    check_for_updates();
  } else if (const std::string_view address = help_link_address(id); !address.empty()) {
    if (auto opened = open_web_page(address); !opened) {
      base::log(base::LogLevel::Warn, "Quirelet_ui::help", opened.error());
    }
  } else {
    return false;
  }
  return true;
}

nlohmann::json HomeArea::report() const {
  nlohmann::json recent = nlohmann::json::array();
  for (const ui::RecentFile& file : state_.settings.recent) recent.push_back(file.path);
  nlohmann::json scans = nlohmann::json::array();
  for (const FolderScan& scan : state_.folders.results()) {
    scans.push_back(
        {{"path", scan.path}, {"shown", scan.files.size()}, {"total", scan.total}, {"unavailable", scan.unavailable}});
  }
  using Kind = ModalDialog::Kind;
  const char* dialog = app_.dialog_is_open(Kind::Preferences) ? "preferences"
                       : app_.dialog_is_open(Kind::About)     ? "about"
                       : app_.dialog_is_open(Kind::Recovery)  ? "recovery"
                                                              : nullptr;
  return {{"recent", std::move(recent)},
          {"pinned_folders", state_.settings.pinned_folders},
          {"folder_scans", std::move(scans)},
          {"home_dialog", dialog != nullptr ? nlohmann::json(dialog) : nlohmann::json(nullptr)},
          {"recovery_copies", state_.recovery_keys.size()},
          {"last_opened_address", last_opened_address ? nlohmann::json(*last_opened_address) : nlohmann::json(nullptr)},
          {"home_frames", home_frames_report()},
          {"update_check", update_check_report()}};
}

}  // namespace quirelet::gui

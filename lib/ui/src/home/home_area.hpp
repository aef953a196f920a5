#pragma once
// The home area: the settings record it restores and persists, the home screen with its recent
// files and pinned folders, the help links, the Preferences, About and recovery dialogs, and the
// autosaved copies of unsaved documents. It reaches the window through its context only: the
// documents a recovery opens become the window's tabs.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_context.hpp"
#include "comments/comment_tool_logic.hpp"
#include "dialogs/dialog_state.hpp"
#include "home/home_state.hpp"
#include "home/preferences_area.hpp"
#include "home/update_check.hpp"
#include "signing/signing_area.hpp"

namespace quirelet::gui {

class HomeArea {
 public:
  // `comment_tools` holds the author name the settings record stores and restores.
  HomeArea(AreaContext& app, SigningArea& signing, CommentToolSettings& comment_tools)
      : app_(app),
        comment_tools_(comment_tools),
        preferences_(app, state_.settings, comment_tools.author_name, signing) {}

  // Restores the settings record from `storage` (none keeps the defaults) into the area and the
  // engine, and keeps `recovery_folder` for this run's recovery copies; once, at start.
  void start(ui::shell::Storage* storage, std::optional<std::filesystem::path> recovery_folder);
  // Lists the recovery copies an earlier run left in the recovery folder and offers them back;
  // once, at start, after `start`.
  void offer_recovery();
  // Writes the settings record, with the engine's date and script settings, into `storage`.
  void save(ui::shell::Storage& storage);
  // Every document was saved or dropped: this run's recovery copies have done their job.
  void remove_recovery_copies();
  // The document was saved: its copy has done its job.
  void forget_recovery_copy(std::uint64_t document_id);

  [[nodiscard]] ui::GuiSettings& settings() noexcept { return state_.settings; }
  [[nodiscard]] const ui::GuiSettings& settings() const noexcept { return state_.settings; }
  [[nodiscard]] const std::optional<std::filesystem::path>& recovery_folder() const noexcept {
    return state_.recovery_folder;
  }
  // The session the settings remembered, handed over once to start-up.
  [[nodiscard]] ui::LastSession take_session_to_restore() { return std::exchange(state_.session_to_restore, {}); }
  // The files of the recovery copies waiting to be offered, which start-up leaves to them.
  [[nodiscard]] std::vector<std::string> recovered_paths() const;
  // Puts an opened document at the front of the recent files.
  void note_recent_file(std::uint64_t document_id);

  // The record of a password-protected copy being recovered, taken when its password prompt is
  // answered, and given back while the prompt asks again.
  [[nodiscard]] std::optional<RecoveryMeta> take_restored_copy() { return std::exchange(state_.pending_restored, {}); }
  void keep_restored_copy(std::optional<RecoveryMeta> record) { state_.pending_restored = std::move(record); }
  // The active document is the copy of `record` opened: it takes the record's file and copy and
  // keeps its changes unsaved.
  void adopt_recovered_document(const RecoveryMeta& record);

  // A frame of the window begins and ends; `home_shown` when it showed the home screen.
  void begin_frame();
  void end_frame(bool home_shown);
  // The recent files, pinning, Preferences, About and help links; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // The home screen in the central area; `now` is the window's frame clock in seconds.
  void home_screen_frame(double now);
  // The work of every frame: the recovery copies of changed documents, taken once per interval.
  void keep_recovery_copies(double now);
  // The bodies of the area's dialogs in the dialog host's frame.
  void draw_about_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_recovery_dialog(const ui::Palette& palette);
  void draw_preferences_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
    preferences_.draw(outcome, palette, width);
  }
  // The keys of the copies on offer, in the offer's order.
  [[nodiscard]] std::vector<std::string> pending_recovery_keys() const;
  // The recovery offer's answers for the copies of `keys`: their documents are opened again, or
  // their copies removed; either way their records leave the offer.
  void recover_documents(const std::vector<std::string>& keys);
  void discard_recovered(const std::vector<std::string>& keys);
  [[nodiscard]] nlohmann::json report() const;
  // The one way the window opens an address, a help page or a confirmed link: the address is
  // remembered as the last one opened, then handed to the desktop's opener once frames run.
  std::expected<void, std::string> open_web_page(std::string_view address);

  // "Check for updates…": with no source, the product's page; else the update-check window,
  // over a check started now unless one is running already.
  void check_for_updates();
  // The frame's look at a running check's answer, without waiting for it.
  void poll_update_check() { gui::poll_update_check(update_check_); }
  // The update-check window over everything else, while it is up.
  void draw_update_check_window(const ui::Palette& palette);
  [[nodiscard]] bool update_window_shown() const noexcept { return update_window_; }

 private:
  [[nodiscard]] nlohmann::json update_check_report() const;
  std::vector<RecoveryMeta> take_pending_records(const std::vector<std::string>& keys);
  void init_recovery(const std::filesystem::path& folder);
  void autosave_recovery_copies();

  AreaContext& app_;
  CommentToolSettings& comment_tools_;
  HomeState state_;
  PreferencesArea preferences_;
  // Before the first frame (a start-up command) no web page is opened.
  bool framed_ = false;
  // The last address handed to `open_web_page`, for the running program only.
  std::optional<std::string> last_opened_address;
  // The setting's source, read once at start; none sends the check to the product's page.
  std::shared_ptr<const UpdateSource> update_source_;
  UpdateCheckState update_check_;
  bool update_window_ = false;
};

}  // namespace quirelet::gui

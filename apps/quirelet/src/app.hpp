#pragma once
// The window program's application object: it owns the widget kit's state and the engine with
// the open documents, one tab each, draws the tab bar, the page view and the status notice,
// carries out the commands of the command table and, with --control FILE, answers the control
// channel.
#include <chrono>
#include <list>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document_tab.hpp"
#include "page_paint.hpp"
#include "view_stats.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/child_process.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "window_keys.hpp"

namespace quirelet::gui {

// Who in a document asked to open an address.
enum class AddressRequester : std::uint8_t { Link = 0, Button = 1, Script = 2 };

// The answer to the unsaved-changes question.
enum class CloseChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };

// A close that waits for the unsaved-changes question: one tab, the window, or all tabs.
enum class CloseKind : std::uint8_t { Tab = 0, Window = 1, AllTabs = 2 };
struct PendingClose {
  CloseKind kind = CloseKind::Tab;
  std::uint64_t document_id = 0;
};

class App : public ui::shell::Application, public ui::control::AutomationTarget {
 public:
  explicit App(ui::shell::CreationContext& context);

  // Files dropped on the window ask for a frame to handle them.
  void raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) override;
  void update(ui::shell::Context& context) override;
  void layout(ui::shell::Context& context) override;

  // The one status notice; a new one replaces the last.
  void set_status(std::string text) { status_ = std::move(text); }
  [[nodiscard]] const std::string& status() const noexcept { return status_; }
  // Starts the control server and publishes its port and token in `file`.
  [[nodiscard]] std::expected<void, std::string> start_control(const std::string& file);

  nlohmann::json state_report() override;
  nlohmann::json command_rows() override;
  std::expected<void, std::string> run_command(const std::string& id) override;
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override;
  std::expected<bool, std::string> open_path(const std::string& path) override;

  // Documents (app_documents.cpp).
  // Opens `bytes` in a new tab; the error is the engine's reason.
  std::expected<void, std::string> open_file(std::string name, std::optional<std::string> path, base::SharedBytes bytes,
                                             bool activate);
  void close_tab(std::size_t index);
  void request_close_tab(std::size_t index);
  void request_close_all_tabs();
  void resolve_pending_close(ui::shell::Context* context, CloseChoice choice);
  [[nodiscard]] bool tab_has_unsaved_changes(std::size_t index) const;
  bool save_document_to(std::uint64_t document_id, const std::string& path);
  bool save_tab(std::size_t index, bool save_as);
  // Applies one edit to the active document; a failure becomes "{label} failed: {e}".
  void apply_edit(const engine::EditOperation& operation);
  void undo();
  void redo();
  // Throws every change of the active document away, back to the bytes it was last saved as.
  void revert_to_saved();

  // Commands (command_dispatch.cpp).
  [[nodiscard]] bool command_enabled(const engine::CommandSpec& command) const;
  // Runs a command as a menu choice does; false when no row has the id or the gate refused it.
  bool dispatch_command(std::string_view id);

 private:
  [[nodiscard]] const DocumentTab* active_tab() const;
  [[nodiscard]] std::optional<std::uint64_t> active_document() const;
  // The active tab's pages the page commands act on.
  [[nodiscard]] std::vector<std::uint64_t> target_pages() const;
  // Carries out a command that passed the gate; false when this build has no action for it.
  bool run_action(const engine::CommandSpec& command);
  // The commands of documents, history and pages; false when the id is not one of them.
  bool run_document_command(const engine::CommandSpec& command);
  void refuse(const engine::CommandSpec& command);
  void insert_blank_page();
  [[nodiscard]] std::optional<std::size_t> tab_of(std::uint64_t document_id) const;
  [[nodiscard]] std::optional<std::size_t> first_unsaved_tab() const;
  void continue_close(PendingClose request, ui::shell::Context* context);

  // Each area of the window draws itself from its own files; the central area shows one screen.
  void draw_central(ui::kit::Panels& panels, ui::shell::Context& context);

  // Title bar, status line, menus, palette, tool rail, side panels and find bar (title_bar.cpp, chrome_*.cpp).
  void draw_tab_bar();

  // The page view (page_view*.cpp, view_*.cpp, render_pump.cpp).
 public:
  // Shows the tab's current find hit: its page becomes current and the view scrolls to it.
  void show_search_hit(DocumentTab& tab);
  // Checks an address a document wants opened and keeps it for the user's confirmation.
  void request_open_address(std::string_view address, AddressRequester who);
  // Zooms the tab's view so that the drawn content of its current page fills the width.
  std::expected<void, std::string> fit_visible_content(std::size_t tab);

 private:
  enum class ViewTool : std::uint8_t { Select, MarqueeZoom, Snapshot };
  // An address a document asked to open, waiting for the user's answer.
  struct PendingAddress {
    std::string address;
    AddressRequester who = AddressRequester::Link;
  };
  // Over a link: its tip, and on a click its action. True while the pointer is over one.
  bool handle_links(DocumentTab& tab, const engine::DocumentSession& session,
                    std::span<const std::pair<std::uint64_t, PagePlacement>> pages);
  void draw_address_prompt();
  // A secondary click on a page picks the comment under it, if any, and opens the page menu.
  void open_page_menu(DocumentTab& tab, const engine::DocumentSession& session,
                      std::span<const std::pair<std::uint64_t, PagePlacement>> pages);
  void draw_page_menu(DocumentTab& tab, const engine::DocumentSession& session);
  // The view toolbar of the active tab; its zoom menu returns the command a choice runs.
  void draw_view_toolbar(DocumentTab& tab, const engine::DocumentSession& session);
  std::optional<std::string_view> draw_zoom_menu(DocumentTab& tab);
  void draw_hover_tip();
  void open_web_page(const std::string& address);
  void draw_page_view(ui::shell::Context& context);
  void pump_render_requests(ui::shell::Context& context);
  bool run_view_command(const engine::CommandSpec& command);
  // None when `key` is not an option of the page view.
  std::optional<std::expected<void, std::string>> set_view_option(const std::string& key, const std::string& value);
  [[nodiscard]] nlohmann::json page_view_report(const DocumentTab& tab) const;
  void handle_area_drag(DocumentTab& tab, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                        ImDrawList& list);
  // Renders a rectangle of a page (display points from its top-left) as the last snapshot.
  std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area(const DocumentTab& tab,
                                                                                     std::uint64_t page,
                                                                                     std::array<float, 4> rect);
  ViewTool view_tool_ = ViewTool::Select;
  std::optional<std::array<float, 2>> area_start_;
  std::optional<render::Pixmap> snapshot_;
  float last_pixels_per_point_ = 0;
  ViewStats view_stats_;
  std::optional<std::chrono::steady_clock::time_point> last_view_frame_;
  std::optional<std::string> hover_tip_;
  bool focus_page_field_ = false;
  bool page_field_focused_ = false;
  std::optional<PendingAddress> pending_address_;
  std::list<platform::ChildProcess> openers_;
  std::vector<std::string> opened_addresses_;

  // Home screen, preferences, recent files, pinned folders and recovery (home_*.cpp).
  void draw_home(ui::shell::Context& context);

  // Dialogs (dialog_*.cpp).
  void draw_close_prompt(ui::shell::Context& context);

  // Page organizer, combine screen and action wizard (organizer_*.cpp, combine_*.cpp, wizard_*.cpp).

  // Review panels and screens: comments, forms and signing (review_*.cpp).


  ui::kit::AccessRegistry registry_;
  ui::kit::Ui ui_{registry_};
  std::shared_ptr<ui::shell::UiHandle> handle_;
  std::uint64_t frames_ = 0;
  bool drawn_once_ = false;
  std::string status_;
  engine::Engine engine_;
  std::vector<DocumentTab> tabs_;
  std::optional<std::size_t> active_tab_;
  std::optional<PendingClose> pending_close_;
  // Window keys of this frame's input, carried out by the update step.
  std::vector<WindowKeyAction> key_actions_;
  bool close_confirmed_ = false;
  // Present only with --control FILE.
  std::optional<ui::control::ControlBridge> control_;
  ui::control::UiAutomation automation_{registry_, *this};
};

// The name shown for a file: its last path component, or the whole path when it has none.
[[nodiscard]] std::string display_file_name(const std::string& path);

}  // namespace quirelet::gui

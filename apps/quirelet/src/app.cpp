/*
 * Does the main window's work for each frame. Keys taken from the raw input wait in key_actions_
 * until update runs them as commands or as answers to the close prompt. A close that needs an
 * answer is held in pending_close_, which draw_close_prompt shows, and the choice from a key or a
 * button goes to resolve_pending_close. Once start_control has succeeded, update also runs outside
 * calls through automation_, and state_report describes the open documents and the active page as
 * JSON. layout draws the bars, the central screen, the dialogs and the prompt, in that order.
 */
#include "app.hpp"

#include <imgui.h>

#include <cmath>

#include "quirelet/ui/control/control_server.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// Always gives four entries. A missing rectangle is treated as four NANs, and a value that is not
// finite becomes null, because JSON has no way to write it.
json rect_json(const std::optional<std::array<float, 4>>& rect) {
  json out = json::array();
  for (int i = 0; i < 4; ++i) {
    const float v = rect ? (*rect)[static_cast<std::size_t>(i)] : NAN;
    out.push_back(std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr));
  }
  return out;
}

}  // namespace

App::App(ui::shell::CreationContext& context) : handle_(context.handle) {}

void App::raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) {
  if (!context.dropped_files().empty()) context.request_repaint();
  // Which keys are taken depends on whether the close prompt is open and whether a text field
  // wants the typing. They are only queued here and run in update.
  auto taken = take_window_keys(input, pending_close_.has_value(), ImGui::GetIO().WantTextInput);
  key_actions_.insert(key_actions_.end(), taken.begin(), taken.end());
}

void App::update(ui::shell::Context& context) {
  // The first frame only settles the window; drawing starts with the second.
  if (++frames_ >= 2) drawn_once_ = true;
  // Closing the window with unsaved documents asks about them first.
  if (context.close_requested() && !close_confirmed_ && first_unsaved_tab()) {
    context.cancel_close();
    // The 0 is not used as a document: for a window close, the prompt looks up the first unsaved
    // tab by itself.
    pending_close_ = PendingClose{CloseKind::Window, 0};
  }
  // The queue is emptied before the loop, so each action runs once and one queued during the loop
  // waits for the next update.
  for (const WindowKeyAction& action : std::exchange(key_actions_, {})) {
    if (const auto* choice = std::get_if<CloseChoice>(&action)) {
      // An earlier action in the same batch may already have settled the prompt, in which case a
      // second answer is dropped.
      if (pending_close_) resolve_pending_close(&context, *choice);
    } else {
      (void)dispatch_command(std::get<std::string_view>(action));
    }
  }
  if (control_) {
    control_->run(context, [this](const ui::control::ControlCall& call, ui::shell::Context& frame) {
      return automation_.handle(call, frame);
    });
  }
}

std::expected<void, std::string> App::start_control(const std::string& file) {
  auto calls = std::make_shared<ui::control::ControlCalls>(handle_);
  // control_ is set only once the server has started, so after a failed start update has no calls
  // to run. If only writing the file fails, the error is returned but control_ stays set.
  auto server = ui::control::start_control_server(calls);
  if (!server) return std::unexpected(server.error());
  control_.emplace(calls);
  return ui::control::write_control_file(file, *server);
}

nlohmann::json App::state_report() {
  json documents = json::array();
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const engine::DocumentSession* session = engine_.find(tabs_[i].document_id);
    // A tab without a session is left out, so "tab" is the position in tabs_ and can differ from
    // the position in this array.
    if (session == nullptr) continue;
    documents.push_back({{"tab", i},
                         {"doc", session->id},
                         {"name", session->display_name},
                         {"path", session->path ? json(session->path->string()) : json(nullptr)},
                         {"pages", session->inspection.pages.size()},
                         {"dirty", session->modified},
                         {"active", active_tab_ == i}});
  }
  json active = nullptr;
  if (const DocumentTab* tab = active_tab()) {
    json errors = json::array();
    if (tab->render_error) errors.push_back({{"page", tab->current_page + 1}, {"error", *tab->render_error}});
    json on_screen = json::array();
    // A page counts as on screen only when it has both a place and an image; until then the list
    // is empty.
    if (tab->page_rect && tab->page_image) {
      on_screen.push_back({{"page", tab->current_page + 1}, {"rect", rect_json(tab->page_rect)}});
    }
    // Pages are counted from 1 here and from 0 in the tab. The zoom is the image's scale in whole
    // percent, so 1.254 gives 125, and it is null while there is no image.
    active = {{"doc", tab->document_id},
              {"page", tab->current_page + 1},
              {"zoom_percent",
               tab->page_image ? json(std::round(static_cast<double>(tab->image_scale) * 100)) : json(nullptr)},
              {"fit", "Width"},
              {"layout", "Single"},
              {"viewport", rect_json(tab->viewport)},
              {"page_errors", std::move(errors)},
              {"pages_on_screen", std::move(on_screen)}};
  }
  return json{{"active", std::move(active)},
              {"close_prompt", pending_close_.has_value()},
              {"dialog", dialog_report()},
              {"documents", std::move(documents)},
              {"home", !active_tab_.has_value()},
              {"notice", status_.empty() ? json(nullptr) : json(status_)},
              {"palette_open", false},
              {"password_prompt", false},
              {"progress", nullptr}};
}

std::expected<void, std::string> App::set_option(const std::string& key, const std::string&) {
  return std::unexpected("unknown option " + key);
}

void App::draw_close_prompt(ui::shell::Context& context) {
  if (!pending_close_) return;
  // Looked up again on every frame, because the document may have been closed or saved since the
  // question was asked.
  std::optional<std::size_t> target =
      pending_close_->kind == CloseKind::Tab ? tab_of(pending_close_->document_id) : first_unsaved_tab();
  // With no document left to ask about, the pending close is settled at once without showing the
  // prompt.
  if (!target) {
    resolve_pending_close(&context, CloseChoice::DontSave);
    return;
  }
  const engine::DocumentSession* session = engine_.find(tabs_[*target].document_id);
  const std::string name = session != nullptr ? session->display_name : std::string();
  std::optional<CloseChoice> choice;
  bool open = true;
  {
    const ui::kit::ModalScope modal(ui_, "unsaved_changes", "Unsaved changes", open);
    ui::kit::label(ui_, "Save changes to \u201c" + name + "\u201d before closing?");
    ui::kit::label(ui_, "Your changes will be lost if you don't save them.");
    if (ui::kit::button(ui_, "Save").clicked) choice = CloseChoice::Save;
    ImGui::SameLine();
    if (ui::kit::button(ui_, "Cancel").clicked) choice = CloseChoice::Cancel;
    ImGui::SameLine(0, 24);
    if (ui::kit::button(ui_, "Don't save").clicked) choice = CloseChoice::DontSave;
    // Closing the prompt in some other way counts as Cancel, but a button clicked in the same
    // frame comes first.
    if (!choice && modal.closed_by() != ui::kit::ModalClose::None) choice = CloseChoice::Cancel;
  }
  // Resolved after the block above has ended the modal, so the tabs are not changed while it is
  // still being drawn.
  if (choice) resolve_pending_close(&context, *choice);
}

void App::draw_central(ui::kit::Panels& panels, ui::shell::Context& context) {
  // Screens that take the whole central area come first.

  if (active_tab_) {
    const auto view = panels.central("page_view");
    draw_page_view(context);
  } else {
    const auto home = panels.central("home");
    draw_home(context);
  }
}

void App::layout(ui::shell::Context& context) {
  ui_.begin_frame(context, "Vellumor");
  // Before the second update the frame is begun and ended with nothing in it; the two calls must
  // stay paired, so only the drawing is skipped.
  if (drawn_once_) {
    ui::kit::Panels panels(ui_);
    {
      // Each bar has its own block so that its panel ends before the next begins. Both come before
      // the central area, which takes the space they leave.
      const auto top = panels.top("top_bar", 40);
      if (tabs_.empty()) {
        ui::kit::label(ui_, "Vellumor");
      } else {
        draw_tab_bar();
      }
    }
    {
      const auto bottom = panels.bottom("status_bar", 28);
      if (!status_.empty()) ui::kit::label(ui_, status_);
    }
    // Side panels.

    draw_central(panels, context);
    // Windows and dialogs over the page.
    draw_dialogs();

    // Drawn last, after the page and the other dialogs, and still inside the frame that end_frame
    // closes.
    draw_close_prompt(context);
  }
  ui_.end_frame();
}

}  // namespace quirelet::gui

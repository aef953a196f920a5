#include "app/app.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/unsaved_prompt.hpp"
#include "banners/document_banner_host.hpp"
#include "commands/state_summary.hpp"
#include "quirelet/ui/control/control_server.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/svg_textures.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// One entry of the report's "documents": the tab's place in the list, the document it shows and
// whether it is the active one.
json document_summary(std::size_t tab, const engine::DocumentSession& session, bool active) {
  return {{"tab", tab},
          {"doc", session.id},
          {"name", session.display_name},
          {"path", session.path ? json(session.path->string()) : json(nullptr)},
          {"pages", session.inspection.pages.size()},
          {"dirty", session.modified},
          {"revision", session.revision},
          {"active", active}};
}

}  // namespace

App::App(ui::shell::CreationContext& context) : workspace_(context.handle) {
  workspace_.connect({*this, chrome_area_, home_, combine_, panels_, page_links_, page_view_, comment_tools_, comments_,
                      organizer_, optimize_, form_page_, form_data_, links_forms_, content_edit_, fill_sign_,
                      signing_});
}

void App::raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) {
  // Files held over the window light up where they would land, so each of their frames is drawn.
  if (!context.dropped_files().empty() || context.files_hovered()) context.request_repaint();
  auto taken = take_window_keys(input, pending_close_.has_value(), ImGui::GetIO().WantTextInput);
  key_actions_.insert(key_actions_.end(), taken.begin(), taken.end());
}

void App::update(ui::shell::Context& context) {
  home_.begin_frame();
  // The first frame only settles the window and installs the fonts; drawing starts with the second.
  // Simplified Chinese orders the CJK faces its own way, so the fonts are installed again when the
  // language turns to it or away from it.
  const bool simplified_chinese = ui::current_language().code() == "zh-hans";
  if (++frames_ == 1 || cjk_simplified_fonts_ != simplified_chinese) {
    context.install_fonts(std::make_shared<const ui::shell::FontSet>(ui::theme::interface_fonts(simplified_chinese)));
    cjk_simplified_fonts_ = simplified_chinese;
  }
  if (frames_ >= 2) drawn_once_ = true;
  chrome_area_.install_theme(context);
  page_view_.note_cursor(context.shown_cursor());
  chrome_.window = {context.window_position(), context.window_size(), context.maximised()};
  finish_pending_drop(context);
  take_dropped_files(context);
  // Calls wait for a drawn frame, so that what they inspect is the window as it shows.
  if (control_bridge_ && frames_ <= 2) context.request_repaint_after(0.01);
  if (control_bridge_ && frames_ > 2) {
    control_bridge_->run_control_calls(context,
                                       [this](const ui::control::ControlCall& call, ui::shell::Context& frame) {
                                         return automation_.handle(call, frame);
                                       });
  }
  if (std::exchange(files_.close_window, false)) context.close();
  // Closing the window with unsaved documents asks about them first.
  if (context.close_requested()) {
    if (!close_confirmed_ && first_unsaved_tab()) {
      context.cancel_close();
      pending_close_ = PendingClose{CloseKind::Window, 0};
    } else {
      remove_recovery_copies_if_clean();
    }
  }
  home_.keep_recovery_copies(context.time());
  home_.poll_update_check();
  handle_window_keys(context);
  // Background work that finished since the last frame; none of it waits for its thread.
  export_.poll();
  poll_text_recognition();
  poll_optimize();
  poll_action_job();
  deliver_picker_answers();
}

// The window's own keys: the close question's answers, Escape on a gesture, the shortcuts,
// full screen, select all, the tool keys and the document view's keys; then the commands that
// waited for a value typed on the page.
void App::handle_window_keys(ui::shell::Context& context) {
  const std::vector<DeferredCommand> deferred = window_keys_.take_deferred();
  DocumentTab* tab = active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr;
  const ImGuiIO& io = ImGui::GetIO();
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const bool menu_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  const bool editing_field = tab != nullptr && form_page_.typing(tab->document_id);
  std::vector<WindowKeyAction> actions = std::exchange(key_actions_, {});
  // Every tool forgets the drag or the rectangle it was following on the pages.
  const auto cancel_gesture = [&](PageViewState& view) {
    view.canvas_gesture.reset();
    view.gesture_cancelled = true;
    view.pan_state = {};
    if (view.selecting) view.text_selection.reset();
    view.selecting = false;
    view.press_origin.reset();
    comment_tools_.cancel_gestures();
    content_edit_.cancel_gestures();
    place_.cancel_gestures();
    if (tab != nullptr) {
      tab->area_drag.reset();
      tab->signature_box_drag.reset();
    }
    if (tab != nullptr) form_page_.cancel_gestures(tab->document_id);
  };
  if (pending_close_) {
    for (const WindowKeyAction& action : actions) {
      if (const auto* choice = std::get_if<CloseChoice>(&action); choice != nullptr && pending_close_) {
        resolve_pending_close(&context, *choice);
      }
    }
  } else if (tab != nullptr && tab->view.canvas_gesture && escape) {
    // Escape lets go of what the pointer does on the pages, with or without a modifier key
    // held, and nothing else of the frame's keys acts (full screen stays, the tool stays chosen).
    cancel_gesture(tab->view);
  } else {
    for (const WindowKeyAction& action : actions) {
      const auto* id = std::get_if<std::string_view>(&action);
      if (id == nullptr) continue;
      if (editing_field) {
        // The value typed on the page is committed first: the command runs in the next frame.
        window_keys_.defer(*id, tab->document_id);
        context.request_repaint();
      } else {
        (void)run_command(*id);
      }
    }
    if (chrome_.full_screen && escape) {
      chrome_.full_screen = false;
      context.request_full_screen(false);
    }
    choose_tool_by_key(context);
    // The document view's own keys; a dialog or menu that is up keeps them.
    if (tab != nullptr && !pending_close_ && !menu_open) {
      // While the organizer covers the page view, the zoom keys size its cells instead.
      OrganizerTab* organized = organizer_.find(tab->document_id);
      OrganizerTab* grid = organized != nullptr && organized->page_grid ? organized : nullptr;
      const engine::DocumentSession* session = engine_.find(tab->document_id);
      // The keys act on the pages the document has now, whatever changed it since the last frame.
      if (session != nullptr) tab->sync_with_document(*session);
      if (session != nullptr && organized != nullptr) organized->selection.drop_pages_from(tab->page_count);
      if (session != nullptr && !dialogs_.open_dialog && !chrome_.palette_open && !io.WantTextInput &&
          pressed_with_ctrl(context.key_presses(), GLFW_KEY_A)) {
        (void)tab->select_all(grid);
      }
      if (session != nullptr) tab->handle_shortcuts(grid, context.key_presses());
    }
  }
  // While a dialog, the close question or the palette has the window, or another window has the
  // keyboard, no gesture goes on; and a gesture belongs to the tab shown: the others keep none.
  const bool window_has_keys =
      !dialogs_.open_dialog && !pending_close_ && !chrome_.palette_open && context.window_focused();
  if (tab != nullptr && tab->view.canvas_gesture && !window_has_keys) {
    cancel_gesture(tab->view);
  }
  for (DocumentTab& other : tabs_) {
    if (&other == tab) continue;
    other.view.canvas_gesture.reset();
    other.view.gesture_cancelled = false;
  }
  typed_value_held_ = !deferred.empty();
  const bool committed = run_pending_page_action();
  if (!deferred.empty() && !pending_close_) {
    const std::optional<std::uint64_t> shown = tab != nullptr ? std::optional(tab->document_id) : std::nullopt;
    for (const std::string& id : deferred_to_run(deferred, committed, shown)) (void)run_command(id);
  }
}

bool App::run_pending_page_action() {
  const bool typed_value_held = std::exchange(typed_value_held_, false);
  const DocumentTab* tab = workspace_.active_tab();
  if (tab == nullptr) return true;
  // A page action reads or rewrites the document (copy, paste, save, extract): what is typed on
  // the page goes in first, or the action would work on the document without it.
  const bool commit = typed_value_held || organizer_.page_action_waits();
  const bool committed = !commit || form_page_.commit_typed(tab->document_id);
  if (!committed) (void)window_keys_.take_deferred();
  organizer_.run_pending_page_action();
  return committed;
}

void App::choose_tool_by_key(const ui::shell::Context& context) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const DocumentTab& tab = tabs_[*active_tab_];
  ToolKeys keys;
  // A dialog, a menu, the palette, a text field or a paragraph or value being typed keeps the
  // letters and the space bar for itself.
  keys.blocked = io.WantTextInput || dialogs_.open_dialog || content_edit_.paragraph_open() || pending_close_ ||
                 chrome_.palette_open || form_page_.typing(tab.document_id) ||
                 ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  keys.modifier_held = io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper;
  keys.v_pressed = ImGui::IsKeyPressed(GLFW_KEY_V, false);
  keys.h_pressed = ImGui::IsKeyPressed(GLFW_KEY_H, false);
  // A held space bar stays held through the keyboard's repeats, or the hand would flicker back
  // to the saved tool at every repeat.
  keys.space_held = ImGui::IsKeyDown(GLFW_KEY_SPACE) || context.key_repeating(GLFW_KEY_SPACE);
  if (auto choice = window_keys_.tool_keys(keys, {page_view_.active_tool(), page_view_.page_tool_command()})) {
    page_view_.set_active_tool(choice->tool, std::move(choice->command));
  }
}

std::expected<std::uint16_t, std::string> App::start_control(const std::string& file) {
  ui::control::InstalledControl control = ui::control::install_control_plugin(shared_.ui_context);
  auto server = ui::control::start_control_server(control.sender);
  if (!server) return std::unexpected(server.error());
  control_bridge_ = std::move(control.inbox);
  if (auto written = ui::control::write_control_file(file, *server); !written)
    return std::unexpected(std::move(written.error()));
  return server->port;
}

nlohmann::json App::state_report() {
  return ControlStateReport{*this}();
}

// Beside the members a driving script reads, the report carries each area's own state: the
// window tests read those to find places and check effects, so they stay.
nlohmann::json ControlStateReport::operator()() const {
  App& app = app_;
  json documents = json::array();
  for (std::size_t i = 0; i < app.tabs_.size(); ++i) {
    const engine::DocumentSession* session = app.engine_.find(app.tabs_[i].document_id);
    if (session != nullptr) documents.push_back(document_summary(i, *session, app.active_tab_ == i));
  }
  json active = nullptr;
  if (const DocumentTab* tab = app.workspace_.active_tab()) active = app.page_view_.page_view_report(*tab);
  // Documents, file dialogs and clipboard.
  json selected = json::array();
  for (const std::uint64_t page : app.workspace_.selected_pages()) selected.push_back(page + 1);
  json prompt = nullptr;
  if (app.files_.password_prompt) {
    prompt = {{"name", app.files_.password_prompt->name},
              {"error", app.files_.password_prompt->error ? json(*app.files_.password_prompt->error) : json(nullptr)}};
  }
  if (active.is_object()) app.organizer_.add_state(active);
  // Form filling and layout on the page.
  if (const DocumentTab* tab = app.workspace_.active_tab(); tab != nullptr && active.is_object()) {
    active["form"] = app.form_page_.report(*tab);
    const std::string& banner = tab->banner.message;
    active["banner"] = banner.empty() ? json(nullptr) : json(banner);
  }
  json report{{"active", std::move(active)},
              {"close_prompt", app.pending_close().has_value()},
              {"dialog", app.dialog_report()},
              {"file_dialog_open", app.files_.picker_busy->load()},
              {"password_prompt_details", std::move(prompt)},
              {"selected_pages", std::move(selected)},
              {"documents", std::move(documents)},
              {"caches", app.page_view_.document_caches_report()},
              {"home", !app.active_tab_.has_value()},
              {"notice", app.status_.empty() ? json(nullptr) : json(app.status_)},
              {"palette_open", app.chrome_.palette_open},
              {"password_prompt", app.files_.password_prompt.has_value()},
              {"progress", app.chrome_.job_progress ? json({{"label", app.chrome_.job_progress->label},
                                                            {"fraction", app.chrome_.job_progress->fraction},
                                                            {"cancellable", app.chrome_.job_progress->cancellable},
                                                            {"cancel_requested", app.chrome_.job_cancel_requested}})
                                                    : json(nullptr)},
              {"chrome", app.chrome_area_.report()},
              // Fill & Sign.
              {"fill_sign", app.fill_sign_.report()},
              // The comment tools on the pages.
              {"comment_tools", app.comment_tools_.report()},
              {"content_edit", app.content_edit_.report()},
              // Side panels and the find bar.
              {"panels", app.panels_frame_.state()},
              // Measuring on the pages.
              {"measure", app.measure_.report()},
              // Stamps, links and crop on the page.
              {"place_tools", app.place_.report()},
              // The comments panel and its dialogs.
              {"comments", app.comments_.report()},
              // JavaScript dialogs and custom stamps.
              {"scripts", app.scripts_.report()}};
  report.update(app.home_.report());
  app.combine_.add_state(report);
  // Icon textures made so far: one per icon and pixel size, however many frames drew them.
  report["icon_textures"] = ui::shell::svg_texture_count();
  // Forms dialogs.
  report["field_dialog"] = app.form_data_.report();
  // Redaction dialogs.
  report["redaction"] = app.redaction_.report();
  // The optimizer, space audit and PDF/A dialogs and the size optimisation.
  report["optimize"] = app.optimize_.report();
  // The header and footer, watermark and background dialogs.
  report["marks"] = app.page_marks_.report();
  // The export and print dialogs and the running export.
  report["export"] = app.export_.report();
  report["print"] = app.print_.report();
  // The accessibility checker and alternate text.
  report["accessibility"] = app.a11y_.report();
  // Text recognition and comparison.
  report["ocr"] = app.ocr_.report();
  report["compare"] = app.compare_.report();
  // The signing screens.
  report["signing"] = app.signing_.report();
  add_state_summary(report, app.page_view_.page_tool_name(), ui::workspace_mode_name(app.home_.settings().default_mode),
                    app.home_.settings().language);
  return report;
}

namespace {

// Options only the window tests and the measuring scripts use: canned file-dialog answers, rows
// and runs started without their dialogs, the frame counters, dialogs opened on a named field or
// link. A window started without the switch knows none of them, so what a user can set is the
// documented list and nothing a test left behind.
constexpr std::string_view kTestHookOptions[] = {
    "preset-path", "no-preset-path", "preset-picks", "no-preset-picks", "frame_stats",
    "combine-add", "action-run",     "button-icon",  "link-properties", "field-properties"};

}  // namespace

std::expected<void, std::string> ControlOptionParser::operator()(const std::string& key,
                                                                 const std::string& value) const {
  if (std::ranges::find(kTestHookOptions, key) != std::end(kTestHookOptions) &&
      !ui::control::test_hooks_switched_on()) {
    return std::unexpected("unknown option " + key);
  }
  if (auto done = app_.set_document_option(key, value)) return *done;
  if (auto handled = app_.organizer_.set_option(key, value)) return *handled;
  if (auto combine = app_.combine_.set_option(key, value)) return *combine;
  if (auto view = app_.page_view_.set_view_option(key, value)) return *view;
  if (key == "link-properties") return app_.document_dialogs_.open_link_from_option(value);
  if (auto forms = app_.form_data_.set_option(key, value)) return *forms;
  if (auto window = app_.set_window_option(key, value)) return *window;
  return std::unexpected("unknown option " + key);
}

std::expected<void, std::string> App::set_option(const std::string& key, const std::string& value) {
  return ControlOptionParser{*this}(key, value);
}

void App::draw_close_prompt(ui::shell::Context& context) {
  if (!pending_close_) return;
  std::optional<std::size_t> target = pending_close_->kind == CloseKind::CloseDocument
                                          ? workspace_.tab_of(pending_close_->document_id)
                                          : first_unsaved_tab();
  // A tab whose document the engine no longer holds has nothing left to save: asking about it
  // would show a nameless question.
  const engine::DocumentSession* session = target ? engine_.find(tabs_[*target].document_id) : nullptr;
  if (session == nullptr) {
    resolve_pending_close(&context, CloseChoice::DontSave);
    return;
  }
  const std::string& name = session->display_name;
  std::optional<CloseChoice> choice;
  bool open = true;
  {
    const ui::kit::ModalScope modal(ui_, "unsaved_changes", ui::tr("Unsaved changes"), open);
    choice = unsaved_changes_prompt(ui_, name, chrome_palette());
    if (!choice && modal.closed_by() != ui::kit::ModalClose::None) choice = CloseChoice::Cancel;
  }
  if (choice) resolve_pending_close(&context, *choice);
}

void App::DialogOutcomeHub(ui::shell::Context& context) {
  // Every pending window is shown, in this order; an address to open waits until no close
  // question is. The modal windows stack in the order they appear, so one asked for while
  // another is open comes in front of it and takes the keys.
  draw_password_prompt();
  draw_close_prompt(context);
  if (!pending_close_) page_links_.draw_link_confirmation();
  home_.draw_update_check_window(chrome_palette());
  draw_dialogs();
}

void App::draw_central(ui::kit::Panels& panels, ui::shell::Context& context) {
  // Screens that take the whole central area come first.
  const bool canvas_input = takes_canvas_input();
  const auto banner = [this](DocumentTab& tab, const engine::DocumentSession& session) {
    page_view_.draw_banner(tab, session);
  };
  if (organizer_.draw_screen(panels, context, canvas_input, banner)) {
    page_view_.pump_without_pages(context);
    return;
  }
  if (combine_.combine_screen(panels)) return;

  if (active_tab_) {
    const auto view = panels.central("page_view");
    page_view_.page_canvas(context, frames_, canvas_input);
  } else {
    const auto home = panels.central("home");
    home_.home_screen_frame(context.time());
  }
}

void App::layout(ui::shell::Context& context) {
  ui_.begin_frame(context, "Vellumor");
  if (drawn_once_) {
    show_window_title(context);
    ui::kit::Panels panels(ui_);
    if (chrome_.full_screen && active_tab_) {
      draw_full_screen_page(panels, context);
    } else {
      draw_frame_chrome(panels, context);
    }
    // Windows and dialogs over the page.
    fill_sign_.draw_text_entry();
    // The tool rail floats over the pages only in a frame that drew them, and not in full screen.
    if (const DocumentTab* tab = workspace_.active_tab();
        tab != nullptr && !chrome_.full_screen && page_view_.drawn_in(frames_)) {
      tool_rail_.draw(*tab);
    }
    comment_tools_.draw_windows();
    content_edit_.draw();
    DialogOutcomeHub(context);
    place_.draw();
    scripts_.after_page_view();
    comments_.apply_dialogs();

    // The palette comes after the dialogs: opened over one it stays in front of it, and one Escape
    // closes the palette without closing the dialog behind it too. It is drawn in full screen as
    // well, where an unseen open palette would keep the pages from taking input.
    chrome_area_.draw_command_palette();
    // The progress and status notices float over everything.
    draw_job_progress(context);
    draw_status_notice(context);
  }
  ui_.end_frame();
  home_.end_frame(!active_tab_.has_value());
}

void App::draw_full_screen_page(ui::kit::Panels& panels, ui::shell::Context& context) {
  const bool dark = chrome_.dark_mode;
  const ImU32 fill = dark ? IM_COL32(25, 25, 28, 255) : IM_COL32(32, 32, 32, 255);
  const ui::kit::StyleColorGuard background(ImGuiCol_WindowBg, fill);
  const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const auto view = panels.central("page_view");
  page_view_.page_canvas(context, frames_, takes_canvas_input());
}

void App::draw_frame_chrome(ui::kit::Panels& panels, ui::shell::Context& context) {
  {
    const ui::Palette palette = chrome_palette();
    const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, ui::kit::color(palette.canvas));
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(8, 0));
    const auto top = panels.top("title_bar", 38);
    ui::kit::set_far_margins(10, 0);
    chrome_area_.title_bar();
  }
  {
    const ui::Palette palette = chrome_palette();
    const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, ui::kit::color(palette.surface));
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(10, 0));
    const auto bar = panels.top("workspace_bar", 48);
    ui::kit::stroke_window_edge(ui::kit::color(palette.separator));
    chrome_area_.workspace_bar();
  }
  // Side panels.
  const DocumentTab* active = workspace_.active_tab();
  panels_frame_.draw(
      panels, context,
      {chrome_.workspace_mode == WorkspaceMode::Read, active != nullptr && form_page_.fields_edited(),
       [this](DocumentTab& tab, const engine::DocumentSession& session) { page_view_.view_toolbar(tab, session); }});
  chrome_area_.tools_panel(panels);

  draw_central(panels, context);
}

// The application's own operations: the commands of the table that name them, and the steps
// that gather work spread over several areas before handing it to the one that owns the state.
bool App::run_operation_command(std::string_view id) {
  if (id == "file.open_recent") {
    const std::vector<ui::RecentFile>& recent = home_.settings().recent;
    if (recent.empty()) {
      workspace_.set_status(std::string(ui::tr("No recent files")));
    } else {
      // A copy: opening the file puts it at the front of the list it came from.
      open_recent_path(std::string(recent.front().path));
    }
  } else if (id == "create.blank") {
    create_blank_pdf();
  } else if (id == "create.clipboard") {
    create_pdf_from_clipboard();
  } else if (id == "create.images") {
    choose_images_for_pdf();
  } else if (id == "edit.image") {
    choose_image_to_add();
  } else if (id == "optimize.reduce") {
    reduce_file_size();
  } else if (id == "page.insert") {
    insert_pages_from_file();
  } else if (id == "bookmark.add") {
    add_bookmark();
  } else if (id == "form.import_data" || id == "comment.import") {
    // The file decides whether field values, comments or both come in.
    import_data_file();
  } else if (id == "comment.export") {
    export_data_file(true, false);
  } else if (id == "form.export_data") {
    export_data_file(false, true);
  } else if (id == "a11y.report") {
    save_accessibility_report();
  } else if (id == "form.detect") {
    run_field_detection();
  } else {
    return false;
  }
  return true;
}

void App::create_or_combine_from_paths(PickPurpose purpose, const std::vector<std::string>& paths) {
  if (paths.empty() || purpose == PickPurpose::Open) return;
  if (purpose == PickPurpose::Combine) {
    combine_.add_paths(paths);
    return;
  }
  auto files = read_picked_files(paths);
  if (!files) {
    workspace_.set_status(std::move(files.error()));
    return;
  }
  use_read_files(purpose, std::move(*files));
}

void App::use_read_files(PickPurpose purpose, std::vector<PickedFile> files) {
  if (files.empty()) return;
  switch (purpose) {
    case PickPurpose::Combine: {
      // Read files carry no modification time of their own.
      std::vector<AddedFile> added;
      added.reserve(files.size());
      for (PickedFile& file : files) added.push_back({std::move(file.name), std::nullopt, std::move(file.bytes), {}});
      combine_.add_combine_files(std::move(added));
      return;
    }
    case PickPurpose::InsertPages: {
      std::vector<std::pair<std::string, base::SharedBytes>> pages;
      pages.reserve(files.size());
      for (PickedFile& file : files) pages.emplace_back(std::move(file.name), std::move(file.bytes));
      organizer_.insert_pages_from_files(std::move(pages));
      return;
    }
    case PickPurpose::ReplacePages:
      // Each file is tried in turn, so one that is no PDF does not hide the others; the last one
      // that can be used is the one the dialog offers.
      for (PickedFile& file : files) replace_pages_from_file(std::move(file.name), std::move(file.bytes));
      return;
    case PickPurpose::RecognizeText: choose_searchable_folder(std::move(files)); return;
    case PickPurpose::CreatePdf: create_pdf_from_files(std::move(files)); return;
    case PickPurpose::Open: return;
  }
}

void open_picked_paths(PickPurpose purpose, App& app, std::vector<std::string> paths) {
  if (purpose != PickPurpose::Open) {
    app.create_or_combine_from_paths(purpose, paths);
    return;
  }
  // Each path goes on as the dialog gave it: a file name that is not valid text still names the
  // file, where a name with its bytes replaced would name none.
  for (const std::string& path : paths) (void)app.open_path(path);
}

}  // namespace quirelet::gui

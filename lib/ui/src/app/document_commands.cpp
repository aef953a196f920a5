// The commands that open, create and save files and move pages through the page clipboard, and
// files dropped on the window.
#include <imgui.h>

#include <algorithm>
#include <limits>

#include "app/app.hpp"
#include "app/document_options.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Files dropped on the organizer are read inside the frame: at most this many of one drop.
constexpr std::size_t kMaxDroppedInsertions = 1000;
// How long a drop on the organizer waits for the organizer to say where it landed.
constexpr double kDropPlaceWait = 1.0;

// A dropped item is named as any opened file is; only a path that names no component at all (the
// root, or one ending in "..") is "dropped.pdf". The file is still read by its own path.
std::string dropped_file_name(const std::string& path) {
  return last_path_name(path).value_or("dropped.pdf");
}

}  // namespace

// The active tab shows its page organizer, no dialog is open, and its document may take pages.
bool App::accepts_inserted_files() {
  const DocumentTab* tab = workspace_.active_tab();
  if (tab == nullptr || dialogs_.open_dialog) return false;
  const OrganizerTab* organizer = organizer_.find(tab->document_id);
  // The engine's page-editing test: the document is loaded for editing and, when restricted, may
  // have its pages assembled or its contents modified.
  engine::CommandSpec page_editing;
  page_editing.enablement = engine::CommandEnablement::PageEditing;
  return organizer != nullptr && organizer->page_grid && engine_.command_available(page_editing, tab->document_id);
}

// A drop parked on the organizer goes in at the gap the organizer drew under the pointer, or,
// when none shows within a second, at the end of the document.
void App::finish_pending_drop(ui::shell::Context& context) {
  if (!pending_drop_) return;
  const DocumentTab* tab = workspace_.active_tab();
  if (!accepts_inserted_files() || tab->document_id != pending_drop_->document_id) {
    pending_drop_.reset();
    workspace_.set_status(
        std::string(ui::tr("The document changed while you were choosing a file, so nothing was changed.")));
    return;
  }
  OrganizerTab& organizer = organizer_.tab(tab->document_id);
  if (!organizer.grid_drop_index && context.time() < pending_drop_->deadline) {
    context.request_repaint();
    return;
  }
  organizer.insert_position = organizer.grid_drop_index.value_or(std::numeric_limits<std::uint64_t>::max());
  organizer_.insert_pages_from_files(std::exchange(pending_drop_, std::nullopt)->files);
}

// Files dropped on the window go into the document whose page organizer is shown, onto the
// combine list while that screen is shown, or else each into a tab of its own through the same
// path as the Open dialog.
void App::take_dropped_files(ui::shell::Context& context) {
  const std::vector<std::string>& paths = context.dropped_files();
  if (paths.empty()) return;
  if (accepts_inserted_files()) {
    // One file that cannot be read is reported; the others still go in.
    std::vector<std::pair<std::string, base::SharedBytes>> files;
    for (std::size_t i = 0; i < std::min(paths.size(), kMaxDroppedInsertions); ++i) {
      auto read = read_whole_file(paths[i]);
      if (!read) {
        workspace_.set_status(ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"),
                                                    {{"name", dropped_file_name(paths[i])}, {"e", read.error()}}));
        continue;
      }
      files.emplace_back(dropped_file_name(paths[i]), std::move(*read));
    }
    if (files.empty()) return;
    context.request_repaint();
    pending_drop_ =
        PendingDrop{std::move(files), workspace_.active_tab()->document_id, context.time() + kDropPlaceWait};
    return;
  }
  for (const std::string& path : paths) {
    // Checked again for every file: one that opens in a tab sends the rest to tabs too.
    if (combine_tab_active()) {
      create_or_combine_from_paths(PickPurpose::Combine, {path});
    } else {
      (void)open_path(path);
    }
  }
}

bool App::run_file_command(std::string_view id) {
  if (id == "file.save_as") {
    if (active_tab_) (void)save_tab(*active_tab_, true);
    return true;
  }
  return create_documents_.run_command(id);
}

std::optional<std::expected<void, std::string>> App::set_document_option(const std::string& key,
                                                                         const std::string& value) {
  constexpr std::string_view kKeys[] = {"select", "layout", "cover", "fields", "notice", "comment", "layer"};
  if (std::ranges::find(kKeys, key) == std::end(kKeys)) return std::nullopt;
  const bool open = active_tab_ && *active_tab_ < tabs_.size();
  if (key == "layer") {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) return std::unexpected(std::string("expected NAME=on|off"));
    if (!open) return std::unexpected(std::string("`layer` needs an open document"));
    const std::string name = value.substr(0, equals);
    const engine::DocumentSession* session = engine_.find(tabs_[*active_tab_].document_id);
    if (session == nullptr) return std::unexpected("no layer named " + name);
    const auto& layers = session->inspection.layers;
    const auto layer = std::ranges::find(layers, name, &render::LayerState::name);
    if (layer == layers.end()) return std::unexpected("no layer named " + name);
    const bool visible = value.substr(equals + 1) != "off";
    (void)engine_.set_layer_visible(session->id, static_cast<std::size_t>(layer - layers.begin()), visible);
    return std::expected<void, std::string>();
  }
  if (!open) return std::unexpected("`" + key + "` needs an open document");
  DocumentTab& tab = tabs_[*active_tab_];
  PageViewState& view = tab.view;
  if (key == "select") {
    auto pages = parse_page_selection(value);
    if (!pages) return std::unexpected(pages.error());
    organizer_.select_pages(std::move(*pages));
  } else if (key == "layout") {
    const auto layout = ui::parse_page_layout(value);
    if (!layout) return std::unexpected(std::string("layout must be continuous, single or two-up"));
    // The settings and the view number the three layouts alike.
    const auto wanted = static_cast<PageLayout>(*layout);
    if (view.page_layout != wanted) {
      view.page_layout = wanted;
      view.scroll_request = ScrollRequest{tab.current_page, 0};
    }
  } else if (key == "cover") {
    if (value != "on" && value != "off") return std::unexpected(std::string("cover must be on or off"));
    const bool on = value == "on";
    if (on && view.page_layout != PageLayout::TwoUp) {
      return std::unexpected(std::string("switch to two-page view first to show the cover page"));
    }
    if (view.cover_page != on) {
      view.cover_page = on;
      view.scroll_request = ScrollRequest{tab.current_page, 0};
    }
  } else if (key == "fields") {
    tab.banner.highlight_fields = value != "off";
  } else if (key == "notice") {
    tab.banner.banner_dismissed = value == "off";
  } else {
    const auto position = parse_comment_position(value);
    if (!position) return std::unexpected(position.error());
    view.selected_comment = *position;
    comments_.scroll_to_selected(tab.document_id);
  }
  return std::expected<void, std::string>();
}

}  // namespace quirelet::gui

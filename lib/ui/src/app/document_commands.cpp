// The commands that open, create and save files and move pages through the page clipboard, and
// files dropped on the window.
#include <imgui.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/document_options.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Files dropped on the organizer are read inside the frame: at most this many of one drop.
constexpr std::size_t kMaxDroppedInsertions = 1000;

}  // namespace

// Files dropped on the window go into the document whose page organizer is shown, onto the
// combine list while that screen is shown, or else each into a tab of its own through the same
// path as the Open dialog.
void App::open_dropped_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // On the organizer of a document that may take pages, the files go in where they were dropped
  // (the gap under the pointer on the grid last drawn), else after the target pages.
  if (const DocumentTab* tab = workspace_.active_tab(); tab != nullptr && !dialogs_.open) {
    OrganizerTab* organizer = organizer_.find(tab->document_id);
    const engine::CommandSpec* insert = engine::find_command("page.insert");
    if (organizer != nullptr && organizer->open && insert != nullptr && command_enabled(*insert)) {
      const ImVec2 pointer = ImGui::GetIO().MousePos;
      organizer->insert_position = organizer_drop_index(organizer->cells, pointer.x, pointer.y);
      const std::size_t limit = std::min<std::size_t>(paths.size(), kMaxDroppedInsertions);
      workspace_.insert_pages_from_files({paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(limit)});
      return;
    }
  }
  for (const std::string& path : paths) {
    // Checked again for every file: one that opens in a tab sends the rest to tabs too.
    if (combine_.shown()) {
      combine_.add_paths({path});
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
    tab.banner.dismissed = value == "off";
  } else {
    const auto position = parse_comment_position(value);
    if (!position) return std::unexpected(position.error());
    view.selected_comment = *position;
    comments_.scroll_to_selected(tab.document_id);
  }
  return std::expected<void, std::string>();
}

}  // namespace quirelet::gui

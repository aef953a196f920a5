// The commands of the side panels and the find bar, and what ui.state tells about them.
#include "panels/panels_draw.hpp"
#include "panels/panels_frame_area.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

json path_json(const std::optional<BookmarkPath>& path) {
  return path ? json(*path) : json(nullptr);
}

// Gives null when no search is open. Page and match numbers are stored from 0 and reported from 1,
// while a match's `first` and `end` go out as stored.
json find_json(const PanelDocument& doc, std::uint64_t page_count) {
  if (!doc.find) return nullptr;
  const FindState& find = *doc.find;
  // Created as an array explicitly, because a default json value is null and a search without
  // matches should report an empty list.
  json matches = json::array();
  for (const FindMatch& m : find.matches) matches.push_back({m.page + 1, m.first, m.end});
  json painted = json::array();
  for (const PaintedMatch& m : doc.painted_matches) {
    // The match number counts the same way as "current" below, so a painted box can be paired with
    // the current match: index 0 is reported as 1 in both.
    painted.push_back(
        {{"match", m.index + 1}, {"page", m.page + 1}, {"rect", {m.rect.x0, m.rect.y0, m.rect.x1, m.rect.y1}}});
  }
  return {{"query", find.query},
          {"in_side_panel", find.in_side_panel},
          {"case_sensitive", find.case_sensitive},
          {"whole_words", find.whole_words},
          {"current", find.current ? json(*find.current + 1) : json(nullptr)},
          {"matches", std::move(matches)},
          {"highlighted", std::move(painted)},
          {"searched_pages", doc.texts.searched()},
          {"status", find_status_text(find, doc.texts.searched(), page_count)}};
}

}  // namespace

// Returns true when the command belongs to the panels, even if it had nothing to act on, and false
// for any other id, so that the caller can tell the two apart.
bool PanelsFrameArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  const auto show = [&](SidePanel panel) { panels_.side_panel = panel; };
  if (id == "edit.find" || id == "edit.advanced_search") {
    const DocumentTab* tab = app_.active_tab();
    if (tab == nullptr) return true;
    // Indexing creates the panel document on first use, so a search can be opened before anything
    // else has made the entry.
    PanelDocument& doc = panels_.documents[tab->document_id];
    // Has to run before `find` is dereferenced below, since it fills the optional.
    open_find(doc);
    if (id == "edit.advanced_search") {
      doc.find->in_side_panel = true;
      show(SidePanel::Search);
    }
  } else if (id == "form.fields") {
    show(SidePanel::Fields);
  } else if (id == "sign.panel") {
    show(SidePanel::Signatures);
  } else if (id == "comment.list") {
    show(SidePanel::Comments);
    panels_.comments_panel_closed = false;
  } else {
    return false;
  }
  return true;
}

// Starts with "find" and "thumbnails" as null and fills them only when there is an active tab, its
// session and its panel document; each early return leaves the nulls in place.
json PanelsFrameArea::state() const {
  json out = {{"side_panel", panels_.side_panel ? json(side_panel_name(*panels_.side_panel)) : json(nullptr)},
              {"comments_panel_closed", panels_.comments_panel_closed},
              {"selected_bookmark", path_json(panels_.selected_bookmark)},
              {"renaming", panels_.bookmark_rename ? json(panels_.bookmark_rename->path) : json(nullptr)},
              {"find", nullptr},
              {"frame_ms", panels_.frame_ms},
              {"panel_ms", panels_.panel_ms},
              {"thumbnails", nullptr}};
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return out;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  // Looked up with find, not by index, so asking for the state adds no entry.
  const auto doc = panels_.documents.find(tab->document_id);
  if (session == nullptr || doc == panels_.documents.end()) return out;
  out["find"] = find_json(doc->second, session->inspection.pages.size());
  json requested = json::array();
  for (const render::RenderRequest& r : doc->second.scheduled) {
    // The scheduled list can hold text requests as well; only the others count as thumbnails asked
    // for.
    if (!r.text) requested.push_back(r.page + 1);
  }
  json drawn = json::array();
  for (const auto& [page, thumb] : doc->second.thumbnails) {
    // An entry may exist without a texture, for instance after a failure, so the texture decides
    // what counts as drawn.
    if (thumb.texture) drawn.push_back(page + 1);
  }
  const auto& visible = doc->second.visible_thumbnails;
  // Both ends are inclusive: stored pages 0 to 4 are reported as 1 and 5.
  out["thumbnails"] = {{"visible", visible ? json::array({visible->first + 1, visible->second + 1}) : json(nullptr)},
                       {"requested", std::move(requested)},
                       {"drawn", std::move(drawn)},
                       {"selection", [&] {
                          json pages = json::array();
                          for (const std::uint64_t p : app_.selected_pages()) pages.push_back(p + 1);
                          return pages;
                        }()}};
  return out;
}

}  // namespace quirelet::gui

#pragma once
// The commands that act on the links and form fields of the whole active document: links made
// from the web addresses in its text, removing every link, detecting fields from the page
// content, flattening the fields and setting every page's tab order. It keeps nothing of its own
// and reaches the window through its context.
#include "app/area_context.hpp"

namespace quirelet::gui {

class LinksFormsArea {
 public:
  explicit LinksFormsArea(AreaContext& app) : app_(app) {}

  // "edit.links_from_urls", "edit.remove_links", "form.flatten" and
  // "form.tab_order.*"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // Adds the fields the page content suggests to the active document as one step, and says how
  // many on the status line.
  void detect_form_fields();

 private:
  void create_links_from_urls();
  // Applies the typed and waiting field values, then flattens the fields.
  void flatten_form_fields();

  AreaContext& app_;
};

}  // namespace quirelet::gui

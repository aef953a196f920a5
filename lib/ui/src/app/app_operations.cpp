// The application's own operations: the commands of the table that name them, and the steps
// that gather work spread over several areas before handing it to the one that owns the state.
#include "app/app.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool App::run_operation_command(std::string_view id) {
  if (id == "file.open_recent") {
    const std::vector<ui::RecentFile>& recent = home_.settings().recent;
    if (recent.empty()) {
      workspace_.set_status(std::string(ui::tr("No recent files")));
    } else {
      // A copy: opening the file puts it at the front of the list it came from.
      open_recent_path(std::string(recent.front().path));
    }
  } else if (id == "create.images") {
    pick_image_files();
  } else if (id == "edit.image") {
    pick_image_to_add();
  } else if (id == "optimize.reduce") {
    start_optimize_preset();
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

void App::create_or_combine_from_paths(bool combine, const std::vector<std::string>& paths) {
  if (combine) {
    combine_.add_paths(paths);
  } else {
    create_documents_.create_pdf_from_paths(paths);
  }
}

}  // namespace quirelet::gui

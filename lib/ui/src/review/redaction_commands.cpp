// The redaction commands that open their dialogs or clear the marks, and the whole-document
// link and form commands: links from the web addresses in the text, removing every link,
// detecting fields, flattening them and setting the tab order.
#include "app/app.hpp"
#include "quirelet/engine/field_detection.hpp"
#include "quirelet/engine/web_links.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  if (n == 1) return std::string(ui::tr(one));
  return ui::fill_placeholders(ui::tr(many), {{"n", std::to_string(n)}});
}

std::optional<std::uint8_t> tab_order_of(std::string_view id) {
  if (id == "form.tab_order.row") return 0;
  if (id == "form.tab_order.column") return 1;
  if (id == "form.tab_order.structure") return 2;
  return std::nullopt;
}

}  // namespace

bool App::run_redaction_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  const std::uint64_t pages = session != nullptr ? session->inspection.pages.size() : 0;
  if (id == "redact.pages") {
    if (tab != nullptr) redaction_.pages = redact_pages_opening(tab->current_page, pages);
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::RedactPages);
  } else if (id == "redact.search") {
    // The query, the mode and the pattern stay from the last use; only the count goes.
    redaction_.search.match_count.reset();
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::RedactSearch);
  } else if (id == "redact.properties") {
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::RedactProps);
  } else if (id == "redact.clear") {
    (void)apply_edit(engine::EditOperation::RemoveRedactionMarks{});
  } else if (id == "edit.links_from_urls") {
    create_links_from_urls();
  } else if (id == "edit.remove_links") {
    (void)apply_edit(engine::EditOperation::RemoveAllLinks{});
  } else if (id == "form.detect") {
    detect_form_fields();
  } else if (id == "form.flatten") {
    flatten_form_fields();
  } else if (const auto order = tab_order_of(id)) {
    engine::EditOperation::SetTabOrder operation;
    for (std::uint64_t page = 0; page < pages; ++page) operation.pages.push_back(page);
    operation.order = *order;
    (void)apply_edit(operation);
  } else {
    return false;
  }
  return true;
}

void App::create_links_from_urls() {
  const auto id = active_document();
  if (!id) return;
  const std::vector<engine::LinkCandidate> found = engine::find_web_links(engine_, *id);
  if (found.empty()) {
    set_status(std::string(ui::tr("No unlinked web addresses were found in the text")));
    return;
  }
  if (apply_edit(engine::links_from_candidates(found))) {
    set_status(counted(found.size(), "Created 1 link", "Created {n} links"));
  }
}

void App::detect_form_fields() {
  const auto id = active_document();
  if (!id) return;
  // The engine makes the fields' names and adds them through its edit dispatcher as one step.
  const auto added = engine::detect_form_fields_edit(engine_, *id, {});
  if (!added) {
    set_status("Detect form fields failed: " + added.error().describe());
    return;
  }
  set_status(added->empty() ? std::string(ui::tr("No form fields were detected"))
                            : counted(added->size(), "Detected 1 form field", "Detected {n} form fields"));
}

void App::flatten_form_fields() {
  // What is being typed into a field, and the values waiting to be applied, count first.
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  for (const engine::EditOperation& op : form_page_.take_waiting_edits(tabs_[*active_tab_].document_id)) {
    if (!apply_edit(op)) return;
  }
  (void)apply_edit(engine::EditOperation::Flatten{false, true});
}

nlohmann::json App::redaction_report() const {
  const RedactionToolSettings& tool = redaction_.tool;
  const auto rgb = [](const annot::RgbColor& c) { return nlohmann::json::array({c.r, c.g, c.b}); };
  return {
      {"pages",
       {{"from", redaction_.pages.from}, {"to", redaction_.pages.to}, {"current_page", redaction_.pages.current_page}}},
      {"search",
       {{"query", redaction_.search.query},
        {"use_patterns", redaction_.search.use_patterns},
        {"pattern", std::string(redact::pattern_id(redaction_.search.pattern))},
        {"match_count",
         redaction_.search.match_count ? nlohmann::json(*redaction_.search.match_count) : nlohmann::json(nullptr)}}},
      {"tool",
       {{"fill", tool.fill ? rgb(*tool.fill) : nlohmann::json(nullptr)},
        {"use_overlay_text", tool.use_overlay_text},
        {"overlay_text", tool.overlay_text},
        {"font", tool.overlay_font},
        {"font_size", tool.overlay_font_size},
        {"font_colour", rgb(tool.overlay_colour)},
        {"repeat", tool.repeat_overlay_text},
        {"alignment", tool.overlay_alignment}}}};
}

}  // namespace quirelet::gui

// The accessibility commands, the checker run and its report, the issue list's requests and the
// saving of alternate text. The checker, the report and the fixes are the library's and the
// engine's, as the automation tools use them; edits go through apply_edit.
#include <memory>

#include "app/app.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/a11y/report.hpp"
#include "quirelet/engine/accessibility_fixes.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using a11y::AccessibilityRule;
using nlohmann::json;

std::string date_text(const engine::LocalDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  return text;
}

std::string_view status_word(a11y::RuleStatus status) {
  switch (status) {
    case a11y::RuleStatus::Passed: return "passed";
    case a11y::RuleStatus::Failed: return "failed";
    case a11y::RuleStatus::NeedsManualCheck: return "manual";
    case a11y::RuleStatus::Skipped: break;
  }
  return "skipped";
}

json rule_list(const std::set<std::uint8_t>& rules) {
  json list = json::array();
  for (const std::uint8_t rule : rules) list.push_back(a11y::rule_id(static_cast<AccessibilityRule>(rule)));
  return list;
}

// The checked rules' results, as the check tool lists them.
json results_json(const AccessibilityCheck& check) {
  json list = json::array();
  for (const a11y::RuleResult& result : check.results) {
    if (!check.checked.contains(static_cast<std::uint8_t>(result.rule))) continue;
    json findings = json::array();
    for (const a11y::Finding& finding : result.findings) {
      findings.push_back({{"message", finding.message}, {"page", finding.page ? json(*finding.page + 1) : json()}});
    }
    list.push_back({{"rule", a11y::rule_id(result.rule)},
                    {"status", status_word(result.status)},
                    {"findings", std::move(findings)}});
  }
  return list;
}

}  // namespace

bool App::run_a11y_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "a11y.check") {
    if (a11y_.options.show_on_start) {
      dialogs_.open = ModalDialog::of(ModalDialog::Kind::AccessibilityOptions);
    } else {
      run_accessibility_check();
    }
  } else if (id == "a11y.report") {
    save_accessibility_report();
  } else if (id == "a11y.alt_text") {
    open_alt_text_dialog();
  } else {
    return false;
  }
  return true;
}

void App::run_accessibility_check() {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  if (!session->document) {
    set_status(std::string(ui::tr("This document can't be checked: it couldn't be read for editing")));
    return;
  }
  const a11y::AccessibilityCheckOptions options = checker_run_options(a11y_.options);
  std::vector<a11y::RuleResult> results = a11y::run_accessibility_check(*session->document, options);
  mark_skipped(results, a11y_.skipped_rules);
  const std::size_t failed = failed_count(results);
  a11y_.check = AccessibilityCheck{session->id, std::move(results), options.rules};
  panels_.side_panel = SidePanel::AccessibilityChecker;
  set_status(check_notice(failed));
  if (a11y_.options.create_report) save_accessibility_report();
}

void App::save_accessibility_report() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return;
  const std::uint64_t document = tab->document_id;
  if (!a11y_.check || a11y_.check->document_id != document) {
    // The check asked for here must not offer the report a second time.
    const bool report_after = std::exchange(a11y_.options.create_report, false);
    run_accessibility_check();
    a11y_.options.create_report = report_after;
    if (!a11y_.check || a11y_.check->document_id != document) return;
  }
  const engine::DocumentSession* session = engine_.find(document);
  if (session == nullptr) return;
  auto page = std::make_shared<const std::string>(a11y::build_accessibility_report(
      a11y_.check->results, session->display_name, date_text(engine::current_local_date(engine_))));
  platform::FileDialogRequest request;
  request.title = std::string(ui::tr("Save the accessibility report"));
  request.filters = {{"HTML", {"html"}}};
  request.file_name = report_file_name(session->display_name);
  request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                      [page = std::move(page)](App& app, std::vector<std::string> paths) {
                        if (paths.empty()) return;
                        const std::string& path = paths.front();
                        if (auto written = ui::shell::write_file_atomically(path, *page); !written) {
                          app.set_status(ui::fill_placeholders(ui::tr("Couldn't write {name}: {e}"),
                                                               {{"name", path}, {"e", written.error()}}));
                          return;
                        }
                        app.set_status(ui::fill_placeholders(ui::tr("Saved {name}"), {{"name", path}}));
                      });
}

void App::act_on_accessibility_action(const AccessibilityPanelAction& action) {
  switch (action.kind) {
    case PanelActionKind::Fix: {
      const DocumentTab* tab = active_tab();
      if (tab == nullptr) return;
      const auto rule = static_cast<AccessibilityRule>(action.rule);
      if (rule == AccessibilityRule::PrimaryLanguage) {
        dialogs_.open = ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Advanced)};
        return;
      }
      const engine::DocumentSession* session = engine_.find(tab->document_id);
      if (session == nullptr) return;
      auto operation = engine::accessibility_fix_operation(*session, rule, std::nullopt);
      if (!operation) {
        set_status(operation.error());
        return;
      }
      if (!apply_edit(*operation)) return;
      run_accessibility_check();
      // The new title is there to be read, and changed, at once.
      if (rule == AccessibilityRule::Title) {
        dialogs_.open = ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Description)};
      }
      return;
    }
    case PanelActionKind::SkipRule:
      a11y_.skipped_rules.insert(action.rule);
      if (a11y_.check) mark_skipped(a11y_.check->results, {action.rule});
      return;
    case PanelActionKind::CheckAgain: run_accessibility_check(); return;
    case PanelActionKind::ShowReport: save_accessibility_report(); return;
    case PanelActionKind::OpenCheckerOptions:
      dialogs_.open = ModalDialog::of(ModalDialog::Kind::AccessibilityOptions);
      return;
    case PanelActionKind::GoToPage:
      if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
      if (const engine::DocumentSession* session = engine_.find(tabs_[*active_tab_].document_id)) {
        tabs_[*active_tab_].go_to_page(action.page, session->inspection.pages.size());
      }
      return;
  }
}

void App::open_alt_text_dialog() {
  const DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? engine_.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  std::vector<a11y::FigureInfo> figures;
  if (session->document) figures = a11y::list_figures(*session->document);
  a11y_.alt_text = alt_text_state(session->id, std::move(figures));
  dialogs_.open = ModalDialog::of(ModalDialog::Kind::AltText);
}

void App::save_alt_text() {
  std::optional<AltTextState> state = std::exchange(a11y_.alt_text, std::nullopt);
  if (!state) return;
  std::vector<engine::EditOperation> edits = alt_text_edits(*state);
  if (edits.empty()) return;
  // The edit goes to the document the figures were listed from, which is the active one while
  // the dialog is open.
  const DocumentTab* tab = active_tab();
  if (tab == nullptr || tab->document_id != state->document) return;
  (void)apply_edit({engine::EditOperation::Batch{"Set alternate text", std::move(edits)}});
}

json App::accessibility_report() const {
  const CheckerOptions& o = a11y_.options;
  json options{{"rules", rule_list(o.rules)},     {"first_page", o.first_page},
               {"last_page", o.last_page},        {"category", a11y::category_title(o.category)},
               {"all_pages", o.all_pages},        {"create_report", o.create_report},
               {"show_on_start", o.show_on_start}};
  json check = nullptr;
  if (a11y_.check) check = {{"doc", a11y_.check->document_id}, {"results", results_json(*a11y_.check)}};
  json panel{{"collapsed", json(a11y_.panel.collapsed_categories)},
             {"expanded", rule_list(a11y_.panel.expanded_rules)},
             {"explained", a11y_.panel.explained_rule
                               ? json(a11y::rule_id(static_cast<AccessibilityRule>(*a11y_.panel.explained_rule)))
                               : json()}};
  json alt = nullptr;
  if (a11y_.alt_text) {
    const AltTextState& s = a11y_.alt_text.value();
    json decorative = json::array();
    for (const std::uint8_t flag : s.decorative) decorative.push_back(flag != 0);
    json preview = nullptr;
    if (s.preview)
      preview = {{"figure", s.preview_figure}, {"width", s.preview->width()}, {"height", s.preview->height()}};
    alt = {{"doc", s.document},  {"figures", s.figures.size()},         {"current", s.current},
           {"drafts", s.drafts}, {"decorative", std::move(decorative)}, {"preview", std::move(preview)}};
  }
  return {{"options", std::move(options)},
          {"check", std::move(check)},
          {"panel", std::move(panel)},
          {"skipped", rule_list(a11y_.skipped_rules)},
          {"alt_text", std::move(alt)}};
}

}  // namespace quirelet::gui

// The accessibility commands, the checker run and its report, the issue list's requests and the
// saving of alternate text. The checker, the report and the fixes are the library's and the
// engine's, as the automation tools use them; edits go through apply_edit.
#include <vector>

#include "dialogs/page_files_area.hpp"
#include "quirelet/a11y/check_run.hpp"
#include "quirelet/a11y/report.hpp"
#include "quirelet/engine/accessibility_fixes.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "review/a11y_area.hpp"

namespace quirelet::gui {
namespace {

using a11y::AccessibilityRule;
using nlohmann::json;

// Pads with zeros: year 2024, month 3, day 7 gives "2024-03-07".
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
    // Leaves the switch for the last return, which also covers a value outside the enum.
    case a11y::RuleStatus::Skipped: break;
  }
  return "skipped";
}

json rule_list(const std::set<std::uint8_t>& rules) {
  // Made an array explicitly so that an empty set is reported as [] and not null. The set's order
  // makes the list ascend by rule number.
  json list = json::array();
  for (const std::uint8_t rule : rules) list.push_back(a11y::rule_id(static_cast<AccessibilityRule>(rule)));
  return list;
}

// The checked rules' results, as the check tool lists them.
json results_json(const AccessibilityCheckResult& check) {
  json list = json::array();
  for (const a11y::RuleResult& result : check.results) {
    // The results can hold rules that weren't among those chosen for the check; these are left
    // out.
    if (!check.checked.contains(static_cast<std::uint8_t>(result.rule))) continue;
    json findings = json::array();
    for (const a11y::Finding& finding : result.findings) {
      // Pages count from 0 inside and from 1 in the report, so page 0 is written as 1; a finding
      // without a page gets null.
      findings.push_back({{"message", finding.message}, {"page", finding.page ? json(*finding.page + 1) : json()}});
    }
    list.push_back({{"rule", a11y::rule_id(result.rule)},
                    {"status", status_word(result.status)},
                    {"findings", std::move(findings)}});
  }
  return list;
}

}  // namespace

// Returns true once the id is known, even if the command then does nothing because no document is
// open.
bool A11yArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "a11y.check") {
    if (state_.options.show_on_start) {
      app_.open_dialog(ModalDialog::of(ModalDialog::Kind::AccessibilityOptions));
    } else {
      run_accessibility_check();
    }
  } else if (id == "a11y.alt_text") {
    open_alt_text_dialog();
  } else {
    return false;
  }
  return true;
}

// Works in one pass from the active tab to the stored result. Each successful run replaces the
// previous check, whichever document that was of, and brings its panel to the front. The early
// returns leave the previous check in place.
void A11yArea::run_accessibility_check() {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  if (!session->document) {
    app_.set_status(std::string(ui::tr("This document can't be checked: it couldn't be read for editing")));
    return;
  }
  const a11y::AccessibilityCheckOptions options = checker_run_options(state_.options);
  std::vector<a11y::RuleResult> results = a11y::run_accessibility_check(*session->document, options);
  // The checker starts afresh on each run, so the rules the user skipped are marked again, and
  // before counting, so that the notice is based on the marked results.
  mark_skipped(results, state_.skipped_accessibility_rules);
  const std::size_t failed = failed_count(results);
  // The chosen rules are stored with the results because the options may change later, while
  // results_json still has to filter by what was checked.
  state_.check = AccessibilityCheckResult{session->id, std::move(results), options.rules};
  panels_.side_panel = SidePanel::AccessibilityChecker;
  app_.set_status(check_notice(failed));
  // The check just stored is of this document, so the save uses it and doesn't start another one.
  if (state_.options.create_report) save_accessibility_report();
}

void A11yArea::start_check_from_options() {
  // Must come before the run, which marks its results from this set.
  state_.skipped_accessibility_rules.clear();
  run_accessibility_check();
}

void A11yArea::save_accessibility_report() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  // The id is copied because the check below may run in between; the session is looked up by it
  // afterwards.
  const std::uint64_t document = tab->document_id;
  if (!state_.check || state_.check->document_id != document) {
    // The check asked for here must not offer the report a second time.
    const bool report_after = std::exchange(state_.options.create_report, false);
    run_accessibility_check();
    state_.options.create_report = report_after;
    // The check can end without a result, for example when the document couldn't be read for
    // editing; its status message then stands and no report is made.
    if (!state_.check || state_.check->document_id != document) return;
  }
  const engine::DocumentSession* session = app_.engine().find(document);
  if (session == nullptr) return;
  // Built from the stored results, so rules skipped since the check appear as they are marked now.
  const std::string report = a11y::build_accessibility_report(state_.check->results, session->display_name,
                                                              date_text(engine::current_local_date(app_.engine())));
  // The report is saved as every single file is: the same preset answers, dialog and notices.
  save_file_as(app_,
               FileToSave{report_file_name(session->display_name),
                          base::SharedBytes(std::vector<std::uint8_t>(report.begin(), report.end()))},
               std::string(ui::tr("Save the accessibility report")), {{"HTML", {"html"}}});
}

void A11yArea::take_panel_action() {
  // The request is taken out before it is acted on, so it runs once and isn't repeated in the next
  // frame.
  if (auto action = std::exchange(state_.action, std::nullopt)) act_on_panel_action(*action);
}

// Each kind ends in its own return. The active tab is looked up again here, since the request
// carries only a rule or a page and no document.
void A11yArea::act_on_panel_action(const AccessibilityPanelAction& action) {
  switch (action.kind) {
    case PanelActionKind::Fix: {
      const DocumentTab* tab = app_.active_tab();
      if (tab == nullptr) return;
      const auto rule = static_cast<AccessibilityRule>(action.rule);
      // The language has no automatic fix here: the properties dialog opens on its Advanced tab,
      // and neither an edit nor a new check follows.
      if (rule == AccessibilityRule::PrimaryLanguage) {
        app_.open_dialog(ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Advanced)});
        return;
      }
      const engine::DocumentSession* session = app_.engine().find(tab->document_id);
      if (session == nullptr) return;
      // A fix that can't be built gives its reason as the error text, which goes to the status
      // line unchanged.
      auto operation = engine::accessibility_fix_operation(*session, rule, std::nullopt);
      if (!operation) {
        app_.set_status(operation.error());
        return;
      }
      // When the edit is refused, the old results stay, as they still describe the document.
      if (!app_.apply_edit(*operation)) return;
      // Checks again so that the list shows the effect of the fix; with create_report set, this
      // run saves a report as well.
      run_accessibility_check();
      // The new title is there to be read, and changed, at once.
      if (rule == AccessibilityRule::Title) {
        app_.open_dialog(ModalDialog{ModalDialog::Kind::Properties, std::uint8_t(PropertiesTab::Description)});
      }
      return;
    }
    case PanelActionKind::SkipRule:
      // Remembered for later runs, and also marked in the present results, which spares a new
      // check. start_check_from_options empties the set again.
      state_.skipped_accessibility_rules.insert(action.rule);
      if (state_.check) mark_skipped(state_.check->results, {action.rule});
      return;
    case PanelActionKind::CheckAgain: run_accessibility_check(); return;
    case PanelActionKind::ShowReport: save_accessibility_report(); return;
    case PanelActionKind::OpenCheckerOptions:
      app_.open_dialog(ModalDialog::of(ModalDialog::Kind::AccessibilityOptions));
      return;
    case PanelActionKind::GoToPage: {
      DocumentTab* tab = app_.active_tab();
      if (tab == nullptr) return;
      // The tab may have no open session in the engine; the page is then left alone.
      if (app_.engine().find(tab->document_id) != nullptr) tab->go_to_page(action.page);
      return;
    }
  }
}

void A11yArea::open_alt_text_dialog() {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  std::vector<a11y::FigureInfo> figures;
  // A session without a readable document gives an empty list, and the dialog still opens.
  if (session->document) figures = a11y::list_figures(*session->document);
  // Set before the dialog opens, since the dialog draws from it; drafts from an earlier opening
  // are replaced.
  state_.alt_text = alt_text_state(session->id, std::move(figures));
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::AltText));
}

void A11yArea::save_alt_text() {
  // Taken out at once, so the drafts are gone whichever return is reached below, also when the
  // edit is refused.
  std::optional<AltTextState> state = std::exchange(state_.alt_text, std::nullopt);
  if (!state) return;
  std::vector<engine::EditOperation> edits = alt_text_edits(*state);
  if (edits.empty()) return;
  // The edit goes to the document the figures were listed from, which is the active one while
  // the dialog is open.
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr || tab->document_id != state->document) return;
  (void)app_.apply_edit({engine::EditOperation::Batch{"Set alternate text", std::move(edits)}});
}

// A snapshot of the area's state as JSON. Parts that don't exist, such as a check before the first
// run or the closed alternate-text state, are null and not left out, so the same five members are
// there each time.
json A11yArea::report() const {
  const CheckerOptions& o = state_.options;
  // The page range is given as stored, without the 1 added to the pages of findings.
  json options{{"rules", rule_list(o.rules)},     {"first_page", o.first_page},
               {"last_page", o.last_page},        {"category", a11y::category_title(o.category)},
               {"all_pages", o.all_pages},        {"create_report", o.create_report},
               {"show_on_start", o.show_on_start}};
  json check = nullptr;
  if (state_.check) check = {{"doc", state_.check->document_id}, {"results", results_json(*state_.check)}};
  json panel{{"collapsed", json(state_.panel.collapsed_categories)},
             {"expanded", rule_list(state_.panel.expanded_rules)},
             {"explained", state_.panel.explained_rule
                               ? json(a11y::rule_id(static_cast<AccessibilityRule>(*state_.panel.explained_rule)))
                               : json()}};
  json alt = nullptr;
  if (state_.alt_text) {
    const AltTextState& s = state_.alt_text.value();
    json decorative = json::array();
    // The flags are stored as small integers; comparing with 0 makes them true or false in the
    // JSON.
    for (const std::uint8_t flag : s.decorative) decorative.push_back(flag != 0);
    json preview = nullptr;
    if (s.preview)
      preview = {{"figure", s.preview_figure}, {"width", s.preview->width()}, {"height", s.preview->height()}};
    // "figures" is only their number, while "drafts" carries the texts themselves; the preview is
    // reported by its figure and size, without pixels.
    alt = {{"doc", s.document},  {"figures", s.figures.size()},         {"current", s.current},
           {"drafts", s.drafts}, {"decorative", std::move(decorative)}, {"preview", std::move(preview)}};
  }
  return {{"options", std::move(options)},
          {"check", std::move(check)},
          {"panel", std::move(panel)},
          {"skipped", rule_list(state_.skipped_accessibility_rules)},
          {"alt_text", std::move(alt)}};
}

}  // namespace quirelet::gui

/*
 * Turns the dialog's state and the preflight results into the texts that are shown, without
 * drawing anything or touching a document. The functions keep nothing between calls;
 * choose_pdfa_level alone changes the state it is given. Sentences go through translation, while
 * level names and the standard's number stay fixed.
 */
#include "review/pdfa_dialog_rules.hpp"

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::string pdfa_level_label(PdfALevel level) {
  return level == PdfALevel::A3b ? "PDF/A-3b" : "PDF/A-2b";
}

void choose_pdfa_level(PdfAState& state, PdfALevel level) {
  // Picking the current level again keeps its findings, which still apply.
  if (state.level == level) return;
  state.level = level;
  state.findings.reset();
}

std::optional<std::string> declared_conformance(const preflight::ConformanceIds& ids) {
  if (!ids.pdfa || ids.pdfa->second.empty()) return std::nullopt;
  std::string letter = ids.pdfa->second;
  for (char& c : letter) {
    // Only ASCII capitals are changed, so part 2 with "B" becomes "PDF/A-2b".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return "PDF/A-" + std::to_string(ids.pdfa->first) + letter;
}

std::optional<std::string> output_intent_list(const preflight::ConformanceIds& ids) {
  if (ids.output_intents.empty()) return std::nullopt;
  std::string list = ids.output_intents.front();
  // Starts at 1 because the first intent is already in `list`, so no separator leads or trails.
  for (std::size_t i = 1; i < ids.output_intents.size(); ++i) list += ", " + ids.output_intents[i];
  return list;
}

std::string finding_first_line(const preflight::PdfaFinding& finding) {
  if (!finding.page) return finding.message;
  // Pages are stored from zero: 0 reads as "page 1".
  const std::string page = std::to_string(*finding.page + 1);
  return finding.message + ui::fill_placeholders(ui::tr(" (page {p})"), {{"p", page}});
}

std::string finding_second_line(const preflight::PdfaFinding& finding) {
  std::string line = "ISO 19005 " + finding.clause;
  if (!finding.fixable) line += ui::tr("  \u00b7 not fixable here");
  return line;
}

std::string pdfa_conversion_notice(const PdfAState& state) {
  const std::size_t count = state.findings ? state.findings->size() : 0;
  if (count == 0) {
    const std::string level = pdfa_level_label(state.level);
    return ui::fill_placeholders(ui::tr("The document now conforms to {level}; save it to keep the changes"),
                                 {{"level", level}});
  }
  // One problem has its own sentence so that it can be translated in the singular.
  if (count == 1) return std::string(ui::tr("Fixed what could be fixed; 1 problem remains"));
  const std::string n = std::to_string(count);
  return ui::fill_placeholders(ui::tr("Fixed what could be fixed; {n} problems remain"), {{"n", n}});
}

}  // namespace quirelet::gui

#pragma once
// What the PDF/A dialog decides apart from drawing: the level it checks against, the findings of
// the last verification, the declared conformance as shown, the lines of one finding and the
// notice after a conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/preflight/verify.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::gui {

enum class PdfALevel : std::uint8_t { A2b = 0, A3b = 1 };

struct PdfAState {
  PdfALevel level = PdfALevel::A2b;
  // Absent when no verification was made since the dialog opened or the level changed.
  std::optional<preflight::PdfaReport> findings;
};

// "PDF/A-2b" or "PDF/A-3b" (never translated).
[[nodiscard]] std::string pdfa_level_label(PdfALevel level);
// Changing the level drops the findings of the other one.
void choose_pdfa_level(PdfAState& state, PdfALevel level);
// "PDF/A-" with the declared part and the letter in lower case, or none when no letter is
// declared.
[[nodiscard]] std::optional<std::string> declared_conformance(const preflight::ConformanceIds& ids);
// The output intents joined with ", "; none when there are none.
[[nodiscard]] std::optional<std::string> output_intent_list(const preflight::ConformanceIds& ids);
// The message with " (page {p})" when the finding has a page.
[[nodiscard]] std::string finding_first_line(const preflight::PdfaFinding& finding);
// "ISO 19005 {clause}", with "  · not fixable here" for a finding the conversion leaves.
[[nodiscard]] std::string finding_second_line(const preflight::PdfaFinding& finding);
// The notice after "Save as PDF/A" for the findings now held.
[[nodiscard]] std::string pdfa_conversion_notice(const PdfAState& state);

}  // namespace quirelet::gui

// The sentence writers every signature check shares: each sets the status its sentence implies.
#include "quirelet/sign/signature_report.hpp"

#include <string>

namespace quirelet::sign {

void add_failure_sentence(SignatureReport& report, std::string_view text) {
  report.status = SignatureStatus::Invalid;
  report.sentences.emplace_back(text);
}

void add_unsupported_sentence(SignatureReport& report, std::string_view detail) {
  report.status = SignatureStatus::Unknown;
  report.sentences.push_back("Vellumor can't check this signature yet: " + std::string(detail) + ".");
}

void add_altered_sentence(SignatureReport& report) {
  add_failure_sentence(report, kAlteredSentence);
}

}  // namespace quirelet::sign

#include "quirelet/ui/text/sentence_noun.hpp"

#include "quirelet/ui/text/case_fold.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::ui {

std::string tool_noun_for_sentence(std::string_view noun) {
  const std::string_view translated = tr(noun);
  if (current_language().code() == "de") return std::string(translated);
  return lower_case(translated);
}

}  // namespace quirelet::ui

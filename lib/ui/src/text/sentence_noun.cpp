/*
 * Lower-cases a noun for use inside a sentence, except in German, where nouns keep their capital.
 */
#include "quirelet/ui/text/sentence_noun.hpp"

#include "quirelet/ui/text/case_fold.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::ui {

std::string noun_in_sentence(std::string_view text) {
  if (current_language().code() == "de") return std::string(text);
  return lower_case(text);
}

}  // namespace quirelet::ui

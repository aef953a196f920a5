/*
 * Turns edit errors into messages for the user, dispatching on the kind of error held.
 */
#include "quirelet/edit/edit_error.hpp"

#include <cstdio>

#include "quirelet/base/utf.hpp"

namespace quirelet::edit {

std::string EditError::describe() const {
  if (const auto* cos = std::get_if<Cos>(&kind)) return cos->error.describe();
  if (const auto* missing = std::get_if<PageOutOfRange>(&kind))
    return "page " + std::to_string(missing->index) + " does not exist";
  return std::get<Message>(kind).text;
}

EditError undrawable_char_error(char32_t c) {
  std::string text = "the standard fonts can't draw \"";
  base::append_utf8(text, c);
  char code[16];
  // Pads to at least four hex digits, as in U+0416; longer code points keep all of theirs, and 16
  // bytes hold any 32-bit value.
  std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
  text += "\" (U+";
  text += code;
  text += "); only Western European characters can be added as text for now";
  return EditError::message(std::move(text));
}

}  // namespace quirelet::edit

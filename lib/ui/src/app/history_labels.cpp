/*
 * Puts the English labels of edits, and the Undo and Redo titles built on them, into the interface
 * language. A label is looked up whole first, then by its fixed opening words; failing both, it
 * comes back unchanged. Titles send the part after the verb through that same lookup.
 */
#include "app/history_labels.hpp"

#include <array>

#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

struct LabelForm {
  std::string_view prefix;  // the English words before the document's own
  std::string_view pattern;
  std::string_view placeholder;
};

// Each pattern is itself the key looked up in the catalog, and the name in its braces must equal
// the placeholder beside it.
constexpr std::array<LabelForm, 6> kForms = {{
    {"Insert pages from ", "Insert pages from {name}", "name"},
    {"Fill in ", "Fill in {name}", "name"},
    {"Set the image of ", "Set the image of {name}", "name"},
    {"Edit script of ", "Edit script of {name}", "name"},
    {"Import ", "Import {name}", "name"},
    {"Change ", "Change {key}", "key"},
}};

bool has_translation(std::string_view text) {
  return ui::Catalog::lookup(ui::current_language().catalog().plain, text) != nullptr;
}

}  // namespace

std::string history_label(std::string_view label) {
  if (has_translation(label)) return std::string(ui::tr(label));
  for (const LabelForm& form : kForms) {
    // A label that ends with the prefix has nothing to fill in and is passed over.
    if (label.size() > form.prefix.size() && label.starts_with(form.prefix) && has_translation(form.pattern)) {
      return ui::fill_placeholders(ui::tr(form.pattern), {{form.placeholder, label.substr(form.prefix.size())}});
    }
  }
  return std::string(label);
}

std::string translate_command_title(std::string_view title) {
  for (const std::string_view verb : {std::string_view("Undo"), std::string_view("Redo")}) {
    if (title.size() > verb.size() + 1 && title.starts_with(verb) && title[verb.size()] == ' ') {
      // "Undo Import a.pdf" leaves "Import a.pdf", which fills "Import {name}" with "a.pdf".
      const std::string action = history_label(title.substr(verb.size() + 1));
      const std::string pattern = std::string(verb) + " {action}";
      // A translated pattern can put the action before the verb; the fallback below keeps the
      // English order.
      if (has_translation(pattern)) return ui::fill_placeholders(ui::tr(pattern), {{"action", action}});
      return std::string(ui::tr(verb)) + " " + action;
    }
  }
  return std::string(ui::tr(title));
}

}  // namespace quirelet::gui

#include "commands/history_labels.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "quirelet/ui/text/catalog.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The labels that end in a name from the document or a file: the words before it are
// translated through the template, the name stays as it is.
struct LabelForm {
  std::string_view prefix;
  std::string_view pattern;
};

constexpr std::array<LabelForm, 5> kForms = {{
    {"Insert pages from ", "Insert pages from {name}"},
    {"Fill in ", "Fill in {name}"},
    {"Set the image of ", "Set the image of {name}"},
    {"Edit script of ", "Edit script of {name}"},
    {"Import ", "Import {name}"},
}};

// The standard Info keys, whose change is shown with the key's own translation.
constexpr std::array<std::string_view, 6> kInfoKeys = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"};

bool has_translation(std::string_view text) {
  return ui::Catalog::lookup(ui::current_language().catalog().plain, text) != nullptr;
}

}  // namespace

std::string history_label(std::string_view label) {
  for (const LabelForm& form : kForms) {
    if (label.starts_with(form.prefix)) {
      return ui::fill_placeholders(ui::tr(form.pattern), {{"name", label.substr(form.prefix.size())}});
    }
  }
  constexpr std::string_view change = "Change ";
  if (label.starts_with(change) && std::ranges::find(kInfoKeys, label.substr(change.size())) != kInfoKeys.end()) {
    return ui::fill_placeholders(ui::tr("Change {key}"), {{"key", ui::tr(label.substr(change.size()))}});
  }
  // Every other label is translated whole, or shown as it is: the labels built around a noun
  // ("Add sticky note", "Set status Accepted") each have their own catalogue entry.
  return std::string(ui::tr(label));
}

std::string translate_command_title(std::string_view title) {
  for (const std::string_view verb : {std::string_view("Undo"), std::string_view("Redo")}) {
    if (title.size() >= verb.size() + 1 && title.starts_with(verb) && title[verb.size()] == ' ') {
      const std::string action = history_label(title.substr(verb.size() + 1));
      const std::string pattern = std::string(verb) + " {action}";
      if (has_translation(pattern)) return ui::fill_placeholders(ui::tr(pattern), {{"action", action}});
      return std::string(ui::tr(verb)) + " " + action;
    }
  }
  return std::string(ui::tr(title));
}

}  // namespace quirelet::gui

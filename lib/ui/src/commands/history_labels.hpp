#pragma once
// The undo history's labels in the interface language. The engine names each step in English,
// some with a document's own word in them (a field, a file, an information key); that word
// stays as it is while the words around it are translated.
#include <string>
#include <string_view>

namespace quirelet::gui {

// The display text of an engine history label: its translation, else the translated form of
// "Fill in {name}", "Insert pages from {name}", "Set the image of {name}", "Edit script of
// {name}", "Import {name}" or "Change {key}" that it has, else the label itself.
[[nodiscard]] std::string history_label(std::string_view label);

// A menu title: "Undo {label}" and "Redo {label}" with the label as history_label shows it
// (through the catalog's "Undo {action}" template, else "Undo", a space and the label), any
// other title translated whole.
[[nodiscard]] std::string translate_command_title(std::string_view title);

}  // namespace quirelet::gui

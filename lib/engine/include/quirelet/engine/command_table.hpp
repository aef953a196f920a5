#pragma once
// The window program's commands: one constant row each, in the order menus and lists show them.
// The command-line program carries the same table, so that its command list and command runner
// name, title and enable commands exactly as the window's menus do.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/edit/stamp_marks.hpp"

namespace quirelet::engine {

// A keyboard shortcut; `command` is the platform's command modifier, Ctrl on this platform.
struct CommandShortcut {
  std::string_view key;
  bool command = false;
  bool shift = false;
  bool ctrl = false;
};

// When a command applies; evaluated against the active document by Engine::command_available.
// The names are the command table's, which the window reads (`TwoPageView`); the availability
// rules call some of them otherwise: DocumentOpen, FieldsFillable, FieldsEditable, StampPresent
// with a kind for the three ...Present marks, FullAccess, RemovableSecurity, CoverPageLayout.
enum class CommandEnablement : std::uint8_t {
  Always,
  Document,
  PageEditing,
  ContentEditing,
  Commenting,
  FormFilling,
  CommentsPresent,
  FieldsPresent,
  RedactionMarksPresent,
  HeaderFooterPresent,
  WatermarkPresent,
  BackgroundPresent,
  SecurityChangeable,
  SecurityRemovable,
  CanUndo,
  CanRedo,
  TwoPageView,
};

// The page mark a class asks to be present; none for the classes that ask for no mark.
[[nodiscard]] std::optional<edit::StampKind> required_page_mark(CommandEnablement kind);

struct CommandSpec {
  // The menu-bar menu that lists the row ("File", "Edit", "View", "Pages", "Help"), if any.
  std::optional<std::string_view> group;
  std::string_view id;
  // English, and the translation key of the label shown.
  std::string_view label;
  std::string_view icon;
  std::optional<CommandShortcut> shortcut;
  CommandEnablement enablement;
  // The shortcut also fires while a widget has the keyboard focus; false only for undo and redo,
  // so that a focused text field keeps its own undo keys.
  bool while_typing = true;
};

inline constexpr std::size_t kCommandCount = 183;

[[nodiscard]] std::span<const CommandSpec> command_table() noexcept;
// The first row whose id equals `id` exactly (no case folding, no trimming), or null.
[[nodiscard]] const CommandSpec* find_command(std::string_view id) noexcept;
// "Ctrl" (once, for the command or the control flag), "Shift", then the key, joined by "+".
[[nodiscard]] std::string format_shortcut_label(const CommandShortcut& shortcut);

}  // namespace quirelet::engine

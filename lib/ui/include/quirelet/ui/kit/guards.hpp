/*
 * Each constructor opens a Dear ImGui scope and the destructor closes it, so guards in one block
 * close in reverse order of declaration, the nesting the library requires. Give a guard a name: an
 * unnamed temporary would close at the end of its own statement. Copying is deleted because a copy
 * would close the same scope twice.
 */
#pragma once
// Every Begin/End and Push/Pop pair of Dear ImGui as a scope: the library asserts (and so
// aborts) on an unbalanced pair, and an early return must never leave one open.
#include <imgui.h>

namespace quirelet::ui::kit {

// End runs even when Begin returned false (collapsed or fully clipped), as the library demands;
// `visible()` only tells the caller that drawing the contents can be skipped.
class WindowGuard {
 public:
  WindowGuard(const char* name, bool* open, ImGuiWindowFlags flags) : visible_(ImGui::Begin(name, open, flags)) {}
  ~WindowGuard() { ImGui::End(); }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  [[nodiscard]] bool visible() const noexcept { return visible_; }

 private:
  bool visible_;
};

class ChildGuard {
 public:
  ChildGuard(const char* id, ImVec2 size, bool border, ImGuiWindowFlags flags)
      : visible_(ImGui::BeginChild(id, size, border, flags)) {}
  ~ChildGuard() { ImGui::EndChild(); }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  [[nodiscard]] bool visible() const noexcept { return visible_; }

 private:
  bool visible_;
};

// Keeps equal labels apart: two rows that each hold a "Delete" button get different ids under
// PushID(0) and PushID(1).
class IdGuard {
 public:
  explicit IdGuard(const char* id) { ImGui::PushID(id); }
  explicit IdGuard(int id) { ImGui::PushID(id); }
  ~IdGuard() { ImGui::PopID(); }
  IdGuard(const IdGuard&) = delete;
  IdGuard& operator=(const IdGuard&) = delete;
};

class StyleVarGuard {
 public:
  // The overload must match the variable's own type, float for Alpha but ImVec2 for WindowPadding;
  // the compiler accepts a mismatch and the library asserts at run time.
  StyleVarGuard(ImGuiStyleVar var, float value) { ImGui::PushStyleVar(var, value); }
  StyleVarGuard(ImGuiStyleVar var, ImVec2 value) { ImGui::PushStyleVar(var, value); }
  ~StyleVarGuard() { ImGui::PopStyleVar(); }
  StyleVarGuard(const StyleVarGuard&) = delete;
  StyleVarGuard& operator=(const StyleVarGuard&) = delete;
};

class StyleColorGuard {
 public:
  StyleColorGuard(ImGuiCol slot, ImU32 color) { ImGui::PushStyleColor(slot, color); }
  ~StyleColorGuard() { ImGui::PopStyleColor(); }
  StyleColorGuard(const StyleColorGuard&) = delete;
  StyleColorGuard& operator=(const StyleColorGuard&) = delete;
};

class DisabledGuard {
 public:
  // Passing false still pushes a level, so EndDisabled is always due; it does not re-enable
  // widgets inside an outer disabled scope.
  explicit DisabledGuard(bool disabled) { ImGui::BeginDisabled(disabled); }
  ~DisabledGuard() { ImGui::EndDisabled(); }
  DisabledGuard(const DisabledGuard&) = delete;
  DisabledGuard& operator=(const DisabledGuard&) = delete;
};

class GroupGuard {
 public:
  GroupGuard() { ImGui::BeginGroup(); }
  ~GroupGuard() { ImGui::EndGroup(); }
  GroupGuard(const GroupGuard&) = delete;
  GroupGuard& operator=(const GroupGuard&) = delete;
};

class ClipRectGuard {
 public:
  // The final true intersects with the current clip: x 50 to 150 inside 0 to 100 leaves 50 to 100.
  ClipRectGuard(ImDrawList* list, ImVec2 min, ImVec2 max) : list_(list) { list_->PushClipRect(min, max, true); }
  ~ClipRectGuard() { list_->PopClipRect(); }
  ClipRectGuard(const ClipRectGuard&) = delete;
  ClipRectGuard& operator=(const ClipRectGuard&) = delete;

 private:
  // Not owned; it must outlive the guard.
  ImDrawList* list_;
};

// Guards whose End is called only when Begin returned true.
class ComboGuard {
 public:
  ComboGuard(const char* label, const char* preview, ImGuiComboFlags flags)
      : open_(ImGui::BeginCombo(label, preview, flags)) {}
  ~ComboGuard() {
    // EndCombo on a closed combo would unbalance the library's popup stack.
    if (open_) ImGui::EndCombo();
  }
  ComboGuard(const ComboGuard&) = delete;
  ComboGuard& operator=(const ComboGuard&) = delete;
  [[nodiscard]] bool open() const noexcept { return open_; }

 private:
  bool open_;
};

class TooltipGuard {
 public:
  TooltipGuard() { ImGui::BeginTooltip(); }
  ~TooltipGuard() { ImGui::EndTooltip(); }
  TooltipGuard(const TooltipGuard&) = delete;
  TooltipGuard& operator=(const TooltipGuard&) = delete;
};

}  // namespace quirelet::ui::kit

#include "quirelet/ui/kit/dialog_footer.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace quirelet::ui::kit {
namespace {

// Items drawn into the dialog's window while its body's scrolling window is the current one.
// The dialog's layout cursor is given back afterwards: the body still ends where it was going
// to, and the modal frame reserves the rows' height under it.
class DrawInDialog {
 public:
  explicit DrawInDialog(ImGuiWindow* dialog)
      : context_(*ImGui::GetCurrentContext()),
        body_(context_.CurrentWindow),
        table_(context_.CurrentTable),
        item_(context_.LastItemData),
        dialog_(dialog),
        cursor_(dialog->DC.CursorPos),
        prev_line_(dialog->DC.CursorPosPrevLine),
        line_size_(dialog->DC.CurrLineSize),
        prev_line_size_(dialog->DC.PrevLineSize),
        baseline_(dialog->DC.CurrLineTextBaseOffset),
        prev_baseline_(dialog->DC.PrevLineTextBaseOffset) {
    context_.CurrentWindow = dialog;
    context_.CurrentTable = nullptr;
  }
  ~DrawInDialog() {
    ImGuiWindowTempData& layout = dialog_->DC;
    layout.CursorPos = cursor_;
    layout.CursorPosPrevLine = prev_line_;
    layout.CurrLineSize = line_size_;
    layout.PrevLineSize = prev_line_size_;
    layout.CurrLineTextBaseOffset = baseline_;
    layout.PrevLineTextBaseOffset = prev_baseline_;
    context_.CurrentWindow = body_;
    context_.CurrentTable = table_;
    context_.LastItemData = item_;
  }
  DrawInDialog(const DrawInDialog&) = delete;
  DrawInDialog& operator=(const DrawInDialog&) = delete;

 private:
  ImGuiContext& context_;
  ImGuiWindow* body_;
  ImGuiTable* table_;
  ImGuiLastItemData item_;
  ImGuiWindow* dialog_;
  ImVec2 cursor_;
  ImVec2 prev_line_;
  ImVec2 line_size_;
  ImVec2 prev_line_size_;
  float baseline_;
  float prev_baseline_;
};

// The leading items from the row's start, then the buttons on the same line from its right end.
int row_with_leading(Ui& ui, std::span<const RowButton> buttons, float width, const Palette& palette,
                     const std::function<void()>& leading) {
  if (leading) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    leading();
    // With no buttons laid from the right, what `leading` drew is the whole row.
    if (buttons.empty()) return -1;
    ImGui::SetCursorScreenPos(start);
  }
  return button_row(ui, buttons, width, palette);
}

}  // namespace

int dialog_end_row(Ui& ui, std::span<const RowButton> buttons, float width, const Palette& palette,
                   const std::function<void()>& leading) {
  DialogFooter* footer = ui.dialog_footer();
  if (footer == nullptr || footer->body == nullptr || ImGui::GetCurrentWindow() != footer->body) {
    return row_with_leading(ui, buttons, width, palette, leading);
  }
  ImGuiWindow* body = footer->body;
  const ImGuiStyle& style = ImGui::GetStyle();
  // The row keeps to the dialog's content column and to what the body shows of it.
  const float left = footer->dialog->DC.CursorStartPos.x;
  const float visible = body->WorkRect.Max.x - left;
  // The body's own end puts the dialog's cursor one item spacing under it; rows follow there.
  const float start = body->Pos.y + body->Size.y + style.ItemSpacing.y;
  const float top = start + footer->height;
  const DrawInDialog in_dialog(footer->dialog);
  ImGui::SetCursorScreenPos(ImVec2(left, top));
  const int clicked = row_with_leading(ui, buttons, std::min(width, visible), palette, leading);
  footer->height = ImGui::GetCursorScreenPos().y - start;
  return clicked;
}

}  // namespace quirelet::ui::kit

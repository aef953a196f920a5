// The two overlays at the bottom centre of the window: the progress card of a background job,
// and above it the status notice, the latest message, gone 3.5 seconds after it was first drawn.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Both overlays are drawn inverse to the theme: dark in the light theme, light in the dark one.
ui::Rgba overlay_fill(bool dark) {
  return dark ? ui::Rgba{0xec, 0xec, 0xef, 255} : ui::Rgba{0x2a, 0x2a, 0x2f, 255};
}
constexpr float kCancelFontSize = 12.5F;
constexpr float kBarHeight = 6;

ui::Rgba overlay_ink(bool dark) {
  return dark ? ui::Rgba{0x22, 0x22, 0x26, 255} : ui::Rgba{0xff, 0xff, 0xff, 255};
}

// The Cancel button's row with the space above it, in the button's own face.
float cancel_row_height(ui::kit::Ui& ui) {
  const ui::kit::FontScope face(ui, ui::kMediumFamily, kCancelFontSize);
  return 4 + ImGui::GetFrameHeight();
}

// The job's label on the left and, level with it, the percentage shown at the right end.
void job_progress_percent(ui::kit::Ui& ui, ImVec2 origin, float label_height, float width, float shown, ui::Rgba ink) {
  const ui::kit::FontScope small(ui, ui::kMediumFamily, 12);
  const std::string percent = std::to_string(progress_percent(shown)) + "%";
  const ImVec2 size = ImGui::CalcTextSize(percent.c_str());
  ImGui::GetWindowDrawList()->AddText(ImVec2(origin.x + width - size.x, origin.y + (label_height - size.y) / 2),
                                      ui::kit::color(ui::kit::scaled(ink, 0.7F)), percent.c_str());
}

void job_progress_header(ui::kit::Ui& ui, const JobProgress& job, float width, float shown, ui::Rgba ink) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float label_height = ImGui::GetTextLineHeight();
  ui::kit::label(ui, job.label);
  job_progress_percent(ui, origin, label_height, width, shown, ink);
}

// The bar: its track, the accent fill up to the shown fraction and a light band sweeping over it.
void job_progress_bar(ui::kit::Ui& ui, const JobProgress& job, float width, float shown, float target,
                      const ui::Palette& palette, ui::Rgba ink, double now) {
  // Assistive tools read the job's own target, not the gliding value the bar shows.
  char done[32];
  std::snprintf(done, sizeof done, "%g", static_cast<double>(target) * 100);
  const ui::kit::Response bar = ui::kit::custom_widget(ui, {.id = "job_progress_bar",
                                                            .size = {width, kBarHeight},
                                                            .role = ui::kit::Role::ProgressIndicator,
                                                            .label = job.label,
                                                            .value = std::string(done),
                                                            .clickable = false});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(bar.rect.x0), static_cast<float>(bar.rect.y0));
  const ImVec2 max(static_cast<float>(bar.rect.x1), static_cast<float>(bar.rect.y1));
  list->AddRectFilled(min, max, ui::kit::color(ui::kit::scaled(ink, 0.18F)), 3);
  const float fill_width = width * shown;
  if (fill_width <= 0.5F) return;
  const ImVec2 fill_max(min.x + fill_width, max.y);
  list->AddRectFilled(min, fill_max, ui::kit::color(palette.accent), 3);
  // A light band sweeps over the fill at 160 points a second.
  list->PushClipRect(min, fill_max, true);
  const float x0 = min.x - 48 + static_cast<float>(std::fmod(now * 160, fill_width + 48));
  const ImU32 stripes[] = {IM_COL32(255, 255, 255, 26), IM_COL32(255, 255, 255, 56), IM_COL32(255, 255, 255, 26)};
  for (int i = 0; i < 3; ++i) {
    const float left = x0 + 16.0F * static_cast<float>(i);
    list->AddRectFilled(ImVec2(left, min.y), ImVec2(left + 16, max.y), stripes[i]);
  }
  list->PopClipRect();
}

// Right-aligned under the bar; true when clicked.
bool job_progress_cancel(ui::kit::Ui& ui, float width, ui::Rgba ink) {
  ImGui::Dummy(ImVec2(0, 4));
  const ui::kit::FontScope face_font(ui, ui::kMediumFamily, kCancelFontSize);
  const std::string cancel_label(ui::tr("Cancel"));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + width - ImGui::CalcTextSize(cancel_label.c_str()).x -
                       2 * ImGui::GetStyle().FramePadding.x);
  // The theme's button fills suit the theme's own background; on the inverse card the hover fill
  // would hide the light label, so the button is tinted with the card's ink instead.
  const ui::kit::StyleColorGuard face(ImGuiCol_Button, ui::kit::color(ui::kit::scaled(ink, 0.14F)));
  const ui::kit::StyleColorGuard hover(ImGuiCol_ButtonHovered, ui::kit::color(ui::kit::scaled(ink, 0.24F)));
  const ui::kit::StyleColorGuard press(ImGuiCol_ButtonActive, ui::kit::color(ui::kit::scaled(ink, 0.32F)));
  return ui::kit::button(ui, cancel_label, {.id = "job_cancel"}).clicked;
}

// The card's body; true when its Cancel button was clicked.
bool job_progress_contents(ui::kit::Ui& ui, const JobProgress& job, float width, float shown, float target,
                           const ui::Palette& palette, ui::Rgba ink, double now) {
  const ui::kit::StyleColorGuard text(ImGuiCol_Text, ui::kit::color(ink));
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
  job_progress_header(ui, job, width, shown, ink);
  ImGui::Dummy(ImVec2(0, 6));
  job_progress_bar(ui, job, width, shown, target, palette, ink, now);
  return job.cancellable && job_progress_cancel(ui, width, ink);
}

void status_notice_contents(ui::kit::Ui& ui, const std::string& message, ui::Rgba ink) {
  const ui::kit::StyleColorGuard text(ImGuiCol_Text, ui::kit::color(ink));
  ui::kit::label(ui, message);
}

}  // namespace

void App::draw_job_progress(ui::shell::Context& context) {
  chrome_.status_card_height = 0;
  if (!chrome_.job_progress) return;
  const JobProgress& job = *chrome_.job_progress;
  const ui::Palette palette = chrome_palette();
  const ui::Rgba fill = overlay_fill(palette.dark);
  const ui::Rgba ink = overlay_ink(palette.dark);
  const float target = progress_target(job.fraction);
  const double now = context.time();
  const float shown = chrome_.job_shown.at(target, now);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float width = progress_card_width(viewport->WorkSize.x);
  const float button_row = job.cancellable ? cancel_row_height(ui_) : 0;
  const float body_height = ImGui::GetFontSize() + 6 + kBarHeight + button_row;
  // The toolkit places areas on whole points: a card of a fractional height would end a point
  // short of its place above the window's bottom edge, and the notice above it with it.
  const float card_height = std::ceil(body_height + 24);
  const ImVec2 at(viewport->WorkPos.x + viewport->WorkSize.x / 2 - width / 2 - 16,
                  viewport->WorkPos.y + viewport->WorkSize.y - 28 - card_height);
  bool cancel = false;
  {
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::AreaScope area(ui_, "job_progress", at, ui::kit::Layer::Tooltip);
    const ui::kit::StyleColorGuard background(ImGuiCol_ChildBg, ui::kit::color(fill));
    const ui::kit::StyleVarGuard corner(ImGuiStyleVar_ChildRounding, 10);
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(16, 12));
    const ui::kit::ChildGuard body("job_progress_body", ImVec2(width + 32, card_height), false,
                                   ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    cancel = job_progress_contents(ui_, job, width, shown, target, palette, ink, now);
  }
  chrome_.status_card_height = card_height;
  context.request_repaint_after(0.033);
  // The card shows whichever job runs: the optimisation is stopped here, page recognition takes
  // the request on its next poll.
  if (cancel && optimize_.job_running()) {
    cancel_optimize();
  } else if (cancel) {
    request_job_cancel();
  }
}

void App::draw_status_notice(ui::shell::Context& context) {
  if (status_.empty()) return;
  const double now = context.time();
  // A notice posted at the end of a long job is first drawn long after its frame began: its
  // time starts when it is drawn, so that it stays its full time.
  if (chrome_.status_time == 0) chrome_.status_time = context.now();
  if (now - chrome_.status_time > kStatusSeconds) {
    status_.clear();
    chrome_.status_time = 0;
    return;
  }
  const ui::Palette palette = chrome_palette();
  const ui::Rgba fill = overlay_fill(palette.dark);
  const ui::Rgba ink = overlay_ink(palette.dark);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float width = notice_max_width(viewport->WorkSize.x);
  const float text_width = std::min(width, ImGui::CalcTextSize(status_.c_str()).x + 1);
  const float wrapped_height = ImGui::CalcTextSize(status_.c_str(), nullptr, false, text_width).y;
  const float card_height = wrapped_height + 20;
  const ImVec2 at(
      viewport->WorkPos.x + viewport->WorkSize.x / 2 - text_width / 2 - 16,
      viewport->WorkPos.y + viewport->WorkSize.y -
          notice_bottom_offset(chrome_.job_progress ? std::optional(chrome_.status_card_height) : std::nullopt) -
          card_height);
  {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    const ui::kit::AreaScope area(ui_, "status_notice", at, ui::kit::Layer::Tooltip);
    const ui::kit::StyleColorGuard background(ImGuiCol_ChildBg, ui::kit::color(fill));
    const ui::kit::StyleVarGuard corner(ImGuiStyleVar_ChildRounding, 8);
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(16, 10));
    const ui::kit::ChildGuard body("notice_body", ImVec2(text_width + 32, card_height), false,
                                   ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
    status_notice_contents(ui_, status_, ink);
  }
  context.request_repaint_after(0.1);
}

}  // namespace quirelet::gui

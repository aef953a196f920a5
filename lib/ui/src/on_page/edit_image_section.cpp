// The Edit image section of the tools panel's edit page, shown while a picture the program added
// is selected: quarter turns, flips, a new picture from a file, and the crop of each side.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <variant>

#include "app/document_files.hpp"
#include "app/picked_files.hpp"
#include "chrome/chrome_widgets.hpp"
#include "on_page/content_edit_area.hpp"
#include "on_page/image_item_edits.hpp"
#include "on_page/picture_preset.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

struct TurnButton {
  std::string_view id;
  std::string_view icon;
  std::string_view hover;
  ImageItemTurn turn;
};

constexpr std::array<TurnButton, 4> kTurnButtons = {{
    {"image-rotate-ccw", "rotate-ccw", "Rotate counterclockwise", ImageItemTurn::RotateCounterclockwise},
    {"image-rotate-cw", "rotate-cw", "Rotate clockwise", ImageItemTurn::RotateClockwise},
    {"image-flip-h", "flip-horizontal-2", "Flip horizontal", ImageItemTurn::FlipHorizontal},
    {"image-flip-v", "flip-vertical-2", "Flip vertical", ImageItemTurn::FlipVertical},
}};

// What a click in the row of image buttons asks for.
struct ReplacePicture {};
using EditImageAnswer = std::variant<std::monostate, edit::AddedItemKind::Image, ReplacePicture>;

// The quarter turns, flips and the new picture of the selected image, side by side.
void edit_image_row(ui::kit::Ui& ui, const ui::Palette& palette, const edit::AddedItemKind::Image& image,
                    EditImageAnswer& answer) {
  for (const TurnButton& button : kTurnButtons) {
    if (glyph_button(ui, palette, {.id = button.id, .icon = button.icon, .hover = ui::tr(button.hover), .size = 28})
            .clicked) {
      answer = turned_image(image, button.turn);
    }
    ImGui::SameLine(0, 2);
  }
  if (glyph_button(ui, palette,
                   {.id = "image-replace", .icon = "replace", .hover = ui::tr("Replace image"), .size = 28})
          .clicked) {
    answer = ReplacePicture{};
  }
}

// The crop of each side in percent. A drag shows its value as it goes and commits when it ends;
// a typed or stepped value commits at once. True while a field is held.
bool crop_edges_row(ui::kit::Ui& ui, std::array<double, 4>& percents, bool& commit) {
  bool held = false;
  constexpr std::array<const char*, 4> kEdges = {"L", "B", "R", "T"};
  // The fields' accessible names; the letters beside them stand for these.
  constexpr std::array<const char*, 4> kEdgeNames = {"Crop left", "Crop bottom", "Crop right", "Crop top"};
  constexpr float kLetterGap = 4;
  constexpr float kEdgeGap = 8;
  // The four fields share what the panel leaves beside the letters and gaps, so that the row
  // ends inside the panel whatever its width and the interface scale.
  float letters = 0;
  for (const char* edge : kEdges) letters += ImGui::CalcTextSize(edge).x;
  const float spare = ImGui::GetContentRegionAvail().x - letters - 4 * kLetterGap - 3 * kEdgeGap;
  const float field_width = std::max(spare / 4, 24.0F);
  for (std::size_t i = 0; i < kEdges.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, kEdgeGap);
    // The letter on its field's text line.
    if (i == 0) ImGui::AlignTextToFramePadding();
    ui::kit::label(ui, kEdges[i]);
    ImGui::SameLine(0, kLetterGap);
    ImGui::SetNextItemWidth(field_width);
    const ui::kit::Response r =
        ui::kit::decimal_field(ui, kEdgeNames[i], percents[i], 0, 45, "%.0f%%", ui::kit::DragSpeed{0.5F});
    // Held down is dragging: the toolkit counts a drag only past its threshold, while the field
    // already moves its value on the first points, and those moves must not commit.
    const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    if ((r.changed && !dragging) || ImGui::IsItemDeactivatedAfterEdit()) commit = true;
    held = held || ImGui::IsItemActive();
  }
  return held;
}

}  // namespace

void ContentEditArea::draw_edit_image_section(const ui::Palette& palette, const edit::AddedItem& item) {
  const auto* image = std::get_if<edit::AddedItemKind::Image>(&item.kind);
  if (image == nullptr) return;
  ui::kit::Ui& ui = app_.ui();
  const engine::AddedItemRef ref{item.page_index, item.stream_id.number};
  ui::kit::section_heading(ui, "Edit image", palette);
  EditImageAnswer answer;
  edit_image_row(ui, palette, *image, answer);
  if (std::holds_alternative<ReplacePicture>(answer)) replace_added_image(ref);
  {
    const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui, ui::tr("Crop (% trimmed from each side)"));
  }
  std::array<double, 4> percents = held_crop_.value_or(crop_percents(image->crop));
  bool commit = false;
  const bool held = crop_edges_row(ui, percents, commit);
  held_crop_ = held && !commit ? std::optional(percents) : std::nullopt;
  std::optional<edit::AddedItemKind::Image> changed;
  if (const auto* updated = std::get_if<edit::AddedItemKind::Image>(&answer)) {
    changed = *updated;
  } else if (commit) {
    changed = cropped_image(*image, percents);
  }
  if (changed) (void)app_.apply_edit(engine::EditOperation::EditAddedItem{*changed, ref});
}

void ContentEditArea::replace_added_image(engine::AddedItemRef ref) {
  if (answered_by_preset(app_.preset_path(),
                         [&](const std::string& path) { replace_added_image_from_file(ref, path); }))
    return;
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Replace image"));
  request.filters = {
      {std::string(ui::tr("Images")), {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(request), DocumentBinding::of_active_tab(app_),
                           replace_added_image_answer(ref));
}

PickerCallback ContentEditArea::replace_added_image_answer(engine::AddedItemRef ref) {
  return [this, ref](App&, std::vector<std::string> paths) {
    if (!paths.empty() && !paths.front().empty()) replace_added_image_from_file(ref, paths.front());
  };
}

void ContentEditArea::replace_added_image_from_file(engine::AddedItemRef ref, const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) {
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", bytes.error()}}));
    return;
  }
  (void)app_.apply_edit(engine::EditOperation::ReplaceAddedImage{picked_file_name(path), std::move(*bytes), ref});
}

}  // namespace quirelet::gui

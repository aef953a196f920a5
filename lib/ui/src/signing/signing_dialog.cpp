// The signing dialog's choose and signing steps: the list of digital IDs, the "Sign as" screen
// with its appearance preview and options, and Sign, which opens the chosen ID and asks where the
// signed file goes. Writing it is sign_and_save's (signing_save.cpp).
#include <imgui.h>

#include <functional>

#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/windows_store.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "signing/digital_id_rules.hpp"
#include "signing/signing_area.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kRowHeight = 52;
constexpr float kListHeight = 220;
constexpr float kPreviewHeight = 96;

void digital_id_list(ui::kit::Ui& ui, const std::vector<DigitalIdEntry>& ids, SignDialogState& state,
                     const ui::Palette& palette) {
  if (ids.empty()) {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui, tr("No digital IDs yet."));
    return;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const DigitalIdEntry& entry = ids[i];
    const bool selected = state.selected_id == i;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const auto row = ui::kit::area_button(ui, "digital_id_" + std::to_string(i), entry.name, ImVec2(width, kRowHeight));
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImVec2 bottom(top.x + width, top.y + kRowHeight);
    if (selected) {
      list.AddRectFilled(top, bottom, ui::kit::to_color(palette.selection), 6);
    } else if (row.hovered) {
      list.AddRectFilled(top, bottom, ui::kit::to_color(palette.hover), 6);
    }
    ui::kit::paint_icon(ui, ImVec2(top.x + 10, top.y + 15), ImVec2(top.x + 30, top.y + 35), "badge-check", 20,
                        palette.accent);
    {
      const FontScope name(ui, ui::kSemiboldFamily, 13);
      list.AddText(ImVec2(top.x + 40, top.y + 9), ui::kit::to_color(palette.text), entry.name.c_str());
    }
    {
      // The detail line is a label of its own, so that assistive technology reads it too; a long
      // one ends in an ellipsis at the row's end rather than running past the dialog.
      const ImVec2 after = ImGui::GetCursorScreenPos();
      const FontScope detail(ui, ui::kInterFont, 11.5F);
      ImGui::SetCursorScreenPos(ImVec2(top.x + 40, top.y + 28));
      truncated_text(ui, digital_id_detail_line(entry), ui::kit::to_color(palette.text_secondary), width - 50);
      ImGui::SetCursorScreenPos(after);
    }
    if (row.clicked || row.double_clicked) state.selected_id = i;
    if (row.double_clicked) {
      state.step = SignDialogStep::SignAs;
      state.error.reset();
    }
  }
}

void appearance_checkboxes(ui::kit::Ui& ui, SignDialogState& state) {
  const std::pair<std::string_view, bool*> boxes[] = {{"Name", &state.show_name},
                                                      {"Date", &state.show_date},
                                                      {"Reason", &state.show_reason},
                                                      {"Location", &state.show_location},
                                                      {"Distinguished name", &state.show_dn},
                                                      {"Labels", &state.show_labels}};
  bool first = true;
  for (const auto& [label, value] : boxes) {
    if (!first) ImGui::SameLine();
    first = false;
    (void)ui::kit::check_box(ui, tr(label), *value);
  }
}

// Text laid out at `size` points wrapped to `wrap`, drawn with its top at `y`.
void preview_text(ImDrawList& list, ImFont* font, float size, ImU32 colour, ImVec2 at, float wrap,
                  const std::string& text) {
  list.AddText(font, size, at, colour, text.c_str(), nullptr, wrap);
}

float preview_text_height(ImFont* font, float size, float wrap, const std::string& text) {
  return font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str()).y;
}

// Imitates the widget the signing code draws; its texts are the signing code's, not translated.
void appearance_preview(ui::kit::Ui& ui, const SignDialogState& state, std::string_view name,
                        const ui::Palette& palette) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, kPreviewHeight));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 bottom(top.x + width, top.y + kPreviewHeight);
  list.AddRectFilled(top, bottom, palette.dark ? IM_COL32(244, 244, 244, 255) : IM_COL32(255, 255, 255, 255), 4);
  list.AddRect(top, bottom, ui::kit::to_color(palette.border), 4, 0, 1);
  const ImVec2 inner_min(top.x + 10, top.y + 10);
  const ImVec2 inner_max(bottom.x - 10, bottom.y - 10);
  const float inner_width = inner_max.x - inner_min.x;
  const float middle = (inner_min.y + inner_max.y) / 2;
  ImFont* font = ImGui::GetFont();
  float column = inner_min.x;
  if (state.show_name) {
    const std::string shown(name);
    const float wrap = inner_width / 2 - 6;
    const float height = preview_text_height(font, 22, wrap, shown);
    preview_text(list, font, 22, IM_COL32(0, 0, 0, 255), ImVec2(inner_min.x, middle - height / 2), wrap, shown);
    column = (inner_min.x + inner_max.x) / 2 + 6;
  }
  std::string details;
  for (const std::string& line : preview_detail_lines(state, name)) {
    if (!details.empty()) details += '\n';
    details += line;
  }
  if (details.empty()) return;
  const float wrap = inner_max.x - column;
  const float height = preview_text_height(font, 11, wrap, details);
  preview_text(list, font, 11, IM_COL32(32, 32, 32, 255), ImVec2(column, middle - height / 2), wrap, details);
  (void)ui;
}

// The three levels in value order, the current one marked; choosing one stores its level.
void certification_permission_choice(ui::kit::Ui& ui, CertificationPermission& permission) {
  std::vector<std::string> items;
  for (const std::string_view label : kCertifyLevelLabels) items.emplace_back(tr(label));
  const std::size_t current = permission == 1 ? 0 : permission == 3 ? 2 : 1;
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr("Permitted actions after certifying"), items[current], items, current, picked, 300)
          .changed) {
    permission = static_cast<CertificationPermission>(picked + 1);
  }
}

// Returns whether the frame asks to sign. The labels stand in a column as wide as the widest of
// them, so a long translation never runs under its control.
bool sign_options_section(ui::kit::Ui& ui, SignDialogState& state, const DigitalIdEntry& entry,
                          const ui::Palette& palette) {
  ui::kit::LabelGrid grid(ui, "sign-options", {.column_gap = 12, .row_gap = 8});
  if (!grid.open()) return false;
  if (state.certify) {
    grid.label(tr("Permitted actions after certifying"));
    certification_permission_choice(ui, state.certify_level);
  }
  grid.label(tr("Reason"));
  (void)ui::kit::text_field(ui, tr("Reason"), state.reason, field_options(260, false, std::string(tr("Optional"))));
  grid.label(tr("Location"));
  (void)ui::kit::text_field(ui, tr("Location"), state.location, field_options(260, false, std::string(tr("Optional"))));
  if (is_windows_store_path(entry.path) || is_keychain_path(entry.path)) {
    grid.label({});
    muted_text(ui,
               tr(is_windows_store_path(entry.path)
                      ? "The key is in the Windows certificate store, which may ask to allow Vellumor to use it."
                      : "The key is in the macOS Keychain, which may ask to allow Vellumor to use it."),
               palette);
    return false;
  }
  grid.label(tr("Digital ID password"));
  (void)ui::kit::text_field(ui, tr("Digital ID password"), state.password, field_options(200, true));
  return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
}

// The ID named by the entry, opened; the error's text when it can't be.
std::expected<sign::DigitalId, std::string> open_digital_id(const DigitalIdEntry& entry, std::string_view password,
                                                            const platform::CertificateStoreSettings& store) {
  if (is_keychain_path(entry.path)) {
    return std::unexpected(entry.path + ": Keychain identities are only available on macOS");
  }
  if (is_windows_store_path(entry.path)) {
    auto found = sign::find_windows_store_id(store, entry.path);
    if (!found) return std::unexpected(found.error().fmt());
    return std::move(*found);
  }
  const auto bytes = read_file_bytes(entry.path);
  if (!bytes) return std::unexpected(path_error_text(entry.path, bytes.error()));
  auto id = sign::read_digital_id(*bytes, password);
  if (!id) return std::unexpected(digital_id_error_text(id.error()));
  return std::move(*id);
}

// What the bottom row of a screen asked for in this frame: the button at its left end, the
// primary button or "Cancel".
struct FooterChoice {
  bool left = false;
  bool primary = false;
  bool cancel = false;
};

// "Continue" at the right edge, off until an ID is chosen, and "Cancel" to its left; the index
// of the one clicked, or -1.
int continue_cancel_buttons(ui::kit::Ui& ui, bool chosen, float width, const ui::Palette& palette,
                            const std::function<void()>& leading) {
  const RowButton buttons[] = {{tr("Continue"), true, chosen, continue_button}, {tr("Cancel"), false, true}};
  return right_to_left_buttons(ui, buttons, width, palette, leading);
}

// "Sign" at the right edge and "Cancel" to its left; the index of the one clicked, or -1.
int sign_cancel_buttons(ui::kit::Ui& ui, float width, const ui::Palette& palette,
                        const std::function<void()>& leading) {
  const RowButton buttons[] = {{tr("Sign"), true, true}, {tr("Cancel"), false, true}};
  return right_to_left_buttons(ui, buttons, width, palette, leading);
}

// One row: `left` at the left end, the two buttons `right` draws from the right end of the same
// line.
template <class Right>
FooterChoice footer_row(ui::kit::Ui& ui, std::string_view left, const ui::Palette& palette, Right right) {
  FooterChoice choice;
  const std::function<void()> leading = [&] {
    choice.left = ui::kit::text_pill_button(ui, tr(left), false, palette).clicked;
  };
  const int clicked = right(leading);
  choice.primary = clicked == 0;
  choice.cancel = clicked == 1;
  return choice;
}

// The choose screen's row: "Configure New Digital ID", then Continue and Cancel.
FooterChoice choose_id_footer(ui::kit::Ui& ui, bool chosen, float width, const ui::Palette& palette) {
  return footer_row(ui, "Configure New Digital ID", palette, [&](const std::function<void()>& leading) {
    return continue_cancel_buttons(ui, chosen, width, palette, leading);
  });
}

// The signing screen's row: "Back", then Sign and Cancel.
FooterChoice sign_dialog_footer(ui::kit::Ui& ui, float width, const ui::Palette& palette) {
  return footer_row(ui, "Back", palette, [&](const std::function<void()>& leading) {
    return sign_cancel_buttons(ui, width, palette, leading);
  });
}

}  // namespace

void SigningArea::show_sign_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  if (!state_.dialog) {
    outcome.close = true;
    return;
  }
  SignDialogState& state = *state_.dialog;
  bool close = true;
  switch (state.step) {
    case SignDialogStep::ChooseId: close = draw_choose_id_step(state, palette, width); break;
    case SignDialogStep::Configure: close = configure_step(state, palette, width); break;
    case SignDialogStep::SignAs: close = draw_sign_as_step(state, palette, width); break;
  }
  if (close) outcome.close = true;
}

bool SigningArea::draw_choose_id_step(SignDialogState& state, const ui::Palette& palette, float width) {
  dialog_heading(app_.ui(), "Sign with a Digital ID");
  ui::kit::label(app_.ui(), tr("Choose the digital ID that you want to use for signing:"));
  ui::kit::space_between(6);
  const std::vector<DigitalIdEntry> ids = app_.settings().digital_ids;
  // Each row is followed by the item spacing, so a list that fits shows no scroll bar.
  const float rows = ids.empty() ? ImGui::GetTextLineHeightWithSpacing()
                                 : (kRowHeight + ImGui::GetStyle().ItemSpacing.y) * static_cast<float>(ids.size());
  {
    const ui::kit::ChildGuard scroll("digital_ids", ImVec2(width, std::min(kListHeight, rows + 4)), false, 0);
    digital_id_list(app_.ui(), ids, state, palette);
  }
  ui::kit::space_before_end_row(10);
  const FooterChoice footer = choose_id_footer(app_.ui(), state.selected_id.has_value(), width, palette);
  if (footer.left) {
    state.step = SignDialogStep::Configure;
    state.error.reset();
  }
  if (footer.primary && state.selected_id) {
    state.step = SignDialogStep::SignAs;
    state.error.reset();
  }
  return footer.cancel;
}

bool SigningArea::draw_sign_as_step(SignDialogState& state, const ui::Palette& palette, float width) {
  const std::vector<DigitalIdEntry>& ids = app_.settings().digital_ids;
  if (!state.selected_id || *state.selected_id >= ids.size()) {
    state.step = SignDialogStep::ChooseId;
    return false;
  }
  const DigitalIdEntry entry = ids[*state.selected_id];
  const std::string verb(tr(state.certify ? "Certify" : "Sign"));
  {
    const std::string title = ui::fill_placeholders(tr("{verb} as \"{name}\""), {{"verb", verb}, {"name", entry.name}});
    const FontScope heading(app_.ui(), ui::kSemiboldFamily, 18);
    ui::kit::label(app_.ui(), title);
  }
  ui::kit::space_between(4);
  ImGui::Separator();
  ui::kit::space_between(8);
  if (signature_is_visible(state)) {
    {
      const FontScope section(app_.ui(), ui::kSemiboldFamily, 12.5F);
      ui::kit::label(app_.ui(), tr("Appearance"));
    }
    appearance_preview(app_.ui(), state, entry.name, palette);
    appearance_checkboxes(app_.ui(), state);
    ui::kit::space_between(6);
  } else {
    muted_text(app_.ui(), tr("The signature will be invisible."), palette);
  }
  bool sign = sign_options_section(app_.ui(), state, entry, palette);
  ImGui::Dummy(ImVec2(0, 6));
  signing_error_line(app_.ui(), state.error);
  const FooterChoice footer = sign_dialog_footer(app_.ui(), width, palette);
  if (footer.left) {
    state.step = SignDialogStep::ChooseId;
    state.error.reset();
    return false;
  }
  if (footer.cancel) return true;
  sign = sign || footer.primary;
  return sign && start_signing(state);
}

bool SigningArea::start_signing(SignDialogState& state) {
  if (!app_.flush_pending_edits()) {
    state.error = std::string();
    return false;
  }
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) {
    state.error = "no document";
    return false;
  }
  const std::vector<DigitalIdEntry>& ids = app_.settings().digital_ids;
  if (!state.selected_id || *state.selected_id >= ids.size()) {
    state.error = "Choose a digital ID.";
    return false;
  }
  auto id = open_digital_id(ids[*state.selected_id], state.password, certificate_store());
  if (!id) {
    state.error = id.error();
    return false;
  }
  const std::uint64_t document = tab->document_id;
  const engine::DocumentSession* session = app_.engine().find(document);
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = signed_file_name(session != nullptr ? session->display_name : std::string());
  // The key lives only until the file is written or the attempt ends.
  auto pending =
      std::make_shared<PendingSignature>(PendingSignature{sign_options_from(state), std::move(*id), document});
  const bool shown = app_.request_file_dialog(
      platform::FileDialogKind::SaveFile, std::move(request), DocumentBinding::of_active_tab(app_),
      [this, pending](App&, std::vector<std::string> paths) { sign_save_callback(paths, *pending); });
  if (!shown) state.error = std::string();
  return shown;
}

void SigningArea::sign_save_callback(const std::vector<std::string>& paths, const PendingSignature& pending) {
  if (paths.empty()) return;
  auto signed_file = sign_and_save(pending, paths.front());
  // The engine's and the writer's own words: shown as they are, not looked up in the catalog.
  if (!signed_file && !signed_file.error().empty()) app_.show_error(signed_file.error());
}

}  // namespace quirelet::gui

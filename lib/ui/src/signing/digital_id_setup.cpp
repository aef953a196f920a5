// The signing dialog's Configure step: use a digital ID from a PKCS #12 or PEM file, or make a
// new self-signed one saved to a password-protected file in the "Digital IDs" folder. Either
// way one entry joins the list and becomes the selection; no key or password is kept.
#include <imgui.h>

#include <functional>

#include "dialogs/dialog_buttons.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/digital_id_rules.hpp"
#include "signing/signing_area.hpp"
#include "signing/signing_widgets.hpp"

namespace quirelet::gui {
namespace {

constexpr float kGridRowGap = 8;

using ui::tr;

// The key kinds' list; they are technical names and stay in English.
void key_kind_choices(ui::kit::Ui& ui, std::size_t& key_kind) {
  std::vector<std::string> kinds;
  for (const NewIdKeyKind& kind : new_id_key_kinds) kinds.emplace_back(kind.label);
  const std::size_t current = std::min(key_kind, kinds.size() - 1);
  std::size_t picked = 0;
  if (ui::kit::choice_box(ui, tr("Key Algorithm"), kinds[current], kinds, current, picked, 200).changed) {
    key_kind = picked;
  }
}

void new_id_form(ui::kit::Ui& ui, ui::kit::LabelGrid& grid, DigitalIdSetup& setup) {
  const std::pair<std::string_view, std::string*> texts[] = {{"Name", &setup.name},
                                                             {"Organizational Unit", &setup.organizational_unit},
                                                             {"Organization Name", &setup.organization},
                                                             {"Email Address", &setup.email}};
  for (const auto& [label, text] : texts) {
    grid.label(tr(label));
    (void)ui::kit::text_field(ui, tr(label), *text, field_options(260));
  }
  grid.label(tr("Country/Region"));
  (void)ui::kit::text_field(ui, tr("Country/Region"), setup.country, field_options(60, false, "US", 2));
  grid.label(tr("Key Algorithm"));
  key_kind_choices(ui, setup.key_kind);
  grid.label(tr("Password"));
  (void)ui::kit::text_field(ui, tr("Password"), setup.password, field_options(200, true));
  grid.label(tr("Confirm Password"));
  (void)ui::kit::text_field(ui, tr("Confirm Password"), setup.confirm_password, field_options(200, true));
}

// The path field and "Browse…" right after it; returns whether "Browse…" was clicked.
bool id_file_path_row(ui::kit::Ui& ui, std::string& file_path) {
  (void)ui::kit::text_field(ui, tr("File (.p12, .pfx)"), file_path, field_options(220));
  ImGui::SameLine();
  return ui::kit::button(ui, tr("Browse…")).clicked;
}

// Returns whether "Browse…" was clicked.
bool id_file_form(ui::kit::Ui& ui, ui::kit::LabelGrid& grid, DigitalIdSetup& setup) {
  grid.label(tr("File (.p12, .pfx)"));
  const bool browse = id_file_path_row(ui, setup.file_path);
  grid.label(tr("Password"));
  (void)ui::kit::text_field(ui, tr("Password"), setup.file_password, field_options(200, true));
  return browse;
}

// Save (or Continue) and Cancel, right to left; the index of the one clicked, else -1.
int save_cancel_buttons(ui::kit::Ui& ui, bool create_new, float width, const ui::Palette& palette,
                        const std::function<void()>& leading) {
  const RowButton buttons[] = {{tr(create_new ? "Save" : "Continue"), true, true}, {tr("Cancel"), false, true}};
  return right_to_left_buttons(ui, buttons, width, palette, leading);
}

struct FooterClicks {
  bool back = false;
  int right = -1;
};

// The bottom row: "Back" on the left once digital IDs exist, the confirming buttons on the right.
FooterClicks configure_footer(ui::kit::Ui& ui, bool has_ids, bool create_new, float width, const ui::Palette& palette) {
  FooterClicks clicks;
  std::function<void()> back;
  if (has_ids) back = [&] { clicks.back = ui::kit::text_pill_button(ui, tr("Back"), false, palette).clicked; };
  clicks.right = save_cancel_buttons(ui, create_new, width, palette, back);
  return clicks;
}

// The common end of a successful Continue or Save: the new entry selected, the form as new.
void finish_setup(SignDialogState& state, std::size_t index) {
  state.selected_id = index;
  state.step = SignDialogStep::ChooseId;
  state.error.reset();
  state.setup = DigitalIdSetup{};
}

}  // namespace

bool SigningArea::configure_step(SignDialogState& state, const ui::Palette& palette, float width) {
  DigitalIdSetup& setup = state.setup;
  dialog_heading(app_.ui(), "Configure a Digital ID for Signing");
  if (ui::kit::radio_option(app_.ui(), tr("Use a Digital ID from a file"), !setup.create_new, palette).clicked) {
    setup.create_new = false;
  }
  if (ui::kit::radio_option(app_.ui(), tr("Create a new Digital ID (self-signed, saved to a password-protected file)"),
                            setup.create_new, palette)
          .clicked) {
    setup.create_new = true;
  }
  // The grid's cells carry half its row gap above the first row: that half is part of the 8.
  ui::kit::space_between(8 - kGridRowGap / 2);
  bool browse = false;
  {
    // Labels and their controls in a grid whose label column is as wide as its widest label.
    ui::kit::LabelGrid grid(app_.ui(), setup.create_new ? "new-id" : "id-file",
                            {.column_gap = 12, .row_gap = kGridRowGap});
    if (grid.open() && setup.create_new) {
      new_id_form(app_.ui(), grid, setup);
    } else if (grid.open()) {
      browse = id_file_form(app_.ui(), grid, setup);
    }
  }
  if (setup.create_new) {
    muted_text(app_.ui(),
               tr("Valid for 5 years, for digital signatures. Self-signed IDs are usually not trusted by others."),
               palette);
  }
  if (state.error && !state.error->empty()) {
    ui::kit::space_between(6);
    signing_error_line(app_.ui(), state.error);
  } else {
    ui::kit::space_before_end_row(6);
  }
  const auto [back, clicked] =
      configure_footer(app_.ui(), !app_.settings().digital_ids.empty(), setup.create_new, width, palette);
  if (back) {
    state.step = SignDialogStep::ChooseId;
    state.error.reset();
  }
  if (clicked == 0) {
    if (setup.create_new) {
      save_new_digital_id(state);
    } else {
      continue_with_id_file(state);
    }
  }
  if (browse) browse_digital_id_file();
  return clicked == 1;
}

void SigningArea::continue_with_id_file(SignDialogState& state) {
  const std::string path = state.setup.file_path;
  const auto bytes = read_file_bytes(path);
  if (!bytes) {
    state.error = path_error_text(path, bytes.error());
    return;
  }
  auto id = sign::read_digital_id(*bytes, state.setup.file_password);
  if (!id) {
    state.error = digital_id_error_text(id.error());
    return;
  }
  const std::size_t index = remember_digital_id(app_.digital_ids(), path, id->certificate);
  finish_setup(state, index);
}

void SigningArea::save_new_digital_id(SignDialogState& state) {
  const DigitalIdSetup setup = state.setup;
  if (auto refused = new_id_form_error(setup)) {
    state.error = std::move(*refused);
    return;
  }
  auto made = make_new_digital_id(setup, app_.engine().now_seconds());
  if (!made) {
    state.error = made.error();
    return;
  }
  const auto folder = digital_ids_folder(app_.recovery_folder());
  if (!folder) {
    state.error = "There is no folder to save the digital ID in.";
    return;
  }
  std::error_code created;
  std::filesystem::create_directories(*folder, created);
  if (created) {
    state.error = created.message();
    return;
  }
  const std::string stem = file_stem_from_name(base::trim_unicode_white_space(setup.name));
  auto written = write_new_digital_id_file(*folder, stem, made->file);
  if (!written) {
    state.error = written.error();
    return;
  }
  const std::size_t index = remember_digital_id(app_.digital_ids(), written->string(), made->certificate);
  finish_setup(state, index);
}

void SigningArea::browse_digital_id_file() {
  platform::FileDialogSpec request;
  request.filters = {{std::string(tr("Digital ID")), {"p12", "pfx"}}};
  const std::uint64_t generation = app_.dialog_generation();
  (void)app_.request_file_dialog(
      platform::FileDialogKind::OpenFile, std::move(request), {},
      [this, generation](App&, std::vector<std::string> paths) { digital_id_file_picked(generation, paths); });
}

void SigningArea::digital_id_file_picked(std::uint64_t generation, const std::vector<std::string>& paths) {
  // An answer for a signing dialog that another dialog has replaced meanwhile, or that has closed
  // or been opened anew, is dropped: the path belongs to the form it was asked for.
  if (paths.empty() || !state_.dialog || app_.dialog_generation() != generation ||
      !app_.dialog_is_open(ModalDialog::Kind::Sign)) {
    return;
  }
  state_.dialog->setup.file_path = paths.front();
}

}  // namespace quirelet::gui

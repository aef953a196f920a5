// The Preferences dialog: the interface language, the defaults documents open with, the name on
// new comments, Fill & Sign, the date format, the certificate store and JavaScript.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dialogs/dialog_buttons.hpp"
#include "home/home_paint.hpp"
#include "home/preferences_area.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/locale.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr ImU32 kErrorRed = IM_COL32(209, 59, 59, 255);

std::string text(std::string_view english) {
  return std::string(tr(english));
}

ui::kit::TextFieldOptions field_options(std::size_t char_limit, float width) {
  ui::kit::TextFieldOptions options;
  options.char_limit = char_limit;
  options.width = width;
  return options;
}

// Labels stand before their controls, and every labelled control starts at the same column.
constexpr float kLabelColumn = 180;
constexpr float kLabelGap = 8;
constexpr float kChoiceWidth = 240;
// The zoom row holds three choices and the number: they stand closer than other rows' choices.
constexpr float kZoomGap = 4;
// Room for "6400%" inside the number field's padding.
constexpr float kLeastZoomWidth = 56;
// The space between one row and the next.
constexpr float kRowGap = 2;

// A label longer than its column breaks into lines within it, so it never runs under the
// control beside it.
void row_label(ui::kit::Ui& ui, std::string_view english) {
  ImGui::AlignTextToFramePadding();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kLabelColumn - kLabelGap);
  (void)ui::kit::label(ui, tr(english));
  ImGui::PopTextWrapPos();
  ImGui::SameLine(kLabelColumn);
}

// The author written on comments made from now on, at most the settings' length.
void name_on_new_comments_field(ui::kit::Ui& ui, std::string& author) {
  row_label(ui, "Name on new comments");
  (void)ui::kit::text_field(ui, tr("Name on new comments"), author, field_options(ui::kMaxAuthorCharacters, 220));
}

void heading(ui::kit::Ui& ui, std::string_view english, ImU32 tint) {
  ImGui::Dummy(ImVec2(0, 8));
  sized_label(ui, tr(english), 13, tint, ui::kSemiboldFamily);
}

// The store folder is a setting like any other; its password opens the folder's files for this
// run only, so it is held by the signing area and never written with the settings.
void certificate_store_row(AreaContext& app, ui::GuiSettings& settings, std::string& password, ImU32 muted) {
  ui::kit::Ui& ui = app.ui();
  row_label(ui, "Certificate store folder");
  (void)ui::kit::text_field(ui, tr("Certificate store folder"), settings.certificate_store, field_options(0, 180));
  ImGui::SameLine();
  if (ui::kit::button(ui, tr("Choose folder…")).clicked) {
    platform::FileDialogSpec request;
    request.title = std::string(tr("Certificate store folder"));
    (void)app.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                                  [&settings](App&, std::vector<std::string> paths) {
                                    if (!paths.empty()) settings.certificate_store = paths.front();
                                  });
  }
  row_label(ui, "Store password");
  ui::kit::TextFieldOptions secret = field_options(0, 200);
  secret.password = true;
  (void)ui::kit::text_field(ui, tr("Store password"), password, secret);
  sized_label(ui,
              tr("When you sign, the digital IDs in this folder's PKCS #12 files are listed after the ones you added. "
                 "The password opens them until Vellumor closes; it is never saved."),
              kBodySize, muted);
}

// How a row of choices is drawn: round radio buttons, or labels of which the chosen one is
// shown selected.
enum class ChoiceLook : std::uint8_t { Radio, Selectable };

// One choice per button, in one row after the label, `gap` points apart (the toolkit's item
// spacing when negative). A button that would pass the dialog's right edge starts a further line
// under the first one, so that long labels stay inside the dialog.
template <class Value, std::size_t N>
void choice_row(ui::kit::Ui& ui, std::string_view english, Value& value,
                const std::pair<std::string_view, Value> (&choices)[N], ChoiceLook look, float gap = -1) {
  row_label(ui, english);
  // The dialog's wrap position is its right edge.
  const float right = ImGui::GetCurrentWindow()->DC.TextWrapPos;
  const ImGuiStyle& style = ImGui::GetStyle();
  int chosen = static_cast<int>(value);
  for (std::size_t i = 0; i < N; ++i) {
    const auto& [label, choice] = choices[i];
    const std::string_view text = tr(label);
    if (i > 0) {
      ImGui::SameLine(0, gap);
      const float mark = look == ChoiceLook::Radio ? ImGui::GetFrameHeight() + style.ItemInnerSpacing.x : 0;
      const float needed = mark + ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
      if (right > 0 && ImGui::GetCursorPosX() + needed > right) {
        ImGui::NewLine();
        ImGui::SetCursorPosX(kLabelColumn);
      }
    }
    if (look == ChoiceLook::Selectable) {
      if (ui::kit::selectable_label(ui, chosen == static_cast<int>(choice), text).clicked) value = choice;
    } else if (ui::kit::radio_button(ui, text, chosen, static_cast<int>(choice)).changed) {
      value = choice;
    }
  }
}

// The open list of the language drop-down: "Auto", then the languages by their own names, each
// marked only when it is the stored value exactly; a chosen line stores its value and closes.
void language_choices(ui::kit::ChoiceList& list, std::string& language) {
  if (list.line(text("Auto"), language == "auto")) language = "auto";
  for (const ui::UiLanguage& choice : ui::ui_languages()) {
    const std::string code(choice.code());
    if (list.line(choice.native_name(), language == code)) language = code;
  }
}

// A new choice is the window's language at once.
void interface_language_row(ui::kit::Ui& ui, std::string& language) {
  // The closed face names the language whatever the case of the stored code.
  const ui::UiLanguage* shown = ui::UiLanguage::find(language);
  const std::string face = shown != nullptr ? std::string(shown->native_name()) : std::string(text("Auto"));
  row_label(ui, "Interface language");
  const std::string before = language;
  {
    ui::kit::ChoiceList list(ui, tr("Interface language"), face, kChoiceWidth);
    if (list.open()) language_choices(list, language);
  }
  if (language != before) ui::set_current_language(ui::language_for_setting(language));
}

// The mode and page-display choices are selectable labels in one row, as the Preferences dialog
// itself specifies them (the settings' description of the rows calls them radio buttons).
void workspace_mode_row(ui::kit::Ui& ui, ui::WorkspaceMode& mode) {
  using Mode = ui::WorkspaceMode;
  choice_row<Mode>(ui, "Default workspace mode", mode,
                   {{"All tools", Mode::All},
                    {"Read", Mode::Read},
                    {"Edit", Mode::Edit},
                    {"Convert", Mode::Convert},
                    {"E-Sign", Mode::Sign}},
                   ChoiceLook::Selectable);
}

// "Single page" stands before "Two-page view", whose stored value is the smaller.
void page_display_row(ui::kit::Ui& ui, ui::PageLayout& layout) {
  using Layout = ui::PageLayout;
  choice_row<Layout>(
      ui, "Default page display", layout,
      {{"Continuous scrolling", Layout::Continuous}, {"Single page", Layout::Single}, {"Two-page view", Layout::TwoUp}},
      ChoiceLook::Selectable);
}

// The JavaScript switch: ticked while scripts may run; only a click that changes it writes the
// engine's flag.
void javascript_preference_row(ui::kit::Ui& ui, bool& javascript_off, ImU32 muted) {
  bool scripts = !javascript_off;
  if (ui::kit::check_box(ui, tr("Enable Acrobat JavaScript"), scripts).changed) javascript_off = !scripts;
  sized_label(ui,
              tr("Scripts run in a sandbox without file or network access. A script that asks to open a web page "
                 "needs your permission first. With JavaScript off, Acrobat's standard format, validate and "
                 "calculate functions still work."),
              kBodySize, muted);
}

constexpr std::string_view kDatePresets[] = {
    "m/d/yyyy",    "mm/dd/yyyy", "d/m/yyyy",    "dd/mm/yyyy",  "dd.mm.yyyy",   "yyyy-mm-dd",
    "yyyy.mm.dd.", "d mmm yyyy", "d mmmm yyyy", "mmm d, yyyy", "mmmm d, yyyy", "dddd, mmmm d, yyyy",
};

}  // namespace

void PreferencesArea::draw(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  engine::Engine& engine = app_.engine();
  // The dialog frame draws in the toolkit's own colours; text follows them.
  const ImU32 title = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 muted = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  ui::GuiSettings& s = settings_;
  // Nothing scrolls: the dialog grows to hold every choice, its OK button right below them. The
  // rows stand closer than elsewhere so that it still fits the window in the longer languages,
  // whose choices and hints take a second line.
  const ui::kit::StyleVarGuard rows(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kRowGap));

  interface_language_row(ui, s.language);
  heading(ui, "Documents and view", title);
  workspace_mode_row(ui, s.default_mode);
  sized_label(ui, tr("Used when opening PDFs. An explicit launch or control mode takes precedence for the session."),
              kBodySize, muted);
  page_display_row(ui, s.default_layout);
  // The dialog grows to what it holds, so the row ends at the body's edge rather than past it.
  default_zoom_row(ImGui::GetWindowContentRegionMin().x + width);
  sized_label(ui,
              tr("Used when a PDF doesn't ask for a layout or zoom. Continuous scrolling never snaps between pages."),
              kBodySize, muted);
  (void)ui::kit::check_box(ui, tr("Reopen the files that were open when Vellumor last closed"), s.reopen_last_session);
  heading(ui, "Identity", title);
  name_on_new_comments_field(ui, author_name_);
  heading(ui, "Fill & Sign", title);
  (void)ui::kit::check_box(ui, tr("Flatten Fill & Sign when saving"), s.flatten_fill_sign);
  sized_label(ui, tr("Text, marks and signatures become part of the page. Other comments stay editable."), kBodySize,
              muted);
  heading(ui, "Date format", title);
  date_pattern_row(muted);
  // Kept beyond the listed rows: where the window would open the system's certificate store at
  // start-up, this platform's store is a folder of PKCS #12 files that only the user can name.
  heading(ui, "Digital IDs", title);
  certificate_store_row(app_, s, signing_.store_password(), muted);
  heading(ui, "JavaScript", title);
  javascript_preference_row(ui, engine.javascript_off, muted);
  ImGui::Dummy(ImVec2(0, 10));
  // Every choice is already in effect: closing only keeps them.
  if (dialog_action_row(ui, "OK", std::span<const std::string_view>(), width, palette)) outcome.close = true;
}

void PreferencesArea::default_zoom_row(float right) {
  ui::kit::Ui& ui = app_.ui();
  ui::DefaultZoom& zoom = settings_.default_zoom;
  using Kind = ui::DefaultZoom::Kind;
  choice_row<Kind>(ui, "Default zoom", zoom.kind,
                   {{"Fit to width", Kind::FitWidth}, {"Zoom to page level", Kind::FitPage}, {"Custom", Kind::Custom}},
                   ChoiceLook::Radio, kZoomGap);
  ImGui::SameLine(0, kZoomGap);
  // Dragged one percent per point or typed; a fit choice keeps the number for later.
  double percent = std::round(static_cast<double>(zoom.factor) * 100);
  ui::kit::NumberFieldOptions options;
  options.min = 8;
  options.max = 6400;
  options.suffix = "%";
  options.width = std::max(right - ImGui::GetCursorPosX(), kLeastZoomWidth);
  if (ui::kit::number_field(ui, tr("Custom zoom"), percent, options).changed) {
    zoom.kind = ui::DefaultZoom::Kind::Custom;
    zoom.factor = static_cast<float>(std::round(percent)) / 100.0F;
  }
}

std::optional<std::string> sample_date_language(const engine::Engine& engine) {
  if (engine.date_language) return engine.date_language;
  return std::string(ui::current_language().code());
}

void PreferencesArea::fill_sign_dates_row() {
  ui::kit::Ui& ui = app_.ui();
  const engine::Engine& engine = app_.engine();
  const std::string current = engine.date_format.value_or("m/d/yyyy");
  row_label(ui, "Fill & Sign dates");
  // A pattern of one's own is no line of the list; the closed box then says so.
  const bool preset = std::ranges::find(kDatePresets, current) != std::end(kDatePresets);
  const std::string closed = preset ? date_format_choice_label(engine, current) : text("Custom");
  ui::kit::ChoiceList list(ui, tr("Fill & Sign dates"), closed, kChoiceWidth);
  if (list.open()) fill_sign_date_choices(current, list);
}

void PreferencesArea::fill_sign_date_choices(std::string_view current, ui::kit::ChoiceList& list) {
  engine::Engine& engine = app_.engine();
  for (const std::string_view preset : kDatePresets) {
    if (!list.line(date_format_choice_label(engine, preset), preset == current, {}, true)) continue;
    // A refused pattern changes nothing and leaves the list open; the presets always parse.
    if (engine::set_date_format(engine, preset)) {
      date_pattern_edit_.reset();
      ui::kit::ChoiceList::close();
    }
  }
}

std::string date_format_choice_label(const engine::Engine& engine, std::string_view pattern) {
  const auto sample = engine::format_today(engine, std::string(pattern), sample_date_language(engine));
  return (sample ? *sample : std::string()) + "   " + std::string(pattern);
}

void date_language_combo(ui::kit::Ui& ui, engine::Engine& engine, float width) {
  const auto& locales = engine::date_locales();
  const std::string same =
      ui::fill_placeholders(tr("Same as interface ({language})"), {{"language", ui::current_language().native_name()}});
  std::vector<std::string> rows{same};
  // A stored code the table does not know marks no line and reads as the first.
  std::optional<std::size_t> selected;
  if (!engine.date_language) selected = 0;
  for (std::size_t i = 0; i < locales.size(); ++i) {
    rows.emplace_back(locales[i].name);
    if (engine.date_language && *engine.date_language == locales[i].code) selected = i + 1;
  }
  row_label(ui, "Language");
  std::size_t picked = selected.value_or(0);
  if (ui::kit::choice_box(ui, tr("Language"), rows[selected.value_or(0)], rows, selected, picked, width).changed) {
    (void)engine::check_date_locale(engine,
                                    picked == 0 ? std::nullopt : std::optional<std::string>(locales[picked - 1].code));
  }
}

void PreferencesArea::date_pattern_row(std::uint32_t muted) {
  ui::kit::Ui& ui = app_.ui();
  engine::Engine& engine = app_.engine();
  fill_sign_dates_row();
  row_label(ui, "Pattern");
  std::string working = date_pattern_edit_.value_or(engine.date_format.value_or("m/d/yyyy"));
  const ui::kit::Response field = ui::kit::text_field(ui, tr("Pattern"), working, field_options(64, 160));
  if (field.changed) {
    (void)engine::set_date_format(engine, working);
    date_pattern_edit_ = working;
  }
  const bool valid = engine::parse_date_format(working).has_value();
  if (!field.has_focus && valid) date_pattern_edit_.reset();
  const std::optional<std::string> language = sample_date_language(engine);
  // The preview stands under the field, in the controls' column, where the Preferences dialog
  // puts it (the settings' description of the row has it after the field).
  ImGui::SetCursorPosX(kLabelColumn);
  if (auto today = engine::format_today(engine, working, language); today && valid) {
    sized_label(ui, ui::fill_placeholders(tr("Today: {date}"), {{"date", *today}}), kBodySize, muted);
  } else {
    const auto parsed = engine::parse_date_format(working);
    sized_label(ui, parsed ? today.error() : parsed.error(), kBodySize, kErrorRed);
  }
  // Fill & Sign writes Western European text only: say which letters of the date it cannot hold.
  if (auto stored = engine::format_today(engine, engine.date_format.value_or("m/d/yyyy"), language)) {
    if (const std::string missing = engine::missing_winansi_chars(*stored); !missing.empty()) {
      sized_label(ui,
                  ui::fill_placeholders(tr("{chars} can't be written into the PDF yet: Fill & Sign text is Western "
                                           "European only. Pick a numeric format such as dd.mm.yyyy."),
                                        {{"chars", missing}}),
                  kBodySize, kErrorRed);
    }
  }
  date_language_combo(ui, engine, kChoiceWidth);
  sized_label(ui,
              ui::fill_placeholders(tr("yyyy or yy year · m or mm month · mmm or mmmm month name · d or dd day · ddd "
                                       "or dddd weekday. H, h, M, s and t are time letters and can't be used on their "
                                       "own: put {escape} before a letter to show it as is."),
                                    {{"escape", "\\"}}),
              kBodySize, muted);
}

}  // namespace quirelet::gui

// The dialogs of the home area: Preferences, About and the offer to recover unsaved documents.
// Each control of Preferences writes straight into the value it shows, so the change is seen at
// once and stays however the dialog closes: there is no copy to cancel. The settings record is
// written by the periodic and the final save.
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

#include "app/app.hpp"
#include "home/home_paint.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/ui/app/version.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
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
constexpr float kChoiceWidth = 240;

void row_label(ui::kit::Ui& ui, std::string_view english) {
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(ui, tr(english));
  ImGui::SameLine(kLabelColumn);
}

void heading(ui::kit::Ui& ui, std::string_view english, ImU32 tint) {
  ImGui::Dummy(ImVec2(0, 8));
  sized_label(ui, tr(english), 13, tint);
}

// The store folder is a setting like any other; its password opens the folder's files for this
// run only, so it is held by the signing area and never written with the settings.
void certificate_store_row(App& app, ui::kit::Ui& ui, std::string& password, ImU32 muted) {
  row_label(ui, "Certificate store folder");
  (void)ui::kit::text_field(ui, tr("Certificate store folder"), app.home().settings.certificate_store,
                            field_options(0, 180));
  ImGui::SameLine();
  if (ui::kit::button(ui, tr("Choose folder…")).clicked) {
    platform::FileDialogRequest request;
    request.title = std::string(tr("Certificate store folder"));
    (void)app.request_file_dialog(platform::FileDialogKind::ChooseFolder, std::move(request), {},
                                  [](App& answered, std::vector<std::string> paths) {
                                    if (!paths.empty()) answered.home().settings.certificate_store = paths.front();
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

template <class Value, std::size_t N>
void choice_row(ui::kit::Ui& ui, std::string_view english, Value& value,
                const std::pair<std::string_view, Value> (&choices)[N]) {
  row_label(ui, english);
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) ImGui::SameLine();
    const auto& [label, choice] = choices[i];
    if (ui::kit::selectable_label(ui, value == choice, tr(label)).clicked) value = choice;
  }
}

constexpr std::string_view kDatePresets[] = {
    "m/d/yyyy",    "mm/dd/yyyy", "d/m/yyyy",    "dd/mm/yyyy",  "dd.mm.yyyy",   "yyyy-mm-dd",
    "yyyy.mm.dd.", "d mmm yyyy", "d mmmm yyyy", "mmm d, yyyy", "mmmm d, yyyy", "dddd, mmmm d, yyyy",
};

std::uint64_t seconds_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

void App::draw_home_dialogs(ui::shell::Context& context) {
  keep_recovery_copies(context.time());
  switch (home_.dialog) {
    case HomeDialog::None: break;
    case HomeDialog::Preferences: draw_preferences(); break;
    case HomeDialog::About: draw_about(); break;
    case HomeDialog::Recovery: draw_recovery(); break;
  }
}

void App::draw_preferences() {
  // The dialog frame draws in the toolkit's own colours; text follows them.
  const ImU32 title = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 muted = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  ui::GuiSettings& s = home_.settings;
  bool open = true;
  int clicked = -1;
  {
    const ui::kit::ModalScope modal(ui_, "preferences", tr("Preferences"), open);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = 520 - 2 * style.WindowPadding.x;
    ImGui::Dummy(ImVec2(width, 0));
    // The title bar, the frame's padding, the button row and a margin above and below stay
    // on screen; the choices scroll when they need more height than is left.
    const float kept = ImGui::GetFrameHeight() + 2 * style.WindowPadding.y + 10 + 28 + 4 * style.ItemSpacing.y + 40;
    {
      const ui::kit::FittedScrollScope body(ui_, "preferences_body", width,
                                            ImGui::GetMainViewport()->WorkSize.y - kept);
      // Interface language: "Auto", then the languages by their own names.
      std::vector<std::string> names{text("Auto")};
      std::size_t selected = 0;
      const auto languages = ui::ui_languages();
      for (std::size_t i = 0; i < languages.size(); ++i) {
        names.emplace_back(languages[i].native_name());
        const std::string_view code = languages[i].code();
        if (code.size() == s.language.size() &&
            std::equal(code.begin(), code.end(), s.language.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
          selected = i + 1;
        }
      }
      row_label(ui_, "Interface language");
      std::size_t picked = selected;
      if (ui::kit::choice_box(ui_, tr("Interface language"), names[selected], names, selected, picked, kChoiceWidth)
              .changed) {
        s.language = picked == 0 ? std::string("auto") : std::string(languages[picked - 1].code());
        ui::set_current_language(ui::language_for_setting(s.language));
      }
      heading(ui_, "Documents and view", title);
      using Mode = ui::WorkspaceMode;
      choice_row<Mode>(ui_, "Default workspace mode", s.default_mode,
                       {{"All tools", Mode::All},
                        {"Read", Mode::Read},
                        {"Edit", Mode::Edit},
                        {"Convert", Mode::Convert},
                        {"E-Sign", Mode::Sign}});
      sized_label(ui_,
                  tr("Used when opening PDFs. An explicit launch or control mode takes precedence for the session."),
                  kBodySize, muted);
      using Layout = ui::PageLayout;
      choice_row<Layout>(ui_, "Default page display", s.default_layout,
                         {{"Continuous scrolling", Layout::Continuous},
                          {"Single page", Layout::Single},
                          {"Two-page view", Layout::TwoUp}});
      using Kind = ui::ZoomSetting::Kind;
      choice_row<Kind>(
          ui_, "Default zoom", s.default_zoom.kind,
          {{"Fit to width", Kind::FitWidth}, {"Zoom to page level", Kind::FitPage}, {"Custom", Kind::Custom}});
      ImGui::SameLine();
      draw_zoom_field();
      sized_label(
          ui_, tr("Used when a PDF doesn't ask for a layout or zoom. Continuous scrolling never snaps between pages."),
          kBodySize, muted);
      (void)ui::kit::check_box(ui_, tr("Reopen the files that were open when Vellumor last closed"),
                               s.reopen_last_session);
      heading(ui_, "Identity", title);
      row_label(ui_, "Name on new comments");
      (void)ui::kit::text_field(ui_, tr("Name on new comments"), s.author,
                                field_options(ui::kMaxAuthorCharacters, 220));
      heading(ui_, "Fill & Sign", title);
      (void)ui::kit::check_box(ui_, tr("Flatten Fill & Sign when saving"), s.flatten_fill_sign);
      sized_label(ui_, tr("Text, marks and signatures become part of the page. Other comments stay editable."),
                  kBodySize, muted);
      heading(ui_, "Date format", title);
      draw_date_pattern_row(muted);
      heading(ui_, "Digital IDs", title);
      certificate_store_row(*this, ui_, signing_.store_password(), muted);
      heading(ui_, "JavaScript", title);
      bool scripts = !engine_.javascript_off;
      if (ui::kit::check_box(ui_, tr("Enable Acrobat JavaScript"), scripts).changed) engine_.javascript_off = !scripts;
      sized_label(ui_,
                  tr("Scripts run in a sandbox without file or network access. A script that asks to open a web page "
                     "needs your permission first. With JavaScript off, Acrobat's standard format, validate and "
                     "calculate functions still work."),
                  kBodySize, muted);
    }
    ImGui::Dummy(ImVec2(0, 10));
    const ui::kit::RowButton buttons[] = {{tr("OK"), true}};
    clicked = ui::kit::button_row(ui_, buttons, width, chrome_palette());
  }
  if (clicked == 0 || !open) {
    // Every choice is already in effect: closing only keeps them.
    home_.date_pattern_edit.reset();
    home_.zoom_edit.reset();
    home_.dialog = HomeDialog::None;
  }
}

void App::draw_zoom_field() {
  ui::ZoomSetting& zoom = home_.settings.default_zoom;
  const auto percent = static_cast<long>(std::lround(static_cast<double>(zoom.factor) * 100));
  std::string typed = home_.zoom_edit.value_or(std::to_string(percent));
  const ui::kit::Response field = ui::kit::text_field(ui_, tr("Custom zoom"), typed, field_options(5, 70));
  ImGui::SameLine(0, 2);
  (void)ui::kit::label(ui_, "%");
  if (field.changed) {
    home_.zoom_edit = typed;
    long number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    if (error == std::errc() && end == typed.data() + typed.size()) {
      zoom.kind = ui::ZoomSetting::Kind::Custom;
      zoom.factor = static_cast<float>(std::clamp(number, 8L, 6400L)) / 100.0f;
    }
  }
  if (!field.has_focus) home_.zoom_edit.reset();
}

// The date language of samples: the stored one, else the interface's.
std::optional<std::string> App::sample_date_language() const {
  if (engine_.date_language) return engine_.date_language;
  return std::string(ui::current_language().code());
}

void App::draw_date_presets() {
  const std::string stored = engine_.date_format.value_or("m/d/yyyy");
  std::vector<std::string> rows;
  // A pattern of one's own is no line of the list; the closed box then says so.
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < std::size(kDatePresets); ++i) {
    const auto sample = engine::format_today(engine_, std::string(kDatePresets[i]), sample_date_language());
    rows.push_back((sample ? *sample : std::string()) + "   " + std::string(kDatePresets[i]));
    if (kDatePresets[i] == stored) selected = i;
  }
  row_label(ui_, "Fill & Sign dates");
  std::size_t picked = selected.value_or(0);
  const std::string closed = selected ? rows[*selected] : text("Custom");
  if (ui::kit::choice_box(ui_, tr("Fill & Sign dates"), closed, rows, selected, picked, kChoiceWidth).changed &&
      picked != selected) {
    if (engine::set_date_format(engine_, kDatePresets[picked])) home_.date_pattern_edit.reset();
  }
}

void App::draw_date_language() {
  const auto& locales = engine::date_locales();
  const std::string same =
      ui::fill_placeholders(tr("Same as interface ({language})"), {{"language", ui::current_language().native_name()}});
  std::vector<std::string> rows{same};
  std::size_t selected = 0;
  for (std::size_t i = 0; i < locales.size(); ++i) {
    rows.emplace_back(locales[i].name);
    if (engine_.date_language && *engine_.date_language == locales[i].code) selected = i + 1;
  }
  row_label(ui_, "Language");
  std::size_t picked = selected;
  if (ui::kit::choice_box(ui_, tr("Language"), rows[selected], rows, selected, picked, kChoiceWidth).changed) {
    (void)engine::check_date_locale(engine_,
                                    picked == 0 ? std::nullopt : std::optional<std::string>(locales[picked - 1].code));
  }
}

void App::draw_date_pattern_row(ImU32 muted) {
  draw_date_presets();
  row_label(ui_, "Pattern");
  std::string working = home_.date_pattern_edit.value_or(engine_.date_format.value_or("m/d/yyyy"));
  const ui::kit::Response field = ui::kit::text_field(ui_, tr("Pattern"), working, field_options(64, 160));
  if (field.changed) {
    (void)engine::set_date_format(engine_, working);
    home_.date_pattern_edit = working;
  }
  const bool valid = engine::parse_date_format(working).has_value();
  if (!field.has_focus && valid) home_.date_pattern_edit.reset();
  const std::optional<std::string> language = sample_date_language();
  if (auto today = engine::format_today(engine_, working, language); today && valid) {
    sized_label(ui_, ui::fill_placeholders(tr("Today: {date}"), {{"date", *today}}), kBodySize, muted);
  } else {
    const auto parsed = engine::parse_date_format(working);
    sized_label(ui_, parsed ? today.error() : parsed.error(), kBodySize, kErrorRed);
  }
  // Fill & Sign writes Western European text only: say which letters of the date it cannot hold.
  if (auto stored = engine::format_today(engine_, engine_.date_format.value_or("m/d/yyyy"), language)) {
    if (const std::string missing = engine::missing_winansi_chars(*stored); !missing.empty()) {
      sized_label(ui_,
                  ui::fill_placeholders(tr("{chars} can't be written into the PDF yet: Fill & Sign text is Western "
                                           "European only. Pick a numeric format such as dd.mm.yyyy."),
                                        {{"chars", missing}}),
                  kBodySize, kErrorRed);
    }
  }
  draw_date_language();
  sized_label(ui_,
              ui::fill_placeholders(tr("yyyy or yy year · m or mm month · mmm or mmmm month name · d or dd day · ddd "
                                       "or dddd weekday. H, h, M, s and t are time letters and can't be used on their "
                                       "own: put {escape} before a letter to show it as is."),
                                    {{"escape", "\\"}}),
              kBodySize, muted);
}

void App::draw_about() {
  bool open = true;
  bool close = false;
  std::optional<std::string_view> command;
  {
    const ui::kit::ModalScope modal(ui_, "about", tr("About Vellumor"), open);
    ImGui::Dummy(ImVec2(380 - 2 * ImGui::GetStyle().WindowPadding.x, 0));
    app_logo(ui_, 112);
    ImGui::Dummy(ImVec2(0, 8));
    const ImU32 tint = ImGui::GetColorU32(ImGuiCol_Text);
    sized_label(ui_, "Vellumor", 24, tint, ui::kSemiboldFamily);
    (void)ui::kit::label(ui_, "Version " + std::string(kVersionLine.substr(kVersionLine.find(' ') + 1)));
    const ImU32 link = colour(chrome_palette().link);
    if (text_link(ui_, help_link_address("help.website"), link)) command = "help.website";
    if (text_link(ui_, help_link_address("help.app_page"), link)) command = "help.app_page";
    (void)ui::kit::label(ui_, "MIT License");
    ImGui::Dummy(ImVec2(0, 8));
    const ui::kit::RowButton close_button[] = {{tr("Close"), true}};
    close = ui::kit::button_row(ui_, close_button, 380 - 2 * ImGui::GetStyle().WindowPadding.x, chrome_palette()) == 0;
  }
  // The dialog stays open while a link opens its page.
  if (command) (void)dispatch_command(*command);
  if (close || !open) home_.dialog = HomeDialog::None;
}

void App::draw_recovery() {
  const ImU32 title = ImGui::GetColorU32(ImGuiCol_Text);
  bool open = true;
  std::optional<bool> recover;
  {
    const ui::kit::ModalScope modal(ui_, "recovery", tr("Recover unsaved documents?"), open);
    ImGui::Dummy(ImVec2(520 - 2 * ImGui::GetStyle().WindowPadding.x, 0));
    const ui::Palette palette = chrome_palette();
    const ImVec2 icon_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22, 22));
    ui::kit::paint_icon(ui_, icon_at, ImVec2(icon_at.x + 22, icon_at.y + 22), "clock-3", 22, palette.accent);
    ImGui::SameLine();
    sized_label(ui_, tr("Recover unsaved documents?"), 18, title, ui::kSemiboldFamily);
    ImGui::Dummy(ImVec2(0, 6));
    (void)ui::kit::label(ui_,
                         tr("Vellumor didn't shut down normally. These documents had changes that were autosaved:"));
    ImGui::Dummy(ImVec2(0, 8));
    const std::uint64_t now = seconds_now();
    {
      // Names in one column, their ages lined up in the next.
      const ui::kit::StyleVarGuard gap(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
      if (ImGui::BeginTable("recoverable", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const RecoveryMeta& record : home_.pending_recovery) {
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          sized_label(ui_, record.name, 13, title, ui::kMediumFamily);
          ImGui::TableNextColumn();
          std::string age = recovery_age_label(record.saved_at, now);
          if (record.encrypted) age += tr(" \u00B7 password-protected");
          sized_label(ui_, age, kBodySize, colour(palette.text_secondary));
        }
        ImGui::EndTable();
      }
    }
    ImGui::Dummy(ImVec2(0, 8));
    const ui::kit::RowButton buttons[] = {{tr("Recover"), true}, {tr("Discard")}};
    const int clicked =
        ui::kit::button_row(ui_, buttons, 520 - 2 * ImGui::GetStyle().WindowPadding.x, chrome_palette());
    if (clicked >= 0) recover = clicked == 0;
  }
  if (recover) {
    home_.dialog = HomeDialog::None;
    if (*recover) {
      recover_documents();
    } else {
      discard_recovered();
    }
  } else if (!open) {
    // Closed without a choice: the copies stay and are offered again at the next start.
    home_.dialog = HomeDialog::None;
  }
}

}  // namespace quirelet::gui

// The options that set the window's state directly, from the command line after the documents
// are open or from the control channel: the view of the active tab, the panels, the dialog, the
// current tool and the persisted preferences. Errors are one line of English, lower case.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <ranges>

#include "app/app.hpp"
#include "on_page/custom_stamp_rules.hpp"
#include "on_page/place_geometry.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/locale.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using Outcome = std::expected<void, std::string>;

Outcome done() {
  return {};
}

Outcome fail(std::string text) {
  return std::unexpected(std::move(text));
}

// The mode a lower-case name stands for; the inverse of `workspace_mode_name` (an enum has no
// members of its own to hold it).
std::optional<ui::WorkspaceMode> parse_workspace_mode(std::string_view word) {
  for (const WorkspaceModeInfo& mode : kWorkspaceModes) {
    if (mode.key == word) return static_cast<ui::WorkspaceMode>(mode.mode);
  }
  return std::nullopt;
}

// The languages' codes in table order after "auto", as the refusal lists them.
std::string language_word_error() {
  std::string list = "auto";
  for (const ui::UiLanguage& language : ui::ui_languages()) {
    list += ", ";
    list += language.code();
  }
  return "language must be one of " + list;
}

// A dialog word names its dialog and, where the menus open it through a command, that command:
// run first, it prepares the dialog's form as the menus do.
struct DialogWord {
  std::string_view word;
  std::string_view command;
  ModalDialog dialog;
};

using Kind = ModalDialog::Kind;

constexpr ModalDialog properties_page(PropertiesTab tab) {
  return ModalDialog{Kind::Properties, std::uint8_t(tab)};
}
constexpr ModalDialog marks(engine::StampKind kind) {
  return ModalDialog{Kind::Marks, std::uint8_t(kind)};
}
constexpr ModalDialog export_of(ExportKind kind) {
  return ModalDialog{Kind::Export, std::uint8_t(kind)};
}

// clang-format off
const DialogWord kDialogWords[] = {
    {"properties", "file.properties", properties_page(PropertiesTab::Description)},
    {"security", "protect.properties", properties_page(PropertiesTab::Security)},
    {"fonts", "", properties_page(PropertiesTab::Fonts)},
    {"advanced", "", properties_page(PropertiesTab::Advanced)},
    {"shortcuts", "help.shortcuts", ModalDialog::of(Kind::Shortcuts)},
    {"split", "page.split", ModalDialog::of(Kind::Split)},
    {"number-pages", "page.number", ModalDialog::of(Kind::NumberPages)},
    {"protect", "protect.password", ModalDialog::of(Kind::Protect)},
    {"page-boxes", "page.boxes", ModalDialog::of(Kind::PageBoxes)},
    {"header-footer", "edit.header_footer", marks(engine::StampKind::HeaderFooter)},
    {"watermark", "edit.watermark", marks(engine::StampKind::Watermark)},
    {"background", "edit.background", marks(engine::StampKind::Background)},
    {"export-image", "export.image", export_of(ExportKind::Image)},
    {"export-text", "export.text", export_of(ExportKind::Text)},
    {"export-all-images", "export.all_images", export_of(ExportKind::AllImages)},
    {"optimize", "optimize.advanced", ModalDialog::of(Kind::Optimize)},
    {"accessibility-options", "", ModalDialog::of(Kind::AccessibilityOptions)},
    {"recognize-text", "ocr.recognize", ModalDialog::of(Kind::RecognizeText)},
    {"js-console", "tools.js_console", ModalDialog::of(Kind::JsConsole)},
    {"document-js", "tools.document_js", ModalDialog::of(Kind::DocumentJs)},
    {"preferences", "app.preferences", ModalDialog::of(Kind::Preferences)},
    {"compare-files", "doc.compare", ModalDialog::of(Kind::CompareFiles)},
    {"action-wizard", "actions.wizard", ModalDialog::of(Kind::ActionWizard)},
    {"pdfa", "standards.pdfa", ModalDialog::of(Kind::PdfA)},
};

// The tools that a command chooses, by their `quick` words.
constexpr std::pair<std::string_view, std::string_view> kQuickCommands[] = {
    {"crop", "page.crop"},         {"link", "edit.link"},           {"redact", "redact.mark"},
    {"add-text", "edit.text"},     {"edit-text", "edit.edit_text"}, {"snapshot", "edit.snapshot"},
    {"marquee-zoom", "view.marquee_zoom"}, {"sign", "sign.digital"}, {"certify", "sign.certify"},
};
// clang-format on

constexpr std::string_view kFieldKinds[] = {"text",   "checkbox", "radio", "combo",    "list",
                                            "button", "image",    "date",  "signature"};
constexpr std::string_view kFillKinds[] = {"text", "check", "cross", "dot", "line", "date", "initials", "signature"};

template <std::size_t N>
bool listed(const std::string_view (&words)[N], std::string_view word) {
  return std::ranges::find(words, word) != std::end(words);
}

}  // namespace

std::optional<std::expected<void, std::string>> App::set_window_option(const std::string& key,
                                                                       const std::string& value) {
  ui::GuiSettings& settings = home_.settings();
  if (key == "mode") {
    const ui::WorkspaceMode mode = parse_workspace_mode(value).value_or(ui::WorkspaceMode::All);
    chrome_area_.choose_workspace_mode(kWorkspaceModes[static_cast<std::size_t>(mode)]);
    chrome_.option_workspace_mode = static_cast<WorkspaceMode>(mode);
    return done();
  }
  if (key == "default-mode") {
    const auto mode = parse_workspace_mode(value);
    if (!mode) return fail("default-mode must be all, read, edit, convert or sign");
    settings.default_mode = *mode;
    return done();
  }
  if (key == "theme") {
    const auto choice = std::ranges::find_if(kThemeMenuEntries, [&](const ThemeMenuEntry& c) {
      std::string lowered(c.key);
      std::ranges::transform(lowered, lowered.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      return lowered == value;
    });
    if (choice == std::end(kThemeMenuEntries)) return fail("theme must be light, dark, or system");
    set_theme_preference(choice->preference);
    return done();
  }
  if (key == "language") {
    const auto word = ui::normalize_language_word(value);
    if (!word) return fail(language_word_error());
    settings.language = std::string(*word);
    ui::set_current_language(ui::language_for_setting(settings.language));
    return done();
  }
  if (key == "author") {
    comment_tools_.comment_tool_settings().author_name = value;
    return done();
  }
  if (key == "date-format") return engine::set_date_format(engine_, value);
  if (key == "date-language") {
    return engine::check_date_locale(engine_, value == "auto" ? std::nullopt : std::optional<std::string>(value));
  }
  if (key == "default-layout") {
    const auto layout = ui::parse_page_layout(value);
    if (!layout) return fail("default-layout must be continuous, single or two-up");
    settings.default_layout = *layout;
    return done();
  }
  if (key == "default-zoom") {
    const auto zoom = ui::parse_default_zoom(value);
    if (!zoom) return fail("default-zoom must be fit-width, fit-page or a percentage from 8 to 6400");
    settings.default_zoom = ui::replaced_default_zoom(settings.default_zoom, *zoom);
    return done();
  }
  if (key == "flatten-fill-sign") {
    if (value != "true" && value != "false") return fail("flatten-fill-sign must be true or false");
    settings.flatten_fill_sign = value == "true";
    return done();
  }
  if (key == "home") {
    active_tab_.reset();
    return done();
  }
  if (key == "left") {
    chrome_.tools_panel_open = value != "closed";
    return done();
  }
  if (key == "tool") {
    if (engine::find_tool(value) == nullptr) return fail("unknown tool " + value);
    chrome_.selected_tool_id = value;
    chrome_.tools_panel_open = true;
    return done();
  }
  if (key == "tools") {
    chrome_.tools_collapsed = value != "collapsed";
    return done();
  }
  if (key == "palette") {
    chrome_.palette_open = true;
    chrome_.palette_query = value;
    return done();
  }
  if (key == "panel") {
    if (value == "none") {
      panels_.side_panel.reset();
      return done();
    }
    // In the order of the side panels' own numbering.
    constexpr std::string_view kPanelWords[] = {"comments",    "bookmarks",  "pages",         "fields", "layers",
                                                "attachments", "signatures", "accessibility", "search", "compare"};
    if (const auto word = std::ranges::find(kPanelWords, value); word != std::end(kPanelWords)) {
      panels_.side_panel = static_cast<SidePanel>(word - std::begin(kPanelWords));
      return done();
    }
    return fail("unknown panel " + value);
  }
  if (key == "preset-path") {
    files_.preset_path = value;
    return done();
  }
  if (key == "no-preset-path") {
    files_.preset_path.reset();
    return done();
  }
  if (key == "preset-picks") {
    // One picked path a line; nothing at all answers as a cancelled dialog.
    std::vector<std::string> picks;
    for (auto line : std::views::split(std::string_view(value), '\n')) {
      if (!line.empty()) picks.emplace_back(line.begin(), line.end());
    }
    files_.preset_picker_answers = std::move(picks);
    return done();
  }
  if (key == "no-preset-picks") {
    files_.preset_picker_answers.reset();
    return done();
  }
  if (key == "dialog") return open_dialog_word(value);
  if (key == "quick") return choose_quick_tool(value);
  return std::nullopt;
}

std::expected<void, std::string> App::open_dialog_word(const std::string& word) {
  if (word == "none") {
    dialogs_.open_dialog.reset();
    return done();
  }
  if (word == "sign" || word == "certify") {
    const DocumentTab* tab = workspace_.active_tab();
    SignRequest request;
    request.page = tab != nullptr ? tab->current_page : 0;
    request.certify = word == "certify";
    signing_.refresh_digital_ids(request);
    return done();
  }
  if (word == "signature") {
    fill_sign_.open_pad(false, true);
    return done();
  }
  const auto found = std::ranges::find(kDialogWords, word, &DialogWord::word);
  if (found == std::end(kDialogWords)) {
    dialogs_.open_dialog = ModalDialog::of(Kind::About);
    return done();
  }
  // The menu command readies the dialog's own state (a fresh password form, the page boxes and
  // page range of the current document): opened bare, a dialog would show what an earlier use
  // left in it. The dialog opens also where its command is refused (no document, a restricted
  // one): the option sets the dialog, and the dialog itself shows what it can do then.
  if (!found->command.empty()) (void)run_control_command(std::string(found->command));
  dialogs_.open_dialog = found->dialog;
  return done();
}

std::expected<void, std::string> App::choose_quick_tool(const std::string& word) {
  // Choosing a tool that is already chosen keeps it, also where its command toggles.
  const auto run = [&](std::string_view id) {
    return page_view_.page_tool_command() == id ? done() : run_tool_command(id);
  };
  if (word == "select" || word == "hand") {
    page_view_.set_active_tool(word == "hand" ? ActiveTool{ToolFamily::Hand, 0} : ActiveTool{}, {});
    return done();
  }
  if (const auto* quick =
          std::ranges::find(kQuickCommands, word, &std::pair<std::string_view, std::string_view>::first);
      quick != std::end(kQuickCommands)) {
    return run(quick->second);
  }
  const std::string unknown = "unknown tool " + word;
  std::string_view rest = word;
  if (rest.starts_with("measure-")) {
    // Every leading "measure-" goes, not just one, so a name a script prefixed twice still picks its tool.
    while (rest.starts_with("measure-")) rest.remove_prefix(8);
    const auto kind = MeasureTool::from_name(rest);
    if (!kind) return fail(unknown);
    if (page_view_.active_tool() != ActiveTool{ToolFamily::Measure, static_cast<std::uint8_t>(*kind)})
      measure_.choose_tool(*kind);
    return done();
  }
  if (rest.starts_with("custom-stamp-")) {
    const std::string_view digits = rest.substr(13);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return fail("bad stamp " + word);
    }
    if (!scripts_.arm_custom_stamp(index)) {
      return fail("there are " + std::to_string(home_.settings().custom_stamps.size()) + " custom stamps");
    }
    return done();
  }
  if (rest.starts_with("stamp-")) {
    const auto stamp = find_stamp_kind(rest);
    if (!stamp) return fail("unknown stamp " + word);
    place_.arm_stamp(*stamp);
    return done();
  }
  if (rest.starts_with("field-")) {
    rest.remove_prefix(6);
    if (!listed(kFieldKinds, rest)) return fail(unknown);
    return run("form.add." + std::string(rest));
  }
  if (rest.starts_with("fill-")) {
    rest.remove_prefix(5);
    if (!listed(kFillKinds, rest)) return fail(unknown);
    return run("sign.fill." + std::string(rest));
  }
  // Unlike the commands, the option leaves the side panels as they are.
  const auto tool = CommentTool::from_command_id("comment." + word);
  if (!tool) return fail(unknown);
  if (page_view_.active_tool() != ActiveTool{ToolFamily::Comment, static_cast<std::uint8_t>(*tool)})
    comment_tools_.select_comment_tool(*tool);
  return done();
}

}  // namespace quirelet::gui

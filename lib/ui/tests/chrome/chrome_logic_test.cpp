// The chrome's rules that do not need a window: which rows a command group lists, what the
// command palette finds for a query and in what order, how the tab strip sizes its tabs and how
// the progress card and the notice size themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/progress_card.hpp"
#include "chrome/chrome_menu_entries.hpp"
#include "chrome/palette_search.hpp"
#include "chrome/tab_strip_layout.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Titles as the table has them; only the commands that apply without a document are enabled,
// as on the home screen.
CommandLookup home_lookup() {
  return {[](const engine::CommandSpec& c) { return std::string(c.label); },
          [](const engine::CommandSpec& c) { return c.enablement == engine::CommandEnablement::Always; }};
}

std::vector<std::string> ids(const std::vector<PaletteResult>& results) {
  std::vector<std::string> out;
  for (const PaletteResult& r : results) out.push_back(r.command_id.value_or("tool:" + r.tool_id.value_or("")));
  return out;
}

TEST(ChromeMenus, AGroupListsItsRowsInTableOrderWithShortcutsAndTheirGate) {
  const auto file = command_menu_entries("File", home_lookup());
  std::vector<std::string_view> listed;
  for (const CommandEntry& e : file) listed.push_back(e.id);
  const std::vector<std::string_view> expected = {
      "file.open",       "file.open_recent",  "file.pin_folder",  "create.blank",      "create.file",
      "create.multiple", "create.images",     "create.clipboard", "page.combine",      "file.save",
      "file.save_as",    "file.close",        "file.close_all",   "file.revert",       "print.dialog",
      "file.properties", "export.image",      "optimize.reduce",  "optimize.advanced", "export.text",
      "export.docx",     "export.html",       "export.rtf",       "export.all_images", "protect.password",
      "protect.remove",  "protect.properties"};
  EXPECT_EQ(listed, expected);
  struct Case {
    std::string_view group;
    std::string_view id;
    std::string_view title;
    std::string_view shortcut;
    bool enabled;
  };
  const Case cases[] = {
      {"File", "file.open", "Open…", "Ctrl+O", true},
      {"File", "file.save_as", "Save as…", "Ctrl+Shift+S", false},
      {"File", "file.pin_folder", "Pin folder to Home…", "", true},
      {"Edit", "edit.undo", "Undo", "Ctrl+Z", false},
      {"Edit", "app.preferences", "Preferences…", "Ctrl+,", true},
      {"View", "view.read_mode", "Read mode", "Ctrl+H", false},
      {"View", "view.palette", "Find tools and commands…", "Ctrl+K", true},
      {"Help", "help.about", "About Vellumor", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto entries = command_menu_entries(c.group, home_lookup());
    const auto it = std::ranges::find(entries, c.id, &CommandEntry::id);
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->title, c.title);
    EXPECT_EQ(it->shortcut, c.shortcut);
    EXPECT_EQ(it->enabled, c.enabled);
  }
  // The group name is the table's English word, never a translation or another case.
  EXPECT_TRUE(command_menu_entries("file", home_lookup()).empty());
  EXPECT_TRUE(command_menu_entries("Datei", home_lookup()).empty());
}

TEST(ChromeMenus, TheUndoEntryNamesTheLastEdit) {
  CommandLookup lookup = home_lookup();
  lookup.english_title = [](const engine::CommandSpec& c) {
    return c.id == "edit.undo" ? std::string("Undo Rotate page") : std::string(c.label);
  };
  const auto edit = command_menu_entries("Edit", lookup);
  EXPECT_EQ(edit.front().title, "Undo Rotate page");
}

TEST(PaletteMatch, SubstringsScoreTheirOffsetAndScatteredLettersAHundred) {
  struct Case {
    std::string_view text;
    std::string_view query;
    std::optional<std::uint64_t> score;
  };
  const Case cases[] = {
      {"Save as…", "", 0},
      {"Save as…", "save", 0},
      {"Export to text", "text", 10},
      {"Export to text", "ett", 100},
      {"Export to text", "txe", std::nullopt},
      {"ÜBERSICHT", "über", 0},
      {"file.open", "file.op", 0},
      {"", "a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.query));
    EXPECT_EQ(palette_match(c.text, c.query), c.score);
  }
}

TEST(CommandPalette, QueriesFindTheirFirstResults) {
  using engine::ToolStatus;
  const std::vector<engine::ToolInfo> tools = {
      {ToolStatus::available(),
       "measure",
       "Measure objects",
       "ruler",
       {{"Measure",
         {{ToolStatus::available(), "Measure distance", "ruler", "measure.distance"},
          {ToolStatus::planned("M12"), "Radius", "circle", "measure.radius"}}}},
       std::nullopt,
       0},
      {ToolStatus::planned("M9"),
       "scan",
       "Scan & OCR",
       "scan-line",
       {{"Scan", {{ToolStatus::planned("M9"), "Deskew pages", "scan", "scan.deskew"}}}},
       std::nullopt,
       0},
  };
  struct Case {
    std::string_view query;
    std::vector<std::string> first;
  };
  const Case cases[] = {
      // A title that begins with the query ranks before one that has it later.
      {"save", {"file.save", "file.save_as"}},
      {"  SAVE ", {"file.save", "file.save_as"}},
      // Only the id matches: its offset plus 50.
      {"file.op", {"file.open", "file.open_recent"}},
      {"measure distance", {"measure.distance"}},
      // A tool item with no command row of its own, after the commands at the same offset.
      {"radius", {"measure.radius"}},
      {"deskew", {"scan.deskew"}},
      {"scan & ocr", {"tool:scan"}},
      {"zqxjv", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const auto found = ids(build_palette_results(c.query, home_lookup(), tools));
    ASSERT_GE(found.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + static_cast<long>(c.first.size())), c.first);
    if (c.first.empty()) {
      EXPECT_TRUE(found.empty());
    }
  }
  const auto item = build_palette_results("radius", home_lookup(), tools).front();
  EXPECT_EQ(item.rank, 1u);
  EXPECT_EQ(item.label, "Measure objects");
  EXPECT_EQ(item.tool_id, "measure");
  EXPECT_FALSE(item.enabled);
  const auto tool = build_palette_results("scan & ocr", home_lookup(), tools).front();
  EXPECT_EQ(tool.label, "Tool");
  EXPECT_FALSE(tool.command_id.has_value());
  // The window's own catalogue: an item without a command row is found as the tool's item.
  const auto geo = build_palette_results("geospatial", home_lookup(), engine::tool_infos()).front();
  EXPECT_EQ(geo.command_id, "measure.geo");
  EXPECT_EQ(geo.tool_id, "measure");
  EXPECT_EQ(geo.label, "Measure objects");
  EXPECT_FALSE(geo.enabled);
  // The catalogue item whose command is a table row is found only as that row.
  const auto measure = ids(build_palette_results("measure distance", home_lookup(), tools));
  EXPECT_EQ(std::ranges::count(measure, "measure.distance"), 1);
}

TEST(CommandPalette, AnEmptyQueryShowsTheFirstTwelveEnabledCommandsInTableOrder) {
  const auto results = build_palette_results("   ", home_lookup(), {});
  ASSERT_EQ(results.size(), kPaletteRows);
  std::vector<std::string> expected;
  for (const engine::CommandSpec& c : engine::command_table()) {
    if (expected.size() < kPaletteRows && home_lookup().enabled(c)) expected.emplace_back(c.id);
  }
  EXPECT_EQ(ids(results), expected);
  for (const PaletteResult& r : results) {
    EXPECT_EQ(r.rank, 0u);
  }
}

TEST(CommandPalette, EqualScoresKeepEnabledRowsFirstAndKindsNameShortcutOrGroup) {
  const auto results = build_palette_results("e", home_lookup(), {});
  for (std::size_t i = 1; i < results.size(); ++i) {
    ASSERT_LE(results[i - 1].rank, results[i].rank);
    if (results[i - 1].rank == results[i].rank) {
      EXPECT_FALSE(!results[i - 1].enabled && results[i].enabled);
    }
  }
  const auto open = build_palette_results("open…", home_lookup(), {}).front();
  EXPECT_EQ(open.label, "Ctrl+O");
  const auto pin = build_palette_results("pin folder", home_lookup(), {}).front();
  EXPECT_EQ(pin.label, "File");
  const auto theme = build_palette_results("switch light", home_lookup(), {}).front();
  EXPECT_EQ(theme.label, "Command");
}

TEST(CommandPalette, ACommandsTitleIsItsTranslationWhileTheMenuTakesTheCatalogsTitleForItsId) {
  static const ui::UiLanguage language("xx", "Test", "@id\tfile.save\tSichern\n\tSave\tSpeichern\n",
                                       ui::plural_index_one_other);
  ui::set_current_language(language);
  const auto results = build_palette_results("speichern", home_lookup(), {});
  const auto menu = command_menu_entries("File", home_lookup());
  ui::set_current_language(ui::english());
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.front().command_id, "file.save");
  EXPECT_EQ(results.front().title, "Speichern");
  const auto save = std::ranges::find(menu, std::string_view("file.save"), &CommandEntry::id);
  ASSERT_NE(save, menu.end());
  EXPECT_EQ(save->title, "Sichern");
}

TEST(TabStrip, LongTitlesAreShortenedByCharacters) {
  EXPECT_EQ(abbreviate_tab_title(std::string(28, 'a')), std::string(28, 'a'));
  EXPECT_EQ(abbreviate_tab_title(std::string(29, 'a')), std::string(27, 'a') + "…");
  std::string japanese;
  for (int i = 0; i < 30; ++i) japanese += "請";
  std::string shortened;
  for (int i = 0; i < 27; ++i) shortened += "請";
  EXPECT_EQ(abbreviate_tab_title(japanese), shortened + "…");
  const auto at_most = [](std::size_t n) { return [n](std::string_view s) { return utf8_length(s) <= n; }; };
  EXPECT_EQ(elide_tab_title("report.pdf", at_most(10)), "report.pdf");
  EXPECT_EQ(elide_tab_title("report.pdf", at_most(5)), "repo…");
  EXPECT_EQ(elide_tab_title("report.pdf", at_most(0)), "…");
}

TEST(TabStrip, TabsThatDoNotFitShareTheRoomAndBringScrollButtons) {
  struct Case {
    std::vector<float> widths;
    float space;
    bool overflows;
    float tab_space;
    std::optional<float> cap;
  };
  const Case cases[] = {
      {{}, 800, false, 800, std::nullopt},
      {{100, 120}, 800, false, 800, std::nullopt},
      // Narrow tabs keep their width; the wide ones share what is left.
      {{100, 400, 400}, 600, false, 600, 246},
      // Overflowing: two scroll buttons take 2 × 28, and the cap never drops below 180.
      {std::vector<float>(10, 300), 1000, true, 944, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    const TabStripPlan plan = plan_tab_strip(c.widths, c.space, 4, 28);
    EXPECT_EQ(plan.overflows, c.overflows);
    EXPECT_FLOAT_EQ(plan.tab_space, c.tab_space);
    ASSERT_EQ(plan.width_cap.has_value(), c.cap.has_value());
    if (c.cap) {
      EXPECT_FLOAT_EQ(*plan.width_cap, *c.cap);
    }
  }
}

}  // namespace
}  // namespace quirelet::gui

namespace quirelet::gui {
namespace {

// Typing a command's identifier lists that command, so any command can be reached from the
// palette whatever its title reads in the interface language; only commands whose ids begin
// with the same text can rank before it.
TEST(CommandPalette, EveryCommandIsFoundByItsIdentifier) {
  for (const engine::CommandSpec& command : engine::command_table()) {
    SCOPED_TRACE(command.id);
    const auto results = build_palette_results(command.id, home_lookup(), {});
    const auto it = std::ranges::find(results, std::optional<std::string>(command.id), &PaletteResult::command_id);
    ASSERT_NE(it, results.end());
    EXPECT_EQ(it->rank, 50u);
    for (auto before = results.begin(); before != it; ++before) {
      EXPECT_TRUE(before->command_id->starts_with(command.id)) << *before->command_id;
    }
  }
}

}  // namespace
}  // namespace quirelet::gui

namespace quirelet::gui {
namespace {

TEST(ProgressCard, SizesAndPercentFollowTheWindowAndTheReport) {
  struct Width {
    float window;
    float card;
    float notice;
  };
  for (const Width& w : {Width{1000, 340, 560}, Width{300, 236, 236}, Width{200, 160, 136}, Width{400, 336, 336},
                         Width{2000, 340, 560}, Width{40, 160, 1}}) {
    SCOPED_TRACE(w.window);
    EXPECT_FLOAT_EQ(progress_card_width(w.window), w.card);
    EXPECT_FLOAT_EQ(notice_max_width(w.window), w.notice);
  }
  struct Percent {
    float fraction;
    int percent;
  };
  for (const Percent& p : {Percent{0.5F, 50}, Percent{0.0F, 0}, Percent{-0.3F, 0}, Percent{1.7F, 100},
                           Percent{std::nanf(""), 0}, Percent{0.125F, 12}, Percent{0.375F, 38}}) {
    SCOPED_TRACE(p.fraction);
    EXPECT_EQ(progress_percent(p.fraction), p.percent);
  }
  // A card 70 points high puts the notice's bottom 108 points above the window's edge.
  EXPECT_FLOAT_EQ(notice_bottom_offset(70.0F), 108);
  EXPECT_FLOAT_EQ(notice_bottom_offset(std::nullopt), 28);
  EXPECT_FLOAT_EQ(notice_bottom_offset(0.0F), 28);
}

TEST(ProgressCard, TheBarGlidesToANewFractionInAThirdOfASecond) {
  GlidingValue shown(0.3);
  EXPECT_FLOAT_EQ(shown.at(0.2F, 10.0), 0.2F);
  EXPECT_FLOAT_EQ(shown.at(0.8F, 10.0), 0.2F);
  EXPECT_NEAR(shown.at(0.8F, 10.15), 0.5F, 1e-5);
  EXPECT_FLOAT_EQ(shown.at(0.8F, 10.3), 0.8F);
  EXPECT_FLOAT_EQ(shown.at(0.8F, 99.0), 0.8F);
  // A new target mid-way starts from where the bar is.
  EXPECT_FLOAT_EQ(shown.at(0.0F, 100.0), 0.8F);
  EXPECT_NEAR(shown.at(0.4F, 100.15), 0.4F, 1e-5);
}

}  // namespace
}  // namespace quirelet::gui

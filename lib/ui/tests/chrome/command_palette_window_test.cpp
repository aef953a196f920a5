// The command palette as a person uses it: opened with its shortcut, searched by typing, its rows
// showing each command's own icon in the theme's icon colour beside the title, and a row chosen
// with a pointer click or the top one with Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "blank_pages.hpp"
#include "quiet_desktop.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

// The 18-point square a row's icon is painted in: 8 points in from the row's left edge and 9
// down from its top. Coverage is how far each pixel has moved from the row's background towards
// the icon colour.
struct IconSquare {
  std::vector<double> coverage;
  std::vector<std::array<int, 3>> pixels;

  [[nodiscard]] double ink() const {
    double sum = 0;
    for (const double c : coverage) sum += c;
    return sum;
  }
  [[nodiscard]] int strong() const {
    return static_cast<int>(std::ranges::count_if(coverage, [](double c) { return c > 0.6; }));
  }
};

constexpr int kSquare = 18;

IconSquare icon_square(const ui::testing::Picture& picture, const json& row, ui::Rgba tint) {
  const int left = static_cast<int>(std::lround(row[0].get<double>())) + 8;
  const int top = static_cast<int>(std::lround(row[1].get<double>())) + 9;
  // The row's background, right of the icon and above the title's letters.
  const auto back = picture.at(left + kSquare + 4, top - 6);
  const double t[3] = {double(tint.r) - back[0], double(tint.g) - back[1], double(tint.b) - back[2]};
  const double span = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
  IconSquare square;
  for (int y = top; y < top + kSquare; ++y) {
    for (int x = left; x < left + kSquare; ++x) {
      const auto p = picture.at(x, y);
      double along = 0;
      for (int c = 0; c < 3; ++c) along += (double(p[c]) - back[c]) * t[c];
      square.coverage.push_back(span == 0 ? 0 : std::clamp(along / span, 0.0, 1.0));
      square.pixels.push_back({p[0], p[1], p[2]});
    }
  }
  return square;
}

// How many pixels of two squares differ by more than `by` in some channel.
int differing(const IconSquare& a, const IconSquare& b, int by) {
  int count = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    bool differs = false;
    for (int c = 0; c < 3; ++c) differs = differs || std::abs(a.pixels[i][c] - b.pixels[i][c]) > by;
    count += differs ? 1 : 0;
  }
  return count;
}

class CommandPaletteWindow : public WindowSession {
 protected:
  // A desktop that says nothing of light or dark, so the window keeps its light theme.
  void start_quiet() { start_window(testing_pages::quiet_desktop(scratch_.path() / "config")); }

  // A click of the real pointer on the title bar's launcher, and the palette open.
  void open_palette_with(RealInput& input) {
    const auto launcher = widget_rect("Find tools and commands");
    ASSERT_TRUE(launcher.has_value()) << "no palette launcher";
    ASSERT_TRUE(input
                    .click(((*launcher)[0].get<double>() + (*launcher)[2].get<double>()) / 2,
                           ((*launcher)[1].get<double>() + (*launcher)[3].get<double>()) / 2)
                    .has_value());
    state_when([](const json& s) { return s["palette_open"].get<bool>(); }, "the palette did not open");
  }

  json row(const std::string& title) {
    const auto rect = widget_rect(title, "palette");
    EXPECT_TRUE(rect.has_value()) << "the palette shows no row " << title;
    return rect.value_or(json::array({0, 0, 1, 1}));
  }
};

TEST_F(CommandPaletteWindow, RowsShowTheirCommandsIcons) {
  start_quiet();
  if (IsSkipped()) return;
  ok({"key", "key=K", R"(modifiers=["command"])"});
  ASSERT_TRUE(ok({"state"})["palette_open"].get<bool>());
  ok({"type", "text=gray"});
  const json light_row = row("Light gray");
  const json dark_row = row("Dark gray");
  const ui::Rgba tint = ui::light_palette().icon;
  const ui::testing::Picture gray = take_screenshot("gray.png");
  const IconSquare sun = icon_square(gray, light_row, tint);
  const IconSquare moon = icon_square(gray, dark_row, tint);
  for (const IconSquare* square : {&sun, &moon}) {
    // Thin strokes in the icon colour: some pixels carry the full tint, most of the square none.
    EXPECT_GE(square->strong(), 6);
    EXPECT_GT(square->ink(), 20);
    EXPECT_LT(square->strong(), kSquare * kSquare / 3);
  }
  // The sun and the moon are different pictures.
  EXPECT_GT(differing(sun, moon, 60), 20);

  // Another command with the moon icon shows the same picture in its row.
  for (int i = 0; i < 4; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=switch light"});
  const IconSquare toggle = icon_square(take_screenshot("switch.png"), row("Switch light / dark theme"), tint);
  EXPECT_LT(differing(toggle, moon, 24), 8);
  EXPECT_GT(differing(toggle, sun, 60), 20);

  // A pointer click on a row runs its command and closes the palette with its text emptied.
  for (int i = 0; i < 12; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=gray"});
  press("Dark gray", "palette");
  const json st = state_when([](const json& s) { return !s["palette_open"].get<bool>(); }, "the palette stayed open");
  EXPECT_EQ(st["chrome"]["theme"], "Dark");
  EXPECT_EQ(st["chrome"]["palette_query"], "");
}

// A row pressed with the pointer and held there over several frames, as a person's click is,
// runs its command on the release: the search field does not take the press away meanwhile.
TEST_F(CommandPaletteWindow, ARowHeldDownUnderThePointerIsChosenOnItsRelease) {
  start_quiet();
  if (IsSkipped()) return;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"key", "key=K", R"(modifiers=["command"])"});
  state_when([](const json& s) { return s["palette_open"].get<bool>(); }, "the palette did not open");
  ASSERT_TRUE(person->type("gray").has_value());
  state_when([](const json& s) { return s["chrome"]["palette_query"] == "gray"; }, "the query was not typed");
  std::optional<json> rect;
  for (int i = 0; i < 100 && !rect; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rect = widget_rect("Dark gray", "palette");
  }
  ASSERT_TRUE(rect.has_value()) << "the palette shows no row Dark gray";
  ASSERT_TRUE(person
                  ->press(((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2,
                          ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2)
                  .has_value());
  // Frames go by with the button down: each answer comes from a frame of its own.
  for (int i = 0; i < 6; ++i) ok({"state"});
  EXPECT_TRUE(ok({"state"})["palette_open"].get<bool>()) << "the press alone chose the row";
  ASSERT_TRUE(person->let_go().has_value());
  const json st =
      state_when([](const json& s) { return !s["palette_open"].get<bool>(); }, "the held click chose nothing");
  EXPECT_EQ(st["chrome"]["theme"], "Dark");
  EXPECT_EQ(st["chrome"]["palette_query"], "");
}

// Enter typed into the search field chooses the top row; with no rows it chooses nothing and the
// palette stays open with its text.
TEST_F(CommandPaletteWindow, EnterChoosesTheTopRowAndNothingWhenNoRowMatches) {
  start_quiet();
  if (IsSkipped()) return;
  auto input = RealInput::open(server_->display());
  ASSERT_TRUE(input.has_value()) << input.error();
  const auto open_palette = [&] { open_palette_with(*input); };
  const auto query_is = [&](const std::string& text) {
    return state_when([&](const json& s) { return s["chrome"]["palette_query"] == text; }, text.c_str());
  };

  open_palette();
  ASSERT_TRUE(input->type("dark gray").has_value());
  query_is("dark gray");
  ASSERT_TRUE(input->tap("Return").has_value());
  const json chosen =
      state_when([](const json& s) { return !s["palette_open"].get<bool>(); }, "Enter did not choose the top row");
  EXPECT_EQ(chosen["chrome"]["theme"], "Dark");
  EXPECT_EQ(chosen["chrome"]["palette_query"], "");

  open_palette();
  ASSERT_TRUE(input->type("qqzzxxj").has_value());
  query_is("qqzzxxj");
  for (int i = 0; i < 100 && !widget_rect("No matching tools", "palette"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(widget_rect("No matching tools", "palette").has_value());
  ASSERT_TRUE(input->tap("Return").has_value());
  // Letters typed after Enter show that it has been handled. Enter lets go of the field, which
  // takes the focus back a frame later: letters typed in between are not kept, so type until one
  // is.
  json after;
  bool typed = false;
  for (int i = 0; i < 40 && !typed; ++i) {
    ASSERT_TRUE(input->type("w").has_value());
    for (int j = 0; j < 10 && !typed; ++j) {
      after = ok({"state"});
      typed = after["chrome"]["palette_query"].get<std::string>().starts_with("qqzzxxjw");
      if (!typed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(typed) << "the field never took a letter after Enter";
  EXPECT_TRUE(after["palette_open"].get<bool>());
  EXPECT_EQ(after["chrome"]["theme"], "Dark");
}

// The popup ends 2 points under its last row (or its "no match" line), then its 12-point margin:
// the toolkit's item spacing is not added to that space.
TEST_F(CommandPaletteWindow, ThePopupEndsTwoPointsUnderItsLastLineInsideItsMargin) {
  start_quiet();
  if (IsSkipped()) return;
  auto input = RealInput::open(server_->display());
  ASSERT_TRUE(input.has_value()) << input.error();
  open_palette_with(*input);
  const struct {
    std::string query, last_line;
  } cases[] = {{"dark gray", "Dark gray"}, {"qqzzxxj", "No matching tools"}};
  for (const auto& c : cases) {
    for (int i = 0; i < 12; ++i) ok({"key", "key=Backspace"});
    ok({"type", "text=" + c.query});
    state_when([&](const json& s) { return s["chrome"]["palette_query"] == c.query; }, c.query.c_str());
    std::optional<json> popup, line;
    for (int i = 0; i < 100 && !line; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      popup = widget_rect("palette");
      line = widget_rect(c.last_line, "palette");
    }
    ASSERT_TRUE(popup && line) << c.query;
    // The line asked for is the popup's last one.
    double lowest = 0;
    int inside = -1;
    const json widgets = ok({"inspect"})["widgets"];
    for (const json& w : widgets) {
      const int depth = w.value("depth", 0);
      if (inside >= 0 && depth <= inside) inside = -1;
      if (inside < 0 && w.value("label", "") == "palette") {
        inside = depth;
      } else if (inside >= 0 && w.contains("rect") && w.value("role", "") != "Tooltip") {
        lowest = std::max(lowest, w["rect"][3].get<double>());
      }
    }
    EXPECT_EQ(lowest, (*line)[3].get<double>()) << c.query;
    EXPECT_NEAR((*popup)[3].get<double>() - (*line)[3].get<double>(), 2 + 12, 0.5) << c.query;
  }
}

// Typing into the search field, one key at a time, leaves the palette and its field where they
// were: the field never grows past the palette nor the palette past the window.
TEST_F(CommandPaletteWindow, TheSearchFieldKeepsItsWidthWhileTheQueryIsTyped) {
  start_quiet();
  if (IsSkipped()) return;
  ok({"key", "key=K", R"(modifiers=["command"])"});
  ASSERT_TRUE(ok({"state"})["palette_open"].get<bool>());
  const auto field = [&] {
    const auto rect = widget_rect("Find tools and commands", "palette");
    EXPECT_TRUE(rect.has_value()) << "no search field";
    return rect.value_or(json::array({0, 0, 0, 0}));
  };
  const auto area = [&] {
    const auto rect = widget_rect("palette");
    EXPECT_TRUE(rect.has_value()) << "no palette";
    return rect.value_or(json::array({0, 0, 0, 0}));
  };
  const json first_field = field();
  const json first_area = area();
  const double window_width = take_screenshot("palette.png").width;
  for (const char* letter : {"s", "a", "v", "e", " ", "a", "s"}) {
    SCOPED_TRACE(letter);
    ok({"type", std::string("text=") + letter});
    (void)take_screenshot("typed.png");
    const json now = field();
    const json box = area();
    EXPECT_EQ(now[2], first_field[2]);
    EXPECT_EQ(box[2], first_area[2]);
    EXPECT_LE(now[2].get<double>(), box[2].get<double>());
    EXPECT_LE(box[2].get<double>(), window_width);
  }
  // The palette's content is 560 points wide inside its 12-point margins.
  EXPECT_NEAR(first_area[2].get<double>() - first_area[0].get<double>(), 584, 2);
}

// The search row's field stands in the palette's own frame and draws no edge of its own: along
// its top and bottom edges the pixels are the palette's fill, with the field focused and typed in.
TEST_F(CommandPaletteWindow, TheSearchFieldDrawsNoEdgeOfItsOwn) {
  start_quiet();
  if (IsSkipped()) return;
  auto input = RealInput::open(server_->display());
  ASSERT_TRUE(input.has_value()) << input.error();
  open_palette_with(*input);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(input->type("page").has_value());
  state_when([](const json& s) { return s["chrome"]["palette_query"] == "page"; }, "the query was not typed");
  const auto field = widget_rect("Find tools and commands", "palette");
  ASSERT_TRUE(field.has_value()) << "no search field in the palette";
  const ui::testing::Picture shot = take_screenshot("search-row.png");
  const ui::Rgba fill = ui::light_palette().window;
  const int x0 = static_cast<int>(std::lround((*field)[0].get<double>()));
  const int y0 = static_cast<int>(std::lround((*field)[1].get<double>()));
  const int x1 = static_cast<int>(std::lround((*field)[2].get<double>()));
  const int y1 = static_cast<int>(std::lround((*field)[3].get<double>()));
  int edge_pixels = 0;
  // Clear of the rounded corners; the bottom row is the last one inside the field.
  for (int x = x0 + 12; x < x1 - 12; ++x) {
    for (const int y : {y0, y1 - 1}) {
      const auto p = shot.at(x, y);
      const bool like_fill =
          std::abs(p[0] - fill.r) <= 12 && std::abs(p[1] - fill.g) <= 12 && std::abs(p[2] - fill.b) <= 12;
      edge_pixels += like_fill ? 0 : 1;
    }
  }
  EXPECT_EQ(edge_pixels, 0) << "the field's edge shows at " << x0 << "," << y0 << " to " << x1 << "," << y1;
}

// In full screen the palette still opens over the page, and a row chosen there runs its command.
TEST_F(CommandPaletteWindow, InFullScreenThePaletteShowsOverThePageAndRunsTheChosenRow) {
  start_quiet();
  if (IsSkipped()) return;
  const std::filesystem::path file = scratch_.path() / "pages.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, 300, 200);
  ok({"open", "path=" + file.string()});
  state_with_page();
  ok({"key", "key=L", R"(modifiers=["command"])"});
  ASSERT_EQ(ok({"state"})["chrome"]["full_screen"], true);
  ok({"key", "key=K", R"(modifiers=["command"])"});
  ASSERT_TRUE(ok({"state"})["palette_open"].get<bool>());
  EXPECT_TRUE(widget_rect("Find tools and commands", "palette").has_value()) << "the palette is not drawn";
  ok({"type", "text=clockwise"});
  press("Rotate pages clockwise", "palette");
  const json state =
      state_when([](const json& s) { return !s["palette_open"].get<bool>(); }, "the palette stayed open");
  EXPECT_EQ(state["chrome"]["full_screen"], true);
  EXPECT_EQ(state["documents"][0]["dirty"], true) << "the chosen row's command did not run";
}

}  // namespace
}  // namespace quirelet::gui

// The page view in the real window under its own X server, driven by Vellumor-cli ui: pages at
// 100 % as Vellumor-cli render draws them, the layouts, text selection and find hits as the
// engine's text tools report them, wheel scrolling through a long document with its request
// order, and tiles at 800 % that join without seams.
#include "page_view_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using view_testing::kChildSanitizers;
using view_testing::PageViewWindow;
using view_testing::rect_of;

// `count` pages of `width` x `height` points in Helvetica, each drawn by `content(i)`, page i
// being object 4 + 2i with `extra(i)` in its dictionary.
template <typename Content>
std::string pages_pdf(std::size_t count, int width, int height, Content content,
                      const std::function<std::string(std::size_t)>& extra = {}) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
            "] /Contents " + std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> " +
            (extra ? extra(i) : std::string()) + " >>");
    pdf.add_stream("", content(i));
  }
  return pdf.build("/Root 1 0 R");
}

std::string text_pages(std::size_t i) {
  if (i == 0) {
    return "BT /F1 18 Tf 20 150 Td (Hello page view) Tj 0 -30 Td (second line here) Tj ET "
           "0 0 1 rg 20 20 100 40 re f 1 0 0 RG 3 w 150 20 m 280 110 l S\n";
  }
  return "BT /F1 18 Tf 20 150 Td (Another view page " + std::to_string(i + 1) + ") Tj ET 0 0.6 0 rg " +
         std::to_string(20 + 10 * (i % 20)) + " 30 60 30 re f\n";
}

// A page the renderer cannot draw says why on the page, in the interface's language, with the
// renderer's own reason.
TEST_F(PageViewWindow, APageThatCannotBeDrawnSaysWhyInTheInterfaceLanguage) {
  // The second page is wider than a float can hold.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(42, '9') + " 200] >>");
  const std::string pages = pdf.build("/Root 1 0 R");
  start(pages, {{"LC_ALL", "de_DE.UTF-8"}});
  if (HasFatalFailure() || IsSkipped()) return;
  json errors = json::array();
  for (int i = 0; i < 200 && errors.empty(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    errors = view()["page_errors"];
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["page"], 2);
  const std::string message = "Diese Seite konnte nicht angezeigt werden.";
  const json shown = ok({"inspect", "query=" + message})["widgets"];
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["label"], message + "\n" + errors[0]["error"].get<std::string>());
}

TEST_F(PageViewWindow, PagesAt100PercentLookAsTheCliDrawsThemInEveryLayout) {
  start(pages_pdf(5, 300, 200, text_pages));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  EXPECT_EQ(state["fit"], "None");
  ASSERT_EQ(ok({"screenshot", "--out", (scratch_.path() / "probe.png").string()})["pixels_per_point"], 1.0);
  const ui::testing::Picture first = cli_render(1);
  EXPECT_GE(agreement(screenshot("continuous.png"), rect_of(state, 1), state["viewport"], first), 0.98);

  // Two pages side by side; the cover page option applies only there and stands page 1 alone.
  const auto cover_enabled = [&] {
    const json rows = ok({"commands"})["commands"];
    for (const json& row : rows) {
      if (row["id"] == "view.layout.cover") return row["enabled"].get<bool>();
    }
    return false;
  };
  EXPECT_FALSE(cover_enabled());
  ok({"command", "id=view.layout.two_up"});
  state = settled([](const json& s) { return s["layout"] == "TwoUp"; });
  json one = rect_of(state, 1);
  json two = rect_of(state, 2);
  ASSERT_TRUE(one.is_array() && two.is_array()) << state.dump();
  EXPECT_EQ(one[1], two[1]);
  EXPECT_NEAR(two[0].get<double>() - one[2].get<double>(), 14, 0.01);
  // The page's top and bottom edges are only kept in single-page layout.
  EXPECT_TRUE(state["scroll"]["at_page_top"].is_null()) << state["scroll"].dump();
  EXPECT_GE(agreement(screenshot("two_up.png"), one, state["viewport"], first), 0.98);
  EXPECT_GE(agreement(screenshot("two_up.png"), two, state["viewport"], cli_render(2)), 0.98);
  EXPECT_TRUE(cover_enabled());
  ok({"command", "id=view.layout.cover"});
  state = settled([](const json& s) { return s["cover_page"] == true; });
  EXPECT_EQ(rect_of(state, 2)[1], rect_of(state, 3)[1]);
  EXPECT_GT(rect_of(state, 2)[1].get<double>(), rect_of(state, 1)[3].get<double>());

  // One page at a time; fit one full page fits it whole into the view.
  ok({"set", "key=page", "value=3"});
  ok({"command", "id=view.fit_one_page"});
  state = settled([](const json& s) { return s["layout"] == "Single" && s["fit"] == "Page"; });
  ASSERT_EQ(state["pages_visible"].size(), 1u) << state.dump();
  EXPECT_EQ(state["pages_visible"][0]["page"], 3);
  const json r = state["pages_visible"][0]["rect"];
  EXPECT_LE(r[3].get<double>(), state["viewport"][3].get<double>());
  // A whole page in view stands at its top and at its bottom at once.
  EXPECT_EQ(state["scroll"]["at_page_top"], true);
  EXPECT_EQ(state["scroll"]["at_page_bottom"], true);
  // The wheel turns the whole page there: forward, then back after a pause.
  const json v = state["viewport"];
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // The current page after one notch, once it is `want` or the window had long enough to get there.
  const auto page_after_notch = [&](int notches, int want) {
    EXPECT_TRUE(person
                    ->wheel((v[0].get<double>() + v[2].get<double>()) / 2,
                            (v[1].get<double>() + v[3].get<double>()) / 2, notches)
                    .has_value());
    json page = view()["page"];
    for (int i = 0; i < 100 && page != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      page = view()["page"];
    }
    return page;
  };
  EXPECT_EQ(page_after_notch(1, 4), 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(page_after_notch(-1, 3), 3);

  // A quarter turn of the view makes the landscape pages upright.
  ok({"set", "key=rotate", "value=90"});
  state = settled([](const json& s) { return s["rotation"] == 90; });
  const json turned = state["pages_visible"][0]["rect"];
  EXPECT_NEAR((turned[3].get<double>() - turned[1].get<double>()) / (turned[2].get<double>() - turned[0].get<double>()),
              1.5, 0.01);
  const std::string bad =
      ui::testing::run_program(QUIRELET_CLI_PATH,
                               {"ui", "--control", control().string(), "set", "key=rotate", "value=45"},
                               kChildSanitizers, {}, std::chrono::seconds(60))
          ->standard_error;
  EXPECT_NE(bad.find("rotate: 0, 90, 180 or 270"), std::string::npos) << bad;
}

// A dialog or the command palette over the pages keeps the wheel from turning them, even with
// the pointer on a part of the page the dialog leaves free; closed again, the wheel turns them.
TEST_F(PageViewWindow, TheWheelTurnsNoPageUnderADialogOrThePalette) {
  start(pages_pdf(5, 300, 200, text_pages));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"command", "id=view.layout.single"});
  ok({"command", "id=view.fit_one_page"});
  const json state = settled([](const json& s) { return s["layout"] == "Single" && s["fit"] == "Page"; });
  const json v = state["viewport"];
  // The left edge of the view: the properties dialog and the palette stand in its middle.
  const double wx = v[0].get<double>() + 30;
  const double wy = (v[1].get<double>() + v[3].get<double>()) / 2;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  struct Case {
    const char* name;
    const char* key;
    const char* open_field;
  };
  const Case cases[] = {{"document properties", "D", "dialog"}, {"command palette", "K", "palette_open"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json before = ok({"state"});
    ok({"key", std::string("key=") + c.key, R"(modifiers=["command"])"});
    const json opened = ok({"state"});
    ASSERT_FALSE(opened[c.open_field].is_null() || opened[c.open_field] == false) << opened.dump();
    ASSERT_TRUE(person->wheel(wx, wy, 1).has_value());
    // Each answer comes from a frame of its own, and the notch reached the window before the first.
    for (int i = 0; i < 4; ++i) (void)ok({"state"});
    EXPECT_EQ(view()["page"], before["active"]["page"]);
    ok({"key", "key=Escape"});
    const json closed = ok({"state"});
    ASSERT_TRUE(closed[c.open_field].is_null() || closed[c.open_field] == false) << closed.dump();
    ASSERT_TRUE(person->wheel(wx, wy, 1).has_value());
    const int next = before["active"]["page"].get<int>() + 1;
    json page = view()["page"];
    for (int i = 0; i < 100 && page != next; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      page = view()["page"];
    }
    EXPECT_EQ(page, next);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// With a person's keys: Escape puts the tool in hand down with the pointer beside the pages (on
// the side rail) as well as over them, and while a dialog is open Escape only closes the dialog.
TEST_F(PageViewWindow, EscapePutsTheToolDownWhereverThePointerIsButADialogTakesItFirst) {
  start(pages_pdf(1, 300, 200, text_pages));
  if (HasFatalFailure() || IsSkipped()) return;
  const json v = settled()["viewport"];
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const double y = (v[1].get<double>() + v[3].get<double>()) / 2;
  const auto tool_when = [&](const std::string& wanted) {
    json tool = view()["tool"];
    for (int i = 0; i < 60 && tool != wanted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      tool = view()["tool"];
    }
    return tool;
  };
  struct Case {
    const char* name;
    double x;
    bool dialog;
    const char* tool_after;
  };
  const Case cases[] = {{"over the pages", v[0].get<double>() + 40, false, "select"},
                        {"on the side rail", v[2].get<double>() + 16, false, "select"},
                        {"under the properties dialog", v[0].get<double>() + 40, true, "comment.square"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ok({"command", "id=comment.square"});
    ASSERT_EQ(tool_when("comment.square"), "comment.square");
    ASSERT_TRUE(person->hover(c.x, y).has_value());
    if (c.dialog) {
      ok({"key", "key=D", R"(modifiers=["command"])"});
      ASSERT_FALSE(ok({"state"})["dialog"].is_null());
    }
    ASSERT_TRUE(person->tap("Escape").has_value());
    if (c.dialog) {
      json dialog = ok({"state"})["dialog"];
      for (int i = 0; i < 60 && !dialog.is_null(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dialog = ok({"state"})["dialog"];
      }
      EXPECT_TRUE(dialog.is_null()) << "Escape left the dialog open";
      // Each answer comes from a frame of its own: the key has been read by now.
      for (int i = 0; i < 4; ++i) (void)ok({"state"});
    }
    EXPECT_EQ(tool_when(c.tool_after), c.tool_after);
  }
}

// A quick flick of the wheel in single-page layout: each notch turns a page of its own, also
// when the notches reach the window together and are read in one frame.
TEST_F(PageViewWindow, EachNotchOfAQuickFlickTurnsAPage) {
  start(pages_pdf(6, 300, 200, text_pages));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"command", "id=view.layout.single"});
  ok({"command", "id=view.fit_one_page"});
  const json state = settled([](const json& s) { return s["layout"] == "Single" && s["fit"] == "Page"; });
  ASSERT_EQ(state["page"], 1);
  const json v = state["viewport"];
  const double x = (v[0].get<double>() + v[2].get<double>()) / 2;
  const double y = (v[1].get<double>() + v[3].get<double>()) / 2;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->wheel(x, y, 3).has_value());
  // The page only moves on, so waiting for the fourth ends as soon as the last notch is read.
  json shown = view();
  for (int i = 0; i < 100 && shown["page"] != 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = view();
  }
  EXPECT_EQ(shown["page"], 4);
}

// Stepping through find hits with the find bar brings each hit's line 60 page points below the
// view's top, even low on a tall page; a hit near its page's top brings the page's top.
TEST_F(PageViewWindow, FindStepsBringEachHitSixtyPointsBelowTheTopOfTheView) {
  const auto needles = [](std::size_t i) {
    return i == 0 ? std::string("BT /F1 18 Tf 20 400 Td (needle) Tj ET\n")
                  : std::string("BT /F1 18 Tf 20 1170 Td (needle) Tj ET\n");
  };
  start(pages_pdf(2, 300, 1200, needles));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  settled([](const json& s) { return s["zoom_percent"] == 100; });
  const std::vector<json> engine =
      run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                              {{"tool", "text_find"}, {"args", {{"doc", 1}, {"query", "needle"}}}}}));
  ASSERT_EQ(engine.size(), 2u);
  const json& matches = engine[1]["matches"];
  ASSERT_EQ(matches.size(), 2u);
  constexpr double kScale = 4.0 / 3.0;
  ok({"key", "key=F", R"(modifiers=["command"])"});
  ok({"type", "text=needle"});
  // Where page `page`'s top stands once the view has stopped moving there.
  const auto page_top = [&](int page, double want, double slack) {
    json state;
    for (int i = 0; i < 200; ++i) {
      state = view();
      const json rect = rect_of(state, page);
      if (rect.is_array() && std::abs(rect[1].get<double>() - want) < slack) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const json rect = rect_of(state, page);
    return rect.is_array() ? rect[1].get<double>() : 1e9;
  };
  // The first hit, about 790 points below page 1's top, comes 60 points below the view's top.
  const double top = view()["viewport"][1].get<double>();
  const double hit_top = matches[0]["rects"][0][1].get<double>();
  ASSERT_GT(hit_top, 700);
  // The view keeps up to 14 points of margin above what it scrolls to.
  const double want = top + 60 * kScale - hit_top * kScale + 7;
  EXPECT_NEAR(page_top(1, want, 10), want, 10);
  // The next one lies 30 points from page 2's top: the page's top comes to the view's top.
  ok({"key", "key=Enter"});
  EXPECT_NEAR(page_top(2, top + 7, 10), top + 7, 10);
}

TEST_F(PageViewWindow, SelectionAndFindHitsAreWhatTheEngineTextToolsGive) {
  start(pages_pdf(3, 300, 200, text_pages));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100 && s["cache"]["texts"].get<int>() > 0; });
  const json page = rect_of(state, 1);
  const double left = page[0].get<double>();
  const double top = page[1].get<double>();
  const double s = 4.0 / 3.0;
  const auto at = [&](double x, double y) {
    return std::vector<std::string>{"x=" + std::to_string(left + x * s), "y=" + std::to_string(top + y * s)};
  };
  // The image memory held: each drawn page a texture as large as the page on screen (one pixel
  // a point here), four bytes a pixel; at 100 % no page is cut into tiles.
  const json& memory = state["raster_memory"];
  const double w = page[2].get<double>() - left;
  const double h = page[3].get<double>() - top;
  const auto held = memory["page_count"].get<double>();
  EXPECT_GE(held, static_cast<double>(state["pages_visible"].size()));
  EXPECT_NEAR(memory["page_bytes"].get<double>(), held * 4 * w * h, held * 4 * (w + h + 2));
  EXPECT_EQ(memory["tile_count"], 0);
  EXPECT_EQ(memory["tile_bytes"], 0);
  std::vector<std::string> counters;
  for (const auto& [name, value] : memory.items()) counters.push_back(name);
  EXPECT_EQ(counters, (std::vector<std::string>{"page_bytes", "page_count", "pending_requests", "thumbnail_bytes",
                                                "thumbnail_count", "thumbnail_demand", "tile_bytes", "tile_count"}));
  const std::vector<json> engine =
      run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                              {{"tool", "text_extract"}, {"args", {{"doc", 1}, {"pages", {1}}}}},
                              {{"tool", "text_find"}, {"args", {{"doc", 1}, {"query", "view"}}}}}));
  ASSERT_EQ(engine.size(), 3u);
  const std::string page_text = engine[1]["pages"][0]["text"];
  const std::string second_line = page_text.substr(page_text.find('\n') + 1);
  const std::string first_line = page_text.substr(0, page_text.find('\n'));

  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string text;
  };
  const auto click = [&](double x, double y, int count) {
    std::vector<std::string> w{"click"};
    for (auto& p : at(x, y)) w.push_back(p);
    w.push_back("count=" + std::to_string(count));
    return w;
  };
  const auto from = at(22, 45);
  const auto to = at(150, 45);
  const Case cases[] = {
      {"triple click takes the line", click(40, 75, 3), second_line},
      {"double click takes the word", click(40, 75, 2), "second"},
      {"four clicks take the page", click(40, 75, 4), page_text},
      {"a drag takes what it spans",
       {"drag", "from=[" + from[0].substr(2) + "," + from[1].substr(2) + "]",
        "to=[" + to[0].substr(2) + "," + to[1].substr(2) + "]"},
       first_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ok({"click", at(250, 190)[0], at(250, 190)[1]});  // clears the selection
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::vector<std::string> words = c.words;
    ok(words);
    const json selection = view()["selection"];
    ASSERT_TRUE(selection.is_object());
    EXPECT_EQ(selection["page"], 1);
    EXPECT_EQ(selection["text"], c.text);
  }

  // Find hits lie where text_find puts them, the first on the current page being current.
  ok({"set", "key=find", "value=view"});
  state = settled([](const json& s) { return s["find_hits"].size() >= 1; });
  const json& found = engine[2]["matches"];
  const json on_page_one = found[0];
  ASSERT_EQ(state["find_hits"][0]["page"], 1);
  EXPECT_EQ(state["current_hit"], 0);
  const json& mine = state["find_hits"][0]["rects"][0];
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(mine[i].get<double>(), on_page_one["rects"][0][i].get<double>(), 0.5);
  // The hit's paint reaches the screen a frame or two after the state names it.
  const auto hit_tint = [&] {
    const ui::testing::Picture shot = screenshot("find.png");
    return shot.at(static_cast<int>(left + (mine[0].get<double>() + 1) * s),
                   static_cast<int>(top + (mine[1].get<double>() + 1) * s));
  };
  auto tint = hit_tint();
  for (int tries = 0; tries < 20 && int(tint[2]) >= 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tint = hit_tint();
  }
  EXPECT_GT(int(tint[0]), 200);
  EXPECT_LT(int(tint[2]), 200) << "the hit is painted gold or orange";
}

// With a person's keys: the find option fills the find bar alone, so Escape takes its hits off
// the page and a new query typed after Ctrl+F paints only its own hits.
TEST_F(PageViewWindow, FindOptionHitsGoWithTheFindBar) {
  start(pages_pdf(3, 300, 200, text_pages));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100 && s["cache"]["texts"].get<int>() > 0; });
  const json page = rect_of(state, 1);
  const double s = 4.0 / 3.0;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto hit_rect = [&](const std::string& query) {
    state = settled([&](const json& st) {
      return st["find_open"] == true && st["find_hits"].size() >= 1 && st["find_hits"][0]["page"] == 1 &&
             !st["find_hits"][0]["rects"].empty();
    });
    EXPECT_EQ(ok({"state"})["panels"]["find"]["query"], query);
    return state["find_hits"][0]["rects"][0];
  };
  // A hit's pixel just inside its top-left corner, read until it is (or is not) tinted gold or
  // orange; the tint is what the hit fill adds over the white page and black glyphs.
  const auto tinted_at = [&](const json& rect, bool want) {
    bool tinted = !want;
    for (int tries = 0; tries < 100 && tinted != want; ++tries) {
      const ui::testing::Picture shot = screenshot("find-option.png");
      const auto px = shot.at(static_cast<int>(page[0].get<double>() + (rect[0].get<double>() + 1) * s),
                              static_cast<int>(page[1].get<double>() + (rect[1].get<double>() + 1) * s));
      tinted = int(px[0]) > 200 && int(px[2]) < 200;
      if (tinted != want) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return tinted;
  };

  ok({"set", "key=find", "value=view"});
  const json view_hit = hit_rect("view");
  EXPECT_TRUE(tinted_at(view_hit, true)) << "the option's hit is painted";
  ASSERT_TRUE(person->tap("Escape").has_value());
  settled([](const json& st) { return st["find_open"] == false; });
  EXPECT_FALSE(tinted_at(view_hit, false)) << "Escape leaves no hit of the option on the page";

  ASSERT_TRUE(person->tap_holding("f", "Control_L").has_value());
  settled([](const json& st) { return st["find_open"] == true; });
  ASSERT_TRUE(person->type("second").has_value());
  const json second_hit = hit_rect("second");
  EXPECT_TRUE(tinted_at(second_hit, true)) << "the typed query's hit is painted";
  EXPECT_FALSE(tinted_at(view_hit, false)) << "the option's old hit is not painted beside the new query's";
}

// A second find option while the bar's field holds the keys: the bar searches the new query, and
// with every page's text already held its first hit from the current page on comes into view.
TEST_F(PageViewWindow, ASecondFindOptionReplacesTheFocusedQueryAndShowsItsHit) {
  start(pages_pdf(5, 300, 200, text_pages));
  ok({"set", "key=find", "value=view"});
  state_when([](const json& s) { return s["panels"]["find"]["searched_pages"] == 5; }, "not every page was searched");
  EXPECT_EQ(view()["page"], 1);
  ok({"set", "key=find", "value=page 4"});
  // A few frames on, so that a field writing back its own text would have done so.
  const json state =
      state_when([](const json& s) { return s["active"]["page"] == 4; }, "the new query's hit never came into view");
  settled();
  const json find = ok({"state"})["panels"]["find"];
  EXPECT_EQ(find["query"], "page 4");
  EXPECT_EQ(find["status"], "1 of 1");
  EXPECT_EQ(state["panels"]["find"]["matches"][0][0], 4);
}

// With a person's pointer and keys: a Shift-click moves the end of a selection on its page and
// clears one on another page; a selection dragged backwards takes what the forward one takes.
TEST_F(PageViewWindow, AShiftClickMovesTheSelectionsEndOnItsPageAndABackwardDragSelectsTheSame) {
  start(pages_pdf(3, 300, 200, text_pages));
  ok({"set", "key=zoom", "value=100"});
  const json state =
      settled([](const json& s) { return s["zoom_percent"] == 100 && s["cache"]["texts"].get<int>() > 0; });
  const json page = rect_of(state, 1);
  const json next_page = rect_of(state, 2);
  ASSERT_TRUE(page.is_array() && next_page.is_array()) << state.dump();
  const double s = 4.0 / 3.0;
  const auto x = [&](double at) { return page[0].get<double>() + at * s; };
  const auto y = [&](double at) { return page[1].get<double>() + at * s; };
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto selected = [&](const std::function<bool(const json&)>& done) {
    json selection;
    for (int i = 0; i < 100; ++i) {
      selection = view()["selection"];
      if (done(selection)) return selection;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the selection never became what was asked: " << selection.dump();
    return selection;
  };
  const auto text_is = [](std::string want) {
    return [want](const json& sel) { return sel.is_object() && sel["text"] == want; };
  };

  ASSERT_TRUE(person->click(x(40), y(75), 1, 2).has_value());
  selected(text_is("second"));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(person->click_holding(x(150), y(75), "Shift_L").has_value());
  const json extended = selected([](const json& sel) {
    return sel.is_object() && sel["text"].get<std::string>().size() > std::string("second line").size();
  });
  const std::string text = extended["text"];
  EXPECT_EQ(extended["page"], 1);
  EXPECT_TRUE(std::string("second line here").starts_with(text)) << text;
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(person->click_holding(next_page[0].get<double>() + 60 * s, next_page[1].get<double>() + 45 * s, "Shift_L")
                  .has_value());
  selected([](const json& sel) { return sel.is_null(); });

  // Backwards over the first line, in steps as a hand moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(person->press(x(150), y(45)).has_value());
  for (const double at : {120.0, 80.0, 40.0, 22.0}) {
    ok({"state"});
    ASSERT_TRUE(person->hover(x(at), y(45)).has_value());
  }
  ok({"state"});
  ASSERT_TRUE(person->let_go().has_value());
  selected(text_is("Hello page view"));
}

// A link's tip stands in a framed pop-up and wraps a long address at 320 points.
TEST_F(PageViewWindow, ALongLinkTipWrapsInsideAFrame) {
  const std::string address =
      "https://example.com/a/very/long/address/that/goes/on/and/on/past/the/width/of/any/tip/index.html";
  const auto links = [&](std::size_t) {
    return "/Annots [<< /Type /Annot /Subtype /Link /Rect [20 20 280 180] /Border [0 0 0] /A << /S /URI /URI (" +
           address + ") >> >>]";
  };
  // An empty page: nothing on it but the tip's frame is dark.
  start(pages_pdf(1, 300, 200, [](std::size_t) { return std::string(); }, links));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
  ok({"move", "x=" + std::to_string(page[0].get<double>() + 40), "y=" + std::to_string(page[1].get<double>() + 40)});
  ASSERT_EQ(view()["hover_tip"], address);
  json tip;
  for (int i = 0; i < 40 && tip.is_null(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const json shown = ok({"inspect", "query=" + address});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == address) tip = w["rect"];
    }
  }
  ASSERT_TRUE(tip.is_array());
  const double x0 = tip[0].get<double>();
  const double y0 = tip[1].get<double>();
  const double y1 = tip[3].get<double>();
  EXPECT_LE(tip[2].get<double>() - x0, 321);
  EXPECT_GT(y1 - y0, 26) << "the address is not wrapped";
  // The frame's outline runs 8 points left of the text, over the white page.
  const ui::testing::Picture shot = screenshot("link-tip.png");
  int outline = 0;
  for (int x = static_cast<int>(x0) - 12; x < static_cast<int>(x0) - 3; ++x) {
    const auto p = shot.at(x, static_cast<int>((y0 + y1) / 2));
    outline += std::min({p[0], p[1], p[2]}) < 235 ? 1 : 0;
  }
  EXPECT_GT(outline, 0) << "no frame around the tip";
}

TEST_F(PageViewWindow, LinksShowTipsGoToTheirPageAndAskBeforeOpeningAddresses) {
  const auto links = [](std::size_t i) -> std::string {
    if (i != 0) return "";
    const auto link = [](const char* rect, const std::string& action) {
      return "<< /Type /Annot /Subtype /Link /Rect [" + std::string(rect) + "] /Border [0 0 0] " + action + " >> ";
    };
    return "/Annots [" + link("20 20 120 60", "/Dest [8 0 R /XYZ 0 200 0]") +
           link("150 20 280 60", "/A << /S /URI /URI (https://example.com/page) >>") +
           link("150 70 280 100", "/A << /S /URI /URI (javascript:alert\\(1\\)) >>") +
           link("20 120 120 160", "/Dest [10 0 R /XYZ 0 200 0]") +
           link("20 70 120 100", "/A << /S /URI /URI (MAILTO:someone@example.com) >>") +
           "<< /Type /Annot /Subtype /Square /Rect [20 120 120 160] /C [1 0 0] >>]";
  };
  const std::filesystem::path web_log = scratch_.path() / "opened.log";
  start(pages_pdf(4, 300, 200, text_pages, links), {{"QUIRELET_WEB_PAGE_LOG", web_log.string()}});
  ok({"set", "key=zoom", "value=100"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json page = rect_of(state, 1);
  const auto at = [&](double x, double y) {
    const double s = 4.0 / 3.0;
    return std::vector<std::string>{"x=" + std::to_string(page[0].get<double>() + x * s),
                                    "y=" + std::to_string(page[1].get<double>() + (200 - y) * s)};
  };
  struct Case {
    const char* name;
    double x;
    double y;
    std::string tip;
  };
  const Case hovers[] = {
      {"a page link names the page", 70, 40, "Go to page 3"},
      {"a web link shows its address", 200, 40, "https://example.com/page"},
  };
  for (const Case& c : hovers) {
    SCOPED_TRACE(c.name);
    auto where = at(c.x, c.y);
    ok({"move", where[0], where[1]});
    EXPECT_EQ(view()["hover_tip"], c.tip);
    EXPECT_EQ(ok({"inspect", "query=" + c.tip})["widgets"].size(), 1u);
  }

  // A script address is refused with the engine's reason; nothing waits for an answer.
  auto where = at(200, 85);
  ok({"click", where[0], where[1]});
  json now = ok({"state"});
  EXPECT_EQ(now["notice"],
            "A link in this document tried to open an address Vellumor won't open: it is a \u201cjavascript:\u201d "
            "address. Only web (http, https) and email (mailto) links open from documents.");
  EXPECT_TRUE(now["active"]["pending_address"].is_null());

  // A web address waits for the question; Cancel drops it without opening anything.
  where = at(200, 40);
  ok({"click", where[0], where[1]});
  EXPECT_EQ(view()["pending_address"], "https://example.com/page");
  // The dialog, and inside it the question heading its body beside an accent-tinted icon.
  const auto heading = [&](const std::string& title) {
    json dialog;
    json label;
    const json found = ok({"inspect", "query=" + title})["widgets"];
    for (const json& w : found) {
      (w.value("role", "") == "Dialog" ? dialog : label) = w;
    }
    EXPECT_FALSE(dialog.is_null()) << title;
    EXPECT_EQ(label.value("role", ""), "Label") << title;
    if (dialog.is_null() || label.is_null()) return;
    const json& r = label["rect"];
    EXPECT_GT(r[0].get<double>(), dialog["rect"][0].get<double>());
    EXPECT_LT(r[3].get<double>(), dialog["rect"][3].get<double>());
    const ui::testing::Picture shot = screenshot("address.png");
    int tinted = 0;
    for (int y = static_cast<int>(r[1].get<double>()) - 6; y < static_cast<int>(r[3].get<double>()) + 6; ++y) {
      for (int x = static_cast<int>(r[0].get<double>()) - 34; x < static_cast<int>(r[0].get<double>()); ++x) {
        const auto p = shot.at(x, y);
        tinted += std::abs(p[0] - 0x1B) < 40 && std::abs(p[1] - 0x63) < 40 && std::abs(p[2] - 0xE0) < 40 ? 1 : 0;
      }
    }
    EXPECT_GT(tinted, 15) << title;
  };
  heading("Open this web page?");
  ok({"click", "label=Cancel"});
  now = view();
  EXPECT_TRUE(now["pending_address"].is_null());
  EXPECT_TRUE(ok({"state"})["last_opened_address"].is_null());

  // An e-mail address in capitals asks about the e-mail app; Escape answers it as Cancel.
  {
    const auto mail = at(70, 85);
    ok({"click", mail[0], mail[1]});
    EXPECT_EQ(view()["pending_address"], "MAILTO:someone@example.com");
    heading("Write this email?");
    EXPECT_EQ(ok({"inspect", "query=Open email app"})["widgets"].size(), 1u);
    ok({"key", "key=Escape"});
    now = view();
    EXPECT_TRUE(now["pending_address"].is_null());
    EXPECT_TRUE(ok({"state"})["last_opened_address"].is_null());
  }

  // A close question holds the address back: the address is asked about once the close
  // question is answered.
  {
    const auto shows = [&](const std::string& title) {
      const json found = ok({"inspect", "query=" + title})["widgets"];
      return std::ranges::any_of(found, [](const json& w) { return w.value("role", "") == "Dialog"; });
    };
    ok({"click", where[0], where[1]});
    ok({"command", "id=page.rotate"});
    ok({"command", "id=file.close"});
    ASSERT_TRUE(ok({"state"})["close_prompt"].get<bool>());
    EXPECT_FALSE(shows("Open this web page?"));
    ok({"click", "label=Cancel"});
    EXPECT_FALSE(ok({"state"})["close_prompt"].get<bool>());
    EXPECT_TRUE(shows("Open this web page?"));
    ok({"click", "label=Cancel"});
    EXPECT_TRUE(view()["pending_address"].is_null());
    // Back to the page as it was, saved, so that nothing is left to ask about.
    ok({"command", "id=edit.undo"});
    ok({"command", "id=file.save"});
    for (int i = 0; i < 100 && ok({"state"})["documents"][0]["dirty"].get<bool>(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // In another interface language the question, its buttons and the refusal read in it.
  ok({"set", "key=language", "value=\"de\""});
  where = at(200, 40);
  ok({"click", where[0], where[1]});
  heading("Diese Webseite öffnen?");
  EXPECT_EQ(
      ok({"inspect", "query=Ein Link in diesem Dokument möchte diese Adresse in Ihrem Browser öffnen:"})["widgets"]
          .size(),
      1u);
  EXPECT_EQ(ok({"inspect", "query=Link öffnen"})["widgets"].size(), 1u);
  ok({"click", "label=Abbrechen"});
  EXPECT_TRUE(view()["pending_address"].is_null());
  where = at(200, 85);
  ok({"click", where[0], where[1]});
  EXPECT_EQ(ok({"state"})["notice"],
            "Ein Link in diesem Dokument wollte eine Adresse öffnen, die Vellumor nicht öffnet: it is a "
            "\u201cjavascript:\u201d address. Aus Dokumenten öffnen sich nur Web-Links (http, https) und E-Mail-Links "
            "(mailto).");
  // The tip of a page link is translated as a whole, the page's label filled in afterwards.
  where = at(70, 40);
  ok({"move", where[0], where[1]});
  EXPECT_EQ(view()["hover_tip"], "Gehe zu Seite 3");
  ok({"set", "key=language", "value=\"en\""});
  EXPECT_TRUE(ok({"state"})["last_opened_address"].is_null());
  EXPECT_FALSE(std::filesystem::exists(web_log)) << "an address opened without being confirmed";

  // "Open link", clicked with the pointer, hands the address to the desktop's opener once and
  // leaves it as the last address opened.
  {
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    const double s = 4.0 / 3.0;
    ASSERT_TRUE(person->click(page[0].get<double>() + 200 * s, page[1].get<double>() + (200 - 40) * s).has_value());
    json button;
    for (int i = 0; i < 200 && button.is_null(); ++i) {
      const json shown = ok({"inspect", "query=Open link"});
      for (const json& w : shown["widgets"]) {
        if (w.value("role", "") == "Button") button = w;
      }
      if (button.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(button.is_null()) << "the question never showed";
    const json& r = button["rect"];
    ASSERT_TRUE(
        person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
    json now_state;
    for (int i = 0; i < 200; ++i) {
      now_state = ok({"state"});
      if (!now_state["last_opened_address"].is_null()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(now_state["last_opened_address"], "https://example.com/page");
    EXPECT_TRUE(now_state["active"]["pending_address"].is_null());
    std::ifstream log(web_log);
    std::stringstream lines;
    lines << log.rdbuf();
    EXPECT_EQ(lines.str(), "https://example.com/page\n");
  }

  // A comment over a link takes the click: it is selected and the link is not followed.
  where = at(70, 140);
  ok({"click", where[0], where[1]});
  now = ok({"state"});
  EXPECT_TRUE(now["comment_tools"]["selected_comment"].is_object()) << now["comment_tools"].dump();
  EXPECT_EQ(view()["page"], 1);

  // With a text tool a press on a link selects no text, so the text under it is not marked.
  // Choosing the tool opens the comments panel, which moves the pages: each point is taken
  // from where the page is now.
  ok({"command", "id=comment.highlight"});
  const auto at_now = [&](double x, double y) {
    // The panel slides in: the page is where two readings a little apart agree.
    json shown = rect_of(settled(), 1);
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const json again = rect_of(settled(), 1);
      if (again == shown) break;
      shown = again;
    }
    const double s = 4.0 / 3.0;
    return std::vector<std::string>{"x=" + std::to_string(shown[0].get<double>() + x * s),
                                    "y=" + std::to_string(shown[1].get<double>() + (200 - y) * s)};
  };
  const auto from = at_now(30, 152);
  const auto to = at_now(110, 152);
  ok({"drag", "from=[" + from[0].substr(2) + "," + from[1].substr(2) + "]",
      "to=[" + to[0].substr(2) + "," + to[1].substr(2) + "]", "steps=12"});
  now = ok({"state"});
  EXPECT_TRUE(now["active"]["selection"].is_null());
  EXPECT_EQ(now["documents"][0]["dirty"], false);
  put_tool_down();
  EXPECT_EQ(view()["tool"], "select");

  // The page link brings page 3 up.
  where = at_now(70, 40);
  ok({"click", where[0], where[1]});
  EXPECT_EQ(settled([](const json& s) { return s["page"] == 3; })["page"], 3);
}

// A comment's tip shows under every tool that leaves comments be, and not under the tools that
// draw freehand, erase or fill in the page; a link's tip shows under every tool but Fill & Sign,
// which keeps its own cursor over the link.
TEST_F(PageViewWindow, CommentTipsShowUnderEveryToolButFreehandTheEraserAndFillAndSign) {
  const auto note = [](std::size_t) -> std::string {
    return "/Annots [<< /Type /Annot /Subtype /Square /Rect [150 20 280 60] /Contents (Check this) /C [1 0 0] >> "
           "<< /Type /Annot /Subtype /Link /Rect [20 140 120 180] /Border [0 0 0] "
           "/A << /S /URI /URI (https://example.com/tip) >> >>]";
  };
  start(pages_pdf(1, 300, 200, text_pages, note));
  ok({"set", "key=zoom", "value=100"});
  (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  struct Case {
    std::vector<std::string> choose;
    const char* tool;
    json tip;
    bool link_tip;
  };
  const json tip = "Square\nCheck this";
  const Case cases[] = {
      {{"click", "label=Hand (H)"}, "hand", tip, true},
      {{"command", "id=comment.highlight"}, "comment.highlight", tip, true},
      {{"command", "id=redact.mark"}, "redact.mark", tip, true},
      {{"command", "id=comment.ink"}, "comment.ink", nullptr, true},
      {{"command", "id=comment.eraser"}, "comment.eraser", nullptr, true},
      {{"command", "id=sign.fill.text"}, "sign.fill.text", nullptr, false},
      {{"click", "label=Select (V)"}, "select", tip, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    ok({"key", "key=Escape"});
    ok(c.choose);
    ASSERT_EQ(view()["tool"], c.tool);
    // A tool may open a panel beside the pages, which moves them: the page is where two
    // readings a little apart agree.
    json page = rect_of(settled(), 1);
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const json again = rect_of(settled(), 1);
      if (again == page) break;
      page = again;
    }
    const double s = 4.0 / 3.0;
    ok({"move", "x=" + std::to_string(page[0].get<double>() + 215 * s),
        "y=" + std::to_string(page[1].get<double>() + (200 - 40) * s)});
    EXPECT_EQ(view()["hover_tip"], c.tip);
    // Off the comment the tip goes.
    ok({"move", "x=" + std::to_string(page[0].get<double>() + 60 * s),
        "y=" + std::to_string(page[1].get<double>() + (200 - 100) * s)});
    const json away = view();
    EXPECT_TRUE(away["hover_tip"].is_null());
    ok({"move", "x=" + std::to_string(page[0].get<double>() + 70 * s),
        "y=" + std::to_string(page[1].get<double>() + (200 - 160) * s)});
    const json over_link = view();
    EXPECT_EQ(over_link["hover_tip"], c.link_tip ? json("https://example.com/tip") : json(nullptr));
    if (!c.link_tip) {
      EXPECT_EQ(over_link["cursor"], away["cursor"]);
    }
  }
}

TEST_F(PageViewWindow, TheRightClickMenuFitsWhatIsUnderThePointerAndTheMouseMovesTheView) {
  const auto note = [](std::size_t i) -> std::string {
    return i == 0
               ? "/Annots [<< /Type /Annot /Subtype /Square /Rect [150 20 280 60] /Contents (Check this) /C [1 0 0] >>]"
               : "";
  };
  start(pages_pdf(6, 300, 200, text_pages, note));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json page = rect_of(state, 1);
  const auto at = [&](double x, double y) {
    const double s = 4.0 / 3.0;
    return std::vector<std::string>{"x=" + std::to_string(page[0].get<double>() + x * s),
                                    "y=" + std::to_string(page[1].get<double>() + (200 - y) * s)};
  };
  const auto menu_labels = [&] {
    std::vector<std::string> labels;
    const json found = ok({"inspect", "query=Page menu"});
    const json all = ok({"inspect", "role=Button"});
    for (const json& w : all["widgets"]) {
      const std::string label = w.value("label", "");
      if (label == "Copy text" || label == "Delete" || label == "Comments panel") labels.push_back(label);
    }
    EXPECT_FALSE(found["widgets"].empty());
    return labels;
  };
  auto where = at(200, 40);
  ok({"click", where[0], where[1], "button=secondary"});
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"Copy text", "Delete"}));
  ok({"click", "label=Delete"});
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  // The comment is gone: the same place now offers the area's entry.
  ok({"click", where[0], where[1], "button=secondary"});
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"Comments panel"}));
  // The entry hands over to the Comments panel's own command, and the menu closes.
  ok({"click", "label=Comments panel"});
  EXPECT_TRUE(ok({"inspect", "query=Page menu"})["widgets"].empty());

  // Dragging with the middle button moves the content with the pointer.
  const double before = view()["scroll"]["y"].get<double>();
  where = at(150, 100);
  const std::string from = "from=[" + where[0].substr(2) + "," + where[1].substr(2) + "]";
  const std::string to = "to=[" + where[0].substr(2) + "," + std::to_string(std::stod(where[1].substr(2)) - 200) + "]";
  ok({"drag", from, to, "button=middle", "steps=10"});
  EXPECT_NEAR(view()["scroll"]["y"].get<double>(), before + 200, 2);
  // A press exactly on the view's right or bottom edge belongs to the view as well. The two pans
  // go opposite ways, so the pages stand where they stood for what follows.
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right edge" : "bottom edge");
    const json shown = view();
    const json& v = shown["viewport"];
    const double x = right ? v[2].get<double>() : (v[0].get<double>() + v[2].get<double>()) / 2;
    const double y = right ? (v[1].get<double>() + v[3].get<double>()) / 2 : v[3].get<double>();
    const double down = right ? 100 : -100;
    const double top = shown["scroll"]["y"].get<double>();
    ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x, y + down}).dump(), "button=middle", "steps=5"});
    EXPECT_NEAR(view()["scroll"]["y"].get<double>(), top - down, 2);
  }
  {
    // While the middle button holds the pages the pointer is a closed hand; let go, it is not.
    const json v = view()["viewport"];
    const double cx = (v[0].get<double>() + v[2].get<double>()) / 2;
    const double cy = (v[1].get<double>() + v[3].get<double>()) / 2;
    ok({"drag", "from=" + json({cx, cy}).dump(), "to=" + json({cx, cy - 20}).dump(), "button=middle", "steps=3",
        "release=false"});
    EXPECT_EQ(view()["cursor"], "grabbing");
    ok({"click", "x=" + std::to_string(cx), "y=" + std::to_string(cy - 20), "button=middle"});
    EXPECT_NE(view()["cursor"], "grabbing");
    ok({"drag", "from=" + json({cx, cy - 20}).dump(), "to=" + json({cx, cy}).dump(), "button=middle", "steps=3"});
  }

  // The snapshot and marquee tools are chosen, not toggled: chosen twice they stay, and the
  // snapshot says each time how it is used.
  for (int i = 0; i < 2; ++i) {
    ok({"command", "id=edit.snapshot"});
    EXPECT_EQ(view()["tool"], "snapshot");
    EXPECT_EQ(ok({"state"})["notice"], "Drag a rectangle around the area to copy");
  }
  // Marquee zoom: a dragged rectangle fills the view, a click zooms in by half.
  ok({"command", "id=view.marquee_zoom"});
  ok({"command", "id=view.marquee_zoom"});
  EXPECT_EQ(view()["tool"], "marquee_zoom");
  state = settled();
  const json r = rect_of(state, 2);
  ASSERT_TRUE(r.is_array()) << state.dump();
  const double x0 = r[0].get<double>() + 20;
  const double y0 = r[1].get<double>() + 20;
  ok({"drag", "from=[" + std::to_string(x0) + "," + std::to_string(y0) + "]",
      "to=[" + std::to_string(x0 + 100) + "," + std::to_string(y0 + 50) + "]"});
  state = view();
  const json v = state["viewport"];
  const double expected =
      std::min((v[2].get<double>() - v[0].get<double>()) / 100, (v[3].get<double>() - v[1].get<double>()) / 50);
  EXPECT_NEAR(state["zoom_percent"].get<double>(), std::round(expected * 100), 1.5);
  EXPECT_EQ(state["fit"], "None");
  // A band 100 points wide and 2 high is a click, as a narrow one is: it zooms in by half.
  {
    ok({"set", "key=zoom", "value=100"});
    state = settled([](const json& s) { return s["zoom_percent"] == 100; });
    const json flat = state["pages_visible"][0]["rect"];
    const double fx = flat[0].get<double>() + 20;
    const double fy = flat[1].get<double>() + 20;
    ok({"drag", "from=" + json({fx, fy}).dump(), "to=" + json({fx + 100, fy + 2}).dump()});
    EXPECT_NEAR(view()["zoom_percent"].get<double>(), 150, 1);
  }

  // Snapshot: 200 x 100 points of a page at zoom 1 on a display of 1 pixel per point.
  ok({"set", "key=zoom", "value=100"});
  ok({"command", "id=edit.snapshot"});
  EXPECT_EQ(ok({"state"})["notice"], "Drag a rectangle around the area to copy");
  state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json shown = state["pages_visible"][0]["rect"];
  const double sx = shown[0].get<double>() + 10;
  const double sy = shown[1].get<double>() + 10;
  // A drag narrower than 2 points copies nothing.
  ok({"drag", "from=[" + std::to_string(sx) + "," + std::to_string(sy) + "]",
      "to=[" + std::to_string(sx + 1) + "," + std::to_string(sy + 50) + "]"});
  EXPECT_TRUE(view()["snapshot"].is_null());
  ok({"drag", "from=[" + std::to_string(sx) + "," + std::to_string(sy) + "]",
      "to=[" + std::to_string(sx + 200 * 4.0 / 3) + "," + std::to_string(sy + 100 * 4.0 / 3) + "]"});
  state = ok({"state"});
  EXPECT_EQ(state["notice"], "The selected area has been copied (200 \u00d7 100 pixels)");
  EXPECT_EQ(state["active"]["snapshot"], json({200, 100}));
  // The clipboard holds that picture: a PNG whose header gives its width and height.
  {
    const auto pasted = ui::testing::run_program("/usr/bin/xclip", {"-selection", "clipboard", "-t", "image/png", "-o"},
                                                 {{"DISPLAY", server_->display()}}, {}, std::chrono::seconds(10));
    ASSERT_TRUE(pasted.has_value()) << pasted.error();
    const std::string& png = pasted->standard_output;
    ASSERT_GE(png.size(), 24u) << pasted->standard_error;
    const auto be32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
      return v;
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), 200u);
    EXPECT_EQ(be32(20), 100u);
  }

  // The band keeps to its page when the pointer runs past the page's edge, and is drawn as a
  // blue line with the page left clear inside it.
  {
    const double right = shown[2].get<double>();
    const double bx = right - 40 * 4.0 / 3;
    const double by = sy + 30;
    const ui::testing::Picture clear = screenshot("before-band.png");
    ok({"drag", "from=" + json({bx, by}).dump(), "to=" + json({right + 200, by + 50 * 4.0 / 3}).dump(), "steps=8",
        "release=false"});
    const ui::testing::Picture band = screenshot("band.png");
    const auto blue_near = [&](double x, double y) {
      for (int dy = -1; dy <= 1; ++dy) {
        const auto p = band.at(static_cast<int>(x), static_cast<int>(y) + dy);
        // The 1-point stroke is centred on the edge, so it may share its blue between two pixel rows.
        if (p[2] > 200 && p[2] - p[0] > 60 && p[2] - p[1] > 25) return true;
      }
      return false;
    };
    EXPECT_TRUE(blue_near(bx + 20, by)) << "the band's top edge on the page";
    EXPECT_FALSE(blue_near(right + 100, by)) << "the band runs past the page";
    const auto inside = band.at(static_cast<int>(bx + 20), static_cast<int>(by + 30));
    const auto page_there = clear.at(static_cast<int>(bx + 20), static_cast<int>(by + 30));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(inside[c], page_there[c], 6) << "the band is tinted";
    ok({"click", "x=" + std::to_string(right + 200), "y=" + std::to_string(by + 50 * 4.0 / 3)});
    const json copied = ok({"state"})["active"]["snapshot"];
    ASSERT_TRUE(copied.is_array());
    EXPECT_NEAR(copied[0].get<double>(), 40, 1);
    EXPECT_NEAR(copied[1].get<double>(), 50, 1);
  }
  // Fit visible zooms onto the drawn content of the current page: wider than the page's width fit.
  ok({"command", "id=edit.snapshot"});
  ok({"command", "id=view.fit_width_scrolling"});
  const double fitted = settled([](const json& s) { return s["fit"] == "Width"; })["zoom_percent"].get<double>();
  ok({"command", "id=view.fit_visible"});
  state = settled([](const json& s) { return s["fit"] == "None"; });
  EXPECT_GT(state["zoom_percent"].get<double>(), fitted * 1.05) << state.dump();
}

// The hand only moves the pages: the pages it reaches get their images but no text, until a
// tool that works on text is chosen again.
// The band that marquee zoom and the signature box draw while the button is held is stroked 1
// point wide centred on its edge: half of the stroke lies outside the dragged rectangle.
TEST_F(PageViewWindow, ADraggedBandIsStrokedCentredOnItsEdge) {
  start(pages_pdf(1, 300, 200, [](std::size_t) { return std::string(); }));
  if (IsSkipped() || HasFatalFailure()) return;
  ok({"set", "key=zoom", "value=100"});
  const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
  ASSERT_TRUE(page.is_array());
  const double x0 = std::floor(page[0].get<double>()) + 40;
  const double y0 = std::floor(page[1].get<double>()) + 40;
  for (const char* tool : {"view.marquee_zoom", "sign.digital"}) {
    SCOPED_TRACE(tool);
    ok({"command", std::string("id=") + tool});
    ok({"drag", "from=" + json({x0, y0}).dump(), "to=" + json({x0 + 120, y0 + 80}).dump(), "steps=4", "release=false"});
    const auto shot = screenshot(std::string(tool) + ".png");
    const int x = static_cast<int>(x0);
    const int y = static_cast<int>(y0) + 40;
    EXPECT_LT(int(shot.at(x - 1, y)[0]), 235) << "the pixel just outside the left edge holds half the stroke";
    EXPECT_GT(int(shot.at(x - 1, y)[2]), 200);
    EXPECT_GT(int(shot.at(x - 3, y)[0]), 250) << "the stroke reaches no further out";
    EXPECT_LT(int(shot.at(x, y)[0]), 235) << "the pixel just inside holds the other half";
    // Let go where the band ends and put the tool down.
    ok({"click", "x=" + std::to_string(x0 + 120), "y=" + std::to_string(y0 + 80)});
    ok({"key", "key=Escape"});
    ok({"set", "key=zoom", "value=100"});
    (void)settled([](const json& s) { return s["zoom_percent"] == 100 && s["tool"] == "select"; });
  }
}

TEST_F(PageViewWindow, PagesReachedWithTheHandAreDrawnWithoutExtractingTheirText) {
  // Pages taller than the view: one or two are on screen at a time.
  start(pages_pdf(5, 600, 800, text_pages));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100 && !s["scheduled"].empty(); });
  // What was handed to the render service for the last page after schedule `after`, by kind.
  const auto asked_for_last_page = [](const json& s, std::uint64_t after) {
    std::set<std::string> kinds;
    for (const json& list : s["scheduled"]) {
      if (list["number"].get<std::uint64_t>() <= after) continue;
      for (const json& request : list["requests"]) {
        if (request["page"] == 5) kinds.insert(request["kind"].get<std::string>());
      }
    }
    return kinds;
  };
  ok({"click", "label=Hand (H)"});
  ASSERT_EQ(view()["tool"], "hand");
  {
    // An open hand over the pages, a closed one while it drags them.
    const json v = view()["viewport"];
    const double hx = (v[0].get<double>() + v[2].get<double>()) / 2;
    const double hy = (v[1].get<double>() + v[3].get<double>()) / 2;
    ok({"move", "x=" + std::to_string(hx), "y=" + std::to_string(hy)});
    EXPECT_EQ(view()["cursor"], "grab");
    ok({"drag", "from=" + json({hx, hy}).dump(), "to=" + json({hx, hy - 40}).dump(), "steps=4", "release=false"});
    EXPECT_EQ(view()["cursor"], "grabbing");
    ok({"click", "x=" + std::to_string(hx), "y=" + std::to_string(hy - 40)});
    EXPECT_EQ(view()["cursor"], "grab");
  }
  const std::uint64_t before_hand = view()["scheduled"].back()["number"].get<std::uint64_t>();
  ok({"set", "key=page", "value=5"});
  state = settled([](const json& s) { return s["page"] == 5 && rect_of(s, 5).is_array(); });
  EXPECT_EQ(asked_for_last_page(state, before_hand), std::set<std::string>{"page"}) << state["scheduled"].dump();
  const std::uint64_t before_select = state["scheduled"].back()["number"].get<std::uint64_t>();
  ok({"click", "label=Select (V)"});
  for (int i = 0; i < 40 && !asked_for_last_page(state, before_select).contains("text"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = view();
  }
  EXPECT_TRUE(asked_for_last_page(state, before_select).contains("text")) << state["scheduled"].dump();
}

// The hand shows an open hand over the page and a closed one while it drags the pages.
TEST_F(PageViewWindow, TheHandIsOpenOverThePageAndClosedWhileItDrags) {
  start(pages_pdf(3, 600, 800, text_pages));
  ok({"set", "key=zoom", "value=100"});
  const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
  ASSERT_TRUE(page.is_array());
  ok({"click", "label=Hand (H)"});
  ASSERT_EQ(view()["tool"], "hand");
  const double x = page[0].get<double>() + 100;
  const double y = page[1].get<double>() + 300;
  const auto cursor_becomes = [&](const char* shape) {
    json seen;
    for (int i = 0; i < 40 && seen != shape; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = view()["cursor"];
    }
    return seen;
  };
  ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  EXPECT_EQ(cursor_becomes("grab"), "grab");
  ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x, y - 120}).dump(), "steps=6", "release=false"});
  EXPECT_EQ(cursor_becomes("grabbing"), "grabbing");
  ok({"drag", "from=" + json({x, y - 120}).dump(), "to=" + json({x, y - 130}).dump(), "steps=2"});
  EXPECT_EQ(cursor_becomes("grab"), "grab");
}

// Below a page its shadow fades out over the blur in both themes: darker next to the page than
// a few points further down, and gone past the blur.
TEST_F(PageViewWindow, ThePageShadowFadesOutBelowThePageInBothThemes) {
  start(pages_pdf(1, 300, 200, text_pages));
  for (const char* theme : {"light", "dark"}) {
    SCOPED_TRACE(theme);
    ok({"set", "key=theme", std::string("value=") + theme});
    ok({"set", "key=zoom", "value=100"});
    const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
    ASSERT_TRUE(page.is_array());
    const ui::testing::Picture shot = screenshot(std::string("shadow-") + theme + ".png");
    const int x = static_cast<int>((page[0].get<double>() + page[2].get<double>()) / 2);
    const int bottom = static_cast<int>(std::ceil(page[3].get<double>()));
    const auto grey = [&](int below) {
      const auto p = shot.at(x, bottom + below);
      return p[0] + p[1] + p[2];
    };
    EXPECT_LT(grey(2), grey(8) - 3) << grey(2) << " " << grey(8);
    EXPECT_LT(grey(8), grey(14) - 3) << grey(8) << " " << grey(14);
    EXPECT_EQ(grey(14), grey(30));
  }
}

TEST_F(PageViewWindow, TheViewToolbarStepsTheZoomAndTakesPageNumbersAndLabels) {
  // Pages labelled i, ii, then 1, 2, 3.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>");
  for (int i = 0; i < 5; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  start(pdf.build("/Root 1 0 R"));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  struct Step {
    const char* button;
    double zoom;
  };
  const Step steps[] = {{"Zoom in (\u2318+)", 125}, {"Zoom in (\u2318+)", 150}, {"Zoom out (\u2318\u2212)", 125}};
  for (const Step& step : steps) {
    ok({"click", std::string("label=") + step.button});
    EXPECT_EQ(view()["zoom_percent"], step.zoom) << step.button;
  }
  EXPECT_EQ(ok({"inspect", "query=125%"})["widgets"].size(), 1u);

  struct Typed {
    const char* text;
    int page;
  };
  // "2" is the label of the fourth page; "ii" the second; "9" names no page and changes nothing.
  const Typed typed[] = {{"2", 4}, {"ii", 2}, {"9", 2}, {"5", 5}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    ok({"command", "id=view.focus_page_input"});
    ok({"key", "key=A", R"(modifiers=["command"])"});
    ok({"type", std::string("text=\"") + t.text + "\""});
    ok({"key", "key=Enter"});
    state = view();
    EXPECT_EQ(state["page"], t.page);
  }

  // The zoom menu: actual size, then the page display section.
  ok({"click", "label=Page display: Continuous scrolling"});
  ok({"click", "label=Actual size"});
  state = view();
  EXPECT_EQ(state["zoom_percent"], 100);
  ok({"click", "label=Page display: Continuous scrolling"});
  ok({"click", "label=Two-page view"});
  EXPECT_EQ(view()["layout"], "TwoUp");
  // In two-page view the page buttons move by spreads: from page 1 to page 3.
  ok({"set", "key=page", "value=1"});
  ok({"click", "label=Next page"});
  EXPECT_EQ(view()["page"], 3);
}

TEST_F(PageViewWindow, WheelScrollingALongDocumentShowsEachPageItReachesAndAsksForItFirst) {
  const std::size_t pages = 2000;
  start(pages_pdf(pages, 300, 200, text_pages));
  ok({"set", "key=zoom", "value=100"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 100; });
  const json viewport = state["viewport"];
  // The scroll thumb's share of so long a track is a fraction of a pixel; it keeps a length the
  // pointer can find and hold, at the top of the track right of the pages.
  {
    const ui::testing::Picture shot = screenshot("long-document.png");
    const int right = static_cast<int>(viewport[2].get<double>());
    const int top = static_cast<int>(viewport[1].get<double>());
    const int bottom = static_cast<int>(viewport[3].get<double>()) - 2;
    int longest = 0;
    for (int x = right - 14; x < std::min(right + 14, shot.width); ++x) {
      const auto track = shot.at(x, bottom);
      int run = 0;
      for (int y = top; y < bottom; ++y) {
        const auto p = shot.at(x, y);
        run = std::memcmp(p.data(), track.data(), 3) != 0 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    EXPECT_GE(longest, 24) << "the scroll thumb is too short to hold";
    EXPECT_LT(longest, 200);
  }
  const double x = (viewport[0].get<double>() + viewport[2].get<double>()) / 2;
  const double y = (viewport[1].get<double>() + viewport[3].get<double>()) / 2;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"set", "key=frame_stats", "value=reset"});
  std::uint64_t last_page = 1;
  // Flicks of the wheel until the end, each read before the next is sent (the state's answer
  // comes from a later frame): the current page only grows.
  for (int round = 0; round < 400; ++round) {
    ASSERT_TRUE(person->wheel(x, y, 100).has_value());
    (void)view();
    state = view();
    const std::uint64_t page = state["page"];
    EXPECT_GE(page, last_page);
    last_page = page;
    if (state["scroll"]["y"] >= state["scroll"]["max_y"]) break;
  }
  // At the end the last pages are all on screen; the one shown most is current.
  EXPECT_GE(last_page, pages - 2);
  const json frames = state["frames"];
  std::cout << "scrolling " << pages << " pages: " << frames.dump() << " resident " << state["resident_bytes"] << "\n";
  RecordProperty("frames", frames.dump());

  // The last pages arrive and are drawn as the CLI draws them: no older image stays.
  state = settled();
  const json& shown = state["pages_visible"];
  ASSERT_FALSE(shown.empty());
  const int final_page = shown.back()["page"];
  EXPECT_EQ(final_page, static_cast<int>(pages));
  EXPECT_GE(agreement(screenshot("end.png"), shown.back()["rect"], state["viewport"], cli_render(final_page)), 0.98);
  EXPECT_LE(state["cache"]["page_images"].get<int>(), 24 + static_cast<int>(shown.size()));

  // Going back to the top asks first for the pages that will be on screen, nearest first.
  const std::uint64_t before =
      state["scheduled"].empty() ? 0 : state["scheduled"].back()["number"].get<std::uint64_t>();
  ok({"set", "key=page", "value=1"});
  json first_list;
  for (int i = 0; i < 200 && first_list.is_null(); ++i) {
    const json now = view();
    for (const json& list : now["scheduled"]) {
      if (list["number"].get<std::uint64_t>() > before && !list["requests"].empty()) {
        first_list = list["requests"];
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(first_list.is_array());
  std::vector<int> image_pages;
  for (const json& r : first_list) {
    if (r["kind"] == "page") image_pages.push_back(r["page"]);
  }
  ASSERT_GE(image_pages.size(), 4u) << first_list.dump();
  EXPECT_EQ(image_pages.front(), 1) << first_list.dump();
  EXPECT_TRUE(std::ranges::is_sorted(image_pages)) << first_list.dump();
  // Page texts come after every image.
  const auto first_text = std::ranges::find_if(first_list, [](const json& r) { return r["kind"] == "text"; });
  EXPECT_TRUE(std::all_of(first_text, first_list.end(), [](const json& r) { return r["kind"] == "text"; }));
}

TEST_F(PageViewWindow, TilesAt800PercentJoinWithoutSeams) {
  // An A4 page of fine diagonal lines and grey bands that cross every tile edge.
  start(pages_pdf(1, 595, 842, [](std::size_t) {
    std::string c = "0.3 w ";
    for (int i = -842; i < 595; i += 9) c += std::to_string(i) + " 0 m " + std::to_string(i + 842) + " 842 l ";
    c += "S ";
    for (int i = 0; i < 842; i += 37)
      c += "0." + std::to_string(3 + i % 6) + " g 0 " + std::to_string(i) + " 595 11 re f ";
    return c;
  }));
  ok({"set", "key=zoom", "value=800"});
  json state = settled([](const json& s) { return s["zoom_percent"] == 800; });
  EXPECT_GT(state["cache"]["tiles"].get<int>(), 0);
  const json viewport = state["viewport"];
  const double cx = (viewport[0].get<double>() + viewport[2].get<double>()) / 2;
  const double cy = (viewport[1].get<double>() + viewport[3].get<double>()) / 2;
  // Bring a horizontal tile edge into view as well as a vertical one.
  const auto edges = [](const json& s) {
    const json r = s["pages_visible"][0]["rect"];
    const json v = s["viewport"];
    std::optional<int> ex;
    std::optional<int> ey;
    for (int k = 1; k < 10; ++k) {
      const double x = r[0].get<double>() + 1024.0 * k;
      const double y = r[1].get<double>() + 1024.0 * k;
      if (!ex && x > v[0].get<double>() + 40 && x < v[2].get<double>() - 40) ex = k;
      if (!ey && y > v[1].get<double>() + 40 && y < v[3].get<double>() - 40) ey = k;
    }
    return std::pair{ex, ey};
  };
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  for (int i = 0; i < 20 && !edges(state).second; ++i) {
    ASSERT_TRUE(person->wheel(cx, cy, 2).has_value());
    // Each answer comes from a frame of its own, and the notches reached the window before the first.
    for (int frame = 0; frame < 4; ++frame) (void)view();
    state = settled();
  }
  const auto [kx, ky] = edges(state);
  ASSERT_TRUE(kx && ky) << state.dump();
  const ui::testing::Picture shot = screenshot("tiles.png");
  const json r = state["pages_visible"][0]["rect"];
  const int left = static_cast<int>(r[0].get<double>());
  const int top = static_cast<int>(r[1].get<double>());

  // Our own renderer's pixels around the crossing of the two edges, as one piece.
  const std::string bytes = testing::text_of(testing::read_file(file()));
  auto document = render::RenderDocument::open(base::SharedBytes(testing::byte_vector(bytes)), {});
  render::RenderRequest request;
  request.mode = render::RenderMode::Tile;
  request.scale = 1.0F * 8.0F * (4.0F / 3.0F);
  const std::uint32_t span = 48;
  request.tile = {1024u * static_cast<std::uint32_t>(*kx) - span, 1024u * static_cast<std::uint32_t>(*ky) - span,
                  2 * span, 2 * span};
  const render::RenderResult reference = document.run_job(request);
  ASSERT_FALSE(reference.error.has_value()) << *reference.error;
  ASSERT_EQ(reference.width, 2 * span);
  // Every pixel column and row next to the edges agrees, so nothing shows where tiles meet.
  std::vector<int> column_misses(2 * span, 0);
  std::vector<int> row_misses(2 * span, 0);
  for (std::uint32_t y = 0; y < 2 * span; ++y) {
    for (std::uint32_t x = 0; x < 2 * span; ++x) {
      const auto seen =
          shot.at(left + static_cast<int>(request.tile.x + x), top + static_cast<int>(request.tile.y + y));
      std::uint8_t expected[4];
      std::memcpy(expected, &reference.pixels[y * reference.width + x], 4);
      bool alike = true;
      for (int c = 0; c < 3; ++c) alike = alike && std::abs(int(seen[c]) - int(expected[c])) <= 10;
      if (!alike) {
        ++column_misses[x];
        ++row_misses[y];
      }
    }
  }
  for (std::uint32_t i = 0; i < 2 * span; ++i) {
    EXPECT_LE(column_misses[i], 2) << "column " << int(i) - int(span) << " from the vertical tile edge";
    EXPECT_LE(row_misses[i], 2) << "row " << int(i) - int(span) << " from the horizontal tile edge";
  }
}

// The crop tool: a drag on a page sets its crop box to the dragged rectangle, clamped to the page;
// a drag under 4 points or one begun off the page sets none. Each crop takes one drag.
TEST_F(PageViewWindow, ADragWithTheCropToolSetsTheCropBoxOfThePage) {
  start(pages_pdf(2, 300, 200, text_pages));
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"set", "key=zoom", "value=100"});
  // The crop box of page 1 as pdfinfo reads it from the saved file.
  const auto crop_box = [&] {
    const auto run =
        quirelet::testing::run_program({"/usr/bin/pdfinfo", "-box", "-f", "1", "-l", "1", file().string()});
    std::istringstream lines(run.output);
    std::string line;
    std::vector<double> box;
    while (std::getline(lines, line)) {
      if (!line.starts_with("Page    1 CropBox:")) continue;
      std::istringstream numbers(line.substr(18));
      for (double v; numbers >> v;) box.push_back(v);
    }
    return box;
  };
  struct Case {
    const char* name;
    std::array<double, 2> from, to;  // page points, y up
    std::vector<double> box;
  };
  const std::vector<double> whole{0, 0, 300, 200};
  const Case cases[] = {
      {"a drag sets the box", {50, 150}, {200, 60}, {50, 60, 200, 150}},
      {"a drag under 4 points sets none", {20, 20}, {22, 18}, whole},
      {"a drag beyond the page stops at its edges", {100, 100}, {400, -50}, {100, 0, 300, 100}},
      {"a drag begun beside the page sets none", {-30, 100}, {150, 50}, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole page again, at 4/3 screen points per page point.
    const json page = rect_of(settled([](const json& s) {
                                const json r = rect_of(s, 1);
                                return r.is_array() && std::abs(r[2].get<double>() - r[0].get<double>() - 400) < 1;
                              }),
                              1);
    ASSERT_TRUE(page.is_array());
    const auto at = [&](std::array<double, 2> p) {
      return json({page[0].get<double>() + p[0] * 4.0 / 3.0, page[1].get<double>() + (200 - p[1]) * 4.0 / 3.0});
    };
    ok({"command", "id=page.crop"});
    EXPECT_EQ(view()["tool"], "page.crop");
    ok({"drag", "from=" + at(c.from).dump(), "to=" + at(c.to).dump(), "steps=6"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // apart from the next press
    ok({"command", "id=file.save"});
    const std::vector<double> box = crop_box();
    ASSERT_EQ(box.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.box[i], 1.5) << i;
    // A crop made hands the pointer back to Select; a drag that cropped nothing keeps the tool.
    EXPECT_EQ(view()["tool"], c.box != whole ? "select" : "page.crop");
    if (c.box != whole) ok({"command", "id=edit.undo"});
  }
}

}  // namespace
}  // namespace quirelet::gui

// The window's own keys in the real window, pressed and held as a person does through
// Vellumor-cli ui: the space bar lends the hand while it is held, Escape lets go of a drag on the
// pages (and only of the drag), Ctrl+A selects the page's text or every page of the organizer,
// Escape lets go of selected text before it closes the find bar, a query typed into the find bar
// gives the tab's find hits (and moving to a hit leaves "Previous view" alone), and a shortcut
// pressed while typing into a form field on the page waits for the typed value, and a quick
// Ctrl+Shift+Plus turns the view however soon its modifiers come up, and so quick find steps
// go the way their Shift says; Ctrl+1 and Ctrl+2 set the reading view under the organizer.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

constexpr double kPageWidth = 300;
constexpr double kPageHeight = 200;

// Three pages of 300 x 200 points with a line of Helvetica each; the first also holds a text
// field "Name" at (60, 40)-(180, 62) that already says "Old".
std::string three_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 3; ++i) {
    const std::string annots = i == 0 ? " /Annots [10 0 R]" : "";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >>" + annots + " >>");
    pdf.add_stream("", "BT /F1 18 Tf 20 150 Td (Keys page " + std::to_string(i + 1) + " text) Tj ET\n");
  }
  pdf.add(
      "<< /FT /Tx /T (Name) /V (Old) /Type /Annot /Subtype /Widget /Rect [60 40 180 62] /P 4 0 R "
      "/DA (/Helv 12 Tf 0 g) >>");
  return pdf.build("/Root 1 0 R");
}

class WindowKeysWindow : public PageViewWindow {
 protected:
  void SetUp() override {
    start(three_pages());
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
    const json state = settled([](const json& s) {
      return s["zoom_percent"] == 100 && rect_of(s, 1).is_array() && s["cache"]["texts"].get<int>() > 0;
    });
    page_ = rect_of(state, 1);
  }

  std::string tool() { return view()["tool"].get<std::string>(); }
  // A point of page 1 (PDF points, origin bottom left) on the screen, as "[x,y]".
  std::string point(double x, double y) const {
    const double scale = (page_[2].get<double>() - page_[0].get<double>()) / kPageWidth;
    return "[" + std::to_string(page_[0].get<double>() + x * scale) + "," +
           std::to_string(page_[1].get<double>() + (kPageHeight - y) * scale) + "]";
  }
  std::vector<std::string> click_at(double x, double y) const {
    const std::string p = point(x, y);
    const std::size_t comma = p.find(',');
    return {"click", "x=" + p.substr(1, comma - 1), "y=" + p.substr(comma + 1, p.size() - comma - 2)};
  }
  void key(const std::string& name, const std::string& action = "tap", const std::string& modifiers = "[]") {
    ok({"key", "key=" + name, "action=" + action, "modifiers=" + modifiers});
  }
  // A drag on page 1 that stops half-way with the button still down, then Escape, then the rest
  // of the drag and the release.
  void drag_with_escape(double x0, double y0, double x1, double y1, const std::string& modifiers = "[]") {
    ok({"drag", "from=" + point(x0, y0), "to=" + point((x0 + x1) / 2, (y0 + y1) / 2), "steps=4", "release=false"});
    key("Escape", "tap", modifiers);
    ok({"drag", "from=" + point((x0 + x1) / 2, (y0 + y1) / 2), "to=" + point(x1, y1), "steps=4"});
  }
  std::string page_text(int page) {
    const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                             {{"tool", "text_extract"}, {"args", {{"doc", 1}, {"pages", {page}}}}}}));
    return out.size() == 2 ? out[1]["pages"][0]["text"].get<std::string>() : std::string();
  }

  json page_;
};

TEST_F(WindowKeysWindow, HoldingTheSpaceBarLendsTheHandUntilItIsLetGo) {
  // At 300 % the pages are taller than the view, so there is room to move them.
  ok({"set", "key=zoom", "value=300"});
  const json viewport = settled([](const json& s) { return s["zoom_percent"] == 300; })["viewport"];
  const double x = (viewport[0].get<double>() + viewport[2].get<double>()) / 2;
  const double y = (viewport[1].get<double>() + viewport[3].get<double>()) / 2;
  ASSERT_EQ(tool(), "select");
  key("Space", "press");
  EXPECT_EQ(tool(), "hand");
  // The pointer moves the pages while the bar is down.
  const double before = view()["scroll"]["y"].get<double>();
  ok({"drag", "from=" + json::array({x, y}).dump(), "to=" + json::array({x, y - 120}).dump(), "steps=10"});
  EXPECT_NEAR(view()["scroll"]["y"].get<double>(), before + 120, 2.0) << "the hand drags the pages";
  key("Space", "release");
  EXPECT_EQ(tool(), "select");

  // Any tool comes back, not only Select; H pressed while the bar is down keeps the hand.
  ok({"command", "id=view.marquee_zoom"});
  key("Space", "press");
  EXPECT_EQ(tool(), "hand");
  key("Space", "release");
  EXPECT_EQ(tool(), "marquee_zoom");
  key("Space", "press");
  key("H");
  key("Space", "release");
  EXPECT_EQ(tool(), "hand");
}

TEST_F(WindowKeysWindow, EscapeLetsGoOfADragOnThePagesAndOfNothingElse) {
  // A marquee that Escape let go zooms nowhere, and the tool stays chosen, whether or not a
  // modifier key is held with Escape.
  ok({"command", "id=view.marquee_zoom"});
  for (const char* modifiers : {"[]", R"(["shift"])", R"(["ctrl"])"}) {
    drag_with_escape(30, 180, 200, 100, modifiers);
    const json state = view();
    EXPECT_EQ(state["zoom_percent"], 100) << modifiers;
    EXPECT_EQ(state["tool"], "marquee_zoom") << modifiers;
  }
  json state;
  // A text selection that Escape let go selects nothing.
  key("V");
  drag_with_escape(15, 158, 200, 158);
  EXPECT_TRUE(view()["selection"].is_null()) << view()["selection"].dump();
  // The same drag without Escape does select: the drag itself reaches the text.
  ok({"drag", "from=" + point(15, 158), "to=" + point(200, 158), "steps=8"});
  EXPECT_TRUE(view()["selection"].is_object());

  // In full screen, Escape during a drag ends the drag and leaves full screen alone; the next
  // Escape leaves full screen.
  ok({"command", "id=view.marquee_zoom"});
  ok({"command", "id=view.full_screen"});
  state = settled([](const json& s) { return rect_of(s, 1).is_array(); });
  page_ = rect_of(state, 1);
  drag_with_escape(30, 180, 200, 100);
  state = ok({"state"});
  EXPECT_EQ(state["chrome"]["full_screen"], true);
  EXPECT_EQ(state["active"]["zoom_percent"], 100);
  key("Escape");
  EXPECT_EQ(ok({"state"})["chrome"]["full_screen"], false);
}

// A zoom band narrower or lower than 6 points is a click, which zooms in by half; a band wide and
// high enough zooms to itself.
TEST_F(WindowKeysWindow, AZoomBandNarrowerOrLowerThanSixPointsCountsAsAClick) {
  struct Band {
    double x0, y0, x1, y1;
    bool click;
  };
  for (const Band band :
       {Band{30, 100, 230, 102, true}, Band{100, 20, 102, 180, true}, Band{30, 100, 130, 160, false}}) {
    ok({"set", "key=zoom", "value=100"});
    json state = settled([](const json& s) { return s["zoom_percent"] == 100 && rect_of(s, 1).is_array(); });
    page_ = rect_of(state, 1);
    ok({"command", "id=view.marquee_zoom"});
    ok({"drag", "from=" + point(band.x0, band.y0), "to=" + point(band.x1, band.y1), "steps=6"});
    state = settled([](const json& s) { return s["zoom_percent"] != 100; });
    if (band.click) {
      EXPECT_EQ(state["zoom_percent"], 150) << band.x0;
    } else {
      EXPECT_GT(state["zoom_percent"].get<int>(), 200) << band.x0;
    }
  }
}

// A band flicked quickly, its press, move and release reaching the window at once, zooms to the
// band as a slow drag does, rather than counting as a click.
TEST_F(WindowKeysWindow, AQuicklyFlickedZoomBandZoomsToTheBand) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const double scale = (page_[2].get<double>() - page_[0].get<double>()) / kPageWidth;
  const auto screen = [&](double x, double y) {
    return std::array{page_[0].get<double>() + x * scale, page_[1].get<double>() + (kPageHeight - y) * scale};
  };
  ok({"command", "id=view.marquee_zoom"});
  const auto from = screen(30, 60);
  const auto to = screen(130, 120);
  ASSERT_TRUE(person->flick(from[0], from[1], to[0], to[1]).has_value());
  const json state = settled([](const json& s) { return s["zoom_percent"] != 100; });
  EXPECT_GT(state["zoom_percent"].get<int>(), 200) << "the flick zoomed as a click does";
}

TEST_F(WindowKeysWindow, CtrlASelectsThePagesTextOrEveryPageOfTheOrganizer) {
  key("A", "tap", R"(["ctrl"])");
  const json selection = view()["selection"];
  ASSERT_TRUE(selection.is_object());
  EXPECT_EQ(selection["page"], 1);
  EXPECT_EQ(selection["text"], page_text(1));

  ok({"command", "id=page.organize"});
  ASSERT_EQ(view()["organize"], true);
  key("A", "tap", R"(["ctrl"])");
  EXPECT_EQ(ok({"state"})["selected_pages"], json({1, 2, 3}));
}

// With the organizer covering the page view, the document's page keys still move through it:
// End and Home, the arrows, and Ctrl+[ back through the pages visited.
TEST_F(WindowKeysWindow, ThePageKeysMoveThroughTheDocumentWhileTheOrganizerIsOpen) {
  ok({"command", "id=page.organize"});
  ASSERT_EQ(view()["organize"], true);
  const auto page = [this] { return ok({"state"})["active"]["page"].get<int>(); };
  ASSERT_EQ(page(), 1);
  for (const auto& [name, modifiers, expected] :
       {std::tuple{"End", "[]", 3}, std::tuple{"Home", "[]", 1}, std::tuple{"ArrowRight", "[]", 2},
        std::tuple{"ArrowLeft", "[]", 1}, std::tuple{"End", "[]", 3}, std::tuple{"OpenBracket", R"(["ctrl"])", 1}}) {
    key(name, "tap", modifiers);
    EXPECT_EQ(page(), expected) << name << " " << modifiers;
  }
}

TEST_F(WindowKeysWindow, EscapeLetsGoOfTheSelectedTextBeforeItClosesTheFindBar) {
  const auto find_bar = [this] { return ok({"state"})["panels"]["find"]; };
  key("F", "tap", R"(["ctrl"])");
  ASSERT_TRUE(find_bar().is_object());
  // A click on the page's empty lower part leaves the find field; then the page's text is selected.
  ok(click_at(150, 20));
  key("A", "tap", R"(["ctrl"])");
  ASSERT_TRUE(view()["selection"].is_object());
  key("Escape");
  EXPECT_TRUE(view()["selection"].is_null());
  EXPECT_TRUE(find_bar().is_object()) << "the first Escape only lets go of the selection";
  key("Escape");
  EXPECT_TRUE(find_bar().is_null());
}

// A query typed into the find bar through the keyboard: the tab's answer names the hits the bar
// shows, each on its page with its place, and Return moves the current one on.
TEST_F(WindowKeysWindow, TheHitsOfAQueryTypedIntoTheFindBarAreTheTabsFindHits) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  key("F", "tap", R"(["ctrl"])");
  ASSERT_TRUE(person->type("page").has_value());
  const auto until_hits = [this](const auto& done) {
    json state;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      state = ok({"state"});
      if (done(state)) break;
    }
    return state;
  };
  json state = until_hits([](const json& s) {
    return s["panels"]["find"].is_object() && s["panels"]["find"]["matches"].size() == 3 &&
           s["active"]["find_hits"].size() == 3;
  });
  ASSERT_TRUE(state["panels"]["find"].is_object());
  EXPECT_EQ(state["panels"]["find"]["query"], "page");
  const json& hits = state["active"]["find_hits"];
  ASSERT_EQ(hits.size(), 3u) << state["panels"]["find"].dump();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hits[i]["page"], i + 1);
    // "Keys page N text": the word starts at the sixth character.
    EXPECT_EQ(hits[i]["start"], 5);
    EXPECT_EQ(hits[i]["end"], 9);
    ASSERT_EQ(hits[i]["rects"].size(), 1u);
    EXPECT_GT(hits[i]["rects"][0][2].get<double>(), hits[i]["rects"][0][0].get<double>());
  }
  EXPECT_EQ(state["active"]["current_hit"], 0);
  ASSERT_TRUE(person->tap("Return").has_value());
  state = until_hits([](const json& s) { return s["active"]["current_hit"] == 1; });
  EXPECT_EQ(state["active"]["current_hit"], 1);
  EXPECT_EQ(state["panels"]["find"]["current"], 2);
}

// The find bar bringing a hit on another page into view is not a visit: "Previous view" in the
// View menu stays as it was (disabled for a tab that has been nowhere), while the page with the
// hit becomes the current one.
TEST_F(WindowKeysWindow, AFindHitOnAnotherPageLeavesThePreviousViewAlone) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_EQ(view()["page"], 1);
  ASSERT_TRUE(person->tap_holding("f", "Control_L").has_value());
  ASSERT_TRUE(person->type("page 3").has_value());
  const json state = until([](const json& s) {
    return s["panels"]["find"].is_object() && s["panels"]["find"]["matches"].size() == 1 && s["active"]["page"] == 3;
  });
  ASSERT_EQ(state["active"]["page"], 3) << state["panels"]["find"].dump();
  // The menu as a person opens it: a click on Menu, then the pointer on View.
  // A disabled entry takes no click, so only the menu and its group have to be clickable.
  const auto shown = [this](const std::string& label, bool clickable) {
    const json all = ok({"inspect", "limit=5000"})["widgets"];
    for (const json& w : all) {
      if (w.value("label", "") == label && w.contains("rect") && (!clickable || w.value("clickable", false))) return w;
    }
    return json();
  };
  const auto centre = [](const json& w, int axis) {
    return (w["rect"][axis].get<double>() + w["rect"][axis + 2].get<double>()) / 2;
  };
  const json menu = shown("Menu", true);
  ASSERT_TRUE(menu.is_object());
  ASSERT_TRUE(person->click(centre(menu, 0), centre(menu, 1)).has_value());
  json entry;
  for (int i = 0; i < 200 && !entry.is_object(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (const json group = shown("View", true); group.is_object()) {
      ASSERT_TRUE(person->hover(centre(group, 0), centre(group, 1)).has_value());
    }
    entry = shown("Previous view", false);
  }
  ASSERT_TRUE(entry.is_object()) << "the View menu never showed Previous view";
  EXPECT_FALSE(entry.value("enabled", true)) << entry.dump();
  ASSERT_TRUE(person->tap("Escape").has_value());
}

// A quick Ctrl+Shift+Plus lets Shift and Ctrl go straight after the Plus, within the frame that
// sees the Plus go down: the chord is read from the press, so each one turns the view and none
// zooms; a quick Ctrl+Shift+Minus turns it back.
TEST_F(WindowKeysWindow, AQuickCtrlShiftPlusTurnsTheViewEveryTime) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const std::vector<std::string> ctrl_shift{"Control_L", "Shift_L"};
  const struct {
    const char* key;
    int rotation;
  } chords[] = {{"equal", 90}, {"equal", 180}, {"equal", 270}, {"equal", 0}, {"equal", 90}, {"minus", 0}};
  int before = 0;
  for (const auto& chord : chords) {
    ASSERT_TRUE(person->chord(chord.key, ctrl_shift).has_value());
    const json state = until(
        [before](const json& s) { return s["active"]["rotation"] != before || s["active"]["zoom_percent"] != 100; });
    EXPECT_EQ(state["active"]["rotation"], chord.rotation) << chord.key;
    ASSERT_EQ(state["active"]["zoom_percent"], 100) << chord.key << " zoomed instead of turning the view";
    before = chord.rotation;
  }
}

// Ctrl+G and Ctrl+Shift+G typed in one quick run of xdotool, as a person presses them in a row:
// each steps one hit, the way the Shift held at that press says, however soon the keys come up.
TEST_F(WindowKeysWindow, QuickFindStepsGoOneHitEachWayThePressSays) {
  if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->tap_holding("f", "Control_L").has_value());
  // Three hits a page: "Keys page N text".
  ASSERT_TRUE(person->type("e").has_value());
  const json found = until([](const json& s) { return s["active"]["find_hits"].size() == 9; });
  ASSERT_EQ(found["active"]["find_hits"].size(), 9u);
  ASSERT_EQ(found["active"]["current_hit"], 0);
  const std::string keys =
      "DISPLAY=" + server_->display() + " xdotool key ctrl+g ctrl+shift+g ctrl+shift+g ctrl+shift+g";
  int current = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // One on, then three back: the hit ends where none of the steps before it stood, and a back
    // press read as "next" ends it elsewhere.
    ASSERT_EQ(std::system(keys.c_str()), 0);
    current = (current + 1 + 9 - 3) % 9;
    const int expected = current;
    const json state =
        state_when([expected](const json& s) { return s["active"]["current_hit"] == expected; }, "the hit stepped to");
    ASSERT_EQ(state["active"]["current_hit"], expected);
    EXPECT_EQ(state["panels"]["find"]["current"], expected + 1);
  }
}

// Over the page organizer, Ctrl+2 and Ctrl+1 still set the reading view's fit and 100 %.
TEST_F(WindowKeysWindow, CtrlOneAndTwoSetTheReadingViewWhileTheOrganizerShows) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ok({"command", "id=page.organize"});
  ASSERT_EQ(view()["organize"], true);
  const std::vector<std::string> ctrl{"Control_L"};
  ASSERT_TRUE(person->chord("2", ctrl).has_value());
  EXPECT_EQ(until([](const json& s) { return s["active"]["fit"] == "Width"; })["active"]["fit"], "Width");
  ASSERT_TRUE(person->chord("1", ctrl).has_value());
  // A zoom that no fitting sets reads as fit None.
  const json state = until([](const json& s) { return s["active"]["fit"] == "None"; });
  EXPECT_EQ(state["active"]["fit"], "None");
  EXPECT_EQ(state["active"]["zoom_percent"], 100);
  EXPECT_EQ(state["active"]["organize"], true);
}

TEST_F(WindowKeysWindow, AShortcutPressedWhileTypingOnThePageWaitsForTheTypedValue) {
  ok(click_at(120, 51));
  json editing = view()["form"]["editing"];
  ASSERT_TRUE(editing.is_object());
  EXPECT_EQ(editing["field"], "Name");
  // The editor opens with its whole value selected: what is typed replaces it.
  ok({"type", "text=New"});
  EXPECT_EQ(view()["form"]["editing"]["text"], "New");
  // Ctrl+S while the value is still being typed saves it, as if the field had been left first.
  key("S", "tap", R"(["ctrl"])");
  const json state = ok({"state"});
  EXPECT_TRUE(state["active"]["form"]["editing"].is_null());
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  const auto out = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                           {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[1]["fields"].size(), 1u);
  EXPECT_EQ(out[1]["fields"][0]["value"], "New");
}

}  // namespace
}  // namespace quirelet::gui

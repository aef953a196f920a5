// The kit's widgets in a real window under Xvfb, driven through synthetic input the way a
// person (or the control channel) would, and read back through the widget tree.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/ui/theme/palette.hpp"
#include "window_harness.hpp"

namespace quirelet::ui {
namespace {

using nlohmann::json;

// Mesa's driver is unloaded before the leak check runs, so its own allocations show up as leaks
// of an unknown module; the window's code is leak-checked by the in-process tests instead.
const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// Each test gets its own X server and scratch folder. run() hands a script to the gallery as a
// child process and returns once that process has ended, so a test body reads finished files and
// never talks to a live window. A test may call run() several times: the runs share the display
// and the folder, but each starts a new process with fresh widget state.
class GalleryWindow : public ::testing::Test {
 protected:
  // A server that cannot be started skips the test with the server's own message instead of
  // failing it. The skip returns before server_ is filled, and the framework then leaves out the
  // test body, so the bodies can dereference server_ without checking.
  void SetUp() override {
    auto server = testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
  }

  // Runs the gallery with `steps` (a close is appended) and returns its standard error.
  std::string run(json steps, const std::filesystem::path& persistence = {}) {
    // steps is taken by value, so the appended step stays out of the caller's array. It has to
    // come last: it is what ends the gallery, and without it the child would stay open until the
    // 60 second limit below.
    steps.push_back({{"close", true}});
    const auto script = scratch_.path() / "script.json";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // script is complete on disk before the child opens it.
    std::ofstream(script) << steps.dump();
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["QUIRELET_UI_SCRIPT"] = script.string();
    std::vector<std::string> args;
    // The storage folder is the gallery's only argument. An empty path means no argument at all,
    // not an empty string.
    if (!persistence.empty()) args.push_back(persistence.string());
    auto result = testing::run_program(QUIRELET_UI_GALLERY_PATH, args, env, {}, std::chrono::seconds(60));
    // The fatal ASSERT macros work only in functions returning void, so the failure is recorded
    // here and the next line returns by hand before result is dereferenced.
    EXPECT_TRUE(result.has_value());
    if (!result) return {};
    // A run counts as good only if the gallery ended by itself with code 0; on any other code its
    // standard error becomes the failure message.
    EXPECT_FALSE(result->timed_out);
    EXPECT_EQ(result->exit_code, 0) << result->standard_error;
    return result->standard_error;
  }

  // Full path of a file in the scratch folder. The same string goes into the script for the child
  // to write and to the readers afterwards, and a later run using the same name replaces the file.
  std::string out(const std::string& name) const { return (scratch_.path() / name).string(); }

  // Returns the widget list of an "inspect" file by value. An unreadable file fails the test and
  // yields an empty array, in which find() matches nothing.
  json widgets(const std::string& name) const {
    auto tree = testing::read_json(out(name));
    EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error());
    return tree ? (*tree)["widgets"] : json::array();
  }

  // Gives the first match in tree order, and an empty role accepts any role. The result is a copy,
  // so it stays valid when the list passed in was a temporary, as in find(widgets("open.json"),
  // "200%", "ListBoxOption").
  static std::optional<json> find(const json& widgets, const std::string& label, const std::string& role = {}) {
    for (const json& w : widgets) {
      // A missing label reads as empty text. The role is looked up only after the label matched
      // and a role was asked for, because operator[] on a const object requires the key to exist.
      if (w.value("label", "") == label && (role.empty() || w["role"] == role)) return w;
    }
    return std::nullopt;
  }

  static bool has_label(const json& widgets, const std::string& label) { return find(widgets, label).has_value(); }

  // Empty until SetUp() succeeds. It then lives for the whole test, so a DPI set on it also holds
  // for the later runs of that test.
  std::optional<testing::XServer> server_;
  testing::ScratchFolder scratch_;
};

TEST_F(GalleryWindow, ScreenshotIsTheWindowInPointsTimesPixelsPerPoint) {
  // The case without a DPI must come first: set_dpi() changes the server shared by both rounds and
  // nothing sets it back. 144 DPI against the usual 96 gives 1.5 pixels per point.
  const struct {
    std::optional<int> dpi;
    double ppp;
  } cases[] = {{std::nullopt, 1.0}, {144, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppp);
    if (c.dpi) {
      ASSERT_TRUE(server_->set_dpi(*c.dpi).has_value());
    }
    // The region is given in points as left, top, right, bottom, so the same script serves both
    // scales and only the PNG sizes differ.
    run(json::array({{{"frames", 3}},
                     {{"inspect", out("tree.json")}},
                     {{"screenshot", out("whole.png")}},
                     {{"screenshot", out("part.png")}, {"region", {0, 0, 260, 276}}}}));
    const auto tree = testing::read_json(out("tree.json"));
    ASSERT_TRUE(tree.has_value());
    EXPECT_DOUBLE_EQ((*tree)["pixels_per_point"].get<double>(), c.ppp);
    // The tree reports the size in points, so it is the same at both scales, while the picture
    // grows from 1440 × 920 to 2160 × 1380 pixels.
    EXPECT_EQ((*tree)["size"], json({1440.0, 920.0}));
    auto whole = testing::read_png(out("whole.png"));
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_EQ(whole->width, static_cast<int>(1440 * c.ppp));
    EXPECT_EQ(whole->height, static_cast<int>(920 * c.ppp));
    auto part = testing::read_png(out("part.png"));
    ASSERT_TRUE(part.has_value()) << part.error();
    // Adding 0.5 before the cast rounds to the nearest pixel. At 1.5 the part is 260 × 1.5 = 390
    // wide and 276 × 1.5 = 414 high.
    EXPECT_EQ(part->width, static_cast<int>(260 * c.ppp + 0.5));
    EXPECT_EQ(part->height, static_cast<int>(276 * c.ppp + 0.5));
    // The framed label's fill (40, 90, 200) is drawn where the tree says the label is.
    const auto framed = find(widgets("tree.json"), "Framed");
    ASSERT_TRUE(framed.has_value());
    const auto rect = (*framed)["rect"];
    // The rectangle is in points, so both coordinates are scaled to pixels. The sample lies 4
    // points left of the label's rectangle and halfway down: there it meets the frame's fill and
    // cannot hit a letter.
    const auto pixel = whole->at(static_cast<int>((rect[0].get<double>() - 4) * c.ppp),
                                 static_cast<int>((rect[1].get<double>() + rect[3].get<double>()) / 2 * c.ppp));
    EXPECT_EQ(pixel[0], 40);
    EXPECT_EQ(pixel[1], 90);
    EXPECT_EQ(pixel[2], 200);
  }
}

TEST_F(GalleryWindow, EveryKitWidgetIsInTheTreeWithRoleAndState) {
  run(json::array({{{"frames", 3}}, {{"inspect", out("tree.json")}}}));
  const json w = widgets("tree.json");
  const struct {
    const char* label;
    const char* role;
  } expected[] = {
      {"Count", "Button"},
      {"Print", "Button"},
      {"Grid", "Button"},
      {"List", "Button"},
      {"Show hidden files", "CheckBox"},
      {"Zoom", "ComboBox"},
      {"Name", "TextInput"},
      {"Password", "PasswordInput"},
      {"Count: 0", "Label"},
      {"side", "GenericContainer"},
      {"side width", "Splitter"},
      {"badge", "GenericContainer"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.label);
    // The search goes by label alone, so a widget with the wrong role shows up as a role mismatch
    // below and not as a missing widget.
    const auto node = find(w, e.label);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ((*node)["role"], e.role);
    EXPECT_TRUE(node->contains("rect"));
  }
  // "enabled" and "selected" are JSON booleans, while "toggled" is a string: comparing it with the
  // boolean false would fail even for an unchecked box.
  EXPECT_EQ((*find(w, "Print"))["enabled"], false);
  EXPECT_EQ((*find(w, "Show hidden files"))["toggled"], "false");
  EXPECT_EQ((*find(w, "Grid"))["selected"], true);
  EXPECT_EQ((*find(w, "Zoom"))["value"], "100%");
  EXPECT_EQ((*find(w, "Name"))["description"], "Your name");
  // A password field has no "value" key at all, so its text cannot be read from the tree. The
  // typing test therefore checks the length shown in a separate label.
  EXPECT_FALSE(find(w, "Password")->contains("value"));
  // Labels in the side panel sit one level below it.
  EXPECT_EQ((*find(w, "Side width: 200"))["depth"], 2);
}

// Pixels in a widget's rectangle as bright as text; the panels' backgrounds are dark.
int inked_pixels(const testing::Picture& picture, const json& rect) {
  int inked = 0;
  // The right and bottom edges are exclusive and fractions are cut off. The tree's points are used
  // directly as pixel positions, which is right only at 1 pixel per point, so callers must leave
  // the DPI unset.
  for (int y = rect[1].get<int>(); y < rect[3].get<int>(); ++y) {
    for (int x = rect[0].get<int>(); x < rect[2].get<int>(); ++x) {
      // Only the red channel is compared, which is enough to tell light text from a dark
      // background.
      if (picture.at(x, y)[0] > 160) ++inked;
    }
  }
  return inked;
}

TEST_F(GalleryWindow, LayersDecideWhatCoversWhat) {
  run(json::array({{{"frames", 3}}, {{"inspect", out("tree.json")}}, {{"screenshot", out("shot.png")}}}));
  auto picture = testing::read_png(out("shot.png"));
  ASSERT_TRUE(picture.has_value());
  const json w = widgets("tree.json");
  // Both labels must be in the tree before their ink is counted. For "Behind" this gives the zero
  // its meaning: the widget exists and has a rectangle, but something drawn over it hides its
  // text.
  ASSERT_TRUE(find(w, "Badge").has_value());
  ASSERT_TRUE(find(w, "Behind").has_value());
  EXPECT_GT(inked_pixels(*picture, (*find(w, "Badge"))["rect"]), 10);
  EXPECT_EQ(inked_pixels(*picture, (*find(w, "Behind"))["rect"]), 0);
}

TEST_F(GalleryWindow, PointerAndAccessibilityClicksOperateWidgets) {
  // "Count" is clicked once by pointer and once through accessibility, hence 2 below. The two
  // clicks on the disabled "Print" sit between other steps and must neither add to the count nor
  // stop the script.
  run(json::array({{{"frames", 3}},
                   {{"click_center", "Count"}},
                   {{"click_label", "Count"}},
                   {{"click_center", "Print"}},
                   {{"click_label", "Print"}},
                   {{"click_center", "Show hidden files"}},
                   {{"click_label", "List"}},
                   {{"inspect", out("after.json")}}}));
  const json w = widgets("after.json");
  EXPECT_TRUE(has_label(w, "Count: 2"));
  EXPECT_EQ((*find(w, "Show hidden files"))["toggled"], "true");
  // Choosing "List" must also release "Grid", which is selected at the start, so both sides of the
  // switch are checked.
  EXPECT_EQ((*find(w, "List"))["selected"], true);
  EXPECT_EQ((*find(w, "Grid"))["selected"], false);
}

TEST_F(GalleryWindow, ComboOpensAndPicksByPointerAndByAccessibility) {
  // The frames after each click give the popup time to open or close, since a step finds its
  // widget in the tree of the last complete frame. The value goes from 100% to 200% by pointer,
  // then to 50% through accessibility.
  run(json::array({{{"frames", 3}},
                   {{"click_center", "Zoom"}},
                   {{"frames", 3}},
                   {{"inspect", out("open.json")}},
                   {{"click_center", "200%"}},
                   {{"frames", 3}},
                   {{"inspect", out("picked.json")}},
                   {{"click_label", "Zoom"}},
                   {{"frames", 3}},
                   {{"click_label", "50%"}},
                   {{"frames", 3}},
                   {{"inspect", out("again.json")}}}));
  // The role makes sure that the match is an entry of the open list and not some other widget
  // showing the same text.
  const auto option = find(widgets("open.json"), "200%", "ListBoxOption");
  ASSERT_TRUE(option.has_value());
  EXPECT_EQ((*find(widgets("open.json"), "100%"))["selected"], true);
  EXPECT_EQ((*find(widgets("picked.json"), "Zoom"))["value"], "200%");
  EXPECT_FALSE(has_label(widgets("picked.json"), "200%"));  // the list closed
  EXPECT_EQ((*find(widgets("again.json"), "Zoom"))["value"], "50%");
}

TEST_F(GalleryWindow, TypingAndKeysEditTextFields) {
  // The "Name" field is clicked once and keeps the focus through three rounds of typing. From the
  // second round on, cmd+A selects the old text first, so each result depends only on what was
  // typed last.
  run(json::array({{{"frames", 3}},
                   {{"click_center", "Name"}},
                   {{"type", "Report 日本"}},
                   {{"key", "Backspace"}},
                   {{"inspect", out("typed.json")}},
                   {{"key", "A"}, {"modifiers", {"cmd"}}},
                   {{"type", "abcdefghijklmnop"}},
                   {{"inspect", out("limited.json")}},
                   {{"key", "A"}, {"modifiers", {"cmd"}}},
                   {{"type", "a\U0001F600b"}},
                   {{"inspect", out("astral.json")}},
                   {{"click_label", "Password"}},
                   {{"type", "secret"}},
                   {{"inspect", out("password.json")}}}));
  const json typed = widgets("typed.json");
  // Backspace removes one whole character, not one byte: 本 takes three bytes in UTF-8, and the
  // text left over is still valid.
  EXPECT_EQ((*find(typed, "Name"))["value"], "Report 日");
  EXPECT_EQ((*find(typed, "Name")).value("focused", false), true);
  // Select-all then typing replaces the text, up to the field's 12 characters.
  EXPECT_EQ((*find(widgets("limited.json"), "Name"))["value"], "abcdefghijkl");
  // The toolkit's characters stop at U+FFFF: one beyond it arrives as the replacement character.
  EXPECT_EQ((*find(widgets("astral.json"), "Name"))["value"], "a\uFFFDb");
  const json password = widgets("password.json");
  // The accessibility click alone must have focused the password field, as no pointer click came
  // before the typing. "secret" has 6 characters.
  EXPECT_TRUE(has_label(password, "Password length: 6"));
  EXPECT_EQ((*find(password, "Password")).value("focused", false), true);
}

TEST_F(GalleryWindow, ModalClosesOnBackdropClickAndEscapeButNotOnClicksInside) {
  // The dialog is opened anew before each way of closing it, and the "Dialog closed by" label
  // tells the ways apart. The click on "Really?" lands on text inside the dialog and must leave it
  // open; the one at (300, 600) lands outside it.
  run(json::array({{{"frames", 3}},
                   {{"click_label", "Open dialog"}},
                   {{"frames", 3}},
                   {{"inspect", out("open.json")}},
                   {{"screenshot", out("modal.png")}},
                   {{"click_center", "Really?"}},
                   {{"inspect", out("inside.json")}},
                   {{"click", {300, 600}}},
                   {{"frames", 2}},
                   {{"inspect", out("backdrop.json")}},
                   {{"click_label", "Open dialog"}},
                   {{"frames", 3}},
                   {{"key", "Escape"}},
                   {{"frames", 2}},
                   {{"inspect", out("escape.json")}},
                   {{"click_label", "Open dialog"}},
                   {{"frames", 3}},
                   {{"click_center", "OK"}},
                   {{"inspect", out("ok.json")}}}));
  const json open = widgets("open.json");
  ASSERT_TRUE(find(open, "Confirm", "Dialog").has_value());
  EXPECT_EQ((*find(open, "OK"))["depth"], 2);
  EXPECT_TRUE(find(widgets("inside.json"), "Confirm", "Dialog").has_value());
  const json backdrop = widgets("backdrop.json");
  // Asking for the role "Dialog" ties the check to the dialog itself, so another widget with the
  // same label could not upset it.
  EXPECT_FALSE(find(backdrop, "Confirm", "Dialog").has_value());
  EXPECT_TRUE(has_label(backdrop, "Dialog closed by: backdrop"));
  EXPECT_TRUE(has_label(backdrop, "Count: 0"));  // the click did not reach the widgets below
  EXPECT_TRUE(has_label(widgets("escape.json"), "Dialog closed by: escape"));
  EXPECT_TRUE(has_label(widgets("ok.json"), "Dialog closed by: OK"));
  // The backdrop dims the window: the top bar's dark grey is darker under it.
  auto picture = testing::read_png(out("modal.png"));
  ASSERT_TRUE(picture.has_value());
  const auto dimmed = picture->at(5, 900);
  EXPECT_LT(dimmed[0], 31);  // the clear colour is 0.12 × 255 ≈ 31 without the backdrop
}

TEST_F(GalleryWindow, DraggingTheSplitterResizesTheSidePanelWithinItsLimits) {
  // Both drags start at the splitter's current centre, found by label, so the second one begins
  // where the first left off.
  run(json::array({{{"frames", 3}},
                   {{"drag", {{"from_label", "side width"}, {"by", {80, 0}}, {"steps", 8}}}},
                   {{"frames", 2}},
                   {{"inspect", out("wider.json")}},
                   {{"drag", {{"from_label", "side width"}, {"by", {-400, 0}}, {"steps", 4}}}},
                   {{"frames", 2}},
                   {{"inspect", out("narrow.json")}}}));
  // The panel starts 200 points wide, so dragging by 80 gives 280. Dragging by -400 from there
  // would give -120, and the panel stops at its minimum of 120. The values are strings in the
  // tree.
  EXPECT_EQ((*find(widgets("wider.json"), "side width"))["value"], "280");
  EXPECT_EQ((*find(widgets("narrow.json"), "side width"))["value"], "120");
}

TEST_F(GalleryWindow, HoverTextShowsAfterTheDelay) {
  // Parking the pointer in the corner keeps it off the button. The centre found here holds for the
  // next run because a new process lays out the same window again.
  run(json::array({{{"frames", 3}}, {{"move", {0, 0}}}, {{"inspect", out("away.json")}}}));
  // A first run learns where the button is; the second hovers it.
  const auto count = find(widgets("away.json"), "Count");
  ASSERT_TRUE(count.has_value());
  const auto rect = (*count)["rect"];
  const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2;
  const double y = (rect[1].get<double>() + rect[3].get<double>()) / 2;
  run(json::array({{{"frames", 3}},
                   {{"move", {x, y}}},
                   {{"frames", 5}},
                   {{"inspect", out("early.json")}},
                   {{"frames", 30}},
                   {{"inspect", out("late.json")}},
                   {{"screenshot", out("late.png")}}}));
  // Five frames after the move the tip must still be absent, and after 30 more it must be there.
  // The pair checks the delay as well as the tip.
  EXPECT_FALSE(find(widgets("early.json"), "Adds one", "Tooltip").has_value());
  const auto tip = find(widgets("late.json"), "Adds one", "Tooltip");
  ASSERT_TRUE(tip.has_value());

  // The tip stands out from what it covers: a frame line around its fill, and a shadow below
  // it that darkens the window's background.
  auto shot = testing::read_png(out("late.png"));
  ASSERT_TRUE(shot.has_value()) << shot.error();
  const auto box = (*tip)["rect"];
  const int left = static_cast<int>(box[0].get<double>());
  const int bottom = static_cast<int>(box[3].get<double>());
  const int middle_x = static_cast<int>((box[0].get<double>() + box[2].get<double>()) / 2);
  const int middle_y = static_cast<int>((box[1].get<double>() + box[3].get<double>()) / 2);
  // Sum of the three colour channels, 0 to 765. The first cast makes the addition an int one.
  // Positions are points used as pixels, as this test runs at scale 1.
  const auto brightness = [&](int x, int y) {
    const auto pixel = shot->at(x, y);
    return static_cast<int>(pixel[0]) + pixel[1] + pixel[2];
  };
  // Compares the tip's left edge column with a point 3 pixels further in. The absolute value
  // accepts a frame line either lighter or darker than the fill.
  EXPECT_GT(std::abs(brightness(left, middle_y) - brightness(left + 3, middle_y)), 40) << "no frame line";
  // The background 4 pixels below the tip must be darker than 40 pixels below it, where the shadow
  // has faded.
  EXPECT_LT(brightness(middle_x, bottom + 4), brightness(middle_x, bottom + 40)) << "no shadow below";
}

TEST_F(GalleryWindow, StorageKeepsTheApplicationsTextsAndTheToolkitMemoryAcrossRuns) {
  const auto folder = scratch_.path() / "storage";
  run(json::array({{{"frames", 3}}, {{"click_label", "Count"}}, {{"click_label", "Count"}}}), folder);
  // The first run has to create this file, since the test puts nothing into the folder beforehand.
  // The count is stored as text, hence "2" and not 2.
  auto stored = testing::read_json(folder / "storage.json");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ((*stored)["gallery.count"], "2");
  ASSERT_TRUE((*stored)["toolkit.ini"].is_string());
  // The toolkit's memory read back at start is written again at the end.
  (*stored)["toolkit.ini"] = "[Window][Debug##Default]\nPos=77,88\nSize=400,400\nCollapsed=0\n\n";
  // The edited file is closed at the end of this statement, before the second run reads it. The
  // position planted in it comes from the test, so finding it afterwards shows that the toolkit's
  // memory was loaded and saved again.
  std::ofstream(folder / "storage.json") << stored->dump();
  run(json::array({{{"frames", 3}}, {{"inspect", out("second.json")}}}), folder);
  EXPECT_TRUE(has_label(widgets("second.json"), "Count: 2"));
  auto again = testing::read_json(folder / "storage.json");
  ASSERT_TRUE(again.has_value());
  EXPECT_NE((*again)["toolkit.ini"].get<std::string>().find("Pos=77,88"), std::string::npos);
}

TEST_F(GalleryWindow, ControlCallsAreAnsweredOnTheUiThread) {
  // Each call waits for its reply before the next step starts, so the replies are made one after
  // another and each goes to a file of its own.
  run(json::array(
      {{{"frames", 3}},
       {{"inspect", out("tree.json")}},
       {{"call", "ui.echo"}, {"params", {{"a", 1}}}, {"reply", out("echo.json")}},
       {{"call", "ui.nope"}, {"reply", out("nope.json")}},
       {{"call", "ui.screenshot"}, {"reply", out("shot.json")}},
       {{"call", "ui.screenshot"}, {"params", {{"region", {10, 20, 110, 70}}}}, {"reply", out("part.json")}},
       {{"call", "ui.screenshot"}, {"params", {{"region", {0, 0, 0, 0}}}}, {"reply", out("empty.json")}},
       {{"inspect", out("before.json")}}}));
  auto echo = testing::read_json(out("echo.json"));
  ASSERT_TRUE(echo.has_value());
  EXPECT_EQ((*echo)["result"], json({{"a", 1}}));
  // A failed call is answered with "error" in place of "result", and the script carries on: the
  // calls after this one still get their replies.
  EXPECT_EQ((*testing::read_json(out("nope.json")))["error"], "unknown method ui.nope");
  auto shot = testing::read_json(out("shot.json"));
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ((*shot)["result"]["width"], 1440);
  EXPECT_EQ((*shot)["result"]["height"], 920);
  EXPECT_EQ((*shot)["result"]["pixels_per_point"], 1.0);
  // The picture itself: Base64 of a PNG ("\x89PNG" encodes as "iVBORw").
  EXPECT_TRUE((*shot)["result"]["png_base64"].get<std::string>().starts_with("iVBORw"));
  auto part = testing::read_json(out("part.json"));
  ASSERT_TRUE(part.has_value());
  // The region is left, top, right, bottom: 110 - 10 = 100 wide and 70 - 20 = 50 high. The region
  // of four zeros has no area and is refused with an error.
  EXPECT_EQ((*part)["result"]["width"], 100);
  EXPECT_EQ((*part)["result"]["height"], 50);
  EXPECT_EQ((*testing::read_json(out("empty.json")))["error"], "the region is outside the window");
}

TEST_F(GalleryWindow, InputThatIsNeverHandledTimesOutAfterFiveSeconds) {
  // The steady clock is not affected by changes to the system time. It measures the whole run,
  // including the gallery's start and end, so the result serves only as a lower bound for the
  // wait.
  const auto started = std::chrono::steady_clock::now();
  run(json::array({{{"frames", 3}}, {{"call", "ui.stall"}, {"reply", out("stall.json")}}}));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  auto stall = testing::read_json(out("stall.json"));
  // The reply file must exist even though the input was never handled: the call ends with an error
  // that the script writes like any other reply, and the gallery still exits with code 0, as run()
  // checks.
  ASSERT_TRUE(stall.has_value());
  EXPECT_EQ((*stall)["error"],
            "handling the input did not happen within 5 s: the window is not being drawn (it may be hidden, "
            "minimized or covered); bring it to the front and retry");
  EXPECT_GT(waited, 5.0);
}

TEST_F(GalleryWindow, AnInputCallIsAnsweredOnceItsInputHasBeenHandled) {
  run(json::array({{{"frames", 3}}, {{"inspect", out("tree.json")}}}));
  const auto count = find(widgets("tree.json"), "Count");
  ASSERT_TRUE(count.has_value());
  const auto rect = (*count)["rect"];
  const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2;
  const double y = (rect[1].get<double>() + rect[3].get<double>()) / 2;
  // No frames are waited between the call and the inspection. A reply sent before the click was
  // handled could therefore show up as a count still at 0.
  run(json::array({{{"frames", 3}},
                   {{"call", "ui.click"}, {"params", {{"x", x}, {"y", y}}}, {"reply", out("click.json")}},
                   {{"inspect", out("after.json")}}}));
  auto click = testing::read_json(out("click.json"));
  ASSERT_TRUE(click.has_value());
  // The reply carries the position in single precision, so x is narrowed the same way before
  // comparing. A centre that a float cannot hold exactly would otherwise differ in its last
  // digits.
  EXPECT_EQ((*click)["result"]["clicked"][0].get<double>(), static_cast<float>(x));
  // By the time the reply came, the click had reached the button.
  EXPECT_TRUE(has_label(widgets("after.json"), "Count: 1"));
}

TEST_F(GalleryWindow, AStartWithoutAReachableDisplayFailsWithAMessage) {
  const struct {
    const char* name;
    std::map<std::string, std::string> set;
    // WAYLAND_DISPLAY is removed in both cases, so the child cannot open a window in the Wayland
    // session of whoever runs the tests.
    std::vector<std::string> unset;
    const char* message;
  } cases[] = {
      {"no DISPLAY", {}, {"DISPLAY", "WAYLAND_DISPLAY"}, "no display (DISPLAY is not set)"},
      {"a display nobody serves", {{"DISPLAY", ":59999"}}, {"WAYLAND_DISPLAY"}, "cannot be reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = c.set;
    env.insert(kChildSanitizers.begin(), kChildSanitizers.end());
    // run() does not fit here: it sets DISPLAY to the working server and expects exit code 0. The
    // fixture's server still runs, but the child is not pointed at it.
    auto result = testing::run_program(QUIRELET_UI_GALLERY_PATH, {}, env, c.unset, std::chrono::seconds(30));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exit_code, 1);
    // Together with exit code 1 this requires an orderly end with a message, not a crash.
    EXPECT_FALSE(result->signal.has_value());
    EXPECT_NE(result->standard_error.find(c.message), std::string::npos) << result->standard_error;
  }
}

// The shared widgets' sizes, names and states as the tree reports them, their fills where the
// tree places them, and their choices made by pointer clicks.
class SharedWidgets : public GalleryWindow {
 protected:
  static double width(const json& node) { return node["rect"][2].get<double>() - node["rect"][0].get<double>(); }
  static double height(const json& node) { return node["rect"][3].get<double>() - node["rect"][1].get<double>(); }
  // Takes a position in points and uses it as a pixel position, which holds at scale 1. The
  // fraction is cut off.
  static std::array<std::uint8_t, 3> rgb(const testing::Picture& picture, double x, double y) {
    const auto p = picture.at(static_cast<int>(x), static_cast<int>(y));
    return {p[0], p[1], p[2]};
  }
  // Unlike find(), returns each match in tree order, for labels that several widgets share, such
  // as the two "Add" pills.
  static std::vector<json> all(const json& widgets, const std::string& label) {
    std::vector<json> found;
    for (const json& w : widgets) {
      if (w.value("label", "") == label) found.push_back(w);
    }
    return found;
  }
};

TEST_F(SharedWidgets, SizesNamesAndSelectedStates) {
  run(json::array({{{"frames", 3}}, {{"inspect", out("tree.json")}}}));
  const json w = widgets("tree.json");
  const auto adds = all(w, "Add");
  // The size is checked before indexing. Tree order decides which is which: adds[0] is the text
  // pill and adds[1] the icon pill.
  ASSERT_EQ(adds.size(), 2U);
  // The same label in the same face: the icon pill is 20 points wider than the text pill.
  EXPECT_NEAR(width(adds[1]) - width(adds[0]), 20, 0.01);
  // A height of -1 leaves the height unchecked. An empty selected means the node must have no such
  // key at all, which differs from being present and false.
  const struct {
    const char* label;
    const char* role;
    double height;
    std::optional<bool> selected;
  } cases[] = {
      {"Details", "Button", 28, false},   {"Add", "Button", 28, false}, {"Single", "Button", 48, true},
      {"Spread", "Button", 48, false},    {"Browse", "Button", 30, {}}, {"search", "Button", 25, false},
      {"Vellumor logo", "Image", 40, {}}, {"Layout", "Label", -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto node = find(w, c.label);
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ((*node)["role"], c.role);
    if (c.height > 0) {
      EXPECT_NEAR(height(*node), c.height, 0.01);
    }
    if (c.selected) {
      // The default is the opposite of what is expected, so a missing key fails too: where false
      // is expected, a node without the key reads as true.
      EXPECT_EQ(node->value("selected", !*c.selected), *c.selected);
    } else {
      EXPECT_FALSE(node->contains("selected"));
    }
  }
  EXPECT_NEAR(height(adds[1]), 30, 0.01);
  EXPECT_NEAR(width(*find(w, "search")), 25, 0.01);
  EXPECT_NEAR(width(*find(w, "Vellumor logo")), 40, 0.01);
  // The heading comes with 10 points above it: it stands clear of the row before.
  EXPECT_GE(
      (*find(w, "Layout"))["rect"][1].get<double>() - (*find(w, "Dialog closed by: nothing"))["rect"][3].get<double>(),
      10);
}

TEST_F(SharedWidgets, ClicksChooseAndFillsFollowThePalette) {
  const Palette light = light_palette();
  const auto colour = [](Rgba c) { return std::array<std::uint8_t, 3>{c.r, c.g, c.b}; };
  // After the click on "Details" the pointer stays there, which gives the hovered picture. Moving
  // to (2, 2) before the last picture takes it off the widgets, so the fills there are those of
  // selection alone.
  run(json::array({{{"frames", 3}},
                   {{"inspect", out("before.json")}},
                   {{"screenshot", out("before.png")}},
                   {{"click_center", "Details"}},
                   {{"frames", 3}},
                   {{"screenshot", out("hovered.png")}},
                   {{"click_center", "Spread"}},
                   {{"move", {2, 2}}},
                   {{"frames", 3}},
                   {{"inspect", out("after.json")}},
                   {{"screenshot", out("after.png")}}}));
  const json before = widgets("before.json");
  const json after = widgets("after.json");
  EXPECT_EQ((*find(after, "Details"))["selected"], true);
  EXPECT_EQ((*find(after, "Spread"))["selected"], true);
  EXPECT_EQ((*find(after, "Single"))["selected"], false);

  auto shot_before = testing::read_png(out("before.png"));
  auto shot_after = testing::read_png(out("after.png"));
  auto shot_hovered = testing::read_png(out("hovered.png"));
  ASSERT_TRUE(shot_before.has_value() && shot_after.has_value() && shot_hovered.has_value());
  // A point 7 points in from the left edge at half height: far enough in to meet the fill, and
  // clear of the label's letters.
  const auto left_inside = [](const json& node) {
    return std::pair{node["rect"][0].get<double>() + 7,
                     (node["rect"][1].get<double>() + node["rect"][3].get<double>()) / 2};
  };
  {
    const auto [x, y] = left_inside(*find(before, "Details"));
    EXPECT_EQ(rgb(*shot_before, x, y), colour(light.window));  // plain: the control fill
    // The rectangle is taken from the later tree, in case selecting the widget changed its place.
    // The same point then serves the hovered picture.
    const auto [sx, sy] = left_inside(*find(after, "Details"));
    EXPECT_EQ(rgb(*shot_after, sx, sy), colour(light.accent));  // selected: the accent
    EXPECT_EQ(rgb(*shot_hovered, sx, sy), colour(light.link));  // selected under the pointer: the strong one
  }
  {
    const auto [x, y] = left_inside(all(before, "Add")[1]);
    EXPECT_EQ(rgb(*shot_before, x, y), colour(light.accent));  // the primary pill
  }
  // The chosen tab is underlined in the text colour just above its bottom edge.
  const json spread = *find(after, "Spread");
  const double middle = (spread["rect"][0].get<double>() + spread["rect"][2].get<double>()) / 2;
  // Samples 1.5 points above the tab's bottom edge, inside the underline.
  EXPECT_EQ(rgb(*shot_after, middle, spread["rect"][3].get<double>() - 1.5), colour(light.text));
}

TEST_F(SharedWidgets, IconButtonsShowTheirHoverTextOnceAndTheLogoItsPicture) {
  run(json::array({{{"frames", 3}}, {{"move", {0, 0}}}, {{"inspect", out("away.json")}}}));
  const json away = widgets("away.json");
  // The positions come from the first run and are reused by the later ones, which lay out the same
  // window. As a lambda with a result cannot use ASSERT, an unknown label records a failure and
  // returns the corner.
  const auto centre = [&away](const std::string& label) {
    const auto node = find(away, label);
    EXPECT_TRUE(node.has_value()) << label;
    if (!node) return json::array({0, 0});
    const json& r = (*node)["rect"];
    return json::array({(r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2});
  };
  // Named by its hover text, it shows that text once under the pointer; named by its icon, none.
  const struct {
    const char* button;
    std::vector<std::string> tips;
  } cases[] = {{"Find text", {"Find text"}}, {"search", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The 40 frames are longer than the 35 after which the hover test expects its tip, so an empty
    // list for "search" means no tip and not one still to come.
    run(json::array(
        {{{"frames", 3}}, {{"move", centre(c.button)}}, {{"frames", 40}}, {{"inspect", out("over.json")}}}));
    std::vector<std::string> tips;
    for (const json& w : widgets("over.json")) {
      if (w.value("role", "") == "Tooltip") tips.push_back(w.value("label", ""));
    }
    // Comparing whole lists also catches a tip shown twice, which would give two entries where one
    // is expected.
    EXPECT_EQ(tips, c.tips);
  }
  // The logo is the picture of a blue page, drawn where the tree puts the image.
  run(json::array({{{"frames", 3}}, {{"move", {0, 0}}}, {{"frames", 2}}, {{"screenshot", out("logo.png")}}}));
  auto shot = testing::read_png(out("logo.png"));
  ASSERT_TRUE(shot.has_value()) << shot.error();
  const json middle = centre("Vellumor logo");
  const auto pixel = rgb(*shot, middle[0].get<double>(), middle[1].get<double>());
  // Each channel may be off by up to 6 levels: red 0x2f is 47, so 41 to 53 passes.
  EXPECT_NEAR(pixel[0], 0x2f, 6);
  EXPECT_NEAR(pixel[1], 0x6f, 6);
  EXPECT_NEAR(pixel[2], 0xe4, 6);
}

}  // namespace
}  // namespace quirelet::ui

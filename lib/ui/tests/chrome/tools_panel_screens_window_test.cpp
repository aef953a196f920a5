// The tools panel's tiles in the real window: every tile the catalogue marks as planned is
// clicked by its name; those whose screens the window has open them, the others say when they
// come. The space audit's tile leads to the optimizer, whose audit agrees with the command-line
// tool, and the palette offers the same tiles as ready.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The planned tiles whose screens exist, and the dialog each opens.
const std::map<std::string, std::string, std::less<>> kScreens = {
    {"js.console", "JsConsole"}, {"js.document", "DocumentJs"}, {"optimize.audit", "Optimize"}};

std::string page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  return pdf.build("/Root 1 0 R");
}

class ToolsPanelScreens : public WindowSession {
 protected:
  void SetUp() override {
    start_window();
    std::ofstream(file(), std::ios::binary) << page_pdf();
  }

  fs::path file() const { return scratch_.path() / "page.pdf"; }
  void open() { EXPECT_EQ(ok({"open", "path=" + file().string()})["opened"], file().string()); }

  void click(const std::string& label) {
    const CliAnswer answer = ui({"click", "label=" + label});
    EXPECT_EQ(answer.exit_code, 0) << label << ": " << answer.error;
  }

  bool shown(const std::string& label) {
    const json found = ok({"inspect", "query=" + label});
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == label) return true;
    }
    return false;
  }

  // The tools panel on the page of `tool`, from wherever the last click left it.
  void open_tool(const engine::ToolInfo& tool) {
    if (ok({"state"})["chrome"]["tools_panel_tool"] == tool.id) return;
    click("All tools");
    if (shown("View more")) click("View more");
    click(std::string(tool.title));
    EXPECT_EQ(ok({"state"})["chrome"]["tools_panel_tool"], tool.id);
  }

  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never became the expected one");
  }
};

TEST_F(ToolsPanelScreens, EveryPlannedTileOpensItsScreenOrSaysWhenItComes) {
  open();
  std::size_t screens = 0;
  for (const engine::ToolInfo& tool : engine::tool_infos()) {
    for (const engine::ToolGroup& group : tool.groups) {
      for (const engine::ToolItem& item : group.items) {
        if (item.status.kind != engine::ToolStatus::Kind::Planned) continue;
        const std::string id(item.command);
        SCOPED_TRACE(std::string(tool.id) + " / " + id);
        open_tool(tool);
        // The measuring and stamp pages are their sections alone, without the command list.
        if (tool.id == "measure" || tool.id == "stamp") {
          EXPECT_FALSE(shown(std::string(item.label)));
          continue;
        }
        click(std::string(item.label));
        const json st = ok({"state"});
        EXPECT_EQ(st["chrome"]["last_command"], id);
        // An earlier tile's notice may still be up; only this tile's own counts.
        const std::string notice = st["notice"].is_string() ? st["notice"].get<std::string>() : "";
        if (const auto screen = kScreens.find(id); screen != kScreens.end()) {
          EXPECT_EQ(st["dialog"], screen->second);
          EXPECT_FALSE(notice.starts_with("`" + id + "` ")) << notice;
          ok({"key", "key=Escape"});
          dialog_is(nullptr);
          ++screens;
        } else if (engine::find_command(id) != nullptr) {
          // A row of the command table runs whatever the catalogue says of it.
          EXPECT_FALSE(notice.starts_with("`" + id + "` ")) << notice;
          ok({"key", "key=Escape"});
        } else {
          EXPECT_TRUE(st["dialog"].is_null());
          EXPECT_EQ(notice, "`" + id + "` ships in milestone " + std::string(item.status.milestone.value_or("")));
        }
      }
    }
  }
  EXPECT_EQ(screens, kScreens.size());
}

// A command row's hover text is the command id it runs, ready or planned.
TEST_F(ToolsPanelScreens, CommandRowsShowTheirCommandIdAsHoverText) {
  open();
  struct Case {
    const char* tool;
    const char* row;
    const char* hover;
  };
  const Case cases[] = {{"combine", "Add files to combine", "page.combine"},
                        {"organize", "Page grid", "page.organize"},
                        {"scan", "In multiple files", "ocr.recognize_batch"},
                        {"scan", "Enhance scanned file", "ocr.enhance"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const engine::ToolInfo* tool = engine::find_tool(c.tool);
    ASSERT_NE(tool, nullptr);
    open_tool(*tool);
    EXPECT_EQ(hover_text_of(c.row), c.hover);
  }
}

// The Fill & Sign page heads the signature and initials entries with "Sign yourself".
TEST_F(ToolsPanelScreens, TheFillAndSignPageHeadsItsSignatureEntries) {
  open();
  click("All tools");
  // The tile of the tools panel, not the tool rail's button of the same name.
  std::string tile;
  double left = 1e9;
  const json found = ok({"inspect", "query=Fill & Sign"});
  for (const json& w : found["widgets"]) {
    if (w.value("label", "") == "Fill & Sign" && w.value("clickable", false) && w["rect"][0].get<double>() < left) {
      left = w["rect"][0].get<double>();
      tile = w["id"].get<std::string>();
    }
  }
  ASSERT_FALSE(tile.empty());
  ok({"click", "id=" + tile});
  EXPECT_EQ(ok({"state"})["chrome"]["tools_panel_tool"], "fill_sign");
  EXPECT_TRUE(shown("Sign yourself"));
  EXPECT_TRUE(shown("Add signature"));
}

TEST_F(ToolsPanelScreens, BuiltTilesNeedADocumentAndTheAuditAgreesWithTheTool) {
  const engine::ToolInfo* compress = engine::find_tool("compress");
  const engine::ToolInfo* javascript = engine::find_tool("javascript");
  ASSERT_NE(compress, nullptr);
  ASSERT_NE(javascript, nullptr);
  // Without a document the screens are refused as their commands are.
  open_tool(*javascript);
  click("Console");
  json st = ok({"state"});
  EXPECT_TRUE(st["dialog"].is_null());
  EXPECT_EQ(st["notice"], "Open a document first");
  open_tool(*compress);
  click("Audit space usage");
  st = ok({"state"});
  EXPECT_TRUE(st["dialog"].is_null());
  EXPECT_EQ(st["notice"], "Open a document first");

  open();
  open_tool(*compress);
  press("Audit space usage");
  dialog_is("Optimize");
  press("Audit space usage\u2026");
  dialog_is("AuditSpace");
  const auto outputs = run_cli_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                                                   {{"tool", "doc_audit_space"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(outputs.size(), 2u);
  const json audit = ok({"state"})["optimize"]["space_audit"];
  const json& categories = outputs[1]["categories"];
  ASSERT_EQ(audit.size(), categories.size());
  ASSERT_FALSE(audit.empty());
  for (std::size_t i = 0; i < audit.size(); ++i) EXPECT_EQ(audit[i]["bytes"], categories[i]["bytes"]) << i;
  // OK goes back to the optimizer.
  press("OK");
  dialog_is("Optimize");
  ok({"key", "key=Escape"});
  dialog_is(nullptr);

  // The palette lists the tile as ready and choosing it opens the screen.
  command("view.palette");
  ok({"type", "text=js.document"});
  bool listed = false;
  const json found = ok({"inspect", "query=Document JavaScripts"});
  for (const json& widget : found["widgets"]) {
    if (widget.value("label", "") != "Document JavaScripts") continue;
    listed = true;
    EXPECT_TRUE(widget.value("enabled", false));
  }
  EXPECT_TRUE(listed);
  ok({"key", "key=Enter"});
  dialog_is("DocumentJs");
}

}  // namespace
}  // namespace quirelet::gui

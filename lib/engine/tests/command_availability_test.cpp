// Which commands the active document enables, and the titles of Undo and Redo.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using quirelet::testing::PdfBuilder;

// Checks the command and tool tables, and which commands and titles the engine gives for a
// document. The tests write small one-page files in memory, open them in an Engine and pass the
// returned session id along with a row found by its command id. PdfBuilder numbers objects in the
// order they are added, so the catalog, page tree and page are 1 to 3 and the first extra object
// is 4, which is why the annotation arrays name 4 0 R. The files differ in their annotations or
// encryption, so a differing answer comes from the document's content or its permissions.
std::string one_page_document(const std::string& annots = "", const std::vector<std::string>& extra = {}) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + annots + " >>");
  for (const std::string& object : extra) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

// A file that does not open is recorded as a failure and gives 0, since an ASSERT cannot be used
// in a function that returns a value. The test then goes on with that 0 as its session id.
std::uint64_t open(Engine& engine, const std::vector<std::uint8_t>& bytes,
                   const std::optional<std::string>& password = std::nullopt) {
  const auto id = engine.open_bytes("test.pdf", base::SharedBytes(bytes), password);
  EXPECT_TRUE(id) << (id ? "" : id.error().describe());
  return id.value_or(0);
}

// An id missing from the table fails here even where the caller expects false, so a misspelt
// command cannot pass as an unavailable one.
bool available(const Engine& engine, std::string_view command, std::optional<std::uint64_t> active) {
  const CommandSpec* row = find_command(command);
  EXPECT_NE(row, nullptr) << command;
  return row != nullptr && engine.command_available(*row, active);
}

TEST(CommandTable, RowsAreUniqueAndLookupIsExact) {
  std::map<std::string_view, int> seen;
  // A new map entry starts at 0, so the first row with an id counts to 1 and a repeated id reaches
  // 2 and fails.
  for (const CommandSpec& row : command_table()) EXPECT_EQ(++seen[row.id], 1) << row.id;
  EXPECT_EQ(seen.size(), kCommandCount);
  ASSERT_NE(find_command("file.open"), nullptr);
  EXPECT_EQ(find_command("file.open")->label, "Open…");
  // One near miss each for letter case, a trailing space, a mere prefix and the empty string.
  for (const char* near_miss : {"File.open", "file.open ", "file.ope", ""}) {
    EXPECT_EQ(find_command(near_miss), nullptr) << near_miss;
  }
  EXPECT_FALSE(find_command("edit.undo")->while_typing);
  EXPECT_TRUE(find_command("edit.find")->while_typing);
}

TEST(CommandTable, ShortcutsNameCtrlOnce) {
  struct Case {
    std::string_view id;
    std::string_view label;
  };
  for (const Case& c : {Case{"view.read_mode", "Ctrl+H"}, Case{"file.save_as", "Ctrl+Shift+S"},
                        Case{"app.preferences", "Ctrl+,"}, Case{"view.fit_visible", "Ctrl+3"}}) {
    const CommandSpec* spec = find_command(c.id);
    // Stops before the shortcut is dereferenced below, for a command that is missing or has no
    // shortcut.
    ASSERT_TRUE(spec != nullptr && spec->shortcut) << c.id;
    EXPECT_EQ(format_shortcut_label(*spec->shortcut), c.label) << c.id;
  }
}

TEST(ToolCatalogue, LookupIsExactAndAvailableItemsRunTableCommands) {
  ASSERT_NE(find_tool("scan"), nullptr);
  EXPECT_EQ(find_tool("scan")->title, "Scan & OCR");
  EXPECT_EQ(find_tool("Scan"), nullptr);
  EXPECT_EQ(find_tool("scan "), nullptr);
  // The count is pinned, so adding or removing a tool means changing this number too.
  EXPECT_EQ(tool_infos().size(), 23u);
  EXPECT_EQ(find_tool("ai")->badge, "Optional");
  EXPECT_EQ(find_tool("edit")->status.milestone, "M7");
  EXPECT_EQ(find_tool("export")->accent, 0xE86F3Au);
  for (const ToolInfo& tool : tool_infos()) {
    for (const ToolGroup& group : tool.groups) {
      for (const ToolItem& item : group.items) {
        // Only an Available item has to name a real command; items of another status are passed
        // over.
        if (item.status.kind != ToolStatus::Kind::Available) continue;
        EXPECT_NE(find_command(item.command), nullptr) << tool.id << ": " << item.command;
      }
    }
  }
}

TEST(CommandAvailability, WithoutADocumentOnlyAlwaysCommandsApply) {
  const Engine engine;
  for (const CommandSpec& row : command_table()) {
    // Compared both ways: an Always command must be enabled and a command of another class must
    // not be.
    EXPECT_EQ(engine.command_available(row, std::nullopt), row.enablement == CommandEnablement::Always) << row.id;
  }
  EXPECT_FALSE(available(engine, "file.save", 7));  // an id no session has
}

TEST(CommandAvailability, ContentClassesFollowTheDocument) {
  Engine engine;
  const std::string redact = "<< /Type /Annot /Subtype /Redact /Rect [10 10 50 50] >>";
  const std::string note = "<< /Type /Annot /Subtype /Text /Rect [60 60 80 80] /Contents (hi) >>";
  const auto plain = open(engine, quirelet::testing::byte_vector(one_page_document()));
  const auto marked = open(engine, quirelet::testing::byte_vector(one_page_document("/Annots [4 0 R]", {redact})));
  const auto commented = open(engine, quirelet::testing::byte_vector(one_page_document("/Annots [4 0 R]", {note})));

  struct Case {
    std::string_view command;
    bool plain, marked, commented;
  };
  // A redaction mark is an annotation too, so it enables comment.flatten as a note does, while
  // redact.apply needs the mark itself. The three files are unencrypted, without form fields or
  // watermark and not yet edited, so the commands for those stay off.
  for (const Case& c : {
           Case{"file.save", true, true, true},
           Case{"view.layout.cover", true, true, true},
           Case{"page.rotate", true, true, true},
           Case{"protect.password", true, true, true},
           Case{"protect.remove", false, false, false},
           Case{"redact.apply", false, true, false},
           Case{"comment.flatten", false, true, true},
           Case{"form.clear", false, false, false},
           Case{"edit.watermark.remove", false, false, false},
           Case{"edit.undo", false, false, false},
       }) {
    EXPECT_EQ(available(engine, c.command, plain), c.plain) << c.command;
    EXPECT_EQ(available(engine, c.command, marked), c.marked) << c.command;
    EXPECT_EQ(available(engine, c.command, commented), c.commented) << c.command;
  }
}

TEST(CommandAvailability, UndoAndRedoAreTitledAfterTheirSteps) {
  Engine engine;
  const auto id = open(engine, quirelet::testing::byte_vector(one_page_document()));
  const CommandSpec& undo = *find_command("edit.undo");
  const CommandSpec& redo = *find_command("edit.redo");
  ASSERT_TRUE(apply_session_edit(engine, id, EditOperation::RotatePages{{0}, 90}));
  // The label is read from the newest undo step, not written out, so this test does not depend on
  // the wording of the rotate step.
  const std::string label = engine.find(id)->undo.back().label;
  EXPECT_EQ(engine.command_title(undo, id), "Undo " + label);
  EXPECT_EQ(engine.command_title(redo, id), "Redo");
  EXPECT_TRUE(engine.command_available(undo, id));
  EXPECT_FALSE(engine.command_available(redo, id));

  // Undoing moves the step across: its label leaves the Undo title, which falls back to the bare
  // word, and appears after Redo.
  ASSERT_TRUE(engine.undo(id));
  EXPECT_EQ(engine.command_title(undo, id), "Undo");
  EXPECT_EQ(engine.command_title(redo, id), "Redo " + label);
  EXPECT_TRUE(engine.command_available(redo, id));
  EXPECT_EQ(engine.command_title(undo, std::nullopt), "Undo");
}

// The first two cases encrypt with identical options and differ only in the password used to open:
// the user password is held to the restrictions, the owner password lifts them. Saving stays
// available even when only printing is allowed. Permission to assemble gives page.delete but not
// edit.text, and permission to annotate gives comment.note but not comment.flatten.
TEST(CommandAvailability, PermissionsOfTheLoadingPasswordDecide) {
  QUIRELET_REQUIRE_QPDF();
  const auto source = quirelet::testing::byte_vector(one_page_document());
  struct Case {
    std::string_view name;
    std::string encrypt;
    std::string password;
    std::map<std::string_view, bool> expected;
  };
  const std::vector<Case> cases = {
      {"printing only, user password",
       "--encrypt user owner 256 --modify=none --extract=n --annotate=n --form=n --assemble=n --",
       "user",
       {{"page.rotate", false},
        {"comment.note", false},
        {"protect.password", false},
        {"protect.remove", false},
        {"file.save", true},
        {"edit.text", false}}},
      {"printing only, owner password",
       "--encrypt user owner 256 --modify=none --extract=n --annotate=n --form=n --assemble=n --",
       "owner",
       {{"page.rotate", true}, {"comment.note", true}, {"protect.password", true}, {"protect.remove", true}}},
      {"assembly without modifying",
       "--encrypt user owner 256 --modify=assembly --",
       "user",
       {{"page.delete", true}, {"edit.text", false}, {"protect.password", false}}},
      {"annotating without modifying",
       "--encrypt user owner 128 --use-aes=y --modify=none --annotate=y --",
       "user",
       {{"comment.note", true}, {"comment.flatten", false}, {"edit.text", false}}},
  };
  for (const Case& c : cases) {
    const auto encrypted = quirelet::testing::run_qpdf(c.encrypt, source);
    ASSERT_EQ(encrypted.exit_code, 0) << c.name << ": " << encrypted.messages;
    // A new engine for each case, so the session holds only the file opened with this case's
    // password.
    Engine engine;
    const auto id = open(engine, encrypted.output, c.password);
    for (const auto& [command, expected] : c.expected) {
      EXPECT_EQ(available(engine, command, id), expected) << c.name << ": " << command;
    }
  }
}

}  // namespace
}  // namespace quirelet::engine

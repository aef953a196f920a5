// Each page command run in the window leaves the same saved document as the engine operation run
// directly on the same file: the objects of both files (qpdf --json, stream data included) agree,
// apart from the save dates and the file identifier that differ with every save.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using Op = engine::EditOperation;

std::string three_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "1 0 0 rg 10 10 80 50 re f\n");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 6 0 R >>");
  pdf.add_stream("", "0 1 0 rg 20 20 60 90 re f\n");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 250 250] /Contents 8 0 R >>");
  pdf.add_stream("", "0 0 1 rg 30 30 70 70 re f\n");
  return pdf.build("/Root 1 0 R /Info << /Producer (test) >>");
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's objects without what every save changes: the trailer's /ID and the dates of the
// document information dictionary.
json objects_of(const fs::path& file) {
  const auto run = testing::run_program(
      {"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline", file.string()});
  json objects = json::parse(run.output, nullptr, false)["qpdf"][1];
  if (!objects.is_object()) return objects;
  json& trailer = objects["trailer"]["value"];
  trailer.erase("/ID");
  if (trailer.contains("/Info") && trailer["/Info"].is_string()) {
    const std::string ref = "obj:" + trailer["/Info"].get<std::string>();
    if (objects.contains(ref)) {
      objects[ref]["value"].erase("/ModDate");
      objects[ref]["value"].erase("/CreationDate");
    }
  }
  return objects;
}

struct Case {
  const char* name;
  std::vector<std::string> commands;
  // The same change made directly: operations, with "undo" between them as a null operation.
  std::vector<std::optional<Op>> direct;
};

class WindowPageCommands : public WindowSession {
 protected:
  void SetUp() override { start_window(); }
};

TEST_F(WindowPageCommands, EachCommandSavesWhatTheEngineOperationMakes) {
  if (!fs::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string original = three_pages();
  const base::SharedBytes original_bytes(testing::byte_vector(original));
  const Case cases[] = {
      {"rotate", {"page.rotate"}, {Op::RotatePages{{0}, 90}}},
      {"rotate_ccw", {"page.rotate_ccw"}, {Op::RotatePages{{0}, -90}}},
      {"delete", {"page.delete"}, {Op::DeletePages{{0}}}},
      {"duplicate", {"page.duplicate"}, {Op::DuplicatePages{{0}}}},
      {"insert_blank", {"page.insert_blank"}, {Op::InsertBlankPage{1, {300, 200}}}},
      {"copy_paste",
       {"page.copy", "page.paste"},
       {Op::InsertPagesFromFile{"case.pdf", engine::PageList{0}, original_bytes, 1}}},
      {"cut", {"page.cut"}, {Op::DeletePages{{0}}}},
      {"undo_redo",
       {"page.rotate", "page.duplicate", "edit.undo", "edit.redo", "edit.undo"},
       {Op::RotatePages{{0}, 90}, Op::DuplicatePages{{0}}, std::nullopt}},
      // Page commands act on the selected pages; a paste goes after the last of them.
      {"selected",
       {"select=3,1", "page.copy", "page.rotate", "select=2", "page.paste", "page.delete"},
       {Op::RotatePages{{0, 2}, 90}, Op::InsertPagesFromFile{"case.pdf", engine::PageList{0, 2}, original_bytes, 2},
        Op::DeletePages{{2, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path window_file = scratch_.path() / c.name / "case.pdf";
    const fs::path direct_file = scratch_.path() / c.name / "direct.pdf";
    fs::create_directories(window_file.parent_path());
    std::ofstream(window_file, std::ios::binary) << original;

    ok({"open", "path=" + window_file.string()});
    for (const std::string& id : c.commands) {
      if (id.starts_with("select=")) {
        ok({"set", "key=select", "value=" + id.substr(7)});
      } else {
        command(id);
      }
    }
    command("file.save");
    const json state = ok({"state"});
    ASSERT_EQ(state["documents"].size(), 1u);
    EXPECT_EQ(state["documents"][0]["dirty"], false) << state["notice"];
    command("file.close");

    engine::Engine direct;
    auto id = engine::open_session_guarded(direct, "case.pdf", window_file, original_bytes, std::nullopt);
    ASSERT_TRUE(id.has_value());
    for (const auto& operation : c.direct) {
      if (operation) {
        ASSERT_TRUE(engine::apply_session_edit(direct, *id, *operation).has_value());
      } else {
        ASSERT_TRUE(direct.undo(*id).has_value());
      }
    }
    auto bytes = direct.document_bytes(*id);
    ASSERT_TRUE(bytes.has_value());
    std::ofstream(direct_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->span().data()), static_cast<std::streamsize>(bytes->span().size()));
    const json from_window = objects_of(window_file);
    ASSERT_TRUE(from_window.is_object());
    EXPECT_NE(read_file(window_file), original);
    EXPECT_EQ(from_window, objects_of(direct_file));
  }
  // Nothing was copied in this window before the first copy, and a cut of every page is refused.
  const fs::path single = scratch_.path() / "single.pdf";
  testing::PdfBuilder one;
  one.add("<< /Type /Catalog /Pages 2 0 R >>");
  one.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  one.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  std::ofstream(single, std::ios::binary) << one.build("/Root 1 0 R");
  ok({"open", "path=" + single.string()});
  command("page.cut");
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"], "A document needs at least one page: copy instead");
  EXPECT_EQ(state["documents"][0]["pages"], 1);
}

TEST_F(WindowPageCommands, PastingNeedsCopiedPages) {
  EXPECT_NE(ui({"command", "id=page.paste"}).error.find("page.paste is disabled right now"), std::string::npos);
  const fs::path file = scratch_.path() / "case.pdf";
  std::ofstream(file, std::ios::binary) << three_pages();
  ok({"open", "path=" + file.string()});
  command("page.paste");
  EXPECT_EQ(ok({"state"})["notice"], "Copy or cut pages first");
  command("page.copy");
  EXPECT_EQ(ok({"state"})["notice"], "Copied 1 page");
  // Pasting twice inserts the pages twice.
  command("page.paste");
  command("page.paste");
  EXPECT_EQ(ok({"state"})["documents"][0]["pages"], 5);
}

}  // namespace
}  // namespace quirelet::gui

// doc_create_multiple: PDF, image and text files joined into one document or written one by one.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

// A 1 × 1 GIF of one red pixel.
constexpr char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

// Sends the arguments through dispatch_tool and folds both outcomes into one Json value, so a test
// can index the answer without unwrapping it. A failure becomes an object whose "error" member
// holds the message text. On success the first content item is taken, and std::get throws if that
// item isn't Json.
Json run(ToolSession& session, const Json& args) {
  const ToolResult result = dispatch_tool(session, "doc_create_multiple", args);
  if (!result) return Json{{"error", result.error().text()}};
  return std::get<Json>(result->front());
}

// Writes four inputs on construction: a GIF, a text file, a three-page PDF and a binary file with
// no convertible type. The member scratch is initialised before the constructor body runs, so the
// folder is ready for the writes.
struct Folder {
  fixtures::ScratchFolder scratch{"create-multiple"};
  Folder() {
    // The GIF data contains zero bytes, so the length is passed explicitly; building the string
    // from the pointer alone would stop at the first zero. The 1 subtracted drops the literal's
    // own terminator.
    scratch.write("pic.gif", std::string(kGif, sizeof kGif - 1));
    // The form feed splits the text into two pages, which lets the range "2" in the combine test
    // pick a single page.
    scratch.write("notes.txt", "one\ftwo");
    scratch.write("three.pdf", fixtures::letter_pages(3));
    scratch.write("data.bin", "\x01\x02\x03");
  }
  std::string at(const char* name) const { return (scratch.path() / name).string(); }
};

TEST(DocCreateMultiple, CombinesEveryKindOfInputInOrder) {
  Folder folder;
  ToolSession session;
  // Entries in pages pair with paths by position: null takes all of the GIF, "2" takes the second
  // text page, and 7 isn't text.
  const Json combined = run(session, {{"paths", {folder.at("pic.gif"), folder.at("notes.txt"), folder.at("three.pdf")}},
                                      {"pages", {nullptr, "2", 7}}});
  ASSERT_FALSE(combined.contains("error")) << combined.dump();
  EXPECT_EQ(combined["document"]["name"], "Combined");
  EXPECT_EQ(combined["document"]["pages"], 1 + 1 + 3);  // a non-text range entry counts as all pages
}

TEST(DocCreateMultiple, ArgumentsAndUnconvertibleFiles) {
  Folder folder;
  ToolSession session;
  const std::pair<Json, std::string> cases[] = {
      {{{"paths", Json::array()}}, "paths must list 1 to 1000 files"},
      {{{"paths", {folder.at("pic.gif")}}, {"mode", "Separate"}},
       "mode must be \"combine\" or \"separate\", not Separate"},
      {{{"paths", {folder.at("pic.gif")}}, {"mode", 2}}, "mode must be a string"},
      {{{"paths", {folder.at("pic.gif")}}, {"mode", "separate"}}, "mode \"separate\" needs out_dir"},
      {{{"paths", {folder.at("pic.gif")}}, {"pages", {"1", "2"}}}, "pages must list a range (or null) for each path"},
      {{{"paths", {folder.at("data.bin")}}},
       "couldn't use data.bin: this file type can't be converted; use a PDF, an image or a .txt file"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(run(session, args)["error"], message) << args.dump();
  // No refused call may leave a document open, including the last one, which gets as far as the
  // file itself.
  EXPECT_TRUE(session.engine.sessions.empty());
}

TEST(DocCreateMultiple, SeparateModeWritesOneFilePerInputAndReportsEach) {
  Folder folder;
  ToolSession session;
  // Neither "out" nor "deeper" exists yet, so the tool has to create both levels before it can
  // write.
  const std::string out = (folder.scratch.path() / "out" / "deeper").string();
  const Json result = run(session, {{"mode", "separate"},
                                    {"out_dir", out},
                                    {"paths",
                                     {folder.at("pic.gif"), folder.at("three.pdf"), folder.at("data.bin"),
                                      folder.at("missing.png"), folder.at("pic.gif"), folder.at("notes.txt")}}});
  ASSERT_TRUE(result.contains("files")) << result.dump();
  // Reports follow the order of paths, and a file that fails at index 2 or 3 doesn't stop the ones
  // after it.
  const Json& files = result["files"];
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[0]["output"], out + "/pic.pdf");
  EXPECT_GT(files[0]["bytes"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(files[1]["skipped"], "already a PDF");
  EXPECT_TRUE(files[2]["error"].get<std::string>().starts_with("couldn't use data.bin: ")) << files[2].dump();
  EXPECT_TRUE(files[3].contains("error"));
  // The same input listed twice gets a numbered name, so the second result doesn't overwrite
  // pic.pdf.
  EXPECT_EQ(files[4]["output"], out + "/pic (2).pdf");
  EXPECT_EQ(files[5]["output"], out + "/notes.pdf");
  EXPECT_EQ(std::filesystem::file_size(out + "/pic (2).pdf"), files[4]["bytes"].get<std::uint64_t>());
  // A skipped PDF is not copied to the output folder either.
  EXPECT_FALSE(std::filesystem::exists(out + "/three.pdf"));
  EXPECT_TRUE(session.engine.sessions.empty());
}

}  // namespace
}  // namespace quirelet::automation

// The documents area's pure rules: whether a late dialog answer still applies, the names of new
// documents, and the clipboard content a new PDF is made of.
#include "app/document_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/clipboard_pictures.hpp"
#include "app/picked_files.hpp"

namespace quirelet::gui {
namespace {

using Kind = DocumentBinding::Kind;

TEST(DocumentFiles, AnAnswerAppliesOnlyToTheDocumentAndRevisionItWasAskedFor) {
  struct Case {
    DocumentBinding binding;
    std::optional<std::uint64_t> active;
    std::optional<std::uint64_t> revision;
    bool holds;
  };
  const Case cases[] = {
      {{Kind::Unbound, 0, 0}, std::nullopt, std::nullopt, true},
      {{Kind::Unbound, 0, 0}, 4, 9, true},
      {{Kind::AtRevision, 4, 7}, 4, 7, true},
      // Edited, undone or redone meanwhile.
      {{Kind::AtRevision, 4, 7}, 4, 8, false},
      // Another tab is active, or none.
      {{Kind::AtRevision, 4, 7}, 5, 7, false},
      {{Kind::AtRevision, 4, 7}, std::nullopt, 7, false},
      // Closed in the engine meanwhile.
      {{Kind::AtRevision, 4, 7}, 4, std::nullopt, false},
      {{Kind::NotHeld, 4, 0}, 4, std::nullopt, true},
      // The engine holds it now.
      {{Kind::NotHeld, 4, 0}, 4, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(binding_holds(c.binding, c.active, c.revision), c.holds)
        << int(c.binding.kind) << " active " << c.active.value_or(99) << " revision " << c.revision.value_or(99);
  }
}

TEST(DocumentFiles, AFailureToOpenSaysWhyInTheWindowsWords) {
  using Why = OpenFailure::Kind;
  struct Case {
    engine::DocumentLoadError error;
    OpenFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {{render::InspectErrorKind::Unreadable, "no header"},
       {Why::NotReadable, "no header"},
       "the file is not a readable PDF: no header"},
      {{render::InspectErrorKind::PasswordRequired, ""},
       {Why::PasswordRequired, ""},
       "the document is protected by a password"},
      {{render::InspectErrorKind::WrongPassword, ""}, {Why::WrongPassword, ""}, "the password is incorrect"},
      {{render::InspectErrorKind::EncryptionUnsupported, "unknown security handler"},
       {Why::Other, "unknown security handler"},
       "unknown security handler"},
  };
  for (const Case& c : cases) {
    const OpenFailure failure = OpenFailure::of(c.error);
    EXPECT_EQ(failure, c.failure) << c.text;
    EXPECT_EQ(failure.text(), c.text);
  }
  // Bytes that are no PDF fail through the engine as not readable, and nothing stays open.
  engine::Engine engine;
  const std::string junk = "plain words, no PDF";
  auto opened =
      open_document_guarded(engine, "junk.pdf", base::SharedBytes(std::vector<std::uint8_t>(junk.begin(), junk.end())),
                            std::nullopt, std::nullopt);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().kind, Why::NotReadable);
  EXPECT_TRUE(opened.error().text().starts_with("the file is not a readable PDF: ")) << opened.error().text();
  EXPECT_FALSE(opened.error().detail.empty());
  EXPECT_TRUE(engine.sessions.empty());
}

TEST(DocumentFiles, NewDocumentsAreNamedAfterTheirSources) {
  const std::pair<std::string, std::string> converted[] = {{"scan.2024.png", "scan.2024.pdf"},
                                                           {"photo", "photo.pdf"},
                                                           {".png", ".pdf"},
                                                           {"report.final.PNG", "report.final.pdf"}};
  for (const auto& [name, pdf] : converted) EXPECT_EQ(pdf_name_for(name), pdf) << name;
  EXPECT_EQ(image_document_name({{"scan.JPG", {}}}), "scan.pdf");
  EXPECT_EQ(image_document_name({{"a.png", {}}, {"b.png", {}}, {"c.png", {}}}), "Images.pdf");

  const std::pair<std::string, std::string> proposed[] = {{"Report.PDF", "Report.PDF"},
                                                          {"notes", "notes.pdf"},
                                                          {"a.pdf", "a.pdf"},
                                                          {"pdf", "pdf.pdf"},
                                                          {"x.pdf.txt", "x.pdf.txt.pdf"}};
  for (const auto& [name, file] : proposed) EXPECT_EQ(proposed_save_name(name), file) << name;
}

// A chosen file is named by its path's last component; a path that ends in none gives no name,
// and a set that holds one stops with a notice naming nothing more than that.
TEST(PickedFiles, AFileIsNamedByItsLastComponentOrNothing) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/docs/report.pdf", "report.pdf"},
      {"report.pdf", "report.pdf"},
      {"/docs/report.pdf/.", "report.pdf"},
      {"/docs/\xFF.pdf", "\uFFFD.pdf"},
      {"/docs/", "docs"},
      {"/docs/..", ""},
      {"/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(picked_file_name(c.path), c.name) << c.path;
  const std::string folder = (std::filesystem::temp_directory_path() / "..").string();
  const auto read = read_picked_files({folder});
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().starts_with("Couldn't read : ")) << read.error();
}

TEST(DocumentFiles, TheDialogsResolutionChoiceGivesTheBuildersDpi) {
  EXPECT_EQ(chosen_image_dpi(0, 450), std::nullopt);
  EXPECT_EQ(chosen_image_dpi(1, 450), 72.0);
  EXPECT_EQ(chosen_image_dpi(2, 450), 450.0);
}

TEST(ClipboardPictures, OnlyWellFormedPixelsAndNonBlankTextBecomeDocuments) {
  EXPECT_TRUE(is_blank_text(" \n\t\r\n\u00a0\u3000"));
  EXPECT_FALSE(is_blank_text("  word  "));
  EXPECT_TRUE(is_blank_text(""));

  const ui::shell::Image malformed[] = {
      {10, 10, std::vector<std::uint8_t>(399, 0)}, {0, 10, {}}, {10, 0, {}}, {2, 2, std::vector<std::uint8_t>(17, 0)}};
  for (const ui::shell::Image& image : malformed) {
    EXPECT_EQ(clipboard_pixels_file(image).error(), "the clipboard image is empty or malformed")
        << image.width << "x" << image.height << " " << image.rgba.size();
  }
  auto file = clipboard_pixels_file({3, 2, std::vector<std::uint8_t>(24, 200)});
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(file->name, "Clipboard.png");
  // The PNG holds the same pixels.
  auto decoded = ui::shell::decode_png(file->bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->rgba, std::vector<std::uint8_t>(24, 200));
  // A damaged PNG from the clipboard is refused with the decoder's reason.
  EXPECT_FALSE(clipboard_picture_file({"image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}}).has_value());
  EXPECT_EQ(clipboard_picture_file({"image/jpeg", {1, 2, 3}})->name, "Clipboard.jpg");
}

TEST(ClipboardPictures, ACopiedAreaIsSizedAtTheZoomOnScreenWithinLimits) {
  struct Case {
    std::array<double, 4> area;
    std::optional<float> ppp;
    float zoom;
    std::expected<SnapshotRect, std::string> rect;
  };
  const Case cases[] = {
      {{10, 20, 110, 70}, 1.5F, 1.0F, SnapshotRect{15, 30, 150, 75, 1.5F}},
      // Raised to half a pixel per point, capped at eight.
      {{0, 0, 100, 100}, 1.0F, 0.1F, SnapshotRect{0, 0, 50, 50, 0.5F}},
      {{0, 0, 1200, 1000}, 2.0F, 64.0F, std::unexpected("the area is too large at this zoom")},
      {{0, 0, 100, 100}, 2.0F, 64.0F, SnapshotRect{0, 0, 800, 800, 8.0F}},
      // No screen scale known yet: two pixels per point.
      {{0, 0, 10, 10}, std::nullopt, 1.0F, SnapshotRect{0, 0, 20, 20, 2.0F}},
      // A zero-width area is still one pixel wide; a negative origin starts at 0.
      {{-5, 3, -5, 4.2}, 1.0F, 1.0F, SnapshotRect{0, 3, 1, 2, 1.0F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapshot_rect(c.area, c.ppp, c.zoom), c.rect) << c.area[0] << "," << c.area[1] << " zoom " << c.zoom;
  }
}

}  // namespace
}  // namespace quirelet::gui

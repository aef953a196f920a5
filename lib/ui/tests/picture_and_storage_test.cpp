/*
 * Checks how picture data and small files survive being changed, stored and read back. The picture
 * tests build an image whose pixels encode their own position, then crop it or send it through PNG
 * and compare bytes; a hand-made row of three pixels covers the alpha conversion. The storage and
 * file tests work in a scratch folder, write through the code under test, and then look at the
 * folder itself as well as at the values read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/shell/persistence.hpp"
#include "quirelet/ui/shell/screenshot.hpp"
#include "window_harness.hpp"

namespace quirelet::ui::shell {
namespace {

// Red holds the column and green the row, so a pixel tells where it came from: (3, 6) reads 3, 6,
// 7, 255. Both sides must stay at 256 or below, or the 8-bit casts wrap and positions repeat.
Image gradient(int w, int h) {
  Image image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * w + x) * 4)];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  }
  return image;
}

TEST(CropToRegion, RegionInPointsBecomesPixelsCutToTheImage) {
  const Image image = gradient(40, 30);
  const struct {
    const char* name;
    PointRegion region;
    double ppp;
    int want_w, want_h, first_x, first_y;
  } cases[] = {
      {"whole at 1.0", {0, 0, 40, 30}, 1.0, 40, 30, 0, 0},
      {"scaled by 1.5", {2, 4, 10, 12}, 1.5, 12, 12, 3, 6},
      {"halves round away from zero", {0.5, 0.5, 3.5, 3.5}, 1.0, 3, 3, 1, 1},
      {"larger than the window is cut", {-5, -5, 100, 100}, 1.0, 40, 30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cut = crop_to_region(image, c.region, c.ppp);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->width, c.want_w);
    EXPECT_EQ(cut->height, c.want_h);
    // The first pixel's red and green are its source column and row, so these two checks prove the
    // offset of the cut and not just its size.
    EXPECT_EQ(cut->rgba[0], c.first_x);
    EXPECT_EQ(cut->rgba[1], c.first_y);
  }
  // Three ways to select no pixels: zero size, wholly right of the 40-pixel image, and a right
  // edge left of the left one.
  for (const PointRegion outside : {PointRegion{0, 0, 0, 0}, PointRegion{50, 0, 60, 10}, PointRegion{10, 10, 5, 20}}) {
    auto cut = crop_to_region(image, outside, 1.0);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error(), "the region is outside the window");
  }
}

TEST(Unpremultiply, OnlyPartlyTransparentPixelsChange) {
  Image image{3, 1, {64, 10, 0, 128, 9, 8, 7, 0, 1, 2, 3, 255}};
  unpremultiply(image);
  // 64 * 255 / 128 is 127.5 and 10 * 255 / 128 is about 19.9, so the results 128 and 20 need
  // rounding; truncation would give 127 and 19.
  EXPECT_EQ(image.rgba[0], 128);  // 64 at alpha 128
  EXPECT_EQ(image.rgba[1], 20);
  EXPECT_EQ(image.rgba[4], 9);  // alpha 0 keeps its colour
  EXPECT_EQ(image.rgba[8], 1);
}

TEST(EncodePng, PixelsSurviveTheRoundTrip) {
  const Image image = gradient(17, 9);
  auto png = encode_png(image);
  ASSERT_TRUE(png.has_value());
  const testing::ScratchFolder scratch;
  const auto file = scratch.path() / "a.png";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // it is read.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  auto read = testing::read_png(file);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->width, 17);
  EXPECT_EQ(read->height, 9);
  EXPECT_EQ(read->rgba, image.rgba);
  EXPECT_FALSE(encode_png(Image{}).has_value());
  auto decoded = decode_png(*png);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->rgba, image.rgba);
  // A PNG signature and header chunk take 33 bytes, so 30 bytes end inside the header.
  const std::vector<std::uint8_t> broken(png->begin(), png->begin() + 30);
  EXPECT_FALSE(decode_png(broken).has_value());
  EXPECT_FALSE(decode_png({}).has_value());
}

TEST(Storage, TextsRoundTripAndUnknownKeysSurvive) {
  const testing::ScratchFolder scratch;
  const auto file = Storage::file_in(scratch.path() / "nested");
  {
    // The inner block ends this storage's life before the file is opened again, so the later
    // values can only come from disk.
    Storage storage = Storage::open(file);
    EXPECT_FALSE(storage.get_string("Quirelet").has_value());
    storage.set_string("Quirelet", "{\"theme\":\"dark\"}");
    storage.set_string(kToolkitMemoryKey, "[Window][A]\nPos=1,2\n");
    ASSERT_TRUE(storage.flush().has_value());
  }
  Storage again = Storage::open(file);
  EXPECT_EQ(again.get_string("Quirelet"), "{\"theme\":\"dark\"}");
  EXPECT_EQ(again.get_string(kToolkitMemoryKey), "[Window][A]\nPos=1,2\n");
  // Nothing but the storage file is left in the folder: the temporary copy was renamed.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Storage, ADamagedFileGivesAnEmptyStorageAndKeepsValidTexts) {
  const testing::ScratchFolder scratch;
  const auto file = scratch.path() / "storage.json";
  // Only the third text is a JSON object. Its "a" is a number and reads as absent, while the
  // string "b" beside it is kept.
  for (const char* text : {"not json", "[1,2]", "{\"a\": 1, \"b\": \"kept\"}"}) {
    SCOPED_TRACE(text);
    std::ofstream(file) << text;
    Storage storage = Storage::open(file);
    EXPECT_FALSE(storage.get_string("a").has_value());
    EXPECT_EQ(storage.get_string("b").has_value(), std::string_view(text).starts_with("{"));
  }
}

TEST(AtomicFile, ReplacesTheTargetAndRefusesAFolderName) {
  const testing::ScratchFolder scratch;
  const auto file = scratch.path() / "control.json";
  ASSERT_TRUE(write_file_atomically(file, "old").has_value());
  ASSERT_TRUE(write_file_atomically(file, "new").has_value());
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  // Joining an empty name leaves a path that ends in a separator and has no file name part.
  auto refused = write_file_atomically(scratch.path() / "", "x");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "not a file name");
  auto missing = write_file_atomically(scratch.path() / "missing" / "x.json", "x");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// The copy is written without a name and named only when whole: the folder holds the target and
// nothing else afterwards, with the mode asked for (the owner-only control file among them).
TEST(AtomicFile, LeavesOnlyTheTargetWithTheModeAskedFor) {
  const testing::ScratchFolder scratch;
  const std::pair<const char*, unsigned> cases[] = {{"shared.json", kEveryoneReads}, {"secret.json", kOwnerOnly}};
  for (const auto& [name, mode] : cases) {
    SCOPED_TRACE(name);
    const auto file = scratch.path() / name;
    // One mebibyte of text, so that the size check below would notice a copy named before it was
    // fully written.
    ASSERT_TRUE(write_file_atomically(file, std::string(1 << 20, 'x'), mode).has_value());
    EXPECT_EQ(std::filesystem::file_size(file), 1u << 20);
    const auto perms = std::filesystem::status(file).permissions() & std::filesystem::perms::all;
    // The process's umask may take bits away, never add them; the owner always reads and writes.
    EXPECT_EQ(static_cast<unsigned>(perms) & ~mode, 0u);
    EXPECT_EQ(static_cast<unsigned>(perms) & 0600u, 0600u);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"secret.json", "shared.json"}));
}

}  // namespace
}  // namespace quirelet::ui::shell

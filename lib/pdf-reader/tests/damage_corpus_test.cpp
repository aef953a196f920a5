// Sound corpus files damaged in memory the way files get damaged in the wild. A copy whose
// cross-reference data is broken is rebuilt by scanning when a "trailer" keyword is left to
// name the catalog, and then gives the very same pages and objects; without one (files with
// only cross-reference streams, a lost trailer) the load fails with the cross-reference error.
// Damage to objects themselves loses only those objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sound files: two with classic tables, two with cross-reference and object streams.
constexpr std::string_view kSoundFiles[] = {
    "annots/pdfium_annots.pdf",
    "annots/deb-tl-latex-extra_overlay-example.pdf",
    "annots/deb-tl-latex-extra_example_latex_dvipdfmx.pdf",
    "annots/pdfcpu_bookletTestLandscape.pdf",
};

// A start beyond the end is clamped to the end, so the npos of a missed search can be passed in as
// from and gives npos again.
std::size_t find(const Bytes& bytes, std::string_view text, std::size_t from = 0) {
  const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())), bytes.end(),
                              text.begin(), text.end());
  return it == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(it - bytes.begin());
}
// Finds the last occurrence, which matters in files that hold more than one startxref or trailer.
std::size_t rfind(const Bytes& bytes, std::string_view text) {
  const auto it = std::find_end(bytes.begin(), bytes.end(), text.begin(), text.end());
  return it == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(it - bytes.begin());
}
void insert(Bytes& bytes, std::size_t at, std::string_view text) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), text.begin(), text.end());
}

// What an object is, in a form that survives recovery: the kind, and the keys of a
// dictionary or a stream dictionary (Length aside, which repairs may rewrite).
std::string shape(const TolerantObject& object) {
  // The values behind the keys are not compared, so two dictionaries with the same keys have the
  // same shape.
  std::string out(object.type_name());
  const TolerantDictionary* dictionary = nullptr;
  if (const auto* d = std::get_if<TolerantDictionary>(&object.value())) dictionary = d;
  if (const auto* s = std::get_if<TolerantStream>(&object.value())) dictionary = &s->dictionary;
  if (dictionary == nullptr) return out;
  std::vector<std::string> keys;
  for (const auto& entry : dictionary->entries()) {
    std::string key(entry.key.begin(), entry.key.end());
    if (key != "Length") keys.push_back(std::move(key));
  }
  // Sorting makes the result independent of entry order: Type and Pages in either order add "
  // /Pages /Type".
  std::ranges::sort(keys);
  for (const std::string& key : keys) out += " /" + key;
  return out;
}

// One way to damage a file, with the two flags that tell the test which outcome to demand.
struct Damage {
  std::string_view name;
  // Damages the copy; false when the file has nothing this damage applies to.
  std::function<bool(Bytes&)> apply;
  // When set, a copy with no "trailer" text left must fail to load. When clear, the copy must load
  // whether or not it has one.
  bool breaks_xref;
  // When set, some but not all of the objects must survive; when clear, the pages and the number
  // of objects must match the sound file.
  bool loses_objects;
};

// Each entry gets a fresh copy of the file, so the damages do not add up and their order does not
// matter.
const Damage kDamages[] = {
    {"startxref wrong",
     [](Bytes& b) {
       const std::size_t at = rfind(b, "startxref");
       if (at == std::string_view::npos) return false;
       const std::size_t digits = find(b, "\n", at + 10);
       // Position at + 10 is past the nine letters and one line end byte. The digits are
       // overwritten in place, so 18799 becomes 11111 and no other byte moves.
       std::fill(b.begin() + static_cast<std::ptrdiff_t>(at + 10), b.begin() + static_cast<std::ptrdiff_t>(digits),
                 '1');
       return true;
     },
     true, false},
    {"every offset shifted by junk after the header",
     [](Bytes& b) {
       // The junk is 152 bytes long, the percent sign, 150 letters and the line end, so an object
       // recorded at offset 15 now starts at 167. As a comment line it adds no objects of its own.
       insert(b, find(b, "\n") + 1, "%" + std::string(150, 'j') + "\n");
       return true;
     },
     true, false},
    {"garbage between objects",
     [](Bytes& b) {
       const std::size_t at = find(b, "endobj");
       if (at == std::string_view::npos) return false;
       // Goes in right after the six letters of endobj. Objects up to there keep their offsets and
       // later ones move, while the unbalanced brackets and the stray endstream test that scanning
       // gets past them.
       insert(b, at + 6, "\ngarbage ] >> 7 0 R endstream (unclosed <<\n" + std::string(120, '#') + "\n");
       return true;
     },
     true, false},
    {"trailer missing",
     [](Bytes& b) {
       const std::size_t at = rfind(b, "trailer");
       if (at == std::string_view::npos) return false;
       const std::size_t end = find(b, ">>", at);
       // Spaces replace the text one for one, up to and including the first ">>", so the table and
       // startxref still point to the right places. An earlier trailer in the file is left alone.
       std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end + 2), ' ');
       return true;
     },
     true, false},
    {"truncated before startxref",
     [](Bytes& b) {
       const std::size_t at = rfind(b, "startxref");
       if (at == std::string_view::npos) return false;
       b.resize(at);
       return true;
     },
     true, false},
    {"truncated to two thirds",
     [](Bytes& b) {
       // A file of 300 bytes keeps its first 200, which cuts off whatever the end of the file
       // held, objects included.
       b.resize(b.size() * 2 / 3);
       return true;
     },
     true, true},
    {"object stream cut",
     [](Bytes& b) {
       const std::size_t type = find(b, "/ObjStm");
       if (type == std::string_view::npos) return false;
       // Skips the end of the stream's dictionary, then the six letters of the keyword and one
       // line end byte.
       const std::size_t data = find(b, "stream", find(b, ">>", type)) + 7;
       const std::size_t end = find(b, "endstream", data);
       // Zeroes the second half of the data: with data at 1000 and end at 1400, bytes 1200 to
       // 1399. The length stays the same, so the cross-reference data remains right and only the
       // contents of this stream suffer.
       std::fill(b.begin() + static_cast<std::ptrdiff_t>(data + (end - data) / 2),
                 b.begin() + static_cast<std::ptrdiff_t>(end), 0);
       return true;
     },
     false, true},
};

TEST(DamagedCorpusCopies, LoadWithTheirPagesAndObjects) {
  QUIRELET_REQUIRE_CORPUS();
  // Takes in the warnings that the damaged copies cause; it has to outlive all the loads below.
  const testing::CapturedLog quiet;
  const auto root = *quirelet::testing::corpus_dir();
  for (const std::string_view file : kSoundFiles) {
    SCOPED_TRACE(file);
    const Bytes original = quirelet::testing::read_file(root / file);
    ASSERT_FALSE(original.empty());
    const auto sound = load_tolerant_document(original, {});
    ASSERT_TRUE(sound.has_value()) << sound.error().describe();
    const PageMap sound_pages = sound->get_pages();
    ASSERT_FALSE(sound_pages.empty());

    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(damage.name);
      Bytes copy = original;
      if (!damage.apply(copy)) continue;
      const auto damaged = load_tolerant_document(copy, {});
      // The search runs on the copy after the damage, so the expected outcome depends on what is
      // really left, such as an earlier trailer.
      if (damage.breaks_xref && find(copy, "trailer") == std::string_view::npos) {
        ASSERT_FALSE(damaged.has_value());
        const TolerantErrorKind kind = damaged.error().kind();
        EXPECT_TRUE(kind == TolerantErrorKind::Xref || kind == TolerantErrorKind::Parse) << damaged.error().debug();
        // Passing data() to %s works because both views come from string literals and so end in a
        // zero byte; a view of part of a string would not do.
        std::printf("%s, %s: fails with %s\n", file.data(), damage.name.data(), damaged.error().debug().c_str());
        continue;
      }
      ASSERT_TRUE(damaged.has_value()) << damaged.error().describe();
      std::size_t kept = 0;
      for (const auto& [id, object] : damaged->objects) {
        const auto same = sound->objects.find(id);
        // Objects that appear only in the damaged copy are ignored; kept counts those with the
        // same number and generation in both.
        if (same == sound->objects.end()) continue;
        ++kept;
        // Checked for lossy damage as well: an object may be missing, but one that is there must
        // keep its shape.
        EXPECT_EQ(shape(object), shape(same->second)) << id.number << " " << id.generation;
      }
      std::printf("%s, %s: %zu pages, %zu of %zu objects\n", file.data(), damage.name.data(),
                  damaged->get_pages().size(), kept, sound->objects.size());
      if (damage.loses_objects) {
        // Both bounds are needed, as a load that lost nothing would mean the damage had no effect.
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, sound->objects.size());
      } else {
        EXPECT_EQ(damaged->get_pages(), sound_pages);
        EXPECT_EQ(kept, sound->objects.size());
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_reader

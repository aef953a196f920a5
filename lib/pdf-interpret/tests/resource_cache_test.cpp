/*
 * Checks that the cache hands back one shared colour space for equal source objects, remembers
 * failures as well as successes, and derives its keys from the content of the object. The fixture
 * tests look names up in one small document and then read the size of the objects map to see how
 * many entries the lookups left. gtest builds a fresh fixture for each test, so these counts start
 * from an empty cache. The last test needs no document and compares keys directly.
 */
#include "quirelet/pdf-interpret/resource_cache.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/testing/hex.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::object_of;
using fixtures::TestDocument;
using testing::bytes;

// Builds a small gray ICC profile at run time and returns it as hexadecimal digits, ready for
// hex_stream.
std::string gray_profile_hex() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsUInt32Number size = 0;
  // With a null buffer this call only reports the size needed; the second call fills the buffer of
  // that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> data(size);
  cmsSaveProfileToMem(profile, data.data(), &size);
  // The profile holds its own copy of the curve, so both have to be released.
  cmsCloseProfile(profile);
  cmsFreeToneCurve(curve);
  return testing::to_hex(data);
}

// Members are initialised in the order they are declared, and the later ones read document_ and
// cache_, so the order matters.
class ResourceCacheTest : public ::testing::Test {
 protected:
  // Object 1 is the resource dictionary, 2 the CalRGB array and 3 the profile stream. A and B
  // refer to the same object, C and D are separate arrays with equal bytes, and G1 and G2 name one
  // profile in arrays that differ by a trailing name.
  TestDocument document_{{
      "<< /ColorSpace << /A 2 0 R /B 2 0 R /C [/Indexed /DeviceRGB 0 <010203>] /D [/Indexed /DeviceRGB 0 <010203>] "
      "/Bad [/Bogus] /CS0 /DeviceRGB /G1 [/ICCBased 3 0 R] /G2 [/ICCBased 3 0 R /Unused] >> >>",
      "[/CalRGB << /Gamma [2.2 2.2 2.2] >>]",
      hex_stream("/N 1", gray_profile_hex()),
  }};
  pdf_syntax::SyntaxResources resources_{document_.document().context().resolve_dict({1, 0}), std::nullopt,
                                         document_.document().context()};
  InterpreterCache cache_ = InterpreterCache::create();
  // Copies of a cache share its maps: the context's objects map is cache_'s.
  InterpreterContext context_{kIdentityMatrix, Rect{0, 0, 100, 100}, cache_, nullptr,
                              InterpreterSettings::make_default()};

  // An empty result means either that the name is missing or that its space failed to load; the
  // tests tell the two apart by the size of the map.
  std::optional<SharedColorSpace> get(std::string_view name) const {
    return InterpreterCache::get_color_space(context_, resources_, bytes(name));
  }
};

TEST_F(ResourceCacheTest, SharedAndIdenticalArraysShareOneSpace) {
  const auto a = get("A");
  const auto b = get("B");
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(*a, *b);
  const auto c = get("C");
  const auto d = get("D");
  ASSERT_TRUE(c.has_value());
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(*c, *d) << "byte-identical arrays share a key";
  EXPECT_NE(*a, *c);
  // Four lookups leave two entries: the array behind A and B, and the text that C and D have in
  // common.
  EXPECT_EQ(cache_.objects->size(), 2U);
}

TEST_F(ResourceCacheTest, MissingNamesAreNotStoredFailuresAre) {
  EXPECT_FALSE(get("Nope").has_value());
  EXPECT_EQ(cache_.objects->size(), 0U);
  EXPECT_FALSE(get("Nope").has_value());
  EXPECT_EQ(cache_.objects->size(), 0U);
  EXPECT_FALSE(get("Bad").has_value());
  // Unlike a missing name, a space that fails to load takes an entry, and the second lookup adds
  // no other.
  EXPECT_EQ(cache_.objects->size(), 1U);
  EXPECT_FALSE(get("Bad").has_value());
  EXPECT_EQ(cache_.objects->size(), 1U);
  // The stored failure is what answers: a loader run now would succeed, but it is not asked.
  const Fingerprint bad_key = InterpreterCache::object_key(object_of("[/Bogus]"));
  // The key is made from text equal to the array in the document, so it reaches the entry that get
  // stored.
  const auto answer = cache_.objects->get_or_insert<SharedColorSpace>(
      bad_key, [] { return std::optional<SharedColorSpace>(ColorSpace::device_rgb()); });
  EXPECT_FALSE(answer.has_value());
}

TEST_F(ResourceCacheTest, FamilyNamesAreKeyedByTheirBytes) {
  const auto rgb = get("CS0");
  ASSERT_TRUE(rgb.has_value());
  EXPECT_EQ((*rgb)->kind(), ColorSpaceKind::DeviceRgb);
  // The loader returns nothing and sets the flag, so a lookup that missed the stored entry would
  // fail the checks below.
  bool loaded = false;
  const auto again =
      cache_.objects->get_or_insert<SharedColorSpace>(InterpreterCache::object_key(object_of("/DeviceRGB")), [&loaded] {
        loaded = true;
        return std::optional<SharedColorSpace>();
      });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *rgb);
  EXPECT_FALSE(loaded);
}

TEST_F(ResourceCacheTest, OneProfileEntryServesEveryArray) {
  const auto g1 = get("G1");
  const auto g2 = get("G2");
  ASSERT_TRUE(g1.has_value());
  ASSERT_TRUE(g2.has_value());
  ASSERT_EQ((*g1)->kind(), ColorSpaceKind::ICCBased);
  EXPECT_NE(*g1, *g2) << "the arrays have different keys";
  EXPECT_EQ((*g1)->as<IccBasedSpace>()->profile, (*g2)->as<IccBasedSpace>()->profile);
  EXPECT_EQ(cache_.objects->size(), 3U) << "two arrays and one profile stream";
}

TEST_F(ResourceCacheTest, AValueOfAnotherTypeReadsAsNothing) {
  const auto resources = document_.document().context().resolve_dict({1, 0});
  const auto spaces = resources->get_dict("ColorSpace");
  const auto object = spaces->get_object(pdf_syntax::SyntaxName::copy_of(std::string_view("C")));
  ASSERT_TRUE(object.has_value());
  // Plants an int under the key of C before any lookup of C. The later get finds an entry of the
  // wrong type and returns nothing instead of loading the space over it.
  const auto stored =
      cache_.objects->get_or_insert<int>(InterpreterCache::object_key(*object), [] { return std::optional<int>(7); });
  EXPECT_EQ(stored, 7);
  EXPECT_FALSE(get("C").has_value());
}

TEST_F(ResourceCacheTest, ANewCacheStartsEmpty) {
  ASSERT_TRUE(get("A").has_value());
  const InterpreterCache other = InterpreterCache::create();
  EXPECT_EQ(other.objects->size(), 0U);
  EXPECT_NE(other.objects, cache_.objects);
  EXPECT_NE(other.fonts, cache_.fonts);
  const InterpreterCache copy = cache_;
  EXPECT_EQ(copy.objects, cache_.objects) << "copies share both maps";
}

TEST_F(ResourceCacheTest, ThreadsShareOneCache) {
  // Every thread gets a usable space for every name; whoever stored last, the entries are the
  // same set and the profile is the one each ICC array shares.
  std::vector<std::jthread> threads;
  // Each thread writes only its own element, so the counters need no lock.
  std::vector<int> failures(4, 0);
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([this, &failures, t] {
      for (int round = 0; round < 20; ++round) {
        for (const std::string_view name : {"A", "C", "CS0", "G1", "G2"}) {
          if (!get(name)) ++failures[t];
        }
      }
    });
  }
  // Destroying a jthread joins it, so this must come before the counters and the map are read.
  threads.clear();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(cache_.objects->size(), 6U) << "A, C, CS0, G1, G2 and the profile stream";
}

TEST(InterpreterCacheObjectKey, SourceTextDecides) {
  // The object borrows the text, so the key is computed while the text is still alive; a temporary
  // string passed in lasts until the end of the whole expression.
  const auto key = [](std::string_view text) { return InterpreterCache::object_key(object_of(text)); };
  EXPECT_EQ(key("[/DeviceRGB]"), key("[/DeviceRGB]"));
  EXPECT_NE(key("[/DeviceRGB]"), key("[ /DeviceRGB]")) << "one added space";
  EXPECT_NE(key("<< /A 1 >>"), key("<< /A 2 >>"));
  EXPECT_NE(key("true"), key("false"));
  // A Boolean is the one byte 0 or 1; a dictionary its source text, as a font dictionary is.
  EXPECT_EQ(key("true"), byte_fingerprint(1));
  EXPECT_EQ(key("false"), byte_fingerprint(0));
  const pdf_syntax::SyntaxObject dict = object_of("<< /A 1 >>");
  EXPECT_EQ(key("<< /A 1 >>"), font_cache_key(dict.as_dict()));
  EXPECT_NE(key("1"), key("1.0")) << "an integer and a real hash their own bytes";
  EXPECT_EQ(key("/DeviceRGB"), key("/DeviceRGB"));
  EXPECT_NE(key("/DeviceRGB"), key("/DeviceGray"));
  // A default-constructed object has the same key as a parsed null.
  EXPECT_EQ(key("null"), InterpreterCache::object_key(pdf_syntax::SyntaxObject()));
  // A stream is keyed by its dictionary alone.
  EXPECT_EQ(key(hex_stream("/N 3", "00")), key(hex_stream("/N 3", "FF")));
}

}  // namespace
}  // namespace quirelet::pdf_interpret

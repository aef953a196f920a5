#include "quirelet/pdf-interpret/colour_space_cache.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <thread>
#include <vector>

#include "quirelet/pdf-interpret/icc_profile.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/testing/hex.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::object_of;

// A gray profile the library makes (not an sRGB one), optionally claiming the "sRGB" model.
std::vector<std::uint8_t> gray_profile(bool claim_srgb) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  if (claim_srgb) {
    bytes[52] = 's';
    bytes[53] = 'R';
    bytes[54] = 'G';
    bytes[55] = 'B';
  }
  return bytes;
}

struct IccStream {
  std::string text;
  pdf_syntax::SyntaxStream stream;
};

// `text` is kept in the result: the stream borrows it.
std::unique_ptr<IccStream> icc_stream(std::string_view entries, std::string_view hex) {
  auto result = std::make_unique<IccStream>();
  result->text = hex_stream(entries, hex);
  const pdf_syntax::SyntaxObject object = object_of(result->text);
  EXPECT_NE(object.as_stream(), nullptr);
  if (object.as_stream() != nullptr) result->stream = *object.as_stream();
  return result;
}

std::optional<ColorSpaceKind> kind_of(const std::optional<ColorSpace>& space) {
  if (!space) return std::nullopt;
  return space->kind();
}

TEST(SharedValueCache, RemembersResultsAndFailures) {
  SharedValueCache cache;
  int runs = 0;
  const auto count = [&runs](std::optional<int> value) {
    return [&runs, value] {
      ++runs;
      return value;
    };
  };
  EXPECT_EQ(cache.get_or_insert<int>({1, 1}, count(5)), 5);
  EXPECT_EQ(cache.get_or_insert<int>({1, 1}, count(6)), 5) << "answered from the entry";
  EXPECT_EQ(cache.get_or_insert<int>({2, 2}, count(std::nullopt)), std::nullopt);
  EXPECT_EQ(cache.get_or_insert<int>({2, 2}, count(7)), std::nullopt) << "the failure is remembered";
  EXPECT_EQ(cache.get_or_insert<double>({1, 1}, [] { return std::optional<double>(1.0); }), std::nullopt)
      << "a value of another type reads as a failure";
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(cache.size(), 2U);
}

TEST(SharedValueCache, ComputationsMayUseTheCacheAndRunUnlocked) {
  auto cache = std::make_shared<SharedValueCache>();
  const auto nested = [&cache] {
    return cache->get_or_insert<int>({9, 9}, [] { return std::optional<int>(3); }).transform([](int v) {
      return v + 1;
    });
  };
  EXPECT_EQ(cache->get_or_insert<int>({8, 8}, nested), 4);
  std::vector<std::thread> threads;
  std::vector<int> seen(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&cache, &seen, t] {
      for (std::uint64_t k = 0; k < 200; ++k) {
        seen[static_cast<std::size_t>(t)] +=
            cache->get_or_insert<int>({k, 0}, [k] { return std::optional<int>(static_cast<int>(k)); }).value_or(-1000);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const int sum : seen) EXPECT_EQ(sum, 199 * 200 / 2);
}

TEST(LoadIccColorSpace, ProfileFallbacksAndRememberedFailures) {
  const std::string gray_hex = testing::to_hex(gray_profile(false));
  const std::string srgb_hex = testing::to_hex(gray_profile(true));
  struct IccCase {
    std::string_view name;
    std::string entries;
    std::string hex;
    std::size_t n;
    std::optional<ColorSpaceKind> want;
  };
  const IccCase cases[] = {
      {"usable profile", "/N 1", gray_hex, 1, ColorSpaceKind::ICCBased},
      {"profile naming sRGB", "/N 1", srgb_hex, 1, ColorSpaceKind::DeviceRgb},
      {"unusable profile, Alternate", "/N 3 /Alternate /DeviceCMYK", "00", 3, ColorSpaceKind::DeviceCmyk},
      {"unusable profile, N 3", "/N 3", "00", 3, ColorSpaceKind::DeviceRgb},
      {"unusable profile, N 1", "/N 1 /Alternate /Bogus", "00", 1, ColorSpaceKind::DeviceGray},
      {"profile of another channel count, N 4", "/N 4", gray_hex, 4, ColorSpaceKind::DeviceCmyk},
      {"unusable profile, N 2", "/N 2", "00", 2, std::nullopt},
  };
  for (const IccCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto cache = std::make_shared<SharedValueCache>();
    const auto icc = icc_stream(c.entries, c.hex);
    EXPECT_EQ(kind_of(load_icc_color_space(cache, stream_dict_fingerprint(icc->stream), icc->stream, c.n)), c.want);
  }
}

TEST(LoadIccColorSpace, EachKeyIsLoadedOnce) {
  auto cache = std::make_shared<SharedValueCache>();
  const auto good = icc_stream("/N 1", testing::to_hex(gray_profile(false)));
  const Fingerprint key = stream_dict_fingerprint(good->stream);
  const std::optional<ColorSpace> first = load_icc_color_space(cache, key, good->stream, 1);
  const std::optional<ColorSpace> second = load_icc_color_space(cache, key, good->stream, 1);
  ASSERT_EQ(kind_of(first), ColorSpaceKind::ICCBased);
  ASSERT_EQ(kind_of(second), ColorSpaceKind::ICCBased);
  EXPECT_EQ(first->as<IccBasedSpace>()->profile, second->as<IccBasedSpace>()->profile) << "one shared profile";

  // A failure under a key stays a failure, even when a usable stream is offered for it later.
  const auto bad = icc_stream("/N 2", "00");
  const Fingerprint bad_key = stream_dict_fingerprint(bad->stream);
  EXPECT_FALSE(load_icc_color_space(cache, bad_key, bad->stream, 2).has_value());
  EXPECT_FALSE(load_icc_color_space(cache, bad_key, good->stream, 1).has_value());
}

TEST(LoadIccColorSpace, AnIccAlternateLoadsThroughItsOwnEntry) {
  const fixtures::TestDocument document({
      hex_stream("/N 1", testing::to_hex(gray_profile(false))),
      hex_stream("/N 3 /Alternate [/ICCBased 1 0 R]", "00"),
  });
  const pdf_syntax::SyntaxObject outer = document.object(2);
  ASSERT_NE(outer.as_stream(), nullptr);
  auto cache = std::make_shared<SharedValueCache>();
  const std::optional<ColorSpace> space =
      load_icc_color_space(cache, stream_dict_fingerprint(*outer.as_stream()), *outer.as_stream(), 3);
  EXPECT_EQ(kind_of(space), ColorSpaceKind::ICCBased);
  EXPECT_EQ(cache->size(), 2U) << "the inner stream and the outer one";
}

TEST(LoadIccColorSpace, UndecodableDataFailsWhateverTheAlternate) {
  auto cache = std::make_shared<SharedValueCache>();
  const auto broken = icc_stream("/N 3 /Alternate /DeviceRGB", "zz");
  EXPECT_FALSE(load_icc_color_space(cache, stream_dict_fingerprint(broken->stream), broken->stream, 3).has_value());
}

}  // namespace
}  // namespace quirelet::pdf_interpret

/*
 * Loads PDF functions from their text or hex form and checks what they return for given inputs.
 * The tests cover the sampled, exponential, stitching and calculator types, then the range
 * clipping, the per-component shading functions and the clamp. Two kinds of failure are kept
 * apart: a function that cannot be used loads as a null pointer, while one that loads but cannot
 * answer an input gives an empty optional. Many expected values are compared for exact float
 * equality, so the order of arithmetic in them matters.
 */
#include "quirelet/pdf-interpret/pdf_function.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::object_of;
using fixtures::TestDocument;

ColorComponents inputs(std::initializer_list<float> values) {
  ColorComponents c;
  for (float v : values) c.push_back(v);
  return c;
}

// A missing result and an empty one both become an empty vector here. Use run() where the
// difference counts, since it keeps the optional.
std::vector<float> values_of(const std::optional<ColorComponents>& c) {
  if (!c) return {};
  return {c->items().begin(), c->items().end()};
}

// Dereferences f without a check, so a test has to assert that the function loaded before it calls
// this.
std::optional<std::vector<float>> run(const SharedFunction& f, std::initializer_list<float> in) {
  std::optional<ColorComponents> out = f->evaluate(inputs(in));
  if (!out) return std::nullopt;
  return values_of(out);
}

SharedFunction load_text(const std::string& text) {
  return PdfFunction::from_object(object_of(text));
}

TEST(PdfFunctionLoad, RefusesWhatIsNoUsableFunction) {
  // Apart from the missing stream these two dictionaries have what their types need, so the lack
  // of a stream is what refuses them. A calculator without Range does load, as a later test shows.
  const std::string sampled_dict = "<< /FunctionType 0 /BitsPerSample 8 /Domain [0 1] /Range [0 1] /Size [2] >>";
  const std::string calculator_dict = "<< /FunctionType 4 /Domain [0 1] >>";
  // Each row spoils one thing. A stitching function is refused as a whole when one of its
  // sub-functions does not load, and the last two rows are a name and an array, which are no
  // functions at all.
  const std::string cases[] = {
      "<< /Domain [0 1] /N 1 >>",                                      // no FunctionType
      "<< /FunctionType 1 /Domain [0 1] >>",                           // type 1 is not supported
      "<< /FunctionType 5 /Domain [0 1] /N 1 >>",                      // nor anything above 4
      sampled_dict,                                                    // sampled needs a stream
      calculator_dict,                                                 // so does the calculator
      "<< /FunctionType 2 /N 1 >>",                                    // no Domain
      "<< /FunctionType 2 /Domain [0 1] >>",                           // no N
      "<< /FunctionType 2 /Domain [0 1] /N /One >>",                   // N not a number
      "<< /FunctionType 3 /Domain [0 1] /Functions [] /Encode [] >>",  // no sub-function
      "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] >>",  // no Encode
      "<< /FunctionType 3 /Domain [] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] /Encode [0 1] >>",
      "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 9 >>] /Encode [0 1] >>",
      hex_stream("/FunctionType 0 /BitsPerSample 3 /Domain [0 1] /Range [0 1] /Size [2]", "00"),
      hex_stream("/FunctionType 0 /BitsPerSample 12 /Domain [0 1] /Range [0 1] /Size [2]", "000000"),
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1] /Range [] /Size [2]", "00FF"),
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Range [0 1] /Size [2]", "00FF"),
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1] /Range [0 1] /Size 2", "00FF"),
      // 2048 x 1025 grid points, over the limit of 2,097,152.
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1 0 1] /Range [0 1] /Size [2048 1025]", "00"),
      // 2048 x 1024 points are allowed, but not with five outputs (10,485,760 samples).
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1 0 1] /Size [2048 1024]",
                 "00"),
      hex_stream("/FunctionType 4 /Domain [0 1]", "7B2031"),  // "{ 1" never closes
      "/Identity",
      "[0 1]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(load_text(text), nullptr);
  }
}

TEST(PdfFunctionSampled, ReadsEveryBitDepth) {
  struct Case {
    int bits;
    std::string hex;  // two samples: the first 0, the second as given
    float second;
  };
  // Samples are packed from the high bits down: 0x40 is 01000000, so the 1-bit samples are 0 and
  // 1, and 0x30 starts with 00 and 11, so the 2-bit samples are 0 and 3. Each is divided by the
  // largest value of its depth, so 3 of 3 gives 1.0.
  const Case cases[] = {
      {1, "40", 1.0F},
      {2, "30", 1.0F},
      {4, "0F", 1.0F},
      {8, "0080", 128.0F / 255.0F},
      {16, "00008000", 32768.0F / 65535.0F},
      {24, "000000FFFFFF", 1.0F},
      {32, "00000000FFFFFFFF", 1.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string text = hex_stream(
        "/FunctionType 0 /BitsPerSample " + std::to_string(c.bits) + " /Domain [0 1] /Range [0 1] /Size [2]", c.hex);
    const SharedFunction f = load_text(text);
    ASSERT_NE(f, nullptr);
    // With two grid points over Domain [0 1], the inputs 0 and 1 fall exactly on them, and no
    // interpolation blurs the sample read.
    EXPECT_EQ(run(f, {0.0F}), std::vector<float>{0.0F});
    EXPECT_EQ(run(f, {1.0F}), std::vector<float>{c.second});
  }
}

TEST(PdfFunctionSampled, InterpolatesBetweenGridPoints) {
  const std::string text = hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1] /Range [0 1] /Size [2]", "00FF");
  const SharedFunction f = load_text(text);
  ASSERT_NE(f, nullptr);
  // Halfway between the samples 0 and 255 lies 127.5, which is not rounded to a whole sample
  // before it is divided.
  EXPECT_EQ(run(f, {0.5F}), std::vector<float>{127.5F / 255.0F});
  EXPECT_EQ(run(f, {1.0F}), std::vector<float>{1.0F});
  EXPECT_EQ(run(f, {7.0F}), std::vector<float>{1.0F}) << "inputs are clamped to Domain";
  EXPECT_FALSE(run(f, {0.5F, 0.5F}).has_value()) << "two inputs for one Size entry";
  EXPECT_FALSE(run(f, {}).has_value());
}

TEST(PdfFunctionSampled, PacksSamplesAcrossRowsWithoutPadding) {
  // Size [3 2] at 4 bits: 0x12 0x34 0x56 are the samples 1 to 6, first input fastest.
  const std::string text =
      hex_stream("/FunctionType 0 /BitsPerSample 4 /Domain [0 2 0 1] /Range [0 15] /Size [3 2]", "123456");
  const SharedFunction f = load_text(text);
  ASSERT_NE(f, nullptr);
  const auto& table = std::get<Sampled>(f->kind()).table;
  EXPECT_EQ(table.entry_count(), 6U);
  const std::uint32_t points[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (std::uint32_t i = 0; i < 6; ++i) {
    const auto samples = table.get(points[i]);
    ASSERT_TRUE(samples.has_value());
    EXPECT_EQ((*samples)[0], i + 1);
    EXPECT_EQ(run(f, {static_cast<float>(points[i][0]), static_cast<float>(points[i][1])}),
              std::vector<float>{static_cast<float>(i + 1)});
  }
  // Each coordinate has to be checked against its own size. Multiplied out, (3, 0) would give
  // index 3, which is the valid point (0, 1).
  const std::uint32_t outside[2] = {3, 0};
  EXPECT_FALSE(table.get(outside).has_value());
  EXPECT_EQ(run(f, {0.0F, 0.5F}), std::vector<float>{2.5F}) << "between 1 and 4 at x = 0";
  EXPECT_EQ(run(f, {0.5F, 0.5F}), std::vector<float>{3.0F}) << "bilinear between 1, 2, 4 and 5";
}

// Two inputs take their own path through the grid; the same samples with a third input of one
// grid point take the general one, and every value, failure and short stream must agree.
TEST(PdfFunctionSampled, TwoInputsAgreeWithTheGeneralPath) {
  std::string hex;
  // Twelve grid points with three 8-bit outputs take 36 bytes. Each turn of the loop appends the
  // two digits of one byte.
  for (int i = 0; i < 4 * 3 * 3; ++i) hex += "0123456789ABCDEF"[(i * 7) % 16], hex += "FEDCBA9876543210"[(i * 5) % 16];
  struct Grid {
    const char* two;
    const char* three;
    std::string data;
  };
  // The third input has a single grid point and is always given as 0, so it cannot change a
  // result. In the second grid, Encode [3 0 ...] runs the first input backwards and Decode does
  // the same to the second output. The third grid keeps 36 hex digits, which is 18 bytes or six
  // points: the first row of four and two more.
  const Grid grids[] = {
      {"/Domain [0 1 0 1] /Size [4 3]", "/Domain [0 1 0 1 0 1] /Size [4 3 1]", hex},
      {"/Domain [0 1 0 1] /Size [4 3] /Encode [3 0 0 2] /Decode [0.2 0.9 1 0 0 1]",
       "/Domain [0 1 0 1 0 1] /Size [4 3 1] /Encode [3 0 0 2 0 0] /Decode [0.2 0.9 1 0 0 1]", hex},
      // The stream ends inside the second row of grid points.
      {"/Domain [0 1 0 1] /Size [4 3]", "/Domain [0 1 0 1 0 1] /Size [4 3 1]", hex.substr(0, 2 * 3 * 6)},
  };
  // Besides points inside the grid there are its corners, inputs beyond the Domain, and NaN and
  // infinity.
  const float points[][2] = {{0, 0},      {1, 1},          {0.5F, 0.5F}, {0.1F, 0.9F},  {1.0F / 3, 0.25F},
                             {2, -1},     {0.999F, 0.3F},  {0.7F, 0.0F}, {0.0F, 0.77F}, {0.4F, 0.5F},
                             {NAN, 0.5F}, {0.5F, INFINITY}};
  for (const Grid& grid : grids) {
    SCOPED_TRACE(grid.two);
    const std::string common = "/FunctionType 0 /BitsPerSample 8 /Range [0 1 0 1 0 1] ";
    const SharedFunction two = load_text(hex_stream(common + grid.two, grid.data));
    const SharedFunction three = load_text(hex_stream(common + grid.three, grid.data));
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);
    for (const auto& p : points) {
      SCOPED_TRACE(::testing::Message() << p[0] << ", " << p[1]);
      // Compares optionals, so where the short stream leaves one path without a value the other
      // must have none either. A NaN output would fail here even if both paths gave it, because
      // NaN is not equal to itself.
      EXPECT_EQ(run(two, {p[0], p[1]}), run(three, {p[0], p[1], 0.0F}));
    }
  }
}

TEST(PdfFunctionSampled, AShortStreamStillLoads) {
  // Four grid points, only two samples present.
  const std::string text = hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 3] /Range [0 1] /Size [4]", "00FF");
  const SharedFunction f = load_text(text);
  ASSERT_NE(f, nullptr);
  // The input falls exactly on the last point present. Its right neighbour is missing and must not
  // be needed.
  EXPECT_EQ(run(f, {1.0F}), std::vector<float>{1.0F});
  EXPECT_EQ(run(f, {0.5F}), std::vector<float>{127.5F / 255.0F});
  EXPECT_FALSE(run(f, {2.0F}).has_value());
  EXPECT_FALSE(run(f, {1.5F}).has_value()) << "needs the missing third point";
}

// Grid points of a 2 x 3 grid take the stream's order, the first input varying fastest.
TEST(PdfFunctionSampled, TheTableKeysGridPointsFirstInputFastest) {
  const std::vector<std::uint32_t> sizes{2, 3};
  struct Case {
    std::vector<std::uint32_t> point;
    std::optional<std::uint64_t> key;
  };
  // The key is x + 2 * y, so (1, 2) gives 5. Out of range, (2, 0) would give 2 and be mistaken for
  // (0, 1), so it has no key. A point with too few or too many coordinates has none either.
  for (const Case& c : {Case{{0, 0}, 0}, Case{{1, 0}, 1}, Case{{0, 1}, 2}, Case{{1, 2}, 5}, Case{{2, 0}, std::nullopt},
                        Case{{0, 3}, std::nullopt}, Case{{0}, std::nullopt}, Case{{0, 0, 0}, std::nullopt}}) {
    SCOPED_TRACE(::testing::PrintToString(c.point));
    EXPECT_EQ(sample_table_key(sizes, c.point), c.key);
  }
  // Two outputs: runs (10, 11), (20, 21), (30, 31) and a lone 40 that is dropped.
  const SampleTable table = build_sample_table(sizes, 2, {10, 11, 20, 21, 30, 31, 40});
  EXPECT_EQ(table.entry_count(), 3U);
  // The point (0, 1) has the key 2 and so takes the third run.
  const std::vector<std::uint32_t> third{0, 1};
  const auto samples = table.get(third);
  ASSERT_TRUE(samples.has_value());
  EXPECT_EQ(std::vector<std::uint32_t>(samples->begin(), samples->end()), (std::vector<std::uint32_t>{30, 31}));
  const std::vector<std::uint32_t> fourth{1, 1};
  EXPECT_FALSE(table.get(fourth).has_value()) << "the stream ended before the fourth point";
}

TEST(PdfFunctionSampled, EncodeAndDecodeMapTheSamples) {
  // Encode [1 0] reverses the grid; Decode [10 20] maps 0..255 to 10..20.
  const std::string text = hex_stream(
      "/FunctionType 0 /BitsPerSample 8 /Domain [0 1] /Range [0 100] /Decode [10 20] /Encode [1 0] /Size [2]", "00FF");
  const SharedFunction f = load_text(text);
  ASSERT_NE(f, nullptr);
  // Input 0 is encoded to grid point 1, whose sample 255 decodes to 20. Input 1 goes to grid point
  // 0 and gives 10. The wide Range leaves both unclipped.
  EXPECT_EQ(run(f, {0.0F}), std::vector<float>{20.0F});
  EXPECT_EQ(run(f, {1.0F}), std::vector<float>{10.0F});
}

TEST(PdfFunctionExponential, FollowsC0C1AndN) {
  // Without C0 and C1 the function runs from 0 to 1, so N 1 returns its input.
  const SharedFunction identity = load_text("<< /FunctionType 2 /Domain [0 1] /N 1 >>");
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(run(identity, {0.25F}), std::vector<float>{0.25F});
  EXPECT_EQ(run(identity, {3.0F}), std::vector<float>{1.0F}) << "clamped to Domain";
  EXPECT_FALSE(run(identity, {}).has_value());

  // The square root of -1 is NaN. Without a Range it is handed on as the result and is not treated
  // as a failure.
  const SharedFunction root = load_text("<< /FunctionType 2 /Domain [-1 1] /N 0.5 >>");
  ASSERT_NE(root, nullptr);
  const auto nan = run(root, {-1.0F});
  ASSERT_TRUE(nan.has_value());
  ASSERT_EQ(nan->size(), 1U);
  EXPECT_TRUE(std::isnan((*nan)[0]));
  const SharedFunction clipped = load_text("<< /FunctionType 2 /Domain [-1 1] /Range [0 1] /N 0.5 >>");
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(run(clipped, {-1.0F}), std::vector<float>{1.0F}) << "NaN is clipped to the max";

  // C0 has three values and C1 one, and the shorter list decides the number of outputs: 0 + 0.5^2
  // * 2 = 0.5.
  const SharedFunction uneven = load_text("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [2] /N 2 >>");
  ASSERT_NE(uneven, nullptr);
  EXPECT_EQ(run(uneven, {0.5F}), std::vector<float>{0.5F});

  const SharedFunction colours = load_text("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0.5] /N 1 >>");
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(run(colours, {0.5F}), (std::vector<float>{0.5F, 0.5F, 0.25F}));
}

// A run of inputs evaluated at once gives, value for value (NaN included), what evaluating each
// gives; kinds without such a run say so and append nothing.
TEST(PdfFunctionExponential, ARunOfInputsIsEachEvaluatedOnItsOwn) {
  const char* const functions[] = {
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.8 0.3 0.05] /N 1 >>",
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0.5] /C1 [0 2] /N 2.2 /Range [0 1 0 1] >>",
      "<< /FunctionType 2 /Domain [-1 1] /N 0.5 >>",
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [2] /N 1 >>",
  };
  std::vector<float> in;
  // Runs from about -0.17 to 1.2, past both ends of Domain [0 1], so the clamping of the run is
  // compared as well.
  for (int i = -20; i <= 140; ++i) in.push_back(static_cast<float>(i) / 117.0F);
  in.push_back(std::numeric_limits<float>::quiet_NaN());
  for (const char* text : functions) {
    SCOPED_TRACE(text);
    const SharedFunction f = load_text(text);
    ASSERT_NE(f, nullptr);
    std::vector<float> all{7.0F};  // appended to, not replaced
    ASSERT_TRUE(f->evaluate_each(in, all));
    std::vector<float> each{7.0F};
    for (const float x : in) {
      const auto one = run(f, {x});
      ASSERT_TRUE(one.has_value());
      // A function with several outputs puts the values of one input next to each other before
      // those of the next input.
      each.insert(each.end(), one->begin(), one->end());
    }
    ASSERT_EQ(all.size(), each.size());
    for (std::size_t k = 0; k < all.size(); ++k)
      EXPECT_TRUE(all[k] == each[k] || (std::isnan(all[k]) && std::isnan(each[k]))) << k;
  }
  // Even a stitching function around a single exponential one has no run of its own. The caller
  // must check the returned flag and evaluate the inputs one by one.
  const SharedFunction stitched = load_text(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 "
      ">>] >>");
  ASSERT_NE(stitched, nullptr);
  std::vector<float> none;
  EXPECT_FALSE(stitched->evaluate_each(in, none));
  EXPECT_TRUE(none.empty());
}

TEST(PdfFunctionStitching, PicksTheSubFunctionByBounds) {
  // The sub-functions return x and 10 + x, so the result shows which one was picked. Their wide
  // Domain keeps them from clamping the encoded input.
  const SharedFunction f = load_text(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
      "<< /FunctionType 2 /Domain [-10 10] /C0 [0] /C1 [1] /N 1 >>"
      "<< /FunctionType 2 /Domain [-10 10] /C0 [10] /C1 [11] /N 1 >>] >>");
  ASSERT_NE(f, nullptr);
  // The outer ends of the Domain are widened by 0.0001, while the inner bound 0.5 is used as it
  // is.
  const float lower = 0.0F + -0.0001F;
  const float upper = 1.0F + 0.0001F;
  // Works out to 0.5 / 0.5001, about 0.9998. The comparison is exact, so regrouping these
  // operations could change the last bit and fail the test.
  EXPECT_EQ(run(f, {0.4999F}), std::vector<float>{((1.0F - 0.0F) * (0.4999F - lower)) / (0.5F - lower)});
  // An input equal to a bound belongs to the sub-function on its right, where it maps to the start
  // of the Encode interval, 0.
  EXPECT_EQ(run(f, {0.5F}), std::vector<float>{10.0F});
  // The last sub-function maps with the widened end, so 1.0 does not reach its Encode end.
  const float t = ((1.0F - 0.0F) * (1.0F - 0.5F)) / (upper - 0.5F) + 0.0F;
  EXPECT_EQ(run(f, {1.0F}), std::vector<float>{t + 10.0F});
  EXPECT_NE(t, 1.0F);
}

TEST(PdfFunctionStitching, GivesNothingWhereEncodeOrTheSubFunctionCannot) {
  // Two sub-functions but one Encode interval: the right half has no mapping.
  const SharedFunction short_encode = load_text(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1] /Functions ["
      "<< /FunctionType 2 /Domain [0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /N 1 >>] >>");
  // Loading does not count the Encode intervals. The gap shows only when an input falls into the
  // half without one.
  ASSERT_NE(short_encode, nullptr);
  EXPECT_TRUE(run(short_encode, {0.25F}).has_value());
  EXPECT_FALSE(run(short_encode, {0.75F}).has_value());
  EXPECT_FALSE(run(short_encode, {}).has_value());
  // A sub-function that wants two inputs gives nothing for the one it is handed.
  const TestDocument document(
      {hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1 0 1] /Range [0 1] /Size [2 2]", "00FF00FF"),
       "<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [1 0 R] >>"});
  // The number of inputs a sub-function takes is not compared at load time either, so the mismatch
  // surfaces as a missing result.
  const SharedFunction failing_sub = PdfFunction::from_object(document.object(2));
  ASSERT_NE(failing_sub, nullptr);
  EXPECT_FALSE(run(failing_sub, {0.5F}).has_value());
}

TEST(PdfFunctionStitching, OneSubFunctionSeesTheWidenedDomain) {
  const SharedFunction f = load_text(
      "<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [<< /FunctionType 2 /Domain [-1 2] /N 1 >>] >>");
  ASSERT_NE(f, nullptr);
  const float x = 0.3F;
  // No Bounds entry is needed for one sub-function, and it gets the whole widened interval: 0.3001
  // / 1.0002, about 0.30004.
  EXPECT_EQ(run(f, {x}), std::vector<float>{(x - -0.0001F) / ((1.0F + 0.0001F) - (0.0F + -0.0001F))});
}

TEST(PdfFunctionStitching, AnEndOf2048OrMoreCannotBeReached) {
  const SharedFunction f = load_text(
      "<< /FunctionType 3 /Domain [0 2048] /Encode [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] >>");
  ASSERT_NE(f, nullptr);
  // From 2048 on, neighbouring floats are about 0.00024 apart, so adding 0.0001 rounds back to
  // 2048. The end of the last interval is not part of it, so the input 2048 falls into no
  // sub-function.
  EXPECT_FALSE(run(f, {2048.0F}).has_value());
  EXPECT_TRUE(run(f, {2047.0F}).has_value());
}

TEST(PdfFunctionStitching, RefusesCyclesDeepNestingAndHugeTrees) {
  // The function lists itself as its own sub-function, so loading must notice the repeat on the
  // way down and give up.
  const TestDocument cycle({"<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [1 0 R] >>"});
  EXPECT_EQ(PdfFunction::from_object(cycle.object(1)), nullptr);

  // Wraps the text from the inside out: chain(n) has n stitching functions around one exponential
  // function.
  const auto chain = [](int levels) {
    std::string text = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
    for (int i = 0; i < levels; ++i)
      text = "<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions [" + text + "] >>";
    return text;
  };
  const std::string deepest_allowed = chain(63);  // the innermost function 63 levels below the top
  const std::string too_deep = chain(64);
  EXPECT_NE(load_text(deepest_allowed), nullptr);
  EXPECT_EQ(load_text(too_deep), nullptr);

  // The same dictionary met on different branches loads each time and counts against the budget.
  const auto tree = [](int fan_out) {
    std::string inner = "[";
    for (int i = 0; i < fan_out; ++i) inner += " 3 0 R";
    std::string top = "[";
    for (int i = 0; i < 100; ++i) top += " 2 0 R";
    return std::vector<std::string>{"<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions " + top + "] >>",
                                    "<< /FunctionType 3 /Domain [0 1] /Encode [0 1] /Functions " + inner + "] >>",
                                    "<< /FunctionType 2 /Domain [0 1] /N 1 >>"};
  };
  // With 9,901 loads accepted and 10,001 refused, the budget lies between 9,901 and 10,000.
  const TestDocument fits(tree(98));  // 1 + 100 + 9,800 loads
  const TestDocument over(tree(99));  // 1 + 100 + 9,900 loads
  EXPECT_NE(PdfFunction::from_object(fits.object(1)), nullptr);
  EXPECT_EQ(PdfFunction::from_object(over.object(1)), nullptr);
}

TEST(PdfFunctionCalculator, ReturnsEveryValueLeftAndClipsTheFirst) {
  const std::string five = hex_stream("/FunctionType 4 /Domain [0 1] /Range [0 0.5 0 0.5 0 0.5]",
                                      "7B2031203220332034203520706F70207D");  // { 1 2 3 4 5 pop }
  const SharedFunction f = load_text(five);
  ASSERT_NE(f, nullptr);
  // The input 0.25 starts on the stack, the program pushes 1 to 5, and pop removes the 5. Range
  // has three intervals, so 1 and 2 are cut to 0.5, while 3 and 4 lie beyond it and pass
  // unchanged.
  EXPECT_EQ(run(f, {0.25F}), (std::vector<float>{0.25F, 0.5F, 0.5F, 3.0F, 4.0F}));

  const std::string truth = hex_stream("/FunctionType 4 /Domain [0 1]", "7B20706F702074727565207D");  // { pop true }
  const SharedFunction t = load_text(truth);
  ASSERT_NE(t, nullptr);
  // A boolean left on the stack comes out as a number, 1.0 for true.
  EXPECT_EQ(run(t, {0.0F}), std::vector<float>{1.0F});
  EXPECT_EQ(t->domain().size(), 1U);
}

TEST(PdfFunctionRange, ClipsNaNToTheMaxAndInvertedToTheMin) {
  IntervalList range;
  range.push_back({0.0F, 1.0F});
  range.push_back({0.8F, 0.2F});
  range.push_back({0.0F, 1.0F});
  // One value more than there are intervals: the 9.0 has nothing to be clipped to and stays. The
  // second interval is inverted, and 0.5 takes its min, 0.8.
  std::vector<float> outputs{std::numeric_limits<float>::quiet_NaN(), 0.5F, -3.0F, 9.0F};
  clip_to_range(range, outputs);
  EXPECT_EQ(outputs, (std::vector<float>{1.0F, 0.8F, 0.0F, 9.0F}));
  std::vector<float> untouched{5.0F};
  // Stands for a function without a Range, whose outputs are left alone.
  clip_to_range(std::nullopt, untouched);
  EXPECT_EQ(untouched, std::vector<float>{5.0F});
}

TEST(ShadingFunctionEvaluate, CombinesPerComponentFunctions) {
  // Has a second output of 9 to show that a single function returns everything, while in a list
  // only the first output of each function is used.
  const SharedFunction half = load_text("<< /FunctionType 2 /Domain [0 1] /C0 [0 9] /C1 [0.5 9] /N 1 >>");
  const SharedFunction twice = load_text("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [2] /N 1 >>");
  const SharedFunction empty = load_text("<< /FunctionType 2 /Domain [0 1] /C0 [] /C1 [] /N 1 >>");
  ASSERT_NE(half, nullptr);
  ASSERT_NE(twice, nullptr);
  ASSERT_NE(empty, nullptr);
  ShadingFunction single{half};
  EXPECT_EQ(values_of(single.evaluate(inputs({1.0F}))), (std::vector<float>{0.5F, 9.0F}));
  ShadingFunction::PerComponent list;
  list.push_back(half);
  list.push_back(twice);
  ShadingFunction per_component{list};
  EXPECT_EQ(values_of(per_component.evaluate(inputs({1.0F}))), (std::vector<float>{0.5F, 2.0F}));
  // This function loads but returns no value at all, so its component cannot be filled and the
  // whole result is missing rather than shorter.
  list.push_back(empty);
  ShadingFunction with_empty{list};
  EXPECT_FALSE(with_empty.evaluate(inputs({1.0F})).has_value());
}

TEST(PdfFunctionClamp, NaNTakesTheOtherOperandAndZerosKeepTheirSign) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value, lo, hi, expected;
  };
  // The results fit taking the smaller of value and hi first, then the larger of that and lo, with
  // a NaN operand giving way to the other. The order shows twice: NaN in 0..1 gives 1, where lo
  // first would give 0, and 0.5 in the inverted 2..1 gives 2, where lo first would give 1.
  const Case cases[] = {
      {0.5F, 0, 1, 0.5F}, {-2, 0, 1, 0},        {7, 0, 1, 1},         {inf, 0, 1, 1}, {-inf, 0, 1, 0},
      {nan, 0, 1, 1},     {0.5F, nan, 1, 0.5F}, {0.5F, 0, nan, 0.5F}, {2, nan, 1, 1}, {-1, 0, nan, 0},
      {0.5F, 2, 1, 2},    {-0.0F, 0, 1, -0.0F}, {0, -0.0F, 1, 0},     {1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const float got = clamp_to_interval(c.value, {c.lo, c.hi});
    EXPECT_EQ(got, c.expected) << c.value << " in " << c.lo << ".." << c.hi;
    // A zero against a zero bound keeps its own sign.
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.value << " in " << c.lo << ".." << c.hi;
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret

/*
 * Pins the exact bytes that `ContentOperation::write` and `write_content` produce, and the
 * defaults that `ContentOperation::make` leaves. The operations are built in memory and not
 * parsed, so a failure points at the writing side alone. `image_operation` supplies the inline
 * images for both the table of single operations and the test of a whole list.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::content {
namespace {

using cos::CosObject;

// Takes `entries` by value so that the values can be moved out of it into the dictionary. `make`
// yields an operation without an image, so the image is attached afterwards.
ContentOperation image_operation(std::vector<std::pair<std::string, CosObject>> entries, std::string_view data) {
  InlineImage image;
  for (auto& [key, value] : entries) image.dict.set(key, std::move(value));
  image.data = testing::byte_vector(data);
  ContentOperation operation = ContentOperation::make("BI", {});
  operation.inline_image = std::move(image);
  return operation;
}

struct WriteCase {
  std::string_view name;
  ContentOperation operation;
  std::string_view want;
};

TEST(ContentOperationWrite, WritesOperandsThenOperatorOrTheInlineImage) {
  // An inline image decides the output by itself: the "Do" and /Im1 set here must not show up in
  // the written bytes.
  ContentOperation image_with_leftovers = image_operation({}, "");
  image_with_leftovers.op = "Do";
  image_with_leftovers.operands = {CosObject::new_name("Im1")};

  // "7 0 R" would read back as a reference to object 7, hence the expected "+0"; after a name no
  // such reading exists. Image data is followed by a line end of its own, so data ending in one
  // gives two before EI, and empty data still gives one.
  const WriteCase cases[] = {
      {"font selection", ContentOperation::make("Tf", {CosObject::new_name("F1"), 12}), "/F1 12 Tf\n"},
      {"matrix", ContentOperation::make("cm", {1, 0, 0, 1, 10, 20}), "1 0 0 1 10 20 cm\n"},
      {"no operands", ContentOperation::make("q", {}), "q\n"},
      {"string, real and array operands",
       ContentOperation::make("TJ", {CosObject(cos::CosArray{CosObject::new_string("a)b"), -0.5})}),
       "[(a\\)b) -0.5] TJ\n"},
      {"operator R after two numbers keeps them apart from a reference", ContentOperation::make("R", {7, 0}),
       "7 +0 R\n"},
      {"operator R after a name is written plainly", ContentOperation::make("R", {CosObject::new_name("X"), 0}),
       "/X 0 R\n"},
      {"inline image", image_operation({{"W", 1}, {"H", 1}}, "x"), "BI /W 1 /H 1 ID x\nEI\n"},
      {"inline image with name values", image_operation({{"CS", CosObject::new_name("G")}}, "\xff\n"),
       "BI /CS /G ID \xff\n\nEI\n"},
      {"inline image ignores operands and operator", std::move(image_with_leftovers), "BI ID \nEI\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a buffer that is not empty shows that `write` appends and keeps what is
    // already there.
    std::vector<std::uint8_t> out = testing::byte_vector("prefix ");
    c.operation.write(out);
    EXPECT_EQ(testing::text_of(out), "prefix " + std::string(c.want));
  }
}

TEST(ContentOperationMake, HasNoImageAndAnEmptyRange) {
  const ContentOperation operation = ContentOperation::make("re", {0, 0, 10, 10});
  EXPECT_EQ(operation.op, "re");
  EXPECT_EQ(operation.operands.size(), 4u);
  EXPECT_FALSE(operation.inline_image.has_value());
  EXPECT_EQ(operation.start, 0u);
  EXPECT_EQ(operation.end, 0u);
}

TEST(WriteContent, ConcatenatesOperationsWithoutAnythingAround) {
  EXPECT_TRUE(write_content({}).empty());
  const std::vector<ContentOperation> operations = {
      ContentOperation::make("q", {}),
      image_operation({{"W", 2}}, "ab"),
      ContentOperation::make("Q", {}),
  };
  // Each operation brings its own closing line end, so the list needs no separators.
  EXPECT_EQ(testing::text_of(write_content(operations)), "q\nBI /W 2 ID ab\nEI\nQ\n");
}

}  // namespace
}  // namespace quirelet::content

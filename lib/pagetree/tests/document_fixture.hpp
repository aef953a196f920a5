#pragma once
// Documents and values for the page-tree tests, written as PDF text and read by the real loader
// and parser.
#include <gtest/gtest.h>

#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pagetree::fixture {

// The built file loaded without a password; object 1 is the catalog.
inline std::expected<cos::CosDocument, cos::CosError> load(const testing::PdfBuilder& builder) {
  const std::string file = builder.build("/Root 1 0 R");
  return cos::load_document(cos::SharedBytes(testing::byte_vector(file)), std::nullopt, cos::kMaxDocumentDecodeLimit);
}

// A classic PDF file of `bodies`, numbered from 1.
inline std::expected<cos::CosDocument, cos::CosError> load_objects(std::initializer_list<std::string_view> bodies) {
  testing::PdfBuilder builder;
  for (std::string_view body : bodies) builder.add(body);
  return load(builder);
}

// One direct value written in PDF syntax; a parse failure fails the calling test and gives Null.
inline cos::CosObject value(std::string_view text) {
  cos::CosCursor cursor(testing::bytes(text));
  auto parsed = cos::parse_object(cursor);
  EXPECT_TRUE(parsed.has_value()) << "fixture does not parse: " << text;
  return parsed ? std::move(*parsed) : cos::CosObject();
}

inline cos::CosDictionary dictionary(std::string_view text) {
  cos::CosObject parsed = value(text);
  const cos::CosDictionary* dict = parsed.as_dictionary();
  EXPECT_NE(dict, nullptr) << "fixture is not a dictionary: " << text;
  return dict != nullptr ? *dict : cos::CosDictionary();
}

}  // namespace quirelet::pagetree::fixture

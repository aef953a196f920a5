#pragma once
// Content streams as lists of operations: reading the decoded bytes of a page's or form's
// content into operations that remember where they came from, and writing such lists back.
// Only the syntax is known here; operators are not interpreted and no graphics state is kept.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/cos/object.hpp"

namespace quirelet::content {

// The image between "BI" and "EI". Keys stay exactly as written (W, BPC, CS, ... are not
// expanded) and values are not resolved; `data` holds the raw bytes, filters not applied.
struct InlineImage {
  cos::CosDictionary dict;
  std::vector<std::uint8_t> data;

  friend bool operator==(const InlineImage&, const InlineImage&) = default;
};

// One operation: its operands in stream order, then its operator.
struct ContentOperation {
  // The operator's bytes as written ("cm", "Tj", "BI"); at least one byte when parsed.
  std::string op;
  std::vector<cos::CosObject> operands;
  // Present only on operations read from "BI".
  std::optional<InlineImage> inline_image;
  // Byte offsets into the parsed content: from the first operand (or the operator when there is
  // none) to just after the operator, or just after "EI" for an inline image (the end of the
  // data when it had no "EI"). Both are 0 for an operation built by `make`.
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  // An operation without inline image whose source range is 0..0.
  [[nodiscard]] static ContentOperation make(std::string op, std::vector<cos::CosObject> operands);

  // Appends the operands, each followed by a space, then the operator and a line feed. An
  // inline image is written as "BI", its entries, " ID ", its data and "\nEI\n" instead, and the
  // operands and operator bytes are then not written. An operator named R after two operands
  // written as plain digits gets "+" before the last one, so the three do not read back as a
  // reference.
  void write(std::vector<std::uint8_t>& out) const;

  friend bool operator==(const ContentOperation&, const ContentOperation&) = default;
};

// Reads every operation in stream order. Never fails: an object that cannot be read is skipped
// by one byte (a literal string that cannot be read swallows the rest of the data), stray
// closing delimiters are skipped, operands pending at the end or before "BI" are dropped, and a
// broken inline image dictionary ends the content.
[[nodiscard]] std::vector<ContentOperation> parse_content(std::span<const std::uint8_t> data);

struct ParsedInlineImage {
  InlineImage image;
  // Where reading goes on: just after "EI", or the end of the data.
  std::uint64_t resume = 0;
};

// Reads the inline image whose "BI" ends at `offset`. The end of the data is found by the first
// "EI" preceded by white space and followed by white space, a delimiter or the end; /Length and
// the image size are not used for it. A dictionary key that is not a name, or a value that cannot
// be read, ends the image with empty data and resumes at the end of the content.
[[nodiscard]] ParsedInlineImage parse_inline_image(std::span<const std::uint8_t> data, std::uint64_t offset);

// The operations written one after another by `ContentOperation::write`; nothing else is added.
[[nodiscard]] std::vector<std::uint8_t> write_content(std::span<const ContentOperation> operations);

}  // namespace quirelet::content

#pragma once
// New PDF files made from an open document. Every new file the engine makes is written by
// save_new_document: in full, dated by the engine clock, with the program's file-identifier seed.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::organize {
struct SubsetSource;
}  // namespace quirelet::organize

namespace quirelet::engine {

// `clock` is the engine's clock override; without it the system time is used.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> save_new_document(
    const std::function<std::uint64_t()>& clock, const cos::CosDocument& document);

// Consecutive [start, end) ranges covering pages 0 to `page_count` in order.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> plan_split_ranges(std::uint64_t page_count,
                                                                                     const SplitPlan& plan);

// Makes the parts of a split one at a time, each [start, end) range of 0-based pages of `source`
// in turn, so that a caller can store a part before the next one is written. The engine and the
// source must outlive the cursor.
class SplitCursor {
 public:
  SplitCursor(const Engine& engine, const cos::CosDocument& source,
              std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges);
  // The next part; none when every range is done or a part could not be made, whose failure is
  // then `error()` and ends the cursor.
  [[nodiscard]] std::optional<SplitPart> next_split_part();
  [[nodiscard]] const std::optional<EngineError>& error() const noexcept { return error_; }

 private:
  const Engine* engine_;
  const cos::CosDocument* source_;
  // What every part reads of the source, read for the first.
  std::shared_ptr<const organize::SubsetSource> subset_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
  std::size_t next_ = 0;
  std::optional<EngineError> error_;
};

// The parts of `Engine::split_document` one at a time, after the checks it makes (the document can be
// edited and its security allows page copying, its page count is known), for a caller that
// stores each part before the next is made. The engine must outlive the cursor and keep the
// document open.
[[nodiscard]] std::expected<SplitCursor, EngineError> split_cursor(const Engine& engine, std::uint64_t id,
                                                                   const SplitPlan& plan);

// One file to combine: `name` appears in messages and titles the file's bookmark; `page_ranges`
// ("1-3, 6") chooses its pages, all of them when absent or blank.
struct CombineInput {
  std::string name;
  base::SharedBytes bytes;
  std::optional<std::string> page_ranges;
};

// Every page of every input (ranges ignored), in turn, as one new file. An input that cannot be opened fails
// the whole call with "{display name}: {why it could not be opened}".
[[nodiscard]] std::expected<base::SharedBytes, EngineError> combine_files(const Engine& engine,
                                                                          const std::vector<CombineInput>& inputs);

// `count` empty pages of `width` by `height` points as a new file. Sizes must be finite and
// within 3 to 14400 points and the count 1 to 10000, else "invalid page size or count".
[[nodiscard]] std::expected<base::SharedBytes, EngineError> create_blank_document(
    const std::function<std::uint64_t()>& clock, std::uint64_t count, double width, double height);

// All inputs in order as one new file. Input i opens with password i (none when the list is
// shorter). Failures: "couldn't use {name}: {reason}", or "{name}: {range problem}".
[[nodiscard]] std::expected<base::SharedBytes, EngineError> combine_into_new_document(
    const std::function<std::uint64_t()>& clock, const std::vector<CombineInput>& inputs,
    const std::vector<std::optional<std::string>>& passwords);

}  // namespace quirelet::engine

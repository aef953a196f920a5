#pragma once
// New PDF files made from an open document. Every new file the engine makes is written by
// save_new_document: in full, dated by the engine clock, with the program's file-identifier seed.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// `clock` is the engine's clock override; without it the system time is used.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> save_new_document(
    const std::function<std::uint64_t()>& clock, const cos::CosDocument& document);

// A new part every `count` pages (0 counts as 1), or at each listed 0-based page index.
struct EveryPages {
  std::uint64_t count = 1;
};
struct AtPages {
  std::vector<std::uint64_t> starts;
};
using SplitPlan = std::variant<EveryPages, AtPages>;

struct SplitPart {
  std::uint64_t first_page = 0;  // 1-based
  std::uint64_t last_page = 0;   // 1-based, inclusive
  base::SharedBytes bytes;
};

// Consecutive [start, end) ranges covering pages 0 to `page_count` in order.
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint64_t>> plan_split_ranges(std::uint64_t page_count,
                                                                                     const SplitPlan& plan);

// One input of a combine: the name its bookmark and its failures show, and the file's bytes.
struct CombineInput {
  std::string display_name;
  base::SharedBytes bytes;
};

// Every page of every input, in turn, as one new file. An input that cannot be opened fails
// the whole call with "{display name}: {why it could not be opened}".
[[nodiscard]] std::expected<base::SharedBytes, EngineError> combine_files(const Engine& engine,
                                                                          const std::vector<CombineInput>& inputs);

// The pages, in the order given, as a new file. Needs the page organisation library.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> extract_pages(const Engine& engine, std::uint64_t id,
                                                                          const std::vector<std::uint64_t>& pages);
[[nodiscard]] std::expected<std::vector<SplitPart>, EngineError> split_document(const Engine& engine, std::uint64_t id,
                                                                                const SplitPlan& plan);

}  // namespace quirelet::engine

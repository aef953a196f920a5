/*
 * Keeps one script run within its limits and carries text between UTF-8 and the engine's own
 * encoding. The heap is created with allocator functions that receive the RunContext as their user
 * data, so memory is counted there and any native can find its run again from the context. The
 * engine hooks count loops and call depth and watch the deadline and the cancel flag. They record
 * the cause in `hit`, which limit_error_text later turns into a message. The RunContext must
 * outlive its Heap, since freeing blocks still updates it.
 */
#include "run_context.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "quirelet/base/utf.hpp"

namespace quirelet::js::detail {
namespace {

// Every block carries its size in front, so that the limit counts what is freed.
constexpr std::size_t kHeader = alignof(std::max_align_t);

RunContext& run_of(void* udata) {
  return *static_cast<RunContext*>(udata);
}

void* limited_alloc(void* udata, duk_size_t size) {
  RunContext& run = run_of(udata);
  // Compares by subtraction so that no sum can overflow; the first test keeps the subtraction from
  // wrapping. With a limit of 1000 and 900 in use, a request for 200 fails because 900 is above
  // 800. The header itself is not counted.
  if (size > run.limits.memory_bytes || run.memory_used > run.limits.memory_bytes - size) {
    run.hit = LimitHit::Memory;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  run.memory_used += size;
  return block + kHeader;
}

void limited_free(void* udata, void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  duk_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  run_of(udata).memory_used -= size;
  std::free(block);
}

void* limited_realloc(void* udata, void* pointer, duk_size_t size) {
  if (pointer == nullptr) return size == 0 ? nullptr : limited_alloc(udata, size);
  if (size == 0) {
    limited_free(udata, pointer);
    return nullptr;
  }
  RunContext& run = run_of(udata);
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  duk_size_t old_size = 0;
  std::memcpy(&old_size, block, sizeof old_size);
  // Only the growth is checked, because `memory_used` already holds the old size: going from 100
  // to 150 bytes needs room for 50. Shrinking is never refused.
  if (size > old_size &&
      (size - old_size > run.limits.memory_bytes || run.memory_used > run.limits.memory_bytes - (size - old_size))) {
    run.hit = LimitHit::Memory;
    return nullptr;
  }
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  // A failed realloc leaves the old block valid, so its header and the count must stay as they
  // were.
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  run.memory_used = run.memory_used - old_size + size;
  return grown + kHeader;
}

// The engine found itself in a state it cannot continue from; the run ends as an internal error.
[[noreturn]] void engine_fatal(void*, const char* message) {
  throw std::runtime_error(message != nullptr ? message : "fatal script engine error");
}

}  // namespace

RunContext& run_context_of(duk_context* ctx) {
  // The allocator's user data is the link back to the run, so this works only for contexts whose
  // heap was created by Heap.
  duk_memory_functions functions{};
  duk_get_memory_functions(ctx, &functions);
  return run_of(functions.udata);
}

Heap::Heap(RunContext& run) {
  ctx_ = duk_create_heap(limited_alloc, limited_realloc, limited_free, &run, engine_fatal);
  if (ctx_ == nullptr) throw std::runtime_error("the script engine could not create its heap");
}

Heap::~Heap() {
  if (ctx_ != nullptr) duk_destroy_heap(ctx_);
}

bool charge_output(RunContext& run, std::size_t bytes) noexcept {
  if (bytes > run.limits.memory_bytes || run.memory_used > run.limits.memory_bytes - bytes) {
    run.hit = LimitHit::Memory;
    // `hit` alone does not stop a run for memory, since the engine can collect garbage and retry
    // after a refused allocation. This flag makes the loop and stop hooks end the run even if the
    // script catches the error.
    run.output_over_budget = true;
    return false;
  }
  run.memory_used += bytes;
  return true;
}

// The numbers come from the limits, not from what was used, and KiB are rounded down. Calls and
// Memory can be recorded while the script carries on, so a text here does not prove that the run
// was cut short.
std::optional<std::string> limit_error_text(const RunContext& run) {
  switch (run.hit) {
    case LimitHit::None: return std::nullopt;
    case LimitHit::Loops:
      return "the script ran more than " + std::to_string(run.limits.loop_iteration_limit) + " loop iterations";
    case LimitHit::Calls:
      return "the script nested calls more than " + std::to_string(run.limits.recursion_limit) + " deep";
    case LimitHit::Time:
      return "the script ran longer than " + std::to_string(run.limits.milliseconds) + " ms and was stopped";
    case LimitHit::Memory:
      return "the script used more than " + std::to_string(run.limits.memory_bytes / 1024) + " KiB of memory";
    case LimitHit::Cancelled: return std::string("the script was abandoned");
  }
  return std::nullopt;
}

std::string cesu_to_utf8(std::string_view cesu) {
  std::string out;
  out.reserve(cesu.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(cesu.data());
  const std::size_t size = cesu.size();
  // Engine strings are valid extended UTF-8 except that characters above U+FFFF come as two
  // encoded surrogates; a lone surrogate becomes U+FFFD.
  auto decode = [&](std::size_t& pos) -> char32_t {
    const std::span<const std::uint8_t> span(bytes, size);
    const unsigned char lead = bytes[pos];
    if (lead == 0xED && pos + 2 < size && (bytes[pos + 1] & 0xE0) == 0xA0 && (bytes[pos + 2] & 0xC0) == 0x80) {
      // The bytes ED A0 BD give 0xD000 | 0x20 << 6 | 0x3D, which is 0xD83D, a high surrogate.
      const char32_t unit = 0xD000 | (static_cast<char32_t>(bytes[pos + 1] & 0x3F) << 6) | (bytes[pos + 2] & 0x3F);
      pos += 3;
      return unit;
    }
    return base::next_code_point(span, pos);
  };
  std::size_t pos = 0;
  while (pos < size) {
    const char32_t unit = decode(pos);
    if (unit >= 0xD800 && unit <= 0xDBFF && pos < size) {
      // Looks ahead on a copy of the position. If no low surrogate follows, `pos` has not moved
      // and the next character is decoded again on its own. D83D followed by DE00 joins to
      // U+1F600.
      std::size_t next = pos;
      const char32_t low = decode(next);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        base::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        pos = next;
        continue;
      }
    }
    base::append_utf8(out, unit);  // a lone surrogate comes out as U+FFFD
  }
  return out;
}

std::string utf8_to_cesu(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  base::for_each_code_point(utf8, [&](char32_t c) {
    if (c < 0x10000) {
      base::append_utf8(out, c);
      return;
    }
    // U+1F600 leaves 0xF600 here, which splits into D83D and DE00 and is written as ED A0 BD ED B8
    // 80. The bytes are built by hand because append_utf8 would turn a lone surrogate into U+FFFD.
    const char32_t v = c - 0x10000;
    for (const char32_t unit :
         {static_cast<char32_t>(0xD800 + (v >> 10)), static_cast<char32_t>(0xDC00 + (v & 0x3FF))}) {
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  });
  return out;
}

void push_text(duk_context* ctx, std::string_view utf8) {
  const std::string cesu = utf8_to_cesu(utf8);
  duk_push_lstring(ctx, cesu.data(), cesu.size());
}

std::string string_at(duk_context* ctx, duk_idx_t index) {
  duk_size_t length = 0;
  // Does not convert: a value that is not a string gives null and so the empty text. The explicit
  // length keeps zero bytes inside the string.
  const char* data = duk_get_lstring(ctx, index, &length);
  if (data == nullptr) return {};
  return cesu_to_utf8(std::string_view(data, length));
}

void throw_type_error(duk_context* ctx, std::string_view message) {
  push_text(ctx, message);
  // The message goes through "%s" so that a percent sign in it, say from a field name, is not read
  // as a format.
  duk_push_error_object(ctx, DUK_ERR_TYPE_ERROR, "%s", duk_get_string(ctx, -1));
  duk_throw(ctx);
  throw std::logic_error("duk_throw returned");  // unreachable: duk_throw never returns
}

}  // namespace quirelet::js::detail

// The hooks the patched engine calls.
extern "C" int quirelet_js_count_loop(void* udata) {
  auto& run = *static_cast<quirelet::js::detail::RunContext*>(udata);
  using quirelet::js::detail::LimitHit;
  // A script that catches the error its output over the budget gave it ends at its next loop.
  if (run.output_over_budget) return 1;
  // With a limit of 3 the third iteration still passes and the fourth stops the run. The count is
  // not reset, so later calls keep returning 1.
  if (++run.loops <= run.limits.loop_iteration_limit) return 0;
  // A call-depth error the script caught does not end the run; the loop limit then must.
  if (run.hit == LimitHit::None || run.hit == LimitHit::Calls) run.hit = LimitHit::Loops;
  return 1;
}

extern "C" int quirelet_js_call_allowed(void* udata, unsigned long depth) {
  auto& run = *static_cast<quirelet::js::detail::RunContext*>(udata);
  // With a limit of 100, depth 99 is allowed and depth 100 is refused. An earlier cause in `hit`
  // is kept.
  if (depth < run.limits.recursion_limit) return 1;
  if (run.hit == quirelet::js::detail::LimitHit::None) run.hit = quirelet::js::detail::LimitHit::Calls;
  return 0;
}

extern "C" int quirelet_js_should_stop(void* udata) {
  using quirelet::js::detail::LimitHit;
  auto& run = *static_cast<quirelet::js::detail::RunContext*>(udata);
  // Calls and Memory are left out because the script may recover from them.
  if (run.hit == LimitHit::Loops || run.hit == LimitHit::Time || run.hit == LimitHit::Cancelled ||
      run.output_over_budget)
    return 1;
  if (run.cancelled && run.cancelled->load(std::memory_order_relaxed)) {
    run.hit = LimitHit::Cancelled;
    return 1;
  }
  if (std::chrono::steady_clock::now() >= run.deadline) {
    // An earlier Calls or Memory stays the recorded cause, but the run is stopped all the same.
    if (run.hit == LimitHit::None) run.hit = LimitHit::Time;
    return 1;
  }
  return 0;
}

namespace quirelet::js::detail {

void count_native_step(duk_context* ctx) {
  RunContext& run = run_context_of(ctx);
  // A loop inside a native runs no script loop, so it has to call the hooks itself. Each step uses
  // up one loop iteration and also checks the deadline and the cancel flag.
  if (quirelet_js_count_loop(&run) == 0 && quirelet_js_should_stop(&run) == 0) return;
  // The text of the engine's own interrupt, which the run reports as the limit that was hit.
  duk_push_error_object(ctx, DUK_ERR_RANGE_ERROR, "execution timeout");
  duk_throw(ctx);
  throw std::logic_error("duk_throw returned");  // unreachable: duk_throw never returns
}

}  // namespace quirelet::js::detail

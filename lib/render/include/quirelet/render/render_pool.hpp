#pragma once
// What a render service's workers share besides the queue: one slot per worker, their stop
// flags, the pages skipped for good and the parse of the document that all workers share until
// it is no longer trusted.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/render_queue.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

using SharedSyntaxDocument = std::shared_ptr<const pdf_syntax::SyntaxDocument>;

// The shared parse moves only forward: NotStarted -> Parsing -> Ready -> RetiredAfterReady, or
// to RetiredBeforeReady from NotStarted or Parsing.
enum class SharedParserState : std::uint8_t {
  NotStarted = 0,
  Parsing = 1,
  Ready = 2,  // holds the document, or nothing when the parse failed
  RetiredAfterReady = 3,
  RetiredBeforeReady = 4,
};

// What a busy worker is doing. Only the two running phases count against the job time limit.
enum class WorkerPhase : std::uint8_t { ObtainingDocument = 0, SharedDocument = 1, PrivateDocument = 2 };

struct BusyWorker {
  RenderRequest request;
  std::chrono::steady_clock::time_point phase_start;
  WorkerPhase phase = WorkerPhase::ObtainingDocument;
};

// Idle (empty) or busy. Only the worker makes its slot busy; the time-out sweep may make a busy
// slot idle, which tells the worker it was abandoned.
using WorkerSlot = std::optional<BusyWorker>;

// The document a worker keeps between jobs, with a render cache of its own.
struct WorkerDocument {
  pdf_raster::RenderCache cache;
  SharedSyntaxDocument document;
  std::uint8_t kind = 0;  // 1: the shared parse with a document; 0: a private parse or none

  [[nodiscard]] bool shared() const noexcept { return kind == 1; }
  [[nodiscard]] WorkerPhase running_phase() const noexcept {
    return shared() ? WorkerPhase::SharedDocument : WorkerPhase::PrivateDocument;
  }
};

// A page and whether its text (true) or its picture (false) was asked for.
using SkippedPage = std::pair<std::uint64_t, bool>;

// Shared by reference count between the service and its workers. The locks are never nested
// except slots before stop flags; a std::mutex stays usable after a holder threw.
struct RenderPoolShared {
  explicit RenderPoolShared(std::shared_ptr<RenderQueue> service_queue) : queue(std::move(service_queue)) {}

  std::shared_ptr<RenderQueue> queue;
  // True until the shared parse is retired; never set back. Results made on the shared parse
  // carry it, so the queue recognises results of a retired parse.
  const std::shared_ptr<std::atomic<bool>> shared_parser_current = std::make_shared<std::atomic<bool>>(true);

  std::mutex parser_lock;
  std::condition_variable parser_changed;
  SharedParserState parser_state = SharedParserState::NotStarted;
  SharedSyntaxDocument shared_document;

  std::mutex slots_lock;
  std::vector<WorkerSlot> worker_slots;  // by worker index; never shrinks

  std::mutex skipped_lock;
  std::set<SkippedPage> skipped_pages;

  std::mutex stop_flags_lock;
  std::vector<std::shared_ptr<std::atomic<bool>>> stop_flags;  // by worker index
};

// Sets the phase of a busy slot, restarting its clock when the phase changes. False when the
// slot is idle (the job was taken away) or missing.
[[nodiscard]] bool set_worker_phase(RenderPoolShared& pool, std::size_t index, WorkerPhase phase);

// Makes a slot idle; false when it was idle already (the time-out sweep abandoned the job).
[[nodiscard]] bool make_worker_idle(RenderPoolShared& pool, std::size_t index);

// Stops trusting the shared parse for good: jobs on it are run again, and workers parse their
// own copies from now on.
void retire_shared_parser(RenderPoolShared& pool);

[[nodiscard]] bool is_skipped(RenderPoolShared& pool, const RenderRequest& request);
void add_skipped(RenderPoolShared& pool, const RenderRequest& request);

}  // namespace quirelet::render

/*
 * Gives a worker the document it renders from. Under parser_lock, parser_state decides the source:
 * the first worker to find NotStarted parses for the pool while others wait, and later ones share
 * that parse. Once it is retired, a worker gets a private parse or an empty document. Worker slots
 * and skipped pages have locks of their own.
 */
#include "quirelet/render/render_pool.hpp"

#include <chrono>

#include "quirelet/render/page_job.hpp"
#include "worker_document.hpp"

namespace quirelet::render {
namespace {

constexpr auto kParserWait = std::chrono::milliseconds(50);

WorkerDocument private_document(const base::SharedBytes& bytes, std::span<const std::uint8_t> password,
                                RenderPoolShared& pool, std::size_t index) {
  // Checked before the costly parse: a worker whose slot has been emptied gets an empty document
  // instead.
  if (!set_worker_phase(pool, index, WorkerPhase::ObtainingDocument)) return WorkerDocument{};
  return WorkerDocument{{}, open_syntax_document(bytes, password), 0};
}

WorkerDocument shared_or_none(SharedSyntaxDocument document) {
  const std::uint8_t kind = document ? 1 : 0;
  return WorkerDocument{{}, std::move(document), kind};
}

// The path through the parser's states; the render cache is added by the caller.
WorkerDocument obtain_without_cache(const base::SharedBytes& bytes, std::span<const std::uint8_t> password,
                                    RenderPoolShared& pool, WakeChannel& wake, std::size_t index) {
  std::unique_lock lock(pool.parser_lock);
  for (;;) {
    // Asked again on every round, so a worker whose channel has closed stops waiting for the
    // parse.
    if (wake.try_receive() == WakeReceive::Disconnected) return WorkerDocument{};
    switch (pool.parser_state) {
      // The wait is timed because a closing wake channel does not signal parser_changed.
      case SharedParserState::Parsing: pool.parser_changed.wait_for(lock, kParserWait); continue;
      case SharedParserState::NotStarted: {
        // Claimed before the lock is released, so no second worker starts a parse; the parse
        // itself runs unlocked so that retirement need not wait for it.
        pool.parser_state = SharedParserState::Parsing;
        lock.unlock();
        SharedSyntaxDocument parsed = open_syntax_document(bytes, password);
        lock.lock();
        pool.parser_changed.notify_all();
        // Retirement during the parse leaves RetiredBeforeReady here, and the result is then
        // dropped instead of being shared.
        if (pool.parser_state == SharedParserState::Parsing) {
          pool.parser_state = SharedParserState::Ready;
          pool.shared_document = parsed;
          return shared_or_none(std::move(parsed));
        }
        const bool retired_after_ready = pool.parser_state == SharedParserState::RetiredAfterReady;
        lock.unlock();
        parsed.reset();
        if (retired_after_ready) return private_document(bytes, password, pool, index);
        return WorkerDocument{};
      }
      case SharedParserState::Ready: return shared_or_none(pool.shared_document);
      case SharedParserState::RetiredAfterReady: lock.unlock(); return private_document(bytes, password, pool, index);
      case SharedParserState::RetiredBeforeReady: return WorkerDocument{};
    }
  }
}

}  // namespace

bool set_worker_phase(RenderPoolShared& pool, std::size_t index, WorkerPhase phase) {
  const std::lock_guard guard(pool.slots_lock);
  if (index >= pool.worker_slots.size() || !pool.worker_slots[index]) return false;
  BusyWorker& busy = *pool.worker_slots[index];
  // Reporting the same phase again keeps phase_start, so the time measured covers the whole phase.
  if (busy.phase != phase) {
    busy.phase = phase;
    busy.phase_start = std::chrono::steady_clock::now();
  }
  return true;
}

bool make_worker_idle(RenderPoolShared& pool, std::size_t index) {
  const std::lock_guard guard(pool.slots_lock);
  if (index >= pool.worker_slots.size() || !pool.worker_slots[index]) return false;
  pool.worker_slots[index].reset();
  return true;
}

void retire_shared_parser(RenderPoolShared& pool) {
  // Declared outside the locked block, so that if this is the last reference the document is freed
  // after parser_lock is released.
  SharedSyntaxDocument dropped;
  {
    const std::lock_guard guard(pool.parser_lock);
    pool.shared_parser_current->store(false);
    const SharedParserState old = pool.parser_state;
    dropped = std::move(pool.shared_document);
    // Retiring twice keeps the first outcome: after Ready, workers go on with private parses;
    // before it, they get no document.
    pool.parser_state = old == SharedParserState::Ready || old == SharedParserState::RetiredAfterReady
                            ? SharedParserState::RetiredAfterReady
                            : SharedParserState::RetiredBeforeReady;
    pool.parser_changed.notify_all();
  }
}

bool is_skipped(RenderPoolShared& pool, const RenderRequest& request) {
  const std::lock_guard guard(pool.skipped_lock);
  return pool.skipped_pages.contains(SkippedPage{request.page, request.text});
}

void add_skipped(RenderPoolShared& pool, const RenderRequest& request) {
  const std::lock_guard guard(pool.skipped_lock);
  pool.skipped_pages.insert(SkippedPage{request.page, request.text});
}

WorkerDocument obtain_worker_document(const base::SharedBytes& bytes, std::span<const std::uint8_t> password,
                                      RenderPoolShared& pool, WakeChannel& wake, std::size_t index) {
  WorkerDocument document = obtain_without_cache(bytes, password, pool, wake, index);
  // Each call makes a new cache, even when the document is empty.
  document.cache = pdf_raster::new_render_cache();
  return document;
}

}  // namespace quirelet::render

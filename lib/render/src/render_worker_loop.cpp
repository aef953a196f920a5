/*
 * Takes one request at a time from the queue, renders it and hands the result back, until the
 * worker is told to end. The document is obtained at the first job and kept for later ones, then
 * dropped when the shared parser is retired or a job asks for a fresh parse. While a job runs, the
 * worker's slot in the pool shows it to the service. If the service empties that slot, the worker
 * returns without a result, because the request is already being dealt with.
 */
#include "render_worker_loop.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "panic_message.hpp"
#include "quirelet/render/page_job.hpp"
#include "worker_document.hpp"

namespace quirelet::render {
namespace {

using Clock = std::chrono::steady_clock;

PageJobOutcome failure(std::string message, bool fresh_parser = false) {
  return PageJobFailure{std::move(message), fresh_parser};
}

RenderResult skipped_page_result(const RenderRequest& request) {
  RenderResult result;
  result.error =
      "page " + std::to_string(request.page + 1) + " was skipped earlier because rendering failed or took too long";
  result.request = request;
  return result;
}

// The job itself; a crash that escapes the page job still becomes a message for this page.
PageJobOutcome run_guarded(WorkerDocument& document, const pdf_interpret::InterpreterSettings& settings,
                           const RenderRequest& request) {
  // This failure does not ask for a fresh parse, so the page is not marked as skipped.
  if (!document.document) return failure("the document could not be parsed");
  try {
    // One render cache for every job until the document is dropped; a text job loads into a
    // resource cache of its own inside the job.
    return run_page_job(*document.document, document.cache, settings, request);
  } catch (...) {
    // The true asks for a fresh parse: the loop then retires the shared parser, marks the page as
    // skipped and drops its document.
    return failure("renderer crashed on page " + std::to_string(request.page + 1) + ": " + panic_message(), true);
  }
}

bool asks_fresh_parse(const PageJobOutcome& outcome) {
  const auto* failed = std::get_if<PageJobFailure>(&outcome);
  return failed != nullptr && failed->fresh_parser;
}

void mark_busy(RenderPoolShared& pool, std::size_t index, const RenderRequest& request, Clock::time_point start,
               WorkerPhase phase) {
  const std::lock_guard guard(pool.slots_lock);
  if (index < pool.worker_slots.size()) pool.worker_slots[index] = BusyWorker{request, start, phase};
}

}  // namespace

void render_worker_loop(WorkerCapture capture) {
  RenderPoolShared& pool = *capture.pool;
  RenderQueue& queue = *capture.queue;
  // The span does not own the password bytes, so the capture has to stay in place while the loop
  // runs.
  const std::span<const std::uint8_t> password = password_bytes(capture.options);
  pdf_interpret::InterpreterSettings settings =
      make_interpreter_settings(capture.options.layer_overrides, capture.options.hide_comments);
  settings.cancel_flag = capture.stop_flag;
  const ParseFlag current = pool.shared_parser_current;
  std::optional<WorkerDocument> document;

  for (;;) {
    // Done before waiting for work, so that an idle worker does not hold on to a retired parse.
    if (document && document->shared() && !current->load()) document.reset();

    const std::optional<RenderRequest> taken = queue.take_next();
    if (!taken) {
      // Checked only when the queue had nothing to take; any other wake-up leads back to the
      // queue.
      if (capture.wake->receive() == WakeReceive::Disconnected) return;
      continue;
    }
    const RenderRequest& request = *taken;
    if (queue.drop_if_unwanted(request)) continue;

    // The null flag ties this result to no parse, so retiring the shared parser does not affect
    // it.
    if (is_skipped(pool, request)) {
      if (queue.publish(skipped_page_result(request), nullptr)) return;
      continue;
    }

    const Clock::time_point start = Clock::now();
    mark_busy(pool, capture.index, request, start,
              document ? document->running_phase() : WorkerPhase::ObtainingDocument);
    if (!document) document = obtain_worker_document(capture.bytes, password, pool, *capture.wake, capture.index);
    // False means that the service has taken the job away, so nothing may be published for it.
    if (!set_worker_phase(pool, capture.index, document->running_phase())) return;

    // Asked a second time because obtaining the document can take long, and the wanted list may
    // have been replaced meanwhile.
    if (queue.drop_if_unwanted(request)) {
      if (!make_worker_idle(pool, capture.index)) return;
      continue;
    }
    if (document->shared() && !current->load()) {
      if (!make_worker_idle(pool, capture.index)) return;
      document.reset();
      // The queue puts the request back instead of storing this result.
      if (queue.publish(finish_render_job(request, start, failure("the shared parser was retired")), current)) return;
      continue;
    }

    PageJobOutcome outcome = run_guarded(*document, settings, request);
    // The slot is given up before the result is published. In the other order, a time-out could
    // still strike a job whose result is already in, and the request would be answered twice.
    if (!make_worker_idle(pool, capture.index)) return;  // timed out: the service has answered

    if (asks_fresh_parse(outcome)) {
      retire_shared_parser(pool);
      add_skipped(pool, request);
      document.reset();
      if (queue.publish(finish_render_job(request, start, std::move(outcome)), nullptr)) return;
      continue;
    }
    // A result from the shared document carries the parser's flag, so the queue can put the
    // request back if the parser was retired during the job. A private document's result stands by
    // itself.
    const ParseFlag parse_flag = document->shared() ? current : nullptr;
    RenderResult result = finish_render_job(request, start, std::move(outcome));
    // This has to follow the shared() check above, which still reads the document.
    if (parse_flag && !parse_flag->load()) document.reset();
    if (queue.publish(std::move(result), parse_flag)) return;
  }
}

}  // namespace quirelet::render

#pragma once
// The body of one render worker thread.
#include <atomic>
#include <cstddef>
#include <memory>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_pool.hpp"
#include "quirelet/render/render_queue.hpp"
#include "quirelet/render/render_request.hpp"
#include "wake_channel.hpp"

namespace quirelet::render {

// Everything a worker owns; it lets go of all of it when the loop ends.
struct WorkerCapture {
  WakeReceiver wake;
  RenderOpenOptions options;
  base::SharedBytes bytes;
  std::shared_ptr<RenderPoolShared> pool;
  std::shared_ptr<RenderQueue> queue;
  std::shared_ptr<std::atomic<bool>> stop_flag;
  std::size_t index = 0;
};

// Takes jobs from the queue until the service lets go of the wake channel while the worker is
// idle, the queue reports itself closed on a hand-in, or a time-out takes the worker's job away.
void render_worker_loop(WorkerCapture capture);

}  // namespace quirelet::render

#include "quirelet/base/parallel_for.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace quirelet::base {
namespace {

// The loops of one outermost call, the ones nested in it included.
struct Family {
  std::size_t limit = 1;    // threads that may run its chunks at once
  std::size_t working = 1;  // threads running them now; the caller counts from the start
};

// One call of parallel_for. It lives on the stack of the thread that made the call, which
// returns only when every index is finished; other threads touch it under the pool's lock only.
struct Loop {
  const std::function<void(std::size_t)>* body = nullptr;
  std::size_t count = 0;
  std::size_t grain = 1;
  Family* family = nullptr;
  unsigned depth = 0;        // 1 for an outermost loop, one more for each loop it is nested in
  std::size_t next = 0;      // the first index no thread has taken
  std::size_t finished = 0;  // indices whose call has returned or been skipped
  std::exception_ptr failure;
};

struct Chunk {
  Loop* loop = nullptr;
  std::size_t begin = 0;
  std::size_t end = 0;
};

thread_local const Loop* running_loop = nullptr;  // the loop whose chunk this thread runs
thread_local std::size_t thread_limit = 0;        // 0: one thread per processor

std::size_t processor_count() {
  return std::max(1U, std::thread::hardware_concurrency());
}

// Several indices per turn keep the lock out of short items' way; at least four turns per
// thread leave room to balance items of unequal cost.
std::size_t grain_for(std::size_t count) {
  return std::max<std::size_t>(1, count / (processor_count() * 4));
}

// One helper per further processor, started with the first loop and kept for the life of the
// process, so that the many small loops of one load (one per object stream) start no threads.
class Pool {
 public:
  static Pool& shared() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      const std::scoped_lock hold(lock_);
      closed_ = true;
    }
    work_.notify_all();
  }

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Wakes only the helpers the loop can use: its chunks beyond the one its caller takes, and no
  // more than its family has room for. Waking every idle helper for each small nested loop had
  // them queue on the lock only to find nothing they were allowed to take, and the load spent
  // more time in futex calls than in parsing.
  void open(Loop& loop) {
    std::size_t wanted = 0;
    {
      const std::scoped_lock hold(lock_);
      open_.push_back(&loop);
      const std::size_t chunks = (loop.count + loop.grain - 1) / loop.grain;
      const Family& family = *loop.family;
      const std::size_t room = family.working < family.limit ? family.limit - family.working : 0;
      wanted = std::min({chunks - 1, room, idle_helpers_});
    }
    for (std::size_t i = 0; i < wanted; ++i) work_.notify_one();
    // A caller waiting on its own loop's last chunks may take the chunks of this one when it
    // is nested in that loop's family.
    if (loop.depth > 1) progress_.notify_all();
  }

  // The thread that opened `own` works on it, and on loops of its family nested deeper, until
  // every index of `own` is finished. Other loops are left to the helpers: running their
  // bodies here would keep this caller waiting on work it never asked for, and stack nesting
  // upon nesting on this thread.
  void work_until_finished(const Loop& own) {
    std::unique_lock hold(lock_);
    while (own.finished != own.count) {
      if (const auto chunk = take(&own)) {
        hold.unlock();
        run(*chunk);
        hold.lock();
      } else if (own.finished != own.count) {
        // Taking can finish the loop itself: a failed loop's untaken indices count as done.
        progress_.wait(hold);
      }
    }
  }

 private:
  Pool() {
    const std::size_t wanted = processor_count() - 1;
    helpers_.reserve(wanted);
    try {
      for (std::size_t i = 0; i < wanted; ++i) helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // Fewer helpers than processors, perhaps none: callers do the rest of their loops.
    }
  }

  void help() {
    std::unique_lock hold(lock_);
    while (!closed_) {
      if (const auto chunk = take(nullptr)) {
        ++chunk->loop->family->working;
        hold.unlock();
        run(*chunk, true);
        hold.lock();
      } else {
        ++idle_helpers_;
        work_.wait(hold);
        --idle_helpers_;
      }
    }
  }

  // The next indices of the innermost open loop this thread may take: for a caller waiting on
  // `own`, that loop or one nested deeper in its family; for a helper (`own` null), any loop
  // whose family is below its limit of threads. A failed loop hands out the rest of its
  // indices as finished. Called with the lock held.
  std::optional<Chunk> take(const Loop* own) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      Loop& loop = **it;
      if (own != nullptr ? &loop != own && (loop.family != own->family || loop.depth <= own->depth)
                         : loop.family->working >= loop.family->limit) {
        continue;
      }
      if (loop.failure) {
        loop.finished += loop.count - loop.next;
        loop.next = loop.count;
        open_.erase(std::next(it).base());
        progress_.notify_all();
        return take(own);
      }
      const Chunk chunk{&loop, loop.next, std::min(loop.count, loop.next + loop.grain)};
      loop.next = chunk.end;
      if (loop.next == loop.count) open_.erase(std::next(it).base());
      return chunk;
    }
    return std::nullopt;
  }

  // `helping`: the thread counts among the family's working threads for this chunk only.
  void run(const Chunk& chunk, bool helping = false) {
    const Loop* const outer = running_loop;
    running_loop = chunk.loop;
    std::exception_ptr failure;
    try {
      for (std::size_t i = chunk.begin; i < chunk.end; ++i) (*chunk.loop->body)(i);
    } catch (...) {
      failure = std::current_exception();
    }
    running_loop = outer;
    bool last = false;
    {
      const std::scoped_lock hold(lock_);
      if (failure && !chunk.loop->failure) chunk.loop->failure = failure;
      chunk.loop->finished += chunk.end - chunk.begin;
      last = chunk.loop->finished == chunk.loop->count;
      if (helping) --chunk.loop->family->working;
    }
    // The loop may be gone as soon as the lock is released: only the pool is touched now.
    if (last) progress_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable work_;      // idle helpers wait here for chunks to take
  std::condition_variable progress_;  // callers wait here for their loops' chunks to finish
  std::vector<Loop*> open_;           // loops with indices no thread has taken, innermost last
  std::size_t idle_helpers_ = 0;      // helpers waiting on work_
  bool closed_ = false;
  std::vector<std::jthread> helpers_;  // last, so they are joined before the rest goes
};

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  const Loop* const outer = running_loop;
  const std::size_t limit = thread_limit != 0 ? thread_limit : processor_count();
  // A single index has nothing to share, nested or not; handing it through the pool would only
  // take the lock and wake threads.
  if (count == 1 || (outer == nullptr && limit == 1)) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  Family family;
  family.limit = limit;
  Loop loop;
  loop.body = &body;
  loop.count = count;
  loop.grain = grain_for(count);
  loop.family = outer != nullptr ? outer->family : &family;
  loop.depth = outer != nullptr ? outer->depth + 1 : 1;
  Pool& pool = Pool::shared();
  pool.open(loop);
  pool.work_until_finished(loop);
  if (loop.failure) std::rethrow_exception(loop.failure);
}

ParallelismLimit::ParallelismLimit(std::size_t threads) : previous_(thread_limit) {
  thread_limit = std::max<std::size_t>(1, threads);
}

ParallelismLimit::~ParallelismLimit() {
  thread_limit = previous_;
}

}  // namespace quirelet::base

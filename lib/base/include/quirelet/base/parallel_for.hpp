#pragma once
// Fork-join loops over a range of indices, for work split into independent items whose results
// go into slots of their own (one per index), so the caller reads them in index order however
// the items were spread over threads.
#include <cstddef>
#include <functional>

namespace quirelet::base {

// Calls `body(i)` once for every i in [0, count) and returns when all calls have returned. The
// calling thread takes part, helped by a pool of one thread per further processor that starts
// with the first loop of the process; each thread takes the next few indices in turn, so slow
// and fast items balance out.
//
// A loop started inside a body is shared the same way, and the thread that started it works on
// it too, so nesting never waits on threads that are all busy waiting themselves.
//
// When a call throws, the indices not yet taken are skipped and the first exception is
// rethrown to the caller once the calls under way have returned.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body);

// While it lives, the outermost loops its thread starts use at most `threads` threads, that
// thread included (one runs every call on it). For measuring what the threads buy.
class ParallelismLimit {
 public:
  explicit ParallelismLimit(std::size_t threads);
  ~ParallelismLimit();
  ParallelismLimit(const ParallelismLimit&) = delete;
  ParallelismLimit& operator=(const ParallelismLimit&) = delete;

 private:
  std::size_t previous_;
};

}  // namespace quirelet::base

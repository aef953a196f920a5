#pragma once
// Items numbered 0..count made by several workers and taken by one consumer in number order,
// with at most `window` of them made but not yet taken: memory stays flat however many items
// there are, and the consumer can hand each one on as soon as it and all before it are done.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace quirelet::cli {

template <class Item>
class OrderedWindow {
 public:
  OrderedWindow(std::size_t count, std::size_t window) : count_(count), window_(window == 0 ? 1 : window) {}

  // The next number to make, waiting while the window is full; none once every number is
  // handed out or the consumer stopped.
  [[nodiscard]] std::optional<std::size_t> claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || next_ == count_ || next_ < taken_ + window_; });
    if (stopped_ || next_ == count_) return std::nullopt;
    return next_++;
  }

  void finish(std::size_t number, Item item) {
    {
      const std::lock_guard lock(mutex_);
      done_.insert_or_assign(number, std::move(item));
    }
    changed_.notify_all();
  }

  // Item `number`, the one after the last taken, once it is made.
  [[nodiscard]] Item take(std::size_t number) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_.contains(number); });
    Item item = std::move(done_.extract(number).mapped());
    taken_ = number + 1;
    lock.unlock();
    changed_.notify_all();
    return item;
  }

  // No further numbers are handed out; the workers finish what they hold and come back empty.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::size_t, Item> done_;
  std::size_t count_;
  std::size_t window_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  bool stopped_ = false;
};

}  // namespace quirelet::cli

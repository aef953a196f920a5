#pragma once
// A worker's wake-up line: a single-slot channel of empty messages. Sending never waits (a
// message already waiting absorbs the new one), and the receiver learns when the sender is gone.
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quirelet::render {

enum class WakeReceive { Message, Empty, Disconnected };

class WakeChannel {
 public:
  // Sets the message when the slot is free; a full slot or a closed channel stays as it is.
  void try_send() {
    {
      const std::lock_guard guard(lock_);
      if (!connected_ || pending_) return;
      pending_ = true;
    }
    changed_.notify_one();
  }

  // Consumes a waiting message without blocking. A message sent before the sender left is
  // still delivered.
  [[nodiscard]] WakeReceive try_receive() {
    const std::lock_guard guard(lock_);
    return take_locked();
  }

  // Blocks until a message arrives or the sender is gone.
  [[nodiscard]] WakeReceive receive() {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return pending_ || !connected_; });
    return take_locked();
  }

  void disconnect() {
    {
      const std::lock_guard guard(lock_);
      connected_ = false;
    }
    changed_.notify_all();
  }

 private:
  WakeReceive take_locked() {
    if (pending_) {
      pending_ = false;
      return WakeReceive::Message;
    }
    return connected_ ? WakeReceive::Empty : WakeReceive::Disconnected;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool connected_ = true;
};

// The sending end, kept by the service; dropping it disconnects the channel.
class WakeSender {
 public:
  explicit WakeSender(std::shared_ptr<WakeChannel> channel) : channel_(std::move(channel)) {}
  WakeSender(WakeSender&&) noexcept = default;
  WakeSender& operator=(WakeSender&& other) noexcept {
    if (this != &other) {
      if (channel_) channel_->disconnect();
      channel_ = std::move(other.channel_);
    }
    return *this;
  }
  WakeSender(const WakeSender&) = delete;
  WakeSender& operator=(const WakeSender&) = delete;
  ~WakeSender() {
    if (channel_) channel_->disconnect();
  }

  void try_send() const { channel_->try_send(); }

 private:
  std::shared_ptr<WakeChannel> channel_;
};

// The receiving end, owned by the worker.
using WakeReceiver = std::shared_ptr<WakeChannel>;

}  // namespace quirelet::render

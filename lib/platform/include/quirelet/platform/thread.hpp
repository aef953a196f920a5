#pragma once
// A named thread with a stack size of our choosing (std::jthread cannot set one). Destroying a
// joinable Thread joins it; detach() lets it run on by itself.
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace quirelet::platform {

class Thread {
 public:
  // The stack our spawned threads get unless they ask for another size.
  static constexpr std::size_t kDefaultStackSize = std::size_t{2} << 20;

  Thread() = default;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  // Starts `body` on a new thread named `name` (see set_current_thread_name; the system name is
  // in place when spawn returns) with a stack of
  // `stack_bytes` (raised to the system's minimum). Fails with the system's error when the
  // thread cannot be created.
  [[nodiscard]] static std::expected<Thread, std::error_code> spawn(std::string name, std::size_t stack_bytes,
                                                                    std::function<void()> body);

  [[nodiscard]] bool joinable() const noexcept { return joinable_; }
  // Waits for the thread to end. Returns the exception that ended the body, or null when it
  // returned normally; an exception never escapes the thread itself.
  std::exception_ptr join();
  // Lets the thread run on unowned; it frees its own state when it ends.
  void detach();

  // What the owner and the running thread share; defined where threads are started.
  struct State;

 private:
  unsigned long handle_ = 0;  // pthread_t
  bool joinable_ = false;
  std::shared_ptr<State> state_;
};

}  // namespace quirelet::platform

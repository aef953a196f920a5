#include "quirelet/platform/thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>

#include "quirelet/base/log.hpp"
#include "quirelet/platform/thread_name.hpp"

namespace quirelet::platform {

static_assert(std::is_same_v<pthread_t, unsigned long>, "Thread stores pthread_t as unsigned long");

// Shared by the owner and the running thread, so a detached thread keeps what it needs.
struct Thread::State {
  std::string name;
  std::function<void()> body;
  std::exception_ptr ending;  // written by the thread before it ends, read after the join
};

namespace {

void* run_thread(void* argument) {
  // Take over the reference the spawner handed us.
  std::unique_ptr<std::shared_ptr<Thread::State>> owned(static_cast<std::shared_ptr<Thread::State>*>(argument));
  const std::shared_ptr<Thread::State> state = std::move(*owned);
  owned.reset();
  // The spawner names the thread too, but the body may start before it gets to: naming here
  // as well means the body always runs under its own name.
  set_current_thread_name(state->name);
  try {
    state->body();
  } catch (...) {
    state->ending = std::current_exception();
  }
  // The body's captures go with the thread, not with whichever owner lets go last.
  state->body = nullptr;
  return nullptr;
}

std::size_t usable_stack_size(std::size_t requested) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
  if (size % page_size != 0) size += page_size - size % page_size;
  return size;
}

}  // namespace

Thread::Thread(Thread&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      joinable_(std::exchange(other.joinable_, false)),
      state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (joinable_) join();
    handle_ = std::exchange(other.handle_, 0);
    joinable_ = std::exchange(other.joinable_, false);
    state_ = std::move(other.state_);
  }
  return *this;
}

Thread::~Thread() {
  if (joinable_) join();
}

std::expected<Thread, std::error_code> Thread::spawn(std::string name, std::size_t stack_bytes,
                                                     std::function<void()> body) {
  auto state = std::make_shared<State>();
  state->name = std::move(name);
  state->body = std::move(body);

  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) {
    return std::unexpected(std::error_code(error, std::system_category()));
  }
  int error = pthread_attr_setstacksize(&attributes, usable_stack_size(stack_bytes));
  auto* handed = new std::shared_ptr<State>(state);
  pthread_t handle{};
  if (error == 0) error = pthread_create(&handle, &attributes, run_thread, handed);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete handed;
    return std::unexpected(std::error_code(error, std::system_category()));
  }
  // Named from here, so the name is in place as soon as spawn returns; a refused name is no
  // reason to fail the thread.
  (void)pthread_setname_np(handle, system_thread_name(state->name).c_str());
  Thread thread;
  thread.handle_ = handle;
  thread.joinable_ = true;
  thread.state_ = std::move(state);
  return thread;
}

std::exception_ptr Thread::join() {
  if (!joinable_) return nullptr;
  pthread_join(handle_, nullptr);
  joinable_ = false;
  std::exception_ptr ending = state_->ending;
  state_.reset();
  return ending;
}

void Thread::detach() {
  if (!joinable_) return;
  pthread_detach(handle_);
  joinable_ = false;
  state_.reset();
}

}  // namespace quirelet::platform

#pragma once
// TCP on the IPv4 loopback address only: a listener bound to 127.0.0.1 with a port the system
// chooses, its accepted streams, and the client's connection to such a port. Nothing here can
// reach or listen on another address.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

namespace quirelet::platform {

class LoopbackSocket {
 public:
  LoopbackSocket() = default;
  LoopbackSocket(LoopbackSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket();

  // A listener on 127.0.0.1, port 0.
  [[nodiscard]] static std::expected<LoopbackSocket, std::error_code> listen();
  [[nodiscard]] static std::expected<LoopbackSocket, std::error_code> connect(std::uint16_t port);

  [[nodiscard]] std::expected<std::uint16_t, std::error_code> local_port() const;
  // The next connection whose peer is a loopback address; others are closed unanswered.
  [[nodiscard]] std::expected<LoopbackSocket, std::error_code> accept() const;
  // Some bytes (0 at the end of the stream); an interrupted receive is repeated.
  [[nodiscard]] std::expected<std::size_t, std::error_code> receive(std::span<char> into) const;
  [[nodiscard]] std::expected<void, std::error_code> send_all(std::string_view bytes) const;
  [[nodiscard]] std::expected<void, std::error_code> set_receive_timeout(std::chrono::seconds limit) const;
  // Ends both directions, waking a thread blocked in receive.
  void shutdown() const noexcept;

  [[nodiscard]] bool is_open() const noexcept { return fd_ >= 0; }

 private:
  explicit LoopbackSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quirelet::platform

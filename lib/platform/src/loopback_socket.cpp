/*
 * Wraps one IPv4 TCP descriptor confined to loopback, for either end of a connection. A server
 * calls listen, learns the port the kernel picked from local_port and takes streams from accept; a
 * client passes that port to connect. Each object owns its descriptor, with -1 for none, and
 * closes it on destruction, so an early error return in a factory releases it too. System failures
 * come back as error codes.
 */
#include "quirelet/platform/loopback_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quirelet::platform {
namespace {

// Must run before another call can change errno. In the factories the error is built before the
// local socket's destructor runs, so close cannot overwrite it.
std::error_code last_error() {
  return {errno, std::system_category()};
}

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A first byte of 127 is enough, not just INADDR_LOOPBACK: in host order 0x7F000002 shifted right
// by 24 leaves 0x7F, which is 127.
bool is_loopback(const sockaddr_in& peer) {
  return (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
}

}  // namespace

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LoopbackSocket::~LoopbackSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<LoopbackSocket, std::error_code> LoopbackSocket::listen() {
  LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.is_open()) return std::unexpected(last_error());
  const sockaddr_in address = loopback_address(0);
  if (::bind(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return std::unexpected(last_error());
  if (::listen(socket.fd_, SOMAXCONN) != 0) return std::unexpected(last_error());
  return socket;
}

std::expected<LoopbackSocket, std::error_code> LoopbackSocket::connect(std::uint16_t port) {
  LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.is_open()) return std::unexpected(last_error());
  const sockaddr_in address = loopback_address(port);
  int result = 0;
  do {
    result = ::connect(socket.fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(last_error());
  return socket;
}

std::expected<std::uint16_t, std::error_code> LoopbackSocket::local_port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::unexpected(last_error());
  return ntohs(address.sin_port);
}

std::expected<LoopbackSocket, std::error_code> LoopbackSocket::accept() const {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // Owned before the check, so a refused peer's descriptor is closed when the loop goes round.
    LoopbackSocket stream(fd);
    // The listener is bound to the loopback address, so this holds already; checked again so
    // that no other peer is ever served.
    if (peer.sin_family == AF_INET && is_loopback(peer)) return stream;
  }
}

std::expected<std::size_t, std::error_code> LoopbackSocket::receive(std::span<char> into) const {
  for (;;) {
    const ssize_t got = ::recv(fd_, into.data(), into.size(), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(last_error());
  }
}

// One send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// closed peer into an EPIPE error instead of a SIGPIPE that would end the process.
std::expected<void, std::error_code> LoopbackSocket::send_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

// Zero means wait without limit. Once the limit passes, a blocked receive fails with EAGAIN or
// EWOULDBLOCK.
std::expected<void, std::error_code> LoopbackSocket::set_receive_timeout(std::chrono::seconds limit) const {
  timeval time{};
  time.tv_sec = static_cast<time_t>(limit.count());
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time) != 0) return std::unexpected(last_error());
  return {};
}

// Ends traffic both ways but keeps the descriptor open, so its number cannot be reused while
// another thread still uses it.
void LoopbackSocket::shutdown() const noexcept {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace quirelet::platform

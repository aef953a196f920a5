#include "quirelet/platform/thread_name.hpp"

#include <pthread.h>

#include <array>

#include "quirelet/base/log.hpp"

namespace quirelet::platform {
namespace {

// The longest prefix of `text` no longer than `limit` bytes that ends on a UTF-8 boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string system_thread_name(std::string_view name) {
  if (name.size() <= kSystemThreadNameLimit) return std::string(name);
  std::size_t digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9') {
    ++digits;
  }
  // A number longer than the whole limit cannot be kept; fall back to the plain cut.
  if (digits == 0 || digits >= kSystemThreadNameLimit) {
    return std::string(utf8_prefix(name, kSystemThreadNameLimit));
  }
  std::string_view head = name.substr(0, name.size() - digits);
  std::string_view number = name.substr(name.size() - digits);
  // Keep the separator before the number ("-" in "Quirelet-render-3") next to it.
  std::string_view separator;
  if (!head.empty() && (head.back() == '-' || head.back() == '_' || head.back() == ' ')) {
    separator = head.substr(head.size() - 1);
    head.remove_suffix(1);
  }
  const std::size_t room = kSystemThreadNameLimit - digits - separator.size();
  std::string shortened(utf8_prefix(head, room));
  shortened += separator;
  shortened += number;
  return shortened;
}

void set_current_thread_name(std::string_view name) {
  base::set_log_thread_name(name);
  const std::string short_name = system_thread_name(name);
  // Naming is a courtesy to debuggers and process monitors; a refusal changes nothing else.
  (void)pthread_setname_np(pthread_self(), short_name.c_str());
}

std::string current_system_thread_name() {
  std::array<char, kSystemThreadNameLimit + 1> buffer{};
  if (pthread_getname_np(pthread_self(), buffer.data(), buffer.size()) != 0) return {};
  return std::string(buffer.data());
}

}  // namespace quirelet::platform

#include "quirelet/platform/file_map.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "file_descriptor.hpp"

namespace quirelet::platform {
namespace {

// The live mappings, for the bus-error handler to repair. A signal handler reaches only state of
// the whole process and may take no lock, so a slot is claimed and read through atomics alone:
// the handler looks at a region once its begin is set, which is set last and cleared first.
struct Region {
  std::atomic<bool> claimed{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> changed{false};
};
constexpr std::size_t kRegions = 64;
constexpr std::size_t kNoRegion = kRegions;
std::array<Region, kRegions> regions;
std::uintptr_t page_size = 4096;  // set before the handler is installed
struct sigaction earlier_action{};

// A bus error that is not ours goes where it went before the handler was installed.
void pass_on(int signal, siginfo_t* info, void* context) {
  if ((earlier_action.sa_flags & SA_SIGINFO) != 0 && earlier_action.sa_sigaction != nullptr) {
    earlier_action.sa_sigaction(signal, info, context);
    return;
  }
  if (earlier_action.sa_handler != SIG_DFL && earlier_action.sa_handler != SIG_IGN) {
    earlier_action.sa_handler(signal);
    return;
  }
  // The default action: the faulting read runs again and ends the process; a signal sent by
  // another program is sent again.
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Region& region : regions) {
    const std::uintptr_t begin = region.begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin) continue;
    const std::uintptr_t end = region.end.load(std::memory_order_acquire);
    if (address >= end) continue;
    // Zeros from the faulting page to the end of the mapping, so that later reads there see
    // zeros too instead of faulting page by page.
    const std::uintptr_t page = address & ~(page_size - 1);
    void* zeros =
        ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    region.changed.store(true, std::memory_order_release);
    return;
  }
  pass_on(signal, info, context);
}

bool handler_installed() {
  static const bool installed = [] {
    page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action{};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &earlier_action) == 0;
  }();
  return installed;
}

std::size_t claim_region(std::uintptr_t begin, std::uintptr_t end) {
  for (std::size_t i = 0; i < kRegions; ++i) {
    Region& region = regions[i];
    if (region.claimed.exchange(true, std::memory_order_acq_rel)) continue;
    region.changed.store(false, std::memory_order_relaxed);
    region.end.store(end, std::memory_order_release);
    region.begin.store(begin, std::memory_order_release);
    return i;
  }
  return kNoRegion;
}

void release_region(std::size_t slot) {
  Region& region = regions[slot];
  region.begin.store(0, std::memory_order_release);
  region.end.store(0, std::memory_order_release);
  region.claimed.store(false, std::memory_order_release);
}

}  // namespace

std::expected<std::shared_ptr<const MappedFile>, std::error_code> MappedFile::open(const std::string& path) {
  // What the path names is asked before it is opened: opening a pipe would wait for its writer,
  // and closing it again would leave the writer with a broken pipe and the reader that comes
  // next without the bytes.
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(system_error(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(system_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected(system_error(ENODEV));
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::unexpected(system_error(errno));
  if (::fstat(file.fd, &info) != 0) return std::unexpected(system_error(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(system_error(ENODEV));
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) return std::shared_ptr<const MappedFile>(new MappedFile(nullptr, 0, kNoRegion));
  if (!handler_installed()) return std::unexpected(system_error(ENOTSUP));
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (data == MAP_FAILED) return std::unexpected(system_error(errno));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::size_t slot = claim_region(begin, begin + (size + page_size - 1) / page_size * page_size);
  if (slot == kNoRegion) {
    ::munmap(data, size);
    return std::unexpected(system_error(ENFILE));
  }
  return std::shared_ptr<const MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(data), size, slot));
}

MappedFile::MappedFile(const std::uint8_t* data, std::size_t size, std::size_t slot) noexcept
    : data_(data), size_(size), slot_(slot) {}

MappedFile::~MappedFile() {
  if (slot_ != kNoRegion) release_region(slot_);
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::span<const std::uint8_t> MappedFile::bytes() const noexcept {
  return {data_, size_};
}

bool MappedFile::changed() const noexcept {
  return slot_ != kNoRegion && regions[slot_].changed.load(std::memory_order_acquire);
}

}  // namespace quirelet::platform

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quirelet::base {

// A reference-counted, immutable byte buffer. A document's file bytes live in one of these
// and are shared, never copied, by every reader of the document and every stream read from
// it. Copies share the block; the last copy frees it, on whichever thread that happens.
class SharedBytes {
 public:
  SharedBytes() = default;
  // Takes the bytes over without copying them.
  explicit SharedBytes(std::vector<std::uint8_t> bytes) {
    auto block = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    bytes_ = std::span<const std::uint8_t>(*block);
    block_ = std::move(block);
  }
  // Bytes that `owner` keeps alive (a mapped file), shared the same way.
  SharedBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
      : block_(std::move(owner)), bytes_(bytes) {}

  [[nodiscard]] std::span<const std::uint8_t> span() const noexcept { return bytes_; }
  [[nodiscard]] const std::uint8_t* data() const noexcept { return block_ ? bytes_.data() : nullptr; }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }

  // The bytes from `start` up to, not including, `end`; an inverted range or one past the
  // end of the buffer reads as empty rather than failing.
  [[nodiscard]] std::span<const std::uint8_t> range(std::uint64_t start, std::uint64_t end) const noexcept {
    if (end < start || end > size()) return {};
    return span().subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }

  // True when both handles share the very same block (not merely equal bytes).
  [[nodiscard]] bool same_block(const SharedBytes& other) const noexcept { return block_ == other.block_; }
  [[nodiscard]] long use_count() const noexcept { return block_.use_count(); }

 private:
  std::shared_ptr<const void> block_;
  std::span<const std::uint8_t> bytes_;
};

}  // namespace quirelet::base

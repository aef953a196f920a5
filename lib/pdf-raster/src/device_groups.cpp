// Transparency groups and soft masks on the raster device.
#include <random>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "render_context.hpp"
#include "soft_mask_render.hpp"

namespace quirelet::pdf_raster {

// The generator is seeded once per thread, and each hasher draws its own 128-bit key from it, so
// hash values from two hasher objects cannot be compared.
RasterDevice::MaskKeyHash::MaskKeyHash() {
  thread_local std::mt19937_64 source{(std::uint64_t{std::random_device{}()} << 32) | std::random_device{}()};
  key = {source(), source()};
}

std::size_t RasterDevice::MaskKeyHash::operator()(const MaskKey& mask) const noexcept {
  pdf_interpret::Fingerprinter hasher(key[0], key[1]);
  hasher.update_u64(mask.render_key.first);
  hasher.update_u64(mask.render_key.second);
  hasher.update(mask.backdrop);
  hasher.update_u64(reinterpret_cast<std::uintptr_t>(mask.transfer));
  hasher.update_u32(mask.kind);
  return static_cast<std::size_t>(hasher.finish().first);
}

// A failed render is cached as null as well, so the same mask is not rendered again. The transfer
// function counts by address: equal functions held in two objects make two entries.
std::shared_ptr<const RasterMask> RasterDevice::resolve_soft_mask(const pdf_interpret::SoftMask& mask) {
  MaskKey key;
  key.render_key = pdf_interpret::render_cache_key(mask);
  key.backdrop = backdrop_bytes(mask);
  key.transfer = mask.transfer.get();
  key.kind = static_cast<std::uint8_t>(mask.kind);
  if (const auto found = mask_cache_.find(key); found != mask_cache_.end()) return found->second;
  SharedRasterMask converted = render_soft_mask(mask, context_->width(), context_->height(), shading_band_rows_);
  mask_cache_.emplace(key, converted);
  return converted;
}

void RasterDevice::set_soft_mask(pdf_interpret::SharedSoftMask mask) {
  soft_mask_ = mask ? resolve_soft_mask(*mask) : nullptr;
  context_->set_mask(soft_mask_);
}

void RasterDevice::push_group(float opacity, pdf_interpret::SharedSoftMask mask, pdf_interpret::BlendMode mode) {
  // An outer group still waiting gets its layer first, while its entry is the last in
  // group_opened_; so at most one group, the innermost, is ever pending.
  open_pending_group();
  const bool special = mask != nullptr || mode != pdf_interpret::BlendMode::Normal;
  // A plain group inherits its parent's flag: inside a masked group (1) it is also 1, at the top
  // level 0. Opacity alone does not set it.
  const std::uint8_t flag = special ? 1 : (group_flags_.empty() ? 0 : group_flags_.back());
  group_flags_.push_back(flag);
  // Such a group changes nothing by itself, so its layer waits until something is drawn.
  if (opacity == 1.0F && !mask && mode == pdf_interpret::BlendMode::Normal) {
    group_opened_.push_back(false);
    group_pending_ = true;
    return;
  }
  SharedRasterMask converted = mask ? resolve_soft_mask(*mask) : nullptr;
  // A soft mask that could not be rendered hides the group, as a mask of zeros would.
  if (mask && !converted) opacity = 0;
  context_->push_layer(opacity, mode, std::move(converted));
  group_opened_.push_back(true);
}

void RasterDevice::open_pending_group() {
  if (!group_pending_) return;
  group_pending_ = false;
  context_->push_layer(1.0F, pdf_interpret::BlendMode::Normal, nullptr);
  group_opened_.back() = true;
}

void RasterDevice::pop_group() {
  // A group closed while still pending has no layer: its entry is false, and popping the context
  // would take the enclosing group's layer instead.
  group_pending_ = false;
  if (!group_flags_.empty()) {
    group_flags_.pop_back();
    const bool opened = group_opened_.back();
    group_opened_.pop_back();
    if (!opened) return;
  }
  context_->pop_layer();
}

}  // namespace quirelet::pdf_raster

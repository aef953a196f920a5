#pragma once
// What the renderer knows about one page: its boxes, its rotation and, made on first use, its
// resources and its content bytes.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/content_ops.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/rect.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_syntax {

// A4 in points: the media box of a page that neither it nor its ancestors give one.
inline constexpr SyntaxRect kDefaultMediaBox{0, 0, 595.275590551181, 841.8897637795275};
// Decoded bytes a /Contents array may gather for one page.
inline constexpr std::size_t kMaxContentArrayBytes = std::size_t{256} * 1024 * 1024;

// The inheritable page attributes as known at one page-tree node.
struct PageAttributes {
  std::optional<SyntaxRect> media_box;
  std::optional<SyntaxRect> crop_box;
  std::optional<std::int32_t> rotate;  // degrees as written, not yet normalised
};

// A matrix [a b c d e f] mapping (x, y) to (a x + c y + e, b x + d y + f).
using PageMatrix = std::array<double, 6>;

// Whether a page record needs a /Contents entry to exist at all (the page scan asks for it; the
// tree walk does not).
enum class ContentsRequirement : std::uint8_t { Optional, Required };

class SyntaxPage {
 public:
  // The page of `dict` with what it inherits; none only when `contents` is Required and the
  // dictionary has no /Contents key.
  [[nodiscard]] static std::optional<SyntaxPage> build(const SyntaxDict& dict, const PageAttributes& inherited,
                                                       SyntaxResources inherited_resources,
                                                       ContentsRequirement contents);

  // The page's resource chain, made on the first call (concurrent first callers wait for that one
  // computation): opening a long document lists every page, but a job reads the resources of
  // the pages it draws only.
  [[nodiscard]] const SyntaxResources& resources() const;
  [[nodiscard]] const SyntaxContext& context() const noexcept { return context_; }
  [[nodiscard]] const SyntaxDict& dict() const noexcept { return dict_; }
  [[nodiscard]] const SyntaxRect& media_box() const noexcept { return media_box_; }
  [[nodiscard]] const SyntaxRect& crop_box() const noexcept { return crop_box_; }
  // Quarter turns clockwise, 0 to 3.
  [[nodiscard]] std::uint8_t rotation() const noexcept { return rotation_; }

  // The page's content bytes, made once on the first call (concurrent first callers wait for
  // that one computation); none when the page has no usable /Contents.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> content() const;
  // An iterator over the content operations; it yields nothing when there is no content. The
  // page must outlive it.
  [[nodiscard]] ContentOpIter content_ops() const;

  // The content bytes for one reading: those content() made when a caller already asked for
  // them, else bytes decoded for this reading alone, which go with the result. A reader that
  // visits every page once (the text of a document) so never keeps every page's content.
  struct ContentRead {
    std::optional<std::vector<std::uint8_t>> own;
    std::optional<std::span<const std::uint8_t>> bytes;
  };
  [[nodiscard]] ContentRead read_content() const;

  // From page space to a device space with its origin at a corner of the visible box (media box
  // cut to the crop box). With `flip` set, device y grows downwards.
  [[nodiscard]] PageMatrix render_transform(bool flip) const noexcept;

 private:
  struct ContentCell {
    std::once_flag once;
    std::optional<std::vector<std::uint8_t>> bytes;
    // Set once `bytes` is made, for read_content.
    std::atomic<bool> made{false};
  };

  struct ResourceCell {
    std::once_flag once;
    // The levels above the page, which the page's own /Resources are put on.
    SyntaxResources inherited;
    SyntaxResources resources;
  };

  SyntaxPage() = default;

  // Shared by copies of the record, like the content.
  std::shared_ptr<ResourceCell> resources_ = std::make_shared<ResourceCell>();
  SyntaxContext context_;
  SyntaxDict dict_;
  SyntaxRect media_box_;
  SyntaxRect crop_box_;
  // Shared by copies of the record so that the content is still made only once.
  std::shared_ptr<ContentCell> content_ = std::make_shared<ContentCell>();
  std::uint8_t rotation_ = 0;
};

// The same as SyntaxPage::build.
[[nodiscard]] std::optional<SyntaxPage> page_from_dict(const SyntaxDict& dict, const PageAttributes& inherited,
                                                       SyntaxResources inherited_resources,
                                                       ContentsRequirement contents);

// A page's content bytes from its /Contents: one stream decoded without a limit, or the streams
// of an array decoded in order, each followed by one space, up to 256 MiB in all. None when
// /Contents is neither, or a single stream fails to decode.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> page_content_bytes(const SyntaxDict& page);

// A rotation in degrees as quarter turns: 90 gives 1, 180 gives 2, 270 gives 3 (after reducing
// modulo 360 into 0..359); anything else gives 0.
[[nodiscard]] std::uint8_t quarter_turns(std::int32_t degrees) noexcept;

}  // namespace quirelet::pdf_syntax

#pragma once
// The links of a page as the view shows them: where a link's rectangle lies on screen and the
// tip that says where it goes; the area that follows them, with the tip by the pointer and the
// question before an address opens; and the page's right-click menu.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/area_context.hpp"
#include "app/document_tab.hpp"
#include "page_view/page_paint.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// A rectangle of PDF user space on the page drawn at `placement` (the page's box and own
// rotation given), corners ordered.
[[nodiscard]] ViewRect page_rect_to_view_rect(const PagePlacement& placement, const render::Rect4& page_box,
                                              std::uint16_t page_rotation, const render::Rect4& rect);

// "Go to page {p}" with the target's label, the address itself, "Set layer visibility" or
// "{s} action".
[[nodiscard]] std::string link_tip(const render::LinkTarget& target, const std::vector<render::PageInfo>& pages);

// The comment under a screen point of the page drawn at `placement`: the last in list order
// whose rectangle, or one of whose line boxes for text markup, holds the point with 3 points of
// slack. Replies and pop-ups are never hit. An index into `comments`.
[[nodiscard]] std::optional<std::size_t> comment_at_view_point(std::span<const render::CommentSummary> comments,
                                                               std::uint64_t page, const PagePlacement& placement,
                                                               const render::PageInfo& info, float x, float y);

class CommentToolsArea;
class CommentsPanelArea;
class FormPageArea;
class PageFilesArea;

// Who in a document asked to open an address.
enum class AddressRequester : std::uint8_t { Link = 0, Button = 1, Script = 2 };

// Following links from the pages (view_links.cpp): the tip over a link, going to its page,
// addresses that open only after the engine's check and the user's confirmation, and layers
// switched.
class PageLinksArea {
 public:
  explicit PageLinksArea(AreaContext& app) : app_(app) {}

  // Over a link: its tip, and on a click (or an `activated` page view) its action. True while
  // the pointer is over one.
  bool handle_links(DocumentTab& tab, const engine::DocumentSession& session,
                    std::span<const std::pair<std::uint64_t, PagePlacement>> pages, bool activated);
  // Checks an address a document wants opened and keeps it for the user's confirmation.
  void request_open_address(std::string_view address, AddressRequester who);
  void draw_link_confirmation();
  void draw_hover_tip();

  // The tip by the pointer over the pages this frame; other areas add theirs while none is set.
  [[nodiscard]] std::optional<std::string>& hover_tip() noexcept { return hover_tip_; }
  [[nodiscard]] const std::optional<std::string>& hover_tip() const noexcept { return hover_tip_; }
  // The address waiting for the user's answer, if any.
  [[nodiscard]] const std::string* pending_link() const noexcept {
    return pending_link_ ? &pending_link_->address : nullptr;
  }

 private:
  // An address a document asked to open, waiting for the user's answer.
  struct PendingAddress {
    std::string address;
    AddressRequester who = AddressRequester::Link;
  };

  AreaContext& app_;
  std::optional<std::string> hover_tip_;
  std::optional<PendingAddress> pending_link_;
};

// The page's right-click menu (page_context_menu.cpp).
// What the page's menu asks for, acted on once the menu is drawn: an edit rebuilds the comment
// list the entries point into, so nothing is done while they are drawn. One a frame; a later
// choice replaces an earlier one.
struct PageMenuResult {
  struct ApplyEdit {
    engine::EditOperation operation;
  };
  struct OpenCommentsPanel {};
  struct CommentProperties {
    std::uint64_t page = 0;
    std::uint64_t index = 0;
  };
  std::variant<ApplyEdit, OpenCommentsPanel, CommentProperties> kind;
};

// The form field dialog an entry of the page's menu asks for: the primary field's properties, or
// "Duplicate Field" for the field of that full name.
struct FieldDialogRequest {
  struct Properties {};
  struct Duplicate {
    std::string full_name;
  };
  std::variant<Properties, Duplicate> kind;
};

class PageContextMenu {
 public:
  PageContextMenu(AreaContext& app, FormPageArea& form_page, PageFilesArea& page_files, CommentToolsArea& comment_tools,
                  CommentsPanelArea& comments)
      : app_(app), form_page_(form_page), page_files_(page_files), comment_tools_(comment_tools), comments_(comments) {}

  // A secondary click in the view opens the menu; on a page it first picks the comment under
  // it, if any, and the point it was made at.
  void open(DocumentTab& tab, const engine::DocumentSession& session,
            std::span<const std::pair<std::uint64_t, PagePlacement>> pages);
  void draw(DocumentTab& tab, const engine::DocumentSession& session);

 private:
  // Acts on what the menu asked for this frame.
  void act_on(std::optional<PageMenuResult> result, std::optional<FieldDialogRequest> field_dialog);

  AreaContext& app_;
  FormPageArea& form_page_;
  PageFilesArea& page_files_;
  CommentToolsArea& comment_tools_;
  CommentsPanelArea& comments_;
};

}  // namespace quirelet::gui

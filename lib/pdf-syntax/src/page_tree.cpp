#include "quirelet/pdf-syntax/page_tree.hpp"

namespace quirelet::pdf_syntax {

bool walk_page_tree(const SyntaxDict& node, std::vector<SyntaxPage>& pages, PageAttributes attributes,
                    SyntaxResources resources, PageTreeVisited& visited, std::size_t depth) {
  if (depth > kMaxPageTreeDepth) return false;
  // A node read from its own object carries that object's id; a second visit is a cycle or a
  // node shared by two parents, and walking it again would list its pages twice.
  if (node.context().is_document_bound()) {
    if (const std::optional<SyntaxObjectId> id = node.context().current_id()) {
      if (!visited.insert(*id).second) return false;
    }
  }
  if (std::optional<SyntaxRect> box = node.get_rect("MediaBox")) attributes.media_box = box;
  if (std::optional<SyntaxRect> box = node.get_rect("CropBox")) attributes.crop_box = box;
  if (std::optional<std::int32_t> rotate = node.get_i32("Rotate")) attributes.rotate = rotate;
  SyntaxContext context = resources.context();
  const SyntaxResources level(node.get_dict("Resources"), std::move(resources), std::move(context));

  const std::optional<SyntaxArray> kids = node.get_array("Kids");
  if (!kids) return false;
  SyntaxArrayIter iter = kids->iter();
  while (const std::optional<SyntaxDict> kid = iter.next_dict()) {
    const std::optional<SyntaxName> type = kid->get_name("Type");
    if (type && *type == std::string_view("Pages")) {
      (void)walk_page_tree(*kid, pages, attributes, level.clone(), visited, depth + 1);
    } else if (std::optional<SyntaxPage> page =
                   SyntaxPage::build(*kid, attributes, level.clone(), ContentsRequirement::Optional)) {
      pages.push_back(std::move(*page));
    }
  }
  return true;
}

}  // namespace quirelet::pdf_syntax

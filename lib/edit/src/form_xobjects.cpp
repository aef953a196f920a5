/*
 * Turns the name given to a Do into the form's decoded content, its resources and its matrix, so
 * that a walk can go inside it. load_form_xobject does the lookup and the checks and uses the
 * smaller functions for the dictionary copy and the matrix. The state of the walk belongs to the
 * caller: `path` is only read here, so the caller must put the returned id on it, while `entered`
 * is raised here and has to be the same counter for the whole page.
 */
#include "form_xobjects.hpp"

#include <algorithm>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/content/content.hpp"

namespace quirelet::edit::detail {
namespace {

constexpr std::size_t kMaxFormNesting = 12;
constexpr std::size_t kMaxFormsPerPage = 4096;
// 1 GiB, handed to decode for each form separately; it is not a total for the page.
constexpr std::uint64_t kFormContentLimit = std::uint64_t{1} << 30;

}  // namespace

content::Matrix apply_form_matrix(const std::optional<content::Matrix>& form_matrix, const content::Matrix& fallback,
                                  const content::Matrix& caller) {
  return form_matrix ? content::Matrix::concat(*form_matrix, caller) : fallback;
}

std::optional<cos::CosDictionary> dictionary_of_object(const cos::ObjectRef& object) {
  const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
  if (dict == nullptr) return std::nullopt;
  return dict->clone();
}

std::optional<content::Matrix> matrix_from_array_object(const cos::CosDocument& document, const cos::CosObject& value) {
  const cos::CosArray* array = value.as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::CosObject& element : *array) {
    const cos::ObjectRef resolved = document.resolve(element);
    // Non-numbers are dropped before the count is checked, so [1 0 /X 0 1 5 6] still gives the
    // matrix 1 0 0 1 5 6.
    if (const std::optional<double> number = resolved->as_number()) numbers.push_back(*number);
  }
  if (numbers.size() != 6 || !std::ranges::all_of(numbers, [](double n) { return std::isfinite(n); })) {
    return std::nullopt;
  }
  return content::Matrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

std::optional<FormXObjectContent> load_form_xobject(const cos::CosDocument& document,
                                                    const cos::CosDictionary& resources,
                                                    const cos::CosDictionary& xobjects, std::string_view name,
                                                    const content::Matrix& ctm, const std::vector<cos::ObjectId>& path,
                                                    std::size_t& entered) {
  const cos::CosObject* entry = xobjects.get(name);
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*entry);
  const cos::CosStream* stream = resolved->as_stream();
  if (stream == nullptr || stream->dict.get_name("Subtype") != "Form") return std::nullopt;
  std::optional<cos::ObjectId> id;
  if (const cos::ObjectId* reference = entry->as_reference()) id = *reference;
  if (path.size() >= kMaxFormNesting || entered >= kMaxFormsPerPage) return std::nullopt;
  // A form written without a reference has no id to compare, so only the two limits above hold for
  // it.
  if (id && std::ranges::find(path, *id) != path.end()) return std::nullopt;
  // Refused forms return before this and cost nothing; one whose content fails to decode below
  // still counts, and comes back with empty content.
  ++entered;
  FormXObjectContent form;
  form.id = id;
  const cos::CosObject* own = stream->dict.get("Resources");
  std::optional<cos::CosDictionary> own_resources =
      own == nullptr ? std::nullopt : dictionary_of_object(document.resolve(*own));
  // The form's own dictionary replaces the caller's outright; the two are not merged.
  form.resources = own_resources ? std::move(*own_resources) : resources.clone();
  form.content = stream->decode(kFormContentLimit).value_or(std::vector<std::uint8_t>{});
  std::optional<content::Matrix> form_matrix;
  if (const cos::CosObject* written = stream->dict.get("Matrix")) {
    form_matrix = matrix_from_array_object(document, *document.resolve(*written));
  }
  // Passing `ctm` as the fallback too makes a missing matrix act as the identity. With a form
  // matrix 2 0 0 2 0 0 under a ctm 1 0 0 1 10 20, the point (1, 1) goes to (2, 2) and then to (12,
  // 22).
  form.matrix = apply_form_matrix(form_matrix, ctm, ctm);
  return form;
}

}  // namespace quirelet::edit::detail

/*
 * Turns a PDF function object into a shared, immutable PdfFunction, picking the loader by its
 * FunctionType. Control enters at from_object, which starts a fresh guard, and goes on to load,
 * which the stitching loader calls again for its sub-functions. That recursion shares the one
 * guard: a budget that is used up as objects load, and the path of dictionaries still being
 * loaded, which stops a function from containing itself. A loader that can't use its dictionary
 * gives no value, and the failure passes upward, so one bad sub-function fails the whole stitching
 * function.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "function_loaders.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxStream;

// Keeps a dictionary on the guard's path for as long as its load runs.
class VisitScope {
 public:
  // Entries are removed from the back, so scopes must end in the reverse order of their creation,
  // as the locals of nested load calls do.
  VisitScope(FunctionLoadGuard& guard, std::pair<const std::uint8_t*, std::size_t> identity) : guard_(guard) {
    guard_.visiting.push_back(identity);
  }
  ~VisitScope() { guard_.visiting.pop_back(); }
  // A copy would pop a second entry in its destructor, one it never pushed.
  VisitScope(const VisitScope&) = delete;
  VisitScope& operator=(const VisitScope&) = delete;

 private:
  FunctionLoadGuard& guard_;
};

// The exponent N, a number written directly or through a reference; an integer goes through
// double precision on its way to single precision.
std::optional<float> read_exponent(const SyntaxDict& dict) {
  std::optional<MaybeRef<SyntaxNumber>> raw = get_number_or_ref(dict, "N");
  if (!raw) return std::nullopt;
  std::optional<SyntaxNumber> number;
  if (raw->is_ref())
    number = dict.context().resolve_number(raw->ref());
  else
    number = raw->value();
  if (!number) return std::nullopt;
  return static_cast<float>(number->as_f64());
}

ColorComponents single_value(float value) {
  ColorComponents components;
  components.push_back(value);
  return components;
}

}  // namespace

std::optional<PdfFunction> load_exponential_function(const SyntaxDict& dict) {
  Exponential kind;
  // Without usable C0 and C1 the function has one output running from 0 to 1, so Domain [0 1] with
  // N 2 alone squares its input.
  kind.c0 = get_color_components(dict, "C0").value_or(single_value(0.0F));
  kind.c1 = get_color_components(dict, "C1").value_or(single_value(1.0F));
  std::optional<IntervalList> domain = get_f32_vec(dict, "Domain");
  if (!domain) return std::nullopt;
  std::optional<float> n = read_exponent(dict);
  if (!n) return std::nullopt;
  kind.n = *n;
  return PdfFunction(std::move(*domain), get_f32_vec(dict, "Range"), std::move(kind));
}

std::optional<PdfFunction> load_stitching_function(const SyntaxDict& dict, FunctionLoadGuard& guard,
                                                   std::uint32_t depth) {
  std::optional<IntervalList> domain = get_f32_vec(dict, "Domain");
  if (!domain) return std::nullopt;
  std::optional<SyntaxArray> functions = dict.get_array("Functions");
  if (!functions) return std::nullopt;
  Stitching kind;
  SyntaxArrayIter elements = functions->iter();
  while (!elements.at_end()) {
    std::optional<SyntaxObject> element = elements.next_object();
    if (!element) return std::nullopt;
    SharedFunction function = PdfFunction::load(*element, guard, depth);
    if (!function) return std::nullopt;
    kind.functions.push_back(std::move(function));
  }
  // The first domain interval is read just below, so an empty Domain has to stop here.
  if (kind.functions.empty() || domain->empty()) return std::nullopt;

  // The outer bounds are widened by the single-precision value nearest 0.0001 so that the end of
  // the domain still falls inside the last sub-function.
  constexpr float kWiden = 0.0001F;
  const Interval first = (*domain)[0];
  kind.bounds.push_back(first[0] + -kWiden);
  // Bounds may be absent: the two outer bounds are enough for a single sub-function. With Domain
  // [0 1] and Bounds [0.5] the list becomes about -0.0001, 0.5, 1.0001.
  if (std::optional<SyntaxArray> bounds = dict.get_array("Bounds")) {
    SyntaxArrayIter iter = bounds->iter();
    while (std::optional<float> bound = iter.next_f32()) kind.bounds.push_back(*bound);
  }
  kind.bounds.push_back(first[1] + kWiden);

  std::optional<IntervalList> encode = get_f32_vec(dict, "Encode");
  if (!encode) return std::nullopt;
  kind.encode = std::move(*encode);
  return PdfFunction(std::move(*domain), get_f32_vec(dict, "Range"), std::move(kind));
}

SharedFunction PdfFunction::from_object(const SyntaxObject& object) {
  FunctionLoadGuard guard;
  return load(object, guard, 0);
}

SharedFunction PdfFunction::load(const SyntaxObject& object, FunctionLoadGuard& guard, std::uint32_t depth) {
  // Depth limits nesting and the budget limits the total number of loads, which a shallow but wide
  // tree could otherwise multiply. An object that later proves unusable has still used its share.
  if (depth >= kMaxDepth || guard.budget == 0) return nullptr;
  --guard.budget;

  const SyntaxStream* stream = object.as_stream();
  const SyntaxDict* dict = stream != nullptr ? &stream->dict : object.as_dict();
  if (dict == nullptr) return nullptr;

  // Address and length of the bytes identify a dictionary, so equal text stored elsewhere counts
  // as a different one.
  const std::pair<const std::uint8_t*, std::size_t> identity{dict->bytes().data(), dict->bytes().size()};
  if (std::find(guard.visiting.begin(), guard.visiting.end(), identity) != guard.visiting.end()) return nullptr;
  // Must stay alive until load returns. Since the entry goes away then, two siblings may use the
  // same dictionary; only an ancestor is refused.
  const VisitScope visit(guard, identity);

  const std::optional<std::uint8_t> type = dict->get_u8("FunctionType");
  if (!type) return nullptr;
  std::optional<PdfFunction> function;
  // Kinds 0 and 4 need the stream's data, so given as a bare dictionary they leave the result
  // empty and fail below. Kinds 2 and 3 read just the dictionary.
  switch (*type) {
    case 0:
      if (stream != nullptr) function = load_sampled_function(*stream);
      break;
    case 2: function = load_exponential_function(*dict); break;
    case 3: function = load_stitching_function(*dict, guard, depth + 1); break;
    case 4:
      if (stream != nullptr) function = load_postscript_function(*stream);
      break;
    default: break;
  }
  if (!function) return nullptr;
  return std::make_shared<const PdfFunction>(std::move(*function));
}

}  // namespace quirelet::pdf_interpret

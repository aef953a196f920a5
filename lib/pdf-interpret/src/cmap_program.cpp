// CMap programs. Only what a CMap file says about codes is read: the code-space, CID, notdef
// and Unicode sections, usecmap, WMode and CIDSystemInfo. Everything else a PostScript
// interpreter would do with the program (findresource, dict, begin, defineresource ...) is
// noise here and skipped, as is damage: a bad group is dropped, an unterminated section ends
// where the next section or the data begins.
#include "cmap_program.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmap_builder.hpp"
#include "cmap_compact.hpp"
#include "cmap_tokens.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::pdf_interpret {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The value of a code written as a string of 1 to 4 bytes.
std::optional<std::uint32_t> code_of(Bytes bytes) noexcept {
  if (bytes.empty() || bytes.size() > CMap::kMaxCodeLength) return std::nullopt;
  std::uint32_t code = 0;
  for (const std::uint8_t byte : bytes) code = code << 8 | byte;
  return code;
}

// UTF-16BE text, surrogate pairs joined; an unpaired surrogate gives U+FFFD. A lone last byte
// (producers write <41> for "A") stands for the character of its own value.
void decode_utf16be(Bytes bytes, std::vector<char32_t>& out) {
  out.clear();
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char32_t unit = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t low = static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? base::kReplacementCharacter : unit);
  }
  if (i < bytes.size()) out.push_back(bytes[i]);
}

// CIDSystemInfo entries as they are met, written either as a dictionary or as defs inside a
// "dict begin ... end" block.
struct PartialSystemInfo {
  std::optional<std::vector<std::uint8_t>> registry;
  std::optional<std::vector<std::uint8_t>> ordering;
  std::optional<std::int32_t> supplement;

  void take(std::string_view key, const CMapToken& value) {
    const bool text = value.kind == CMapTokenKind::String || value.kind == CMapTokenKind::Name;
    const Bytes bytes = value.kind == CMapTokenKind::String ? value.string.bytes() : value.name.bytes();
    if (key == "Registry" && text) registry.emplace(bytes.begin(), bytes.end());
    if (key == "Ordering" && text) ordering.emplace(bytes.begin(), bytes.end());
    if (key == "Supplement" && value.kind == CMapTokenKind::Integer && value.integer >= INT32_MIN &&
        value.integer <= INT32_MAX) {
      supplement = static_cast<std::int32_t>(value.integer);
    }
  }
  [[nodiscard]] std::optional<CMapSystemInfo> complete() const {
    if (!registry || !ordering) return std::nullopt;
    return CMapSystemInfo{*registry, *ordering, supplement.value_or(0)};
  }
};

enum class Section : std::uint8_t { Codespace, CidChar, CidRange, NotdefChar, NotdefRange, BfChar, BfRange };
struct SectionForm {
  std::string_view begin;
  std::string_view end;
  Section section;
  std::size_t group_size;
};
constexpr SectionForm kSections[] = {
    {"begincodespacerange", "endcodespacerange", Section::Codespace, 2},
    {"begincidchar", "endcidchar", Section::CidChar, 2},
    {"begincidrange", "endcidrange", Section::CidRange, 3},
    {"beginnotdefchar", "endnotdefchar", Section::NotdefChar, 2},
    {"beginnotdefrange", "endnotdefrange", Section::NotdefRange, 3},
    {"beginbfchar", "endbfchar", Section::BfChar, 2},
    {"beginbfrange", "endbfrange", Section::BfRange, 3},
};

// One operand of a section group.
struct Item {
  enum class Kind : std::uint8_t { Code, Integer, Array, Other };
  Kind kind = Kind::Other;
  pdf_syntax::SyntaxString string;
  std::int64_t integer = 0;
  std::vector<std::optional<pdf_syntax::SyntaxString>> array;
};

// A bfrange array names at most one text per code of the largest range a CMap may give it.
constexpr std::size_t kMaxArrayTexts = 65536;
// The largest bfrange with a text destination, in codes past its first.
constexpr std::uint32_t kMaxBfRangeSpan = 0xFFFF;
// Operands kept for def and usecmap; older ones are of no use to either.
constexpr std::size_t kMaxOperands = 8;

struct UseContext {
  const CMapDataSource& source;
  std::vector<std::vector<std::uint8_t>> chain;  // the used CMaps being read, outermost first
  // Every used CMap fetched so far, by name; null when it could not be had or read.
  std::map<std::vector<std::uint8_t>, std::shared_ptr<const CMap>, std::less<>> read;
};

std::expected<CMap, CMapError> read_any(Bytes data, UseContext& use);

class ProgramReader {
 public:
  ProgramReader(Bytes data, CMapBuilder& builder, UseContext& use) : tokens_(data), builder_(builder), use_(use) {}

  // Reads the whole program; true when anything in it was CMap-like.
  bool run();

 private:
  struct Operand {
    CMapToken token;                        // String, Name, Integer; Junk for anything else
    std::optional<PartialSystemInfo> info;  // for a dictionary (or an array of them)
  };

  CMapToken next() {
    if (pending_) {
      CMapToken token = std::move(*pending_);
      pending_.reset();
      return token;
    }
    return tokens_.next();
  }
  // Keywords that end a section (or a dictionary) that is missing its end keyword.
  static bool is_structural(const CMapToken& token) noexcept {
    if (token.kind != CMapTokenKind::Keyword) return false;
    const std::string_view word = base::text_view(token.keyword);
    return word.starts_with("begin") || word.starts_with("end") || word == "usecmap" || word == "def";
  }
  // Stops at End or at a structural keyword, which is kept for the caller's loop.
  bool stops_here(CMapToken& token) {
    if (token.kind == CMapTokenKind::End) return true;
    if (!is_structural(token)) return false;
    pending_ = std::move(token);
    return true;
  }

  static Operand info_operand(std::optional<PartialSystemInfo> info) {
    Operand operand;
    operand.token.kind = CMapTokenKind::Junk;
    operand.info = std::move(info);
    return operand;
  }
  void push(Operand operand) {
    if (operands_.size() == kMaxOperands) operands_.erase(operands_.begin());
    operands_.push_back(std::move(operand));
  }
  void on_keyword(CMapToken token);
  void on_def();
  void on_usecmap();
  PartialSystemInfo read_dict();
  std::optional<PartialSystemInfo> read_array_of_dicts();
  void skip_nested();
  void read_section(const SectionForm& form);
  Item read_array_item();
  bool apply(const SectionForm& form, const Item* items);
  bool apply_bfrange(std::size_t length, std::uint32_t low, std::uint32_t high, const Item& destination);

  CMapTokenizer tokens_;
  CMapBuilder& builder_;
  UseContext& use_;
  std::optional<CMapToken> pending_;
  std::vector<Operand> operands_;
  PartialSystemInfo loose_info_;
  std::vector<char32_t> text_;
  bool recognised_ = false;
  bool has_system_info_ = false;
  bool stop_ = false;  // a limit was reached
};

bool ProgramReader::run() {
  while (!stop_) {
    CMapToken token = next();
    switch (token.kind) {
      case CMapTokenKind::End: stop_ = true; break;
      case CMapTokenKind::String:
      case CMapTokenKind::Name:
      case CMapTokenKind::Integer: push({std::move(token), std::nullopt}); break;
      case CMapTokenKind::DictOpen: push(info_operand(read_dict())); break;
      case CMapTokenKind::ArrayOpen: push(info_operand(read_array_of_dicts())); break;
      case CMapTokenKind::Keyword: on_keyword(std::move(token)); break;
      default: operands_.clear(); break;
    }
  }
  if (!has_system_info_) {
    if (auto info = loose_info_.complete()) builder_.set_system_info(std::move(*info));
  }
  return recognised_;
}

void ProgramReader::on_keyword(CMapToken token) {
  const std::string_view word = base::text_view(token.keyword);
  for (const SectionForm& form : kSections) {
    if (word == form.begin) {
      recognised_ = true;
      operands_.clear();
      read_section(form);
      return;
    }
  }
  if (word == "begincmap") recognised_ = true;
  if (word == "def") on_def();
  if (word == "usecmap") on_usecmap();
  operands_.clear();
}

void ProgramReader::on_def() {
  if (operands_.size() < 2) return;
  const Operand& key = operands_[operands_.size() - 2];
  const Operand& value = operands_.back();
  if (key.token.kind != CMapTokenKind::Name) return;
  const std::string_view name = base::text_view(key.token.name.bytes());
  if (name == "WMode" && value.token.kind == CMapTokenKind::Integer) {
    builder_.set_writing_mode(value.token.integer == 1 ? WritingMode::Vertical : WritingMode::Horizontal);
  } else if (name == "CIDSystemInfo" && value.info) {
    if (auto info = value.info->complete()) {
      builder_.set_system_info(std::move(*info));
      has_system_info_ = true;
    }
  } else {
    loose_info_.take(name, value.token);
  }
}

void ProgramReader::on_usecmap() {
  recognised_ = true;
  if (operands_.empty() || operands_.back().token.kind != CMapTokenKind::Name) return;
  const Bytes name = operands_.back().token.name.bytes();
  if (use_.chain.size() >= kMaxUsecmapDepth) return;
  for (const auto& outer : use_.chain) {
    if (std::ranges::equal(outer, name)) return;  // a cycle: this CMap is being read already
  }
  std::vector<std::uint8_t> key(name.begin(), name.end());
  auto known = use_.read.find(key);
  if (known == use_.read.end()) {
    if (use_.read.size() >= kMaxUsecmapReads) return;
    std::shared_ptr<const CMap> used;
    if (const std::optional<base::SharedBytes> data = use_.source(name)) {
      use_.chain.push_back(key);
      if (auto cmap = read_any(data->span(), use_)) used = std::make_shared<const CMap>(std::move(*cmap));
      use_.chain.pop_back();
    }
    known = use_.read.emplace(std::move(key), std::move(used)).first;
  }
  if (known->second && !builder_.add_used(*known->second)) stop_ = true;
}

PartialSystemInfo ProgramReader::read_dict() {
  PartialSystemInfo info;
  std::optional<std::string> key;
  for (;;) {
    CMapToken token = next();
    if (token.kind == CMapTokenKind::DictClose || stops_here(token)) return info;
    if (token.kind == CMapTokenKind::DictOpen || token.kind == CMapTokenKind::ArrayOpen) {
      skip_nested();
      key.reset();
    } else if (key) {
      info.take(*key, token);
      key.reset();
    } else if (token.kind == CMapTokenKind::Name) {
      key.emplace(base::text_view(token.name.bytes()));
    }
  }
}

std::optional<PartialSystemInfo> ProgramReader::read_array_of_dicts() {
  std::optional<PartialSystemInfo> first;
  for (;;) {
    CMapToken token = next();
    if (token.kind == CMapTokenKind::ArrayClose || stops_here(token)) return first;
    if (token.kind == CMapTokenKind::DictOpen) {
      PartialSystemInfo info = read_dict();
      if (!first) first = std::move(info);
    } else if (token.kind == CMapTokenKind::ArrayOpen) {
      skip_nested();
    }
  }
}

// After an opening "[" or "<<": up to its matching close, counting instead of recursing.
void ProgramReader::skip_nested() {
  std::size_t depth = 1;
  while (depth > 0) {
    CMapToken token = next();
    if (stops_here(token)) return;
    if (token.kind == CMapTokenKind::ArrayOpen || token.kind == CMapTokenKind::DictOpen) ++depth;
    if (token.kind == CMapTokenKind::ArrayClose || token.kind == CMapTokenKind::DictClose) --depth;
  }
}

void ProgramReader::read_section(const SectionForm& form) {
  Item items[3];
  std::size_t count = 0;
  while (!stop_) {
    CMapToken token = next();
    if (token.is_keyword(form.end) || stops_here(token)) return;
    Item& item = items[count];
    item = Item{};
    if (token.kind == CMapTokenKind::String) {
      item.kind = Item::Kind::Code;
      item.string = std::move(token.string);
    } else if (token.kind == CMapTokenKind::Integer) {
      item.kind = Item::Kind::Integer;
      item.integer = token.integer;
    } else if (token.kind == CMapTokenKind::ArrayOpen) {
      item = read_array_item();
    }
    // A group starts with a code: anything else there is skipped on its own, so one stray
    // token does not shift every later group.
    if (count == 0 && item.kind != Item::Kind::Code) continue;
    if (++count < form.group_size) continue;
    count = 0;
    if (!apply(form, items)) stop_ = true;
  }
}

Item ProgramReader::read_array_item() {
  Item item;
  item.kind = Item::Kind::Array;
  for (;;) {
    CMapToken token = next();
    if (token.kind == CMapTokenKind::ArrayClose || stops_here(token)) return item;
    if (token.kind == CMapTokenKind::ArrayOpen || token.kind == CMapTokenKind::DictOpen) skip_nested();
    if (item.array.size() >= kMaxArrayTexts) continue;
    if (token.kind == CMapTokenKind::String) {
      item.array.emplace_back(std::move(token.string));
    } else {
      item.array.emplace_back();  // maps nothing, but takes its code
    }
  }
}

// False only when the builder is full.
bool ProgramReader::apply(const SectionForm& form, const Item* items) {
  const Bytes first = items[0].string.bytes();
  const auto low = code_of(first);
  if (!low) return true;
  const std::size_t length = first.size();
  const auto cid_of = [](const Item& item) -> std::optional<std::uint32_t> {
    if (item.kind != Item::Kind::Integer || item.integer < 0 || item.integer > 0xFFFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(item.integer);
  };
  // The second code of a range: a string of the same length as the first.
  std::optional<std::uint32_t> high;
  if (form.group_size == 3 && items[1].kind == Item::Kind::Code && items[1].string.size() == length) {
    high = code_of(items[1].string.bytes());
  }
  switch (form.section) {
    case Section::Codespace: {
      if (items[1].kind != Item::Kind::Code || items[1].string.size() != length) return true;
      return builder_.add_codespace(length, *low, *code_of(items[1].string.bytes()));
    }
    case Section::CidChar:
      if (const auto cid = cid_of(items[1])) return builder_.add_cid(length, *low, *low, *cid);
      return true;
    case Section::NotdefChar:
      if (const auto cid = cid_of(items[1])) return builder_.add_notdef(length, *low, *low, *cid);
      return true;
    case Section::CidRange:
      if (const auto cid = cid_of(items[2]); cid && high) return builder_.add_cid(length, *low, *high, *cid);
      return true;
    case Section::NotdefRange:
      if (const auto cid = cid_of(items[2]); cid && high) return builder_.add_notdef(length, *low, *high, *cid);
      return true;
    case Section::BfChar:
      if (items[1].kind != Item::Kind::Code) return true;
      decode_utf16be(items[1].string.bytes(), text_);
      return builder_.add_unicode(length, *low, *low, text_);
    case Section::BfRange:
      if (!high || *high < *low) return true;
      return apply_bfrange(length, *low, *high, items[2]);
  }
  return true;
}

bool ProgramReader::apply_bfrange(std::size_t length, std::uint32_t low, std::uint32_t high, const Item& destination) {
  if (destination.kind == Item::Kind::Code) {
    if (high - low > kMaxBfRangeSpan) return true;
    decode_utf16be(destination.string.bytes(), text_);
    return builder_.add_unicode(length, low, high, text_);
  }
  if (destination.kind != Item::Kind::Array) return true;
  // One text per code from `low`; texts past `high` are ignored, codes past the array unmapped.
  const std::uint64_t count = std::min<std::uint64_t>(destination.array.size(), std::uint64_t{high} - low + 1);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto& text = destination.array[i];
    if (!text) continue;
    decode_utf16be(text->bytes(), text_);
    const auto code = static_cast<std::uint32_t>(low + i);
    if (!builder_.add_unicode(length, code, code, text_)) return false;
  }
  return true;
}

std::expected<CMap, CMapError> read_any(Bytes data, UseContext& use) {
  if (is_compact_cmap(data)) return read_compact_cmap(data);
  CMapBuilder builder;
  ProgramReader reader(data, builder, use);
  if (!reader.run()) return std::unexpected(CMapError::NotACMap);
  return std::move(builder).finish();
}

}  // namespace

std::expected<CMap, CMapError> read_cmap_data(std::span<const std::uint8_t> data, const CMapDataSource& used_cmaps) {
  UseContext use{used_cmaps, {}, {}};
  return read_any(data, use);
}

}  // namespace quirelet::pdf_interpret

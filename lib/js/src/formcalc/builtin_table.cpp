// The names of the built-in function library and the entries that run them.
#include <cstdint>
#include <string_view>

#include "library/entries.hpp"
#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

// A name of up to 16 bytes as two words, the first byte lowest, so that a name is compared with
// a known one in at most two integer comparisons and never character by character.
struct NameWords {
  // The first eight bytes of the name. Shorter names leave the upper bytes zero, so abs is held as
  // 0x736261.
  std::uint64_t head = 0;
  // Bytes nine to sixteen, or zero for names of up to eight bytes: unitvalue leaves only its last
  // letter here, 0x65.
  std::uint64_t tail = 0;
  // The words do not record a length, so a name with trailing zero bytes would equal the shorter
  // one. find_formcalc_builtin compares only names of equal size, which rules that out.
  friend constexpr bool operator==(const NameWords&, const NameWords&) = default;
};

// Packs by shifts rather than by copying memory, which keeps it usable at compile time and gives
// the same word whatever the byte order of the machine.
constexpr std::uint64_t word_of(std::string_view bytes) noexcept {
  std::uint64_t word = 0;
  // The bound of 8 also keeps the shift below 64, as a shift by the full width would be undefined.
  // The cast to unsigned char keeps a byte above 0x7F from spreading sign bits into the higher
  // bytes.
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return word;
}

// Bytes after the sixteenth are dropped, so two long names with the same start would give equal
// words. The switch on the size keeps such names from being compared.
constexpr NameWords words_of(std::string_view name) noexcept {
  // The size test comes first because substr(8) throws when the name is shorter than eight bytes,
  // and this function is noexcept.
  return {word_of(name.substr(0, 8)), name.size() > 8 ? word_of(name.substr(8)) : 0};
}

// Being consteval, it turns each table name into a constant, so a lookup packs only the name asked
// for at run time.
consteval NameWords known(std::string_view name) {
  return words_of(name);
}

}  // namespace

// The network functions get, post and put are refused before the library is asked, because
// their message names them as the script wrote them.
FormCalcBuiltin find_formcalc_builtin(std::string_view lower_name) noexcept {
  using namespace formcalc;
  // Expects a name already in lowercase: ABS packs to other words than abs and is not found.
  // formcalc_builtins lowers it first.
  const NameWords words = words_of(lower_name);
  // A new name must go under the case of its exact byte count, or it is not found.
  switch (lower_name.size()) {
    case 2:
      if (words == known("at")) return call_at;
      if (words == known("fv")) return call_fv;
      if (words == known("pv")) return call_pv;
      return nullptr;
    case 3:
      if (words == known("abs")) return call_abs;
      if (words == known("apr")) return call_apr;
      if (words == known("avg")) return call_avg;
      if (words == known("len")) return call_len;
      if (words == known("max")) return call_max;
      if (words == known("min")) return call_min;
      if (words == known("mod")) return call_mod;
      if (words == known("npv")) return call_npv;
      if (words == known("pmt")) return call_pmt;
      if (words == known("ref")) return call_ref;
      if (words == known("str")) return call_str;
      if (words == known("sum")) return call_sum;
      return nullptr;
    case 4:
      if (words == known("ceil")) return call_ceil;
      if (words == known("date")) return call_date;
      if (words == known("eval")) return call_eval;
      if (words == known("ipmt")) return call_ipmt;
      if (words == known("left")) return call_left;
      if (words == known("ppmt")) return call_ppmt;
      if (words == known("rate")) return call_rate;
      if (words == known("term")) return call_term;
      if (words == known("time")) return call_time;
      if (words == known("uuid")) return call_uuid;
      return nullptr;
    case 5:
      if (words == known("count")) return call_count;
      if (words == known("cterm")) return call_cterm;
      if (words == known("floor")) return call_floor;
      if (words == known("lower")) return call_lower;
      if (words == known("ltrim")) return call_ltrim;
      if (words == known("oneof")) return call_oneof;
      if (words == known("parse")) return call_parse;
      if (words == known("right")) return call_right;
      if (words == known("round")) return call_round;
      if (words == known("rtrim")) return call_rtrim;
      if (words == known("space")) return call_space;
      if (words == known("stuff")) return call_stuff;
      if (words == known("upper")) return call_upper;
      return nullptr;
    case 6:
      if (words == known("choose")) return call_choose;
      if (words == known("concat")) return call_concat;
      if (words == known("decode")) return call_decode;
      if (words == known("encode")) return call_encode;
      if (words == known("exists")) return call_exists;
      if (words == known("format")) return call_format;
      if (words == known("substr")) return call_substr;
      if (words == known("within")) return call_within;
      return nullptr;
    case 7:
      if (words == known("datefmt")) return call_datefmt;
      if (words == known("replace")) return call_replace;
      if (words == known("timefmt")) return call_timefmt;
      if (words == known("wordnum")) return call_wordnum;
      return nullptr;
    case 8:
      if (words == known("date2num")) return call_date2num;
      if (words == known("hasvalue")) return call_hasvalue;
      if (words == known("num2date")) return call_num2date;
      if (words == known("num2time")) return call_num2time;
      if (words == known("time2num")) return call_time2num;
      if (words == known("unittype")) return call_unittype;
      return nullptr;
    case 9:
      if (words == known("unitvalue")) return call_unitvalue;
      return nullptr;
    case 10:
      if (words == known("num2gmtime")) return call_num2time;
      return nullptr;
    case 11:
      if (words == known("isodate2num")) return call_isodate2num;
      if (words == known("isotime2num")) return call_time2num;
      return nullptr;
    case 12:
      // The local names are aliases: they run the same entries as datefmt and timefmt.
      if (words == known("localdatefmt")) return call_datefmt;
      if (words == known("localtimefmt")) return call_timefmt;
      return nullptr;
    default: return nullptr;
  }
}

}  // namespace quirelet::js

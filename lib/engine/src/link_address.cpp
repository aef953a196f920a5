/*
 * Decides whether an address typed for a link can be accepted, and inspects the host of web
 * addresses. check_link_address trims the text, refuses it for length, hidden characters or
 * scheme, and then takes one of two paths. Web addresses need a typed authority and a host that
 * the URL parser also finds; mailto addresses are searched for file attachments and encoded
 * instructions, layer by layer as percent-encoding is undone. analyse_link_host also tells whether
 * a host has punycode labels and whether one of them mixes scripts. The helpers share no state,
 * and the string views they return point into the caller's address.
 */
#include "quirelet/engine/link_address.hpp"

#include <unicode/uscript.h>

#include <algorithm>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "url_parse.hpp"

namespace quirelet::engine {
namespace {

// Counted in code points, not bytes, so an address of 2048 two-byte characters still passes.
constexpr std::size_t kMaxAddressCharacters = 2048;
// Decoding rounds of a mailto address before the last layer's verdict stands.
constexpr int kMaxMailtoDecodings = 8;

// Covers control characters, white space other than the plain space, zero-width characters, and
// marks that change text direction. A no-break space (U+00A0) is refused here, while a plain space
// passes and is tested separately in the authority.
bool is_invisible(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  if (c != U' ' && base::is_unicode_white_space(c)) return true;
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

using url::lower_ascii;

// The bytes that percent-decoding gives, read as UTF-8 with invalid sequences replaced.
std::string percent_decode_lossy(std::string_view text) {
  const std::string bytes = url::percent_decode(text);
  return base::utf8_lossy(base::byte_view(bytes));
}

// Hyphen and underscore join words, so check_mailto_layer reads "attach-file" as one word that
// starts with "attach".
bool is_word_character(char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '-';
}

// A character's scripts, with the combined writing systems the scripts of East Asia take part in,
// so that a label mixing Han with Hiragana or Hangul counts as one system. None for characters
// every script shares (Common, Inherited), which take no part in the test.
std::optional<std::vector<UScriptCode>> augmented_scripts(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU reports a failure if a character has more scripts than fit, and the empty set returned
  // then makes the label count as mixed.
  UScriptCode codes[32];
  const int count = uscript_getScriptExtensions(static_cast<UChar32>(c), codes, 32, &status);
  std::vector<UScriptCode> scripts;
  if (U_FAILURE(status) || count <= 0) return scripts;
  // No value means the character is ignored, which differs from an empty set: an empty set empties
  // the whole intersection. Digits and hyphens therefore never make a label mixed.
  if (count == 1 && (codes[0] == USCRIPT_COMMON || codes[0] == USCRIPT_INHERITED)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    const UScriptCode code = codes[i];
    if (code == USCRIPT_UNKNOWN) continue;
    scripts.push_back(code);
    if (code == USCRIPT_HAN) {
      scripts.insert(scripts.end(), {USCRIPT_JAPANESE, USCRIPT_KOREAN, USCRIPT_HAN_WITH_BOPOMOFO});
    } else if (code == USCRIPT_HIRAGANA || code == USCRIPT_KATAKANA) {
      scripts.push_back(USCRIPT_JAPANESE);
    } else if (code == USCRIPT_HANGUL) {
      scripts.push_back(USCRIPT_KOREAN);
    } else if (code == USCRIPT_BOPOMOFO) {
      scripts.push_back(USCRIPT_HAN_WITH_BOPOMOFO);
    }
  }
  // The set must be sorted and free of duplicates, because contains uses a binary search and
  // resolved_scripts a sorted intersection.
  std::ranges::sort(scripts);
  const auto [first, last] = std::ranges::unique(scripts);
  scripts.erase(first, last);
  return scripts;
}

bool contains(const std::vector<UScriptCode>& set, UScriptCode code) {
  return std::ranges::binary_search(set, code);
}

// The intersection of the characters' script sets; none when no character took part.
std::optional<std::vector<UScriptCode>> resolved_scripts(const std::vector<std::vector<UScriptCode>>& sets) {
  std::optional<std::vector<UScriptCode>> resolved;
  for (const auto& set : sets) {
    // The first set is taken whole. Starting from an empty set instead would make every
    // intersection empty.
    if (!resolved) {
      resolved = set;
      continue;
    }
    std::vector<UScriptCode> both;
    std::ranges::set_intersection(*resolved, set, std::back_inserter(both));
    resolved = std::move(both);
  }
  return resolved;
}

// A label is mixed when no script is common to its characters, with one exception: Latin may stand
// beside one East Asian writing system. Latin with Cyrillic leaves {Cyrillic} once Latin is set
// aside, so it is mixed. Latin with Han leaves a set that holds Japanese, so it is not.
bool label_mixes_scripts(std::u32string_view label) {
  std::vector<std::vector<UScriptCode>> sets;
  for (const char32_t c : label) {
    if (auto scripts = augmented_scripts(c)) sets.push_back(std::move(*scripts));
  }
  const auto all = resolved_scripts(sets);
  // Either no character took part, or at least one script covers all that did.
  if (!all || !all->empty()) return false;
  // Drops the sets of characters that can be Latin, so the rest are judged among themselves.
  // Hiragana with Hangul still fails, as Japanese and Korean don't intersect.
  std::erase_if(sets, [](const std::vector<UScriptCode>& set) { return contains(set, USCRIPT_LATIN); });
  const auto without_latin = resolved_scripts(sets);
  if (!without_latin) return true;
  return !(contains(*without_latin, USCRIPT_JAPANESE) || contains(*without_latin, USCRIPT_KOREAN) ||
           contains(*without_latin, USCRIPT_HAN_WITH_BOPOMOFO));
}

// Labels are judged one by one, so a Cyrillic label before a Latin top-level domain is not mixing.
bool mixes_scripts(std::u32string_view host) {
  std::size_t start = 0;
  while (start <= host.size()) {
    const std::size_t dot = host.find(U'.', start);
    const std::size_t end = dot == std::u32string_view::npos ? host.size() : dot;
    if (label_mixes_scripts(host.substr(start, end - start))) return true;
    if (dot == std::u32string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

bool has_punycode_label(std::string_view host) {
  std::size_t start = 0;
  while (true) {
    // Compared in lower case, so "XN--" counts too. After a trailing dot, start equals the size,
    // which substr accepts and answers with an empty view.
    if (lower_ascii(host.substr(start, 4)) == "xn--") return true;
    const std::size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

}  // namespace

// The texts are clauses without a capital or full stop, to be set into a longer sentence. The
// scheme appears as check_link_address stored it, in lower case.
std::string LinkAddressError::describe() const {
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, Empty>) return "the address is empty";
        if constexpr (std::is_same_v<T, TooLong>) {
          return "the address is " + std::to_string(kind.characters) + " characters long";
        }
        if constexpr (std::is_same_v<T, InvisibleCharacters>) {
          return "the address contains hidden or invisible characters";
        }
        if constexpr (std::is_same_v<T, Incomplete>) return "the address isn't a complete web or email address";
        if constexpr (std::is_same_v<T, UnsupportedScheme>) return "it is a \u201c" + kind.scheme + ":\u201d address";
        if constexpr (std::is_same_v<T, AttachesFile>) {
          return "it asks your email app to attach or insert a file from your computer";
        }
        if constexpr (std::is_same_v<T, EncodedInstructions>) {
          return "it contains encoded text that some email apps turn into other instructions";
        }
      },
      kind_);
}

std::optional<std::string_view> url_authority(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = lower_ascii(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (address.substr(colon + 1, 2) != "//") return std::nullopt;
  const std::string_view rest = address.substr(colon + 3);
  // A backslash ends the authority as a slash does, which is how URL parsers following the WHATWG
  // standard read web addresses.
  return rest.substr(0, rest.find_first_of("/?#\\"));
}

std::optional<std::string_view> typed_url_host(std::string_view address) {
  const auto authority = url_authority(address);
  if (!authority) return std::nullopt;
  std::string_view host = *authority;
  // The last "@" counts, so whatever stands before it is user information and not part of the
  // host.
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  // An IPv6 host keeps its brackets, and its inner colons aren't taken for the start of a port:
  // "[::1]:80" gives "[::1]".
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return std::nullopt;
  return host;
}

// Checks the text at a single stage of decoding; check_mailto_text calls it again after each
// round.
std::expected<void, LinkAddressError> check_mailto_layer(std::string_view text) {
  // "=?" with a later "?=" is the frame of a MIME encoded word. The search for the end starts past
  // both opening characters, so "=?=" alone doesn't match.
  if (const std::size_t open = text.find("=?");
      open != std::string_view::npos && text.find("?=", open + 2) != std::string_view::npos) {
    return std::unexpected(LinkAddressError::EncodedInstructions{});
  }
  for (std::size_t slash = text.find('\\'); slash != std::string_view::npos; slash = text.find('\\', slash + 1)) {
    // A backslash before a digit or an x reads as a numeric character escape. At the end of the
    // text, next is a null character, which matches neither.
    const char next = slash + 1 < text.size() ? text[slash + 1] : '\0';
    if (is_ascii_digit(next) || next == 'x' || next == 'X')
      return std::unexpected(LinkAddressError::EncodedInstructions{});
  }
  const std::string lower = lower_ascii(text);
  for (std::size_t i = 0; i < lower.size();) {
    if (!is_word_character(lower[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < lower.size() && is_word_character(lower[end])) ++end;
    const std::string_view word = std::string_view(lower).substr(i, end - i);
    // Matching the start of the word also catches "attachment" and "insertfile".
    if (word.size() >= 6 && (word.starts_with("attach") || word.starts_with("insert"))) {
      // Spaces, tabs, quotes and plus signs may stand between the word and its equals sign.
      // Without an equals sign the word is ordinary text, so "attached file" in a subject passes.
      std::size_t next = end;
      while (next < lower.size() && std::string_view("\t \"'+").find(lower[next]) != std::string_view::npos) ++next;
      if (next < lower.size() && lower[next] == '=') return std::unexpected(LinkAddressError::AttachesFile{});
    }
    i = end;
  }
  return {};
}

// Checks the text as given, then again after each percent-decoding until decoding changes nothing.
// "%2561ttach=x" becomes "%61ttach=x" and then "attach=x", which the third check refuses.
std::expected<void, LinkAddressError> check_mailto_text(std::string_view text) {
  std::string layer(text);
  for (int decodings = 0;; ++decodings) {
    if (auto checked = check_mailto_layer(layer); !checked) return checked;
    // Tested after the check, so eight decodings mean nine checked layers.
    if (decodings == kMaxMailtoDecodings) return {};
    std::string decoded = percent_decode_lossy(layer);
    if (decoded == layer) return {};
    layer = std::move(decoded);
  }
}

// The typed text must itself show an authority with a host before the parser's reading is used.
// The host returned is the parser's, not the typed one.
std::optional<LinkHost> analyse_link_host(std::string_view address) {
  if (!typed_url_host(address)) return std::nullopt;
  const auto parsed = url::parse_url(address);
  if (!parsed || !parsed->host) return std::nullopt;
  LinkHost result{*parsed->host, false, false};
  if (!has_punycode_label(result.host)) return result;
  result.internationalized = true;
  const auto unicode = url::domain_to_unicode(result.host);
  // A host that can't be turned back into Unicode counts as mixed.
  result.mixed_scripts = !unicode || mixes_scripts(*unicode);
  return result;
}

// The order of the tests decides which error is reported when several apply: length comes before
// hidden characters, and both come before the scheme.
std::expected<std::string, LinkAddressError> check_link_address(std::string_view address) {
  const std::string_view trimmed = base::trim_unicode_white_space(address);
  if (trimmed.empty()) return std::unexpected(LinkAddressError::Empty{});
  std::uint64_t characters = 0;
  bool invisible = false;
  base::for_each_code_point(trimmed, [&](char32_t c) {
    ++characters;
    invisible = invisible || is_invisible(c);
  });
  if (characters > kMaxAddressCharacters) return std::unexpected(LinkAddressError::TooLong{characters});
  if (invisible) return std::unexpected(LinkAddressError::InvisibleCharacters{});

  const std::size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos || !url::is_url_scheme(trimmed.substr(0, colon))) {
    return std::unexpected(LinkAddressError::Incomplete{});
  }
  const std::string scheme = lower_ascii(trimmed.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "mailto") {
    return std::unexpected(LinkAddressError::UnsupportedScheme{scheme});
  }
  if (scheme == "mailto") {
    if (colon + 1 == trimmed.size()) return std::unexpected(LinkAddressError::Incomplete{});
  } else {
    const auto authority = url_authority(trimmed);
    // The hidden-character test lets plain spaces through, so they are refused here within the
    // authority; later parts of the address may hold them.
    if (!authority || authority->find(' ') != std::string_view::npos || !analyse_link_host(trimmed)) {
      return std::unexpected(LinkAddressError::Incomplete{});
    }
  }
  // For mailto this is the first time the URL parser sees the address. The parser must also agree
  // with the scheme read from the text.
  const auto parsed = url::parse_url(trimmed);
  if (!parsed || parsed->scheme != scheme) return std::unexpected(LinkAddressError::Incomplete{});
  if (scheme == "mailto") {
    if (auto checked = check_mailto_text(trimmed.substr(colon + 1)); !checked) return std::unexpected(checked.error());
  }
  // Returns the text as typed apart from the trimming, not the parser's form of it.
  return std::string(trimmed);
}

}  // namespace quirelet::engine

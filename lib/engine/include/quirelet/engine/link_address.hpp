#pragma once
// The gate every address a document asks to open passes before the window program offers to
// open it: only complete web and email addresses, without hidden characters, file attachments or
// encoded instructions for the email program. Pure functions of the text.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace quirelet::engine {

class LinkAddressError {
 public:
  struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
  };
  struct TooLong {
    std::uint64_t characters = 0;
    friend bool operator==(const TooLong&, const TooLong&) = default;
  };
  struct InvisibleCharacters {
    friend bool operator==(const InvisibleCharacters&, const InvisibleCharacters&) = default;
  };
  struct Incomplete {
    friend bool operator==(const Incomplete&, const Incomplete&) = default;
  };
  struct UnsupportedScheme {
    std::string scheme;  // lower case
    friend bool operator==(const UnsupportedScheme&, const UnsupportedScheme&) = default;
  };
  struct AttachesFile {
    friend bool operator==(const AttachesFile&, const AttachesFile&) = default;
  };
  struct EncodedInstructions {
    friend bool operator==(const EncodedInstructions&, const EncodedInstructions&) = default;
  };
  using Kind = std::variant<Empty, TooLong, InvisibleCharacters, Incomplete, UnsupportedScheme, AttachesFile,
                            EncodedInstructions>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  LinkAddressError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  // The reason shown after the window program's sentence naming the request's source.
  [[nodiscard]] std::string describe() const;
  friend bool operator==(const LinkAddressError&, const LinkAddressError&) = default;

 private:
  Kind kind_;
};

// The host of a web address as a URL parser writes it, with the two facts that choose the warning
// about letters of other alphabets.
struct LinkHost {
  std::string host;
  // Some label is in its "xn--" form.
  bool internationalized = false;
  // The Unicode form cannot be made, or one label mixes writing systems.
  bool mixed_scripts = false;
  friend bool operator==(const LinkHost&, const LinkHost&) = default;
};

// The trimmed address as typed, or why it may not be opened.
[[nodiscard]] std::expected<std::string, LinkAddressError> check_link_address(std::string_view address);
// None when the address has no host as typed or does not parse as a URL.
[[nodiscard]] std::optional<LinkHost> analyse_link_host(std::string_view address);

// The authority of an http or https address: after "//", up to the first "/", "?", "#" or "\".
[[nodiscard]] std::optional<std::string_view> url_authority(std::string_view address);
// The host inside that authority, as typed; none when empty.
[[nodiscard]] std::optional<std::string_view> typed_url_host(std::string_view address);
// The part of a mailto address after its colon, checked as typed and after each of up to eight
// rounds of percent-decoding.
[[nodiscard]] std::expected<void, LinkAddressError> check_mailto_text(std::string_view text);
[[nodiscard]] std::expected<void, LinkAddressError> check_mailto_layer(std::string_view text);

}  // namespace quirelet::engine

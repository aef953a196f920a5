// The control channel's protocol without a socket or a window: request lines in, response lines
// out, and the token guarding the way to the window.
#include "quirelet/ui/control/control_protocol.hpp"

#include <gtest/gtest.h>

#include <array>

namespace quirelet::ui::control {
namespace {

using nlohmann::json;

// The tests rely on its digits: it must not end in 'e' or start with '1', or the wrong tokens made
// from it below would equal it.
const std::string kToken = "00112233445566778899aabbccddeeff";

class Session : public ::testing::Test {
 protected:
  // The lambda writes to calls_, which is constructed after session_, so it may run only once the
  // fixture is complete, as it does when a test calls say().
  ControlConnection session_{kToken, [this](std::string method, json params) -> std::optional<ControlReply> {
                               calls_.push_back(method);
                               if (method == "slow") return std::nullopt;
                               if (method == "bad") return ControlReply(std::unexpected(std::string("it failed")));
                               return ControlReply(json{{"echo", params}});
                             }};
  std::vector<std::string> calls_;

  // An empty optional means that the line gets no response at all, as opposed to an error
  // response.
  std::optional<std::string> say(std::string_view line) { return session_.answer(line); }
  // The connection answers this call itself, so "auth" does not show up in calls_ here.
  void authenticate() { ASSERT_TRUE(say(R"({"id":1,"method":"auth","params":{"token":")" + kToken + "\"}}")); }
};

TEST_F(Session, NothingReachesTheWindowBeforeTheToken) {
  // Responses are compared as exact text. The JSON library writes object keys in sorted order, so
  // "error" comes before "id" and "jsonrpc", and "result" comes last.
  const std::string refused = R"("error":{"code":-32001,"message":"authenticate first: auth {token}"})";
  std::string last_digit_wrong = kToken;
  // Same length and the first 31 digits right, so only a comparison that reaches the last digit
  // refuses it.
  last_digit_wrong.back() = 'e';
  // Every refusal reads the same, whether the token is wrong, short, a number or in an array, or
  // the method is not auth. "Auth" with the right token fails because method names are
  // case-sensitive. The id is echoed as sent, or null if there is none.
  const struct {
    std::string line;
    std::string response;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ui.state"})", "{" + refused +
                                                              R"(,"id":7,"jsonrpc":"2.0"})"
                                                              "\n"},
      {R"({"id":"a","method":"auth","params":{"token":")" + last_digit_wrong + "\"}}",
       "{" + refused +
           R"(,"id":"a","jsonrpc":"2.0"})"
           "\n"},
      {R"({"method":"auth","params":{"token":")" + kToken.substr(1) + "\"}}", "{" + refused +
                                                                                  R"(,"id":null,"jsonrpc":"2.0"})"
                                                                                  "\n"},
      {R"({"id":2,"method":"Auth","params":{"token":")" + kToken + "\"}}", "{" + refused +
                                                                               R"(,"id":2,"jsonrpc":"2.0"})"
                                                                               "\n"},
      {R"({"id":3,"method":"auth","params":{"token":7}})", "{" + refused +
                                                               R"(,"id":3,"jsonrpc":"2.0"})"
                                                               "\n"},
      {R"({"id":4,"method":"auth","params":[")" + kToken + "\"]}", "{" + refused +
                                                                       R"(,"id":4,"jsonrpc":"2.0"})"
                                                                       "\n"},
      {"[1,2]", "{" + refused +
                    R"(,"id":null,"jsonrpc":"2.0"})"
                    "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(say(c.line), c.response);
  }
  // The responses alone would not show whether a refused call had still been passed on.
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(session_.authenticated());
  // The seven refusals above do not lock the connection: the right token is still accepted. The
  // trailing carriage return is whitespace to the JSON parser.
  EXPECT_EQ(say(R"({"id":1,"method":"auth","params":{"token":")" + kToken + "\"}}\r"),
            R"({"id":1,"jsonrpc":"2.0","result":{"ok":true}})"
            "\n");
  EXPECT_TRUE(session_.authenticated());
}

TEST_F(Session, AuthenticatedCallsAreAnsweredAsTheWindowAnswers) {
  authenticate();
  EXPECT_EQ(say(R"({"id":5,"method":"ui.x","params":{"b":[1,2]}})"),
            R"({"id":5,"jsonrpc":"2.0","result":{"echo":{"b":[1,2]}}})"
            "\n");
  EXPECT_EQ(say(R"({"id":6,"method":"bad"})"),
            R"({"error":{"code":-32000,"message":"it failed"},"id":6,"jsonrpc":"2.0"})"
            "\n");
  // The handler returns at once with no reply, so the test does not wait; the connection turns
  // that empty reply into the timeout error.
  EXPECT_EQ(say(R"({"id":7,"method":"slow"})"),
            R"({"error":{"code":-32002,"message":"the app did not answer within 30 s"},"id":7,"jsonrpc":"2.0"})"
            "\n");
  // A repeated auth goes to the window like any call; a missing method is the empty one.
  EXPECT_TRUE(say(R"({"method":"auth"})"));
  EXPECT_TRUE(say(R"({"id":8,"method":9})"));
  // The failed and unanswered calls are recorded too, and in the order sent. The empty last entry
  // is the request whose method was the number 9.
  EXPECT_EQ(calls_, (std::vector<std::string>{"ui.x", "bad", "slow", "auth", ""}));
}

TEST_F(Session, BlankAndMalformedLines) {
  // Blank lines are skipped silently, even before authentication.
  EXPECT_EQ(say(""), std::nullopt);
  EXPECT_EQ(say("   \t "), std::nullopt);
  // In turn: an object cut short, text after a complete value, a number too large for a double,
  // and 129 nested arrays, one level past the limit.
  const std::vector<std::string> malformed = {R"({"id":)", "{} x", R"({"id":1e99999})",
                                              std::string(129, '[') + std::string(129, ']')};
  for (const std::string& line : malformed) {
    SCOPED_TRACE(line);
    const auto response = say(line);
    ASSERT_TRUE(response.has_value());
    const json value = json::parse(*response);
    // This session never authenticated, so getting the parse error instead of -32001 shows that a
    // line is parsed before the token is checked.
    EXPECT_EQ(value["error"]["code"], -32700);
    EXPECT_EQ(value["id"], nullptr);
    EXPECT_TRUE(value["error"]["message"].get<std::string>().starts_with("parse error: "));
  }
  // 128 levels are still read.
  EXPECT_EQ(json::parse(*say(std::string(128, '[') + std::string(128, ']')))["error"]["code"], -32001);
}

// A request reads its id, method and parameters as sent; what is missing, of another type or not
// in an object reads as null, the empty method and null.
TEST(Request, ReadsIdMethodAndParamsAndTakesWhatIsMissingAsNothing) {
  // A wrong method type does not discard the parameters beside it, and the "jsonrpc" value is not
  // checked. An array holding a request is not unpacked as a batch: it reads as no request at all.
  const struct {
    const char* line;
    json id;
    std::string method;
    json params;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ui.state","params":{"a":[1]}})", 7, "ui.state", {{"a", {1}}}},
      {R"({"id":"x","method":"ui.click"})", "x", "ui.click", nullptr},
      {R"({"method":5,"params":[1,2]})", nullptr, "", {1, 2}},
      {R"({"id":null,"params":"p","jsonrpc":"1.0"})", nullptr, "", "p"},
      {R"([{"id":1,"method":"ui.state"}])", nullptr, "", nullptr},
      {R"("ui.state")", nullptr, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto request = read_control_request(c.line);
    ASSERT_TRUE(request.has_value()) << request.error();
    EXPECT_EQ(request->id, c.id);
    EXPECT_EQ(request->method, c.method);
    EXPECT_EQ(request->params, c.params);
  }
  // Only text that is not valid JSON makes reading fail; valid JSON of an unexpected shape passes,
  // as above.
  EXPECT_FALSE(read_control_request("{\"id\":1,").has_value());
}

TEST(Token, IsThirtyTwoLowercaseDigitsAndComparedWhole) {
  std::array<std::uint8_t, 16> bytes{};
  // Multiples of 17 are the bytes 00, 11, 22 up to ff; 15 * 17 = 255 still fits a byte.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
  // Checks that a byte below 16 keeps its leading zero and that letters come out lowercase.
  bytes[0] = 0x0a;
  EXPECT_EQ(format_token(bytes), "0a112233445566778899aabbccddeeff");
  EXPECT_TRUE(tokens_equal(kToken, kToken));
  // A correct prefix of 31 digits must not pass for the whole token.
  EXPECT_FALSE(tokens_equal(kToken, kToken.substr(0, 31)));
  EXPECT_FALSE(tokens_equal(kToken, "10112233445566778899aabbccddeeff"));
  EXPECT_FALSE(tokens_equal(kToken, ""));
}

TEST(RequestLines, AreCutAtLineFeedsWhateverTheReceivesWere) {
  // The limit of 16 bytes is kept small so that the last feed below can exceed it.
  LineReader reader(16);
  // Without a line feed this stays buffered and is joined with the "c" of the next feed to give
  // "abc". The carriage return before the line feed is dropped.
  reader.feed("ab");
  EXPECT_EQ(reader.next_line(), std::nullopt);
  reader.feed("c\r\nd\n\nrest");
  EXPECT_EQ(reader.next_line(), "abc");
  EXPECT_EQ(reader.next_line(), "d");
  // An empty string is a complete blank line, while an empty optional means that no full line is
  // buffered yet.
  EXPECT_EQ(reader.next_line(), "");
  EXPECT_EQ(reader.next_line(), std::nullopt);
  EXPECT_FALSE(reader.overflowed());
  // Hands out the remainder that no line feed ended, and only once: the second call finds nothing.
  EXPECT_EQ(reader.last_line(), "rest");
  EXPECT_EQ(reader.last_line(), std::nullopt);
  // 17 bytes with no line feed are one over the limit.
  reader.feed(std::string(17, 'x'));
  EXPECT_TRUE(reader.overflowed());
  // An oversized line has its own code, distinct from the -32700 of a line that does not parse.
  EXPECT_EQ(json::parse(oversized_line_response())["error"]["code"], -32600);
}

}  // namespace
}  // namespace quirelet::ui::control

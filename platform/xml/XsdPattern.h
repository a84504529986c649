#pragma once
// A schema `pattern` facet compiled to a deterministic automaton over code points, for the patterns
// whose every construct this matcher knows: literals, escapes (\d \s \S \n \r \t and escaped
// metacharacters), character classes with ranges and negation, '.', groups, alternation and the
// quantifiers ? * + {m} {m,} {m,n}. Semantics are those of schema regular expressions: the whole
// value must match, '^' and '$' are not anchors (patterns using them, or any other construct, are
// refused and stay with libxml2). What it accepts, libxml2 accepts: \d is taken as the ASCII digits
// only (values with other digits are refused here), and libxml2 2.9 accepts a few values outside
// alternatives of counted pieces that are refused here.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class XsdPattern {
 public:
  // Compiles a pattern (UTF-8); null when it uses a construct this matcher does not know or its
  // automaton would grow past a few thousand states.
  static std::unique_ptr<XsdPattern> Compile(std::string_view pattern);

  // True when the whole value (UTF-8) matches; a value that is not valid UTF-8 never matches.
  // The automaton is read-only once compiled: safe from any thread.
  bool Matches(std::string_view value) const;

  // A value the automaton accepts, chosen by `seed` (walks random transitions; used by tests to
  // compare this matcher with libxml2's on values near the pattern's edges).
  std::string Example(uint32_t seed) const;

  // The pattern as given.
  const std::string& Text() const { return text_; }

 private:
  XsdPattern() = default;
  int ClassOf(uint32_t cp) const;

  std::string text_;
  // Code points are split into classes that every character set of the pattern either holds
  // whole or not at all; `bounds_` holds the first code point of each class, ascending.
  std::vector<uint32_t> bounds_;
  uint16_t latin1_[256] = {};
  int classes_ = 0;
  // next_[state * classes_ + class]: the next state, -1 when the value cannot match any more.
  std::vector<int32_t> next_;
  std::vector<bool> accepting_;
  // Fewest code points from each state to an accepting one, -1 when none (for Example).
  std::vector<int> distance_;
};

}  // namespace xml

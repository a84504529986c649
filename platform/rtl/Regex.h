#pragma once
// Regular expressions (Perl-compatible, over PCRE2): one compiled pattern used by any number of
// threads. By default a pattern reads bytes, as the ECMAScript expressions it replaces did; `Utf8`
// reads characters (an input that is not UTF-8 then matches nothing).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// One match: the whole match at [0], then each group (empty where a group took no part).
struct RegexMatch {
  std::vector<std::string_view> groups;
  std::size_t position = 0;  // of the whole match in the text
  std::string_view operator[](std::size_t i) const { return i < groups.size() ? groups[i] : std::string_view(); }
};

class Regex {
 public:
  enum Flags : unsigned { None = 0, Caseless = 1, Utf8 = 2 };
  // Raises EArgumentException "Expressão regular inválida (<pattern>): <reason>".
  explicit Regex(std::string_view pattern, unsigned flags = None);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The whole text matches.
  bool Matches(std::string_view text) const;
  // The first match anywhere in the text, into `match` when given.
  bool Search(std::string_view text, RegexMatch* match = nullptr) const;
  // Every match, left to right, none overlapping (an empty match moves on by one character).
  std::vector<RegexMatch> FindAll(std::string_view text) const;
  // The text with every match replaced: "$n" (0-9) is group n, "$$" a dollar.
  std::string ReplaceAll(std::string_view text, std::string_view replacement) const;

 private:
  bool MatchAt(std::string_view text, std::size_t start, unsigned options, RegexMatch* match) const;
  // The same with the caller's match data (a walk over every match keeps one).
  struct MatchData;
  bool MatchWith(MatchData& data, std::string_view text, std::size_t start, unsigned options,
                 RegexMatch* match) const;
  struct Code;
  std::unique_ptr<Code> code_;
  bool utf8_ = false;
};

}  // namespace rtl

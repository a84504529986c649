/*
 * Compiles a pattern once with PCRE2 and runs it over texts, with views into the caller's text as
 * results. The searching methods end in MatchWith, which turns PCRE2's offsets into groups;
 * ReplaceAll builds on FindAll. The compiled code is only read after construction, and match data
 * is created per call, so concurrent calls share nothing they write to. The text must outlive the
 * matches taken from it.
 */
#include "platform/rtl/Regex.h"

// Must come before pcre2.h, which uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

struct Regex::Code {
  pcre2_code* re = nullptr;
  ~Code() { pcre2_code_free(re); }
};

struct Regex::MatchData {
  pcre2_match_data* md;
  explicit MatchData(const pcre2_code* re) : md(pcre2_match_data_create_from_pattern(re, nullptr)) {
    if (!md) throw Exception("Sem memória para a expressão regular.");
  }
  ~MatchData() { pcre2_match_data_free(md); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
};

Regex::Regex(std::string_view pattern, unsigned flags) : code_(std::make_unique<Code>()), utf8_(flags & Utf8) {
  int err = 0;
  PCRE2_SIZE at = 0;
  const uint32_t options = (flags & Caseless ? PCRE2_CASELESS : 0u) | (utf8_ ? PCRE2_UTF : 0u);
  code_->re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err, &at, nullptr);
  // Throwing here still frees the Code object, since code_ is already constructed.
  if (!code_->re) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    throw EArgumentException(
        Format("Expressão regular inválida (%s): %s", {std::string(pattern), std::string(reinterpret_cast<char*>(buf))}));
  }
}

// Defaulted here because unique_ptr needs the complete Code type to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::MatchAt(std::string_view text, std::size_t start, unsigned options, RegexMatch* match) const {
  MatchData data(code_->re);
  return MatchWith(data, text, start, options, match);
}

bool Regex::MatchWith(MatchData& data, std::string_view text, std::size_t start, unsigned options,
                      RegexMatch* match) const {
  const int rc = pcre2_match(code_->re, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, options,
                             data.md, nullptr);
  // Negative covers errors as well as no match, so a text refused as bad UTF-8 also gives false.
  if (rc < 0) return false;
  if (match) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.md);
    const uint32_t pairs = pcre2_get_ovector_count(data.md);
    match->groups.assign(pairs, std::string_view());
    for (uint32_t i = 0; i < pairs; ++i)
      if (ov[2 * i] != PCRE2_UNSET) match->groups[i] = text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]);
    match->position = ov[0];
  }
  return true;
}

bool Regex::Matches(std::string_view text) const {
  return MatchAt(text, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED, nullptr);
}

bool Regex::Search(std::string_view text, RegexMatch* match) const { return MatchAt(text, 0, 0, match); }

std::vector<RegexMatch> Regex::FindAll(std::string_view text) const {
  std::vector<RegexMatch> all;
  MatchData data(code_->re);  // one for the whole walk
  std::size_t start = 0;
  // `<=` lets an empty match at the very end be found: "a*" on "ab" gives "a" at 0, then empty
  // matches at 1 and 2.
  while (start <= text.size()) {
    RegexMatch m;
    if (!MatchWith(data, text, start, 0, &m)) break;
    std::size_t next = m.position + m[0].size();
    if (m[0].empty()) {
      // An empty match moves on by one character (a whole UTF-8 sequence where the pattern reads them).
      next = m.position + 1;
      if (utf8_)
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    }
    all.push_back(std::move(m));
    start = next;
  }
  return all;
}

std::string Regex::ReplaceAll(std::string_view text, std::string_view replacement) const {
  std::string out;
  std::size_t from = 0;
  for (const RegexMatch& m : FindAll(text)) {
    out.append(text.substr(from, m.position - from));
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      const char c = replacement[i];
      // One digit is read: "$12" is group 1 followed by "2", and a group the pattern lacks inserts
      // nothing.
      if (c == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') {
        out.append(m[static_cast<std::size_t>(replacement[++i] - '0')]);
      } else if (c == '$' && i + 1 < replacement.size() && replacement[i + 1] == '$') {
        out += '$';
        ++i;
      } else {
        out += c;
      }
    }
    from = m.position + m[0].size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace rtl

/*
 * Cuts SQL text into tokens and answers small questions about it without a full parse. Tokenize
 * keeps blanks and comments as tokens, so Join can put the text back, apart from a double colon,
 * which becomes one. ParamNames collects parameters from tokens, and ParamNamesOf does the same
 * from text with a cache shared by all threads. HasStatement and FirstWord read no further than
 * the first word and must skip the same blanks and comments as Tokenize.
 */
#include "platform/db/SqlTokenizer.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

namespace db {
namespace {
// Bytes from 0x80 up count as letters, so an accented name stays one token in UTF-8 and in
// single-byte code pages alike.
bool IdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }
std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
}  // namespace

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0, n = s.size();
  auto push = [&](TokKind k, size_t from, size_t to) {
    out.push_back(Token{k, std::string(s.substr(from, to - from)), {}});
  };
  while (i < n) {
    unsigned char c = s[i];
    size_t st = i;
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      push(TokKind::Space, st, i);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      push(TokKind::Comment, st, i);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
      push(TokKind::Comment, st, i);
    } else if (c == '\'') {
      ++i;
      while (i < n) {
        if (s[i] == '\'') {
          // A doubled quote stays inside the literal: 'it''s' is one token, outer quotes included.
          if (i + 1 < n && s[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      push(TokKind::String, st, i);
    } else if (c == '"') {
      size_t e = s.find('"', i + 1);
      i = e == std::string_view::npos ? n : e + 1;
      push(TokKind::QuotedIdent, st, i);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      // An e is an exponent only before a digit or a sign, so 1.5e-3 is one number.
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' || s[i + 1] == '+')) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(TokKind::Number, st, i);
    } else if (IdentStart(c)) {
      while (i < n && IdentChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TokKind::Ident, st, i);
      out.back().upper = Upper(out.back().text);
    } else if (c == ':') {
      if (i + 1 < n && s[i + 1] == ':') {
        // Built by hand because the text differs from the input: two colons become one Op token,
        // not a parameter.
        out.push_back(Token{TokKind::Op, ":", {}});
        i += 2;
      } else if (i + 1 < n && s[i + 1] == '=') {
        i += 2;
        push(TokKind::Op, st, i);
      } else if (i + 1 < n && IdentChar(static_cast<unsigned char>(s[i + 1]))) {
        // Digits may come first here, so :1 is a parameter too. The text keeps the colon, and
        // upper holds the name without it.
        ++i;
        while (i < n && IdentChar(static_cast<unsigned char>(s[i]))) ++i;
        push(TokKind::Param, st, i);
        out.back().upper = Upper(out.back().text.substr(1));
      } else {
        ++i;
        push(TokKind::Op, st, i);
      }
    } else {
      static const char* two[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>"};
      bool done = false;
      for (auto t : two) {
        // At the last character substr gives one character, which matches no pair, so the
        // single-character case takes it.
        if (s.substr(i, 2) == t) {
          i += 2;
          push(TokKind::Op, st, i);
          done = true;
          break;
        }
      }
      if (!done) {
        ++i;
        push(TokKind::Op, st, i);
      }
    }
  }
  return out;
}

namespace {
// Where the first significant token of `s` starts, past blanks and comments as Tokenize skips
// them (the size of `s` when there is none).
size_t FirstSignificant(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else if (s[i] == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
    } else {
      return i;
    }
  }
  return n;
}
}  // namespace

bool HasStatement(std::string_view s) { return FirstSignificant(s) < s.size(); }

std::string FirstWord(std::string_view s) {
  size_t i = FirstSignificant(s);
  if (i == s.size() || !IdentStart(static_cast<unsigned char>(s[i]))) return {};
  const size_t from = i;
  while (i < s.size() && IdentChar(static_cast<unsigned char>(s[i]))) ++i;
  return Upper(s.substr(from, i - from));
}

// For :a, :B and :A the result is A and B: first appearance sets the order and repeats are
// dropped.
std::vector<std::string> ParamNames(const std::vector<Token>& toks) {
  std::vector<std::string> names;
  for (auto& t : toks)
    if (t.kind == TokKind::Param && std::find(names.begin(), names.end(), t.upper) == names.end())
      names.push_back(t.upper);
  return names;
}

std::vector<std::string> ParamNamesOf(const std::string& sql) {
  // Texts are the program's own (a few hundred); the cache is emptied if it ever grows past that.
  constexpr std::size_t kTextos = 4096;
  static std::mutex mu;
  static std::unordered_map<std::string, std::vector<std::string>> cache;
  {
    std::lock_guard<std::mutex> l(mu);
    auto it = cache.find(sql);
    if (it != cache.end()) return it->second;
  }
  std::vector<std::string> names = ParamNames(Tokenize(sql));
  // The text is split outside the lock. Two threads may do it for the same text, and emplace then
  // keeps the first of two equal lists.
  std::lock_guard<std::mutex> l(mu);
  if (cache.size() >= kTextos) cache.clear();
  cache.emplace(sql, names);
  return names;
}

// After a double colon the result must not be tokenized again: a::b comes back as a:b, where :b
// would read as a parameter.
std::string Join(const std::vector<Token>& toks) {
  std::string r;
  for (auto& t : toks) r += t.text;
  return r;
}

}  // namespace db

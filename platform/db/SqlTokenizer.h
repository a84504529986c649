#pragma once
// Splits Oracle SQL into tokens: strings, quoted names, comments and :params stay whole.
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Kinds of token.
enum class TokKind { Space, Comment, String, QuotedIdent, Ident, Number, Param, Op };

// One token; `upper` is the upper-cased text of identifiers and parameter names (without ':').
struct Token {
  TokKind kind;
  std::string text;
  std::string upper;
  bool Is(std::string_view word) const { return kind == TokKind::Ident && upper == word; }
  bool IsOp(std::string_view op) const { return kind == TokKind::Op && text == op; }
  bool Significant() const { return kind != TokKind::Space && kind != TokKind::Comment; }
};

// Tokenizes a statement; "::" becomes a literal ":" operator, ":=" one operator.
std::vector<Token> Tokenize(std::string_view sql);
// True when `sql` holds a significant token (something besides blanks and comments), as
// Tokenize would find it, without building the tokens.
bool HasStatement(std::string_view sql);
// The first significant token of `sql` upper case when it is a word (as Token::upper holds it),
// else "": what a statement is, without tokenizing the whole text.
std::string FirstWord(std::string_view sql);

// Names of the :params in order of first appearance, upper case, each once.
std::vector<std::string> ParamNames(const std::vector<Token>& toks);

// The same for a whole text, remembered by text: a query text opened again and again (by new
// query objects each time) is tokenized once. Safe to call from any thread.
std::vector<std::string> ParamNamesOf(const std::string& sql);

// Joins the tokens' texts back into SQL.
std::string Join(const std::vector<Token>& toks);

}  // namespace db

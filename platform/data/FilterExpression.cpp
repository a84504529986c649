/*
 * Turns a filter text into a tree once and then evaluates that tree against whatever record the
 * dataset's fields show at the time. The text is first cut into tokens, then a recursive-descent
 * parser builds the nodes, resolving field names to field pointers along the way. Syntax errors
 * and unknown fields therefore surface at construction. Evaluation walks the tree, reading fields
 * afresh on each call, settles prefix matches and Nulls itself and leaves the remaining
 * comparisons to CompareVariants. The tree doesn't own the fields it points to, so they must
 * outlive it.
 */
#include "platform/data/FilterExpression.h"

#include <cctype>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/data/ValueCompare.h"

namespace data {

using rtl::Variant;

namespace {

enum class Tok { End, Ident, String, Number, Op, LParen, RParen };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  size_t pos = 0;
};

// Splits the text in one pass and reports errors with a 1-based byte position. Keywords aren't
// told apart here: they come out as Ident, and the parser recognises them by context.
std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  auto bad = [&](const std::string& why) -> void {
    DatabaseError("Expressão de filtro inválida: " + why + " na posição " + std::to_string(i + 1) + " em \"" + s +
                  "\"");
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    Token t;
    t.pos = i;
    if (c == '\'') {
      std::string v;
      ++i;
      for (;;) {
        if (i >= s.size()) bad("texto sem aspas de fechamento");
        if (s[i] == '\'') {
          // A doubled quote stands for one quote inside the text, so 'D''Avila' yields D'Avila; a
          // single one ends it.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            v += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        v += s[i++];
      }
      t.kind = Tok::String;
      t.text = v;
    } else if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      size_t j = s.find(close, i + 1);
      if (j == std::string::npos) bad("nome de campo sem colchete de fechamento");
      t.kind = Tok::Ident;
      t.text = s.substr(i + 1, j - i - 1);
      i = j + 1;
    } else if (std::isdigit(c) ||
               ((c == '-' || c == '.') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                (out.empty() || out.back().kind == Tok::Op || out.back().kind == Tok::LParen))) {
      // A leading '-' or '.' reaches this point only with a digit after it and at the start, after
      // an operator or after '('. "QTY > -5" thus gives the number "-5", while the '-' in "QTY -5"
      // is refused, since there is no arithmetic.
      size_t j = i + 1;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      t.kind = Tok::Number;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
      size_t j = i;
      // Bytes from 0x80 up are accepted so that accented UTF-8 names stay in one piece, and '.' so
      // that a dotted name is a single token.
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.' ||
                              static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
      t.kind = Tok::Ident;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (c == '(') {
      t.kind = Tok::LParen;
      ++i;
    } else if (c == ')') {
      t.kind = Tok::RParen;
      ++i;
    } else if (c == '=') {
      t.kind = Tok::Op;
      t.text = "=";
      ++i;
    } else if (c == '<' || c == '>' || c == '!') {
      t.kind = Tok::Op;
      t.text = std::string(1, static_cast<char>(c));
      ++i;
      if (i < s.size() && (s[i] == '=' || (c == '<' && s[i] == '>'))) t.text += s[i++];
      if (t.text == "!") bad("'!' inesperado");
      // Both spellings of "different" become "<>", the only one the parser and Eval test for.
      if (t.text == "!=") t.text = "<>";
    } else {
      bad(std::string("caractere '") + static_cast<char>(c) + "' inesperado");
    }
    out.push_back(std::move(t));
  }
  // The End token lets the parser peek without a bounds check, and its position makes errors about
  // a cut-off expression point just past the text.
  out.push_back(Token{Tok::End, "", s.size()});
  return out;
}

}  // namespace

// And and Or use both children, Not only the left one; Compare and IsNull are leaves and use the
// operands instead.
struct TFilterExpression::Node {
  enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
  std::unique_ptr<Node> left, right;
  // Compare / IsNull operands: a field or a constant on each side.
  TField* lf = nullptr;
  TField* rf = nullptr;
  Variant lc, rc;
  std::string op;
  bool negate = false;  // "is not null"

  // A field takes precedence over the constant and is read on each call, which lets one tree serve
  // record after record.
  const Variant& L() const { return lf ? lf->GetData() : lc; }
  const Variant& R() const { return rf ? rf->GetData() : rc; }

  bool Eval(TFilterOptions o) const {
    switch (kind) {
      case And: return left->Eval(o) && right->Eval(o);
      case Or: return left->Eval(o) || right->Eval(o);
      case Not: return !left->Eval(o);
      // With negate set the test is inverted: a Null value gives true != true, hence false for "is
      // not null".
      case IsNull: return L().IsNullOrEmpty() != negate;
      case Compare: break;
    }
    const Variant& a = L();
    const Variant& b = R();
    const bool ci = o.Contains(foCaseInsensitive);
    // A text constant ending in '*' matches by prefix, as the in-memory table's filter does.
    if ((op == "=" || op == "<>") && !rf && rc.IsString() && !o.Contains(foNoPartialCompare)) {
      const std::string& k = rc.AsString();
      // "MAR*" cuts "MARIA" to its first three bytes and compares "MAR" with "MAR". A lone "*" has
      // an empty prefix and so matches each non-Null value; Null itself doesn't match, which makes
      // "<>" true for it.
      if (!k.empty() && k.back() == '*') {
        bool match = false;
        if (!a.IsNullOrEmpty()) {
          // Numbers and dates are matched by their field's text form, so 123 can match '12*'.
          std::string text = a.IsString() ? a.AsString() : (lf ? lf->AsString() : a.AsString());
          std::string prefix = k.substr(0, k.size() - 1);
          if (text.size() >= prefix.size()) {
            text.resize(prefix.size());
            match = ci ? rtl::SameText(text, prefix) : text == prefix;
          }
        }
        return op == "=" ? match : !match;
      }
    }
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) {
      // Null against a value: never equal, always different; no order.
      bool both = a.IsNullOrEmpty() && b.IsNullOrEmpty();
      // This must come before CompareVariants, which ranks Null below other values and would make
      // "QTY < 5" true for a Null QTY.
      if (op == "=") return both;
      if (op == "<>") return !both;
      return false;
    }
    int c = CompareVariants(a, b, ci);
    if (op == "=") return c == 0;
    if (op == "<>") return c != 0;
    if (op == "<") return c < 0;
    if (op == ">") return c > 0;
    if (op == "<=") return c <= 0;
    return c >= 0;  // ">="
  }
};

namespace {

// One method per precedence level: "or" binds loosest, then "and", then "not", then a comparison
// or parenthesis. "a or b and c" becomes Or(a, And(b, c)).
class Parser {
 public:
  Parser(const std::string& text, const TDataSet& ds) : text_(text), ds_(ds), toks_(Tokenize(text)) {}

  std::unique_ptr<TFilterExpression::Node> Parse() {
    auto n = ParseOr();
    // ParseOr stops at the first token it can't use, so leftovers such as a stray ')' are caught
    // here.
    if (Peek().kind != Tok::End) Fail("'" + Peek().text + "' inesperado");
    return n;
  }

 private:
  using NodeP = std::unique_ptr<TFilterExpression::Node>;
  using Node = TFilterExpression::Node;

  const Token& Peek() const { return toks_[i_]; }
  Token Take() { return toks_[i_++]; }
  // Only Ident tokens count, so the quoted text 'or' is never read as the operator.
  bool IsWord(const char* w) const { return Peek().kind == Tok::Ident && rtl::SameText(Peek().text, w); }

  [[noreturn]] void Fail(const std::string& why) const {
    DatabaseError("Expressão de filtro inválida: " + why + " na posição " + std::to_string(Peek().pos + 1) + " em \"" +
                      text_ + "\"",
                  &ds_);
  }

  NodeP Join(Node::Kind k, NodeP l, NodeP r) {
    auto n = std::make_unique<Node>();
    n->kind = k;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  NodeP ParseOr() {
    auto l = ParseAnd();
    while (IsWord("or")) {
      Take();
      l = Join(Node::Or, std::move(l), ParseAnd());
    }
    return l;
  }
  NodeP ParseAnd() {
    auto l = ParseNot();
    while (IsWord("and")) {
      Take();
      l = Join(Node::And, std::move(l), ParseNot());
    }
    return l;
  }
  // "not" covers the whole comparison after it but stops before "and": "not A = 1 and B = 2" is
  // And(Not(A = 1), B = 2). The recursion allows repeated "not".
  NodeP ParseNot() {
    if (IsWord("not")) {
      Take();
      return Join(Node::Not, ParseNot(), nullptr);
    }
    return ParsePrimary();
  }

  // One side of a comparison: a field or a constant.
  void Operand(TField*& field, Variant& constant) {
    Token t = Take();
    switch (t.kind) {
      case Tok::String: constant = Variant(t.text); return;
      case Tok::Number: {
        // Whole numbers stay 64-bit integers to keep all their digits; one too large for that,
        // such as 9223372036854775808, makes stoll throw and falls through to floating point.
        if (t.text.find('.') == std::string::npos) {
          try {
            constant = Variant(static_cast<std::int64_t>(std::stoll(t.text)));
            return;
          } catch (...) {
          }
        }
        double v = 0;
        if (!rtl::TextToFloat(t.text, v)) {
          // Steps back to the token just taken, because Fail reports the position of the current
          // one. After End this also brings the index back into range.
          --i_;
          Fail("número inválido");
        }
        constant = Variant(v);
        return;
      }
      case Tok::Ident:
        if (rtl::SameText(t.text, "null")) {
          constant = Variant::Null();
          return;
        }
        if (rtl::SameText(t.text, "true")) {
          constant = Variant(true);
          return;
        }
        if (rtl::SameText(t.text, "false")) {
          constant = Variant(false);
          return;
        }
        field = ds_.FindField(t.text);
        if (!field) {
          --i_;
          Fail("campo '" + t.text + "' desconhecido");
        }
        return;
      default: --i_; Fail(t.kind == Tok::End ? "expressão incompleta" : "'" + t.text + "' inesperado");
    }
  }

  NodeP ParsePrimary() {
    if (Peek().kind == Tok::LParen) {
      Take();
      auto n = ParseOr();
      if (Peek().kind != Tok::RParen) Fail("')' esperado");
      Take();
      return n;
    }
    auto n = std::make_unique<Node>();
    Operand(n->lf, n->lc);
    if (IsWord("is")) {
      Take();
      n->kind = Node::IsNull;
      if (IsWord("not")) {
        Take();
        n->negate = true;
      }
      if (!IsWord("null")) Fail("'null' esperado");
      Take();
      return n;
    }
    if (Peek().kind != Tok::Op) Fail("comparação esperada");
    n->op = Take().text;
    Operand(n->rf, n->rc);
    // "Field = null" reads as "Field is null".
    if ((n->op == "=" || n->op == "<>") && !n->rf && n->rc.IsNull()) {
      // "<>" becomes "is not null". Order operators against null stay comparisons, which Eval
      // answers with false.
      n->kind = Node::IsNull;
      n->negate = n->op == "<>";
    }
    return n;
  }

  const std::string& text_;
  const TDataSet& ds_;
  std::vector<Token> toks_;
  size_t i_ = 0;
};

}  // namespace

TFilterExpression::TFilterExpression(const std::string& text, const TDataSet& dataSet)
    : root_(Parser(text, dataSet).Parse()) {}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(TFilterOptions options) const { return root_->Eval(options); }

}  // namespace data

/*
 * Compiles an XSD pattern into a deterministic automaton and runs values through it. Compile
 * decodes the pattern to code points, PatternParser turns them into a Node tree, Nfa expands the
 * tree into states with empty moves, and subset construction turns those into the tables held by
 * XsdPattern. A construct outside the supported subset, or an automaton over the size limits, ends
 * in a null result rather than an approximation. Matches and Example only read the finished
 * tables, both starting from state 0.
 */
#include "platform/xml/XsdPattern.h"

#include "platform/rtl/Encoding.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <utility>

namespace xml {

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
// Counted repeats are expanded by copying, so nested counts multiply: (a{200}){200} would need
// 40000 character states and is refused. The second limit is separate because subset construction
// can grow exponentially from a small Nfa.
constexpr size_t kMaxNfaStates = 20000;
constexpr size_t kMaxDfaStates = 4000;

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Sorts the ranges and joins those that overlap or touch, so a-c and d-f become a-f. The max keeps
// the wider end when one range lies inside the one before it.
Ranges Normalised(Ranges r) {
  std::sort(r.begin(), r.end());
  Ranges out;
  for (const auto& [lo, hi] : r) {
    if (!out.empty() && lo <= out.back().second + 1) {
      out.back().second = std::max(out.back().second, hi);
    } else {
      out.emplace_back(lo, hi);
    }
  }
  return out;
}

// Needs ranges in ascending order without overlap, as Normalised leaves them, since it only walks
// the gaps between them. For 0-9 (48 to 57) it gives 0 to 47 and 58 to kMaxCodePoint. An empty
// input gives the whole code point range, and a full one gives no range.
Ranges Complement(const Ranges& r) {
  Ranges out;
  uint32_t from = 0;
  for (const auto& [lo, hi] : r) {
    if (lo > from) out.emplace_back(from, lo - 1);
    from = hi + 1;
  }
  if (from <= kMaxCodePoint) out.emplace_back(from, kMaxCodePoint);
  return out;
}

// \d stands for the ASCII digits here, a part of the Unicode decimal digits libxml2 takes: a value
// with another script's digit where \d stands is refused here and left to libxml2. A pattern can
// only grow with its sets, so that is sound where \d stands plain; its complements (\D, [^\d])
// would grow instead and are refused.
const Ranges kDigits{{'0', '9'}};

bool IsXmlChar(uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= kMaxCodePoint);
}

// Which fields count depends on kind: Set uses set, Sequence and Choice use parts, and Repeat uses
// min, max and the single body in parts. A Sequence without parts matches the empty string.
struct Node {
  enum Kind { Set, Sequence, Choice, Repeat } kind = Sequence;
  Ranges set;
  std::vector<Node> parts;
  int min = 1;
  int max = 1;  // -1: unbounded
};

// Recursive descent over the pattern's code points; any construct outside the subset refuses.
class PatternParser {
 public:
  explicit PatternParser(std::vector<uint32_t> cps) : cps_(std::move(cps)) {}

  std::optional<Node> Parse() {
    auto n = Choice();
    // Choice stops at a ')' it did not open, so leftover input here means an unbalanced pattern
    // such as a)b.
    if (!n || pos_ != cps_.size()) return std::nullopt;
    return n;
  }

 private:
  bool AtEnd() const { return pos_ >= cps_.size(); }
  uint32_t Peek() const { return cps_[pos_]; }

  std::optional<Node> Choice() {
    Node alt{Node::Choice, {}, {}, 1, 1};
    while (true) {
      auto branch = Branch();
      if (!branch) return std::nullopt;
      alt.parts.push_back(std::move(*branch));
      if (AtEnd() || Peek() != '|') break;
      ++pos_;
    }
    // A lone branch is returned bare, which saves the Nfa a split state for each plain group.
    if (alt.parts.size() == 1) return std::move(alt.parts.front());
    return alt;
  }

  // May read nothing at all: an empty pattern, () and the right side of a| all give an empty
  // Sequence, which is accepted.
  std::optional<Node> Branch() {
    Node seq{Node::Sequence, {}, {}, 1, 1};
    while (!AtEnd() && Peek() != '|' && Peek() != ')') {
      auto atom = Atom();
      if (!atom) return std::nullopt;
      if (!Quantify(*atom)) return std::nullopt;
      seq.parts.push_back(std::move(*atom));
    }
    return seq;
  }

  // Reads a decimal count and needs at least one digit, so {,5} is refused. The limit of 1000 is
  // tested after each digit, which also keeps n far from overflowing.
  bool Number(int& n) {
    if (AtEnd() || Peek() < '0' || Peek() > '9') return false;
    n = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
      n = n * 10 + static_cast<int>(Peek() - '0');
      if (n > 1000) return false;
      ++pos_;
    }
    return true;
  }

  // Wraps the atom in a Repeat when a quantifier follows and leaves it alone otherwise; false
  // means the pattern is refused, not that there was no quantifier.
  bool Quantify(Node& atom) {
    if (AtEnd()) return true;
    int min = 1, max = 1;
    const uint32_t c = Peek();
    if (c == '?') {
      min = 0;
    } else if (c == '*') {
      min = 0;
      max = -1;
    } else if (c == '+') {
      max = -1;
    } else if (c == '{') {
      ++pos_;
      if (!Number(min)) return false;
      max = min;
      if (!AtEnd() && Peek() == ',') {
        ++pos_;
        // {2,} leaves max at -1, unbounded; {2,5} overwrites it with 5, and {5,2} is refused.
        max = -1;
        if (!AtEnd() && Peek() != '}' && (!Number(max) || max < min)) return false;
      }
      if (AtEnd() || Peek() != '}') return false;
    } else {
      return true;
    }
    // Steps over the last character of the quantifier in every form: the braces branch stops on
    // its '}' without consuming it.
    ++pos_;
    // A second quantifier is refused, so forms like a+? that other engines read as lazy never get
    // a meaning here.
    if (!AtEnd() && (Peek() == '?' || Peek() == '*' || Peek() == '+' || Peek() == '{')) return false;
    Node rep{Node::Repeat, {}, {}, min, max};
    rep.parts.push_back(std::move(atom));
    atom = std::move(rep);
    return true;
  }

  static Node SetOf(Ranges r) { return Node{Node::Set, Normalised(std::move(r)), {}, 1, 1}; }

  // A single-character escape after '\' (the '\' already read): the character, or none.
  std::optional<uint32_t> SingleEscape(uint32_t c) {
    switch (c) {
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case '\\': case '|': case '.': case '?': case '*': case '+': case '(': case ')':
      case '{': case '}': case '-': case '[': case ']': case '^':
        return c;
      default: return std::nullopt;
    }
  }

  // A multi-character escape (\d \s \S), or none; `negated` when it stands in a negated class.
  static std::optional<Ranges> MultiEscape(uint32_t c, bool negated = false) {
    const Ranges spaces{{'\t', '\n'}, {'\r', '\r'}, {' ', ' '}};
    switch (c) {
      case 'd':
        if (negated) return std::nullopt;
        return kDigits;
      case 's': return spaces;
      case 'S': return Complement(spaces);
      default: return std::nullopt;
    }
  }

  // The caller must have checked that input is left, as Branch does, because the first character
  // is read without a test.
  std::optional<Node> Atom() {
    const uint32_t c = cps_[pos_++];
    switch (c) {
      case '(': {
        auto inner = Choice();
        if (!inner || AtEnd() || Peek() != ')') return std::nullopt;
        ++pos_;
        return inner;
      }
      case '.': return SetOf(Complement({{'\n', '\n'}, {'\r', '\r'}}));
      case '[': return Class();
      case '\\': {
        if (AtEnd()) return std::nullopt;
        const uint32_t e = cps_[pos_++];
        if (auto single = SingleEscape(e)) return SetOf({{*single, *single}});
        if (auto multi = MultiEscape(e)) return SetOf(*multi);
        return std::nullopt;
      }
      // Quantifiers without an atom, and the characters whose meaning differs between engines.
      case '?': case '*': case '+': case '{': case '}': case ']': case ')': case '|': case '^': case '$':
        return std::nullopt;
      default: return SetOf({{c, c}});
    }
  }

  // One end of a class range: a plain character or a single-character escape.
  std::optional<uint32_t> ClassChar() {
    if (AtEnd()) return std::nullopt;
    const uint32_t c = cps_[pos_++];
    if (c == '\\') {
      if (AtEnd()) return std::nullopt;
      return SingleEscape(cps_[pos_++]);
    }
    // A bare '-' is refused wherever an end is expected, which rules out [-a], [a-] and also class
    // subtraction: in [a-z-[aeiou]] the second '-' arrives here as the start of a new range.
    if (c == '[' || c == ']' || c == '-' || c == '^') return std::nullopt;
    return c;
  }

  std::optional<Node> Class() {
    bool negated = false;
    if (!AtEnd() && Peek() == '^') {
      negated = true;
      ++pos_;
    }
    Ranges r;
    bool any = false;
    while (!AtEnd() && Peek() != ']') {
      any = true;
      // Looks past the backslash without consuming it, so that a single-character escape is still
      // whole when ClassChar reads it below.
      if (Peek() == '\\' && pos_ + 1 < cps_.size()) {
        if (auto multi = MultiEscape(cps_[pos_ + 1], negated)) {
          pos_ += 2;
          r.insert(r.end(), multi->begin(), multi->end());
          continue;
        }
      }
      auto lo = ClassChar();
      if (!lo) return std::nullopt;
      uint32_t hi = *lo;
      if (!AtEnd() && Peek() == '-') {
        ++pos_;
        auto end = ClassChar();
        if (!end || *end < *lo) return std::nullopt;
        hi = *end;
      }
      r.emplace_back(*lo, hi);
    }
    if (!any || AtEnd()) return std::nullopt;
    ++pos_;
    // Must come before Complement, which relies on sorted, separate ranges; the class lists them
    // in the order written.
    r = Normalised(std::move(r));
    return SetOf(negated ? Complement(r) : r);
  }

  std::vector<uint32_t> cps_;
  size_t pos_ = 0;
};

// Thompson automaton built backwards: each piece is compiled knowing the state it continues to.
struct Nfa {
  struct State {
    int set = -1;  // index into sets, -1 for a state with only empty moves
    int out = -1;  // the next state after the character
    std::vector<int> empty;
    bool match = false;
  };
  std::vector<State> states;
  std::vector<Ranges> sets;
  bool tooBig = false;

  int Add(State s) {
    // The state is added even past the limit, so the returned index stays valid while Build
    // unwinds; Compile then discards the whole automaton.
    if (states.size() >= kMaxNfaStates) tooBig = true;
    states.push_back(std::move(s));
    return static_cast<int>(states.size()) - 1;
  }

  // Returns the state where the piece begins, given the state that follows it. A Sequence is
  // therefore built from its last part to its first, and a piece that consumes nothing simply
  // returns next.
  int Build(const Node& n, int next) {
    if (tooBig) return next;
    switch (n.kind) {
      case Node::Set: {
        sets.push_back(n.set);
        State s;
        s.set = static_cast<int>(sets.size()) - 1;
        s.out = next;
        return Add(std::move(s));
      }
      case Node::Sequence:
        for (auto it = n.parts.rbegin(); it != n.parts.rend(); ++it) next = Build(*it, next);
        return next;
      case Node::Choice: {
        State split;
        for (const Node& p : n.parts) split.empty.push_back(Build(p, next));
        return Add(std::move(split));
      }
      case Node::Repeat: {
        const Node& body = n.parts.front();
        int cur = next;
        if (n.max < 0) {
          // The loop state is made first because the body has to lead back to it, and its moves
          // are filled in afterwards. It is reached by index since Build may reallocate states.
          const int loop = Add(State{});
          const int start = Build(body, loop);
          if (tooBig) return next;
          states[loop].empty = {start, next};
          cur = loop;
        } else {
          // The optional copies come first as they stand last in the text. For a{2,4} this builds
          // two, each able to skip straight to next, and the loop below puts two required copies
          // in front of them.
          for (int i = n.min; i < n.max && !tooBig; ++i) {
            const int start = Build(body, cur);
            State opt;
            opt.empty = {start, next};
            cur = Add(std::move(opt));
          }
        }
        for (int i = 0; i < n.min && !tooBig; ++i) cur = Build(body, cur);
        return cur;
      }
    }
    return next;
  }

  // The character states reachable by empty moves, sorted, and whether the match state is.
  void Closure(const std::vector<int>& from, std::vector<int>& out, bool& match, std::vector<char>& seen) const {
    out.clear();
    match = false;
    std::fill(seen.begin(), seen.end(), 0);
    std::vector<int> stack(from.begin(), from.end());
    while (!stack.empty()) {
      const int s = stack.back();
      stack.pop_back();
      // Also ends the walk on cycles of empty moves, which nested loops such as (a*)* create.
      if (seen[s]) continue;
      seen[s] = 1;
      const State& st = states[s];
      if (st.match) match = true;
      if (st.set >= 0) out.push_back(s);
      for (int e : st.empty) stack.push_back(e);
    }
    // Sorting makes equal sets equal as vectors, which the state lookup in Compile depends on.
    std::sort(out.begin(), out.end());
  }
};

}  // namespace

std::unique_ptr<XsdPattern> XsdPattern::Compile(std::string_view pattern) {
  std::vector<uint32_t> cps;
  for (size_t i = 0; i < pattern.size();) {
    char32_t cp = 0;
    if (!rtl::NextCodePoint(pattern, i, cp)) return nullptr;
    cps.push_back(cp);
  }
  auto tree = PatternParser(std::move(cps)).Parse();
  if (!tree) return nullptr;

  Nfa nfa;
  Nfa::State match;
  match.match = true;
  const int accept = nfa.Add(std::move(match));
  const int start = nfa.Build(*tree, accept);
  if (nfa.tooBig) return nullptr;

  auto p = std::unique_ptr<XsdPattern>(new XsdPattern);
  p->text_ = std::string(pattern);
  // Each bound starts a class of code points that no set tells apart. For [0-9] the bounds are 0,
  // 48 and 58, giving three classes, with the digits as class 1. The leading 0 ensures that
  // ClassOf finds a class for any code point.
  std::vector<uint32_t> bounds{0};
  for (const Ranges& r : nfa.sets) {
    for (const auto& [lo, hi] : r) {
      bounds.push_back(lo);
      if (hi < kMaxCodePoint) bounds.push_back(hi + 1);
    }
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  p->bounds_ = bounds;
  p->classes_ = static_cast<int>(bounds.size());
  // ClassOf searches bounds_, so this table can only be filled once they are stored.
  for (uint32_t cp = 0; cp < 256; ++cp) p->latin1_[cp] = static_cast<uint16_t>(p->ClassOf(cp));

  // Which classes each character state takes (a class lies wholly inside or outside each set).
  std::vector<std::vector<char>> takes(nfa.states.size());
  for (size_t s = 0; s < nfa.states.size(); ++s) {
    if (nfa.states[s].set < 0) continue;
    const Ranges& r = nfa.sets[nfa.states[s].set];
    takes[s].assign(p->classes_, 0);
    for (int c = 0; c < p->classes_; ++c) {
      // The first code point of a class can stand for the whole class, since every set edge is
      // itself a bound.
      const uint32_t cp = bounds[c];
      takes[s][c] = std::any_of(r.begin(), r.end(), [cp](const auto& x) { return cp >= x.first && cp <= x.second; });
    }
  }

  // Subset construction.
  std::map<std::vector<int>, int> ids;
  std::vector<std::vector<int>> members;
  std::vector<char> seen(nfa.states.size());
  std::vector<int> closure;
  bool isMatch = false;
  auto intern = [&](const std::vector<int>& set, bool m) {
    std::vector<int> key = set;
    // The match state takes no character and so is missing from the set; without this mark, two
    // sets differing only in acceptance would be merged. Negative values cannot clash with state
    // indices.
    key.push_back(m ? -1 : -2);
    auto [it, added] = ids.emplace(key, static_cast<int>(members.size()));
    if (added) {
      members.push_back(set);
      p->accepting_.push_back(m);
    }
    return it->second;
  };
  nfa.Closure({start}, closure, isMatch, seen);
  // The start set is interned first and so becomes state 0.
  intern(closure, isMatch);
  std::vector<int> targets;
  for (size_t d = 0; d < members.size(); ++d) {
    // Tested once per state visited, so members may overshoot within one pass, but any state added
    // is visited later and meets this test.
    if (members.size() > kMaxDfaStates) return nullptr;
    // Entries stay -1 where no character state takes the class, which Matches reads as failure.
    p->next_.resize((d + 1) * p->classes_, -1);
    for (int c = 0; c < p->classes_; ++c) {
      targets.clear();
      for (int s : members[d]) {
        if (takes[s][c]) targets.push_back(nfa.states[s].out);
      }
      if (targets.empty()) continue;
      nfa.Closure(targets, closure, isMatch, seen);
      const int id = intern(closure, isMatch);
      p->next_[d * p->classes_ + c] = id;
    }
  }

  // Distances to acceptance, backwards from the accepting states.
  const size_t n = members.size();
  // Breadth first over reversed moves, so each state gets the fewest characters still needed to
  // accept; -1 remains where acceptance cannot be reached.
  p->distance_.assign(n, -1);
  std::deque<int> queue;
  for (size_t d = 0; d < n; ++d) {
    if (p->accepting_[d]) {
      p->distance_[d] = 0;
      queue.push_back(static_cast<int>(d));
    }
  }
  std::vector<std::vector<int>> from(n);
  for (size_t d = 0; d < n; ++d) {
    for (int c = 0; c < p->classes_; ++c) {
      const int t = p->next_[d * p->classes_ + c];
      if (t >= 0) from[t].push_back(static_cast<int>(d));
    }
  }
  while (!queue.empty()) {
    const int t = queue.front();
    queue.pop_front();
    for (int d : from[t]) {
      if (p->distance_[d] >= 0) continue;
      p->distance_[d] = p->distance_[t] + 1;
      queue.push_back(d);
    }
  }
  return p;
}

int XsdPattern::ClassOf(uint32_t cp) const {
  return static_cast<int>(std::upper_bound(bounds_.begin(), bounds_.end(), cp) - bounds_.begin()) - 1;
}

// The whole value has to match, because acceptance is looked at only after the last character. An
// empty value is accepted exactly when state 0 accepts, and malformed UTF-8 counts as no match.
bool XsdPattern::Matches(std::string_view value) const {
  int state = 0;
  for (size_t i = 0; i < value.size();) {
    const auto b = static_cast<unsigned char>(value[i]);
    int c;
    if (b < 0x80) {
      c = latin1_[b];
      ++i;
    } else {
      char32_t cp = 0;
      if (!rtl::NextCodePoint(value, i, cp)) return false;
      c = cp < 256 ? latin1_[cp] : ClassOf(cp);
    }
    state = next_[static_cast<size_t>(state) * classes_ + c];
    if (state < 0) return false;
  }
  return accepting_[state];
}

// Walks the automaton at random; the same seed on the same pattern repeats the same string. The
// result is empty when nothing can match.
std::string XsdPattern::Example(uint32_t seed) const {
  std::mt19937 rng(seed);
  std::string out;
  int state = 0;
  if (distance_[0] < 0) return out;
  for (int steps = 0;; ++steps) {
    // An accepting state ends the walk one time in five, so loops get varied lengths. The step
    // limits bound patterns that could go on forever.
    if ((accepting_[state] && (rng() % 5 == 0 || steps > 300)) || steps > 1000) break;
    // Past a while, only moves that bring acceptance nearer.
    std::vector<int> moves;
    for (int c = 0; c < classes_; ++c) {
      const int t = next_[static_cast<size_t>(state) * classes_ + c];
      if (t < 0 || distance_[t] < 0) continue;
      // An accepting state has distance 0, so past 200 steps it has no nearer move left and the
      // walk ends there through the empty moves below.
      if (steps > 200 && distance_[t] >= distance_[state]) continue;
      moves.push_back(c);
    }
    if (moves.empty()) break;
    const int c = moves[rng() % moves.size()];
    const uint32_t lo = bounds_[c];
    const uint32_t hi = c + 1 < classes_ ? bounds_[c + 1] - 1 : kMaxCodePoint;
    // Only characters a document can hold.
    const uint32_t picks[] = {lo, hi, lo + static_cast<uint32_t>(rng() % (hi - lo + 1)), lo + 1, hi - 1};
    // Draws from the class's two edges and a random member, so boundaries come up often. The last
    // two picks serve only as fallbacks, and the range test drops them when they fall outside a
    // one-character class.
    uint32_t cp = picks[rng() % 3];
    for (uint32_t other : picks) {
      if (IsXmlChar(cp)) break;
      if (other >= lo && other <= hi) cp = other;
    }
    if (!IsXmlChar(cp)) continue;
    rtl::AppendUtf8(out, static_cast<char32_t>(cp));
    state = next_[static_cast<size_t>(state) * classes_ + c];
  }
  return out;
}

}  // namespace xml

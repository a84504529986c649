#include "platform/crypto/SigningScan.h"

#include "platform/crypto/OpenSsl.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/XmlEscape.h"
#include "platform/xml/References.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crypto {

namespace {

constexpr std::string_view kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Leaves the plain path: the caller parses the text with the full parser instead, which also
// gives the proper error for a malformed text.
struct NotPlain {};

struct Binding {
  std::string_view prefix;  // empty for the default namespace
  std::string uri;
};

struct Attr {
  std::string_view qname, prefix, local;
  std::string value;
  std::string_view uri;
};

struct Open {
  std::string_view qname;
  size_t bindingsStart = 0;  // bindings_ size before this element's declarations
  size_t bindingsEnd = 0;    // and after them
  bool signatureChild = false;
};

// The open elements. Slots are made ahead and stay made (the count tells which are open), so the
// content loop fills the next one with the count in a local.
class OpenStack {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  Open& back() { return slots_[size_ - 1]; }
  void push_back(const Open& open) {
    if (size_ == slots_.size()) slots_.resize(slots_.empty() ? 32 : 2 * slots_.size());
    slots_[size_++] = open;
  }
  void pop_back() { --size_; }
  // The slots, how many there are, and the count the content loop leaves (at most that many).
  Open* slots() { return slots_.data(); }
  size_t room() const { return slots_.size(); }
  void resize(size_t size) { size_ = size; }

 private:
  std::vector<Open> slots_;
  size_t size_ = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The ASCII name characters, looked up in a table (names are most of what the scan reads).
struct NameTable {
  bool start[256] = {}, inner[256] = {};
  constexpr NameTable() {
    for (int c = 0; c < 256; ++c) {
      start[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      inner[c] = start[c] || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }
  }
};
constexpr NameTable kNames;
// Text bytes that stand as they are in the canonical form and need no further look: printable ASCII
// other than the markup characters, tab and line feed.
struct PlainTextTable {
  bool plain[256] = {};
  constexpr PlainTextTable() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '&' && c != '<' && c != '>';
    plain[static_cast<int>('\t')] = plain[static_cast<int>('\n')] = true;
  }
};
constexpr PlainTextTable kPlainText;
bool NameStart(char c) { return kNames.start[static_cast<unsigned char>(c)]; }
bool NameChar(char c) { return kNames.inner[static_cast<unsigned char>(c)]; }

// The first byte at or after q that is not plain text (kPlainText), or end.
[[gnu::always_inline]] inline const char* SkipPlainText(const char* q, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: a byte below 0x20 or from 0x80 up (signed, below 0x20), '&', '<' or
  // '>' (the two are one bit apart) stops the run; a tab or a line feed among them is looked at alone.
  const __m128i space = _mm_set1_epi8(0x20), amp = _mm_set1_epi8('&'), angle = _mm_set1_epi8('>'),
                bit = _mm_set1_epi8(0x02);
  while (end - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(_mm_or_si128(v, bit), angle)),
                                      _mm_cmplt_epi8(v, space));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (!stops) {
      q += 16;
      continue;
    }
    q += __builtin_ctz(stops);
    if (*q != '\t' && *q != '\n') return q;
    ++q;
  }
#endif
  while (q < end && kPlainText.plain[static_cast<unsigned char>(*q)]) ++q;
  return q;
}

// The first byte at or after q that is not an ASCII name character (NameChar), or end.
[[gnu::always_inline]] inline const char* SkipNameChars(const char* q, const char* end) {
#if defined(__SSE2__)
  while (end - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Letters folded to lower case; bytes from 0x80 up are negative and fall outside every range.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i mark = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('.'))),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    const unsigned others =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), mark))) & 0xFFFFu;
    if (others) return q + __builtin_ctz(others);
    q += 16;
  }
#endif
  while (q < end && NameChar(*q)) ++q;
  return q;
}

// Whether the len bytes at a and b are the same (len > 0); b comes before a in a text that goes on
// to end.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t len, const char* end) {
  if (std::endian::native == std::endian::little && len <= 8 && end - a >= 8) {
    // One load each, the bytes past len shifted out.
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return ((x ^ y) << (64 - 8 * len)) == 0;
  }
  return std::memcmp(a, b, len) == 0;
}

using xml::IsXmlChar;

// Namespace names the canonicaliser accepts as absolute URIs; anything unusual goes the long way.
bool PlainNamespaceUri(std::string_view uri) {
  size_t i = 0;
  if (uri.empty() || !((uri[0] >= 'A' && uri[0] <= 'Z') || (uri[0] >= 'a' && uri[0] <= 'z'))) return false;
  while (i < uri.size() && uri[i] != ':') {
    const char c = uri[i];
    if (!(NameStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-') || c == '_') return false;
    ++i;
  }
  if (i == uri.size()) return false;
  for (char c : uri) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("-._~:/?#[]@!$'()*+,;=").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// Attribute text in canonical form.
void AppendAttrValue(std::string& out, std::string_view v) { rtl::AppendXmlEscaped(out, v, rtl::kXmlEscapeCanonicalAttr); }

// How the element to sign is told: by its local name, by its Id, or by either (the first element
// answering to one of them, which settles both questions in one pass).
enum class Match { Name, Id, NameOrId };

class Scanner {
 public:
  Scanner(std::string_view text, std::string_view target, Match match) : t_(text), target_(target), match_(match) {}

  SigningScan Run() {
    md_.reset(EVP_MD_CTX_new());
    // SHA-1 found once for the process (the implicit look-up of EVP_sha1() runs on every use); the
    // fetched digest is never freed nor changed, so threads share it.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (!md_ || !sha1 || EVP_DigestInit_ex(md_.get(), sha1, nullptr) != 1) throw NotPlain{};
    SigningScan scan;
    if (t_.substr(0, 5) == "<?xml") {
      if (t_.substr(0, kDeclaration.size()) != kDeclaration) throw NotPlain{};
      scan.declaration = true;
      p_ = kDeclaration.size();
    }
    SkipSpace();
    if (p_ + 1 >= t_.size() || t_[p_] != '<' || !NameStart(t_[p_ + 1])) throw NotPlain{};
    scan.rootStart = p_;
    StartTag();
    while (!stack_.empty()) {
      SimpleContent();
      if (stack_.empty()) break;
      if (p_ >= t_.size()) throw NotPlain{};
      if (t_[p_] != '<') {
        Text();
      } else if (p_ + 1 >= t_.size()) {
        throw NotPlain{};
      } else if (NameStart(t_[p_ + 1])) {
        StartTag();
      } else if (t_[p_ + 1] == '/') {
        EndTag();
      } else if (t_.compare(p_, 4, "<!--") == 0) {
        Comment();
      } else {
        throw NotPlain{};  // CDATA, processing instruction or plain garbage
      }
    }
    scan.rootEnd = p_;
    SkipSpace();
    if (p_ != t_.size()) throw NotPlain{};
    if (!targetDone_ || !insertAt_) throw NotPlain{};
    if (!targetFound_) throw NotPlain{};
    if (match_ == Match::Id && idMatches != 1) throw NotPlain{};
    // Found by its Id while looking for either: only when no element has the name and one the Id.
    if (match_ == Match::NameOrId && !targetByName_ && (nameAfterTarget || idMatches != 1)) throw NotPlain{};

    Flush();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(md_.get(), md, &len) != 1) throw NotPlain{};
    scan.digest.assign(reinterpret_cast<char*>(md), len);
    scan.id = id_;
    scan.insertAt = insertAt_;
    scan.prefixes = std::move(prefixes_);
    scan.handled = true;
    return scan;
  }

  // Elements whose Id equals the target (counted while looking for it by name).
  int idMatches = 0;
  // Looking for either, the target was found by its Id and an element with the name came later:
  // the name decides, so the text is scanned again for the name alone.
  bool nameAfterTarget = false;

 private:
  static constexpr size_t kFlushAt = 16 * 1024;
  // Runs of the text shorter than this are copied along with the bytes written after them.
  static constexpr size_t kShortRun = 128;

  void SkipSpace() {
    while (p_ < t_.size() && IsSpace(t_[p_])) ++p_;
  }

  // The canonical form goes to the digest in two kinds of pieces, in order: bytes of the text that
  // stand in it unchanged (most of a fiscal document) are hashed straight from the text in runs, and
  // bytes that differ from the text are written into out_. Only one of the two is pending at a time.
  void Flush() {
    if (!out_.empty() && EVP_DigestUpdate(md_.get(), out_.data(), out_.size()) != 1) throw NotPlain{};
    out_.clear();
    if (srcEnd_ > srcStart_ && EVP_DigestUpdate(md_.get(), t_.data() + srcStart_, srcEnd_ - srcStart_) != 1)
      throw NotPlain{};
    srcStart_ = srcEnd_ = 0;
  }

  // Canonical bytes that are the text's own bytes [from, to).
  void EmitSource(size_t from, size_t to) {
    if (from == to) return;
    if (srcEnd_ == from && srcEnd_ > srcStart_) {
      srcEnd_ = to;
      return;
    }
    Flush();
    srcStart_ = from;
    srcEnd_ = to;
  }

  // Where canonical bytes that differ from the text are written (after the pending run of the text,
  // copied along when short rather than hashed on its own).
  std::string& Out() {
    if (srcEnd_ > srcStart_) {
      if (srcEnd_ - srcStart_ < kShortRun) {
        out_.append(t_.data() + srcStart_, srcEnd_ - srcStart_);
        srcStart_ = srcEnd_ = 0;
      } else {
        Flush();
      }
    }
    return out_;
  }

  bool Emitting() const { return targetDepth_ != kNone && !targetDone_; }

  // A name at p_; `colon`, when given, receives the offset of its prefix's colon within the name
  // (npos for an unprefixed name).
  std::string_view Name(size_t* colon = nullptr) {
    const char* const begin = t_.data() + p_;
    const char* const end = t_.data() + t_.size();
    const char* q = begin;
    auto nameChars = [&] {
      if (q >= end || !NameStart(*q)) throw NotPlain{};
      for (++q; q < end && NameChar(*q);) ++q;
    };
    nameChars();
    if (colon) *colon = std::string_view::npos;
    if (q < end && *q == ':') {
      if (colon) *colon = static_cast<size_t>(q - begin);
      ++q;
      nameChars();
    }
    // A non-ASCII name character, or a second colon, is beyond the plain shape.
    if (q < end && (static_cast<unsigned char>(*q) >= 0x80 || *q == ':')) throw NotPlain{};
    p_ += static_cast<size_t>(q - begin);
    return {begin, static_cast<size_t>(q - begin)};
  }

  // What most of a fiscal document's content is made of, read with locals only: "<name>" with an
  // unprefixed name and nothing else, text of bytes that need no look (kPlainText) and "</name>"
  // closing an element that declared no namespace. All of it is its own canonical form. Stops, with
  // p_ there, at anything else and at the tags the general readers must weigh: one named as the
  // element to sign, a Signature, the end of the signed element or of its parent.
  void SimpleContent() {
    const char* const base = t_.data();
    const char* const end = base + t_.size();
    const char* const from = base + p_;
    const char* q = from;
    // Nothing the loop reads changes these: it declares no namespace, and the tags that move the
    // target's depths are left to the general readers.
    const size_t bindings = bindings_.size();
    const std::string_view target = target_;
    const size_t targetDepth = targetDepth_, parentDepth = parentDepth_;
    Open* const open = stack_.slots();
    const size_t room = stack_.room();
    size_t depth = stack_.size();  // at least the root is open
    while (q < end) {
      if (*q != '<') {
        q = SkipPlainText(q, end);
        if (q == end || *q != '<') break;
      }
      if (end - q < 2) break;
      if (NameStart(q[1])) {
        const char* const n = SkipNameChars(q + 2, end);
        if (n == end || *n != '>' || depth == room) break;
        const std::string_view name(q + 1, static_cast<size_t>(n - q - 1));
        if (name == target || name == "Signature") break;
        // Most elements hold plain text and close at once: then nothing is opened.
        const char* const text = SkipPlainText(n + 1, end);
        const size_t len = name.size();
        if (static_cast<size_t>(end - text) >= len + 3 && text[0] == '<' && text[1] == '/' && text[len + 2] == '>' &&
            SameBytes(text + 2, name.data(), len, end)) {
          q = text + len + 3;
          continue;
        }
        open[depth++] = {name, bindings, bindings, false};
        q = text;
      } else if (q[1] == '/') {
        const Open& top = open[depth - 1];
        if (depth - 1 == targetDepth || depth - 1 == parentDepth || bindings != top.bindingsStart) break;
        const size_t len = top.qname.size();
        if (static_cast<size_t>(end - q) < len + 3 || q[len + 2] != '>' || !SameBytes(q + 2, top.qname.data(), len, end))
          break;
        --depth;
        q += len + 3;
        if (depth == 0) break;
      } else {
        break;
      }
    }
    stack_.resize(depth);
    p_ = static_cast<size_t>(q - base);
    if (Emitting()) EmitSource(static_cast<size_t>(from - base), p_);
  }

  // Reads one multi-byte UTF-8 character at p_ (validated) and answers its length.
  size_t Utf8Length() const {
    size_t i = p_;
    char32_t cp = 0;
    if (!rtl::NextCodePoint(t_, i, cp) || !IsXmlChar(cp)) throw NotPlain{};
    return i - p_;
  }

  // A reference at p_ ('&'); answers the character and moves past the ';'.
  unsigned Reference() {
    const size_t semi = t_.find(';', p_);
    if (semi == std::string_view::npos || semi - p_ > 12) throw NotPlain{};
    const std::optional<char32_t> cp = xml::ResolveReference(t_.substr(p_ + 1, semi - p_ - 1));
    if (!cp) throw NotPlain{};
    p_ = semi + 1;
    return *cp;
  }

  void Text() {
    const bool emit = Emitting();
    if (!emit && stack_.empty()) throw NotPlain{};
    size_t run = p_;  // start of bytes that stand as they are
    auto sourceRun = [&] {
      if (emit) EmitSource(run, p_);
    };
    const char* const end = t_.data() + t_.size();
    while (p_ < t_.size()) {
      // The bytes that need no look, in one tight run.
      const char* q = SkipPlainText(t_.data() + p_, end);
      p_ = static_cast<size_t>(q - t_.data());
      if (q == end) break;
      const unsigned char c = static_cast<unsigned char>(*q);
      if (c == '<') break;
      if (c >= 0x80) {
        p_ += Utf8Length();
        continue;
      }
      if (c == '&') {
        const size_t at = p_;
        const unsigned cp = Reference();
        // &amp; &lt; &gt; are their own canonical form.
        const std::string_view ref = t_.substr(at, p_ - at);
        if (ref == "&amp;" || ref == "&lt;" || ref == "&gt;") continue;
        p_ = at;
        sourceRun();
        Reference();
        if (emit) {
          std::string& o = Out();
          if (cp == '&') o += "&amp;";
          else if (cp == '<') o += "&lt;";
          else if (cp == '>') o += "&gt;";
          else if (cp == '\r') o += "&#xD;";
          else rtl::AppendUtf8(o, cp);
        }
      } else if (c == '>') {
        if (p_ >= 2 && t_[p_ - 1] == ']' && t_[p_ - 2] == ']') throw NotPlain{};
        sourceRun();
        if (emit) Out() += "&gt;";
        ++p_;
      } else if (c == '\r') {
        // Line ends reach the document as a single line feed.
        sourceRun();
        if (emit) Out() += '\n';
        ++p_;
        if (p_ < t_.size() && t_[p_] == '\n') ++p_;
      } else {
        throw NotPlain{};
      }
      run = p_;
    }
    sourceRun();
    if (out_.size() > kFlushAt) Flush();
  }

  void Comment() {
    const size_t dashes = t_.find("--", p_ + 4);
    if (dashes == std::string_view::npos || dashes + 2 >= t_.size() || t_[dashes + 2] != '>') throw NotPlain{};
    for (p_ += 4; p_ < dashes;) {
      const unsigned char c = static_cast<unsigned char>(t_[p_]);
      if (c >= 0x80) p_ += Utf8Length();
      else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ++p_;
      else throw NotPlain{};
    }
    p_ = dashes + 3;
  }

  std::string AttrValue() {
    if (p_ >= t_.size() || (t_[p_] != '"' && t_[p_] != '\'')) throw NotPlain{};
    const char quote = t_[p_++];
    std::string v;
    size_t run = p_;
    while (true) {
      if (p_ >= t_.size()) throw NotPlain{};
      const unsigned char c = static_cast<unsigned char>(t_[p_]);
      if (c == static_cast<unsigned char>(quote)) break;
      if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') {
        ++p_;
        continue;
      }
      if (c >= 0x80) {
        p_ += Utf8Length();
        continue;
      }
      v.append(t_.data() + run, p_ - run);
      if (c == '&') {
        rtl::AppendUtf8(v, Reference());
      } else if (c == '\t' || c == '\n') {
        v += ' ';  // attribute-value normalisation
        ++p_;
      } else if (c == '\r') {
        v += ' ';
        ++p_;
        if (p_ < t_.size() && t_[p_] == '\n') ++p_;
      } else {
        throw NotPlain{};  // '<' or a control character
      }
      run = p_;
    }
    v.append(t_.data() + run, p_ - run);
    ++p_;
    return v;
  }

  static std::pair<std::string_view, std::string_view> Split(std::string_view qname, size_t colon) {
    if (colon == std::string_view::npos) return {{}, qname};
    return {qname.substr(0, colon), qname.substr(colon + 1)};
  }

  // The namespace bound to prefix among the first `end` bindings ("" when none).
  std::string_view Lookup(std::string_view prefix, size_t end, bool* found = nullptr) const {
    for (size_t i = end; i-- > 0;) {
      if (bindings_[i].prefix == prefix) {
        if (found) *found = true;
        return bindings_[i].uri;
      }
    }
    if (found) *found = false;
    return {};
  }

  void StartTag() {
    const size_t tagStart = p_++;
    size_t qnameColon = 0;
    const std::string_view qname = Name(&qnameColon);
    attrs_.clear();
    while (true) {
      const size_t before = p_;
      SkipSpace();
      if (p_ >= t_.size()) throw NotPlain{};
      if (t_[p_] == '>' || t_[p_] == '/') break;
      if (p_ == before) throw NotPlain{};  // attributes must be separated by white space
      Attr a;
      size_t colon = 0;
      a.qname = Name(&colon);
      SkipSpace();
      if (p_ >= t_.size() || t_[p_] != '=') throw NotPlain{};
      ++p_;
      SkipSpace();
      a.value = AttrValue();
      std::tie(a.prefix, a.local) = Split(a.qname, colon);
      for (const Attr& other : attrs_)
        if (other.qname == a.qname) throw NotPlain{};
      attrs_.push_back(std::move(a));
    }
    bool selfClosing = false;
    if (t_[p_] == '/') {
      if (p_ + 1 >= t_.size() || t_[p_ + 1] != '>') throw NotPlain{};
      selfClosing = true;
      p_ += 2;
    } else {
      ++p_;
    }

    Open open;
    open.qname = qname;
    open.bindingsStart = bindings_.size();
    // Namespace declarations first: they apply to the element's own name and attributes.
    size_t regular = 0;
    for (size_t i = 0; i < attrs_.size(); ++i) {
      Attr& a = attrs_[i];
      if (a.qname == "xmlns") {
        if (!a.value.empty() && !PlainNamespaceUri(a.value)) throw NotPlain{};
        bindings_.push_back({{}, a.value});
      } else if (a.prefix == "xmlns") {
        if (a.local == "xml" || a.local == "xmlns" || !PlainNamespaceUri(a.value)) throw NotPlain{};
        bindings_.push_back({a.local, a.value});
      } else {
        if (a.prefix == "xml" || a.prefix == "xmlns") throw NotPlain{};
        if (regular != i) attrs_[regular] = std::move(a);
        ++regular;
      }
    }
    attrs_.resize(regular);
    open.bindingsEnd = bindings_.size();

    const auto [prefix, local] = Split(qname, qnameColon);
    if (prefix == "xml" || prefix == "xmlns") throw NotPlain{};
    bool bound = true;
    const std::string_view elementUri = Lookup(prefix, open.bindingsEnd, &bound);
    if (!prefix.empty() && !bound) throw NotPlain{};
    for (Attr& a : attrs_) {
      if (a.prefix.empty()) continue;
      a.uri = Lookup(a.prefix, open.bindingsEnd, &bound);
      if (!bound) throw NotPlain{};
    }
    for (size_t i = 0; i < attrs_.size(); ++i)
      for (size_t j = i + 1; j < attrs_.size(); ++j)
        if (!attrs_[i].uri.empty() && attrs_[i].uri == attrs_[j].uri && attrs_[i].local == attrs_[j].local)
          throw NotPlain{};

    if (!stack_.empty() && local == "Signature" && elementUri == kDsigNs) stack_.back().signatureChild = true;

    const Attr* idAttr = nullptr;
    for (const Attr& a : attrs_)
      if (a.qname == "Id") idAttr = &a;
    const bool idMatch = idAttr && idAttr->value == target_;
    if (idMatch) ++idMatches;

    const bool nameMatch = local == target_;
    if (nameMatch && targetFound_ && !targetByName_) nameAfterTarget = true;
    const bool match = match_ == Match::Name ? nameMatch : match_ == Match::Id ? idMatch : nameMatch || idMatch;
    bool apex = false;
    if (!targetFound_ && match) {
      targetFound_ = true;
      targetByName_ = nameMatch && match_ != Match::Id;
      apex = true;
      targetDepth_ = stack_.size();
      if (!idAttr || idAttr->value.empty()) throw NotPlain{};  // the DOM path gives the proper message
      for (char c : idAttr->value)
        if (!NameChar(c) && c != ':') throw NotPlain{};
      id_ = idAttr->value;
      // The Signature goes into the element's parent, or into the element itself when it is the root.
      parentDepth_ = stack_.empty() ? 0 : stack_.size() - 1;
      const size_t scopeEnd = stack_.empty() ? open.bindingsEnd : stack_.back().bindingsEnd;
      for (size_t i = 0; i < scopeEnd; ++i) {
        const Binding& b = bindings_[i];
        if (b.prefix.empty() || Lookup(b.prefix, scopeEnd).data() != b.uri.data()) continue;
        prefixes_.emplace_back(std::string(b.prefix), b.uri);
      }
      std::sort(prefixes_.begin(), prefixes_.end());
    }
    stack_.push_back(open);

    if (Emitting()) {
      // A tag with nothing in it but its name is its own canonical form; otherwise the canonical
      // tag stands where the text spells it the same way.
      if (!apex && !selfClosing && attrs_.empty() && open.bindingsStart == open.bindingsEnd &&
          p_ - tagStart == qname.size() + 2) {
        EmitSource(tagStart, p_);
      } else if (!apex && !selfClosing && open.bindingsStart == open.bindingsEnd && SpelledAsOneAttribute(tagStart, qname)) {
        EmitSource(tagStart, p_);
      } else {
        tag_.clear();
        CanonicalStartTag(tag_, qname, apex, open);
        if (!selfClosing && t_.substr(tagStart, p_ - tagStart) == tag_) EmitSource(tagStart, p_);
        else Out() += tag_;
      }
    }
    if (selfClosing) CloseTop(p_ - 2, false);
  }

  // Whether the start tag from tagStart to p_ reads <qname name="value"> with its one attribute's
  // value as the text spells it: then no byte of it is escaped (a reference, or a white space the
  // value's normalisation turns into a space, would differ) and the tag is its own canonical form.
  bool SpelledAsOneAttribute(size_t tagStart, std::string_view qname) const {
    if (attrs_.size() != 1) return false;
    const Attr& a = attrs_.front();
    const std::string_view tag = t_.substr(tagStart, p_ - tagStart);
    const size_t at = qname.size() + 2;  // past "<qname "
    return tag.size() == at + a.qname.size() + a.value.size() + 4 && tag[at - 1] == ' ' &&
           tag.compare(at, a.qname.size(), a.qname) == 0 && tag.compare(at + a.qname.size(), 2, "=\"") == 0 &&
           tag.compare(at + a.qname.size() + 2, a.value.size(), a.value) == 0 && tag.substr(tag.size() - 2) == "\">";
  }

  void CanonicalStartTag(std::string& out, std::string_view qname, bool apex, const Open& open) {
    out += '<';
    out += qname;
    // Namespace declarations that differ from the parent's (all of those in scope at the apex).
    nsOut_.clear();
    if (apex) {
      for (size_t i = 0; i < open.bindingsEnd; ++i) {
        const Binding& b = bindings_[i];
        if (Lookup(b.prefix, open.bindingsEnd).data() != b.uri.data()) continue;
        if (b.prefix.empty() && b.uri.empty()) continue;
        nsOut_.push_back(&b);
      }
    } else {
      for (size_t i = open.bindingsStart; i < open.bindingsEnd; ++i) {
        const Binding& b = bindings_[i];
        if (Lookup(b.prefix, open.bindingsEnd).data() != b.uri.data()) continue;  // declared twice
        if (Lookup(b.prefix, open.bindingsStart) == b.uri) continue;
        nsOut_.push_back(&b);
      }
    }
    std::sort(nsOut_.begin(), nsOut_.end(), [](const Binding* a, const Binding* b) { return a->prefix < b->prefix; });
    for (const Binding* b : nsOut_) {
      out += b->prefix.empty() ? " xmlns=\"" : " xmlns:";
      if (!b->prefix.empty()) {
        out += b->prefix;
        out += "=\"";
      }
      AppendAttrValue(out, b->uri);
      out += '"';
    }
    attrOrder_.clear();
    for (const Attr& a : attrs_) attrOrder_.push_back(&a);
    std::sort(attrOrder_.begin(), attrOrder_.end(),
              [](const Attr* a, const Attr* b) { return a->uri != b->uri ? a->uri < b->uri : a->local < b->local; });
    for (const Attr* a : attrOrder_) {
      out += ' ';
      out += a->qname;
      out += "=\"";
      AppendAttrValue(out, a->value);
      out += '"';
    }
    out += '>';
  }

  void EndTag() {
    const size_t tagStart = p_;
    p_ += 2;
    // An end tag names the open element: compared as it stands, without reading it as a name.
    const std::string_view qname = stack_.back().qname;
    if (t_.size() - p_ < qname.size()) throw NotPlain{};
    for (size_t i = 0; i < qname.size(); ++i)
      if (t_[p_ + i] != qname[i]) throw NotPlain{};
    p_ += qname.size();
    if (p_ < t_.size() && (NameChar(t_[p_]) || t_[p_] == ':' || static_cast<unsigned char>(t_[p_]) >= 0x80))
      throw NotPlain{};
    SkipSpace();
    if (p_ >= t_.size() || t_[p_] != '>') throw NotPlain{};
    ++p_;
    CloseTop(tagStart, p_ - tagStart == qname.size() + 3);
  }

  // Ends the innermost open element; endTag is where its end tag starts (or its "/>"), and
  // `canonical` tells that the end tag is spelled as the canonical form spells it (up to p_).
  void CloseTop(size_t endTag, bool canonical) {
    const Open& open = stack_.back();
    const size_t depth = stack_.size() - 1;
    if (Emitting()) {
      if (canonical) {
        EmitSource(endTag, p_);
      } else {
        std::string& o = Out();
        o += "</";
        o += open.qname;
        o += '>';
      }
      if (depth == targetDepth_) targetDone_ = true;
    }
    if (targetDone_ && depth == parentDepth_ && !insertAt_) {
      // No end tag to put the Signature before, or an earlier signature to replace: long way.
      if (t_[endTag] != '<' || open.signatureChild) throw NotPlain{};
      insertAt_ = endTag;
    }
    if (bindings_.size() != open.bindingsStart) bindings_.resize(open.bindingsStart);
    stack_.pop_back();
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);

  std::string_view t_;
  std::string_view target_;
  Match match_;
  bool targetByName_ = false;
  size_t p_ = 0;
  std::vector<Binding> bindings_;
  OpenStack stack_;
  std::vector<Attr> attrs_;
  std::vector<const Binding*> nsOut_;
  std::vector<const Attr*> attrOrder_;
  bool targetFound_ = false;
  bool targetDone_ = false;
  size_t targetDepth_ = kNone;
  size_t parentDepth_ = kNone;
  size_t insertAt_ = 0;
  std::string id_;
  std::vector<std::pair<std::string, std::string>> prefixes_;
  std::string out_;
  size_t srcStart_ = 0, srcEnd_ = 0;  // the pending run of the text's own bytes
  std::string tag_;                   // a canonical start tag being written
  ossl::MdCtxPtr md_;
};

}  // namespace

SigningScan ScanForSigning(std::string_view xmlText, std::string_view elementTagOrId) {
  try {
    // The first element with that name, else the only one with that Id: one pass answers both
    // unless an element with the Id comes before the first with the name.
    Scanner either(xmlText, elementTagOrId, Match::NameOrId);
    try {
      return either.Run();
    } catch (const NotPlain&) {
      if (!either.nameAfterTarget) throw;
    }
    Scanner byName(xmlText, elementTagOrId, Match::Name);
    return byName.Run();
  } catch (const NotPlain&) {
    return {};
  }
}

}  // namespace crypto

#pragma once
// A text field that costs one pointer while empty: the seldom-filled fields of a slip title.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace bkCobranca {

// A text that allocates only when it holds something; reads as a const std::string.
// A field may also start pointing at a fixed text of the program (its default) at no cost.
class TbkTexto {
 public:
  TbkTexto() = default;
  TbkTexto(std::string_view v) { Atribui(v); }
  TbkTexto(const char* v) { Atribui(v); }
  TbkTexto(const std::string& v) { Atribui(v); }
  // Points at a text that lives as long as the program (a field's default), without copying it.
  static TbkTexto Fixo(const std::string& permanente) {
    TbkTexto t;
    t.v_ = reinterpret_cast<std::uintptr_t>(&permanente) | 1u;
    return t;
  }
  TbkTexto(const TbkTexto& o) { Copia(o); }
  TbkTexto(TbkTexto&& o) noexcept : v_(o.v_) { o.v_ = 0; }
  TbkTexto& operator=(const TbkTexto& o) {
    if (this != &o) {
      Libera();
      Copia(o);
    }
    return *this;
  }
  TbkTexto& operator=(TbkTexto&& o) noexcept {
    if (this != &o) {
      Libera();
      v_ = o.v_;
      o.v_ = 0;
    }
    return *this;
  }
  TbkTexto& operator=(std::string_view v) {
    Atribui(v);
    return *this;
  }
  TbkTexto& operator=(const char* v) {
    Atribui(v);
    return *this;
  }
  TbkTexto& operator=(const std::string& v) {
    Atribui(v);
    return *this;
  }
  ~TbkTexto() { Libera(); }

  // The text (an empty one when nothing was stored).
  const std::string& str() const {
    return v_ ? *reinterpret_cast<const std::string*>(v_ & ~std::uintptr_t{1}) : Vazio();
  }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  // The usual read-only string members.
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  std::size_t length() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](std::size_t i) const { return str()[i]; }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
  // Appends to the text.
  TbkTexto& operator+=(std::string_view v) { return *this = str() + std::string(v); }

  friend bool operator==(const TbkTexto& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const TbkTexto& a, const char* b) { return a.str() == b; }
  friend bool operator==(const TbkTexto& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const TbkTexto& a, const TbkTexto& b) { return a.str() == b.str(); }
  friend std::string operator+(const TbkTexto& a, std::string_view b) { return a.str() + std::string(b); }
  friend std::string operator+(const TbkTexto& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const TbkTexto& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TbkTexto& a, const TbkTexto& b) { return a.str() + b.str(); }
  friend std::string operator+(const std::string& a, const TbkTexto& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const TbkTexto& b) { return std::move(a.append(b.str())); }
  friend std::string operator+(const char* a, const TbkTexto& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& o, const TbkTexto& t) { return o << t.str(); }

 private:
  static const std::string& Vazio() {
    static const std::string vazio;
    return vazio;
  }
  bool Proprio() const { return v_ != 0 && (v_ & 1u) == 0; }
  void Libera() {
    if (Proprio()) delete reinterpret_cast<std::string*>(v_);
    v_ = 0;
  }
  void Copia(const TbkTexto& o) {
    v_ = o.Proprio() ? reinterpret_cast<std::uintptr_t>(new std::string(o.str())) : o.v_;
  }
  void Atribui(std::string_view v) {
    if (Proprio()) {
      reinterpret_cast<std::string*>(v_)->assign(v);
      return;
    }
    v_ = v.empty() ? 0 : reinterpret_cast<std::uintptr_t>(new std::string(v));
  }

  std::uintptr_t v_ = 0;  // 0: empty; bit 0 set: a fixed text not owned; otherwise an owned std::string
};

}  // namespace bkCobranca

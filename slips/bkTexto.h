#pragma once
// A text field that costs one pointer while empty: the fields of a slip title. A filled text may be
// shared by many titles (the beneficiary's name of every title read from one file): it is held once,
// and writing to one of the fields gives that field a text of its own.
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace bkCobranca {

// A text that allocates only when it holds something; reads as a const std::string.
// A field may also start pointing at a fixed text of the program (its default) at no cost.
// Copies share the text held (the count of holders is atomic, so titles may go to other threads).
class TbkTexto {
 public:
  TbkTexto() = default;
  TbkTexto(std::string_view v) { Atribui(v); }
  TbkTexto(const char* v) { Atribui(v); }
  TbkTexto(const std::string& v) { Atribui(v); }
  // Takes the text's room instead of copying it.
  TbkTexto(std::string&& v) { Toma(std::move(v)); }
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
  TbkTexto& operator=(std::string&& v) {
    if (Proprio() && Meu()->donos.load(std::memory_order_acquire) == 1) {
      Meu()->s = std::move(v);
      return *this;
    }
    Libera();
    Toma(std::move(v));
    return *this;
  }
  ~TbkTexto() { Libera(); }

  // The text (an empty one when nothing was stored).
  const std::string& str() const {
    if (!v_) return Vazio();
    return (v_ & 1u) ? *reinterpret_cast<const std::string*>(v_ & ~std::uintptr_t{1}) : Meu()->s;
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
  struct Bloco {
    explicit Bloco(std::string_view v) : s(v) {}
    explicit Bloco(std::string&& v) : s(std::move(v)) {}
    std::string s;
    std::atomic<std::uint32_t> donos{1};
  };
  static const std::string& Vazio() {
    static const std::string vazio;
    return vazio;
  }
  bool Proprio() const { return v_ != 0 && (v_ & 1u) == 0; }
  Bloco* Meu() const { return reinterpret_cast<Bloco*>(v_); }
  void Libera() {
    if (Proprio() && Meu()->donos.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Meu();
    v_ = 0;
  }
  void Copia(const TbkTexto& o) {
    v_ = o.v_;
    if (Proprio()) Meu()->donos.fetch_add(1, std::memory_order_relaxed);
  }
  void Atribui(std::string_view v) {
    // A text held by this field alone is written in place; a shared one is left to its other holders.
    if (Proprio() && Meu()->donos.load(std::memory_order_acquire) == 1) {
      Meu()->s.assign(v);
      return;
    }
    Libera();
    if (!v.empty()) v_ = reinterpret_cast<std::uintptr_t>(new Bloco(v));
  }
  void Toma(std::string&& v) {
    if (!v.empty()) v_ = reinterpret_cast<std::uintptr_t>(new Bloco(std::move(v)));
  }

  std::uintptr_t v_ = 0;  // 0: empty; bit 0 set: a fixed text not owned; otherwise a Bloco held with others
};

}  // namespace bkCobranca

#pragma once
// What the dataset's files share inside the library: the storage of values and records (cells,
// record pools and their recycled blocks), the master link of a detail dataset and small helpers.
// Not a public header: only the dataset's own sources include it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Variant.h"

namespace data {

using rtl::Variant;
using rtl::VarType;

namespace detail {

// Record blocks of the largest size, kept for the next load instead of going back to the system,
// so a query reading many rows again does not have its memory faulted in page by page anew.
// Thread safety: one store for the process, shared by the datasets of every thread under its
// mutex. It keeps at most kKept blocks (32 MiB) and frees the rest; it never ends (datasets
// destroyed at exit still hand their blocks back).
class BlockStore {
 public:
  static constexpr size_t kBytes = 256 * 1024;
  static constexpr size_t kKept = 128;

  static std::byte* Take() {
    BlockStore& s = Instance();
    {
      std::lock_guard<std::mutex> lock(s.mu_);
      if (!s.free_.empty()) {
        std::byte* p = s.free_.back();
        s.free_.pop_back();
        return p;
      }
    }
    return static_cast<std::byte*>(::operator new(kBytes));
  }

  static void Give(std::byte* p) {
    BlockStore& s = Instance();
    {
      std::lock_guard<std::mutex> lock(s.mu_);
      if (s.free_.size() < kKept) {
        s.free_.push_back(p);
        return;
      }
    }
    ::operator delete(p);
  }

 private:
  static BlockStore& Instance() {
    static BlockStore* s = new BlockStore();
    return *s;
  }
  std::mutex mu_;
  std::vector<std::byte*> free_;
};

// One stored value in 16 bytes, so that a record moves little memory in scans and searches:
// Null, numbers, money, dates, booleans and texts of up to 14 bytes lie in place; anything else
// (longer texts, arrays) in a Variant of its own. A value reads back exactly as it was stored.
class Cell {
 public:
  Cell() { SetScalar(VarType::Null, 0); }
  explicit Cell(Variant&& v) { Put(std::move(v)); }
  Cell(const Cell& o) {
    if (o.Kind() == kBoxed) Box(Variant(*o.Boxed()));
    else std::memcpy(b_, o.b_, sizeof b_);
  }
  Cell& operator=(const Cell& o) {
    Cell copy(o);
    Swap(copy);
    return *this;
  }
  ~Cell() {
    if (Kind() == kBoxed) delete Boxed();
  }
  void Swap(Cell& o) noexcept { std::swap(b_, o.b_); }
  void Set(Variant&& v) {
    Cell c(std::move(v));
    Swap(c);
  }

  Variant Get() const {
    switch (Kind()) {
      case kBoxed: return *Boxed();
      case kText: return Variant(std::string(InlineText()));
      case kOleText: return Variant::OfOleStr(std::string(InlineText()));
      default: break;
    }
    const std::int64_t n = Payload();
    switch (const VarType t = Type()) {
      case VarType::Empty: return Variant();
      case VarType::Null: return Variant::Null();
      case VarType::Boolean: return Variant(n != 0);
      case VarType::Double: return Variant(std::bit_cast<double>(n));
      case VarType::Date: return Variant::FromDate(std::bit_cast<double>(n));
      case VarType::Single: return Variant::OfSingle(static_cast<float>(std::bit_cast<double>(n)));
      case VarType::Currency: return Variant(rtl::Currency{n});
      default: return Variant::Of(t, n);
    }
  }
  // The value as a Variant: the stored one when boxed, else `tmp` filled with it.
  const Variant& View(Variant& tmp) const {
    if (Kind() == kBoxed) return *Boxed();
    tmp = Get();
    return tmp;
  }
  bool IsNullOrEmpty() const {
    return Kind() == kScalar && (Type() == VarType::Null || Type() == VarType::Empty);
  }
  // The text held in place (a string value not boxed); false for any other value.
  bool InlineTextOf(std::string_view& out) const {
    if (Kind() != kText && Kind() != kOleText) return false;
    out = InlineText();
    return true;
  }
  // The text held (a string value), or null when the value is not text.
  bool Text(std::string_view& out) const {
    if (Kind() == kText || Kind() == kOleText) {
      out = InlineText();
      return true;
    }
    if (Kind() == kBoxed)
      if (const std::string* s = Boxed()->StringPtr()) {
        out = *s;
        return true;
      }
    return false;
  }
  // The number of a floating value (double, date, single), as Variant::DoublePtr gives it.
  bool Floating(double& out) const {
    // A scalar's bytes 8-15 are its type and zeros (SetScalar clears them), so one word tells a
    // number held in place.
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t head;
    std::memcpy(&head, b_ + 8, sizeof head);
    if (head == static_cast<std::uint64_t>(VarType::Double) || head == static_cast<std::uint64_t>(VarType::Date) ||
        head == static_cast<std::uint64_t>(VarType::Single)) {
      out = std::bit_cast<double>(Payload());
      return true;
    }
    if (Kind() == kBoxed) {
      const double* d = Boxed()->DoublePtr();
      if (d) out = *d;
      return d != nullptr;
    }
    if (Kind() != kScalar) return false;
    const VarType t = Type();
    if (t != VarType::Double && t != VarType::Date && t != VarType::Single) return false;
    out = std::bit_cast<double>(Payload());
    return true;
  }

 private:
  // Byte 15 tells the kind; a scalar keeps its number in bytes 0-7 and its type in bytes 8-9,
  // an inline text its bytes from 0 and its length in byte 14.
  enum : unsigned char { kScalar, kText, kOleText, kBoxed };
  static constexpr size_t kInline = 14;

  unsigned char Kind() const { return b_[15]; }
  VarType Type() const {
    std::uint16_t t;
    std::memcpy(&t, b_ + 8, sizeof t);
    return static_cast<VarType>(t);
  }
  std::int64_t Payload() const {
    std::int64_t n;
    std::memcpy(&n, b_, sizeof n);
    return n;
  }
  Variant* Boxed() const {
    Variant* p;
    std::memcpy(&p, b_, sizeof p);
    return p;
  }
  std::string_view InlineText() const { return {reinterpret_cast<const char*>(b_), b_[14]}; }

  void SetScalar(VarType t, std::int64_t n) {
    std::memset(b_, 0, sizeof b_);
    std::memcpy(b_, &n, sizeof n);
    const auto code = static_cast<std::uint16_t>(t);
    std::memcpy(b_ + 8, &code, sizeof code);
    b_[15] = kScalar;
  }
  void Box(Variant&& v) {
    Variant* p = new Variant(std::move(v));
    std::memset(b_, 0, sizeof b_);
    std::memcpy(b_, &p, sizeof p);
    b_[15] = kBoxed;
  }
  void Put(Variant&& v) {
    const VarType t = v.Type();
    switch (t) {
      case VarType::Empty:
      case VarType::Null: SetScalar(t, 0); return;
      case VarType::Double:
      case VarType::Date:
      case VarType::Single:
        if (const double* d = v.DoublePtr()) {
          SetScalar(t, std::bit_cast<std::int64_t>(*d));
          return;
        }
        break;
      case VarType::Currency:
        if (v.IsNumeric() && !v.IsOrdinal() && !v.DoublePtr()) {
          SetScalar(t, v.AsCurrency().scaled);
          return;
        }
        break;
      case VarType::Boolean:
        // A boolean proper, not a number given the boolean type.
        if (!v.IsNumeric()) {
          SetScalar(t, v.AsBoolean() ? 1 : 0);
          return;
        }
        break;
      case VarType::SmallInt:
      case VarType::Integer:
      case VarType::ShortInt:
      case VarType::Byte:
      case VarType::Word:
      case VarType::LongWord:
      case VarType::Int64:
        if (v.IsOrdinal()) {
          SetScalar(t, v.AsInt64());
          return;
        }
        break;
      case VarType::String:
      case VarType::OleStr:
        if (const std::string* s = v.StringPtr(); s && s->size() <= kInline) {
          std::memset(b_, 0, sizeof b_);
          std::memcpy(b_, s->data(), s->size());
          b_[14] = static_cast<unsigned char>(s->size());
          b_[15] = t == VarType::String ? kText : kOleText;
          return;
        }
        break;
      default: break;
    }
    Box(std::move(v));
  }

  alignas(8) unsigned char b_[16];
};
static_assert(sizeof(Cell) == 16);

}  // namespace detail

using detail::BlockStore;
using detail::Cell;

// Storage for records of one width in blocks: appending a record costs no heap allocation of
// its own, and records appended one after the other lie one after the other in memory, which
// keeps scans fast. Freed slots are reused; the blocks go back when no record is left. Blocks
// grow from 64 records up to BlockStore's size, which the store recycles.
class TDataSet::RecordPool {
 public:
  RecordPool(int count, size_t stride) : count_(count), stride_(stride) {}
  ~RecordPool() { FreeBlocks(); }
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  int Count() const { return count_; }
  size_t Live() const { return live_; }

  void* Allocate() {
    ++live_;
    if (free_) {
      void* p = free_;
      free_ = *static_cast<void**>(p);
      return p;
    }
    if (used_ == capacity_) {
      const size_t big = BlockStore::kBytes / stride_;
      if (blocks_.empty()) capacity_ = 64;
      else if (capacity_ < big) capacity_ = std::min(capacity_ * 2, big);
      // Records too wide for 64 in a stored block keep blocks of their own.
      const bool stored = big >= 64 && capacity_ == big;
      blocks_.push_back({stored ? BlockStore::Take() : static_cast<std::byte*>(::operator new(capacity_ * stride_)),
                         stored});
      used_ = 0;
    }
    return blocks_.back().p + stride_ * used_++;
  }

  // `count` records of this pool were destroyed without handing their slots back one by one; when
  // they were all it held, its blocks go at once.
  void Forget(size_t count) {
    live_ -= std::min(count, live_);
    if (live_ == 0) FreeBlocks();
  }

  void Release(void* p) {
    *static_cast<void**>(p) = free_;
    free_ = p;
    if (--live_ == 0) FreeBlocks();
  }

 private:
  struct Block {
    std::byte* p;
    bool stored;
  };
  void FreeBlocks() {
    for (const Block& b : blocks_) {
      if (b.stored) BlockStore::Give(b.p);
      else ::operator delete(b.p);
    }
    blocks_.clear();
    free_ = nullptr;
    used_ = capacity_ = 0;
  }
  int count_;
  size_t stride_;
  std::vector<Block> blocks_;
  size_t used_ = 0, capacity_ = 0, live_ = 0;
  void* free_ = nullptr;
};

// One record: a small header followed, in the same slot, by its values.
struct TDataSet::Record {
  // Limits of the head's word: identities given over a dataset's life, and values per record.
  static constexpr std::uint64_t kIds = std::uint64_t{1} << 38;
  static constexpr int kMaxValues = 0xFFFF;

  RecordPool* pool = nullptr;  // where the slot came from; null: own allocation
  // Identity, width, status and flags share one word: a record's head takes 16 bytes before its
  // values (the values before a logged change are kept by the dataset, by identity).
  std::uint64_t id : 38 = 0;
  std::uint64_t count : 16 = 0;
  TUpdateStatus status : 8 = usUnmodified;
  bool deleted : 1 = false;
  bool hasOriginal : 1 = false;

  static constexpr size_t Stride(int n) { return sizeof(Record) + static_cast<size_t>(n) * sizeof(Cell); }

  // A record of n values moved out of `values` (Null past its end; none given: all Null), from the
  // pool when it holds records of that width.
  static Record* MakeFrom(int n, RecordPool* from, std::vector<Variant>* values) {
    static_assert(sizeof(Record) % alignof(Cell) == 0);
    static_assert(sizeof(Record) % alignof(void*) == 0);
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 16);
    if (from && from->Count() != n) from = nullptr;
    void* p = from ? from->Allocate() : ::operator new(Stride(n));
    Record* r = new (p) Record();
    r->pool = from;
    r->count = static_cast<std::uint64_t>(n);
    Cell* v = r->Values();
    const int given = values ? static_cast<int>(std::min<size_t>(values->size(), static_cast<size_t>(n))) : 0;
    int made = 0;
    try {
      for (; made < given; ++made) new (v + made) Cell(std::move((*values)[static_cast<size_t>(made)]));
    } catch (...) {
      r->count = static_cast<std::uint64_t>(made);
      delete r;
      throw;
    }
    for (int i = given; i < n; ++i) new (v + i) Cell();
    return r;
  }
  ~Record() {
    Cell* v = Values();
    for (size_t i = 0, n = count; i < n; ++i) v[i].~Cell();
  }
  // The slot goes back where it came from.
  static void operator delete(Record* r, std::destroying_delete_t) {
    RecordPool* from = r->pool;
    r->~Record();
    if (from) from->Release(r);
    else ::operator delete(static_cast<void*>(r));
  }

  Cell* Values() { return reinterpret_cast<Cell*>(this + 1); }
  const Cell* Values() const { return reinterpret_cast<const Cell*>(this + 1); }
  Cell& At(size_t i) { return Values()[i]; }
  const Cell& At(size_t i) const { return Values()[i]; }
  std::vector<Variant> ToVector() const {
    std::vector<Variant> out;
    const size_t n = count;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(Values()[i].Get());
    return out;
  }
  void CopyFrom(const Record& o) { std::copy(o.Values(), o.Values() + static_cast<size_t>(count), Values()); }
  // Takes the values of `o`, which gets these in exchange.
  void MoveFrom(Record& o) {
    for (size_t i = 0, n = count; i < n; ++i) Values()[i].Swap(o.Values()[i]);
  }
  void MoveFrom(std::vector<Variant>& v) {
    const size_t n = std::min<size_t>(v.size(), count);
    for (size_t i = 0; i < n; ++i) Values()[i].Set(std::move(v[i]));
  }
};

// Follows the master's data source for a detail dataset.
class TDataSet::MasterLink : public TDataLink {
 public:
  explicit MasterLink(TDataSet* owner) : owner_(owner) {}

 protected:
  void ActiveChanged() override {
    if (!DataSource()) {
      owner_->masterSource_ = nullptr;
    }
    owner_->MasterChanged();
  }
  void DataSetChanged() override { owner_->MasterChanged(); }
  void DataSetScrolled(int) override { owner_->MasterChanged(); }
  void RecordChanged(TField* field) override {
    if (!field) {
      owner_->MasterChanged();
      return;
    }
    if (!owner_->Master() || owner_->masterFields_.empty()) return;
    for (TField* f : owner_->ResolvedLink().masterFields)
      if (f == field) {
        owner_->MasterChanged();
        return;
      }
  }
  bool IgnoresDisableControls() const override { return true; }

 public:
  TDataSet* Owner() const { return owner_; }

 private:
  TDataSet* owner_;
};

namespace detail {

inline const Variant& NullVariant() {
  static const Variant v = Variant::Null();
  return v;
}

inline std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    size_t a = cur.find_first_not_of(" \t"), b = cur.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
    cur.clear();
  };
  for (char c : names) {
    if (c == ';') flush();
    else cur += c;
  }
  flush();
  return out;
}

// How many records ahead a search asks the memory for.
inline constexpr size_t kScanAhead = 16;

// Restores a member on scope exit.
template <class T>
class Restore {
 public:
  Restore(T& ref, T value) : ref_(ref), saved_(ref) { ref_ = value; }
  ~Restore() { ref_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& ref_;
  T saved_;
};

}  // namespace detail

using detail::kScanAhead;
using detail::NullVariant;
using detail::Restore;
using detail::SplitNames;

}  // namespace data

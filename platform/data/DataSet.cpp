#include "platform/data/DataSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/data/DatabaseError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/data/Fields.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/ValueCompare.h"

namespace data {

using rtl::Variant;
using rtl::VarType;

namespace {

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

}  // namespace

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

namespace {

const Variant& NullVariant() {
  static const Variant v = Variant::Null();
  return v;
}

std::vector<std::string> SplitNames(const std::string& names) {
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
constexpr size_t kScanAhead = 16;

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

}  // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  masterLink_.reset();
  auto sources = sources_;
  for (TDataSource* s : sources) s->SetDataSet(nullptr);
  edit_.reset();
  DropRows();
}

// ---------------------------------------------------------------- fields

TField* TDataSet::AddField(std::unique_ptr<TField> field) {
  CheckInactive();
  if (!field) DatabaseError("Campo nulo", this);
  if (FindField(field->FieldName())) DatabaseError("Nome de campo repetido '" + field->FieldName() + "'", this);
  return AttachField(std::move(field));
}

TField* TDataSet::AttachField(std::unique_ptr<TField> field) {
  field->dataSet_ = this;
  field->index_ = static_cast<int>(fields_.size());
  fields_.push_back(std::move(field));
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
  return fields_.back().get();
}

void TDataSet::RemoveField(TField* field) {
  CheckInactive();
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](auto& p) { return p.get() == field; });
  if (it == fields_.end()) return;
  fields_.erase(it);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
}

void TDataSet::ClearFields() {
  CheckInactive();
  fields_.clear();
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
}

void TDataSet::UpdateFieldSlots() {
  ++fieldsGen_;
  dataFieldCount_ = calcFieldCount_ = 0;
  for (auto& f : fields_) f->slot_ = f->Calculated() ? calcFieldCount_++ : dataFieldCount_++;
  calc_.assign(static_cast<size_t>(calcFieldCount_), Variant::Null());
  calcRecord_ = nullptr;
  filterExpr_.reset();
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) DatabaseError("Índice de campo fora do intervalo", this);
  return fields_[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(const std::string& name) const {
  for (auto& f : fields_)
    if (rtl::SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Campo '" + name + "' não encontrado", this);
  return f;
}

std::vector<TField*> TDataSet::GetFieldList(const std::string& names) const {
  std::vector<TField*> out;
  for (auto& n : SplitNames(names)) out.push_back(FieldByName(n));
  return out;
}

std::vector<std::string> TDataSet::GetFieldNames() const {
  std::vector<std::string> out;
  for (auto& f : fields_) out.push_back(f->FieldName());
  return out;
}

Variant TDataSet::FieldValues(const std::string& name) const { return FieldByName(name)->Value(); }

void TDataSet::SetFieldValues(const std::string& name, const Variant& v) { FieldByName(name)->SetValue(v); }

std::unique_ptr<TField> TDataSet::CreateFieldOfType(TFieldType type, int size) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return std::make_unique<TStringField>(size, type);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return std::make_unique<TIntegerField>(type);
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftBCD: return std::make_unique<TBCDField>(size);
    case ftFMTBcd: return std::make_unique<TFMTBCDField>(size);
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime:
    case ftTimeStamp: return std::make_unique<TDateTimeField>(type);
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob: return std::make_unique<TMemoField>(type);
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftOraBlob: return std::make_unique<TBlobField>(type);
    default: return std::make_unique<TField>(type, size);
  }
}

void TDataSet::CreateFields() {
  if (!fields_.empty()) return;
  // As AddField does one by one, without going through every field before for each: a query of a
  // hundred columns and more made its fields in time growing with the square of its width. Plain
  // ASCII names are told apart by their upper case (no other name equals one of them, whatever its
  // case); any other name is compared with every field, as AddField does.
  std::unordered_set<std::string> asciiMaiusculos;
  for (const TFieldDef& d : fieldDefs_) {
    auto f = CreateFieldOfType(d.DataType, d.Size);
    if (!f) continue;
    f->SetFieldName(d.Name);
    f->SetRequired(d.Required);
    f->SetPrecision(d.Precision);
    CheckInactive();
    const std::string& nome = f->FieldName();
    const bool ascii = std::all_of(nome.begin(), nome.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    bool repetido;
    if (ascii) {
      repetido = !asciiMaiusculos.insert(rtl::UpperCase(nome)).second;
    } else {
      repetido = FindField(nome) != nullptr;
    }
    if (repetido) DatabaseError("Nome de campo repetido '" + nome + "'", this);
    AttachField(std::move(f));
  }
}

// ---------------------------------------------------------------- value plumbing

// A value held in place is handed out through the field's read buffer, so reading a field writes
// to it: like the cursor, a dataset and its fields serve one thread at a time.
const Variant& TDataSet::FieldData(const TField& f) const {
  auto* self = const_cast<TDataSet*>(this);
  Record* r = probe_ ? probe_ : edit_ ? edit_.get() : (cur_ >= 0 ? view_[static_cast<size_t>(cur_)] : nullptr);
  if (!r) return NullVariant();
  if (f.Calculated()) {
    if (state_ != dsCalcFields && calcRecord_ != r) self->CalcFor(r);
    return calc_[static_cast<size_t>(f.slot_)];
  }
  if (!r) return NullVariant();
  return r->At(static_cast<size_t>(f.slot_)).View(f.read_);
}

// Defined here, beside the record storage, so a scan reads a number held in place without a call.
double TField::AsFloat() const {
  if (const TDataSet* ds = dataSet_; ds && !Calculated()) {
    const TDataSet::Record* r = ds->probe_ ? ds->probe_
                      : ds->edit_        ? ds->edit_.get()
                      : (ds->cur_ >= 0) ? ds->view_[static_cast<size_t>(ds->cur_)]
                                         : nullptr;
    if (double d; r && r->At(static_cast<size_t>(slot_)).Floating(d)) return d;
  }
  return FloatOfData();
}

void TDataSet::CalcFor(Record* r) {
  std::fill(calc_.begin(), calc_.end(), Variant::Null());
  calcRecord_ = r;
  if (!r || calcFieldCount_ == 0) return;
  Restore<TDataSetState> s(state_, dsCalcFields);
  Restore<Record*> p(probe_, r);
  try {
    DoOnCalcFields();
  } catch (...) {
    calcRecord_ = nullptr;
    throw;
  }
}

void TDataSet::StoreFieldData(TField& f, Variant v) {
  if (f.Calculated()) {
    if (state_ != dsCalcFields) DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
    calc_[static_cast<size_t>(f.slot_)] = std::move(v);
    return;
  }
  if ((state_ != dsEdit && state_ != dsInsert) || !edit_ || probe_)
    DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
  if (f.ReadOnly()) DatabaseError("O campo '" + f.DisplayName() + "' não pode ser alterado", this);
  Cell& slot = edit_->At(static_cast<size_t>(f.slot_));
  if (!f.OnValidate) {
    slot.Set(std::move(v));
  } else {
    Cell old(std::move(v));
    slot.Swap(old);
    try {
      f.OnValidate(f);
    } catch (...) {
      edit_->At(static_cast<size_t>(f.slot_)).Swap(old);
      throw;
    }
  }
  FieldChanged(f);
}

void TDataSet::FieldChanged(TField& f) {
  modified_ = true;
  calcRecord_ = nullptr;
  if (f.OnChange) f.OnChange(f);
  DataEvent(deFieldChange, &f);
}

Variant TDataSet::OldFieldData(const TField& f) const {
  if (f.Calculated() || cur_ < 0 || state_ == dsInsert) return Variant::Null();
  const Record* r = view_[static_cast<size_t>(cur_)];
  if (r->hasOriginal) return originals_.at(r->id)[static_cast<size_t>(f.slot_)];
  if (r->status == usInserted) return Variant::Null();
  return r->At(static_cast<size_t>(f.slot_)).Get();
}

// ---------------------------------------------------------------- state

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError("Operação não permitida com o conjunto de dados fechado", this);
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) DatabaseError("Operação não permitida com o conjunto de dados aberto", this);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("O conjunto de dados é somente leitura e não pode ser alterado", this);
}

void TDataSet::SetState(TDataSetState s) {
  if (s == state_) return;
  state_ = s;
  DataEvent(deUpdateState);
}

void TDataSet::SendDataEvent(TDataEvent event, TField* field, int info) {
  if (sources_.size() == 1) {
    sources_.front()->DataEvent(event, field, info, disableCount_ > 0);
    return;
  }
  auto sources = sources_;
  for (TDataSource* s : sources)
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
      s->DataEvent(event, field, info, disableCount_ > 0);
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::Open() {
  if (Active()) return;
  DoBeforeOpen();
  InternalOpen();
  UpdateFieldSlots();
  ParseFilter();
  state_ = dsBrowse;
  modified_ = false;
  RebuildView(false);
  DataEvent(deUpdateState);
  DataEvent(deActiveChange);
  DoAfterOpen();
  if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::InternalOpen() {
  if (fields_.empty()) {
    CreateFields();
    defaultFields_ = !fields_.empty();
  }
}

void TDataSet::Close() {
  if (!Active()) return;
  DoBeforeClose();
  edit_.reset();
  modified_ = false;
  state_ = dsInactive;
  InternalClose();
  DataEvent(deUpdateState);
  DataEvent(deActiveChange);
  DoAfterClose();
}

void TDataSet::DropRows() {
  originals_.clear();
  RecordPool* pool = pool_.get();
  if (!pool || (edit_ && edit_->pool == pool)) {
    rows_.clear();
    return;
  }
  // Nothing else lives in the pool: the records' values are destroyed and the blocks freed together.
  size_t pooled = 0;
  for (auto& r : rows_) {
    Record* p = r.release();
    if (p->pool == pool) {
      p->~Record();
      ++pooled;
    } else {
      delete p;
    }
  }
  rows_.clear();
  pool->Forget(pooled);
}

void TDataSet::InternalClose() {
  ClearView();
  DropRows();
  if (defaultFields_) {
    fields_.clear();
    UpdateFieldSlots();
    defaultFields_ = false;
  }
}

void TDataSet::ClearView() {
  view_.clear();
  cur_ = -1;
  eof_ = bof_ = true;
  calcRecord_ = nullptr;
}

// ---------------------------------------------------------------- view

void TDataSet::InvalidateKeys() {
  indexCache_.valid = false;
  linkCache_.valid = false;
}

const TDataSet::IndexCache& TDataSet::ResolvedIndex() const {
  IndexCache& c = indexCache_;
  if (c.valid && c.fieldsGen == fieldsGen_) return c;
  c.valid = false;
  c.fields.clear();
  c.slots.clear();
  if (!indexFieldNames_.empty()) c.fields = GetFieldList(indexFieldNames_);  // raises for an unknown name
  for (TField* f : c.fields) c.slots.push_back(static_cast<size_t>(f->slot_));
  c.fieldsGen = fieldsGen_;
  c.valid = true;
  return c;
}

const TDataSet::LinkCache& TDataSet::ResolvedLink() const {
  LinkCache& c = linkCache_;
  const TDataSet* m = Master();
  if (c.valid && c.master == m && c.fieldsGen == fieldsGen_ && (!m || c.masterFieldsGen == m->fieldsGen_)) return c;
  c.valid = false;
  c.masterFields.clear();
  c.detailFields.clear();
  c.detailSlots.clear();
  if (m && !masterFields_.empty()) {
    c.masterFields = m->GetFieldList(masterFields_);
    const size_t n = c.masterFields.size();
    std::vector<TField*> df;
    if (!detailFields_.empty()) df = GetFieldList(detailFields_);
    else if (!indexFieldNames_.empty()) df = GetFieldList(indexFieldNames_);
    else df = GetFieldList(masterFields_);  // same names on both sides
    if (df.size() < n) DatabaseError("Os campos mestre e detalhe não correspondem", this);
    df.resize(n);
    c.detailFields = std::move(df);
    for (TField* f : c.detailFields) c.detailSlots.push_back(static_cast<size_t>(f->slot_));
  }
  c.master = m;
  c.fieldsGen = fieldsGen_;
  c.masterFieldsGen = m ? m->fieldsGen_ : 0;
  c.valid = true;
  return c;
}

std::vector<TField*> TDataSet::IndexFields() const { return ResolvedIndex().fields; }

std::vector<TField*> TDataSet::MasterKeyFields() const {
  TDataSet* m = Master();
  if (!m || masterFields_.empty()) return {};
  return ResolvedLink().masterFields;
}

std::vector<TField*> TDataSet::DetailKeyFields() const { return ResolvedLink().detailFields; }

TDataSet* TDataSet::Master() const { return masterSource_ ? masterSource_->DataSet() : nullptr; }

TDataSet* TDataSet::DetailOf(TDataLink* link) {
  auto* ml = dynamic_cast<MasterLink*>(link);
  return ml ? ml->Owner() : nullptr;
}

std::vector<TDataSet*> TDataSet::GetDetailDataSets() const {
  std::vector<TDataSet*> out;
  for (TDataSource* s : sources_)
    for (TDataLink* l : s->Links())
      if (TDataSet* d = DetailOf(l); d && d->masterSource_ == s && std::find(out.begin(), out.end(), d) == out.end())
        out.push_back(d);
  return out;
}

bool TDataSet::FollowsMasterChain(const TDataSet* target) const {
  // Walks up the masters; a chain longer than the datasets that exist would already be a cycle.
  const TDataSet* d = this;
  for (int guard = 0; d && guard < 100000; ++guard) {
    if (d == target) return true;
    d = d->Master();
  }
  return d != nullptr;
}

bool TDataSet::InMasterRange(const Record* r) const {
  if (!masterSource_) return true;
  TDataSet* m = Master();
  if (!m || masterFields_.empty()) return true;
  if (!m->Active()) return false;
  if (m->IsEmpty() && m->State() != dsInsert) return false;
  const LinkCache& link = ResolvedLink();
  Variant tmp;
  for (size_t i = 0; i < link.masterFields.size(); ++i)
    if (CompareVariants(r->At(link.detailSlots[i]).View(tmp), link.masterFields[i]->GetData(), false) != 0)
      return false;
  return true;
}

void TDataSet::ParseFilter() {
  filterExpr_.reset();
  if (!filterText_.empty() && !fields_.empty()) filterExpr_ = std::make_shared<TFilterExpression>(filterText_, *this);
}

bool TDataSet::PassesFilter(Record* r) {
  if (!filtered_) return true;
  if (!filterExpr_ && !OnFilterRecord) return true;
  Restore<TDataSetState> s(state_, dsFilter);
  Restore<Record*> p(probe_, r);
  if (filterExpr_ && !filterExpr_->Evaluate(filterOptions_)) return false;
  bool accept = true;
  if (OnFilterRecord) OnFilterRecord(*this, accept);
  return accept;
}

bool TDataSet::Accepts(Record* r) { return !r->deleted && InMasterRange(r) && PassesFilter(r); }

void TDataSet::SortView() {
  const IndexCache& idx = ResolvedIndex();
  if (idx.fields.empty()) return;
  for (TField* f : idx.fields)
    if (f->Calculated()) DatabaseError("Não é possível ordenar pelo campo calculado '" + f->FieldName() + "'", this);
  const std::vector<size_t>& slots = idx.slots;
  if (view_.size() < 2) return;
  Variant ta, tb;
  std::stable_sort(view_.begin(), view_.end(), [&](Record* a, Record* b) {
    for (size_t s : slots) {
      int c = CompareVariants(a->At(s).View(ta), b->At(s).View(tb), false);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

void TDataSet::RebuildView(bool keepCurrent, bool loaded) {
  std::uint64_t keep = 0;
  if (keepCurrent && cur_ >= 0) keep = view_[static_cast<size_t>(cur_)]->id;
  view_.clear();
  view_.reserve(rows_.size());
  const bool simple = !masterSource_ && !filtered_;
  // Records just loaded are none of them deleted: without a filter or master they all show.
  for (auto& r : rows_)
    if (simple ? loaded || !r->deleted : Accepts(r.get())) view_.push_back(r.get());
  SortView();
  calcRecord_ = nullptr;
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  if (keep) {
    int pos = FindRecordPos(keep);
    if (pos >= 0) {
      cur_ = pos;
      bof_ = eof_ = false;
    }
  }
}

int TDataSet::FindRecordPos(std::uint64_t id) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

int TDataSet::FindInsertPos(Record* r) const {
  const std::vector<size_t>& slots = ResolvedIndex().slots;
  Variant ta, tb;
  auto it = std::upper_bound(view_.begin(), view_.end(), r, [&](Record* a, Record* b) {
    for (size_t s : slots) {
      int c = CompareVariants(a->At(s).View(ta), b->At(s).View(tb), false);
      if (c != 0) return c < 0;
    }
    return false;
  });
  return static_cast<int>(it - view_.begin());
}

void TDataSet::PlaceInView(Record* r, bool append) {
  if (!Accepts(r)) {
    if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
    return;
  }
  int pos;
  if (!indexFieldNames_.empty()) pos = FindInsertPos(r);
  else if (append || cur_ < 0) pos = static_cast<int>(view_.size());
  else pos = cur_;
  view_.insert(view_.begin() + pos, r);
  cur_ = pos;
}

void TDataSet::RemoveFromView(int pos) {
  view_.erase(view_.begin() + pos);
  if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
}

void TDataSet::RemoveStoredRecord(Record* r) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](auto& p) { return p.get() == r; });
  if (it == rows_.end()) return;
  if (r->hasOriginal) originals_.erase(r->id);
  rows_.erase(it);
}

void TDataSet::MasterChanged() {
  // A link that came round to this dataset again (a cycle made through a data source's
  // DataSet) stops here instead of recursing without end.
  if (!Active() || inMasterChanged_) return;
  Restore<bool> busy(inMasterChanged_, true);
  if (state_ == dsEdit || state_ == dsInsert) CheckBrowseMode();
  DoBeforeScroll();
  RebuildView(false);
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    DataEvent(deUpdateRecord);
    if (modified_) Post();
    else Cancel();
  }
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  InternalInsert();
  edit_.reset(NewRecord());
  edit_->id = nextId_++;
  edit_->status = usInserted;
  insertAppend_ = append;
  InternalInitRecord();
  calcRecord_ = nullptr;
  bof_ = eof_ = false;
  SetState(dsInsert);
  // The new record takes the master's key before the user's OnNewRecord sees it.
  if (masterSource_ && Master() && Master()->Active() && !masterFields_.empty()) {
    const LinkCache& link = ResolvedLink();
    // Copies: a field's OnChange may change the link and with it the cache.
    const auto mf = link.masterFields;
    const auto df = link.detailFields;
    for (size_t i = 0; i < mf.size(); ++i) df[i]->SetValue(mf[i]->GetData());
  }
  DoOnNewRecord();
  modified_ = false;
  DataEvent(deDataSetChange);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::InternalInitRecord() {}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  if (view_.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  edit_.reset(NewRecord());
  const Record* r = view_[static_cast<size_t>(cur_)];
  edit_->id = r->id;
  edit_->CopyFrom(*r);
  modified_ = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoAfterEdit();
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
  DataEvent(deUpdateRecord);
  DoBeforePost();
  for (auto& f : fields_)
    if (f->Required() && !f->Calculated() && edit_->At(static_cast<size_t>(f->slot_)).IsNullOrEmpty())
      DatabaseError("O campo '" + f->DisplayName() + "' precisa ter um valor");
  InternalPost();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  bof_ = eof_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterPost();
}

void TDataSet::InternalPost() {
  if (state_ == dsInsert) {
    Record* r = edit_.get();
    r->status = logChanges_ ? usInserted : usUnmodified;
    auto owned = std::move(edit_);
    if (insertAppend_ || cur_ < 0 || !indexFieldNames_.empty()) {
      rows_.push_back(std::move(owned));
    } else {
      // Insert puts the record before the current one in the physical order too.
      Record* before = view_[static_cast<size_t>(cur_)];
      auto it = std::find_if(rows_.begin(), rows_.end(), [&](auto& p) { return p.get() == before; });
      rows_.insert(it, std::move(owned));
    }
    PlaceInView(r, insertAppend_);
    return;
  }
  Record* r = view_[static_cast<size_t>(cur_)];
  if (logChanges_ && r->status == usUnmodified) {
    originals_[r->id] = r->ToVector();
    r->hasOriginal = true;
    r->status = usModified;
  }
  r->MoveFrom(*edit_);
  if (!indexFieldNames_.empty() || masterSource_ || filtered_) {
    RemoveFromView(cur_);
    PlaceInView(r, true);
  }
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DoBeforeCancel();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  if (view_.empty()) bof_ = eof_ = true;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (view_.empty()) DatabaseError("Operação não permitida com o conjunto de dados vazio", this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoBeforeDelete();
  DoBeforeScroll();
  InternalDelete();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  bof_ = eof_ = view_.empty();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalDelete() {
  Record* r = view_[static_cast<size_t>(cur_)];
  RemoveFromView(cur_);
  if (logChanges_ && r->status != usInserted) {
    r->deleted = true;
    r->status = usDeleted;
  } else {
    RemoveStoredRecord(r);
  }
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  for (size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!fields_[i]->Calculated() && !values[i].IsEmpty()) fields_[i]->SetValue(values[i]);
  Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  for (size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!fields_[i]->Calculated() && !values[i].IsEmpty()) fields_[i]->SetValue(values[i]);
  Post();
}

void TDataSet::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  ClearView();
  DropRows();
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  InternalRefresh();
  RebuildView(true);
  DataEvent(deDataSetChange);
  Fire(AfterRefresh);
}

// ---------------------------------------------------------------- bulk load

void TDataSet::BeginLoad() {
  ClearView();
  DropRows();
  ++loadDepth_;
}

void TDataSet::LoadRecord(std::vector<Variant> values) { LoadRecordFrom(values); }

void TDataSet::LoadRecordFrom(std::vector<Variant>& values) {
  std::unique_ptr<Record> r(NewRecord(&values));
  r->id = nextId_++;
  rows_.push_back(std::move(r));
}

void TDataSet::EndLoad() {
  if (loadDepth_ > 0) --loadDepth_;
  if (Active()) {
    RebuildView(false, true);
    DataEvent(deDataSetChange);
  }
}

// ---------------------------------------------------------------- navigation

TDataSet::Record* TDataSet::NewRecord(std::vector<Variant>* values) {
  if (nextId_ >= Record::kIds) DatabaseError("Limite de registros do conjunto de dados atingido", this);
  if (dataFieldCount_ > Record::kMaxValues) DatabaseError("Campos demais no conjunto de dados", this);
  if (!pool_ || (pool_->Count() != dataFieldCount_ && pool_->Live() == 0))
    pool_ = std::make_unique<RecordPool>(dataFieldCount_, Record::Stride(dataFieldCount_));
  return Record::MakeFrom(dataFieldCount_, pool_.get(), values);
}

void TDataSet::SetCurrent(int pos) {
  cur_ = pos;
  calcRecord_ = nullptr;
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  SetCurrent(view_.empty() ? -1 : 0);
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  SetCurrent(static_cast<int>(view_.size()) - 1);
  eof_ = true;
  bof_ = view_.empty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    const int n = static_cast<int>(view_.size());
    long target = static_cast<long>(cur_) + distance;
    if (target >= n) {
      target = n - 1;
      eof_ = true;
    }
    if (target < 0) {
      target = 0;
      bof_ = true;
    }
    if (n == 0) {
      bof_ = eof_ = true;
      target = -1;
    }
    moved = static_cast<int>(target) - cur_;
    SetCurrent(static_cast<int>(target));
    if (moved != 0) DataEvent(deDataSetScroll, nullptr, moved);
    DoAfterScroll();
  }
  return moved;
}

void TDataSet::StepNext() {
  // Light path for a step inside a browsing view; the edges go through MoveBy.
  const size_t next = static_cast<size_t>(cur_) + 1;
  const size_t count = view_.size();
  if (state_ == dsBrowse && !eof_ && cur_ >= 0 && next < count) {
    DoBeforeScroll();
    cur_ = static_cast<int>(next);
    calcRecord_ = nullptr;
    bof_ = false;
    if (!sources_.empty() || disableCount_ > 0) DataEvent(deDataSetScroll, nullptr, 1);
    DoAfterScroll();
    return;
  }
  MoveBy(1);
}

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const {
  if (state_ == dsInsert) return -1;
  return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  if (view_.empty()) return;
  int pos = std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1);
  if (pos == cur_) return;
  DoBeforeScroll();
  SetCurrent(pos);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const {
  if (state_ == dsInsert || cur_ < 0) return {};
  return TBookmark{view_[static_cast<size_t>(cur_)]->id};
}

void TDataSet::GotoBookmark(TBookmark b) {
  CheckBrowseMode();
  int pos = b.Assigned() ? FindRecordPos(b.id) : -1;
  if (pos < 0) DatabaseError("Registro não encontrado", this);
  DoBeforeScroll();
  SetCurrent(pos);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(TBookmark b) const { return b.Assigned() && FindRecordPos(b.id) >= 0; }

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const {
  int pa = a.Assigned() ? FindRecordPos(a.id) : -1;
  int pb = b.Assigned() ? FindRecordPos(b.id) : -1;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// ---------------------------------------------------------------- searching

bool TDataSet::MatchesKeys(Record* r, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                           TLocateOptions options) {
  Restore<Record*> p(probe_, r);
  const bool ci = options.Contains(loCaseInsensitive);
  const bool partial = options.Contains(loPartialKey);
  Variant tmp;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Variant& k = values[i];
    const std::string* key = k.StringPtr();
    // Data fields are read straight from the record; calculated ones through the field.
    const Cell* cell = fields[i]->Calculated() ? nullptr : &r->At(static_cast<size_t>(fields[i]->slot_));
    std::string_view held;
    if (cell && key && !ci && cell->Text(held)) {
      // Plain text keys, the common case: compared in place, no copy per record.
      if ((partial ? held.substr(0, key->size()) : held) != *key) return false;
      continue;
    }
    const Variant& v = cell ? cell->View(tmp) : fields[i]->GetData();
    if (k.IsNullOrEmpty() || v.IsNullOrEmpty()) {
      if (k.IsNullOrEmpty() != v.IsNullOrEmpty()) return false;
      continue;
    }
    const std::string* stored = v.StringPtr();
    if (key && stored && !ci) {
      const std::string_view text = partial ? std::string_view(*stored).substr(0, key->size()) : *stored;
      if (text != *key) return false;
      continue;
    }
    if (partial && key) {
      std::string shown;
      if (!stored) shown = fields[i]->AsString();
      std::string_view text = stored ? std::string_view(*stored) : std::string_view(shown);
      if (text.size() < key->size()) return false;
      text = text.substr(0, key->size());
      if (ci ? !rtl::SameText(text, *key) : text != *key) return false;
      continue;
    }
    if (CompareVariants(v, k, ci) != 0) return false;
  }
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  auto fields = GetFieldList(keyFields);
  std::vector<Variant> values = keyValues.IsArray() ? keyValues.AsArray() : std::vector<Variant>{keyValues};
  if (values.size() != fields.size())
    DatabaseError("Locate: o número de valores não corresponde aos campos chave", this);
  // Only the memory holding the key values of the records a few steps ahead is asked for (a value
  // lies within one cache line: records and values start at multiples of 16 bytes).
  static_assert(sizeof(Record) % 16 == 0 && sizeof(Cell) == 16);
  std::vector<size_t> keyBytes;
  for (TField* f : fields)
    if (!f->Calculated()) keyBytes.push_back(sizeof(Record) + static_cast<size_t>(f->slot_) * sizeof(Cell));
  // Texts sought exactly in data fields, the common case, are compared in place; other values and
  // records holding no text there go through MatchesKeys.
  std::vector<std::pair<size_t, std::string_view>> texts;
  if (!options.Contains(loCaseInsensitive))
    for (size_t j = 0; j < fields.size(); ++j) {
      const std::string* key = values[j].StringPtr();
      if (!key || fields[j]->Calculated()) {
        texts.clear();
        break;
      }
      texts.emplace_back(static_cast<size_t>(fields[j]->slot_), *key);
    }
  const bool partial = options.Contains(loPartialKey);
  auto differs = [&](const Record* r) {
    for (const auto& [slot, key] : texts) {
      std::string_view held;
      if (!r->At(slot).Text(held)) return false;
      if ((partial ? held.substr(0, key.size()) : held) != key) return true;
    }
    return false;
  };
  for (size_t i = 0; i < view_.size(); ++i) {
    if (i + kScanAhead < view_.size()) {
      const char* ahead = reinterpret_cast<const char*>(view_[i + kScanAhead]);
      for (size_t off : keyBytes) __builtin_prefetch(ahead + off);
    }
    if (!texts.empty() && differs(view_[i])) continue;
    if (!MatchesKeys(view_[i], fields, values, options)) continue;
    DoBeforeScroll();
    SetCurrent(static_cast<int>(i));
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
  }
  return false;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
  CheckActive();
  auto fields = GetFieldList(keyFields);
  auto results = GetFieldList(resultFields);
  std::vector<Variant> values = keyValues.IsArray() ? keyValues.AsArray() : std::vector<Variant>{keyValues};
  if (values.size() != fields.size())
    DatabaseError("Lookup: o número de valores não corresponde aos campos chave", this);
  for (Record* r : view_) {
    if (!MatchesKeys(r, fields, values, {})) continue;
    Restore<Record*> p(probe_, r);
    if (results.size() == 1) return results[0]->Value();
    rtl::VariantArray out;
    for (TField* f : results) out.push_back(f->Value());
    return Variant(std::move(out));
  }
  return Variant::Null();
}

// ---------------------------------------------------------------- filters, order, master

void TDataSet::SetFilter(const std::string& text) {
  if (text == filterText_) return;
  std::string old = filterText_;
  filterText_ = text;
  if (Active()) {
    try {
      ParseFilter();
    } catch (...) {
      filterText_ = old;
      ParseFilter();
      throw;
    }
    if (filtered_) {
      CheckBrowseMode();
      RebuildView(false);
      First();
    }
  }
}

void TDataSet::SetFiltered(bool v) {
  if (Active()) CheckBrowseMode();
  if (v == filtered_ && !Active()) return;
  filtered_ = v;
  if (Active()) {
    RebuildView(false);
    First();
  }
}

void TDataSet::SetFilterOptions(TFilterOptions o) {
  filterOptions_ = o;
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView(false);
    First();
  }
}

void TDataSet::SetIndexFieldNames(const std::string& names) {
  if (Active()) {
    CheckBrowseMode();
    GetFieldList(names);  // raises for an unknown name before anything changes
  }
  indexFieldNames_ = names;
  InvalidateKeys();
  if (Active()) {
    RebuildView(true);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::SetMasterSource(TDataSource* src) {
  if (src == masterSource_) return;
  // This dataset may not follow itself, directly or through other masters (A of B, B of A):
  // each master move would reach it again without end.
  if (src && src->DataSet() && src->DataSet()->FollowsMasterChain(this))
    DatabaseError("Ligações de dados circulares não são permitidas", this);
  InvalidateKeys();
  if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(this);
  masterSource_ = src;
  masterLink_->SetDataSource(src);
}

void TDataSet::SetMasterFields(const std::string& names) {
  std::string old = std::move(masterFields_);
  masterFields_ = names;
  InvalidateKeys();
  try {
    if (Active() && Master()) ResolvedLink();  // raises for names that do not match
  } catch (...) {
    masterFields_ = std::move(old);
    InvalidateKeys();
    throw;
  }
  MasterChanged();
}

void TDataSet::SetDetailFields(const std::string& names) {
  std::string old = std::move(detailFields_);
  detailFields_ = names;
  InvalidateKeys();
  try {
    if (Active() && Master()) ResolvedLink();  // raises for names that do not match
  } catch (...) {
    detailFields_ = std::move(old);
    InvalidateKeys();
    throw;
  }
  MasterChanged();
}

// ---------------------------------------------------------------- rows for controls

Variant TDataSet::RowValue(int row, const TField* field) const {
  if (row < 0 || row >= RecordCount()) DatabaseError("Índice de registro fora do intervalo", this);
  auto* self = const_cast<TDataSet*>(this);
  Record* r = (edit_ && state_ == dsEdit && row == cur_) ? edit_.get() : view_[static_cast<size_t>(row)];
  Restore<Record*> p(self->probe_, r);
  return field->GetData();
}

void TDataSet::ForEachRow(const std::function<void(int row)>& fn) {
  for (size_t i = 0; i < view_.size(); ++i) {
    Record* r = (edit_ && state_ == dsEdit && static_cast<int>(i) == cur_) ? edit_.get() : view_[i];
    Restore<Record*> p(probe_, r);
    fn(static_cast<int>(i));
  }
  calcRecord_ = nullptr;
}

// ---------------------------------------------------------------- change log

bool TDataSet::UpdatesPending() const {
  return std::any_of(rows_.begin(), rows_.end(), [](auto& r) { return r->status != usUnmodified; });
}

int TDataSet::ChangeCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](auto& r) { return r->status != usUnmodified; }));
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  if (cur_ < 0) return usUnmodified;
  return view_[static_cast<size_t>(cur_)]->status;
}

std::vector<TDeltaRecord> TDataSet::Delta() const {
  std::vector<TDeltaRecord> out;
  auto add = [&](const Record& r) {
    TDeltaRecord d;
    d.Status = r.status;
    d.NewValues = r.ToVector();
    if (r.hasOriginal) d.OldValues = originals_.at(r.id);
    else if (r.status == usDeleted) d.OldValues = r.ToVector();
    d.Bookmark = TBookmark{r.id};
    out.push_back(std::move(d));
  };
  // Deletions first, so that a key deleted and inserted again applies cleanly.
  for (auto& r : rows_)
    if (r->status == usDeleted && StatusFilter.Contains(usDeleted)) add(*r);
  for (auto& r : rows_)
    if (r->status != usDeleted && r->status != usUnmodified && StatusFilter.Contains(r->status)) add(*r);
  return out;
}

void TDataSet::CommitUpdates() {
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](auto& r) { return r->deleted; }), rows_.end());
  for (auto& r : rows_) {
    r->status = usUnmodified;
    r->hasOriginal = false;
  }
  originals_.clear();
}

void TDataSet::CancelUpdates() {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](auto& r) { return r->status == usInserted; }), rows_.end());
  for (auto& r : rows_) {
    if (r->hasOriginal) r->MoveFrom(originals_.at(r->id));
    r->hasOriginal = false;
    r->deleted = false;
    r->status = usUnmodified;
  }
  originals_.clear();
  if (Active()) {
    RebuildView(false);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::RevertRecord() {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  if (cur_ < 0) return;
  Record* r = view_[static_cast<size_t>(cur_)];
  if (r->status == usInserted) {
    RemoveFromView(cur_);
    RemoveStoredRecord(r);
  } else if (r->status == usModified) {
    r->MoveFrom(originals_.at(r->id));
    originals_.erase(r->id);
    r->hasOriginal = false;
    r->status = usUnmodified;
  }
  RebuildView(true);
  DataEvent(deDataSetChange);
}

}  // namespace data

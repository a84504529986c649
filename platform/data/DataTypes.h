#pragma once
// Enumerations, small sets and the bookmark type shared by fields, datasets and data sources.
#include <cstdint>
#include <initializer_list>

namespace data {

// The kind of value a field or a field definition holds.
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftTimeStamp,
  ftFMTBcd,
  ftWideMemo,
  ftOraBlob,
  ftOraClob,
  ftVariant
};

// What a dataset is doing: closed, browsing, editing a record, inserting one, or one of the
// transient states in which event handlers run (computing fields, testing the filter).
enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

// Where a field's value comes from: the record, or OnCalcFields.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// The change a record carries in the dataset's change log (cached updates).
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// Options of Locate/Lookup.
enum TLocateOption { loCaseInsensitive, loPartialKey };

// Options of the Filter text.
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };

// Notifications a dataset sends to its data sources and their links.
enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  deActiveChange
};

// A Delphi-like "set of" enumeration values (enumerations with at most 64 members).
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  // True when the value is in the set.
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  // Adds / removes one value.
  constexpr TEnumSet& Include(E e) {
    bits_ |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) {
    bits_ &= ~Bit(e);
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.bits_ == b.bits_; }

 private:
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  std::uint64_t bits_ = 0;
};

using TLocateOptions = TEnumSet<TLocateOption>;
using TFilterOptions = TEnumSet<TFilterOption>;
using TUpdateStatusSet = TEnumSet<TUpdateStatus>;

// A saved cursor position: it names a record, not a row number, so it survives sorting,
// filtering and inserts. The default value names no record.
struct TBookmark {
  std::uint64_t id = 0;
  // True when the bookmark names a record (it may still have been deleted since).
  bool Assigned() const { return id != 0; }
  friend bool operator==(TBookmark a, TBookmark b) { return a.id == b.id; }
};

// Name of a state as Delphi spells it ("dsBrowse"), for messages and logs.
const char* StateName(TDataSetState s);
// Name of a field type as Delphi spells it ("String", "Integer"), for messages.
const char* FieldTypeName(TFieldType t);

}  // namespace data

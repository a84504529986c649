/*
 * Turns dataset states and field types into fixed text by using the enumerator's value as an index
 * into a static table.
 */
#include "platform/data/DataTypes.h"

namespace data {

const char* StateName(TDataSetState s) {
  // Entries follow the declaration order of TDataSetState: dsFilter is 6 and picks the seventh
  // name. A state added mid-enum needs its name at the same place here.
  static const char* const names[] = {"dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
                                      "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
                                      "dsBlockRead",  "dsInternalCalc", "dsOpening"};
  return names[s];
}

const char* FieldTypeName(TFieldType t) {
  static const char* const names[] = {"Unknown",  "String",    "SmallInt",   "Integer",  "Word",      "Boolean",
                                      "Float",    "Currency",  "BCD",        "Date",     "Time",      "DateTime",
                                      "Bytes",    "VarBytes",  "AutoInc",    "Blob",     "Memo",      "Graphic",
                                      "FmtMemo",  "FixedChar", "WideString", "LargeInt", "TimeStamp", "FMTBcd",
                                      "WideMemo", "OraBlob",   "OraClob",    "Variant"};
  // The index is not checked, so t must be a declared enumerator, ftUnknown (0) to ftVariant (27).
  return names[t];
}

}  // namespace data

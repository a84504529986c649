#pragma once
// The dataset-to-JSON converter of the webhook messages: the current row of a dataset as a JSON
// object and all its rows as an array, one pair per field in field order, keyed by the lower-cased
// field name, each value of the kind its field type gives.
#include <nlohmann/json.hpp>

#include "platform/data/DataSet.h"

namespace integracoes {

// The current row. Text: a string ("" for null); integers and floats: numbers (0 for null); BCD:
// a number or null; date and time: "yyyy-mm-dd hh:nn:ss"; date: "yyyy-mm-dd"; time and time
// stamp: "hh:nn:ss" (null for null); currency: "0.00##" with a decimal comma (null for null);
// binary large fields: an array of byte values; booleans: true or false. Any other field type
// raises "Cannot find type for field \"<name>\"".
nlohmann::ordered_json LinhaParaJson(const data::TDataSet& ds);

// Every row from the first, each as LinhaParaJson; the dataset is left on its last row.
nlohmann::ordered_json DataSetParaJson(data::TDataSet& ds);

}  // namespace integracoes

#pragma once
// Splits pipe-record text ("ID|value|value|") into records and reports each as its upper-cased
// identifier with the values at positions 2, 3, ...
#include <functional>
#include <string>
#include <vector>

namespace vizNFeModel {

// One positioned value of a record.
struct TRecElements {
  std::string Group;
  int Index = 0;
  std::string Value;
};

class TvizRecParser {
 public:
  // The record text itself (never taken for a file name).
  void SetREC(const std::string& aValue);
  const std::string& REC() const { return rec_; }
  // Receives every non-blank record.
  std::function<void(const std::string& aGroup, const std::vector<TRecElements>& aElements)> OnGroupSelected;
  // Parses the text record by record.
  void Execute();

 private:
  std::string rec_;
};

}  // namespace vizNFeModel

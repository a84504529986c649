#pragma once
// The parsed form of a dataset's Filter text, evaluated against one record at a time.
#include <memory>
#include <string>

#include "platform/data/DataTypes.h"

namespace data {

class TDataSet;

// A compiled filter: comparisons of fields with constants, joined by and/or/not.
class TFilterExpression {
 public:
  // Parses the text against the dataset's fields; raises EDatabaseError for a syntax error or
  // an unknown field.
  TFilterExpression(const std::string& text, const TDataSet& dataSet);
  ~TFilterExpression();
  // True when the dataset's current (or probed) record satisfies the expression.
  bool Evaluate(TFilterOptions options) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace data

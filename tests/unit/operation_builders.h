// Small builders for the operations that several test programs apply.
#pragma once

#include <string>
#include <utility>

#include "repair/operation.h"

namespace lumora::fixtures {

inline repair::Operation offset(double ms) {
  repair::Operation op;
  op.Kind = "offset";
  op.Offset = ms;
  return op;
}

inline repair::Operation convert(std::string format) {
  repair::Operation op;
  op.Kind = "convert";
  op.Format = std::move(format);
  return op;
}

}  // namespace lumora::fixtures

// Readable gtest failure output for the model records: their JSON form.
#pragma once

#include <ostream>

#include "model/model.h"
#include "text/json.h"

namespace lumora::model {
inline void PrintTo(const Entry& e, std::ostream* os) { *os << text::Dump(ToJSON(e)); }
inline void PrintTo(const Issue& i, std::ostream* os) { *os << text::Dump(ToJSON(i)); }
}  // namespace lumora::model

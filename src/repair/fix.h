// Automatic repairs: the switches of Options applied to a document in one fixed order
// (entry pass: empty, duplicate, spacing, tags; the delivery text steps; then order,
// duration, the delivery timing steps, renumber, line endings, encoding, byte-order mark,
// and dropping the parse issues those settle). The delivery steps (delivery.h) take their
// limits from profile; those that need one do nothing without it.
// Changes the document in place and returns the repair-log lines in the order the changes
// were made. Never fails. Pure functions; thread-safe on distinct documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "profile/profile.h"
#include "shots/shots.h"
#include "repair/operation.h"

namespace lumora::repair {

// cuts: the film's shot changes, which shotChanges and frames need (they do nothing without).
std::vector<std::string> Fix(model::Document& doc, const Options& options,
                             const profile::Profile* profile = nullptr,
                             const shots::Cuts* cuts = nullptr);

// The spacing rule: each line trimmed of white space and its inner runs of spaces and tabs
// made one space; runs of blank lines made one; blank lines at both ends dropped.
std::string normalize(std::string_view text);

}  // namespace lumora::repair

#include "profile/store.h"

#include <algorithm>

#include "output/files.h"
#include "text/format.h"

namespace lumora::profile {
namespace {

auto named(std::string_view name) {
  return [name](const Custom& c) { return c.name == name; };
}

}  // namespace

Result<std::vector<Custom>> ParseFile(std::string_view bytes) {
  auto json = text::ParseJSON(bytes);
  if (!json) return std::unexpected(json.error());
  if (!json->is_array()) return Fail("not a list of profiles");
  std::vector<Custom> out;
  for (const text::Json& record : *json) {
    const std::string where = "profile " + std::to_string(out.size() + 1) + ": ";
    auto c = FromJSON(record);
    if (!c) return Fail(where + c.error().message);
    if (auto ok = Validate(*c); !ok) return Fail(where + ok.error().message);
    if (std::ranges::any_of(out, named(c->name))) {
      return Fail(where + "the name " + text::Quote(c->name) + " is used twice");
    }
    out.push_back(std::move(*c));
  }
  return out;
}

std::string EncodeFile(const std::vector<Custom>& list) {
  text::Json j = text::Json::array();
  for (const Custom& c : list) j.push_back(ToJSON(c));
  return text::Dump(j, 2);
}

UserProfiles::UserProfiles(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) broken_ = Error{"user profiles " + path_ + ": not read yet"};
}

Result<void> UserProfiles::Load() {
  if (path_.empty()) return {};
  auto got = output::LoadUserFile<std::vector<Custom>>(path_, "user profiles", ParseFile);
  std::lock_guard lock(mu_);
  if (got) {
    list_ = std::move(*got);
    broken_.reset();
  } else {
    list_.clear();
    broken_ = got.error();
  }
  Use(list_);
  if (broken_) return std::unexpected(*broken_);
  return {};
}

std::vector<Custom> UserProfiles::List() const {
  std::lock_guard lock(mu_);
  return list_;
}

std::optional<Error> UserProfiles::Broken() const {
  std::lock_guard lock(mu_);
  return broken_;
}

Result<Custom> UserProfiles::Save(Custom c) {
  if (auto ok = CheckName(c.name); !ok) return std::unexpected(ok.error());
  std::lock_guard lock(mu_);
  if (broken_) return std::unexpected(*broken_);
  std::vector<Custom> next = list_;
  auto it = std::ranges::find_if(next, named(c.name));
  if (it != next.end()) {
    c.copiedFrom = it->copiedFrom;
    SourcesAfterEdit(c, *it);
  } else {
    ProfilePtr base = Lookup(c.copiedFrom);
    if (base == nullptr) {
      return Fail("copy from: unknown profile " + text::Quote(c.copiedFrom) + " (available: " +
                  Names() + ")");
    }
    SourcesAfterEdit(c, CopyOf(*base, c.name, Find(c.copiedFrom) == nullptr));
  }
  if (auto ok = Validate(c); !ok) return std::unexpected(ok.error());
  if (it != next.end()) {
    *it = c;
  } else {
    next.push_back(c);
  }
  if (auto ok = write(std::move(next)); !ok) return std::unexpected(ok.error());
  return c;
}

Result<void> UserProfiles::Delete(std::string_view name) {
  std::lock_guard lock(mu_);
  if (broken_) return std::unexpected(*broken_);
  std::vector<Custom> next = list_;
  if (std::erase_if(next, named(name)) == 0) return Fail("no user profile " + text::Quote(name));
  return write(std::move(next));
}

Result<void> UserProfiles::write(std::vector<Custom> next) {
  if (!path_.empty()) {
    if (auto ok = output::ReplaceFile(path_, EncodeFile(next), "profiles", 0700); !ok) return ok;
  }
  list_ = std::move(next);
  Use(list_);
  return {};
}

}  // namespace lumora::profile

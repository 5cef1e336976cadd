#include "profile/user.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "text/format.h"
#include "text/unicode.h"

namespace lumora::profile {
namespace {

constexpr size_t kMaxName = 40;
constexpr size_t kMaxTitle = 100;

std::string prefix(std::string_view base) {
  return "user profile, copied from " + std::string(base);
}

// The user profiles in effect: each record with the profile made from it.
struct Entry {
  Custom record;
  ProfilePtr profile;
};
struct InUse {
  std::mutex mu;
  std::shared_ptr<const std::vector<Entry>> set = std::make_shared<std::vector<Entry>>();
  uint64_t version = 0;
};
InUse& inUse() {
  static InUse u;
  return u;
}
std::shared_ptr<const std::vector<Entry>> current() {
  std::lock_guard lock(inUse().mu);
  return inUse().set;
}

// The value of c's number held in member.
double valueOf(const Custom& c, Limit Profile::*member) {
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (Fields()[i].limit == member) return c.values[i];
  }
  return 0;
}

Result<void> checkNumber(const Field& f, double v, bool on) {
  const std::string what = std::string(f.key) + " ";
  if (!std::isfinite(v)) return Fail(what + "must be a number");
  if (!on && v == 0) return {};
  if (v < f.min || v > f.max) {
    return Fail(what + "must be from " + text::FormatFloat(f.min) + " to " +
                text::FormatFloat(f.max) + (on ? "" : " (or 0 while its check is off)") +
                ", not " + text::FormatFloat(v));
  }
  if (f.whole && v != std::floor(v)) return Fail(what + "must be a whole number");
  return {};
}

// A number of a record: bare, or {"value": N, "source": TEXT}.
Result<void> readNumber(const text::Reader& r, const Field& f, double& value, std::string& source) {
  const text::Json* v = r.Find(f.key);
  if (v == nullptr) return Fail("profile: " + std::string(f.key) + " is missing");
  if (v->is_number()) {
    value = v->get<double>();
    return {};
  }
  auto inner = text::Reader::Of(*v, "profile " + std::string(f.key));
  if (!v->is_object() || !inner) {
    return Fail("profile: " + std::string(f.key) + " must be a number or an object, not " +
                std::string(text::TypeName(*v)));
  }
  if (inner->Find("value") == nullptr) {
    return Fail("profile: " + std::string(f.key) + " has no value");
  }
  if (auto ok = inner->Get("value", value); !ok) return ok;
  return inner->Get("source", source);
}

Result<uint8_t> readChecks(const text::Reader& r) {
  std::vector<std::string> names;
  if (auto ok = r.Get("checks", names); !ok) return std::unexpected(ok.error());
  uint8_t bits = 0;
  for (const std::string& n : names) {
    const NamedCheck* found = nullptr;
    for (const NamedCheck& c : CheckNames()) {
      if (c.key == n) found = &c;
    }
    if (found == nullptr) return Fail("profile: unknown check " + text::Quote(n));
    bits |= found->bit;
  }
  return bits;
}

}  // namespace

Custom CopyOf(const Profile& base, std::string name, bool baseIsUser) {
  Custom c{.name = std::move(name),
           .title = "copied from " + std::string(base.name),
           .copiedFrom = std::string(base.name),
           .checks = base.checks};
  for (size_t i = 0; i < kFieldCount; ++i) {
    const Limit& l = base.*Fields()[i].limit;
    c.values[i] = l.value;
    c.sources[i] = baseIsUser ? std::string(l.source) : prefix(base.name) + ": " + std::string(l.source);
  }
  return c;
}

void SourcesAfterEdit(Custom& next, const Custom& before) {
  for (size_t i = 0; i < kFieldCount; ++i) {
    next.sources[i] = next.values[i] == before.values[i]
                          ? before.sources[i]
                          : prefix(next.copiedFrom) + "; set by the user";
  }
}

Result<void> CheckName(std::string_view name) {
  const auto plain = [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
  };
  bool ok = !name.empty() && name.size() <= kMaxName && name[0] != '-' && name[0] != '_';
  for (char ch : name) ok = ok && plain(ch);
  if (!ok) {
    return Fail("invalid profile name " + text::Quote(name) +
                ": use 1 to 40 lower-case letters, digits, \"-\" or \"_\", starting with a "
                "letter or digit");
  }
  if (Find(name) != nullptr) {
    return Fail("profile name " + text::Quote(name) + " is a built-in profile's; choose another");
  }
  return {};
}

Result<void> Validate(const Custom& c) {
  if (auto ok = CheckName(c.name); !ok) return ok;
  if (c.title.size() > kMaxTitle || !text::ValidUTF8(c.title)) {
    return Fail("profile title must be UTF-8 text of at most 100 bytes");
  }
  for (size_t i = 0; i < kFieldCount; ++i) {
    const Field& f = Fields()[i];
    const bool on = (c.checks & f.check) != 0 || f.limit == &Profile::frameRate;
    if (auto ok = checkNumber(f, c.values[i], on); !ok) return ok;
  }
  const double minMs = valueOf(c, &Profile::minDurationMs);
  const double maxMs = valueOf(c, &Profile::maxDurationMs);
  if ((c.checks & kMinDuration) && (c.checks & kMaxDuration) && maxMs < minMs) {
    return Fail("maxDurationMs must not be under minDurationMs");
  }
  return {};
}

text::Json ToJSON(const Profile& p) {
  text::Json j = text::Json::object();
  j["name"] = std::string(p.name);
  j["title"] = std::string(p.title);
  for (const Field& f : Fields()) {
    const Limit& l = p.*f.limit;
    j[std::string(f.key)] = {{"value", text::Number(l.value)}, {"source", std::string(l.source)}};
  }
  text::Json checks = text::Json::array();
  for (const NamedCheck& c : CheckNames()) {
    if (p.applies(c.bit)) checks.push_back(std::string(c.key));
  }
  j["checks"] = std::move(checks);
  j["charRule"] = std::string(p.charRule);
  return j;
}

text::Json ToJSON(const Custom& c) {
  const text::Json whole = ToJSON(*Make(c));
  text::Json j = text::Json::object();
  for (const auto& [key, value] : whole.items()) {
    j[key] = value;
    if (key == "title") j["copiedFrom"] = c.copiedFrom;
  }
  return j;
}

Result<Custom> FromJSON(const text::Json& j) {
  if (!j.is_object()) return Fail("profile must be an object, not " + std::string(text::TypeName(j)));
  auto r = text::Reader::Of(j, "profile");
  if (!r) return std::unexpected(r.error());
  Custom c;
  for (auto got : {r->Get("name", c.name), r->Get("title", c.title),
                   r->Get("copiedFrom", c.copiedFrom)}) {
    if (!got) return std::unexpected(got.error());
  }
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (auto ok = readNumber(*r, Fields()[i], c.values[i], c.sources[i]); !ok) {
      return std::unexpected(ok.error());
    }
  }
  auto checks = readChecks(*r);
  if (!checks) return std::unexpected(checks.error());
  c.checks = *checks;
  // A number written bare (by hand) is the user's own.
  for (std::string& source : c.sources) {
    if (source.empty()) source = c.copiedFrom.empty() ? "user profile" : prefix(c.copiedFrom);
  }
  return c;
}

ProfilePtr Make(const Custom& c) {
  struct Held {
    Custom record;
    Profile profile;
  };
  auto held = std::make_shared<Held>(Held{c, {}});
  Profile& p = held->profile;
  p.name = held->record.name;
  p.title = held->record.title;
  p.charRule = BuiltIn()[0].charRule;
  for (size_t i = 0; i < kFieldCount; ++i) {
    p.*Fields()[i].limit = Limit{held->record.values[i], held->record.sources[i]};
  }
  p.checks = held->record.checks;
  if (const Profile* base = Find(held->record.copiedFrom)) p.shotZoneFrames = base->shotZoneFrames;
  return ProfilePtr(held, &held->profile);
}

void Use(const std::vector<Custom>& profiles) {
  auto set = std::make_shared<std::vector<Entry>>();
  for (const Custom& c : profiles) set->push_back({c, Make(c)});
  std::lock_guard lock(inUse().mu);
  inUse().set = std::move(set);
  ++inUse().version;
}

std::vector<Custom> InEffect() {
  std::vector<Custom> out;
  for (const Entry& e : *current()) out.push_back(e.record);
  return out;
}

uint64_t Version() {
  std::lock_guard lock(inUse().mu);
  return inUse().version;
}

ProfilePtr Lookup(std::string_view name) {
  if (const Profile* p = Find(name)) return ProfilePtr(ProfilePtr(), p);  // static: no owner
  for (const Entry& e : *current()) {
    if (e.record.name == name) return e.profile;
  }
  return nullptr;
}

Result<ProfilePtr> Known(std::string_view name) {
  if (ProfilePtr p = Lookup(name)) return p;
  return Fail("unknown profile " + text::Quote(name) + " (available: " + Names() + ")");
}

std::string Names() {
  std::string out;
  for (const Profile& p : BuiltIn()) {
    if (!out.empty()) out += ", ";
    out += p.name;
  }
  for (const Entry& e : *current()) out += ", " + e.record.name;
  return out;
}

}  // namespace lumora::profile

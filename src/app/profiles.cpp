// The delivery profile calls: listing, saving and deleting user profiles.
#include "app/profiles.h"

#include "app/app.h"
#include "app/internal.h"
#include "text/format.h"

namespace lumora::app {

text::Json ToJSON(const ProfileList& list) {
  text::Json rows = text::Json::array();
  for (const ProfileRow& r : list.profiles) {
    text::Json row = text::Json::object();
    const text::Json fields = profile::ToJSON(*r.profile);
    for (const auto& [key, value] : fields.items()) {
      row[key] = value;
      if (key != "title") continue;
      row["builtIn"] = r.builtIn;
      row["copiedFrom"] = r.copiedFrom;
    }
    rows.push_back(std::move(row));
  }
  return {{"profiles", std::move(rows)}, {"error", list.error}};
}

std::string App::userProfilesPath() {
  auto folder = settings::Folder();
  return folder ? *folder + "/" + std::string(profile::kUserFile) : "";
}

ProfileList App::Profiles() {
  ProfileList out;
  for (const profile::Profile& p : profile::BuiltIn()) {
    out.profiles.push_back({profile::ProfilePtr(profile::ProfilePtr(), &p), true, ""});
  }
  for (const profile::Custom& c : userProfiles_.List()) {
    out.profiles.push_back({profile::Make(c), false, c.copiedFrom});
  }
  if (auto broken = userProfiles_.Broken()) out.error = broken->message;
  return out;
}

Result<profile::Custom> App::SaveProfile(const profile::Custom& c) {
  std::lock_guard lock(mu_);
  if (busy_) return Fail("wait for the current job");
  return userProfiles_.Save(c);
}

Result<void> App::DeleteProfile(const std::string& name) {
  std::lock_guard lock(mu_);
  if (busy_) return Fail("wait for the current job");
  if (!name.empty() && name == prefs_.Profile) {
    return Fail("profile " + text::Quote(name) +
                " is the active profile; choose another in the settings first");
  }
  return userProfiles_.Delete(name);
}

}  // namespace lumora::app

#include "spell/spell.h"

#include <hunspell.hxx>

#include <algorithm>
#include <filesystem>
#include <set>

#include "text/format.h"
#include "text/unicode.h"

namespace lumora::spell {
namespace {

namespace fs = std::filesystem;

// "pt-BR", "pt_br" and "PT_BR" all become "pt_br": how names are compared.
std::string foldName(std::string_view name) {
  std::string out = text::ToLowerASCII(name);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  return text::Join(names, ", ");
}

bool regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

Dictionary::Dictionary(std::string language, std::unique_ptr<Hunspell> h)
    : language_(std::move(language)), hunspell_(std::move(h)) {}

Dictionary::~Dictionary() = default;

Result<DictionaryPtr> Dictionary::Open(const std::string& folder, const std::string& language) {
  const std::string base = folder + "/" + language;
  for (const char* ext : {".aff", ".dic"}) {
    if (!regular(base + ext)) return Fail("spelling dictionary " + base + ext + " is missing");
  }
  auto h = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
  const std::string& encoding = h->get_dict_encoding();
  if (encoding != "UTF-8") {
    return Fail("spelling dictionary " + language + ": encoding " + encoding +
                " is not supported (only UTF-8)");
  }
  return DictionaryPtr(new Dictionary(language, std::move(h)));
}

bool Dictionary::Known(std::string_view word) const {
  std::lock_guard lock(mu_);
  return hunspell_->spell(std::string(word));
}

std::vector<std::string> Dictionary::Suggest(std::string_view word, size_t max) const {
  std::lock_guard lock(mu_);
  auto [it, fresh] = suggested_.try_emplace(std::string(word));
  if (fresh) it->second = hunspell_->suggest(it->first);
  const std::vector<std::string>& all = it->second;
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(max, all.size()))};
}

Catalog::Catalog(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::vector<std::string> Catalog::Languages() const {
  std::set<std::string> found;
  for (const std::string& folder : folders_) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      const fs::path& p = e.path();
      if (p.extension() != ".aff") continue;
      fs::path dic = p;
      dic.replace_extension(".dic");
      if (regular(p) && regular(dic)) found.insert(p.stem().string());
    }
  }
  return {found.begin(), found.end()};
}

Result<std::string> Catalog::Resolve(std::string_view name) const {
  const std::vector<std::string> langs = Languages();
  if (langs.empty()) {
    return Fail("no spelling dictionaries are installed (looked in " + joined(folders_) + ")");
  }
  const std::string want = foldName(name);
  std::string sameRegion;  // "fr" -> "fr_FR"
  std::string anyRegion;   // "en" -> the first "en_*"
  for (const std::string& l : langs) {
    const std::string folded = foldName(l);
    if (folded == want) return l;
    if (want.empty() || folded.rfind(want + "_", 0) != 0) continue;
    if (folded == want + "_" + want && sameRegion.empty()) sameRegion = l;
    if (anyRegion.empty()) anyRegion = l;
  }
  if (!sameRegion.empty()) return sameRegion;
  // "fr-FR" with only a plain "fr" installed.
  if (const size_t cut = want.find('_'); cut != std::string::npos) {
    for (const std::string& l : langs) {
      if (foldName(l) == want.substr(0, cut)) return l;
    }
  }
  if (!anyRegion.empty()) return anyRegion;
  return Fail("unknown spelling language " + text::Quote(name) + " (available: " + joined(langs) +
              ")");
}

std::string Catalog::folderOf(const std::string& language) const {
  for (const std::string& folder : folders_) {
    if (regular(folder + "/" + language + ".aff")) return folder;
  }
  return folders_.empty() ? "." : folders_.front();
}

Result<DictionaryPtr> Catalog::Load(std::string_view name) {
  auto language = Resolve(name);
  if (!language) return std::unexpected(language.error());
  std::promise<Result<DictionaryPtr>> mine;
  std::shared_future<Result<DictionaryPtr>> result;
  {
    std::lock_guard lock(mu_);
    auto [it, fresh] = loaded_.try_emplace(*language);
    if (fresh) it->second = mine.get_future().share();
    else result = it->second;
  }
  if (result.valid()) return result.get();
  // This call is the first for the language: it loads, others wait on its future.
  Result<DictionaryPtr> dict = std::unexpected(Error{"cannot load " + *language});
  try {
    dict = Dictionary::Open(folderOf(*language), *language);
  } catch (const std::exception& e) {  // Hunspell allocates while it reads
    dict = std::unexpected(Error{"spelling dictionary " + *language + ": " + e.what()});
  }
  mine.set_value(dict);
  return dict;
}

Catalog& Installed() {
  static Catalog catalog({std::string(kInstalledFolder)});
  return catalog;
}

bool Speller::Known(std::string_view word) const {
  if (accepted_ && accepted_->contains(std::string(word))) return true;
  return dictionary_->Known(word);
}

}  // namespace lumora::spell

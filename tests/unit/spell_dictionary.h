// A tiny Hunspell dictionary written into a fresh folder, for the spelling tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumora::testing {

// A fresh temporary folder holding en_TEST (the words of kTinyWords), removed on
// destruction.
class TinyDictionary {
 public:
  TinyDictionary() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-spell-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    Write("en_TEST", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n",
          "7\nthe\ncat\nsat\non\nmat\nParis\ndon't\n");
  }
  ~TinyDictionary() { std::filesystem::remove_all(folder_); }
  TinyDictionary(const TinyDictionary&) = delete;
  TinyDictionary& operator=(const TinyDictionary&) = delete;

  const std::string& Folder() const { return folder_; }
  // Writes NAME.aff and NAME.dic into the folder.
  void Write(const std::string& name, const std::string& aff, const std::string& dic) const {
    std::ofstream(folder_ + "/" + name + ".aff") << aff;
    std::ofstream(folder_ + "/" + name + ".dic") << dic;
  }

 private:
  std::string folder_;
};

}  // namespace lumora::testing

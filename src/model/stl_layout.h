// The layout of an EBU-STL file (EBU Tech 3264): a 1,024-byte General Subtitle Information
// block, then 128-byte Text and Timing Information blocks. Shared by its reader and
// writer; constants only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumora::model::stl {

constexpr size_t kGSISize = 1024;
constexpr size_t kTTISize = 128;
constexpr size_t kTextSize = 112;  // the text field of a TTI block, bytes 16-127

// One field of the GSI block: its key in a document's Header ("key=value" lines), its
// place and length. Every field is text in the code page the CPN field names.
struct GSIField {
  std::string_view key;
  size_t offset;
  size_t length;
};

constexpr std::array<GSIField, 32> kGSI = {{
    {"cpn", 0, 3},     // code page number: 437, 850, 860, 863, 865
    {"dfc", 3, 8},     // disk format: STL25.01 or STL30.01
    {"dsc", 11, 1},    // display standard: blank, 0 open, 1 or 2 teletext
    {"cct", 12, 2},    // character code table: 00 Latin (ISO 6937), 01-04 ISO 8859-5 to -8
    {"lc", 14, 2},     // language code
    {"opt", 16, 32},   // original programme title
    {"oet", 48, 32},   // original episode title
    {"tpt", 80, 32},   // translated programme title
    {"tet", 112, 32},  // translated episode title
    {"tn", 144, 32},   // translator's name
    {"tcd", 176, 32},  // translator's contact details
    {"slr", 208, 16},  // subtitle list reference code
    {"cd", 224, 6},    // creation date YYMMDD
    {"rd", 230, 6},    // revision date
    {"rn", 236, 2},    // revision number
    {"tnb", 238, 5},   // total number of TTI blocks
    {"tns", 243, 5},   // total number of subtitles
    {"tng", 248, 3},   // total number of subtitle groups
    {"mnc", 251, 2},   // maximum number of characters in a row
    {"mnr", 253, 2},   // maximum number of rows
    {"tcs", 255, 1},   // time code status
    {"tcp", 256, 8},   // time code of the start of the programme, HHMMSSFF
    {"tcf", 264, 8},   // time code of the first cue
    {"tnd", 272, 1},   // total number of disks
    {"dsn", 273, 1},   // disk sequence number
    {"co", 274, 3},    // country of origin
    {"pub", 277, 32},  // publisher
    {"en", 309, 32},   // editor's name
    {"ecd", 341, 32},  // editor's contact details
    {"spare", 373, 75},
    {"uda", 448, 576},  // user-defined area
    {"", 0, 0},
}};

constexpr const GSIField* gsiField(std::string_view key) {
  for (const GSIField& f : kGSI) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

// Control bytes of the text field.
constexpr uint8_t kItalicOn = 0x80, kItalicOff = 0x81, kUnderlineOn = 0x82,
                  kUnderlineOff = 0x83, kBoxOn = 0x84, kBoxOff = 0x85, kNewline = 0x8A,
                  kUnused = 0x8F;
// Teletext spacing attributes.
constexpr uint8_t kEndBox = 0x0A, kStartBox = 0x0B, kNormalHeight = 0x0C, kDoubleHeight = 0x0D;
// Alpha colours 0x00-0x07.
constexpr std::array<std::string_view, 8> kColors = {"black", "red",     "lime", "yellow",
                                                     "blue",  "magenta", "cyan", "white"};
// Extension block numbers.
constexpr uint8_t kLastBlock = 0xFF, kUserData = 0xFE;

// The iconv name of a GSI code page number, or "" for one the standard does not name.
constexpr std::string_view codePageName(std::string_view cpn) {
  if (cpn == "437") return "CP437";
  if (cpn == "850") return "CP850";
  if (cpn == "860") return "CP860";
  if (cpn == "863") return "CP863";
  if (cpn == "865") return "CP865";
  return "";
}

// The iconv name of a character code table; "" for 00 (ISO 6937, coded by text/iso6937)
// and for one the standard does not name.
constexpr std::string_view textTableName(std::string_view cct) {
  if (cct == "01") return "ISO-8859-5";
  if (cct == "02") return "ISO-8859-6";
  if (cct == "03") return "ISO-8859-7";
  if (cct == "04") return "ISO-8859-8";
  return "";
}

}  // namespace lumora::model::stl

// Files in the legacy code page of their language: the name's language tag and the bytes
// decide the code page, and Windows-1252 stays the answer when the evidence is weak.
#include <gtest/gtest.h>

#include <string>

#include "parser/codepage.h"
#include "parser/parser.h"
#include "text/codec.h"
#include "text/charsets.h"

namespace lumora::parser {
namespace {

struct Sample {
  const char* tag;
  const char* codePage;
  const char* text;  // UTF-8; long enough for the detector to be sure without the tag
};

constexpr Sample kSamples[] = {
    {"pl", "Windows-1250",
     "Zażółć gęślą jaźń. Dzień dobry, jak się masz? Wszystko w porządku, dziękuję bardzo.\n"
     "Gdzie jest dworzec? Proszę skręcić w lewo przy światłach."},
    {"cs", "Windows-1250",
     "Příliš žluťoučký kůň úpěl ďábelské ódy. Dobrý den, jak se máte? Děkuji, mám se dobře."},
    {"ru", "Windows-1251", "Привет, как дела? Всё хорошо, спасибо. Где находится вокзал?"},
    {"bg", "Windows-1251", "Здравейте, как сте? Благодаря, добре съм. Къде е гарата?"},
    {"el", "Windows-1253", "Καλημέρα, τι κάνεις; Όλα καλά, ευχαριστώ πολύ. Πού είναι ο σταθμός;"},
    {"tr", "Windows-1254",
     "Günaydın, nasılsınız? Çok teşekkür ederim, iyiyim. Şu ağaç çok güzel.\n"
     "Öğretmen çocuklara şarkı söyledi; ışıklar söndü, gözlerimiz kapandı."},
    {"he", "Windows-1255", "שלום, מה שלומך? הכל בסדר, תודה רבה. איפה תחנת הרכבת?"},
    {"ar", "Windows-1256", "مرحبا، كيف حالك؟ أنا بخير، شكرا جزيلا. أين محطة القطار؟"},
    {"zh", "GB18030", "你好，你好吗？我很好，谢谢。火车站在哪里？"},
    {"zh-TW", "Big5", "你好，你好嗎？我很好，謝謝。火車站在哪裡？"},
    {"ja", "Shift_JIS", "こんにちは、お元気ですか？はい、元気です。駅はどこですか？"},
    {"ko", "EUC-KR", "안녕하세요, 어떻게 지내세요? 잘 지내요, 감사합니다. 기차역이 어디예요?"},
};

std::string srt(std::string_view text) {
  return "1\n00:00:01,000 --> 00:00:04,000\n" + std::string(text) + "\n\n2\n00:00:05,000 --> 00:00:06,000\nOK\n";
}

std::string encoded(const Sample& s) {
  auto bytes = text::EncodeCodePage(srt(s.text), *text::FindCodePage(s.codePage));
  EXPECT_TRUE(bytes.has_value()) << s.codePage;
  return bytes.value_or("");
}

TEST(CodePage, EachLanguageReadWithAndWithoutItsTag) {
  for (const Sample& s : kSamples) {
    for (std::string path : {"/films/Film." + std::string(s.tag) + ".srt", std::string("/films/Film.srt")}) {
      SCOPED_TRACE(path + " " + s.codePage);
      Parsed p = Parse(path, encoded(s));
      ASSERT_TRUE(p.ok()) << p.error->message;
      EXPECT_EQ(p.doc.Encoding, std::string(s.codePage) + " (assumed)");
      ASSERT_EQ(p.doc.Entries.size(), 2u);
      EXPECT_EQ(p.doc.Entries[0].Text, s.text);
      ASSERT_FALSE(p.doc.ParseIssues.empty());
      EXPECT_EQ(p.doc.ParseIssues[0].Code, "encoding");
      EXPECT_EQ(p.doc.ParseIssues[0].Message,
                "Invalid UTF-8; decoded as " + std::string(s.codePage) + ". Verify text before saving.");
    }
  }
}

// Western texts, short or long, with or without a tag: read as they always were.
TEST(CodePage, WesternTextsStayWindows1252) {
  struct Case {
    const char* path;
    const char* text;
  } cases[] = {
      {"a.srt", "A café please."},
      {"a.srt", "I don’t know what you’re saying — really."},
      {"a.srt", "Où est la gare ? Je ne sais pas, c'est très loin d'ici. Ça va, merci. Élève à l'école, déjà été."},
      {"a.srt", "Schöne Grüße aus München! Die Straße ist übermäßig groß. Ärger über Öl."},
      {"a.srt", "¿Dónde está la estación? Mañana será otro día, señor. ¡Qué niño más pequeño!"},
      {"a.srt", "Hvad så? Jeg har det godt. Rødgrød med fløde, æblegrød."},
      {"Film.en.srt", "Naïve résumé."},
      // A Western tag settles it even where a byte is one the code page leaves undefined.
      {"Film.fr.forced.srt", "Café \x81 encore été, déjà vu, élève, où, ça, à, là, très, près"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each character in Windows-1252; a \x81 byte of the text stays as it is (undefined there).
    std::string cp1252, whole = srt(c.text);
    for (std::string_view piece = whole;;) {
      size_t at = piece.find('\x81');
      cp1252 += text::EncodeWindows1252(piece.substr(0, at)).value();
      if (at == std::string_view::npos) break;
      cp1252 += '\x81';
      piece.remove_prefix(at + 1);
    }
    Parsed p = Parse(c.path, cp1252);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.doc.Encoding, "Windows-1252 (assumed)");
    EXPECT_EQ(p.doc.ParseIssues[0].Message, "Invalid UTF-8; decoded as Windows-1252. Verify text before saving.");
  }
}

TEST(CodePage, LanguageTagOfAName) {
  struct Case {
    const char* path;
    const char* tag;
    const char* codePage;  // nullptr: the tag says nothing
  } cases[] = {
      {"/x/Film.pl.srt", "pl", "Windows-1250"},
      {"/x/Film.pt-BR.forced.srt", "pt-BR", "Windows-1252"},
      {"C:\\subs\\Film.ru.sdh.srt", "ru", "Windows-1251"},
      {"/x/Film.zh-Hant.srt", "zh-Hant", "Big5"},
      {"/x/Film.zh_TW.srt", "zh_TW", "Big5"},
      {"/x/Film.zh-CN.srt", "zh-CN", "GB18030"},
      {"/x/Film.sr-Cyrl.srt", "sr-Cyrl", "Windows-1251"},
      {"/x/Film.srt", "", nullptr},
      {"/x/pl.srt", "", nullptr},              // the name itself is no tag
      {"/x/Film.2003.srt", "", nullptr},       // a year is no language
      {"/x/Film.xx.srt", "xx", nullptr},       // an unknown language
      {"/x.pl/Film.srt", "", nullptr},         // a folder's dot is not the name's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(languageTag(c.path), c.tag);
    const text::Charset* cp = tagCodePage(languageTag(c.path));
    EXPECT_EQ(cp ? std::string(cp->name) : "", c.codePage ? c.codePage : "");
  }
}

// A chosen code page wins over detection: ParseEncoded (and Open with a hint) decode in it,
// name it without "(assumed)" and warn of nothing.
TEST(CodePage, ChosenCodePage) {
  std::string bytes = encoded(kSamples[2]);  // Russian in Windows-1251
  Parsed p = ParseEncoded("Film.srt", bytes, "windows-1251");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.doc.Encoding, "Windows-1251");
  EXPECT_TRUE(p.doc.ParseIssues.empty() || p.doc.ParseIssues[0].Code != "encoding");
  EXPECT_EQ(p.doc.Entries[0].Text, kSamples[2].text);
  Parsed wrong = ParseEncoded("Film.srt", bytes, "Windows-1250");
  ASSERT_TRUE(wrong.ok());
  EXPECT_NE(wrong.doc.Entries[0].Text, kSamples[2].text);
  Parsed unknown = ParseEncoded("Film.srt", bytes, "KOI9");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error->message, "unsupported known encoding \"KOI9\"");
}

}  // namespace
}  // namespace lumora::parser

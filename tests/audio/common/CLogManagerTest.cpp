#include "audio/common/CLogManager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "core/registry/Services.h"
#include "win32/system/time/ITimeManager.h"

namespace tvx2::common {
namespace {

using ovra::P;
using ovra::String;

std::string utf8Of(const String& text) {
  const String bytes = ovra::toUTF8String(text);
  return std::string(static_cast<const char*>(bytes->data()),
                     static_cast<size_t>(bytes->byteLength()));
}

std::string logOf(ILogManager& log) {
  String text;
  log.getLog(text);
  return utf8Of(text);
}

std::string nowAsLogged() {
  String text;
  P<ovra::ITimeManager> clock = ovra::getTimeManager();
  clock->formatDateTime(text, clock->getTimeUs());
  return utf8Of(text);
}

// The entries of a printed log, parsed back.
struct ParsedLog {
  explicit ParsedLog(const std::string& text) { document.Parse(text.c_str()); }
  std::vector<const TiXmlElement*> entries() const {
    std::vector<const TiXmlElement*> result;
    const TiXmlElement* root = document.FirstChildElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement())
      result.push_back(e);
    return result;
  }
  TiXmlDocument document;
};

TEST(CLogManagerTest, AnEmptyLogReadsAsTheNullString) {
  P<CLogManager> log = CLogManager::create(String("log"));
  String text(L"not null");
  log->getLog(text);
  EXPECT_TRUE(text->isNull());

  log->logText(ILogManager::kLogError, String("gone soon"));
  log->clear();
  log->getLog(text);
  EXPECT_TRUE(text->isNull());
}

TEST(CLogManagerTest, OneTextEntryPrintsInTheLogsLayout) {
  P<CLogManager> log = CLogManager::create(String("log"));
  const std::string before = nowAsLogged();
  log->logText(ILogManager::kLogInfo, String("decoder opened"));
  const std::string after = nowAsLogged();

  const std::string text = logOf(*log);
  auto expected = [](const std::string& time) {
    return "<log>\n\t<logentry level=\"info\" time=\"" + time +
           "\">\n\t\t<textlog>decoder opened</textlog>\n\t</logentry>\n</log>\n";
  };
  EXPECT_TRUE(text == expected(before) || text == expected(after)) << text;
  EXPECT_NE(before.find(' '), std::string::npos) << "date, blank, time: " << before;
}

TEST(CLogManagerTest, TheThresholdAndTheLevelNames) {
  struct Case {
    int32_t threshold;
    int32_t level;
    const char* name;  // null: not recorded
  } cases[] = {
      {2, 3, nullptr},    {2, 2, "info"},    {2, 1, "warning"},   {2, 0, "error"},
      {2, -1, "unknown"}, {3, 3, "debug"},   {7, 7, "unknown"},   {0, 1, nullptr},
      {0, 0, "error"},    {-5, -4, nullptr}, {-5, -5, "unknown"},
  };
  for (const Case& c : cases) {
    P<CLogManager> log = CLogManager::create(String("log"));
    log->setLevel(c.threshold);
    EXPECT_EQ(log->getLevel(), c.threshold);
    log->logText(c.level, String("x"));
    ParsedLog parsed(logOf(*log));
    const std::vector<const TiXmlElement*> entries = parsed.entries();
    if (!c.name) {
      EXPECT_TRUE(entries.empty()) << c.threshold << " " << c.level;
      continue;
    }
    ASSERT_EQ(entries.size(), 1u) << c.threshold << " " << c.level;
    EXPECT_STREQ(entries[0]->Attribute("level"), c.name);
  }
}

TEST(CLogManagerTest, XmlTextIsLoggedAsItsElementOtherTextAsText) {
  struct Case {
    const char* text;
    const char* element;    // the entry's child
    const char* childText;  // that child's text, for textlog entries
  } cases[] = {
      {"<probe id=\"7\"/>", "probe", nullptr},
      {"<outer><inner>1</inner></outer>", "outer", nullptr},
      {"a < b", "textlog", "a < b"},
      {"<unclosed>", "textlog", "<unclosed>"},
      {"<?xml version=\"1.0\"?>", "textlog", "<?xml version=\"1.0\"?>"},
      {"<!-- only a comment -->", "textlog", "<!-- only a comment -->"},
  };
  for (const Case& c : cases) {
    P<CLogManager> log = CLogManager::create(String("log"));
    log->logString(ILogManager::kLogWarning, String(c.text));
    ParsedLog parsed(logOf(*log));
    const std::vector<const TiXmlElement*> entries = parsed.entries();
    ASSERT_EQ(entries.size(), 1u) << c.text;
    const TiXmlElement* child = entries[0]->FirstChildElement();
    ASSERT_NE(child, nullptr) << c.text;
    EXPECT_STREQ(child->Value(), c.element) << c.text;
    if (c.childText) {
      EXPECT_STREQ(child->GetText(), c.childText) << c.text;
    }
  }

  P<CLogManager> log = CLogManager::create(String("log"));
  log->logString(ILogManager::kLogInfo, String("<probe id=\"7\"/>"));
  ParsedLog parsed(logOf(*log));
  const TiXmlElement* probe = parsed.entries()[0]->FirstChildElement();
  EXPECT_STREQ(probe->Attribute("id"), "7");
}

TEST(CLogManagerTest, AnExceptionIsLoggedWithItsTitleAndDescription) {
  P<CLogManager> log = CLogManager::create(String("log"));
  log->logException(ILogManager::kLogError,
                    ovra::CError(String(String::Null()), String(String::Null())));
  log->logException(ILogManager::kLogDebug, ovra::CError(String("dropped"), String("T")));
  ParsedLog parsed(logOf(*log));
  const std::vector<const TiXmlElement*> entries = parsed.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0]->FirstChildElement()->GetText(),
               "Exception: Type='Error' Message='Unspecified error'");
}

TEST(CLogManagerTest, TheLogKeepsACopyOfTheElement) {
  P<CLogManager> log = CLogManager::create(String("log"));
  TiXmlElement element("state");
  element.SetAttribute("frame", 1);
  log->logElement(ILogManager::kLogInfo, element);
  element.SetAttribute("frame", 2);
  log->logElement(ILogManager::kLogInfo, element);
  ParsedLog parsed(logOf(*log));
  const std::vector<const TiXmlElement*> entries = parsed.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0]->FirstChildElement()->Attribute("frame"), "1");
  EXPECT_STREQ(entries[1]->FirstChildElement()->Attribute("frame"), "2");
}

TEST(CLogManagerTest, TextsKeepTheirCharacters) {
  P<CLogManager> log = CLogManager::create(String(L"prot\u00F6koll"));
  const wchar_t* texts[] = {L"Gr\u00FC\u00DFe \u2603", L"<&>\"'", L""};
  for (const wchar_t* text : texts) log->logText(ILogManager::kLogInfo, String(text));
  String printed;
  log->getLog(printed);
  ParsedLog parsed(utf8Of(printed));
  ASSERT_NE(parsed.document.FirstChildElement(), nullptr) << utf8Of(printed);
  EXPECT_EQ(std::string(parsed.document.FirstChildElement()->Value()),
            utf8Of(String(L"prot\u00F6koll")));
  const std::vector<const TiXmlElement*> entries = parsed.entries();
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const char* got = entries[i]->FirstChildElement()->GetText();
    EXPECT_EQ(std::string(got ? got : ""), utf8Of(String(texts[i]))) << i;
  }
}

// The log keeps the newest entries, in order: past the count or the size, each entry
// drops the oldest ones; the newest stays however large.
TEST(CLogManagerTest, TheLogKeepsTheNewestEntriesWithinItsBounds) {
  auto texts = [](ILogManager& log) {
    std::vector<std::string> out;
    ParsedLog parsed(logOf(log));
    for (const TiXmlElement* entry : parsed.entries()) {
      const char* text = entry->FirstChildElement()->GetText();
      out.push_back(text ? text : "");
    }
    return out;
  };

  P<CLogManager> log = CLogManager::create(String("log"));
  const size_t most = CLogManager::kMaxEntries;
  for (size_t i = 0; i < most; ++i)
    log->logText(ILogManager::kLogInfo, String::copyOf(std::to_string(i).c_str()));
  std::vector<std::string> kept = texts(*log);
  ASSERT_EQ(kept.size(), most);
  EXPECT_EQ(kept.front(), "0");
  for (size_t extra = 1; extra <= 3 * most + 7; ++extra)
    log->logText(ILogManager::kLogInfo, String::copyOf(std::to_string(most + extra - 1).c_str()));
  kept = texts(*log);
  ASSERT_EQ(kept.size(), most);
  for (size_t k = 0; k < most; ++k) ASSERT_EQ(kept[k], std::to_string(3 * most + 7 + k)) << k;

  // Large entries: as many of the newest as the size allows.
  log->clear();
  const std::string large(10000, 'x');
  for (int i = 0; i < 100; ++i)
    log->logText(ILogManager::kLogInfo, String::copyOf((std::to_string(i) + large).c_str()));
  kept = texts(*log);
  const size_t each = large.size() + 2;
  EXPECT_LE(kept.size() * each, CLogManager::kMaxBytes);
  EXPECT_GT((kept.size() + 2) * each, CLogManager::kMaxBytes);
  for (size_t k = 0; k < kept.size(); ++k)
    ASSERT_EQ(kept[k], std::to_string(100 - kept.size() + k) + large) << k;

  // One entry larger than the whole size: it alone is kept.
  const std::string huge(CLogManager::kMaxBytes + 1, 'y');
  log->logText(ILogManager::kLogInfo, String::copyOf(huge.c_str()));
  EXPECT_EQ(texts(*log), std::vector<std::string>{huge});
  log->logText(ILogManager::kLogInfo, String("after"));
  EXPECT_EQ(texts(*log), std::vector<std::string>{"after"});

  // Clearing forgets the sizes too: the full count fits again.
  log->clear();
  for (size_t i = 0; i < most; ++i) log->logText(ILogManager::kLogInfo, String("z"));
  EXPECT_EQ(texts(*log).size(), most);
}

TEST(CLogManagerTest, ThreadsLogSideBySide) {
  P<CLogManager> log = CLogManager::create(String("log"));
  constexpr int kThreads = 4;
  constexpr int kEntries = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kEntries; ++i)
        log->logText(ILogManager::kLogInfo, String::copyOf(std::to_string(t).c_str()));
    });
  }
  for (std::thread& thread : threads) thread.join();
  ParsedLog parsed(logOf(*log));
  const std::vector<const TiXmlElement*> entries = parsed.entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kEntries));
  int perThread[kThreads] = {};
  for (const TiXmlElement* entry : entries)
    ++perThread[entry->FirstChildElement()->GetText()[0] - '0'];
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[t], kEntries) << t;
}

}  // namespace
}  // namespace tvx2::common

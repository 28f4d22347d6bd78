#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/object/P.h"
#include "streams/uri/CURI.h"
#include "tests/support/StringConversions.h"

namespace ovra::win32 {
namespace {

using testsupport::wide;

std::wstring text(const P<IURI>& uri) {
  if (!uri) return L"(null)";
  String out;
  return wide(uri->toString(out));
}

class CSystemFilesTest : public ::testing::Test {
protected:
  P<CSystem> system = CSystem::create();
};

TEST_F(CSystemFilesTest, ComposeURIRebasesUnderTheTarget) {
  const struct {
    const wchar_t* uri;
    const wchar_t* sourceBase;
    const wchar_t* targetBase;
    const wchar_t* composed;  // null: no result
  } cases[] = {
      {L"x://h/base/b.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/b.txt"},
      {L"x://h/base/sub/a:b.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/sub/a_3Ab.txt"},
      {L"x://h/base/a%5Cb%25.txt", L"x://h/base/", L"file:///C:/t/", L"file:///C:/t/a_5Cb_.txt"},
      {L"file:///C:/a/sub/x.txt", L"file:///C:/a/", L"file:///D:/b/", L"file:///D:/b/sub/x.txt"},
      {L"sub/x.txt", L"", L"file:///C:/t/", L"file:///C:/t/sub/x.txt"},
      {L"x://h/base/b.txt", L"x://h/base/", L"wpd://device/store/#object7",
       L"wpd://device/store/b.txt#object7"},
      // Unsuitable bases, or a uri outside the source base.
      {L"x://h/base/b.txt", L"x://h/base/", L"file:///C:/t", nullptr},
      {L"x://h/base/b.txt", L"x://h/base", L"file:///C:/t/", nullptr},
      {L"x://h/base/b.txt", L"base/", L"file:///C:/t/", nullptr},
      {L"x://h/base/b.txt", L"x://h/base/", L"t/", nullptr},
      {L"x://h/other/b.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"y://h/base/b.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"", L"x://h/base/", L"file:///C:/t/", nullptr},
      // What would land outside the target tree.
      {L"../../x.txt", L"", L"file:///C:/t/sub/", nullptr},
      {L"file:///C:/a/..%2F..%2Fx.txt", L"file:///C:/a/", L"file:///D:/b/", nullptr},
      {L"x://h/base/..%2F..%2Fx.txt", L"x://h/base/", L"file:///C:/t/", nullptr},
      {L"x://h/base/..%5C..%5Cx.txt", L"x://h/base/", L"y://h/t/", nullptr},
      {L"//other/C:/t/x.txt", L"file:///C:/s/", L"file:///C:/t/", nullptr},
      {L"//other/C:/t/x.txt", L"", L"file:///C:/t/", L"file:///C:/t/C_3A/t/x.txt"},
  };
  for (const auto& c : cases) {
    const P<IURI> composed =
        system->composeURI(CURI(String(c.uri)), CURI(String(c.sourceBase)), CURI(String(c.targetBase)));
    EXPECT_EQ(text(composed), c.composed ? c.composed : L"(null)")
        << c.uri << " from " << c.sourceBase << " to " << c.targetBase;
  }
}

}  // namespace
}  // namespace ovra::win32

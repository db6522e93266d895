#include <cstring>
#include <filesystem>
#include <string>

#include "corefoundation/CFURL.h"
#include "platform/toolkit/Exceptions.h"
#include "platform/toolkit/FolderItem.h"
#include "platform/toolkit/cf/System.h"
#include "tests/corefoundation/Support.h"
#include "tests/support/Scratch.h"

namespace corefoundation_test {
namespace {

using namespace CoreFoundation;

TEST(CFURLTest, TheComponentsOfAURL) {
  const struct {
    const char* url;
    const char* parts;  // scheme, net location, user, password, host, query
    std::int64_t port;
  } kRows[] = {
      {"https://u%20x:p%3Aw@host:8443/p?q=1&r=%41#f",
       "https|u%20x:p%3Aw@host:8443|u x|p:w|host|q=1&r=%41", 8443},
      {"http://[::1]/x", "http|[::1]|||::1|", -1},
      {"mailto:someone@example.com?subject=hi", "mailto|||||subject=hi", -1},
  };
  for (const auto& row : kRows) {
    const Ref<CFURL> url = CFURL::New(row.url);
    EXPECT_EQ((url->Scheme() + "|" + url->NetLocation() + "|" + url->UserName() + "|" +
               url->Password() + "|" + url->HostName() + "|" + url->QueryString("ignored"))
                  .Bytes(),
              row.parts);
    EXPECT_EQ(url->Port(), row.port) << row.url;
    EXPECT_EQ(url->VariantValue(), Variant(row.url));
    EXPECT_EQ(url->IsDecomposable(), std::strncmp(row.url, "mailto", 6) != 0) << row.url;
  }
  for (const char* refused : {"not a url", "http://bad host/", "%zz"})
    EXPECT_TRUE(Empty(CFURL::New(refused))) << refused;
}

// A relative URL keeps its own text and reads its components through its base; appending a
// component keeps the base and the query.
TEST(CFURLTest, ARelativeURLResolvesAgainstItsBase) {
  const Ref<CFURL> base = CFURL::New("http://user@example.com:8080/dir/page?x=1");
  const struct {
    const char* relative;
    const char* absolute;
  } kRows[] = {
      {"other?q", "http://user@example.com:8080/dir/other?q"},
      {"../up", "http://user@example.com:8080/up"},
      {"//elsewhere/p", "http://elsewhere/p"},
  };
  for (const auto& row : kRows) {
    const Ref<CFURL> url = CFURL::New(base, row.relative);
    EXPECT_EQ(url->RelativeURL(), row.relative);
    EXPECT_EQ(url->StringValue(), row.absolute);
    EXPECT_TRUE(url->BaseURL()->Equals(base));
    EXPECT_TRUE(url->AbsoluteURL()->BaseURL().IsNil());
  }
  const Ref<CFURL> url = CFURL::New(base, "a%20b?q");
  EXPECT_EQ(url->Port(), 8080);
  EXPECT_EQ(url->UserName() + url->QueryString(""), "userq");
  const Ref<CFURL> appended = url->AppendComponent("c d", true);
  EXPECT_EQ(appended->RelativeURL(), "a%20b/c%20d/?q");
  EXPECT_TRUE(appended->BaseURL()->Equals(base));
  EXPECT_TRUE(Empty(url->AppendComponent("\xFF", false)));  // no text, no URL
}

TEST(CFURLTest, FilePathsGoThroughTheFunctionFoundByName) {
  EXPECT_FALSE(
      toolkit::System::IsFunctionAvailable("CFURLCreateWithFileSystemPath", "Nothing.framework"));
  EXPECT_THROW(toolkit::System::RequireFunction("NoSuchFunction", "Carbon.framework"),
               toolkit::FunctionNotFoundException);
  const Ref<CFURL> file = CFURL::CreateFromPOSIXPath("/tmp/a b/gr\xC3\xBC%?#", false);
  EXPECT_EQ(file->StringValue(), "file:///tmp/a%20b/gr%C3%BC%25%3F%23");
  EXPECT_EQ(file->Path(true), "/tmp/a b/gr\xC3\xBC%?#");
  EXPECT_EQ(CFURL::CreateFromPOSIXPath("/tmp/folder", true)->StringValue(), "file:///tmp/folder/");
  // A relative path is taken from the current folder.
  EXPECT_EQ(CFURL::CreateFromPOSIXPath("here", false)->Path(true),
            (std::filesystem::current_path() / "here").string());
  EXPECT_TRUE(Empty(CFURL::CreateFromPOSIXPath("", false)));
  EXPECT_TRUE(Empty(CFURL::CreateFromHFSPath("Disk:tmp", false)));  // POSIX paths only
  EXPECT_EQ(CFURL::New(toolkit::GetTrueFolderItem("/tmp/x%y", 3))->Path(true), "/tmp/x%y");
  const Ref<CFURL> relative = CFURL::New(CFURL::CreateFromPOSIXPath("/base", true), "f%20g");
  EXPECT_EQ(relative->Path(true) + "|" + relative->Path(false), "/base/f g|f g");
}

TEST(CFURLTest, PathTriesBuffersUpTo64KB) {
  const struct {
    std::size_t length;
    bool fits;
  } kRows[] = {
      {1023, true},    // with its terminator exactly the first buffer
      {1024, true},    // needs the second
      {65535, true},   // the last buffer tried
      {65536, false},  // would need the 128 KB buffer, which is never passed
  };
  for (const auto& row : kRows) {
    const std::string path = std::string(1, '/').append(row.length - 1, 'p');
    const Ref<CFURL> url = CFURL::New("file://" + path);
    const CallCounter counter;
    EXPECT_EQ(url->Path(true).Bytes(), row.fits ? path : "") << row.length;
    EXPECT_TRUE(row.fits || counter.Calls() == 7) << "seven tries, no more";
  }
  EXPECT_EQ(CFURL::New("file:///a%00b")->Path(true), "");  // no path holds a zero byte
}

TEST(CFURLTest, ItemGivesTheFileOrLogsItsAbsence) {
  const test_support::ScratchFolder scratch;
  const std::string present = scratch.Write("present", "").string();
  const std::string missing = (scratch.path() / "missing").string();
  const struct {
    Ref<CFURL> url;
    bool logMissing;
    bool keepMissing;
    const char* item;  // the item's path, or nullptr for nil
    const char* logged;
  } kRows[] = {
      {CFURL::CreateFromPOSIXPath(present, false), true, false, present.c_str(), nullptr},
      {CFURL::CreateFromPOSIXPath(missing, false), false, false, nullptr, nullptr},
      {CFURL::CreateFromPOSIXPath(missing, false), false, true, missing.c_str(), nullptr},
      {CFURL::CreateFromPOSIXPath(missing, false), true, false, nullptr, missing.c_str()},
      {CFURL::New("http://example.com/x"), true, true, nullptr, ""},  // no path, no item
  };
  for (const auto& row : kRows) {
    const std::size_t before = DebugLogLines().size();
    const Ref<toolkit::FolderItem> item = row.url->Item(row.logMissing, row.keepMissing);
    EXPECT_EQ(item.IsNil() ? "(nil)" : item->NativePath().Bytes(), row.item ? row.item : "(nil)");
    EXPECT_EQ(DebugLogLines().size(), before + (row.logged ? 1 : 0));
    if (row.logged) {
      EXPECT_EQ(DebugLogLines().back(), std::string("No FolderItem for ") + row.logged);
    }
  }
}

// An FSRef leads back to its item while the item is where it was seen.
TEST(CFURLTest, CreateFromFSRefReadsOnlyAWholeFSRef) {
  EXPECT_THROW(CFURL::CreateFromFSRef(nullptr), toolkit::NilObjectException);
  const test_support::ScratchFolder scratch;
  const std::string path = scratch.Write("item", "").string();
  const auto block = Ref<toolkit::MemoryBlock>::New(sizeof(FSRef));
  const Ref<CFURL> url = CFURL::CreateFromPOSIXPath(path, false);
  ASSERT_TRUE(CFURLGetFSRef(static_cast<CFURLRef>(url->Reference()),
                            reinterpret_cast<FSRef*>(block->Data())));
  EXPECT_EQ(CFURL::CreateFromFSRef(block)->Path(true), path);
  const auto shorter = Ref<toolkit::MemoryBlock>::New(block->Data(), sizeof(FSRef) - 1);
  const CallCounter counter;
  EXPECT_TRUE(Empty(CFURL::CreateFromFSRef(shorter)));
  EXPECT_EQ(counter.Calls(), 0);
  std::filesystem::rename(path, path + "-moved");
  EXPECT_TRUE(Empty(CFURL::CreateFromFSRef(block)));
}

}  // namespace
}  // namespace corefoundation_test

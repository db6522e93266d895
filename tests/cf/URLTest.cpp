#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cf/LiveObjectCheck.h"
#include "tests/cf/Support.h"

namespace cf_test {
namespace {

CFURLRef NewURL(const char* text, CFURLRef base = nullptr) {
  return CFURLCreateWithString(nullptr, Owned<CFStringRef>(NewString(text)), base);
}

CFURLRef NewFileURL(const std::string& path, bool isDirectory) {
  return CFURLCreateWithFileSystemPath(nullptr, Owned<CFStringRef>(NewString(path)),
                                       kCFURLPOSIXPathStyle, isDirectory);
}

// The path through CFURLGetFileSystemRepresentation, or "(false)".
std::string FileSystemPath(CFURLRef url, bool resolve, CFIndex size = 4096) {
  std::vector<UInt8> buffer(static_cast<std::size_t>(size) + 1, 0xAA);
  if (!CFURLGetFileSystemRepresentation(url, resolve, buffer.data(), size)) return "(false)";
  EXPECT_EQ(buffer.back(), 0xAA) << "wrote past the size given";
  return reinterpret_cast<const char*>(buffer.data());
}

TEST(URLTest, ComponentsOfAbsoluteURLs) {
  const struct {
    const char* url;
    const char* scheme;
    const char* netLocation;
    const char* user;
    const char* password;
    const char* host;
    SInt32 port;
    const char* query;
  } kRows[] = {
      {"http://example.com/a/b", "http", "example.com", "(NULL)", "(NULL)", "example.com", -1,
       "(NULL)"},
      {"https://u%20x:p%3Aw@host:8443/p?q=1&r=%41#f", "https", "u%20x:p%3Aw@host:8443", "u x",
       "p:w", "host", 8443, "q=1&r=%41"},
      {"ftp://anon@ftp.example.org:21/", "ftp", "anon@ftp.example.org:21", "anon", "(NULL)",
       "ftp.example.org", 21, "(NULL)"},
      {"http://[::1]:80/x", "http", "[::1]:80", "(NULL)", "(NULL)", "::1", 80, "(NULL)"},
      {"mailto:someone@example.com?subject=hi", "mailto", "(NULL)", "(NULL)", "(NULL)", "(NULL)",
       -1, "subject=hi"},
      {"file:///tmp/x", "file", "(NULL)", "(NULL)", "(NULL)", "(NULL)", -1, "(NULL)"},
  };
  for (const auto& row : kRows) {
    const Owned<CFURLRef> url(NewURL(row.url));
    ASSERT_NE(url.get(), nullptr) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyScheme(url)), row.scheme) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyNetLocation(url)), row.netLocation) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyUserName(url)), row.user) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyPassword(url)), row.password) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyHostName(url)), row.host) << row.url;
    EXPECT_EQ(CFURLGetPortNumber(url), row.port) << row.url;
    EXPECT_EQ(TakeText(CFURLCopyQueryString(url, nullptr)), row.query) << row.url;
    EXPECT_EQ(Text(CFURLGetString(url)), row.url);
  }
  const Owned<CFURLRef> url(NewURL("http://h/?a=%41%42%20"));
  const Owned<CFStringRef> keepB(NewString("B"));
  EXPECT_EQ(TakeText(CFURLCopyQueryString(url, keepB)), "a=A%42 ");
  const Owned<CFURLRef> mail(NewURL("mailto:x@y"));
  EXPECT_FALSE(CFURLCanBeDecomposed(mail));
  EXPECT_TRUE(CFURLCanBeDecomposed(url));
}

TEST(URLTest, RelativeURLsResolveAgainstTheirBase) {
  const Owned<CFURLRef> base(NewURL("http://user@example.com:8080/dir/page?x=1"));
  const struct {
    const char* relative;
    const char* absolute;
  } kRows[] = {
      {"other", "http://user@example.com:8080/dir/other"},
      {"../up?y=2", "http://user@example.com:8080/up?y=2"},
      {"/root", "http://user@example.com:8080/root"},
      {"//elsewhere/p", "http://elsewhere/p"},
      {"ftp://x/y", "ftp://x/y"},
  };
  for (const auto& row : kRows) {
    const Owned<CFURLRef> url(NewURL(row.relative, base));
    ASSERT_NE(url.get(), nullptr) << row.relative;
    EXPECT_EQ(CFURLGetBaseURL(url), base.get());
    EXPECT_EQ(Text(CFURLGetString(url)), row.relative);
    const Owned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
    EXPECT_EQ(Text(CFURLGetString(absolute)), row.absolute);
    EXPECT_EQ(CFURLGetBaseURL(absolute), nullptr);
  }
  const Owned<CFURLRef> url(NewURL("other?q", base));
  EXPECT_EQ(CFURLGetPortNumber(url), 8080);  // the base's
  EXPECT_EQ(TakeText(CFURLCopyUserName(url)), "user");
  EXPECT_EQ(TakeText(CFURLCopyQueryString(url, nullptr)), "q");
  EXPECT_EQ(CFGetRetainCount(base), 2);  // held by `url`
}

TEST(URLTest, EqualityIncludesTheBase) {
  const Owned<CFURLRef> base1(NewURL("http://a/"));
  const Owned<CFURLRef> base2(NewURL("http://b/"));
  const Owned<CFURLRef> x(NewURL("p", base1));
  const Owned<CFURLRef> y(NewURL("p", base1));
  const Owned<CFURLRef> z(NewURL("p", base2));
  const Owned<CFURLRef> plain(NewURL("p"));
  EXPECT_TRUE(CFEqual(x, y));
  EXPECT_EQ(CFHash(x), CFHash(y));
  EXPECT_FALSE(CFEqual(x, z));
  EXPECT_FALSE(CFEqual(x, plain));
}

TEST(URLTest, FilePathsGoThereAndBack) {
  const struct {
    std::string path;
    bool isDirectory;
    std::string url;
  } kRows[] = {
      {"/tmp/a b/c%d", false, "file:///tmp/a%20b/c%25d"},
      {"/tmp/folder", true, "file:///tmp/folder/"},
      {"/", true, "file:///"},
      {"/gr\xC3\xBC\xC3\x9F?#", false, "file:///gr%C3%BC%C3%9F%3F%23"},
  };
  for (const auto& row : kRows) {
    const Owned<CFURLRef> url(NewFileURL(row.path, row.isDirectory));
    ASSERT_NE(url.get(), nullptr) << row.path;
    EXPECT_EQ(Text(CFURLGetString(url)), row.url);
    EXPECT_EQ(FileSystemPath(url, true), row.path);
  }
  const Owned<CFURLRef> relative(NewFileURL("here", false));
  const std::string path = FileSystemPath(relative, true);
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.size() - 5), "/here");
  EXPECT_EQ(NewFileURL("", false), nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, Owned<CFStringRef>(NewString("a:b")),
                                          kCFURLHFSPathStyle, false),
            nullptr);
}

TEST(URLTest, TheBufferMustHoldThePathAndItsTerminator) {
  for (const std::size_t length : {std::size_t{1023}, std::size_t{1024}, std::size_t{70000}}) {
    const std::string path = std::string(1, '/').append(length - 1, 'x');
    const Owned<CFURLRef> url(NewFileURL(path, false));
    const auto size = static_cast<CFIndex>(length);
    EXPECT_EQ(FileSystemPath(url, true, size), "(false)") << length;
    EXPECT_EQ(FileSystemPath(url, true, size + 1), path) << length;
  }
  const Owned<CFURLRef> web(NewURL("http://h/p"));
  EXPECT_EQ(FileSystemPath(web, true), "(false)");
  const Owned<CFURLRef> zero(NewURL("file:///a%00b"));
  EXPECT_EQ(FileSystemPath(zero, true), "(false)");
  const Owned<CFURLRef> base(NewFileURL("/base/", true));
  const Owned<CFURLRef> relative(NewURL("sub/file", base));
  EXPECT_EQ(FileSystemPath(relative, true), "/base/sub/file");
  EXPECT_EQ(FileSystemPath(relative, false), "sub/file");
}

TEST(URLTest, AppendingAComponentKeepsQueryAndBase) {
  const Owned<CFURLRef> base(NewURL("http://h/"));
  const struct {
    const char* url;
    const char* component;
    bool isDirectory;
    const char* expected;
  } kRows[] = {
      {"dir", "x y", false, "dir/x%20y"},
      {"dir/", "sub", true, "dir/sub/"},
      {"a?q=1", "b", false, "a/b?q=1"},
  };
  for (const auto& row : kRows) {
    const Owned<CFURLRef> url(NewURL(row.url, base));
    const Owned<CFURLRef> appended(CFURLCreateCopyAppendingPathComponent(
        nullptr, url, Owned<CFStringRef>(NewString(row.component)), row.isDirectory));
    ASSERT_NE(appended.get(), nullptr) << row.url;
    EXPECT_EQ(Text(CFURLGetString(appended)), row.expected);
    EXPECT_EQ(CFURLGetBaseURL(appended), base.get());
  }
}

TEST(URLTest, AnFSRefLeadsBackToItsItemWhileItIsThere) {
  const std::string path = "/tmp/qm-fsref-" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  FSRef ref{};
  {
    const Owned<CFURLRef> url(NewFileURL(path, false));
    ASSERT_TRUE(CFURLGetFSRef(url, &ref));
    const Owned<CFURLRef> back(CFURLCreateFromFSRef(nullptr, &ref));
    EXPECT_EQ(FileSystemPath(back, true), path);
    const Owned<CFURLRef> missing(NewFileURL(path + "-missing", false));
    FSRef none{};
    EXPECT_FALSE(CFURLGetFSRef(missing, &none));
    EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &none), nullptr);  // never filled
  }
  std::remove(path.c_str());
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &ref), nullptr);
}

TEST(URLTest, BadInputGivesNull) {
  EXPECT_EQ(NewURL("http://bad host/"), nullptr);
  EXPECT_EQ(NewURL("%zz"), nullptr);
  ExpectRefusals();
  const Owned<CFURLRef> url(NewURL("http://h/"));
  UInt8 buffer[8];
  const CallCounter counter;
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFURLCopyScheme(nullptr), nullptr);
  EXPECT_EQ(CFURLGetPortNumber(reinterpret_cast<CFURLRef>(CFURLGetString(url))), -1);
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, nullptr, 8));
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buffer, -1));
  EXPECT_EQ(counter.Refusals(), 5);
}

}  // namespace
}  // namespace cf_test

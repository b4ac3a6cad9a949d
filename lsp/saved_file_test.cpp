#include "lsp/saved_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

TEST(SavedFile, PathsOfFileUris) {
  struct Case {
    std::string uri;
    std::optional<std::string> path;
  };
  for (const Case& c : std::vector<Case>{
           {"file:///home/me/a%20b.stack", "/home/me/a b.stack"},
           {"file://localhost/x.stack", "/x.stack"},
           {"FILE:///x.stack", "/x.stack"},
           {"file:///C:/Users/me/x.stack", "C:/Users/me/x.stack"},
           {"file:///c%3A/x.stack", "c:/x.stack"},
           {"file:///gr%C3%B6%C3%9Fe.stack",
            "/gr\xC3\xB6\xC3\x9F"
            "e.stack"},
           {"file:///a%2", "/a%2"},
           {"file:///a%zz", "/a%zz"},
           {"file:///x.stack?query#part", "/x.stack"},
           {"file:///a%00b", std::nullopt},
           {"file://server/share/x.stack", std::nullopt},
           {"untitled:Untitled-1", std::nullopt},
           {"file:", std::nullopt},
       }) {
    EXPECT_EQ(filePathOfUri(c.uri), c.path) << c.uri;
  }
}

TEST(SavedFile, AMarkAtTheStartOfARegularFileOnly) {
  TemporaryFolder folder;
  writeFileBytes(folder.path("marked.stack"), "\xEF\xBB\xBFMONITOR 1 HSTACK ( WINDOW )\n");
  writeFileBytes(folder.path("plain.stack"), "MONITOR 1 HSTACK ( WINDOW )\n");
  writeFileBytes(folder.path("short.stack"), "\xEF\xBB");
  EXPECT_TRUE(savedFileStartsWithByteOrderMark("file://" + folder.path("marked.stack")));
  EXPECT_FALSE(savedFileStartsWithByteOrderMark("file://" + folder.path("plain.stack")));
  EXPECT_FALSE(savedFileStartsWithByteOrderMark("file://" + folder.path("short.stack")));
  EXPECT_FALSE(savedFileStartsWithByteOrderMark("file://" + folder.path("none.stack")));
  EXPECT_FALSE(savedFileStartsWithByteOrderMark("file://" + folder.path("")));  // the folder
  EXPECT_FALSE(savedFileStartsWithByteOrderMark("untitled:marked.stack"));
}

}  // namespace

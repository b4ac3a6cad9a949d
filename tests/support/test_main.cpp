// The entry point of every test binary. GoogleTest passes a run that executes
// no test at all, which is how a fixture folder that yields no case, a test
// file emptied by mistake or a filter that matches nothing would go unseen:
// here such a run fails, and so does one in which any pattern of the filter
// selects no test.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// GoogleTest's own wildcards: '*' any run of characters, '?' any one.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The patterns before the filter's '-', each of which must select a test.
std::vector<std::string> positivePatterns(const std::string& filter) {
  std::vector<std::string> patterns;
  std::string_view positive = std::string_view(filter).substr(0, filter.find('-'));
  while (!positive.empty()) {
    std::size_t colon = positive.find(':');
    std::string_view pattern = positive.substr(0, colon);
    if (!pattern.empty()) patterns.emplace_back(pattern);
    positive.remove_prefix(colon == std::string_view::npos ? positive.size() : colon + 1);
  }
  if (patterns.empty()) patterns.emplace_back("*");
  return patterns;
}

std::vector<std::string> namesOfTestsThatRan() {
  std::vector<std::string> names;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      if (test.should_run()) names.push_back(std::string(suite.name()) + "." + test.name());
    }
  }
  return names;
}

// The patterns that selected no test that ran.
std::vector<std::string> emptyPatterns() {
  const std::vector<std::string> ran = namesOfTestsThatRan();
  std::vector<std::string> empty;
  for (const std::string& pattern : positivePatterns(GTEST_FLAG_GET(filter))) {
    bool selected = false;
    for (const std::string& name : ran) selected = selected || matches(pattern, name);
    if (!selected) empty.push_back(pattern);
  }
  return empty;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return status;
  for (const std::string& pattern : emptyPatterns()) {
    std::fprintf(stderr, "No test ran for '%s': a run that tests nothing fails.\n",
                 pattern.c_str());
    status = 1;
  }
  return status;
}

// The Windows programs, run as a Windows user runs them: every end-to-end
// fixture and example as on Linux (line ends of messages aside), names
// beyond the ANSI code page and the 260-character limit, and the grid file's
// replacement against what Windows lets other programs do to a file.
//
// Run under wine, these show what wine does; where wine cannot show a
// behaviour, the test says so and skips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/windows_run.h"

namespace {

const std::wstring converter = wide(TESSARY_BINARY);
const std::wstring preview = wide(TESSARY_PREVIEW_BINARY);
const std::wstring languageServer = wide(TESSARY_LSP_BINARY);
const std::wstring holdOpen = wide(HOLD_OPEN_BINARY);
const std::wstring fixtureFolder = wide(FIXTURE_DIR);
const std::wstring checkFolder = wide(CHECK_FIXTURE_DIR);
const std::wstring examplesFolder = wide(EXAMPLES_DIR);

const std::string emptyGrid = "[Groups]\r\n\r\n  NumberOfGroups = 0\r\n\r\n";
const std::string oneWindow = "MONITOR 1 HSTACK ( WINDOW )\n";

std::vector<std::string> namesWithExtension(const std::wstring& folder,
                                            const std::wstring& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(utf8(entry.path().stem().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string testName(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// What a recorded file beside a fixture holds; otherwise when it is absent.
std::string recorded(const std::wstring& folder, const std::string& name, const char* extension,
                     const std::string& otherwise = "") {
  const std::wstring path = folder + L"\\" + wide(name + extension);
  return std::filesystem::exists(path) ? readFileBytes(path) : otherwise;
}

std::vector<std::wstring> optionsOf(const std::wstring& folder, const std::string& name) {
  std::vector<std::wstring> options;
  std::istringstream lines(recorded(folder, name, ".args"));
  for (std::string line; std::getline(lines, line);) options.push_back(wide(line));
  return options;
}

bool underWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, GivesTheRecordedGridFileStatusAndMessages) {
  TemporaryFolder folder;
  const std::wstring grid = folder.path(L"out.grid");
  ProgramRun run =
      runProgram(converter, {fixtureFolder + L"\\" + wide(GetParam() + ".stack"), grid});
  EXPECT_EQ(run.status,
            static_cast<DWORD>(std::stoi(recorded(fixtureFolder, GetParam(), ".status", "0"))));
  EXPECT_EQ(run.out, withCrLf(recorded(fixtureFolder, GetParam(), ".out")));
  EXPECT_EQ(run.err, withCrLf(recorded(fixtureFolder, GetParam(), ".err")));
  const std::wstring expected = fixtureFolder + L"\\" + wide(GetParam() + ".grid");
  ASSERT_EQ(std::filesystem::exists(grid), std::filesystem::exists(expected));
  if (std::filesystem::exists(expected)) {
    EXPECT_EQ(readFileBytes(grid), readFileBytes(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(E2E, Fixture,
                         ::testing::ValuesIn(namesWithExtension(fixtureFolder, L".stack")),
                         [](const auto& info) { return testName(info.param); });

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, GivesTheCommittedGridFileAndPicture) {
  TemporaryFolder folder;
  const std::wstring stack = examplesFolder + L"\\" + wide(GetParam() + ".stack");
  ProgramRun converted = runProgram(converter, {stack, folder.path(L"out.grid")});
  EXPECT_EQ(converted.status, 0u) << converted.err;
  EXPECT_EQ(readFileBytes(folder.path(L"out.grid")), recorded(examplesFolder, GetParam(), ".grid"));
  std::vector<std::wstring> arguments = optionsOf(examplesFolder, GetParam());
  arguments.push_back(stack);
  arguments.push_back(folder.path(L"out.svg"));
  ProgramRun drawn = runProgram(preview, arguments);
  EXPECT_EQ(drawn.status, 0u) << drawn.err;
  EXPECT_EQ(readFileBytes(folder.path(L"out.svg")), recorded(examplesFolder, GetParam(), ".svg"));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example,
                         ::testing::ValuesIn(namesWithExtension(examplesFolder, L".stack")),
                         [](const auto& info) { return testName(info.param); });

class CheckFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(CheckFixture, SaysWhatIsRecorded) {
  const std::string input = GetParam();
  const std::string name = input.substr(0, input.rfind('.'));
  std::vector<std::wstring> arguments{L"--check"};
  for (const std::wstring& option : optionsOf(checkFolder, name)) arguments.push_back(option);
  arguments.push_back(wide(input));
  ProgramRun run = runProgram(preview, arguments, L"NUL", checkFolder);
  EXPECT_EQ(run.err, withCrLf(recorded(checkFolder, name, ".err")));
  EXPECT_EQ(run.status, static_cast<DWORD>(std::stoi(recorded(checkFolder, name, ".status", "0"))));
  EXPECT_EQ(run.out, "");
}

std::vector<std::string> checkInputs() {
  std::vector<std::string> inputs;
  for (const std::string& name : namesWithExtension(checkFolder, L".stack"))
    inputs.push_back(name + ".stack");
  for (const std::string& name : namesWithExtension(checkFolder, L".grid"))
    inputs.push_back(name + ".grid");
  return inputs;
}

INSTANTIATE_TEST_SUITE_P(CheckFixtures, CheckFixture, ::testing::ValuesIn(checkInputs()),
                         [](const auto& info) { return testName(info.param); });

TEST(RunTimeCases, AreFound) {
  // A folder path the tests could not read would leave the suites above empty.
  EXPECT_GT(namesWithExtension(fixtureFolder, L".stack").size(), 10u);
  EXPECT_GT(namesWithExtension(examplesFolder, L".stack").size(), 2u);
  EXPECT_GT(checkInputs().size(), 10u);
}

TEST(StandardStreams, KeepTextMode) {
  ProgramRun usage = runProgram(converter, {});
  EXPECT_EQ(usage.out, "Use: Tessary input.stack output.grid\r\n");
  EXPECT_EQ(usage.status, 0u);
}

TEST(Input, AFolderDoesNotOpenSoStandardInputIsRead) {
  TemporaryFolder folder;
  writeFileBytes(folder.path(L"in.stack"), oneWindow);
  ProgramRun run =
      runProgram(converter, {folder.path(), folder.path(L"out.grid")}, folder.path(L"in.stack"));
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_NE(readFileBytes(folder.path(L"out.grid")).find("NumberOfGroups = 1\r\n"),
            std::string::npos);
}

TEST(Input, CrLfAndCtrlZReadAsTextMode) {
  TemporaryFolder folder;
  writeFileBytes(folder.path(L"in.stack"), "MONITOR 1 HSTACK (\r\n WINDOW\r\n)\x1a WINDOW garbage");
  ProgramRun run = runProgram(converter, {folder.path(L"in.stack"), folder.path(L"out.grid")});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(readFileBytes(folder.path(L"out.grid")).find("NumberOfGroups = 1\r\n"),
            std::string::npos);
}

TEST(Paths, NamesBeyondTheAnsiCodePageWork) {
  TemporaryFolder folder;
  ASSERT_TRUE(::CreateDirectoryW(folder.path(L"B\u00fcro").c_str(), nullptr));
  writeFileBytes(folder.path(L"B\u00fcro\\Layout.stack"), oneWindow);
  const std::wstring grid = folder.path(L"\u30ec\u30a4\u30a2\u30a6\u30c8.grid");
  ProgramRun run = runProgram(converter, {folder.path(L"B\u00fcro\\Layout.stack"), grid});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_NE(readFileBytes(grid).find("NumberOfGroups = 1\r\n"), std::string::npos);

  // A message names the path as it was typed, in UTF-8.
  ProgramRun missing =
      runProgram(converter, {L"B\u00fcro\\Layout.stack", L"B\u00fcro\\nirgends\\\u30ec.grid"},
                 L"NUL", folder.path());
  EXPECT_EQ(missing.status, 1u);
  EXPECT_EQ(
      missing.err,
      "Tessary: cannot write B\u00fcro\\nirgends\\\u30ec.grid: No such file or directory\r\n");
}

TEST(Paths, PathsLongerThan260CharactersWork) {
  TemporaryFolder folder;
  std::wstring relative;
  for (int i = 0; i < 6; ++i) {
    relative += std::wstring(50, static_cast<wchar_t>(L'a' + i)) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder.path(relative)).c_str(), nullptr));
  }
  const std::wstring stack = folder.path(relative + L"in.stack");
  ASSERT_GT(stack.size(), 300u);
  HANDLE file = ::CreateFileW((L"\\\\?\\" + stack).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, oneWindow.data(), static_cast<DWORD>(oneWindow.size()), &written, nullptr);
  ::CloseHandle(file);

  // Wine sets no limit: there this shows that long paths work, not that the
  // \\?\ form the programs give them is what it takes on Windows.
  HANDLE plain = ::CreateFileW(stack.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
  if (plain != INVALID_HANDLE_VALUE) {
    ::CloseHandle(plain);
    std::printf("note: this system opens paths past 260 characters without the \\\\?\\ prefix\n");
  }
  // Within the limit itself, but not with the temporary's longer name beside it.
  const std::wstring nearTheLimit =
      folder.path(std::wstring(250 - folder.path().size() - 5, L'n') + L".grid");
  for (const std::wstring& grid :
       {folder.path(relative + L"out.grid"), relative + L"relative.grid", nearTheLimit}) {
    ProgramRun run = runProgram(converter, {stack, grid}, L"NUL", folder.path());
    EXPECT_EQ(run.status, 0u) << run.err;
    const std::wstring absolute = grid.find(L':') == std::wstring::npos ? folder.path(grid) : grid;
    EXPECT_NE(::GetFileAttributesW((L"\\\\?\\" + absolute).c_str()), INVALID_FILE_ATTRIBUTES)
        << utf8(grid);
    ProgramRun again = runProgram(converter, {stack, grid}, L"NUL", folder.path());  // replacing it
    EXPECT_EQ(again.status, 0u) << again.err;
  }
}

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFileBytes(folder_.path(L"in.stack"), oneWindow);
    writeFileBytes(folder_.path(L"out.grid"), old_);
  }
  ProgramRun convert() {
    return runProgram(converter, {folder_.path(L"in.stack"), folder_.path(L"out.grid")});
  }
  // Only the description and the grid file, no temporary left.
  void expectNothingElse() {
    EXPECT_EQ(folder_.entries(), (std::vector<std::wstring>{L"in.stack", L"out.grid"}));
  }

  TemporaryFolder folder_;
  const std::string old_ = "the layout the user had";
};

// ReplaceFileW keeps the replaced file's creation time, access rights and
// short name, so the file stays the one the user made.
TEST_F(Replacement, KeepsTheCreationTimeOfTheFileItReplaces) {
  FILETIME made{};
  made.dwHighDateTime = 0x01c07000;  // in 2001
  HANDLE file = ::CreateFileW(folder_.path(L"out.grid").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::SetFileTime(file, &made, nullptr, nullptr));
  ::CloseHandle(file);
  ProgramRun run = convert();
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_NE(readFileBytes(folder_.path(L"out.grid")).find("NumberOfGroups = 1"), std::string::npos);
  expectNothingElse();
  WIN32_FILE_ATTRIBUTE_DATA now{};
  ASSERT_TRUE(
      ::GetFileAttributesExW(folder_.path(L"out.grid").c_str(), GetFileExInfoStandard, &now));
  if (underWine() && now.ftCreationTime.dwHighDateTime != made.dwHighDateTime) {
    GTEST_SKIP() << "wine's ReplaceFileW gives the file the temporary's creation time, which "
                    "Windows does not";
  }
  EXPECT_EQ(now.ftCreationTime.dwHighDateTime, made.dwHighDateTime);
}

TEST_F(Replacement, AReadOnlyFileIsRefused) {
  ASSERT_TRUE(::SetFileAttributesW(folder_.path(L"out.grid").c_str(), FILE_ATTRIBUTE_READONLY));
  ProgramRun run = convert();
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err,
            "Tessary: cannot write " + utf8(folder_.path(L"out.grid")) + ": Permission denied\r\n");
  EXPECT_EQ(readFileBytes(folder_.path(L"out.grid")), old_);
  expectNothingElse();
}

// Held by a program that lets others write it but not delete it, or that
// lets no one at all near it.
class HeldOpen : public Replacement, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(HeldOpen, IsRefusedAndKeptUntilItIsLetGo) {
  RunningProgram holder(holdOpen, {folder_.path(L"out.grid"), GetParam()});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.readLine(), "open");
  ProgramRun run = convert();
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(
      run.err,
      "Tessary: cannot write " + utf8(folder_.path(L"out.grid")) +
          ": another program has it open and does not let it be replaced; close it there\r\n");
  expectNothingElse();
  EXPECT_EQ(holder.finish(), 0u);
  EXPECT_EQ(readFileBytes(folder_.path(L"out.grid")), old_);
  // Once it lets go, the file is replaced.
  EXPECT_EQ(convert().status, 0u);
  EXPECT_NE(readFileBytes(folder_.path(L"out.grid")), old_);
}

INSTANTIATE_TEST_SUITE_P(Sharing, HeldOpen, ::testing::Values(L"write", L"alone"),
                         [](const auto& info) { return utf8(info.param); });

TEST_F(Replacement, APipeIsWrittenInPlace) {
  const std::wstring name =
      L"\\\\.\\pipe\\tessary-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   0, 1 << 16, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  RunningProgram run(converter, {folder_.path(L"in.stack"), name});
  ASSERT_TRUE(run.started());
  ::ConnectNamedPipe(pipe, nullptr);
  std::string bytes;
  char block[4096];
  DWORD n = 0;
  while (::ReadFile(pipe, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
  ::CloseHandle(pipe);
  EXPECT_EQ(run.finish(), 0u);
  EXPECT_NE(bytes.find("NumberOfGroups = 1\r\n"), std::string::npos);
  expectNothingElse();
}

TEST_F(Replacement, AFileHeldOpenWithDeleteSharingIsReplaced) {
  RunningProgram holder(holdOpen, {folder_.path(L"out.grid"), L"delete"});
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.readLine(), "open");
  ProgramRun run = convert();
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_NE(readFileBytes(folder_.path(L"out.grid")).find("NumberOfGroups = 1"), std::string::npos);
  EXPECT_EQ(holder.finish(), 0u);
  expectNothingElse();
}

TEST_F(Replacement, DevicesAreWrittenInPlaceAndAFolderIsRefused) {
  ProgramRun device = runProgram(converter, {folder_.path(L"in.stack"), L"NUL"});
  EXPECT_EQ(device.status, 0u) << device.err;
  EXPECT_EQ(device.err, "");
  ASSERT_TRUE(::CreateDirectoryW(folder_.path(L"folder.grid").c_str(), nullptr));
  ProgramRun folder =
      runProgram(converter, {folder_.path(L"in.stack"), folder_.path(L"folder.grid")});
  EXPECT_EQ(folder.status, 1u);
  EXPECT_EQ(folder.err,
            "Tessary: cannot write " + utf8(folder_.path(L"folder.grid")) + ": Is a directory\r\n");
  ASSERT_TRUE(::RemoveDirectoryW(folder_.path(L"folder.grid").c_str()));
  expectNothingElse();
}

// A description whose grid file takes a while to write.
class LargeWrite : public Replacement {
 protected:
  void SetUp() override {
    Replacement::SetUp();
    std::string many;
    for (int monitor = 1; monitor <= 3000; ++monitor) {
      many += "MONITOR " + std::to_string(monitor) + " HSTACK (";
      for (int window = 0; window < 100; ++window) many += " WINDOW";
      many += " )\n";
    }
    writeFileBytes(folder_.path(L"in.stack"), many);
  }
};

BOOL WINAPI ignoreControlEvents(DWORD) { return TRUE; }

// Runs the converter on a console of its own, which the test attaches to so
// as to send it the event, as a user pressing the keys would, once the
// temporary is there.
class Interrupt : public LargeWrite, public ::testing::WithParamInterface<DWORD> {
 protected:
  void SetUp() override {
    LargeWrite::SetUp();
    ::SetConsoleCtrlHandler(ignoreControlEvents, TRUE);
  }
  void TearDown() override { ::SetConsoleCtrlHandler(ignoreControlEvents, FALSE); }
};

TEST_P(Interrupt, DuringTheWriteRemovesTheTemporary) {
  const DWORD event = GetParam();
  RunningProgram run(converter, {folder_.path(L"in.stack"), folder_.path(L"out.grid")},
                     CREATE_NEW_CONSOLE);
  ASSERT_TRUE(run.started());
  // Attached while it still reads, so that the event goes out the moment the
  // temporary shows: the write itself is over in a fraction of a second.
  ::FreeConsole();
  bool attached = false;
  for (int attempt = 0; attempt < 200 && !(attached = ::AttachConsole(run.id())); ++attempt)
    ::Sleep(5);
  bool sent = false;
  for (int poll = 0; attached && poll < 20000; ++poll) {
    const std::vector<std::wstring> names = folder_.entries();
    if (std::any_of(names.begin(), names.end(),
                    [](const std::wstring& n) { return n.find(L".tmp") != n.npos; })) {
      sent = ::GenerateConsoleCtrlEvent(event, 0);
      break;
    }
  }
  const DWORD sendError = ::GetLastError();
  ::FreeConsole();
  if (attached && !sent && underWine() && event == CTRL_BREAK_EVENT) {
    run.finish();
    GTEST_SKIP()
        << "wine sends no Ctrl-Break to a console's processes (GenerateConsoleCtrlEvent: error "
        << sendError << ")";
  }
  if (!attached && underWine()) {
    run.finish();
    GTEST_SKIP() << "wine did not let this test attach to the converter's console (error "
                 << sendError
                 << "), as it sometimes does not; there is no other way to press the keys";
  }
  ASSERT_TRUE(attached) << "cannot attach to the converter's console (" << sendError << ")";
  ASSERT_TRUE(sent) << "the temporary never showed, or the event could not be sent (" << sendError
                    << ")";
  const DWORD status = run.finish();
  if (readFileBytes(folder_.path(L"out.grid")) != old_) {
    GTEST_SKIP() << "the run wrote its grid file before the event reached it";
  }
  // Wine ends the process with status 0 where Windows gives STATUS_CONTROL_C_EXIT.
  if (!underWine() || status != 0) {
    EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  }
  expectNothingElse();
}

INSTANTIATE_TEST_SUITE_P(ControlEvents, Interrupt,
                         ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT), [](const auto& info) {
                           return info.param == CTRL_C_EVENT ? "CtrlC" : "CtrlBreak";
                         });

// Ended from outside, as Task Manager ends a program: no handler runs, and
// the system alone can remove the temporary.
TEST_F(LargeWrite, TerminatedMidWriteTheProcessLeavesNoTemporary) {
  int caught = 0;
  for (int round = 0; round < 5; ++round) {
    RunningProgram run(converter, {folder_.path(L"in.stack"), folder_.path(L"out.grid")});
    ASSERT_TRUE(run.started());
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, run.id());
    ASSERT_NE(process, nullptr) << ::GetLastError();
    // Ended once the temporary holds bytes: it is marked for deletion right
    // after it is made, before the first write, and that moment between is
    // the one window the replacement leaves.
    const auto written = [&](const std::wstring& name) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      return name.find(L".tmp") != name.npos &&
             ::GetFileAttributesExW(folder_.path(name).c_str(), GetFileExInfoStandard, &data) &&
             (data.nFileSizeLow | data.nFileSizeHigh) != 0;
    };
    bool terminated = false;
    while (!terminated && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
      const std::vector<std::wstring> names = folder_.entries();
      if (std::any_of(names.begin(), names.end(), written)) {
        terminated = ::TerminateProcess(process, 9) != 0;
      }
    }
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    run.finish();
    if (!terminated) continue;  // it wrote its grid file before it could be ended
    ++caught;
    EXPECT_EQ(readFileBytes(folder_.path(L"out.grid")), old_) << "round " << round;
    expectNothingElse();
  }
  EXPECT_GT(caught, 0) << "every run wrote its grid file before it could be ended";
}

TEST(Preview, RefusesPngInOneLineAndSaysSoInItsHelpAndDrawsSvgToStandardOutput) {
  TemporaryFolder folder;
  writeFileBytes(folder.path(L"in.stack"), oneWindow);
  ProgramRun png = runProgram(preview, {folder.path(L"in.stack"), folder.path(L"out.png")});
  EXPECT_EQ(png.status, 1u);
  EXPECT_EQ(
      png.err,
      "tessary-preview: cannot write " + utf8(folder.path(L"out.png")) +
          ": this build draws no PNG pictures, as it has no librsvg; draw an SVG picture\r\n");
  EXPECT_EQ(folder.entries(), std::vector<std::wstring>{L"in.stack"});
  // - is standard output, written through its handle, SVG byte for byte.
  ProgramRun svg = runProgram(preview, {folder.path(L"in.stack"), L"-"});
  EXPECT_EQ(svg.status, 0u) << svg.err;
  EXPECT_EQ(svg.out.substr(0, 5), "<?xml");
  EXPECT_EQ(svg.out.find("\r\n"), std::string::npos);
  ProgramRun help = runProgram(preview, {L"--help"});
  EXPECT_NE(help.out.find(
                "This build draws no PNG pictures: an OUTPUT that ends in .png is refused.\r\n"),
            std::string::npos);
}

std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string initialize =
    framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
const std::string shutdownAndExit = framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                                    framed(R"({"jsonrpc":"2.0","method":"exit"})");

// The body of the next message a running server writes; empty at its end.
std::string nextMessage(RunningProgram& server) {
  std::size_t length = 0;
  bool any = false;
  for (std::string line = server.readLine(); !line.empty(); line = server.readLine()) {
    any = true;
    if (line.rfind("Content-Length: ", 0) == 0) length = std::stoul(line.substr(16));
  }
  return any ? server.readBytes(length) : std::string();
}

struct ServerWatch {
  HANDLE answered;
  RunningProgram* server;
};

DWORD WINAPI endUnlessAnswered(LPVOID context) {
  auto* watch = static_cast<ServerWatch*>(context);
  if (::WaitForSingleObject(watch->answered, 30000) == WAIT_TIMEOUT) watch->server->terminate();
  return 0;
}

// As every editor runs it: its input a pipe that stays open, each answer
// awaited before the next message is sent.
TEST(LanguageServer, AnswersEachMessageWhileItsInputStaysOpen) {
  RunningProgram server(languageServer, {});
  ASSERT_TRUE(server.started());
  // A server that never answers is ended, so that the test fails rather than waits.
  ServerWatch watch{::CreateEventW(nullptr, TRUE, FALSE, nullptr), &server};
  const HANDLE watcher = ::CreateThread(nullptr, 0, endUnlessAnswered, &watch, 0, nullptr);
  ASSERT_TRUE(server.write(initialize));
  const std::string answer = nextMessage(server);
  EXPECT_NE(answer.find("\"capabilities\""), std::string::npos)
      << "no answer to initialize while the input stays open: " << answer;
  ASSERT_TRUE(server.write(framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})")));
  EXPECT_EQ(nextMessage(server), R"({"id":2,"jsonrpc":"2.0","result":null})");
  ::SetEvent(watch.answered);
  ::WaitForSingleObject(watcher, INFINITE);
  ::CloseHandle(watcher);
  ::CloseHandle(watch.answered);
  ASSERT_TRUE(server.write(framed(R"({"jsonrpc":"2.0","method":"exit"})")));
  EXPECT_EQ(server.finish(), 0u);
}

// Its input a file, or a pipe closed after the last message: every message is
// answered, and the end of input is where it stops.
TEST(LanguageServer, ReadsAFileToItsEnd) {
  TemporaryFolder folder;
  writeFileBytes(folder.path(L"session.txt"), initialize + shutdownAndExit);
  ProgramRun run = runProgram(languageServer, {}, folder.path(L"session.txt"));
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_NE(run.out.find("\"capabilities\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"({"id":2,"jsonrpc":"2.0","result":null})"), std::string::npos);
  writeFileBytes(folder.path(L"initialize.txt"), initialize);
  run = runProgram(languageServer, {}, folder.path(L"initialize.txt"));
  EXPECT_EQ(run.status, 1u);  // input ended without shutdown and exit
  EXPECT_NE(run.out.find("\"capabilities\""), std::string::npos) << run.out;
}

// A file: URI of a Windows path, its UTF-8 bytes escaped: file:///C:/...
std::string fileUri(const std::wstring& path) {
  std::string uri = "file:///";
  for (unsigned char c : utf8(path)) {
    if (c == '\\') {
      uri += '/';
    } else if (std::isalnum(c) || c == ':' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

// Neovim and Vim send the text without the byte-order mark the file starts
// with: the server finds it in the file, by its Windows path, beyond the ANSI
// code page too.
TEST(LanguageServer, FindsAByteOrderMarkTheEditorHidesInTheFile) {
  TemporaryFolder folder;
  const std::wstring path = folder.path(L"gr\u00f6\u00dfe \u2713.stack");
  writeFileBytes(path, "\xEF\xBB\xBF" + oneWindow);
  RunningProgram server(languageServer, {});
  ASSERT_TRUE(server.started());
  ServerWatch watch{::CreateEventW(nullptr, TRUE, FALSE, nullptr), &server};
  const HANDLE watcher = ::CreateThread(nullptr, 0, endUnlessAnswered, &watch, 0, nullptr);
  ASSERT_TRUE(server.write(initialize));
  EXPECT_NE(nextMessage(server).find("\"capabilities\""), std::string::npos);
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
      fileUri(path) +
      R"(","languageId":"tessary","version":1,"text":"MONITOR 1 HSTACK ( WINDOW )\n"}}})";
  ASSERT_TRUE(server.write(framed(open)));
  const std::string diagnostics = nextMessage(server);
  EXPECT_NE(diagnostics.find("publishDiagnostics"), std::string::npos) << diagnostics;
  EXPECT_NE(diagnostics.find("byte-order mark"), std::string::npos) << diagnostics;
  ::SetEvent(watch.answered);
  ::WaitForSingleObject(watcher, INFINITE);
  ::CloseHandle(watcher);
  ::CloseHandle(watch.answered);
  ASSERT_TRUE(server.write(shutdownAndExit));
  EXPECT_NE(nextMessage(server).find("\"result\":null"), std::string::npos);
  EXPECT_EQ(server.finish(), 0u);
}

}  // namespace

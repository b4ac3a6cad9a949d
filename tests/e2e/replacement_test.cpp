// How the converter replaces its grid file: never where an ordinary open of
// the path would be refused, never leaving a damaged or half-written file, and
// nothing left behind when a signal ends the run. Cases that need a second
// user or a mount of their own run as root and are skipped otherwise.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program_run.h"

extern char** environ;

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr uid_t daemonUser = 1;

const std::string twoColumns = "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n";

std::string fixtureGrid(const std::string& name) { return readFileBytes(std::string(FIXTURE_DIR) + "/" + name + ".grid"); }

// A description whose grid file takes a while to write: many windows, kept
// far inside the parser's depth limit.
std::string largeDescription(int monitors, int windowsEach) {
  std::string text;
  for (int m = 0; m < monitors; ++m) {
    text += "MONITOR " + std::to_string(m) + " HSTACK (";
    for (int w = 0; w < windowsEach; ++w) text += " WINDOW";
    text += " )\n";
  }
  return text;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other users must reach the folder for the cases that run as them.
    ::chmod(folder.path("").c_str(), 0755);
    writeFileBytes(path("in.stack"), twoColumns);
    ::chmod(path("in.stack").c_str(), 0644);
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  // Runs a shell command line in the folder, as the given user when run as root.
  ProgramRun shell(const std::string& command, uid_t uid = 0, gid_t gid = 0) {
    std::vector<std::string> argv{"-c", command};
    if (uid != 0) {
      return runProgram("/usr/bin/setpriv", {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                             "--clear-groups", "--", "/bin/sh", "-c", command},
                        "/dev/null", path(""));
    }
    return runProgram("/bin/sh", argv, "/dev/null", path(""));
  }
  ProgramRun tessary(const std::string& output, uid_t uid = 0, gid_t gid = 0) {
    return shell("exec " + quoted(TESSARY_BINARY) + " in.stack " + quoted(output), uid, gid);
  }
  // A file or folder in the test folder, owned and with the mode given.
  void placeFile(const std::string& name, const std::string& contents, uid_t uid, gid_t gid, mode_t mode) {
    writeFileBytes(path(name), contents);
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  void placeFolder(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    std::filesystem::create_directory(path(name));
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  void requireRoot() {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user";
  }
  TemporaryFolder folder;
};

class KernelLinkProtection {
 public:
  // Turns on fs.protected_symlinks where it is off and root may, for as long as this lives.
  KernelLinkProtection() {
    std::ifstream("/proc/sys/fs/protected_symlinks") >> previous_;
    if (previous_ != "1") std::ofstream("/proc/sys/fs/protected_symlinks") << "1";
    std::string now;
    std::ifstream("/proc/sys/fs/protected_symlinks") >> now;
    on_ = now == "1";
  }
  ~KernelLinkProtection() {
    if (previous_ != "1" && !previous_.empty()) std::ofstream("/proc/sys/fs/protected_symlinks") << previous_;
  }
  bool on() const { return on_; }

 private:
  std::string previous_;
  bool on_ = false;
};

TEST_F(Replacement, ALinkAnotherUserPlantedInAStickyFolderIsRefusedAsAShellRedirectIs) {
  requireRoot();
  KernelLinkProtection protection;
  if (!protection.on()) GTEST_SKIP() << "fs.protected_symlinks is off and cannot be turned on";
  std::filesystem::create_directory(path("public"));
  ::chmod(path("public").c_str(), 01777);
  writeFileBytes(path("precious"), "the user's own file");
  const std::string link = path("public/out.grid");
  ASSERT_EQ(::symlink(path("precious").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), nobody, nogroup), 0);

  EXPECT_NE(shell(": > " + quoted(link)).status, 0);
  ProgramRun run = tessary(link);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Tessary: cannot write " + link + ": Permission denied\n");
  EXPECT_EQ(readFileBytes(path("precious")), "the user's own file");
  EXPECT_EQ(entriesOf(path("public")), std::vector<std::string>{"out.grid"});
}

TEST_F(Replacement, APathNamingAnOpenDescriptorIsWrittenThroughItAtItsPosition) {
  const std::string grid = fixtureGrid("weighted-columns");
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    writeFileBytes(path("log"), "before\n");
    ProgramRun run = shell("exec " + quoted(TESSARY_BINARY) + " in.stack " + name + " >> log");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(readFileBytes(path("log")), "before\n" + grid) << name;
  }
  writeFileBytes(path("log"), "before\n");
  ProgramRun err = shell("exec " + quoted(TESSARY_BINARY) + " in.stack /dev/stderr 2>> log");
  EXPECT_EQ(err.status, 0);
  EXPECT_EQ(readFileBytes(path("log")), "before\n" + grid);

  // What the run prints comes before the grid file, as the run goes.
  writeFileBytes(path("bad.stack"), "MONITOR 1 HSTACK ( )");
  writeFileBytes(path("log"), "");
  ProgramRun refused = shell("exec " + quoted(TESSARY_BINARY) + " bad.stack /dev/stdout >> log");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(readFileBytes(path("log")), "YYE: syntax error\n" + fixtureGrid("empty"));
}

TEST_F(Replacement, ANameAtTheLimitIsStillReplacedBesideAsAWhole) {
  const std::string name = std::string(250, 'n') + ".grid";
  writeFileBytes(path(name), "old");
  const ino_t before = statOf(path(name)).st_ino;
  ProgramRun run = tessary(name);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path(name)), fixtureGrid("weighted-columns"));
  EXPECT_NE(statOf(path(name)).st_ino, before);
  EXPECT_EQ(entriesOf(path("")), (std::vector<std::string>{"in.stack", name}));

  // Cut off by a file size limit, the new contents never reach the file.
  writeFileBytes(path("in.stack"), largeDescription(1, 2000));
  ProgramRun limited = shell("ulimit -f 8; exec " + quoted(TESSARY_BINARY) + " in.stack " + name);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "Tessary: cannot write " + name + ": File too large\n");
  EXPECT_EQ(readFileBytes(path(name)), fixtureGrid("weighted-columns"));
  EXPECT_EQ(entriesOf(path("")), (std::vector<std::string>{"in.stack", name}));
}

TEST_F(Replacement, AWritableFileInAReadOnlyFolderGetsTheWholeGridOrKeepsItsContents) {
  // Root may add files to any folder; a second user may not.
  const uid_t user = ::geteuid() == 0 ? nobody : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? nogroup : ::getegid();
  placeFolder("shut", user, group, 0755);
  placeFile("shut/out.grid", "old", user, group, 0644);
  ::chmod(path("shut").c_str(), 0555);
  const ino_t before = statOf(path("shut/out.grid")).st_ino;

  ProgramRun run = tessary("shut/out.grid", user == ::geteuid() ? 0 : user, group);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(statOf(path("shut/out.grid")).st_ino, before);

  writeFileBytes(path("in.stack"), largeDescription(1, 2000));
  ProgramRun limited = shell("ulimit -f 8; exec " + quoted(TESSARY_BINARY) + " in.stack shut/out.grid",
                             user == ::geteuid() ? 0 : user, group);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "Tessary: cannot write shut/out.grid: File too large\n");
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(entriesOf(path("shut")), std::vector<std::string>{"out.grid"});
  ::chmod(path("shut").c_str(), 0755);
}

TEST_F(Replacement, AReadOnlyFileIsRefusedUnlessTheUserMayOpenItForWriting) {
  requireRoot();
  placeFolder("own", nobody, nogroup, 0755);
  placeFile("own/out.grid", "kept", nobody, nogroup, 0444);

  ProgramRun refused = tessary("own/out.grid", nobody, nogroup);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Tessary: cannot write own/out.grid: Permission denied\n");
  EXPECT_EQ(readFileBytes(path("own/out.grid")), "kept");

  ProgramRun root = tessary("own/out.grid");
  EXPECT_EQ(root.status, 0) << root.err;
  EXPECT_EQ(readFileBytes(path("own/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(statOf(path("own/out.grid")).st_mode & 07777, 0444u);
}

TEST_F(Replacement, OwnerGroupAndSetIdBitsAreKeptOnlyWhereTheUserMay) {
  requireRoot();
  placeFile("tool.grid", "old", nobody, nogroup, 04755);
  EXPECT_EQ(tessary("tool.grid").status, 0);
  struct stat kept = statOf(path("tool.grid"));
  EXPECT_EQ(kept.st_uid, nobody);
  EXPECT_EQ(kept.st_gid, nogroup);
  EXPECT_EQ(kept.st_mode & 07777, 04755u);

  // A user who may not give the file to its owner must not keep its set-user-ID bit.
  placeFolder("shared", nobody, nogroup, 0755);
  placeFile("shared/tool.grid", "old", daemonUser, nogroup, 06775);
  ProgramRun run = tessary("shared/tool.grid", nobody, nogroup);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("shared/tool.grid")), fixtureGrid("weighted-columns"));
  struct stat taken = statOf(path("shared/tool.grid"));
  EXPECT_EQ(taken.st_gid, nogroup);
  EXPECT_EQ(taken.st_mode & S_ISUID, 0u);
  EXPECT_EQ(taken.st_mode & 0777, 0775u);
}

TEST_F(Replacement, AnotherUsersFileInAStickyFolderIsWrittenInPlaceWhereAShellCouldWriteIt) {
  requireRoot();
  placeFolder("team", 0, nogroup, 01770);
  placeFile("team/out.grid", "old", daemonUser, nogroup, 0666);
  ASSERT_EQ(shell(": >> team/out.grid", nobody, nogroup).status, 0);

  ProgramRun run = tessary("team/out.grid", nobody, nogroup);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("team/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(statOf(path("team/out.grid")).st_uid, daemonUser);
  EXPECT_EQ(entriesOf(path("team")), std::vector<std::string>{"out.grid"});
}

// Runs a shell command line in a mount namespace of its own.
class MountedReplacement : public Replacement {
 protected:
  void SetUp() override {
    Replacement::SetUp();
    if (::geteuid() != 0 || shell("exec unshare -m true").status != 0) GTEST_SKIP() << "needs a mount namespace";
  }
  ProgramRun inNamespace(const std::string& commands) { return shell("exec unshare -m sh -c " + quoted(commands)); }
};

TEST_F(MountedReplacement, ABindMountedFileIsWrittenInPlace) {
  writeFileBytes(path("real.grid"), "old");
  writeFileBytes(path("out.grid"), "");
  ProgramRun run = inNamespace("mount --bind real.grid out.grid && " + quoted(TESSARY_BINARY) + " in.stack out.grid");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("real.grid")), fixtureGrid("weighted-columns"));
}

TEST_F(MountedReplacement, NoFreeInodeStillReplacesTheFileAndAFullDiskKeepsIt) {
  std::filesystem::create_directory(path("fs"));
  const std::string fill = "mount -t tmpfs -o size=64k,nr_inodes=4 none fs && echo old > fs/out.grid && "
                           "touch fs/a fs/b; ! touch fs/c 2>/dev/null && ";
  ProgramRun run = inNamespace(fill + quoted(TESSARY_BINARY) + " in.stack fs/out.grid && cat fs/out.grid && ls -A fs");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixtureGrid("weighted-columns") + "a\nb\nout.grid\n");

  writeFileBytes(path("big.stack"), largeDescription(1, 1000));
  ProgramRun full = inNamespace(fill + "! " + quoted(TESSARY_BINARY) + " big.stack fs/out.grid && cat fs/out.grid");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.out, "old\n");
  EXPECT_EQ(full.err, "Tessary: cannot write fs/out.grid: No space left on device\n");
}

// Starts the converter and returns its process, or -1.
pid_t startTessary(const std::string& folder, const std::string& input, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv{const_cast<char*>(TESSARY_BINARY), const_cast<char*>(input.c_str()),
                          const_cast<char*>(output.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, TESSARY_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST_F(Replacement, ASignalDuringTheWriteRemovesTheTemporaryAndEndsTheRunAsTheSignalWould) {
  writeFileBytes(path("in.stack"), largeDescription(20, 5000));
  for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
    writeFileBytes(path("out.grid"), "the grid the user had");
    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path("").c_str(), IN_CREATE), 0);
    pid_t pid = startTessary(path(""), "in.stack", "out.grid");
    ASSERT_GT(pid, 0);
    // Stopped as soon as its temporary file appears, the run is caught mid-write.
    alignas(inotify_event) char events[4096];
    ASSERT_GT(::read(watch, events, sizeof events), 0);
    ::kill(pid, SIGSTOP);
    ::close(watch);
    EXPECT_EQ(entriesOf(path("")).size(), 3u) << strsignal(signal);
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << " status " << status;
    EXPECT_EQ(entriesOf(path("")), (std::vector<std::string>{"in.stack", "out.grid"})) << strsignal(signal);
    EXPECT_EQ(readFileBytes(path("out.grid")), "the grid the user had");
  }
}

TEST_F(Replacement, NoMemoryForTheTreeLeavesTheGridAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  // About 128 MB of tree records, against a limit of 64 MB of address space.
  writeFileBytes(path("in.stack"), largeDescription(220, 9000));
  writeFileBytes(path("out.grid"), "the grid the user had");
  ProgramRun run = shell("ulimit -v 64000; exec " + quoted(TESSARY_BINARY) + " in.stack out.grid");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Tessary: out of memory while reading the description\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), "the grid the user had");
#endif
}

}  // namespace

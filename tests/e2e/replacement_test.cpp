// How the converter replaces its grid file: never where an ordinary open of
// the path would be refused, never leaving a damaged or half-written file,
// keeping what the user set on the file, and nothing left behind when a signal
// ends the run. Cases that need a second user or a mount of their own run as
// root and are skipped otherwise.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/program_run.h"

extern char** environ;

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr uid_t daemonUser = 1;

const std::string twoColumns = "MONITOR 1 HSTACK ( WINDOW WINDOW 2 )\n";

std::string fixtureGrid(const std::string& name) {
  return readFileBytes(std::string(FIXTURE_DIR) + "/" + name + ".grid");
}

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

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The arguments that run a program as another user.
std::vector<std::string> asUser(uid_t uid, gid_t gid) {
  return {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups",
          "--"};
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
  // The converter, where every user may run it.
  const std::string& binary() const { return reachable.path(); }
  // Runs a shell command line in the folder, as the given user when run as root.
  ProgramRun shell(const std::string& command, uid_t uid = 0, gid_t gid = 0) {
    std::vector<std::string> argv{"-c", command};
    if (uid != 0) {
      std::vector<std::string> arguments = asUser(uid, gid);
      arguments.insert(arguments.end(), {"/bin/sh", "-c", command});
      return runProgram("/usr/bin/setpriv", arguments, "/dev/null", path(""));
    }
    return runProgram("/bin/sh", argv, "/dev/null", path(""));
  }
  ProgramRun tessary(const std::string& output, uid_t uid = 0, gid_t gid = 0) {
    return shell("exec " + shellQuoted(binary()) + " in.stack " + shellQuoted(output), uid, gid);
  }
  // A file or folder in the test folder, owned and with the mode given.
  void placeFile(const std::string& name, const std::string& contents, uid_t uid, gid_t gid,
                 mode_t mode) {
    writeFileBytes(path(name), contents);
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  void placeFolder(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    std::filesystem::create_directory(path(name));
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  // A skip here ends only this function: callers return when IsSkipped().
  void requireRoot() {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user";
  }
  TemporaryFolder folder;
  ReachableCopy reachable{TESSARY_BINARY};
};

// Sets fs.protected_symlinks where root may, for as long as this lives.
class KernelLinkProtection {
 public:
  explicit KernelLinkProtection(const std::string& setting) {
    std::ifstream(file) >> previous_;
    if (previous_ != setting) std::ofstream(file) << setting;
    std::string now;
    std::ifstream(file) >> now;
    set_ = now == setting;
  }
  ~KernelLinkProtection() {
    if (!previous_.empty()) std::ofstream(file) << previous_;
  }
  bool set() const { return set_; }

 private:
  static constexpr const char* file = "/proc/sys/fs/protected_symlinks";
  std::string previous_;
  bool set_ = false;
};

TEST_F(Replacement, ALinkAnotherUserPlantedInAStickyFolderIsRefusedWhateverTheKernelSetting) {
  requireRoot();
  if (IsSkipped()) return;
  placeFolder("public", 0, 0, 01777);
  placeFolder("public/inner", 0, 0, 0755);
  writeFileBytes(path("precious"), "the user's own file");
  const std::string link = path("public/out.grid");
  ASSERT_EQ(::symlink(path("precious").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), nobody, nogroup), 0);
  // Planted as a folder on the way, and as the second link of a chain.
  ASSERT_EQ(::symlink(path("").c_str(), path("public/way").c_str()), 0);
  ASSERT_EQ(::lchown(path("public/way").c_str(), nobody, nogroup), 0);
  ASSERT_EQ(::symlink("../out.grid", path("public/inner/chain.grid").c_str()), 0);
  // Links of the caller or of the folder's owner are followed.
  placeFolder("public/theirs", nobody, nogroup, 01777);
  ASSERT_EQ(::symlink(path("theirs.grid").c_str(), path("public/theirs/out.grid").c_str()), 0);
  ASSERT_EQ(::lchown(path("public/theirs/out.grid").c_str(), nobody, nogroup), 0);
  ASSERT_EQ(::symlink(path("mine.grid").c_str(), path("public/mine.grid").c_str()), 0);

  for (const char* setting : {"0", "1"}) {
    KernelLinkProtection protection(setting);
    if (!protection.set()) {
      std::printf("note: fs.protected_symlinks cannot be set to %s here\n", setting);
      continue;
    }
    for (const std::string& planted :
         {link, path("public/way/precious"), path("public/inner/chain.grid")}) {
      ProgramRun run = tessary(planted);
      EXPECT_EQ(run.status, 1) << setting << " " << planted;
      EXPECT_EQ(run.err, "Tessary: cannot write " + planted + ": Permission denied\n") << setting;
      EXPECT_EQ(readFileBytes(path("precious")), "the user's own file") << setting;
    }
    EXPECT_EQ(entriesOf(path("public")),
              (std::vector<std::string>{"inner", "mine.grid", "out.grid", "theirs", "way"}));
    for (const char* followed : {"public/theirs/out.grid", "public/mine.grid"}) {
      ProgramRun run = tessary(followed);
      EXPECT_EQ(run.status, 0) << setting << " " << followed << " " << run.err;
    }
    EXPECT_EQ(readFileBytes(path("theirs.grid")), fixtureGrid("weighted-columns"));
    EXPECT_EQ(readFileBytes(path("mine.grid")), fixtureGrid("weighted-columns"));
  }
}

TEST_F(Replacement, APathNamingAnOpenDescriptorIsWrittenThroughItAtItsPosition) {
  const std::string grid = fixtureGrid("weighted-columns");
  ASSERT_EQ(::symlink("/dev/stdout", path("to-stdout").c_str()), 0);
  ASSERT_EQ(::symlink("to-stdout", path("to-link").c_str()), 0);
  // However it is spelt, the way to the process's own descriptor decides; $$
  // is the converter's own process, which the shell becomes.
  for (const char* name :
       {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev//stdout", "/dev/./stdout",
        "/proc/thread-self/fd/1", "/proc/$$/fd/1", "to-stdout", "to-link", "./to-link"}) {
    writeFileBytes(path("log"), "before\n");
    ProgramRun run = shell("exec " + shellQuoted(binary()) + " in.stack " + name + " >> log");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(readFileBytes(path("log")), "before\n" + grid) << name;
  }
  // Of two descriptors on the file, the one the path names is written.
  writeFileBytes(path("log"), "before\n");
  ProgramRun both = shell("exec " + shellQuoted(binary()) + " in.stack /dev/stdout < log >> log");
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(readFileBytes(path("log")), "before\n" + grid);
  // The file's own name is a file to replace, whatever else has it open.
  writeFileBytes(path("log"), "before\n");
  ProgramRun own = shell("exec " + shellQuoted(binary()) + " in.stack log >> log");
  EXPECT_EQ(own.status, 0);
  EXPECT_EQ(readFileBytes(path("log")), grid);
  // A pipe reached by another spelling is written as the pipe it is.
  ProgramRun piped =
      shell("exec " + shellQuoted(binary()) + " in.stack /dev//stdout | cat > piped");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(readFileBytes(path("piped")), grid);
  writeFileBytes(path("log"), "before\n");
  ProgramRun err = shell("exec " + shellQuoted(binary()) + " in.stack /dev/stderr 2>> log");
  EXPECT_EQ(err.status, 0);
  EXPECT_EQ(readFileBytes(path("log")), "before\n" + grid);

  // What the run prints comes before the grid file, as the run goes.
  writeFileBytes(path("bad.stack"), "MONITOR 1 HSTACK ( )");
  writeFileBytes(path("log"), "");
  ProgramRun refused = shell("exec " + shellQuoted(binary()) + " bad.stack /dev/stdout >> log");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(readFileBytes(path("log")), "YYE: syntax error\n" + fixtureGrid("empty"));
}

TEST_F(Replacement, ControlBytesInTheNameAreShownEscapedInTheMessage) {
  // Escapes that would retitle or clear the terminal; the name's own letters stay.
  const std::string name = "\x1b]0;owned\x07\x1b[2J/B\xC3\xBCro\tgrid";
  ProgramRun run = tessary(name);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Tessary: cannot write \\x1B]0;owned\\x07\\x1B[2J/B\xC3\xBCro\tgrid: No such file or "
            "directory\n");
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
  ProgramRun limited = shell("ulimit -f 8; exec " + shellQuoted(binary()) + " in.stack " + name);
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
  ProgramRun limited =
      shell("ulimit -f 8; exec " + shellQuoted(binary()) + " in.stack shut/out.grid",
            user == ::geteuid() ? 0 : user, group);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "Tessary: cannot write shut/out.grid: File too large\n");
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(entriesOf(path("shut")), std::vector<std::string>{"out.grid"});
  ::chmod(path("shut").c_str(), 0755);
}

TEST_F(Replacement, AReadOnlyFileIsRefusedUnlessTheUserMayOpenItForWriting) {
  requireRoot();
  if (IsSkipped()) return;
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
  if (IsSkipped()) return;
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

TEST_F(Replacement, AnOrdinaryUserKeepsTheSetIdBitsOfTheirOwnFile) {
  // Root's writes keep the bits anyway; an ordinary user's clear them.
  const uid_t user = ::geteuid() == 0 ? nobody : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? nogroup : ::getegid();
  placeFolder("mine", user, group, 0755);
  placeFile("mine/tool.grid", "old", user, group, 06750);
  // Large enough that the contents take more than one write.
  writeFileBytes(path("in.stack"), largeDescription(4, 2000));
  ProgramRun run = tessary("mine/tool.grid", user == ::geteuid() ? 0 : user, group);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readFileBytes(path("mine/tool.grid")), "old");
  EXPECT_EQ(statOf(path("mine/tool.grid")).st_mode & 07777, 06750u);
  EXPECT_EQ(entriesOf(path("mine")), std::vector<std::string>{"tool.grid"});
}

// Access control lists as getfacl shows them, without the header, one entry a line.
class AccessControlledReplacement : public Replacement {
 protected:
  void SetUp() override {
    Replacement::SetUp();
    if (shell("command -v setfacl && command -v getfacl").status != 0)
      GTEST_SKIP() << "needs setfacl and getfacl (acl)";
    writeFileBytes(path("probe"), "");
    if (shell("setfacl -m u:65534:r probe").status != 0)
      GTEST_SKIP() << "the file system has no access control lists";
  }
  std::string aclOf(const std::string& name) {
    return shell("getfacl -cpn " + shellQuoted(name)).out;
  }
  std::string attribute(const std::string& name, const char* key) {
    char value[256];
    ssize_t n = ::getxattr(path(name).c_str(), key, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
  }
};

TEST_F(AccessControlledReplacement, TheFilesAccessControlListAndExtendedAttributesAreCarriedOver) {
  // The group may read, but one of its members is denied by name.
  placeFile("out.grid", "old", ::geteuid(), ::geteuid() == 0 ? nogroup : ::getegid(), 0640);
  ASSERT_EQ(shell("setfacl -m u:65534:--- out.grid").status, 0);
  const bool userAttributes =
      ::setxattr(path("out.grid").c_str(), "user.origin", "kept", 4, 0) == 0;
  const std::string before = aclOf("out.grid");
  ASSERT_NE(before.find("user:65534:---"), std::string::npos) << before;

  ProgramRun run = tessary("out.grid");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(aclOf("out.grid"), before);
  if (userAttributes) {
    EXPECT_EQ(attribute("out.grid", "user.origin"), "kept");
  }
  if (::geteuid() == 0) {
    EXPECT_NE(shell("cat out.grid", nobody, nogroup).status, 0);
  }
}

TEST_F(AccessControlledReplacement, InAFolderWithADefaultListFilesGetWhatAnOrdinaryCreateGives) {
  std::filesystem::create_directory(path("shared"));
  ASSERT_EQ(shell("setfacl -d -m u::rwx,g::rwx,o::r-x,u:65534:rw- shared").status, 0);
  // A new file: the folder's default list decides, and the umask does not.
  ProgramRun made = shell("umask 077; : > shared/plain && exec " + shellQuoted(binary()) +
                          " in.stack shared/new.grid");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(readFileBytes(path("shared/new.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(aclOf("shared/new.grid"), aclOf("shared/plain"));
  EXPECT_EQ(statOf(path("shared/new.grid")).st_mode & 07777,
            statOf(path("shared/plain")).st_mode & 07777);

  // An existing file without a list of its own does not get the folder's.
  ASSERT_EQ(shell("setfacl -b shared/plain && chmod 644 shared/plain").status, 0);
  const std::string before = aclOf("shared/plain");
  ProgramRun replaced = tessary("shared/plain");
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(readFileBytes(path("shared/plain")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(aclOf("shared/plain"), before);
  EXPECT_EQ(statOf(path("shared/plain")).st_mode & 07777, 0644u);
}

TEST_F(Replacement, AnAttributeTheUserCannotSetKeepsTheFileWrittenInPlace) {
  requireRoot();
  if (IsSkipped()) return;
  placeFolder("own", nobody, nogroup, 0755);
  placeFile("own/out.grid", "old", nobody, nogroup, 0644);
  // Any user may read a security label; only a privileged one may set it.
  if (::setxattr(path("own/out.grid").c_str(), "security.tessary", "label", 5, 0) != 0) {
    GTEST_SKIP() << "the file system keeps no security attributes: " << std::strerror(errno);
  }
  const ino_t before = statOf(path("own/out.grid")).st_ino;
  ProgramRun run = tessary("own/out.grid", nobody, nogroup);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("own/out.grid")), fixtureGrid("weighted-columns"));
  EXPECT_EQ(statOf(path("own/out.grid")).st_ino, before);
  char value[16];
  EXPECT_EQ(::getxattr(path("own/out.grid").c_str(), "security.tessary", value, sizeof value), 5);
  EXPECT_EQ(entriesOf(path("own")), std::vector<std::string>{"out.grid"});
}

TEST_F(Replacement, AnotherUsersFileInAStickyFolderIsWrittenInPlaceWhereAShellCouldWriteIt) {
  requireRoot();
  if (IsSkipped()) return;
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
    if (::geteuid() != 0 || shell("exec unshare -m true").status != 0)
      GTEST_SKIP() << "needs a mount namespace";
  }
  ProgramRun inNamespace(const std::string& commands) {
    return shell("exec unshare -m sh -c " + shellQuoted(commands));
  }
};

TEST_F(MountedReplacement, ABindMountedFileIsWrittenInPlace) {
  writeFileBytes(path("real.grid"), "old");
  writeFileBytes(path("out.grid"), "");
  ProgramRun run = inNamespace("mount --bind real.grid out.grid && " + shellQuoted(binary()) +
                               " in.stack out.grid");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(path("real.grid")), fixtureGrid("weighted-columns"));
}

TEST_F(MountedReplacement, WhereTheFileSystemCannotReserveRoomTheCopyStillReservesIt) {
  if (shell("command -v mkfs.ext2").status != 0) GTEST_SKIP() << "needs mkfs.ext2 (e2fsprogs)";
  // ext2 has no fallocate. A writable file in a folder the user may not write
  // is copied into; the user is another than root, which may write any folder.
  std::filesystem::create_directory(path("fs"));
  // Longer than the new grid: what the old contents hold is to be overwritten.
  const std::string old(3000, 'o');
  writeFileBytes(path("old"), old);
  const std::string mount =
      "truncate -s 1M disk && mkfs.ext2 -q -F -m 0 disk && mount -o loop disk fs && "
      "mkdir fs/shut && cp old fs/shut/out.grid && chown -R 65534:65534 fs/shut && "
      "chmod 555 fs/shut && ";
  if (inNamespace(mount + "true").status != 0)
    GTEST_SKIP() << "cannot mount an ext2 image (no loop device)";
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
  ProgramRun run = inNamespace(mount + asNobody + shellQuoted(binary()) +
                               " in.stack fs/shut/out.grid && cat fs/shut/out.grid");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixtureGrid("weighted-columns"));

  // No room for the whole grid: the file keeps what it had.
  writeFileBytes(path("big.stack"), largeDescription(1, 4000));
  ProgramRun full = inNamespace(mount + "! " + asNobody + shellQuoted(binary()) +
                                " big.stack fs/shut/out.grid && cat fs/shut/out.grid");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.out, old);
  EXPECT_EQ(full.err, "Tessary: cannot write fs/shut/out.grid: No space left on device\n");
}

TEST_F(MountedReplacement, NoFreeInodeStillReplacesTheFileAndAFullDiskKeepsIt) {
  std::filesystem::create_directory(path("fs"));
  const std::string fill =
      "mount -t tmpfs -o size=64k,nr_inodes=4 none fs && echo old > fs/out.grid && "
      "touch fs/a fs/b; ! touch fs/c 2>/dev/null && ";
  ProgramRun run = inNamespace(fill + shellQuoted(binary()) +
                               " in.stack fs/out.grid && cat fs/out.grid && ls -A fs");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, fixtureGrid("weighted-columns") + "a\nb\nout.grid\n");

  writeFileBytes(path("big.stack"), largeDescription(1, 1000));
  ProgramRun full = inNamespace(fill + "! " + shellQuoted(binary()) +
                                " big.stack fs/out.grid && cat fs/out.grid");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.out, "old\n");
  EXPECT_EQ(full.err, "Tessary: cannot write fs/out.grid: No space left on device\n");
}

TEST_F(MountedReplacement, ATemporaryFolderTooSmallIsNamedAndTheFileKept) {
  std::filesystem::create_directory(path("small"));
  placeFolder("shut", nobody, nogroup, 0755);
  placeFile("shut/out.grid", "old", nobody, nogroup, 0644);
  ::chmod(path("shut").c_str(), 0555);
  writeFileBytes(path("big.stack"), largeDescription(1, 1000));
  ProgramRun run = inNamespace(
      "mount -t tmpfs -o size=16k,mode=1777 none small && TMPDIR=small setpriv --reuid=65534 "
      "--regid=65534 --clear-groups -- " +
      shellQuoted(binary()) + " big.stack shut/out.grid");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Tessary: cannot write shut/out.grid: the temporary folder small: No space left on "
            "device\n");
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), "old");
  ::chmod(path("shut").c_str(), 0755);
}

// Starts the converter in folder, as the given user when not 0, and returns its process, or -1.
pid_t startTessary(const std::string& program, const std::string& folder, const std::string& input,
                   const std::string& output, uid_t uid = 0, gid_t gid = 0) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> arguments;
  if (uid != 0) {
    arguments = {"/usr/bin/setpriv"};
    for (const std::string& a : asUser(uid, gid)) arguments.push_back(a);
  }
  arguments.insert(arguments.end(), {program, input, output});
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether a process still runs (not ended, nor ended and not yet waited for).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::string::size_type state = line.rfind(") ");
  return state != std::string::npos && line.size() > state + 2 && line[state + 2] != 'Z';
}

// Waits until the process has a file open in folder other than its input and
// the target out.grid: its temporary, so the run is mid-write. False if it
// ended first.
bool waitUntilWriting(pid_t pid, const std::string& folder) {
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (running(pid)) {
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, failure)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), failure);
      if (target.rfind(prefix, 0) == 0 && target != prefix + "in.stack" &&
          target != prefix + "out.grid")
        return true;
    }
    ::usleep(100);
  }
  return false;
}

// Whether the process waits for a lock that another holds.
bool waitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  const std::string waiter = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(waiter) != std::string::npos)
      return true;
  }
  return false;
}

// Waits a while for the process to end; its wait status, or -1 if it still runs.
int endWithin(pid_t pid, int milliseconds) {
  for (int waited = 0; waited < milliseconds; ++waited) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(1000);
  }
  return -1;
}

// Sets an environment variable for as long as this lives.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) previous_ = was;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST_F(Replacement, WrittenInPlaceTheGridIsCompletedInTheTemporaryFolderTmpdirNames) {
  const uid_t user = ::geteuid() == 0 ? nobody : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? nogroup : ::getegid();
  const uid_t as = user == ::geteuid() ? 0 : user;
  placeFolder("shut", user, group, 0755);
  placeFile("shut/out.grid", "old", user, group, 0644);
  ::chmod(path("shut").c_str(), 0555);
  placeFolder("scratch", user, group, 0700);

  ProgramRun missing = shell("TMPDIR=" + shellQuoted(path("gone")) + " exec " +
                                 shellQuoted(binary()) + " in.stack shut/out.grid",
                             as, group);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Tessary: cannot write shut/out.grid: the temporary folder " +
                             path("gone") + ": No such file or directory\n");
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), "old");

  // Caught mid-write, the run holds its temporary in TMPDIR, and leaves nothing there.
  writeFileBytes(path("in.stack"), largeDescription(20, 5000));
  EnvironmentSetting tmpdir("TMPDIR", path("scratch"));
  pid_t pid = startTessary(binary(), path(""), "in.stack", "shut/out.grid", as, group);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(waitUntilWriting(pid, path("scratch")));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(readFileBytes(path("shut/out.grid")).substr(0, 8), "[Groups]");
  EXPECT_TRUE(entriesOf(path("scratch")).empty());
  ::chmod(path("shut").c_str(), 0755);
}

TEST_F(Replacement, ASignalDuringTheWriteRemovesTheTemporaryAndEndsTheRunAsTheSignalWould) {
  writeFileBytes(path("in.stack"), largeDescription(20, 5000));
  const std::vector<std::string> untouched{"in.stack", "out.grid"};
  for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGKILL}) {
    writeFileBytes(path("out.grid"), "the grid the user had");
    pid_t pid = startTessary(binary(), path(""), "in.stack", "out.grid");
    ASSERT_GT(pid, 0);
    // Stopped as soon as its temporary is open, the run is caught mid-write;
    // the temporary has no name yet, so even a SIGKILL leaves nothing.
    ASSERT_TRUE(waitUntilWriting(pid, path(""))) << strsignal(signal);
    ::kill(pid, SIGSTOP);
    EXPECT_EQ(entriesOf(path("")), untouched) << strsignal(signal);
    ::kill(pid, signal);
    ::kill(pid, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << " status " << status;
    EXPECT_EQ(entriesOf(path("")), untouched) << strsignal(signal);
    EXPECT_EQ(readFileBytes(path("out.grid")), "the grid the user had");
  }
}

TEST_F(Replacement, AnInterruptWhileWaitingForAnotherWritersLockEndsTheRunAndKeepsTheFile) {
  // A file it must copy into: writable, in a folder the user may not write.
  const uid_t user = ::geteuid() == 0 ? nobody : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? nogroup : ::getegid();
  placeFolder("shut", user, group, 0755);
  placeFile("shut/out.grid", "old", user, group, 0644);
  ::chmod(path("shut").c_str(), 0555);
  int lock = ::open(path("shut/out.grid").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  pid_t pid = startTessary(binary(), path(""), "in.stack", "shut/out.grid",
                           user == ::geteuid() ? 0 : user, group);
  ASSERT_GT(pid, 0);
  while (running(pid) && !waitsForALock(pid)) ::usleep(100);
  ::kill(pid, SIGINT);
  int status = endWithin(pid, 1000);
  ::close(lock);  // a run that still waits goes on now
  if (status == -1) {
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_EQ(readFileBytes(path("shut/out.grid")), "old");
  EXPECT_EQ(entriesOf(path("shut")), std::vector<std::string>{"out.grid"});
  ::chmod(path("shut").c_str(), 0755);
}

TEST_F(Replacement, NoMemoryForTheTreeLeavesTheGridAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  // About 128 MB of tree records, against a limit of 64 MB of address space.
  writeFileBytes(path("in.stack"), largeDescription(220, 9000));
  writeFileBytes(path("out.grid"), "the grid the user had");
  ProgramRun run = shell("ulimit -v 64000; exec " + shellQuoted(binary()) + " in.stack out.grid");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Tessary: out of memory while reading the description\n");
  EXPECT_EQ(readFileBytes(path("out.grid")), "the grid the user had");
#endif
}

}  // namespace

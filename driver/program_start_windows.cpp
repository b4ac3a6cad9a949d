#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdlib>

#include "driver/program_start.h"
#include "platform/windows_path.h"

namespace {

UINT consoleCodePage = 0;

// The console is the user's after the program: it gets its code page back.
void restoreConsoleCodePage() { ::SetConsoleOutputCP(consoleCodePage); }

}  // namespace

std::vector<std::string> startProgram(int, char**) {
  // The narrow argv holds the arguments in the ANSI code page, which cannot
  // hold every name a user may type.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(utf8Text(wide[i]));
  ::LocalFree(wide);
  // A console shows the bytes it is given in its output code page; messages
  // that name a path are UTF-8.
  consoleCodePage = ::GetConsoleOutputCP();
  if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    std::atexit(restoreConsoleCodePage);
  }
  return arguments;
}

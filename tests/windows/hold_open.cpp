// hold-open PATH [delete|alone]: opens PATH for reading as another program
// might, letting others read and write it, and also delete or rename it with
// "delete", or nothing at all with "alone"; says "open" and keeps it open
// until its standard input ends.

#include <windows.h>

#include <cstdio>
#include <string_view>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (argc > 2 && std::wstring_view(argv[2]) == L"delete") sharing |= FILE_SHARE_DELETE;
  if (argc > 2 && std::wstring_view(argv[2]) == L"alone") sharing = 0;
  HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("open\n", stdout);
  std::fflush(stdout);
  char c;
  while (std::fread(&c, 1, 1, stdin) == 1) {
  }
  ::CloseHandle(file);
  return 0;
}

#include "lsp/saved_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> filePathOfUri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return std::nullopt;
  }
  uri.remove_prefix(scheme.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  uri.remove_prefix(slash);
  const std::size_t end = std::min(uri.find_first_of("?#"), uri.size());
  std::string path;
  for (std::size_t i = 0; i < end; ++i) {
    const int high = i + 2 < end && uri[i] == '%' ? hexValue(uri[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(uri[i + 2]) : -1;
    if (low < 0) {
      path += uri[i];
      continue;
    }
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (path.size() >= 3 && path[0] == '/' && isDriveLetter(path[1]) && path[2] == ':')
    path.erase(0, 1);
  return path;
}

bool savedFileStartsWithByteOrderMark(std::string_view uri) {
  const std::optional<std::string> path = filePathOfUri(uri);
  if (!path) return false;
  const std::filesystem::path file(
      std::u8string(reinterpret_cast<const char8_t*>(path->data()), path->size()));
  // Only a regular file: opening a pipe or a device could wait, or take what it holds.
  std::error_code failure;
  if (!std::filesystem::is_regular_file(file, failure)) return false;
  std::ifstream in(file, std::ios::binary);
  char head[byteOrderMark.size()] = {};
  in.read(head, static_cast<std::streamsize>(sizeof head));
  return in.gcount() == static_cast<std::streamsize>(sizeof head) &&
         std::string_view(head, sizeof head) == byteOrderMark;
}

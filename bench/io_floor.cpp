// Writes BYTES bytes from memory to PATH in the converter's block size and
// prints the seconds it took: the floor against which a conversion is measured.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: io_floor BYTES PATH\n");
    return 2;
  }
  const long long total = std::atoll(argv[1]);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = "  GridTop = [Monitor1Top]\r\n"[i % 27];
  const auto start = std::chrono::steady_clock::now();
  int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  for (long long left = total; left > 0;) {
    std::size_t n =
        left < static_cast<long long>(block.size()) ? static_cast<std::size_t>(left) : block.size();
    ssize_t written = ::write(fd, block.data(), n);
    if (written <= 0) {
      std::perror(argv[2]);
      return 1;
    }
    left -= written;
  }
  ::close(fd);
  std::printf("%.6f\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}

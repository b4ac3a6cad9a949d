#include "tests/mutated_descriptions.h"

#include <sstream>

#include "tests/program_run.h"

std::vector<std::string> descriptionPathsIn(const std::string& folders) {
  std::vector<std::string> paths;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    for (const std::string& name : stackFileNames(folder))
      paths.push_back(folder + "/" + name + ".stack");
  }
  return paths;
}

std::string mutatedOnce(const std::string& text, std::span<const std::string> pieces,
                        std::mt19937& random) {
  std::string mutated = text;
  const std::size_t at = std::uniform_int_distribution<std::size_t>(0, mutated.size())(random);
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
    case 1:
      mutated.insert(
          at, pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)]);
      break;
    case 2:
      if (at < mutated.size()) mutated.erase(at, 1);
      break;
    default:
      if (at < mutated.size()) mutated[at] = static_cast<char>(mutated[at] ^ 0x20);
      break;
  }
  return mutated;
}

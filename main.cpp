// Program entry of zolverastone.
#include <iostream>
#include <iterator>
#include <string>

#include "api/dispatch.h"
#include "build_info.h"

int main(int argc, char** argv) {
  zv::api::SetBuildInfo({zv::build::kVersion, zv::build::kBuildHash, zv::build::kBuildTime});
  if (argc > 1 && std::string(argv[1]) == "-v") {
    std::cout << "Zolverastone Shipping API\n"
              << "Version:    Zolverastone " << zv::build::kVersion << "\n"
              << "Build Hash: " << zv::build::kBuildHash << "\n"
              << "Build Time: " << zv::build::kBuildTime << "\n";
    return 0;
  }
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::cout << zv::api::DoRequest(text) << "\n";
  return 0;
}

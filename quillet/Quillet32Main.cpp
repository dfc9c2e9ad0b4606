// Entry point of the INI utility.
#include <memory>

#include "CQuillet.h"

int main(int argc, char** argv) {
  auto quillet = std::make_unique<CQuillet>();
  int result = quillet->Run(argc, argv);
  quillet.reset();
  return result;
}

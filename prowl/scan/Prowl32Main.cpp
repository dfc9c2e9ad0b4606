// Entry point of the driver scan tool.
#include <memory>

#include "CProwl.h"

int main(int argc, char** argv) {
  auto prowl = std::make_unique<CProwl>();
  int result = prowl->Run(argc, argv);
  prowl.reset();
  return result;
}

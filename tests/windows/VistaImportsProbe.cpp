// A program built the way the shipped programs must not be: it calls a
// KERNEL32 service that exists only from Windows Vista on, and it links the
// posix thread runtime (whose threads library imports GetTickCount64). The
// Windows CI expects the XP import check to refuse it, naming both imports,
// so that a check which passes everything cannot go unnoticed.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <thread>

int main() {
  std::thread worker([] {});
  worker.join();
  char buffer[MAX_PATH];
  HANDLE self = GetStdHandle(STD_OUTPUT_HANDLE);
  return GetFinalPathNameByHandleA(self, buffer, sizeof buffer, 0) ? 0 : 1;
}

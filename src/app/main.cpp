// Tethline's program entry. The window, renderer and input front end are not built yet: for now
// the program only says so, so that ./play is honest about what exists.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("usage: tethline [--help]\n"
                "The playable front end is not built yet; this build contains the engine core only.");
      return 0;
    }
  }
  std::puts("Tethline: the playable front end (window, drawing, input) is not built yet.\n"
            "This build contains the engine core only; ./run-tests builds and tests it.");
  return 0;
}

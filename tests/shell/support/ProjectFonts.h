#pragma once

// Points fontconfig at the project's own fonts (the files of the font packages scripts/setup
// installs, linked into the build folder by shell/CMakeLists.txt) before Qt looks for any, so
// the shell's tests and benches lay text out alike on every machine. Call before the
// QApplication is made; a FONTCONFIG_FILE already in the environment is overridden on purpose.

#include <cstdio>
#include <cstdlib>

inline void useProjectFonts() {
#ifdef CORVANE_PROJECT_FONTCONFIG
  const char* file = CORVANE_PROJECT_FONTCONFIG;
  if (file[0] != '\0') {
    setenv("FONTCONFIG_FILE", file, 1);
    return;
  }
#endif
  std::fprintf(stderr, "The project's font configuration was not made: text is laid out with this machine's fonts\n");
}

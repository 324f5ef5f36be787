// The floor for the start-up of short commands: a program linked against the
// same shared libraries as lumvex that prints four lines, like `version`.
#include <iostream>

int main() {
  std::ios::sync_with_stdio(false);
  std::cout << "Version: 0.0.1\nCompiler: GCC\nGit commit: 0000000\nBuilt: 1970-01-01T00:00:00Z\n";
  return 0;
}

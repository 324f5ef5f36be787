// Linked into the portable program alone (cmake/portable-dependencies.cmake).
// Its libstdc++ and libgcc are Debian 12's, built against glibc 2.36, and
// they call four things that glibc 2.31, the oldest C library the program
// runs on, does not have. They are defined here, each as the newer glibc
// behaves where that matters.

#include <link.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" {

// libstdc++ skips atomic operations on reference counts while this says
// the process is single-threaded. Never saying so is always correct.
char __libc_single_threaded = 0;

// glibc 2.35's record of the object that holds an address; the unwinder
// reads the bounds and the exception-frame table of it.
struct dl_find_object {
  unsigned long long dlfo_flags;
  void* dlfo_map_start;
  void* dlfo_map_end;
  struct link_map* dlfo_link_map;
  void* dlfo_eh_frame;
  unsigned long long dlfo_reserved[7];
};

// The loaded object whose segments hold `pc`, found by walking the
// program headers of every object: the unwinder of GCC 12 asks this and
// nothing else when it looks for the frame of an exception.
int _dl_find_object(void* pc, dl_find_object* result) {
  struct Search {
    std::uintptr_t pc;
    dl_find_object* result;
    bool found;
  } search{reinterpret_cast<std::uintptr_t>(pc), result, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& s = *static_cast<Search*>(data);
        std::uintptr_t start = UINTPTR_MAX;
        std::uintptr_t end = 0;
        void* frames = nullptr;
        bool holds = false;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const std::uintptr_t address = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_LOAD) {
            start = std::min(start, address);
            end = std::max(end, address + segment.p_memsz);
            holds = holds || (s.pc >= address && s.pc < address + segment.p_memsz);
          } else if (segment.p_type == PT_GNU_EH_FRAME) {
            frames = reinterpret_cast<void*>(address);
          }
        }
        if (!holds) return 0;
        *s.result = {};
        s.result->dlfo_map_start = reinterpret_cast<void*>(start);
        s.result->dlfo_map_end = reinterpret_cast<void*>(end);
        s.result->dlfo_eh_frame = frames;
        s.found = true;
        return 1;
      },
      &search);
  return search.found ? 0 : -1;
}

// Random bytes from the kernel, as glibc 2.36 gives them; like it, the
// process ends when the kernel has none to give.
std::uint32_t arc4random() {
  std::uint32_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  for (std::size_t got = 0; got < sizeof value;) {
    const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      std::abort();
    }
  }
  return value;
}

}  // extern "C"

// Preloaded into the compiler by the build's compiler launcher (CMakeLists.txt). GCC takes the
// memory of its trees in 2 MB pieces straight from mmap, 1 to 2.5 GB in one of our batches, and
// the kernel backs them with 4 KB pages unless the program asks for more: the compiler then
// spends much of its time on page faults and on misses in the processor's address cache. This
// asks for huge pages on every large anonymous mapping (what GCC takes from malloc is covered by
// glibc's own setting, beside this in the launcher). Where the kernel has no transparent huge
// pages the request is refused and nothing else changes.
#include <dlfcn.h>
#include <sys/mman.h>

#include <cstddef>

namespace {

using MmapFunction = void* (*)(void*, std::size_t, int, int, int, off_t);

// Resolved as the library loads; a mapping asked for before that, by another library's start-up,
// resolves it on the way.
MmapFunction systemMmap = nullptr;

__attribute__((constructor)) void findSystemMmap()
{
    systemMmap = reinterpret_cast<MmapFunction>(dlsym(RTLD_NEXT, "mmap"));
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int file, off_t offset)
{
    if (systemMmap == nullptr)
        findSystemMmap();
    void* mapped = systemMmap(address, length, protection, flags, file, offset);
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0 && length >= kHugePage)
        madvise(mapped, length, MADV_HUGEPAGE);
    return mapped;
}

extern "C" void* mmap64(void* address, std::size_t length, int protection, int flags, int file, off_t offset)
{
    return mmap(address, length, protection, flags, file, offset);
}

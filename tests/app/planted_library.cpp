// A library named as one the program needs (libsodium.so.23), which the test leaves in the
// directory it starts the program from. Were it loaded, it would leave a mark where it is told.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded()
{
    if (const char *mark = std::getenv("VESK_PLANTED_LIBRARY_MARK")) {
        if (std::FILE *file = std::fopen(mark, "w"))
            std::fclose(file);
    }
}

} // namespace

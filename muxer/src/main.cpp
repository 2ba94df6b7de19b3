#include "cli/command_line.h"

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// A run whose parent has died has nobody to report to and nobody to take its output:
// it gets SIGTERM, which removes its temporary file. The parent may die before the
// request is in place; then getppid() no longer names the parent that started us.
void endWithParent() {
#ifdef __linux__
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::raise(SIGTERM);
#endif
}

} // namespace

int main(int argc, char** argv) {
    endWithParent();
    return mp4mux::runCommandLine(argc, argv);
}

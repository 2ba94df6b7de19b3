#include "cli/command_line.h"

int main(int argc, char** argv) {
    return mp4mux::runCommandLine(argc, argv);
}

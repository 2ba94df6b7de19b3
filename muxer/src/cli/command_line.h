#pragma once

// The console program's command line, the MP4Box forms the desktop program writes:
//   MP4Box -add "PATH#SEL:opts" [-add ...] -new OUT
//   MP4Box IN -dump-chap-ogg -out OUT.txt
//   MP4Box -version | -h

namespace mp4mux {

// Returns the process exit status; errors go to stderr as one "Error: ..." line.
int runCommandLine(int argc, char** argv);

} // namespace mp4mux

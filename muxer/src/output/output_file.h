#pragma once

// The output is written to a temporary file beside the final name and renamed over it
// only when the whole file is written. A failure, SIGINT, SIGTERM, SIGHUP, SIGQUIT or
// SIGPIPE removes the temporary file; whatever was at the final name stays untouched
// until the rename. A temporary file is created anew for each run (mkstemp), so one
// that a crash left behind is never taken up or renamed as output.

#include <cstdint>
#include <string>

struct AVIOContext;

namespace mp4mux {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool create(const std::string& finalPath, std::string& error);
    // Write context over the temporary file; owned by this object.
    AVIOContext* io() const { return io_; }
    int64_t bytesWritten() const { return written_; }
    // The first write error, 0 when none.
    int writeError() const { return writeErrno_; }

    // Flushes and renames to the final name.
    bool commit(std::string& error);
    void discard();

  private:
    static int writePacket(void* opaque, uint8_t* buf, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    std::string finalPath_;
    std::string tempPath_;
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    int64_t written_ = 0;
    int64_t position_ = 0;
    int writeErrno_ = 0;
    bool committed_ = false;
};

// Installs the signal handlers that remove the current temporary file.
void installCleanupSignalHandlers();

} // namespace mp4mux

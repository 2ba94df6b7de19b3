#pragma once

// The output is written to a file without a name (O_TMPFILE) in the output's folder and
// linked into place only when the whole file is written, so whatever ends the run
// (a failure, any signal, SIGKILL, a crash) leaves nothing behind: the kernel frees a
// file that has no name. Where the filesystem cannot make such a file, the output goes
// to a named temporary file beside the final name (mkstemp), whose name is printed
// first ("Temporary output: <path>") so that whoever started the muxer can remove it
// after a crash; a failure, SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE remove it here.
// Whatever was at the final name stays untouched until the file is renamed over it.

#include <cstdint>
#include <string>

#include "output/range_copy.h"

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
    // The file itself, for changes in place once the writer has flushed.
    int fd() const { return fd_; }
    int64_t bytesWritten() const { return written_; }
    // The first write error, 0 when none.
    int writeError() const { return writeErrno_; }

    // The sample at `data` (size bytes), when the writer hands it over, is the one at
    // `offset` of the file `fd`: it is not taken from the writer but copied from there,
    // adjoining samples in one range. Anything else the writer writes meanwhile (an
    // empty sample it adds to a text track) is written as usual. The writer must be
    // flushed before and write the sample straight through (the context's direct
    // mode), so it arrives as one piece from the packet's own bytes.
    void copyNextFrom(const uint8_t* data, int fd, int64_t offset, int64_t size);
    // Bytes of the announced sample not handed over yet.
    int64_t copyPending() const { return copyLeft_; }
    // Copies what is still gathered; false when it fails (see writeError, sourceEnded).
    bool flushCopies();
    // The file a copy found shorter than its samples, -1 when none: the input ended
    // (was cut or shrunk) before the data its index lists.
    int sourceEnded() const { return sourceEnded_; }

    // Flushes and renames to the final name.
    bool commit(std::string& error);
    void discard();
    // False when the output has a visible temporary name while it is written.
    bool anonymous() const { return anonymous_; }

  private:
    bool createNamed(const std::string& dir, const std::string& base, std::string& error);
    bool linkIntoPlace(std::string& error);

    static int writePacket(void* opaque, uint8_t* buf, int size);
    bool writeAt(const uint8_t* buf, int64_t size);
    // Gathers a copied piece into the current range, copying that range first when the
    // piece does not adjoin it.
    bool gatherCopy(int64_t size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    std::string finalPath_;
    std::string tempPath_;
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    int64_t written_ = 0;
    int64_t position_ = 0;
    int writeErrno_ = 0;
    bool committed_ = false;
    bool anonymous_ = false;

    // The copied range being gathered (see copyNextFrom).
    struct CopyRange {
        int fd = -1;
        int64_t from = 0;
        int64_t to = 0;
        int64_t size = 0;
    };
    CopyRange range_;
    const uint8_t* copyData_ = nullptr;
    int copyFd_ = -1;
    int64_t copyFrom_ = 0;
    int64_t copyLeft_ = 0;
    int sourceEnded_ = -1;
    int64_t copiedBytes_ = 0;
    int64_t copiedRanges_ = 0;
    RangeCopier copier_;
};

// Installs the signal handlers that remove the current temporary file.
void installCleanupSignalHandlers();

} // namespace mp4mux

#include "output/output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/random_seed.h>
}

namespace mp4mux {

namespace {

// The temporary file a signal must remove; written only outside signal context, read
// by the handler with async-signal-safe calls only.
char g_tempPath[4096];
volatile sig_atomic_t g_tempPathSet = 0;

void onSignal(int sig) {
    if (g_tempPathSet)
        ::unlink(g_tempPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void setTempPath(const std::string& path) {
    g_tempPathSet = 0;
    if (path.size() < sizeof(g_tempPath)) {
        std::memcpy(g_tempPath, path.c_str(), path.size() + 1);
        g_tempPathSet = 1;
    }
}

constexpr int kIoBufferSize = 1 << 20;

// Every signal that ends a run removes its temporary file first. SIGPIPE is among
// them: the progress goes to the parent through a pipe, and a closed pipe means the
// parent is gone or has given up on the run, so nobody will take the output.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

} // namespace

void installCleanupSignalHandlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kCleanupSignals)
        ::sigaction(sig, &sa, nullptr);
    // A file size limit must not kill the run before it cleans up: the failing write
    // reports the error instead.
    ::signal(SIGXFSZ, SIG_IGN);
}

OutputFile::~OutputFile() {
    if (!committed_)
        discard();
}

bool OutputFile::create(const std::string& finalPath, std::string& error) {
    finalPath_ = finalPath;
    const size_t slash = finalPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (base.empty()) {
        error = "output path names a folder: \"" + finalPath + "\"";
        return false;
    }
    const std::string folder = dir.empty() ? std::string(".") : dir;
#ifdef O_TMPFILE
    // Tests set MP4MUX_TEST_NAMED_OUTPUT to run the fallback on any filesystem (in a
    // build with the test hooks only). The
    // mode is taken through the umask, as for any new file.
#ifdef MP4MUX_TEST_HOOKS
    const bool namedForTests = std::getenv("MP4MUX_TEST_NAMED_OUTPUT") != nullptr;
#else
    const bool namedForTests = false;
#endif
    if (!namedForTests) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = "cannot create the output in \"" + folder + "\": " + std::strerror(errno);
            return false;
        }
        anonymous_ = fd_ >= 0;
    }
#endif
    if (!anonymous_ && !createNamed(dir, base, error))
        return false;

    auto* buf = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io_ =
        avio_alloc_context(buf, kIoBufferSize, 1, this, nullptr, &OutputFile::writePacket, &OutputFile::seek);
    if (!io_) {
        av_free(buf);
        error = "out of memory";
        discard();
        return false;
    }
    return true;
}

bool OutputFile::createNamed(const std::string& dir, const std::string& base, std::string& error) {
    std::string buffer = dir + "." + base.substr(0, 180) + ".part-XXXXXX";
    // Block the handled signals while the name is being registered, so a signal can
    // never leave an unregistered temporary file behind.
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : kCleanupSignals)
        sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old);
    fd_ = ::mkstemp(buffer.data());
    const int savedErrno = errno;
    if (fd_ >= 0) {
        tempPath_ = buffer;
        setTempPath(tempPath_);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd_ < 0) {
        error = "cannot create the output in \"" + (dir.empty() ? std::string(".") : dir) +
                "\": " + std::strerror(savedErrno);
        return false;
    }
    // Named before anything is written, so a crash past this line can be cleaned up by
    // the caller.
    std::printf("Temporary output: %s\n", tempPath_.c_str());
    std::fflush(stdout);
    // mkstemp makes the file private; the result gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return true;
}

int OutputFile::writePacket(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<OutputFile*>(opaque);
    int64_t left = size;
    if (self->copyLeft_ > 0 && buf == self->copyData_ && left == self->copyLeft_) {
        if (!self->gatherCopy(left))
            return AVERROR(self->writeErrno_ ? self->writeErrno_ : EIO);
        return size;
    }
    if (!self->writeAt(buf, left))
        return AVERROR(self->writeErrno_);
    return size;
}

// Writes at the writer's position rather than the file's offset: copied ranges are
// placed by offset and leave the file's own offset behind.
bool OutputFile::writeAt(const uint8_t* buf, int64_t size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, buf, size_t(size), off_t(position_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!writeErrno_)
                writeErrno_ = errno;
            return false;
        }
        buf += n;
        size -= n;
        position_ += n;
    }
    written_ = std::max(written_, position_);
    return true;
}

void OutputFile::copyNextFrom(const uint8_t* data, int fd, int64_t offset, int64_t size) {
    copyData_ = data;
    copyFd_ = fd;
    copyFrom_ = offset;
    copyLeft_ = size;
}

bool OutputFile::gatherCopy(int64_t size) {
    // Ranges are copied once they stop growing or reach this size, so the output grows
    // steadily while it is written and the progress shown stays true.
    constexpr int64_t kLargestRange = 16 << 20;
    const bool adjoins = range_.size > 0 && range_.fd == copyFd_ && range_.from + range_.size == copyFrom_ &&
                         range_.to + range_.size == position_;
    if (!adjoins) {
        if (!flushCopies())
            return false;
        range_ = CopyRange{copyFd_, copyFrom_, position_, 0};
    }
    range_.size += size;
    copyFrom_ += size;
    copyLeft_ -= size;
    position_ += size;
    written_ = std::max(written_, position_);
    return range_.size < kLargestRange || flushCopies();
}

bool OutputFile::flushCopies() {
    if (range_.size == 0)
        return !writeErrno_ && sourceEnded_ < 0;
    const int64_t copied = copier_.copy(range_.fd, range_.from, fd_, range_.to, range_.size);
    const CopyRange done = range_;
    range_ = CopyRange{};
    if (copied < 0) {
        if (!writeErrno_)
            writeErrno_ = errno ? errno : EIO;
        return false;
    }
    copiedBytes_ += copied;
    ++copiedRanges_;
    if (copied < done.size) {
        sourceEnded_ = done.fd;
        if (!writeErrno_)
            writeErrno_ = EIO;
        return false;
    }
    return true;
}

int64_t OutputFile::seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<OutputFile*>(opaque);
    int64_t size = self->written_;
    struct stat st;
    if (::fstat(self->fd_, &st) == 0)
        size = std::max<int64_t>(size, st.st_size);
    else if (whence & AVSEEK_SIZE)
        return AVERROR(errno);
    if (whence & AVSEEK_SIZE)
        return size;
    const int from = whence & ~AVSEEK_FORCE;
    const int64_t base = from == SEEK_SET   ? 0
                         : from == SEEK_CUR ? self->position_
                         : from == SEEK_END ? size
                                            : -1;
    if (base < 0 || base + offset < 0)
        return AVERROR(EINVAL);
    self->position_ = base + offset;
    return self->position_;
}

bool OutputFile::commit(std::string& error) {
    if (!io_ || fd_ < 0) {
        error = "no output open";
        return false;
    }
    avio_flush(io_);
    flushCopies();
#ifdef MP4MUX_TEST_HOOKS
    // Tests set MP4MUX_TEST_REPORT_COPIES to see that samples were copied, and how.
    if (std::getenv("MP4MUX_TEST_REPORT_COPIES"))
        std::fprintf(stderr, "Copied %lld bytes in %lld ranges (%s)\n", static_cast<long long>(copiedBytes_),
                     static_cast<long long>(copiedRanges_),
                     copier_.inKernel() ? "in the kernel" : "buffered");
#endif
    if (writeErrno_ || io_->error) {
        error = std::string("cannot write the output: ") + std::strerror(writeErrno_ ? writeErrno_ : ENOSPC);
        discard();
        return false;
    }
    // No fsync: the rename is atomic, so a stopped or failed run never leaves a partial
    // file at the final name, and the kernel writes the data back as it does for any
    // copy. Syncing a multi-gigabyte output would double the time of a mux.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
    if (anonymous_ && !linkIntoPlace(error)) {
        discard();
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        error = std::string("cannot write the output: ") + std::strerror(errno);
        discard();
        return false;
    }
    if (anonymous_ && tempPath_.empty()) {
        committed_ = true;
        return true;
    }
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        error = "cannot rename the output to \"" + finalPath_ + "\": " + std::strerror(errno);
        discard();
        return false;
    }
    g_tempPathSet = 0;
    tempPath_.clear();
    committed_ = true;
    return true;
}

// Gives the nameless file its final name. A new name is linked directly; an existing
// output is replaced in one rename from a name linked beside it, the same way a named
// temporary file is, so a reader never sees a partial file under the final name.
bool OutputFile::linkIntoPlace(std::string& error) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto linkTo = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        // Without /proc, the same link needs the right to open files by handle.
        if (errno != ENOENT && errno != ENOTDIR)
            return errno;
        return ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    };
    int err = linkTo(finalPath_);
    if (err == 0)
        return true;
    if (err != EEXIST) {
        error = "cannot write the output \"" + finalPath_ + "\": " + std::strerror(err);
        return false;
    }
    const size_t slash = finalPath_.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : finalPath_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t bits = av_get_random_seed();
        std::string name = dir + "." + base.substr(0, 180) + ".part-";
        for (int i = 0; i < 6; ++i, bits /= 62)
            name += kLetters[bits % 62];
        sigset_t block, old;
        sigemptyset(&block);
        for (int sig : kCleanupSignals)
            sigaddset(&block, sig);
        sigprocmask(SIG_BLOCK, &block, &old);
        err = linkTo(name);
        if (err == 0) {
            tempPath_ = name;
            setTempPath(tempPath_);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
        if (err == 0)
            return true;
        if (err != EEXIST)
            break;
    }
    error = "cannot write the output \"" + finalPath_ + "\": " + std::strerror(err);
    return false;
}

void OutputFile::discard() {
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        g_tempPathSet = 0;
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace mp4mux

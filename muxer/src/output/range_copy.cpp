#include "output/range_copy.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace mp4mux {

namespace {

constexpr int64_t kBufferBytes = 1 << 20;

// The errors by which copy_file_range says it cannot copy between these two files at
// all, as opposed to a failing read or write: the buffered copy takes over.
bool kernelCannotCopy(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP ||
           err == EPERM || err == ETXTBSY;
}

} // namespace

RangeCopier::RangeCopier() {
#ifndef __linux__
    inKernel_ = false;
#endif
}

RangeCopier::~RangeCopier() {
    std::free(buffer_);
}

int64_t RangeCopier::copy(int in, int64_t from, int out, int64_t to, int64_t length) {
    int64_t done = 0;
#ifdef __linux__
    while (inKernel_ && done < length) {
        loff_t inPos = loff_t(from + done);
        loff_t outPos = loff_t(to + done);
        const ssize_t n = ::copy_file_range(in, &inPos, out, &outPos, size_t(length - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            return done; // the input ends here
        if (errno == EINTR)
            continue;
        // Refused before anything was copied is a refusal of the pair of files; after
        // some bytes went through, it is a real error.
        if (!kernelCannotCopy(errno) || done > 0)
            return -1;
        inKernel_ = false;
    }
#endif
    if (done == length)
        return done;
    const int64_t rest = copyBuffered(in, from + done, out, to + done, length - done);
    return rest < 0 ? -1 : done + rest;
}

int64_t RangeCopier::copyBuffered(int in, int64_t from, int out, int64_t to, int64_t length) {
    if (!buffer_)
        buffer_ = static_cast<unsigned char*>(std::malloc(size_t(kBufferBytes)));
    if (!buffer_) {
        errno = ENOMEM;
        return -1;
    }
    int64_t done = 0;
    while (done < length) {
        const size_t want = size_t(length - done < kBufferBytes ? length - done : kBufferBytes);
        const ssize_t got = ::pread(in, buffer_, want, off_t(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return done;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(out, buffer_ + put, size_t(got - put), off_t(to + done + put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            put += n;
        }
        done += got;
    }
    return done;
}

} // namespace mp4mux

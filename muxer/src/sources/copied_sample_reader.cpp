#include "sources/copied_sample_reader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace mp4mux {

namespace {

constexpr int kReadBufferSize = 1 << 15;

} // namespace

CopiedSampleReader::~CopiedSampleReader() {
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

bool CopiedSampleReader::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return false;
    size_ = int64_t(st.st_size);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize));
    if (buffer)
        io_ = avio_alloc_context(buffer, kReadBufferSize, 0, this, &CopiedSampleReader::read, nullptr,
                                 &CopiedSampleReader::seek);
    if (!io_) {
        av_free(buffer);
        errno = ENOMEM;
        return false;
    }
    return true;
}

void CopiedSampleReader::skipRanges(std::vector<std::pair<int64_t, int64_t>> ranges) {
    std::sort(ranges.begin(), ranges.end());
    skipped_.clear();
    for (const auto& r : ranges) {
        if (r.second <= r.first)
            continue;
        if (!skipped_.empty() && r.first <= skipped_.back().second)
            skipped_.back().second = std::max(skipped_.back().second, r.second);
        else
            skipped_.push_back(r);
    }
}

int CopiedSampleReader::read(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<CopiedSampleReader*>(opaque);
    const int64_t at = self->position_;
    // The first range ending after this position: either the read starts inside it
    // (skipped up to its end), or real bytes are read up to its start.
    auto it =
        std::upper_bound(self->skipped_.begin(), self->skipped_.end(), at,
                         [](int64_t pos, const std::pair<int64_t, int64_t>& r) { return pos < r.second; });
    if (it != self->skipped_.end() && it->first <= at) {
        // The size as it is now, looked at every few megabytes: a file that shrinks
        // while it is read ends the reading about where it ends, as a real read would.
        // (A copy from past the end comes up short and fails the run in any case.)
        constexpr int64_t kSizeCheckBytes = 4 << 20;
        if (self->skippedSinceCheck_ >= kSizeCheckBytes) {
            struct stat st;
            if (::fstat(self->fd_, &st) == 0)
                self->size_ = int64_t(st.st_size);
            self->skippedSinceCheck_ = 0;
        }
        const int64_t n = std::min<int64_t>({int64_t(size), it->second - at, self->size_ - at});
        if (n <= 0)
            return AVERROR_EOF;
        // The bytes are left as they are: nobody reads them.
        self->position_ += n;
        self->skippedSinceCheck_ += n;
        return int(n);
    }
    int64_t want = size;
    if (it != self->skipped_.end())
        want = std::min(want, it->first - at);
    for (;;) {
        const ssize_t n = ::pread(self->fd_, buf, size_t(want), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        if (n == 0)
            return AVERROR_EOF;
        self->position_ += n;
        return int(n);
    }
}

int64_t CopiedSampleReader::seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<CopiedSampleReader*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(self->fd_, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const int from = whence & ~AVSEEK_FORCE;
    const int64_t base = from == SEEK_SET   ? 0
                         : from == SEEK_CUR ? self->position_
                         : from == SEEK_END ? self->size_
                                            : -1;
    if (base < 0 || base + offset < 0)
        return AVERROR(EINVAL);
    self->position_ = base + offset;
    return self->position_;
}

} // namespace mp4mux

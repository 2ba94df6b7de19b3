#pragma once

#include "media/media_report.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace corvane {

// MediaInfo's stream and information kinds, as both its interfaces number them.
namespace mediainfo_kind {
constexpr int kStreamGeneral = 0;
constexpr int kStreamMax = 7; // one past the last kind (Menu)
constexpr int kInfoName = 0;
constexpr int kInfoText = 1;
constexpr int kInfoNameText = 4;
} // namespace mediainfo_kind

// One MediaInfo object, as a reading uses it. The program's goes through the loaded
// library's C interface; a test runs the same reading over MediaInfo's C++ class, which
// the program linked before, to show that both give one report.
class MediaInfoAccess {
  public:
    virtual ~MediaInfoAccess() = default;
    virtual void option(const QString& name, const QString& value) = 0;
    virtual void openBufferInit(qint64 size, qint64 offset) = 0;
    virtual std::size_t openBufferContinue(unsigned char* piece, std::size_t size) = 0;
    // (uint64_t)-1 while MediaInfo wants the next piece where the last one ended.
    virtual std::uint64_t openBufferContinueGoToGet() = 0;
    virtual void openBufferFinalize() = 0;
    virtual void close() = 0;
    // A value by its parameter name, as text.
    virtual QString get(int kind, std::size_t stream, const QString& parameter) = 0;
    // A parameter by its place: its name, text or display name (info).
    virtual QString get(int kind, std::size_t stream, std::size_t parameter, int info) = 0;
    // stream (size_t)-1: how many streams of that kind; else that stream's parameters.
    virtual std::size_t count(int kind, std::size_t stream) = 0;
};

// Feeds the open file `input` to `info` piece by piece and gathers the report; nullopt
// when MediaInfo gives no General track or cancelled turns true.
std::optional<MediaReport> readMediaReport(MediaInfoAccess& info, QFile& input,
                                           MediaInfoInspector::Depth depth,
                                           const std::atomic<bool>& cancelled);

} // namespace corvane

#include "media/video_frame_rate.h"

#include <filesystem>

#include "bitstream/stream_frame_rate.h"

namespace corvane {

QString videoFrameRate(const QString& path, const MediaTrack& track) {
    namespace bs = corvane::bitstream;
    const QString format = track.value(media_field::kFormat).value_or(QString());
    std::optional<bs::FrameRate> stated;
    // Only an Annex B byte stream is read: in a container the rate is the container's.
    if (format == QLatin1String("AVC"))
        stated = bs::readStreamFrameRate(std::filesystem::path(path.toStdU16String()), bs::VideoCodec::H264);
    else if (format == QLatin1String("HEVC"))
        stated = bs::readStreamFrameRate(std::filesystem::path(path.toStdU16String()), bs::VideoCodec::Hevc);
    if (stated)
        return QString::fromStdString(bs::frameRateText(*stated));
    return track.value(media_field::kFrameRate).value_or(QString());
}

} // namespace corvane

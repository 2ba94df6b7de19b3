#include "media/video_frame_rate.h"

#include <filesystem>

#include "bitstream/stream_frame_rate.h"

namespace corvane {

namespace {
std::optional<bitstream::VideoCodec> rawStreamCodec(const QString& format) {
    if (format == QLatin1String("AVC"))
        return bitstream::VideoCodec::H264;
    if (format == QLatin1String("HEVC"))
        return bitstream::VideoCodec::Hevc;
    return std::nullopt;
}

QString statedRate(const QString& path, bitstream::VideoCodec codec) {
    const std::optional<bitstream::FrameRate> stated =
        bitstream::readStreamFrameRate(std::filesystem::path(path.toStdU16String()), codec);
    return stated ? QString::fromStdString(bitstream::frameRateText(*stated)) : QString();
}
} // namespace

QString videoFrameRate(const MediaTrack& track) {
    const QString stated = track.value(media_field::kStatedFrameRate).value_or(QString());
    if (!stated.isEmpty())
        return stated;
    return track.value(media_field::kFrameRate).value_or(QString());
}

QString videoFrameRate(const QString& path, const MediaTrack& track) {
    if (track.value(media_field::kStatedFrameRate))
        return videoFrameRate(track);
    // Only an Annex B byte stream is read: in a container the rate is the container's.
    if (const std::optional<bitstream::VideoCodec> codec =
            rawStreamCodec(track.value(media_field::kFormat).value_or(QString()))) {
        const QString stated = statedRate(path, *codec);
        if (!stated.isEmpty())
            return stated;
    }
    return track.value(media_field::kFrameRate).value_or(QString());
}

void addStatedFrameRates(const QString& path, MediaReport& report) {
    const MediaTrack* general = report.general();
    const QString container = general ? general->value(media_field::kFormat).value_or(QString()) : QString();
    // A raw stream's report names the stream's own format as the file's.
    const std::optional<bitstream::VideoCodec> codec = rawStreamCodec(container);
    if (!codec)
        return;
    for (MediaTrack& track : report.tracks) {
        if (track.type != QLatin1String("Video") || track.value(media_field::kFormat) != container)
            continue;
        // Present but empty when the stream states no timing: the file is not read again.
        track.values.insert(media_field::kStatedFrameRate, statedRate(path, *codec));
    }
}

} // namespace corvane

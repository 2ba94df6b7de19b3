/*
 * Opens a file with libavformat and returns FFmpeg's reason when opening fails, or names the first
 * audio or video track whose codec FFmpeg does not recognise; nullopt when neither happens.
 */
#include "platform/demuxer_probe.h"

#include <QFile>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace corvane {

std::optional<QString> demuxerOpenFault(const QString& path) {
    // The demuxer's own complaints would go to the program's standard error; the reason
    // it gives back is what the check reports.
    static std::once_flag quiet;
    // The log level is process-wide; call_once sets it a single time even when several threads
    // call this.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        return QStringLiteral("FFmpeg says \"%1\"").arg(QString::fromUtf8(text));
    }
    std::optional<QString> fault;
    // Stops at the first faulty track, named by the container's stream id rather than its index;
    // other track kinds are skipped.
    for (unsigned i = 0; i < context->nb_streams && !fault; ++i) {
        const AVCodecParameters* codec = context->streams[i]->codecpar;
        const bool media = codec->codec_type == AVMEDIA_TYPE_VIDEO || codec->codec_type == AVMEDIA_TYPE_AUDIO;
        if (media && codec->codec_id == AV_CODEC_ID_NONE)
            fault = QStringLiteral("FFmpeg does not know the codec of track %1").arg(context->streams[i]->id);
    }
    avformat_close_input(&context);
    return fault;
}

} // namespace corvane

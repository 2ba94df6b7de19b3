#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QLibrary;

namespace corvane {

#if defined(Q_OS_WIN)
#define CORVANE_MEDIAINFO_CALL __stdcall
#else
#define CORVANE_MEDIAINFO_CALL
#endif

// The MediaInfo library, loaded when a file is first read instead of linked: the library
// and the thirty-odd libraries it pulls in (libcurl among them) cost more at start-up
// than the program's own window, and nothing is read before the user opens a file.
//
// It is used through its C interface, the one interface MediaInfo's builds on every
// system export by name. That interface runs one call at a time across the program (it
// keeps one lock around every call), so readings on several threads interleave piece
// by piece rather than run side by side; none waits longer than one piece of another.
class MediaInfoLibrary {
  public:
    // The C interface's functions, in their wide-character forms (wchar_t text).
    struct Api {
        void*(CORVANE_MEDIAINFO_CALL* create)();
        void(CORVANE_MEDIAINFO_CALL* destroy)(void* handle);
        const wchar_t*(CORVANE_MEDIAINFO_CALL* option)(void* handle, const wchar_t* name,
                                                       const wchar_t* value);
        std::size_t(CORVANE_MEDIAINFO_CALL* openBufferInit)(void* handle, std::uint64_t fileSize,
                                                            std::uint64_t fileOffset);
        std::size_t(CORVANE_MEDIAINFO_CALL* openBufferContinue)(void* handle, unsigned char* piece,
                                                                std::size_t size);
        std::uint64_t(CORVANE_MEDIAINFO_CALL* openBufferContinueGoToGet)(void* handle);
        std::size_t(CORVANE_MEDIAINFO_CALL* openBufferFinalize)(void* handle);
        void(CORVANE_MEDIAINFO_CALL* close)(void* handle);
        // By parameter name: (kind, stream, name, what to give, what the name is).
        const wchar_t*(CORVANE_MEDIAINFO_CALL* get)(void* handle, int streamKind, std::size_t stream,
                                                    const wchar_t* parameter, int infoKind, int searchKind);
        // By parameter position.
        const wchar_t*(CORVANE_MEDIAINFO_CALL* getByIndex)(void* handle, int streamKind, std::size_t stream,
                                                           std::size_t parameter, int infoKind);
        // stream (size_t)-1: the count of streams of that kind; else that stream's count
        // of parameters.
        std::size_t(CORVANE_MEDIAINFO_CALL* count)(void* handle, int streamKind, std::size_t stream);
    };

    // The system's MediaInfo (libmediainfo.so.0, MediaInfo.dll, libmediainfo.0.dylib),
    // found where the system looks for libraries, never in the current folder. It is
    // never unloaded: a reading given up on may still be inside it as the program ends.
    static MediaInfoLibrary& shared();

    // fileName and version as QLibrary takes them (tests name a missing library, or one
    // that is not MediaInfo).
    explicit MediaInfoLibrary(QString fileName, int version = -1);
    ~MediaInfoLibrary();
    MediaInfoLibrary(const MediaInfoLibrary&) = delete;
    MediaInfoLibrary& operator=(const MediaInfoLibrary&) = delete;

    // Loads the library on the first call, on whichever thread makes it; a call made
    // while another thread loads waits for that load. Every call gives the first
    // answer: nullptr when the library could not be loaded or lacks a function.
    const Api* api();
    // Why api() gave nullptr, as the user reads it; empty while it did not.
    QString failure();

    // Told failure() each time a reading finds the library unusable, on that reading's
    // thread; the program shows it. An empty notice stops the calls: once it returns,
    // no call of the earlier one is running or will start.
    void setFailureNotice(std::function<void(const QString&)> notice);
    void reportFailure();

  private:
    bool loadLocked();

    const QString fileName_;
    const int version_;
    std::mutex mutex_;
    bool tried_ = false;
    bool loaded_ = false;
    QString failure_;
    Api api_{};
    std::unique_ptr<QLibrary> library_;
    std::mutex noticeMutex_;
    std::function<void(const QString&)> notice_;
};

} // namespace corvane

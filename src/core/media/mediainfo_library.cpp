/*
 * Loads the MediaInfo shared library on first use and resolves its C functions into an Api table
 * that readings call through. api() loads once under mutex_, keeps the result in loaded_ and the
 * user-facing explanation in failure_, and gives that same answer on every later call.
 * reportFailure copies failure() under that lock, then calls the notice under noticeMutex_, so a
 * notice never runs while the load lock is held.
 */
#include "media/mediainfo_library.h"

#include <QLibrary>

#include <utility>

namespace corvane {

namespace {

#if defined(Q_OS_WIN)
const char* const kSystemMediaInfo = "MediaInfo";
// A negative version makes loadLocked use QLibrary's name-only constructor, so no version suffix
// is added to the name.
constexpr int kSystemMediaInfoVersion = -1;
#else
// libmediainfo.so.0 (libmediainfo.0.dylib): the library's own interface version, not the
// development link libmediainfo.so, which only its -dev package installs.
const char* const kSystemMediaInfo = "mediainfo";
// Zero goes through QLibrary's versioned constructor, which asks for interface version 0 of the
// library.
constexpr int kSystemMediaInfoVersion = 0;
#endif

template <typename Function>
bool resolveMediaInfoFunction(QLibrary& library, const char* name, Function& function) {
    // The cast gives each Api member its exact pointer type; a symbol the library lacks leaves
    // that member null.
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

} // namespace

MediaInfoLibrary& MediaInfoLibrary::shared() {
    // Never destroyed: readings nobody waits for may use it while the program ends.
    static MediaInfoLibrary* const library =
        new MediaInfoLibrary(QString::fromLatin1(kSystemMediaInfo), kSystemMediaInfoVersion);
    // The pointer is never deleted, so the library stays usable while static objects are
    // destroyed.
    return *library;
}

MediaInfoLibrary::MediaInfoLibrary(QString fileName, int version)
    : fileName_(std::move(fileName)), version_(version) {}

// QLibrary's destructor leaves the library loaded, as readings still inside it need.
MediaInfoLibrary::~MediaInfoLibrary() = default;

const MediaInfoLibrary::Api* MediaInfoLibrary::api() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // tried_ is set before loading, so a failed load is never retried and every later call returns
    // the same nullptr.
    if (!tried_) {
        tried_ = true;
        loaded_ = loadLocked();
    }
    return loaded_ ? &api_ : nullptr;
}

QString MediaInfoLibrary::failure() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

bool MediaInfoLibrary::loadLocked() {
    // A version of zero or more selects the versioned constructor.
    library_ = version_ >= 0 ? std::make_unique<QLibrary>(fileName_, version_)
                             : std::make_unique<QLibrary>(fileName_);
    const QString advice = QStringLiteral("Corvane reads its inputs with MediaInfo: install MediaInfo's "
                                          "library (libmediainfo) and start Corvane again.");
    // On failure, failure_ gets QLibrary's own error text followed by the advice.
    if (!library_->load()) {
        failure_ = QStringLiteral("MediaInfo could not be loaded, so no file can be read.\n\n%1\n\n%2")
                       .arg(library_->errorString(), advice);
        return false;
    }
    // The wide-character forms: MediaInfo's own text is wide, and these keep it whole.
    const std::pair<const char*, bool> found[] = {
        {"MediaInfo_New", resolveMediaInfoFunction(*library_, "MediaInfo_New", api_.create)},
        {"MediaInfo_Delete", resolveMediaInfoFunction(*library_, "MediaInfo_Delete", api_.destroy)},
        {"MediaInfo_Option", resolveMediaInfoFunction(*library_, "MediaInfo_Option", api_.option)},
        {"MediaInfo_Open_Buffer_Init",
         resolveMediaInfoFunction(*library_, "MediaInfo_Open_Buffer_Init", api_.openBufferInit)},
        {"MediaInfo_Open_Buffer_Continue",
         resolveMediaInfoFunction(*library_, "MediaInfo_Open_Buffer_Continue", api_.openBufferContinue)},
        {"MediaInfo_Open_Buffer_Continue_GoTo_Get",
         resolveMediaInfoFunction(*library_, "MediaInfo_Open_Buffer_Continue_GoTo_Get",
                                  api_.openBufferContinueGoToGet)},
        {"MediaInfo_Open_Buffer_Finalize",
         resolveMediaInfoFunction(*library_, "MediaInfo_Open_Buffer_Finalize", api_.openBufferFinalize)},
        {"MediaInfo_Close", resolveMediaInfoFunction(*library_, "MediaInfo_Close", api_.close)},
        {"MediaInfo_Get", resolveMediaInfoFunction(*library_, "MediaInfo_Get", api_.get)},
        {"MediaInfo_GetI", resolveMediaInfoFunction(*library_, "MediaInfo_GetI", api_.getByIndex)},
        {"MediaInfo_Count_Get", resolveMediaInfoFunction(*library_, "MediaInfo_Count_Get", api_.count)},
    };
    // Every function is resolved first; the first missing one in table order is the one the
    // message names.
    for (const auto& [name, ok] : found) {
        if (ok)
            continue;
        failure_ = QStringLiteral("The library loaded as MediaInfo (%1) has no function %2: it is not "
                                  "MediaInfo, or a version too old, so no file can be read.\n\n%3")
                       .arg(library_->fileName(), QString::fromLatin1(name), advice);
        // Clearing api_ drops the functions already resolved, so a partial table is not kept.
        api_ = Api{};
        return false;
    }
    return true;
}

void MediaInfoLibrary::setFailureNotice(std::function<void(const QString&)> notice) {
    const std::lock_guard<std::mutex> lock(noticeMutex_);
    notice_ = std::move(notice);
}

void MediaInfoLibrary::reportFailure() {
    const QString message = failure();
    const std::lock_guard<std::mutex> lock(noticeMutex_);
    // Does nothing when no notice is set, or when failure() is empty because the load succeeded or
    // was never tried.
    if (notice_ && !message.isEmpty())
        notice_(message);
}

} // namespace corvane

#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// The file name endings (with their dot) each kind of companion file may have; the
// same lists the frames accept.
struct SidecarKinds {
    QStringList audio;
    QStringList subtitle;
    QStringList chapter;
};

enum class SidecarKind { Audio, Subtitle, Chapter };

// A language named in a file name: its code and name in the language table.
struct NamedLanguage {
    QString code; // ISO 639-2/B, as the table holds it ("eng", "fre")
    QString name; // the table's name ("English")
};

// The language a part of a file name names: a two-letter code ("en"), a three-letter
// code of either form ("eng", "fre", "fra") or an English name ("English"), in any case.
// nullopt when the part names no language of the table.
std::optional<NamedLanguage> languageFromNamePart(const QString& part);

// A file beside a video that belongs to it by name.
struct Sidecar {
    QString path;
    SidecarKind kind = SidecarKind::Audio;
    std::optional<NamedLanguage> language; // none when the name gives none
};

struct VideoSidecars {
    QString video;
    std::vector<Sidecar> sidecars; // audio first, then subtitles, then the chapter file; by name within each

    bool hasMatch() const { return !sidecars.empty(); }
    std::vector<Sidecar> ofKind(SidecarKind kind) const;
};

// The files among `fileNames` (names in the video's folder) that belong to the video by
// its name stem, the video's file name without its last extension:
//   <stem>.<ext> and <stem>.<tags>.<ext> for audio and subtitles of the accepted
//   endings, the language taken from the first tag that names one;
//   <stem>.txt and <stem>.chapters.txt for chapters (the first of the two present).
// Names in `exclude` (the other videos being added, say) are never taken.
VideoSidecars matchSidecars(const QString& videoPath, const QStringList& fileNames, const SidecarKinds& kinds,
                            const QStringList& exclude = {});

// The same, with the names of the files in the video's folder read from disk.
VideoSidecars findSidecars(const QString& videoPath, const SidecarKinds& kinds,
                           const QStringList& exclude = {});

} // namespace corvane

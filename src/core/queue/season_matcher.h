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
    QString code; // ISO 639-2/B, as the table holds it ("eng", "fre"); or a local-use code kept
    QString name; // the table's name ("English"); the code itself for a code the table lacks
};

// The language a part of a file name names: a two-letter code ("en"), a three-letter
// code of either form ("eng", "fre", "fra"), an English name ("English"), in any case,
// or a BCP 47 tag ("pt-BR", "zh-Hant-TW", "en_US"), which stands for the table's row of
// its language ("por"): MP4 stores no region. A code reserved for local use
// ("qaa".."qtz") is kept as it is. nullopt when the part names no language.
std::optional<NamedLanguage> languageFromNamePart(const QString& part);

// The language the name of a file gives: the last dot-separated part before the
// extension that names one, never the first part (the name proper). With a video,
// only the parts after the video's own name count ("Show.en.srt" beside "Show.mp4").
std::optional<NamedLanguage> languageFromFileName(const QString& path, const QString& videoPath = {});

// Whether the file is one this program writes: its name follows the default output's
// form ("<name>.muxed_output.mp4", in any case), or it is one of the outputs given (the
// outputs of this session's jobs), in any spelling of the same path.
bool isProgramOutput(const QString& path, const QStringList& knownOutputs = {});

// Orders names as people count: "E2" before "E10", letters compared without case.
bool naturalLess(const QString& a, const QString& b);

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
// Names in `exclude` (the other videos being added, say) are never taken, nor the
// program's own outputs (isProgramOutput, with knownOutputs).
VideoSidecars matchSidecars(const QString& videoPath, const QStringList& fileNames, const SidecarKinds& kinds,
                            const QStringList& exclude = {}, const QStringList& knownOutputs = {});

// The same, with the names of the files in the video's folder read from disk.
VideoSidecars findSidecars(const QString& videoPath, const SidecarKinds& kinds,
                           const QStringList& exclude = {}, const QStringList& knownOutputs = {});

} // namespace corvane

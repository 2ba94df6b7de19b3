#pragma once

#include <QString>

namespace corvane {

// What the chapter extraction window is working on. It outlives the window: the next
// opening starts with the last source and output still set, while the controls start
// fresh.
struct DemuxSetup {
    QString chapterSourceInput;  // as the dialog returned it or the drop delivered it
    QString extensionType;       // ".mp4" or ".mkv"
    QString autofilesaveDirPath; // the source's folder; the output dialog starts there
    QString autosavefilename;    // source name without its last extension + ".Extracted_Chapters"
    QString output;              // normalised output path
    QString outputQuoted;        // output between double quotes

    // Takes an accepted source: its extension and the proposed output beside it.
    void acceptSource(const QString& source, const QString& extension);
    // A chosen output path (normalised here).
    void setOutput(const QString& path);
};

// The extensions the window extracts from, compared letter for letter.
inline const char* const kMp4Extension = ".mp4";
inline const char* const kMkvExtension = ".mkv";

} // namespace corvane

#pragma once

#include <QString>

namespace corvane::testing {

// Folder of the generated test media (CORVANE_TEST_MEDIA).
QString testMediaDir();
// A file of the generated test media.
QString testMedia(const QString& name);
// The included muxer built with the tests (CORVANE_MP4BOX).
QString builtMp4box();

} // namespace corvane::testing

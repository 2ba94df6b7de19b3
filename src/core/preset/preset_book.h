#pragma once

#include "preset/preset.h"

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The presets of the program, kept in their file beside config.ini: read once at start
// (a damaged file is set aside and told, never a crash), written whole after each change.
class PresetBook {
  public:
    explicit PresetBook(QString path);

    // Reads the file. Returns what to tell the user when it could not be used.
    std::optional<QString> load();

    const std::vector<Preset>& presets() const { return presets_; }
    const Preset* find(const QString& name) const;
    QStringList names() const;

    // Keeps the preset, replacing one of the same name. A name of white space alone is
    // refused. Returns what to tell the user when it could not be kept.
    std::optional<QString> save(Preset preset);
    std::optional<QString> remove(const QString& name);

    // The preset every video of "Add Videos" gets; empty for none.
    QString seasonPreset() const { return seasonPreset_; }
    void setSeasonPreset(const QString& name) { seasonPreset_ = find(name) ? name : QString(); }

  private:
    std::optional<QString> write(std::vector<Preset> presets);

    QString path_;
    std::vector<Preset> presets_;
    QString seasonPreset_;
};

} // namespace corvane

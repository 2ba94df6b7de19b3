/*
 * Holds the named presets in memory and mirrors each change to the preset file. load replaces the
 * list with whatever the file read returned and turns a read problem into a message; save and
 * remove build a new list and hand it to write, which makes it the list in use only after the file
 * write succeeds.
 */
#include "preset/preset_book.h"

#include "preset/preset_file.h"

#include <QDir>

namespace corvane {

PresetBook::PresetBook(QString path) : path_(std::move(path)) {}

std::optional<QString> PresetBook::load() {
    preset_file::ReadResult read = preset_file::read(path_);
    // The list is replaced before the problem check, with whatever read returned alongside the
    // problem.
    presets_ = std::move(read.presets);
    if (!read.problem)
        return std::nullopt;
    // An empty setAsidePath means the file was not moved; otherwise the message names where it now
    // is.
    return read.setAsidePath.isEmpty()
               ? QStringLiteral("The presets in %1 cannot be used: %2.\n\nThe file is left as it is.")
                     .arg(QDir::toNativeSeparators(path_), *read.problem)
               : QStringLiteral("The presets in %1 cannot be used: %2.\n\nThe file was kept as %3; "
                                "presets saved from now on start a new file.")
                     .arg(QDir::toNativeSeparators(path_), *read.problem,
                          QDir::toNativeSeparators(read.setAsidePath));
}

const Preset* PresetBook::find(const QString& name) const {
    for (const Preset& preset : presets_)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

QStringList PresetBook::names() const {
    QStringList names;
    for (const Preset& preset : presets_)
        names << preset.name;
    return names;
}

std::optional<QString> PresetBook::save(Preset preset) {
    preset.name = preset.name.trimmed();
    if (preset.name.isEmpty())
        return QStringLiteral("A preset needs a name.");
    std::vector<Preset> next = presets_;
    bool replaced = false;
    // The new name is compared after trimming; every kept preset with that name is overwritten.
    for (Preset& kept : next)
        if (kept.name == preset.name) {
            kept = preset;
            replaced = true;
        }
    if (!replaced)
        next.push_back(std::move(preset));
    return write(std::move(next));
}

std::optional<QString> PresetBook::remove(const QString& name) {
    std::vector<Preset> next;
    for (const Preset& preset : presets_)
        if (preset.name != name)
            next.push_back(preset);
    // The season choice is dropped before writing, so it never names the removed preset.
    if (seasonPreset_ == name)
        seasonPreset_.clear();
    return write(std::move(next));
}

std::optional<QString> PresetBook::write(std::vector<Preset> presets) {
    QString error;
    // The presets in use change only once the file holds them.
    if (!preset_file::write(path_, presets, &error))
        return QStringLiteral("The presets could not be saved: %1.").arg(error);
    presets_ = std::move(presets);
    return std::nullopt;
}

} // namespace corvane

#pragma once

#include "mux/mux_setup.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// The window's current choices that go into a command.
struct MuxChoices {
    QString videoLanguageName;
    QString dolbyVisionName = QStringLiteral("None");
    QString audioLanguageName;
    QString audioDelayText = QStringLiteral("0"); // free text, used unchecked
    QString subtitleLanguageName;
};

enum class CommandPartKind { Video, Audio, Subtitle, Chapter };
// "video", "audio #1", "subtitle", "chapter".
QString failureName(CommandPartKind kind);

// One part of the command in both forms: the view text (" -add \"PATH#SEL:opts\"")
// and the arguments that run it ("-add", "PATH#SEL:opts"). Empty when the input is absent.
struct CommandPart {
    QString view;
    QStringList arguments;
};

// Each part formed on its own; nullopt when it cannot be formed.
std::optional<QString> fpsOption(const MuxSetup& setup);
std::optional<CommandPart> videoPart(const MuxSetup& setup, const MuxChoices& choices);
std::optional<CommandPart> audioPart(const MuxSetup& setup, const MuxChoices& choices);
std::optional<CommandPart> subtitlePart(const MuxSetup& setup, const MuxChoices& choices);
std::optional<CommandPart> chapterPart(const MuxSetup& setup);

// The whole mux command. Both forms come from the same argument values, so what is
// shown is what runs: the view form is those values with each "-add" value and the
// output between double quotes. Only a path that itself holds a double quote cannot be
// read back from the view form; the argument vector still carries it exactly, and no
// shell ever parses either form.
struct MuxCommand {
    std::vector<CommandPartKind> failures; // in the order the parts are formed
    // The fields below are filled only when every part was formed (ok()).
    QString viewForm;      // tool path as stored, parts, " -new ", outputQuoted
    QString program;       // tool path with its double quotes removed
    QStringList arguments; // "-add", ..., "-new", output path

    bool ok() const { return failures.empty(); }
    // The view form inside one more pair of double quotes.
    QString runForm() const;

    static MuxCommand form(const QString& toolPath, const MuxSetup& setup, const MuxChoices& choices);
};

// Stages the tool reports for this setup: 2, +1 with audio, +1 with a subtitle.
int totalProgressSegments(const MuxSetup& setup);

} // namespace corvane

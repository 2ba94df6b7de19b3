#include "mux/mux_command.h"

#include "language/language_table.h"
#include "util/paths.h"

namespace corvane {

namespace {
const QChar kDq = QLatin1Char('"');

// One "-add" argument in both forms. The shown text is derived from the argument
// value by quoting, so the two can never drift apart.
CommandPart addPart(const QString& value) {
    CommandPart part;
    part.view = QStringLiteral(" -add ") + kDq + value + kDq;
    part.arguments = {QStringLiteral("-add"), value};
    return part;
}

QString unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith(kDq) && text.endsWith(kDq))
        return text.mid(1, text.size() - 2);
    return text;
}
} // namespace

QString failureName(CommandPartKind kind) {
    switch (kind) {
    case CommandPartKind::Video:
        return QStringLiteral("video");
    case CommandPartKind::Audio:
        return QStringLiteral("audio #1");
    case CommandPartKind::Subtitle:
        return QStringLiteral("subtitle");
    case CommandPartKind::Chapter:
        return QStringLiteral("chapter");
    }
    return {};
}

std::optional<QString> fpsOption(const MuxSetup& setup) {
    if (!setup.detectVideoFps || setup.detectVideoFps->isEmpty())
        return std::nullopt;
    return QStringLiteral(":fps=") + *setup.detectVideoFps;
}

std::optional<CommandPart> videoPart(const MuxSetup& setup, const MuxChoices& choices) {
    const std::optional<QString> fps = fpsOption(setup);
    if (!setup.videoInput || !fps)
        return std::nullopt;
    return addPart(*setup.videoInput + QStringLiteral("#1") + setup.videoTitleCmdInput +
                   QStringLiteral(":lang=") + LanguageTable::codeOf(choices.videoLanguageName) + *fps +
                   dolbyFragment(choices.dolbyVisionName) + QStringLiteral(":ID=1"));
}

std::optional<CommandPart> audioPart(const MuxSetup& setup, const MuxChoices& choices) {
    if (!setup.audioInput)
        return CommandPart{};
    // Choices left from an earlier audio file are used as they stand; only a missing
    // selector (no track check has ever run) fails.
    const std::optional<QString> selector = setup.chosenAudioSelector();
    if (!selector)
        return std::nullopt;
    return addPart(*setup.audioInput + *selector + setup.audioTitleCmdInput + QStringLiteral(":delay=") +
                   choices.audioDelayText + QStringLiteral(":lang=") +
                   LanguageTable::codeOf(choices.audioLanguageName) + QStringLiteral(":ID=2"));
}

std::optional<CommandPart> subtitlePart(const MuxSetup& setup, const MuxChoices& choices) {
    if (!setup.subtitleInput)
        return CommandPart{};
    return addPart(*setup.subtitleInput + QStringLiteral("#1") + setup.subtitleTitleCmdInput +
                   QStringLiteral(":lang=") + LanguageTable::codeOf(choices.subtitleLanguageName) +
                   QStringLiteral(":ID=3"));
}

std::optional<CommandPart> chapterPart(const MuxSetup& setup) {
    if (!setup.chapterInput)
        return CommandPart{};
    const std::optional<QString> fps = fpsOption(setup);
    if (!fps)
        return std::nullopt;
    return addPart(*setup.chapterInput + *fps);
}

QString MuxCommand::runForm() const {
    return kDq + viewForm + kDq;
}

MuxCommand MuxCommand::form(const QString& toolPath, const MuxSetup& setup, const MuxChoices& choices) {
    MuxCommand command;
    std::vector<CommandPart> parts;
    const auto take = [&](std::optional<CommandPart> part, CommandPartKind kind) {
        if (part)
            parts.push_back(std::move(*part));
        else
            command.failures.push_back(kind);
    };
    // Every part is formed even after a failure, so each missing input is reported.
    take(videoPart(setup, choices), CommandPartKind::Video);
    take(audioPart(setup, choices), CommandPartKind::Audio);
    take(subtitlePart(setup, choices), CommandPartKind::Subtitle);
    take(chapterPart(setup), CommandPartKind::Chapter);
    if (!command.ok())
        return command; // nothing to show or run

    command.viewForm = toolPath;
    command.program = toolProgram(toolPath);
    for (const CommandPart& part : parts) {
        command.viewForm += part.view;
        command.arguments += part.arguments;
    }
    command.viewForm += QStringLiteral(" -new ") + setup.outputQuoted;
    command.arguments += {QStringLiteral("-new"), unquoted(setup.outputQuoted)};
    return command;
}

int totalProgressSegments(const MuxSetup& setup) {
    int total = 2;
    if (setup.audioInput)
        total += 1;
    if (setup.subtitleInput)
        total += 1;
    return total;
}

} // namespace corvane

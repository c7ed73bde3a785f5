/*
 * Reads the tool's arguments against a table of commands, prints the general usage or one
 * command's help, and runs the chosen command with its parsed options. runCommandLine takes the
 * command from the first argument and builds a QCommandLineParser from that command's options.
 * Unknown or misused options, missing required ones, stray arguments and values refused by an
 * option's own check return kUsage with the help text, before the command runs. say and complain
 * write lines to standard output and standard error, and report and inTurn turn rules::Outcome
 * values into exit codes and printed messages.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace admin {

namespace {

// Each line is converted to the local 8-bit encoding and flushed at once, so stdout and stderr
// lines reach the terminal in the order they were written.
void write(std::FILE* stream, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

const QString kIndent = QStringLiteral("  ");


// "--db FILE", or "[--yes]" for an option that may be left out.
QString synopsisOf(const Option& option) {
    QString text = QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        text += QLatin1Char(' ') + option.valueName;
    // Required options are shown bare and the others in brackets, e.g. "--db FILE" but
    // "[--operator NAME]".
    return option.required ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

QString synopsisOf(const QString& program, const Command& command) {
    QStringList parts{program, command.name};
    for (const Option& option : command.options)
        parts << synopsisOf(option);
    return parts.join(QLatin1Char(' '));
}

// Two columns: the names, padded to the widest, then the descriptions.
QString columns(const std::vector<std::pair<QString, QString>>& rows) {
    qsizetype width = 0;
    for (const auto& [left, right] : rows)
        width = std::max(width, left.size());
    QStringList lines;
    for (const auto& [left, right] : rows)
        lines << kIndent + left.leftJustified(width + 3) + right;
    return lines.join(QLatin1Char('\n'));
}

QString usageOf(const QString& program, const std::vector<Command>& commands) {
    QStringList lines{QStringLiteral("用法：%1 <命令> [选项]").arg(program), QString(), QStringLiteral("命令：")};
    for (const Command& command : commands) {
        lines << kIndent + synopsisOf(program, command);
        lines << kIndent + kIndent + command.description;
    }
    lines
        << QString() << QStringLiteral("“%1 <命令> --help”列出该命令的选项。").arg(program)
        << QStringLiteral("专家数据库的密码取自设置 QUORVA_DB_KEY。")
        << QStringLiteral(
               "--db FILE 及 transfer 的 SOURCE、TARGET：已经存在的文件是数据库文件；否则含有“=”或以“postgres”开头的值是 "
               "PostgreSQL 服务器的连接字符串或服务名（如 service=quorva、postgresql://主机/quorva），"
               "其余的是数据库文件。连接字符串中不能含有密码：密码写在 ~/.pgpass 中。")
        << QStringLiteral("退出码：0 完成；1 操作被拒绝或失败；2 命令或选项有误。");
    return lines.join(QLatin1Char('\n'));
}

QString helpOf(const QString& program, const Command& command) {
    std::vector<std::pair<QString, QString>> rows;
    for (const Option& option : command.options)
        rows.emplace_back(QStringLiteral("--%1 %2").arg(option.name, option.valueName).trimmed(), option.description);
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("显示本帮助"));
    return QStringList{QStringLiteral("用法：") + synopsisOf(program, command), command.description, QString(),
                       QStringLiteral("选项："), columns(rows)}
        .join(QLatin1Char('\n'));
}

// What is wrong with the options of a command the parser did not take. Qt
// names these mistakes in English; the tool says them in Chinese.
QString parseProblem(const QCommandLineParser& parser, const Command& command, const QStringList& given) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("命令 %1 没有选项“%2”。").arg(command.name, unknown.first());
    for (const Option& option : command.options) {
        const QString written = QStringLiteral("--") + option.name;
        if (option.valueName.isEmpty()) {
            // A valueless option written with "=", as "--yes=1" or "-yes=1", is named here rather
            // than left to Qt's English message.
            if (!given.filter(QRegularExpression(QStringLiteral("^--?%1=").arg(option.name))).isEmpty())
                return QStringLiteral("选项 %1 后面不带值。").arg(written);
        } else if (given.endsWith(written) || given.endsWith(written.mid(1))) {
            return QStringLiteral("选项 %1 后面缺少 %2。").arg(written, option.valueName);
        }
    }
    // Falls back to Qt's own error text when none of the cases above matches.
    return parser.errorText();
}

int usageError(const QString& problem, const QString& usage) {
    complain(problem);
    complain(QString());
    complain(usage);
    return kUsage;
}

} // namespace

void say(const QString& text) { write(stdout, text); }
void complain(const QString& text) { write(stderr, text); }

// A failure prints its text on stderr and gives kRefused; on success the outcome's own message
// wins over doneText, and nothing is printed if both are empty.
int report(const rules::Outcome& outcome, const QString& doneText) {
    if (!outcome.ok()) {
        complain(outcome.text());
        return kRefused;
    }
    const QString text = outcome.message().isEmpty() ? doneText : outcome.message();
    if (!text.isEmpty())
        say(text);
    return kDone;
}

// Stops at the first step that fails and returns that outcome, so later steps never run; with no
// steps the result is done.
rules::Outcome inTurn(std::initializer_list<std::function<rules::Outcome()>> steps) {
    rules::Outcome outcome = rules::Outcome::done();
    for (const auto& step : steps) {
        outcome = step();
        if (!outcome.ok())
            break;
    }
    return outcome;
}

int runCommandLine(const QString& program, const std::vector<Command>& commands, const QStringList& arguments) {
    const QString usage = usageOf(program, commands);
    const QString name = arguments.value(1);
    // Help asked in place of a command prints the full usage and counts as done.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        say(usage);
        return kDone;
    }
    const auto command =
        std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
    if (command == commands.end())
        return usageError(name.isEmpty() ? QStringLiteral("缺少命令。") : QStringLiteral("没有命令“%1”。").arg(name),
                          usage);

    QCommandLineParser parser;
    // Lets "-db FILE" be read the same as "--db FILE".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option& option : command->options)
        parser.addOption(QCommandLineOption(option.name, option.description, option.valueName));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(help);
    const QString commandHelp = helpOf(program, *command);
    // The parser skips the first argument as the program name, so the program is put back in front
    // of the options that follow the command name.
    const QStringList given = arguments.mid(2);
    if (!parser.parse(QStringList{program} + given))
        return usageError(parseProblem(parser, *command, given), commandHelp);
    if (parser.isSet(help)) {
        say(commandHelp);
        return kDone;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("多余的参数：%1").arg(parser.positionalArguments().join(QLatin1Char(' '))),
                          commandHelp);
    for (const Option& option : command->options) {
        // An empty value for a required option counts as missing; problemOf is consulted only for
        // options that were actually given.
        if (option.required && parser.value(option.name).isEmpty())
            return usageError(QStringLiteral("缺少选项 %1。").arg(synopsisOf(option)), commandHelp);
        const QString problem =
            option.problemOf && parser.isSet(option.name) ? option.problemOf(parser.value(option.name)) : QString();
        if (!problem.isEmpty())
            return usageError(problem, commandHelp);
    }
    return command->run(parser);
}

} // namespace admin

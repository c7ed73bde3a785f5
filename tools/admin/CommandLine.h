#pragma once
// The command line of the office tools: a table of commands, each with its
// options, run by name. Usage mistakes exit 2 with the usage on stderr; a
// command returns 0 when it did its work and 1 when it was refused or failed.

#include "rules/Outcome.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace admin {

enum Exit { kDone = 0, kRefused = 1, kUsage = 2 };

struct Option {
    QString name; // given as --name
    QString valueName; // empty for a switch
    QString description;
    bool required = false;
    // What is wrong with a value given to the option, in the words of a
    // usage mistake; empty when it will do. None: every value will do.
    std::function<QString(const QString&)> problemOf{};
};

struct Command {
    QString name;
    QString description; // one line in the list of commands
    std::vector<Option> options;
    // Runs the command with its options parsed and the required ones given.
    std::function<int(const QCommandLineParser&)> run;
};

// Runs the command named by arguments[1] (arguments[0] is the program).
int runCommandLine(const QString& program, const std::vector<Command>& commands, const QStringList& arguments);

// What a command found or did, to stdout; refusals and failures, to stderr.
// In the system's local encoding, a line each.
void say(const QString& text);
void complain(const QString& text);

// Prints an outcome where it belongs (a done outcome's message, or
// `doneText` when it has none) and gives the exit code.
int report(const rules::Outcome& outcome, const QString& doneText = {});

// The steps of an operation in turn, up to the first that is not done; the
// outcome of the last step run.
rules::Outcome inTurn(std::initializer_list<std::function<rules::Outcome()>> steps);

} // namespace admin

/*
 * Reads one secret line from standard input, and can ask for a new secret twice. When standard
 * input is a terminal, it prompts on stderr and turns echo off for the read only. The settings
 * saved in g_saved are put back when the read ends, or by the signal handler on SIGINT or SIGTERM.
 * The read bytes are trimmed of a trailing carriage return, converted from the local encoding and
 * then overwritten with zeros. askNewSecret builds on readSecretLine and prints any refusal
 * through complain.
 */
#include "SecretInput.h"

#include "CommandLine.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace admin {

namespace {

// Global rather than a member so the signal handler can reach the settings that NoEcho's
// constructor saved.
termios g_saved{};

// An interrupt while echo is off gives the terminal its echo back first.
extern "C" void restoreAndRaise(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    // Going back to the default action before re-raising ends the process as the signal would
    // have, without re-entering this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off on the terminal of standard input while it lives.
class NoEcho {
public:
    NoEcho() {
        // If the settings can't be read, nothing is changed: m_active stays false and both
        // handlers stay SIG_ERR, so the destructor does nothing.
        if (::tcgetattr(STDIN_FILENO, &g_saved) != 0)
            return;
        termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the final newline, so output after the secret starts on its own
        // line.
        quiet.c_lflag |= ECHONL;
        // The handlers go in before echo is turned off, so an interrupt can't leave the terminal
        // silent.
        m_interrupt = std::signal(SIGINT, restoreAndRaise);
        m_terminate = std::signal(SIGTERM, restoreAndRaise);
        m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho() {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        if (m_interrupt != SIG_ERR) {
            std::signal(SIGINT, m_interrupt);
            std::signal(SIGTERM, m_terminate);
        }
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    bool m_active = false;
    void (*m_interrupt)(int) = SIG_ERR;
    void (*m_terminate)(int) = SIG_ERR;
};

std::optional<std::string> readLine() {
    std::string line;
    // Input "abc" followed by end of input still gives "abc". Only an empty end gives nothing. A
    // bare "\n" gives an empty string.
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c == '\n')
            return line;
        line.push_back(char(c));
    }
    if (line.empty())
        return std::nullopt;
    return line;
}

} // namespace

std::optional<QString> readSecretLine(const QString& prompt) {
    std::optional<std::string> line;
    if (::isatty(STDIN_FILENO)) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // Scoped to this branch, so echo comes back as soon as the line is read.
        const NoEcho quiet;
        line = readLine();
    } else {
        line = readLine();
    }
    if (!line)
        return std::nullopt;
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    const QString text = QString::fromLocal8Bit(line->data(), qsizetype(line->size()));
    // Only the std::string bytes are cleared; the QString keeps the secret.
    std::fill(line->begin(), line->end(), '\0');
    return text;
}

std::optional<QString> askNewSecret(const QString& what, const QString& unchanged,
                                    const std::function<QString(const QString&)>& problemOf) {
    const std::optional<QString> first = readSecretLine(QStringLiteral("请输入%1：").arg(what));
    std::optional<QString> second;
    if (first && !first->isEmpty())
        second = readSecretLine(QStringLiteral("请再输入一次%1：").arg(what));
    QString refusal;
    if (!first || first->isEmpty())
        refusal = QStringLiteral("没有输入%1").arg(what);
    else if (second != first)
        refusal = QStringLiteral("两次输入的%1不一致").arg(what);
    else if (problemOf)
        refusal = problemOf(*first);
    if (refusal.isEmpty())
        return first;
    complain(refusal + unchanged);
    return std::nullopt;
}

} // namespace admin

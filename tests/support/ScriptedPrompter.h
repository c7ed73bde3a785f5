#pragma once
// The prompter of the tests: records what the user would have been told and
// answers from a script. A dialog with no scripted answer counts as
// unexpected and is answered No / cancelled.

#include "shell/Prompter.h"

#include <QList>
#include <QPageLayout>
#include <QVariant>

class ScriptedPrompter : public shell::Prompter {
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile, Preview };
    struct Shown {
        Kind kind;
        Icon icon;
        QString caption;
        QString text;
    };

    void message(Icon icon, const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;
    std::optional<QString> input(const QString& prompt, const QString& caption, const QString& initial) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter,
                     const QString& suggested) override;
    bool printPreview(const QString& caption, const QPageLayout& layout,
                      const std::function<void(QPrinter*)>& paint) override;

    // Script: answers are used in order by questions, inputs and file dialogs.
    ScriptedPrompter& yes() {
        m_answers << QVariant(true);
        return *this;
    }
    ScriptedPrompter& no() {
        m_answers << QVariant(false);
        return *this;
    }
    ScriptedPrompter& text(const QString& t) {
        m_answers << QVariant(t);
        return *this;
    }
    ScriptedPrompter& cancel() {
        m_answers << QVariant();
        return *this;
    }

    QList<Shown> shown;
    int unexpected = 0;
    bool previewAvailable = true;
    QPageLayout lastLayout;
    std::function<void(QPrinter*)> lastPaint;
    QString lastFolder;

    const Shown& last() const { return shown.constLast(); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.constLast().text; }
    Icon lastIcon() const { return shown.isEmpty() ? Icon::None : shown.constLast().icon; }
    qsizetype remainingAnswers() const { return m_answers.size(); }
    void clear() {
        shown.clear();
        m_answers.clear();
        unexpected = 0;
    }

private:
    QVariant next();
    QList<QVariant> m_answers;
};

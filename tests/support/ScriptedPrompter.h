#pragma once
// The prompter of the tests: records what the user would have been told and
// answers from a script. Every dialog of a test must be scripted:
// - a question, input box or file dialog takes the next scripted answer; one
//   with no answer left is unexpected;
// - a message box counts as scripted once the test has looked at it (through
//   `shown`, or `last()` / `lastText()` / `lastIcon()` for the last one).
// `verify()` fails the running test on any unexpected dialog, any message the
// test never looked at, and any scripted answer no dialog took. TestApp runs
// it when a test ends, so no test has to remember it.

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
        bool defaultNo = false; // a question whose default button is No
    };

    // What was shown, in order. Reading it through any of these marks every
    // entry as seen by the test.
    class Log {
    public:
        qsizetype size() const { return seeAll().size(); }
        qsizetype count() const { return size(); }
        bool isEmpty() const { return seeAll().isEmpty(); }
        const Shown& at(qsizetype i) const { return seeAll().at(i); }
        const Shown& operator[](qsizetype i) const { return at(i); }
        const Shown& first() const { return seeAll().first(); }
        const Shown& last() const { return seeAll().last(); }
        QList<Shown>::const_iterator begin() const { return seeAll().cbegin(); }
        QList<Shown>::const_iterator end() const { return m_items.cend(); }

    private:
        friend class ScriptedPrompter;
        const QList<Shown>& seeAll() const {
            m_seen.fill(true, m_items.size());
            return m_items;
        }
        void append(Shown s) {
            m_items << std::move(s);
            m_seen << false;
        }
        QList<Shown> m_items;
        mutable QList<bool> m_seen;
    };

    void message(Icon icon, const QString& text, const QString& caption) override;
    bool question(const QString& text, const QString& caption) override;
    // Recorded as a question with defaultNo set.
    bool questionDefaultNo(const QString& text, const QString& caption) override;
    std::optional<QString> input(const QString& prompt, const QString& caption, const QString& initial) override;
    // Recorded as an input box, with the items after the prompt.
    std::optional<QString> choose(const QString& prompt, const QString& caption, const QStringList& items) override;
    // Recorded as an input box with the form's text; answered by fields().
    std::optional<QStringList> fillIn(const shell::FillIn& form) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter,
                     const QString& suggested) override;
    // The save dialogs start in `startFolder` and remember the last folder
    // there, not in the user's settings.
    QString saveFolder() const override { return startFolder; }
    void rememberSaveFolder(const QString& file) override;
    bool printPreview(const QString& caption, const QPageLayout& layout, const std::function<void(QPrinter*)>& paint,
                      const shell::PreviewPages& pages = {}) override;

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
    // The texts a form's fields take.
    ScriptedPrompter& fields(const QStringList& texts) {
        m_answers << QVariant(texts);
        return *this;
    }
    // Every form from now on takes `texts`, without a script entry: for
    // tests about something else than the form (a draw's commitment and the
    // witness's entry come before every random draw). Such forms are kept
    // in `forms`, not in `shown`.
    void answerFormsWith(const QStringList& texts) { m_standingFields = texts; }
    // Forms take scripted answers again.
    void scriptForms() { m_standingFields.reset(); }
    QList<Shown> forms;
    ScriptedPrompter& cancel() {
        m_answers << QVariant();
        return *this;
    }

    Log shown;
    int unexpected = 0;
    bool previewAvailable = true;
    QPageLayout lastLayout;
    std::function<void(QPrinter*)> lastPaint;
    shell::PreviewPages lastPages; // what the preview would paint page by page
    QString lastFolder;
    QString lastSuggested; // the file name the last save dialog offered
    QString startFolder; // TestApp: the application folder

    // The last dialog shown; it counts as seen.
    const Shown& last() const;
    QString lastText() const;
    Icon lastIcon() const;
    qsizetype remainingAnswers() const { return m_answers.size(); }
    // Starts a new step of a test: what was shown so far must have been seen.
    void clear();

    // Problems of the script so far: unexpected dialogs, messages the test
    // never looked at, answers no dialog took. Empty when all is well.
    QStringList problems() const;
    // Fails the running test with the problems (when it has not failed already).
    void verify(const char* file, int line) const;

private:
    QVariant next(const QString& what);
    void record(Kind kind, Icon icon, const QString& caption, const QString& text);
    QList<QVariant> m_answers;
    std::optional<QStringList> m_standingFields;
    QStringList m_unexpected;
};

/*
 * Each dialog method logs a Shown entry through record(). Methods that need an answer then take
 * the front of m_answers through next(), and a missing answer is noted as unscripted and acts like
 * a cancel. Messages stay unseen until the test reads them; the other kinds are marked seen at
 * once. problems() gathers the three kinds of slip, and verify() turns them into one failure.
 */
#include "ScriptedPrompter.h"

#include <QFileInfo>
#include <QTest>

void ScriptedPrompter::record(Kind kind, Icon icon, const QString& caption, const QString& text) {
    shown.append(Shown{kind, icon, caption, text});
    // Dialogs that take an answer are checked against the script instead.
    if (kind != Kind::Message)
        shown.m_seen.last() = true;
}

QVariant ScriptedPrompter::next(const QString& what) {
    // An empty script returns an invalid QVariant, the same value cancel() queues, so callers
    // cannot tell the two apart; only the counter and m_unexpected record the difference.
    if (m_answers.isEmpty()) {
        ++unexpected;
        m_unexpected << what;
        return QVariant();
    }
    return m_answers.takeFirst();
}

void ScriptedPrompter::message(Icon icon, const QString& text, const QString& caption) {
    record(Kind::Message, icon, caption, text);
}

bool ScriptedPrompter::question(const QString& text, const QString& caption) {
    record(Kind::Question, Icon::Question, caption, text);
    const QVariant a = next(QStringLiteral("question \"%1\"").arg(text));
    // A cancelled or missing answer reads as No.
    return a.isValid() && a.toBool();
}

bool ScriptedPrompter::questionDefaultNo(const QString& text, const QString& caption) {
    const bool yes = question(text, caption);
    // question() has just appended this entry; m_items is used directly so that setting the flag
    // does not mark the whole log as seen.
    shown.m_items.last().defaultNo = true;
    return yes;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& caption, const QString&) {
    record(Kind::Input, Icon::None, caption, prompt);
    const QVariant a = next(QStringLiteral("input box \"%1\"").arg(prompt));
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

std::optional<QString> ScriptedPrompter::choose(const QString& prompt, const QString& caption,
                                                const QStringList& items) {
    // The prompt "Pick" with items A and B is logged as "Pick\nA|B".
    record(Kind::Input, Icon::None, caption, prompt + QLatin1Char('\n') + items.join(QLatin1Char('|')));
    const QVariant a = next(QStringLiteral("choice box \"%1\"").arg(prompt));
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

std::optional<QStringList> ScriptedPrompter::fillIn(const shell::FillIn& form) {
    // Standing fields log the form only in forms and use no script entry. clear() leaves them set.
    if (m_standingFields) {
        forms << Shown{Kind::Input, Icon::None, form.caption, form.text};
        return *m_standingFields;
    }
    record(Kind::Input, Icon::None, form.caption, form.text);
    const QVariant a = next(QStringLiteral("form \"%1\"").arg(form.caption));
    if (!a.isValid())
        return std::nullopt;
    QStringList texts = a.toStringList();
    // Short answers are padded to one text per label: two texts for a four-label form give four,
    // the last two empty. Extra texts are kept.
    while (texts.size() < form.labels.size())
        texts << QString();
    return texts;
}

QString ScriptedPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
    record(Kind::OpenFile, Icon::None, caption, filter);
    lastFolder = folder;
    // A cancel or missing answer gives an empty path, as toString() does for an invalid QVariant.
    return next(QStringLiteral("open-file dialog \"%1\"").arg(caption)).toString();
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString& folder, const QString& filter,
                                   const QString& suggested) {
    record(Kind::SaveFile, Icon::None, caption, filter);
    lastFolder = folder;
    lastSuggested = suggested;
    return next(QStringLiteral("save-file dialog \"%1\"").arg(caption)).toString();
}

void ScriptedPrompter::rememberSaveFolder(const QString& file) { startFolder = QFileInfo(file).absolutePath(); }

bool ScriptedPrompter::printPreview(const QString& caption, const QPageLayout& layout,
                                    const std::function<void(QPrinter*)>& paint, const shell::PreviewPages& pages) {
    record(Kind::Preview, Icon::None, caption, QString());
    lastLayout = layout;
    lastPaint = paint;
    lastPages = pages;
    // Nothing is painted here; the layout, callback and pages are kept for the test, and the
    // result is previewAvailable.
    return previewAvailable;
}

const ScriptedPrompter::Shown& ScriptedPrompter::last() const {
    // Only the last entry is marked seen. lastText() and lastIcon() test m_items directly, because
    // shown.isEmpty() would mark every entry seen.
    shown.m_seen.last() = true;
    return shown.m_items.constLast();
}

QString ScriptedPrompter::lastText() const { return shown.m_items.isEmpty() ? QString() : last().text; }

shell::Prompter::Icon ScriptedPrompter::lastIcon() const { return shown.m_items.isEmpty() ? Icon::None : last().icon; }

QStringList ScriptedPrompter::problems() const {
    QStringList out;
    for (const QString& u : m_unexpected)
        out << QStringLiteral("unscripted %1").arg(u);
    for (qsizetype i = 0; i < shown.m_items.size(); ++i)
        if (!shown.m_seen.at(i))
            out << QStringLiteral("unchecked message \"%1\"").arg(shown.m_items.at(i).text);
    for (const QVariant& a : m_answers)
        out << QStringLiteral("scripted answer %1 taken by no dialog")
                   .arg(a.isValid() ? a.toString() : QStringLiteral("(cancel)"));
    return out;
}

void ScriptedPrompter::verify(const char* file, int line) const {
    const QStringList p = problems();
    // A test that has already failed is not failed again, so its first failure stays the one
    // reported.
    if (p.isEmpty() || QTest::currentTestFailed())
        return;
    QTest::qFail(qPrintable(QStringLiteral("dialogs not as scripted: ") + p.join(QStringLiteral("; "))), file, line);
}

void ScriptedPrompter::clear() {
    // A step whose messages were never read fails here, before its log is emptied.
    verify(__FILE__, __LINE__);
    shown = Log();
    m_answers.clear();
    m_unexpected.clear();
    unexpected = 0;
}

#include "ScriptedPrompter.h"

QVariant ScriptedPrompter::next() {
    if (m_answers.isEmpty()) {
        ++unexpected;
        return QVariant();
    }
    return m_answers.takeFirst();
}

void ScriptedPrompter::message(Icon icon, const QString& text, const QString& caption) {
    shown << Shown{Kind::Message, icon, caption, text};
}

bool ScriptedPrompter::question(const QString& text, const QString& caption) {
    shown << Shown{Kind::Question, Icon::Question, caption, text};
    const QVariant a = next();
    return a.isValid() && a.toBool();
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& caption, const QString&) {
    shown << Shown{Kind::Input, Icon::None, caption, prompt};
    const QVariant a = next();
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

QString ScriptedPrompter::openFile(const QString& caption, const QString& folder, const QString& filter) {
    shown << Shown{Kind::OpenFile, Icon::None, caption, filter};
    lastFolder = folder;
    return next().toString();
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString& folder, const QString& filter,
                                   const QString&) {
    shown << Shown{Kind::SaveFile, Icon::None, caption, filter};
    lastFolder = folder;
    return next().toString();
}

bool ScriptedPrompter::printPreview(const QString& caption, const QPageLayout& layout,
                                    const std::function<void(QPrinter*)>& paint) {
    shown << Shown{Kind::Preview, Icon::None, caption, QString()};
    lastLayout = layout;
    lastPaint = paint;
    return previewAvailable;
}

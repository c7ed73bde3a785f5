/*
 * Builds the frame every screen shares (a title and path row, a rule, the body layout and a status
 * bar) and runs a screen's hooks under error handling. The host calls runLoad once and runActivate
 * each time the screen comes to the front. Store changes heard before loading are ignored. Those
 * heard while the screen is behind set m_changedBehind, which the next runActivate clears and
 * answers with othersChanged.
 */
#include "shell/Screen.h"

#include "data/ValueHelpers.h"
#include "lists/LinkLabel.h"
#include "rules/DbMessages.h"
#include "shell/Controls.h"
#include "shell/Navigation.h"
#include "shell/ScreenHost.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <utility>

namespace shell {

Screen::Screen(Session& s, const QString& name, QWidget* parent) : QWidget(parent), session(s) {
    setObjectName(name);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(16, 10, 16, 6);
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("labTitle"));
    QFont tf = m_title->font();
    // The title is bold, at one and a half times the inherited point size.
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    tf.setBold(true);
    m_title->setFont(tf);
    lists::setLabelColor(m_title, QColor(0, 0, 129));
    m_path = new QLabel(top);
    m_path->setObjectName(QStringLiteral("labPath"));
    lists::setLabelColor(m_path, QColor(90, 90, 90));
    topLayout->addWidget(m_title);
    topLayout->addStretch(1);
    topLayout->addWidget(m_path);
    outer->addWidget(top);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #c8c8d8;"));
    outer->addWidget(rule);

    auto* bodyHost = new QWidget(this);
    m_body = new QVBoxLayout(bodyHost);
    m_body->setContentsMargins(16, 10, 16, 10);
    outer->addWidget(bodyHost, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_statusText = new QLabel(m_status);
    m_statusText->setObjectName(QStringLiteral("StatusBar1_panel1"));
    m_status->addWidget(m_statusText, 1);
    outer->addWidget(m_status);

    // With `this` as context, Qt drops the connection when the screen is destroyed.
    connect(&store().notifier(), &data::ChangeNotifier::changed, this,
            [this](const QStringList&, data::ChangeNotifier::Source source) { storeChanged(source); });
}

void Screen::storeChanged(data::ChangeNotifier::Source source) {
    if (!m_loaded)
        return;
    // A missing host counts as not in front, so the change waits for the next activation.
    const bool inFront = session.host && session.host->current() == this;
    if (!inFront) {
        m_changedBehind = true;
        return;
    }
    // The screen that saved shows its own outcome.
    if (source != data::ChangeNotifier::Source::Own)
        guard([this] { othersChanged(); });
}

void Screen::setTitle(const QString& title) { m_title->setText(title); }

void Screen::setPath(const QString& path) { m_path->setText(path); }

// Marked loaded before load() runs, so announcements during load are handled, and a load that
// throws still counts as loaded.
void Screen::runLoad() {
    m_statusText->setText(data::loginDateText());
    m_loaded = true;
    guard([this] { load(); });
}

void Screen::runActivate() {
    m_path->setText(navPath(session.navState));
    guard([this] {
        // Another program changed the file since the caches were read: show
        // its changes too. (The server announces changes; the change watch
        // hears them.)
        if (const QStringList others = store().onServer() ? QStringList() : store().changesOfOthers();
            !others.isEmpty()) {
            const BusyPointer busy;
            // Only off the server, and only when other programs changed rows, are the caches
            // caught up before activate() runs.
            store().catchUp(others);
        }
        activate();
        // std::exchange clears the flag as it reads it, so a change heard while the screen was
        // behind triggers othersChanged once.
        if (std::exchange(m_changedBehind, false))
            othersChanged();
    });
}

bool Screen::show(const rules::Outcome& outcome) { return prompter().show(outcome); }

bool Screen::guard(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const data::DbError& e) {
        prompter().critical(rules::failureOf(e).text());
    } catch (const std::exception& e) {
        prompter().critical(QStringLiteral("操作失败：%1").arg(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

bool Screen::busy(const std::function<void()>& work) {
    // Buttons and inputs are disabled while the work runs; only those that
    // were enabled come back, so read-only fields stay as they were.
    QList<QWidget*> enabled;
    // Scroll areas count as controls too, so lists and tables are frozen as well.
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                             || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w);
        if (control && w->isEnabled()) {
            enabled << w;
            w->setEnabled(false);
        }
    }
    // guard catches what it reports, so the cursor is restored and the controls are re-enabled
    // after such a failure too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = guard(work);
    QApplication::restoreOverrideCursor();
    for (QWidget* w : enabled)
        w->setEnabled(true);
    return ok;
}

} // namespace shell

#pragma once
// The navigation panel: six headings with their entries, greyed for the
// entries the role may not open, the last clicked one highlighted.

#include "shell/Session.h"

#include <QLabel>
#include <QWidget>
#include <vector>

class QStatusBar;

namespace shell {

class FrmLeft : public QWidget {
    Q_OBJECT
public:
    explicit FrmLeft(Session& session, QWidget* parent = nullptr);

    // Reads the staff, shows the operator, paints the entries (its load).
    void load();
    // An entry or its icon was clicked.
    void entryClicked(int index);
    QLabel* entry(int index) const { return m_entries.at(size_t(index)); }

Q_SIGNALS:
    void headingChosen(int index);
    void changePasswordRequested();
    void exitRequested();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void paintEntries(int highlighted);

    Session& m_session;
    std::vector<QLabel*> m_entries; // by lab1_0 index
    QStatusBar* m_status;
    QLabel* m_operator;
};

} // namespace shell

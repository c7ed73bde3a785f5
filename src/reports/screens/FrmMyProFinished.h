#pragma once
// 项目信息汇总表: one project's data and the evaluation of its drawn experts
// (grade, stars, comment); archiving stores them and marks the project
// "已归档". An archived project is only shown.

#include "reports/rules/ReportRules.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

namespace reports {

class FrmMyProFinished : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmMyProFinished(shell::Session& session);

    // One drawn expert of the project with the values given to him here.
    using Entry = rules::reports::Evaluation;
    const std::vector<Entry>& entries() const { return m_entries; }
    int currentEntry() const { return m_current; }

protected:
    void activate() override;

private:
    void loadProject(const QString& projectId);
    void showEntry(int index);
    void storeEntry();
    void switchExpert(int index);
    void archive();
    void back();
    void updateCount();

    QLineEdit* m_txt[9] = {};
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_expert = nullptr;
    QComboBox* m_grade = nullptr;
    QComboBox* m_star = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_gui = nullptr;
    QPushButton* m_back = nullptr;

    QString m_projectId;
    bool m_archived = false;
    bool m_showing = false; // controls are being filled: no switch
    std::vector<Entry> m_entries;
    int m_current = 0;
};

} // namespace reports

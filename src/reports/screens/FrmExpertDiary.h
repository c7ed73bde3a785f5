#pragma once
// 专家详细日志: every draw and removal of an expert, with the expert's register
// data, filtered by name and event; ticked rows can be deleted, and the list
// printed or exported.

#include "lists/PagedList.h"
#include "shell/ReportView.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

class FrmExpertDiary : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmExpertDiary(shell::Session& session);

    // The log rows joined with their experts: 10 columns, log Id first. With
    // no name and "全部" every row is listed (rows of removed experts with
    // only time and event); otherwise only rows of registered experts that
    // match the name and the event.
    static lists::WorkingList logList(const data::DataStore& store, const QString& name, const QString& kind);

protected:
    void activate() override;

private:
    void search();
    void deleteChecked();
    void runReport(shell::ReportMode mode);

    QLineEdit* m_txtName = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_excel = nullptr;
    lists::PagedList* m_list = nullptr;
};

} // namespace reports

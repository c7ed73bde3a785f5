#pragma once
// 我的项目: the projects the logged-in project manager created, filtered by
// name and status; "[归档]" opens the evaluation of a project.

#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

class FrmMyPro : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmMyPro(shell::Session& session);

    // The project whose "[归档]" was clicked last; the evaluation screen reads it.
    const QString& chosenProjectId() const { return m_chosen; }

    // Own projects whose name contains `name` (wildcards keep their meaning)
    // and whose status is `status` ("全部" for any): 8 columns, project Id first.
    static lists::WorkingList myProjects(const data::DataStore& store, const QString& account, const QString& name,
                                         const QString& status);

protected:
    void load() override;
    void activate() override;

private:
    void search();
    void archiveGuard(qsizetype row);

    QLabel* m_manName = nullptr;
    QLineEdit* m_txtName = nullptr;
    QComboBox* m_status = nullptr;
    QPushButton* m_search = nullptr;
    lists::PagedList* m_list = nullptr;
    QString m_chosen;
};

} // namespace reports

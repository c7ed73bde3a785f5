#pragma once
// frmProList: every project, filtered by name and status. "[查看]" opens the
// details, "[修改]" completes a project saved without experts, and "撤项"
// withdraws the project manager's own ticked projects.

#include "lists/PagedList.h"
#include "projects/screens/ProjectSource.h"
#include "projects/screens/ProjectWidgets.h"
#include "shell/Screen.h"

namespace projects {

class FrmProList : public shell::Screen, public ProjectSource {
    Q_OBJECT
public:
    explicit FrmProList(shell::Session& session, QWidget* parent = nullptr);

    QString selectedProjectId() const override;
    lists::PagedList* projects() const { return m_list; }

protected:
    void load() override;
    void activate() override;
    void othersChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isManager() const;
    void SetProject_MsgTemp(const QString& name, const QString& status);
    void search();
    void markNewStatus();
    void modify(int index);
    void withdraw();

    QLineEdit* m_txtName = nullptr;
    QComboBox* m_comStatus = nullptr;
    QPushButton* m_cmdSearch = nullptr;
    QPushButton* m_cmdDel = nullptr;
    lists::PagedList* m_list = nullptr;
};

} // namespace projects

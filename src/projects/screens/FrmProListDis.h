#pragma once
// frmProListDis: one project read-only with the experts stored for it,
// opened from the project list (NavState::ProListView) or the project search
// (SearchProView).

#include "lists/PagedList.h"
#include "projects/screens/ProjectWidgets.h"
#include "shell/Screen.h"

namespace projects {

class FrmProListDis : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmProListDis(shell::Session& session, QWidget* parent = nullptr);

    QString projectId() const { return m_projectId; }
    lists::PagedList* experts() const { return m_list; }

protected:
    void load() override;
    void activate() override;

private:
    void showProject();
    void back();

    ProjectFields m_fields;
    lists::PagedList* m_list = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QPushButton* m_cmdDrawRecords = nullptr; // the project's draw records
    QString m_projectId;
};

} // namespace projects

#pragma once
// frmSearchPro: projects found by six criteria; "[查看]" opens the details.
// The screen opens empty every time it comes to the front.

#include "lists/PagedList.h"
#include "projects/screens/ProjectSource.h"
#include "projects/screens/ProjectWidgets.h"
#include "shell/Screen.h"

namespace projects {

class FrmSearchPro : public shell::Screen, public ProjectSource {
    Q_OBJECT
public:
    explicit FrmSearchPro(shell::Session& session, QWidget* parent = nullptr);

    QString selectedProjectId() const override;
    lists::PagedList* results() const { return m_list; }

protected:
    void load() override;
    void activate() override;

private:
    void clearCriteria();
    void search();

    std::array<QLineEdit*, 4> m_txtDis{};
    QComboBox* m_comPart = nullptr;
    QComboBox* m_comStatus = nullptr;
    QPushButton* m_cmdSearch = nullptr;
    QPushButton* m_cmdClear = nullptr;
    lists::PagedList* m_list = nullptr;
};

} // namespace projects

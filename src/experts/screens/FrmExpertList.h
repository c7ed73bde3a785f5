#pragma once
// frmExpertList: the register as a paged list, filtered by name and status
// (NavState::ExpertList). "[查看]" opens the details, "[修改]" the modify
// screen; administrators tick experts and delete them with their links.

#include "experts/screens/ExpertsContext.h"
#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace experts {

class FrmExpertList : public shell::Screen {
    Q_OBJECT
public:
    FrmExpertList(shell::Session& session, std::shared_ptr<ExpertsContext> context);

    lists::PagedList* list() const { return m_list; }

protected:
    void load() override;
    void activate() override;
    void othersChanged() override;

private:
    bool administrator() const;
    void runFilter(const QString& name, const QString& status);
    void Search();
    void Delete();
    void View(qsizetype row);
    void Modify(qsizetype row);

    std::shared_ptr<ExpertsContext> m_context;
    QLineEdit* m_name = nullptr;
    QComboBox* m_status = nullptr;
    QPushButton* m_del = nullptr;
    lists::PagedList* m_list = nullptr;
};

} // namespace experts

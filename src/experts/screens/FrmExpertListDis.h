#pragma once
// frmExpertListDis: every stored value of one expert, codes shown as names
// (NavState::ExpertListView from the list, SearchExpertView from the search),
// and the way to the projects he took part in.

#include "experts/screens/ExpertsContext.h"
#include "experts/rules/ExpertQuery.h"
#include "shell/Screen.h"

#include <memory>
#include <vector>

namespace experts {

class FrmExpertListDis : public shell::Screen {
    Q_OBJECT
public:
    FrmExpertListDis(shell::Session& session, std::shared_ptr<ExpertsContext> context);

    const rules::experts::RowNumbers& participation() const { return m_participation; }

protected:
    void load() override;
    void activate() override;

private:
    void ShowProjects();
    void Back();

    std::shared_ptr<ExpertsContext> m_context;
    std::vector<QWidget*> m_boxes; // txtDis(0..28)
    rules::experts::RowNumbers m_participation; // link rows of the expert shown
};

} // namespace experts

#pragma once
// frmSearchExpert: the advanced search over twelve criteria
// (NavState::SearchExpert). It starts empty on every visit; "[查看]" opens the
// details.

#include "experts/screens/ExpertsContext.h"
#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <vector>

namespace experts {

class FrmSearchExpert : public shell::Screen {
    Q_OBJECT
public:
    FrmSearchExpert(shell::Session& session, std::shared_ptr<ExpertsContext> context);

    lists::PagedList* list() const { return m_list; }
    // The twelve criteria texts the controls set now.
    QStringList criteria() const;

protected:
    void load() override;
    void activate() override;

private:
    void Clear();
    void Search();
    void fillCategories();
    void areaChosen(int index);
    void runSearch(const QStringList& criteria);
    QComboBox* combo(int criterion) const;

    std::shared_ptr<ExpertsContext> m_context;
    QLineEdit* m_name = nullptr;
    std::vector<QWidget*> m_inputs; // by criterion number
    lists::PagedList* m_list = nullptr;
    bool m_loading = false;
};

} // namespace experts

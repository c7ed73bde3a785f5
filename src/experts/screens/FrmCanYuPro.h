#pragma once
// frmCanYuPro: the projects the expert shown in the details took part in, as
// a paged list without operations; withdrawn projects in red.

#include "experts/screens/ExpertsContext.h"
#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <memory>

namespace experts {

class FrmCanYuPro : public shell::Screen {
    Q_OBJECT
public:
    FrmCanYuPro(shell::Session& session, std::shared_ptr<ExpertsContext> context);

    lists::PagedList* list() const { return m_list; }

protected:
    void load() override;
    void activate() override;

private:
    std::shared_ptr<ExpertsContext> m_context;
    lists::PagedList* m_list = nullptr;
};

} // namespace experts
